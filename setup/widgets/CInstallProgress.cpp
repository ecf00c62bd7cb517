/*
 * Implements the engine's progress window. Create resets all state and shows the window. SetRange
 * and StepIt move a single position, which SetPos scales onto the bar's kBarSteps and onto a whole
 * percentage in the title. Pump processes pending events and decides whether Esc may abort while
 * it runs. An abort sets the flag the engine reads through AbortRequested and hides the window
 * until ClearAbort shows it again.
 */
#include "setup/widgets/CInstallProgress.h"

#include "widgets/ModalReach.h"
#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

// This is a top-level window with only a title bar: CustomizeWindowHint with WindowTitleHint alone
// gives no close button, so a stop is requested only through Abort or Esc.
CInstallProgress::CInstallProgress(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint),
      m_mainWindow(mainWindow), m_message(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_abort(new QPushButton(QStringLiteral(" Abort "), this)) {
    setObjectName(QStringLiteral("installProgress"));
    setFixedSize(kSize);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(false);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setGeometry(12, 10, 366, 64);
    m_bar->setObjectName(QStringLiteral("progress"));
    m_bar->setRange(0, kBarSteps);
    m_bar->setTextVisible(false);
    m_bar->setGeometry(12, 90, 276, 22);
    m_abort->setObjectName(QStringLiteral("abort"));
    m_abort->setGeometry(298, 88, 80, 26);
    connect(m_abort, &QPushButton::clicked, this, &CInstallProgress::OnAbort);
    // The wizard's first screen runs modally while the engine copies.
    new ModalReach(this);
}

void CInstallProgress::Create(const QString& title) {
    m_title = title;
    m_lower = m_upper = m_pos = 0;
    // -1 matches no percentage, so the first SetPos always writes the title.
    m_percent = -1;
    m_abortRequested = false;
    m_escapeKept = false;
    m_bar->setValue(0);
    SetPos(0);
    dlu::CentreOnScreen(this);
    show();
    raise();
    activateWindow();
    m_abort->setFocus();
}

void CInstallProgress::SetMessage(const QString& text) {
    m_message->setText(text);
}

void CInstallProgress::SetRange(qint64 lower, qint64 upper) {
    m_lower = lower;
    m_upper = upper;
    SetPos(lower);
}

void CInstallProgress::StepIt(qint64 steps) {
    SetPos(m_pos + steps);
}

void CInstallProgress::SetPos(qint64 pos) {
    m_pos = pos;
    m_bar->setValue(ScaleProgress(pos, m_lower, m_upper, kBarSteps));
    const int percent = ScaleProgress(pos, m_lower, m_upper, 100);
    if (percent == m_percent)
        return;
    m_percent = percent;
    // With the title "Installing P" at 37 percent, the caption reads "Installing P  : 37%".
    setWindowTitle(QStringLiteral("%1  : %2%").arg(m_title).arg(percent));
}

void CInstallProgress::Pump(bool escapeAborts) {
    m_escapeAborts = escapeAborts;
    // An Esc kept from an earlier pump that could not abort takes effect as soon as a pump that
    // can abort begins.
    if (escapeAborts && m_escapeKept)
        OnAbort();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // This is reset after the pump, so an Esc handled outside any pump is kept rather than acted
    // on.
    m_escapeAborts = false;
}

void CInstallProgress::ClearAbort() {
    m_abortRequested = false;
    m_escapeKept = false;
    show();
    raise();
}

void CInstallProgress::Close() {
    hide();
}

void CInstallProgress::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Pressed while a file is copied, it reaches the window in the pump after the copy,
        // where Esc does not abort; it is kept for the next pump, where it does.
        if (m_escapeAborts)
            OnAbort();
        else
            m_escapeKept = true;
        return;
    }
    QWidget::keyPressEvent(event);
}

void CInstallProgress::OnAbort() {
    m_abortRequested = true;
    hide();
    // The QPointer becomes null if the main window is destroyed, and this step is then skipped.
    if (m_mainWindow) {
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
}
