/*
 * Shows a modeless progress window while a removal runs and lets only its owner end it. The
 * constructor lays out the texts, bar and application icon and registers with the message loop.
 * OnInitDialog must be called to set the bar's range and start the timer, and ticks then move the
 * bar forward without ever filling it. ShowDone stops the timer, fills the rest in paced steps and
 * changes the texts. Close requests, Enter and Esc are refused.
 */
#include "setup/widgets/CWaitingDlg.h"

#include "widgets/DialogUnits.h"
#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>

CWaitingDlg::CWaitingDlg(platform::MessageLoop& loop, const QString& text, QWidget* parent)
    : TemplateDialog(parent), m_loop(loop),
      m_text(dlu::Place(new QLabel(text, this), kIdText, 40, 10, 190, 20)),
      m_pleaseWait(dlu::Place(new QLabel(QStringLiteral("Please wait............"), this),
                              kIdPleaseWait, 40, 52, 190, 10)),
      m_bar(dlu::Place(new QProgressBar(this), kIdBar, 40, 36, 190, 10)) {
    setWindowTitle(QStringLiteral("Brisk Uninstallation Wizard"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    dlu::SetClientSize(this, 240, 70);
    m_text->setWordWrap(true);
    auto* icon = dlu::Place(new QLabel(this), kIdIcon, 10, 10, 20, 20);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    m_bar->setTextVisible(false);
    m_loop.AddTarget(this);
}

CWaitingDlg::~CWaitingDlg() {
    m_loop.KillTimer(kTimerId);
    m_loop.RemoveTarget(this);
}

void CWaitingDlg::OnInitDialog() {
    m_bar->setRange(0, kRange);
    m_bar->setValue(0);
    m_loop.SetTimer(kTimerId, kStepMs);
    dlu::CentreOnScreen(this);
}

void CWaitingDlg::OnTimer(int timerId) {
    // The bar stops at 290 of 300, which it reaches after about 290 × 50 ms = 14.5 s; only
    // ShowDone fills the rest.
    if (timerId == kTimerId && m_bar->value() < kRange - kHeadroom)
        m_bar->setValue(m_bar->value() + 1);
}

void CWaitingDlg::ShowDone() {
    // The timer stops first so that no tick adds to the bar while it is being filled.
    m_loop.KillTimer(kTimerId);
    // Paced, but never more than a moment however far the bar still had to go.
    const int left = kRange - m_bar->value();
    // The stride is the remaining distance divided by 10, rounded up. From 290, 10 are left, so
    // the stride is 1 and the bar fills in 10 steps; from 0 the stride is 30, still 10 steps. At
    // 300 the loop does not run.
    const int stride = std::max(1, (left + kFinalSteps - 1) / kFinalSteps);
    while (m_bar->value() < kRange) {
        m_bar->setValue(std::min(kRange, m_bar->value() + stride));
        // Paints at once instead of waiting for the event loop, so each step shows before the
        // pause.
        m_bar->repaint();
        m_loop.Sleep(kStepMs);
    }
    m_text->setText(QStringLiteral("Completed the Uninstallation."));
    m_pleaseWait->setText(QStringLiteral("Done........"));
}

void CWaitingDlg::keyPressEvent(QKeyEvent* event) {
    if (dlu::IsEnterOrEscape(event)) {
        event->accept();
        return;
    }
    TemplateDialog::keyPressEvent(event);
}

void CWaitingDlg::closeEvent(QCloseEvent* event) {
    // It closes by itself when the removal is done.
    event->ignore();
}
