/*
 * Shows a timed splash over an optional backdrop picture and closes itself when its bar is full.
 * The constructor lays out the label and bar and registers with the message loop; OnInitDialog
 * must run before any tick arrives, since it opens the backdrop, sets the bar's range and starts
 * the loop timer. Each matching tick adds one to the bar, and done stops the timer and removes the
 * backdrop.
 */
#include "setup/widgets/CPreparingDlg.h"

#include "setup/widgets/CBackdropDlg.h"
#include "widgets/DialogUnits.h"
#include "widgets/WindowHelpers.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

CPreparingDlg::CPreparingDlg(platform::MessageLoop& loop, const QString& packageFolder,
                             QWidget* parent)
    : TemplateDialog(parent), m_loop(loop), m_packageFolder(packageFolder),
      m_bar(dlu::Place(new QProgressBar(this), kIdBar, 10, 40, 230, 10)) {
    setWindowTitle(QStringLiteral("Preparing Brisk Installation wizard........."));
    // Above the backdrop it shows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    dlu::SetClientSize(this, 250, 60);
    auto* text = dlu::Place(new QLabel(QStringLiteral("Brisk installation wizard wil guide you "
                                                      "through the rest of the installation "
                                                      "procedure"),
                                       this),
                            10, 10, 230, 20);
    text->setWordWrap(true);
    m_bar->setTextVisible(false);
    // Registered so the loop's ticks for kTimerId reach OnTimer; the destructor unregisters it
    // before the dialog goes.
    m_loop.AddTarget(this);
}

CPreparingDlg::~CPreparingDlg() {
    // Also stops the timer when the dialog is destroyed without going through done. If done has
    // already deleted the backdrop, the QPointer reads null and this delete does nothing.
    m_loop.KillTimer(kTimerId);
    m_loop.RemoveTarget(this);
    delete m_backdrop;
}

void CPreparingDlg::OnInitDialog() {
    auto* backdrop = new CBackdropDlg();
    // When Open fails the backdrop is discarded and m_backdrop stays null, so the splash shows
    // alone.
    if (backdrop->Open(m_packageFolder + QStringLiteral("/Setup.bmp")))
        m_backdrop = backdrop;
    else
        delete backdrop;
    m_bar->setRange(0, kTicks);
    m_bar->setValue(0);
    // At kTickMs 10 and kTicks 300 the bar fills after about 300 × 10 ms = 3 s.
    m_loop.SetTimer(kTimerId, kTickMs);
    dlu::CentreOnScreen(this);
}

void CPreparingDlg::OnTimer(int timerId) {
    if (timerId != kTimerId)
        return;
    m_bar->setValue(m_bar->value() + 1);
    // The 300th tick brings the value to kTicks; done then kills the timer, so no later tick
    // pushes the bar past its range.
    if (m_bar->value() >= kTicks)
        done(Accepted);
}

void CPreparingDlg::done(int result) {
    m_loop.KillTimer(kTimerId);
    delete m_backdrop;
    TemplateDialog::done(result);
}
