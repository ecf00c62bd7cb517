/*
 * Drives the installer's main window from the description screen to the installation. Run takes
 * the engine and product name, optionally runs the Preparing splash, loads Desc.rtf into the
 * read-only description and then runs this dialog through the dialogs port. Ticking the consent
 * box enables Install, and OnInstall turns the window into the billboard, runs the engine
 * synchronously and closes with its exit code. While it installs, the engine calls back through
 * the InstallHost methods for the destination and waiting screens. The m_billboard flag gates
 * painting, the context menu, reject and a second Install.
 */
#include "setup/widgets/CSetupDlg.h"

#include "platform/MessageBoxes.h"
#include "setup/core/InstallEngine.h"
#include "setup/core/RichTextReader.h"
#include "setup/widgets/CAboutSetupDlg.h"
#include "setup/widgets/CAnimateCtrl.h"
#include "setup/widgets/CDestinationDlg.h"
#include "setup/widgets/CPreparingDlg.h"
#include "setup/widgets/CWaitingDlg.h"
#include "setup/widgets/SetupDialogs.h"
#include "widgets/DialogUnits.h"
#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>

CSetupDlg::CSetupDlg(const Ports& ports, const QString& packageFolder)
    : TemplateDialog(nullptr), m_ports(ports), m_packageFolder(packageFolder),
      m_description(dlu::Place(new QTextEdit(this), kIdDescription, 10, 10, 300, 150)),
      m_consent(
          dlu::Place(new QCheckBox(QStringLiteral("Yes, I want to install the software."), this),
                     kIdConsent, 10, 166, 200, 10)),
      m_install(dlu::AddOkButton(this, QStringLiteral("Install"), 200, 196, 50, 14)),
      m_cancel(dlu::AddCancelButton(this, QStringLiteral("Cancel"), 260, 196, 50, 14)) {
    setWindowTitle(QStringLiteral("Brisk Installer"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    dlu::SetClientSize(this, 320, 218);
    // Shown as the word processor wrote it, but not for editing or selecting.
    m_description->setReadOnly(true);
    m_description->setTextInteractionFlags(Qt::NoTextInteraction);
    m_description->setFocusPolicy(Qt::NoFocus);
    // Install stays disabled until OnConsent sees the box ticked, and it is disabled again when
    // the box is cleared.
    m_install->setEnabled(false);
    // Install runs the installation rather than ending the dialog.
    disconnect(m_install, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_install, &QPushButton::clicked, this, &CSetupDlg::OnInstall);
    connect(m_consent, &QCheckBox::toggled, this, &CSetupDlg::OnConsent);
    // A focused button would take Enter as a click; here Enter and Esc do nothing.
    m_install->installEventFilter(this);
    m_cancel->installEventFilter(this);
    auto* title = dlu::Place(new QLabel(QStringLiteral("Brisk Installation Wizard"), this),
                             kIdTitle, 10, 184, 100, 8);
    // Disabled, so the caption draws greyed and takes no input.
    title->setEnabled(false);
    auto* line = dlu::Place(new QFrame(this), kIdLine, 110, 188, 200, 2);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
}

CSetupDlg::~CSetupDlg() = default;

int CSetupDlg::Run(InstallEngine& engine) {
    m_engine = &engine;
    m_productName = engine.Description().productName;
    // The splash lives on the stack and is destroyed at the end of this block, so its timer and
    // backdrop are gone before the description screen opens.
    if (!engine.SkipSplash()) {
        CPreparingDlg preparing(m_ports.loop, m_packageFolder);
        m_ports.dialogs.Run(preparing);
    }
    // An unreadable Desc.rtf ends the wizard with exit code 1 before the main window is ever
    // shown.
    if (!LoadDescription()) {
        m_ports.boxes.Show(QStringLiteral("Cannot Access Desc.rtf file"), QStringLiteral("Error"),
                           platform::MsgIcon::Error, platform::MsgButtons::Ok);
        return 1;
    }
    // Stays 0 unless OnInstall or reject sets it while the dialog runs.
    m_exitCode = 0;
    m_ports.dialogs.Run(*this);
    return m_exitCode;
}

bool CSetupDlg::LoadDescription() {
    QFile file(m_packageFolder + QStringLiteral("/Desc.rtf"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most kMaxBytes of the file are read; anything past that never reaches the reader.
    RichTextReader::Read(file.read(RichTextReader::kMaxBytes), *m_description->document());
    // Puts the view at the top of the text, not wherever the reader left the cursor.
    m_description->moveCursor(QTextCursor::Start);
    return true;
}

void CSetupDlg::OnInitDialog() {
    // Relies on m_productName, which Run sets before it runs the dialog.
    setWindowTitle(QStringLiteral("Installing ") + m_productName);
    dlu::CentreOnScreen(this);
}

void CSetupDlg::OnConsent(bool checked) {
    m_install->setEnabled(checked);
}

void CSetupDlg::OnInstall() {
    // Ignores a click when Run has not supplied an engine, or when an installation is already
    // under way on the billboard.
    if (!m_engine || m_billboard)
        return;
    BecomeBillboard();
    // Install runs to completion inside this click handler. An exit code of 0 closes the dialog as
    // Accepted, and any other code as Rejected.
    m_exitCode = InstallEngine::ExitCode(m_engine->Install());
    done(m_exitCode == 0 ? Accepted : Rejected);
}

void CSetupDlg::BecomeBillboard() {
    m_billboard = true;
    // Hiding the direct children also hides whatever they contain. The animation is created after
    // this loop, so it stays visible.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->hide();
    // Clears the size limits so the window can grow to the whole screen.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Changing flags on a shown window hides it; the showMaximized below shows it again without a
    // menu or close button.
    setWindowFlag(Qt::WindowSystemMenuHint, false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // Maximised by the window manager; without one, spread over the screen all the same.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    const QString clip = m_packageFolder + QStringLiteral("/Setup.avi");
    if (QFileInfo::exists(clip)) {
        auto* animation = new CAnimateCtrl(m_ports.loop, this);
        animation->move(kAnimationAt);
        // A clip it cannot play is left out without a word, like a missing one.
        if (animation->Open(clip))
            m_animation = animation;
        else
            delete animation;
    }
    // Repaints so paintEvent draws the billboard in place of the old controls.
    update();
}

QFont CSetupDlg::BillboardFont() {
    QFont font = QApplication::font("QMessageBox");
    // A point size is turned into pixels at 96 per inch: for example, 9 pt becomes 12 px, and the
    // billboard font is then 36 px.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    font.setPixelSize(qRound(pixels * 3));
    font.setWeight(QFont::ExtraBold);
    font.setItalic(true);
    return font;
}

void CSetupDlg::paintEvent(QPaintEvent* event) {
    if (!m_billboard) {
        TemplateDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QColor fill = QColor::fromRgb(kBillboardFill);
    painter.fillRect(rect(), fill);
    painter.setFont(BillboardFont());
    const QRect area(0, 0, width(), height());
    // The shadow on an opaque ground of the fill colour, then the name over it.
    const QRect shadow = area.translated(17, 25);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(fill);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(shadow, Qt::AlignLeft | Qt::AlignTop, m_productName);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(QColor::fromRgb(kBillboardText));
    painter.drawText(area.translated(15, 20), Qt::AlignLeft | Qt::AlignTop, m_productName);
}

void CSetupDlg::keyPressEvent(QKeyEvent* event) {
    // Swallowing Enter and Esc here keeps QDialog from pressing the default button or calling
    // reject.
    if (dlu::IsEnterOrEscape(event)) {
        event->accept();
        return;
    }
    TemplateDialog::keyPressEvent(event);
}

bool CSetupDlg::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the key press before it reaches the button.
    if (event->type() == QEvent::KeyPress && dlu::IsEnterOrEscape(static_cast<QKeyEvent*>(event)))
        return true;
    return TemplateDialog::eventFilter(watched, event);
}

void CSetupDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The billboard offers no menu.
    if (m_billboard)
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("&About Setup..."), this, [this] { OnSysCommand(kCmdAbout); });
    menu.exec(event->globalPos());
}

void CSetupDlg::OnSysCommand(int id) {
    // Ids outside 16 to 31 are ignored.
    if (id < kCmdAbout || id > kCmdAboutLast)
        return;
    CAboutSetupDlg about(this);
    m_ports.dialogs.Run(about);
}

void CSetupDlg::reject() {
    // Closing the billboard is no way out: the engine decides when the installation ends.
    if (m_billboard)
        return;
    // The window's close button also ends up in reject. The dialog ends only when the user
    // confirms, and then with the Abandoned exit code; otherwise it stays open.
    if (AskExitInstallation(m_ports.boxes, m_productName)) {
        m_exitCode = InstallEngine::ExitCode(InstallEngine::Outcome::Abandoned);
        done(Rejected);
    }
}

std::optional<QString> CSetupDlg::ChooseDestination(const QString& proposed) {
    CDestinationDlg screen(m_ports.boxes, m_ports.dialogs, m_productName, proposed, this);
    // Any result other than Accepted means no destination, so the engine gets nullopt.
    if (m_ports.dialogs.Run(screen) != Accepted)
        return std::nullopt;
    return screen.Base();
}

void CSetupDlg::ShowWaitingScreen(const QString& text) {
    // Assigning a new screen destroys any earlier one. OnInitDialog is called by hand because
    // show, unlike the dialogs port's Run, does not call it; this is what starts the bar's timer.
    m_waiting = std::make_unique<CWaitingDlg>(m_ports.loop, text, this);
    m_waiting->OnInitDialog();
    m_waiting->show();
}

void CSetupDlg::ShowRemovalDone() {
    // Does nothing when no waiting screen is open.
    if (m_waiting)
        m_waiting->ShowDone();
}

void CSetupDlg::CloseWaitingScreen() {
    // The waiting screen refuses to close itself, so destroying it here is the only way it goes
    // away; its destructor stops its timer.
    m_waiting.reset();
}
