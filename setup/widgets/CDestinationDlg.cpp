/*
 * Holds the wizard's destination screen and its shared exit question. The read-only field shows
 * the base folder joined with the product name, and OnInitDialog fills it. Browse replaces m_base
 * with the folder picked through SetupDialogs and refills the field, so Base() reads the latest
 * choice. Leaving through reject first asks AskExitInstallation, and the dialog closes only on
 * Yes.
 */
#include "setup/widgets/CDestinationDlg.h"

#include "platform/MessageBoxes.h"
#include "setup/widgets/SetupDialogs.h"
#include "widgets/CFolderPicker.h"
#include "widgets/DialogUnits.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

bool AskExitInstallation(platform::MessageBoxes& boxes, const QString& productName) {
    // Any answer other than Yes gives false.
    return boxes.Show(QStringLiteral("Do you want to exit the installation ?"),
                      QStringLiteral("%1 Installation").arg(productName),
                      platform::MsgIcon::Question,
                      platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes;
}

CDestinationDlg::CDestinationDlg(platform::MessageBoxes& boxes, SetupDialogs& dialogs,
                                 const QString& productName, const QString& base, QWidget* parent)
    : TemplateDialog(parent), m_boxes(boxes), m_dialogs(dialogs), m_productName(productName),
      m_base(base) {
    setWindowTitle(QStringLiteral("Installing ") + productName +
                   QStringLiteral(" ( Select the directory. ) "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    dlu::SetClientSize(this, 290, 170);
    // Each hint is a word-wrapped label with the same left edge and width; y and h are in dialog
    // units.
    const auto text = [this](int id, const QString& value, int y, int h) {
        auto* label = dlu::Place(new QLabel(value, this), id, 10, y, 270, h);
        label->setWordWrap(true);
        return label;
    };
    text(kIdIntro,
         QStringLiteral("Setup will install ") + productName +
             QStringLiteral(" in the following directory. "),
         8, 10);
    text(kIdNextHint, QStringLiteral("To install to the directory, click Next."), 24, 10);
    text(kIdBrowseHint,
         QStringLiteral(
             "To Install to a different directory, click Browse and select another directory."),
         38, 18);
    // Read-only text that never takes the focus, so it shows no caret.
    text(kIdCancelHint,
         QStringLiteral("You can choose not to install ") + productName +
             QStringLiteral(", by clicking Cancel to exit Setup. "),
         60, 18);

    dlu::Place(new QGroupBox(QStringLiteral("Destination Directory"), this), 10, 82, 270, 36);
    m_path = dlu::Place(new QLineEdit(this), kIdPath, 18, 96, 196, 14);
    // The field is read-only, so the path changes only through Browse.
    m_path->setReadOnly(true);
    auto* browse =
        dlu::Place(new QPushButton(QStringLiteral("Browse"), this), kIdBrowse, 222, 95, 50, 16);
    connect(browse, &QPushButton::clicked, this, &CDestinationDlg::OnBrowse);
    dlu::AddOkButton(this, QStringLiteral("Next >>"), 170, 140, 50, 16);
    dlu::AddCancelButton(this, QStringLiteral("Cancel"), 230, 140, 50, 16);
}

void CDestinationDlg::OnInitDialog() {
    // The field stays empty until this runs.
    m_path->setText(CFolderPicker::JoinFolder(m_base, m_productName));
}

void CDestinationDlg::OnBrowse() {
    // The proposed base may not exist yet (~/.local/opt of a new account); made, the picker
    // can start at it.
    QDir().mkpath(m_base);
    // When the picker returns nothing, the base and the field keep their values.
    if (const auto chosen = m_dialogs.PickFolder(this, m_base)) {
        m_base = *chosen;
        m_path->setText(CFolderPicker::JoinFolder(m_base, m_productName));
    }
}

void CDestinationDlg::reject() {
    // On No the dialog stays open and the user remains on this screen.
    if (AskExitInstallation(m_boxes, m_productName))
        TemplateDialog::reject();
}
