/*
 * Builds the uninstaller's window from fixed dialog-unit rectangles, fills its product texts when
 * it is run, and carries out the removal when Uninstall is clicked. Ticking the check box enables
 * Uninstall. OnUninstall hides the buttons, shows the status line and hands this dialog to the
 * engine's RemoveInstallation, which can report back through ShowStatus, SetProgressRange and
 * StepProgress. Cancel asks a yes/no question before the engine is told to keep the installation.
 * The shared m_busy flag makes reject, closeEvent and keyPressEvent ignore closing, Esc and Enter
 * while a removal runs.
 */
#include "uninstall/widgets/CUninstallDlg.h"

#include "platform/MessageBoxes.h"
#include "setup/core/InstallProgress.h"
#include "uninstall/core/RemovalEngine.h"
#include "widgets/DialogUnits.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// A wrapped, top-left aligned label at a template rectangle, given no control id.
QLabel* AddText(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* label = dlu::Place(new QLabel(text, parent), x, y, w, h);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The application's icon, drawn at 32 x 32 into a 21 x 20 unit box, which is lround(31.5) = 32 by
// lround(32.5) = 33 pixels.
QLabel* AddIcon(QWidget* parent, int x, int y) {
    auto* icon = dlu::Place(new QLabel(parent), x, y, 21, 20);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    return icon;
}

} // namespace

CUninstallDlg::CUninstallDlg(RemovalEngine& engine, platform::MessageBoxes& boxes, QWidget* parent)
    : TemplateDialog(parent), m_engine(engine), m_boxes(boxes) {
    setWindowTitle(QStringLiteral("Brisk Uninstaller"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFont(dlu::DialogFont());
    // 300 x 178 units come to 450 x 289 pixels, since 178 * 1.625 = 289.25 rounds to 289.
    dlu::SetClientSize(this, 300, 178);

    AddIcon(this, 10, 10);
    m_welcome = dlu::Place(new QLabel(this), kIdWelcome, 40, 10, 250, 9);
    m_removes = dlu::Place(new QLabel(this), kIdRemoves, 40, 22, 250, 18);
    m_removes->setWordWrap(true);
    m_removes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AddText(this,
            QStringLiteral("It is strongly recommended that you exit all  Windows programs before "
                           "running  this Uninstall"),
            40, 42, 250, 18);
    AddText(this, QStringLiteral("program."), 40, 58, 250, 9);
    AddText(this, QStringLiteral("If you want to Quit without uninstalling, Click Cancel button."),
            40, 72, 250, 9);
    AddText(this,
            QStringLiteral("If you want to proceed with uninstallation, Click Uninstall button."),
            40, 80, 250, 9);
    m_bar = dlu::Place(new QProgressBar(this), kIdProgress, 10, 98, 280, 10);
    m_bar->setRange(0, kBarSteps);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    dlu::Place(new QLabel(QStringLiteral("Brisk Uninstallation Wizard"), this), kIdWizardName, 10,
               116, 110, 9);
    auto* line = dlu::Place(new QFrame(this), kIdEtchedLine, 122, 120, 168, 2);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    m_confirm =
        dlu::Place(new QCheckBox(QStringLiteral("Yes, I want to uninstall the Software."), this),
                   kIdConfirm, 10, 132, 200, 10);
    // Same row as the check box: it stays hidden until OnUninstall swaps the two.
    m_status = dlu::Place(new QLabel(this), kIdStatus, 10, 132, 280, 10);
    m_status->hide();
    m_uninstall = dlu::Place(new QPushButton(QStringLiteral("Uninstall"), this), dlu::kIdOk, 182,
                             154, 50, 14);
    m_uninstall->setEnabled(false);
    m_uninstall->setDefault(true);
    m_cancel = dlu::Place(new QPushButton(QStringLiteral("Cancel"), this), dlu::kIdCancel, 240, 154,
                          50, 14);

    // The system menu's About item, where this system has no window menu to carry it.
    m_aboutAction = new QAction(QStringLiteral("&About Uninstall..."), this);
    addAction(m_aboutAction);
    // A right click shows the About action as a menu; OnUninstall turns this off.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_aboutAction, &QAction::triggered, this, &CUninstallDlg::OnAbout);
    connect(m_confirm, &QCheckBox::toggled, this, &CUninstallDlg::OnToggleConfirm);
    connect(m_uninstall, &QPushButton::clicked, this, &CUninstallDlg::OnUninstall);
    connect(m_cancel, &QPushButton::clicked, this, &CUninstallDlg::OnCancel);
}

// Run by exec before the window shows, because the product name comes from the engine only then.
void CUninstallDlg::OnInitDialog() {
    setWindowIcon(QApplication::windowIcon());
    const QString& product = m_engine.ProductName();
    setWindowTitle(QStringLiteral("Uninstall ") + product);
    m_welcome->setText(QStringLiteral("Welcome to the ") + product +
                       QStringLiteral(" uninstall program !"));
    m_removes->setText(QStringLiteral("This program will completely remove ") + product +
                       QStringLiteral(" and all of its components."));
    m_busy = false;
}

void CUninstallDlg::OnToggleConfirm() {
    // Follows the check box both ways, so unticking disables Uninstall again.
    m_uninstall->setEnabled(m_confirm->isChecked());
}

// Every control that could start a second run, cancel or open About is taken away before the
// engine runs.
void CUninstallDlg::OnUninstall() {
    m_uninstall->hide();
    m_cancel->hide();
    m_confirm->hide();
    m_status->show();
    removeAction(m_aboutAction);
    setContextMenuPolicy(Qt::NoContextMenu);
    ShowStatus(QStringLiteral("Initializing Uninstall...."));
    // Set before the engine starts, so that reject, closeEvent and keyPressEvent ignore the user
    // until it returns.
    m_busy = true;
    const bool removed = m_engine.RemoveInstallation(*this);
    // On failure the dialog ends Rejected without a message of its own, after clearing m_busy.
    if (!removed) {
        m_busy = false;
        done(QDialog::Rejected);
        return;
    }
    const QString& product = m_engine.ProductName();
    ShowStatus(QStringLiteral("Successfully uninstalled ") + product +
               QStringLiteral(" and all of its components."));
    // The wizard is hidden first, so the success box stands alone.
    hide();
    m_boxes.Show(
        QStringLiteral("%1 and all of its components have been successfuly removed from your "
                       "computer.")
            .arg(product),
        QStringLiteral("Uninstall %1").arg(product), MsgIcon::Information, MsgButtons::Ok);
    // The lines that were not removed are said last, so that their word stays.
    m_engine.ReportRefused();
    m_busy = false;
    done(QDialog::Accepted);
}

// Reached from the Cancel button, and from Esc and closing when no removal runs; any answer but
// Yes leaves the wizard open as it was.
void CUninstallDlg::OnCancel() {
    const QString& product = m_engine.ProductName();
    if (m_boxes.Show(QStringLiteral("Do you want to exit the uninstallation process?"),
                     QStringLiteral("%1 Uninstallation").arg(product), MsgIcon::Question,
                     MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // The engine is told before the dialog ends, so the caller sees Rejected only after this call.
    m_engine.KeepInstallation();
    done(QDialog::Rejected);
}

void CUninstallDlg::OnAbout() {
    CUninstallAboutDlg about(this);
    about.exec();
}

void CUninstallDlg::ShowStatus(const QString& text) {
    m_status->setText(text);
    // repaint draws the text at once rather than waiting for the event loop.
    m_status->repaint();
}

// A new range restarts both the count and the bar from zero.
void CUninstallDlg::SetProgressRange(qint64 upper) {
    m_upper = upper;
    m_pos = 0;
    m_bar->setValue(0);
}

// Steps add up in m_pos as raw items; only the bar's value is scaled onto its kBarSteps.
void CUninstallDlg::StepProgress(qint64 steps) {
    m_pos += steps;
    m_bar->setValue(ScaleProgress(m_pos, 0, m_upper, kBarSteps));
    m_bar->repaint();
}

// Through OnCancel even a non-busy Esc first asks the question, and OnCancel calls done itself.
void CUninstallDlg::reject() {
    if (!m_busy)
        OnCancel();
}

void CUninstallDlg::closeEvent(QCloseEvent* event) {
    // Closing ends the run only through the question (or the removal) and its done().
    event->ignore();
    // Outside a removal a close asks the same question as Cancel.
    if (!m_busy)
        OnCancel();
}

void CUninstallDlg::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // While busy these keys are consumed here, before the base dialog can act on Enter or Escape;
    // every other key goes on.
    if (m_busy && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        event->accept();
        return;
    }
    TemplateDialog::keyPressEvent(event);
}

// Fixed 200 x 55 unit box with the icon, two labels and an OK button that accepts.
CUninstallAboutDlg::CUninstallAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Brisk Uninstallation Wizard"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(dlu::DialogFont());
    dlu::SetClientSize(this, 200, 55);
    AddIcon(this, 11, 17);
    dlu::Place(new QLabel(QStringLiteral("Brisk Uninstallation Wizard "), this), 40, 10, 110, 8);
    dlu::Place(new QLabel(QStringLiteral("Version 7.0"), this), 40, 25, 110, 8);
    dlu::AddOkButton(this, QStringLiteral("OK"), 143, 7, 50, 14);
}
