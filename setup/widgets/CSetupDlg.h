#pragma once

#include "setup/core/InstallHost.h"
#include "widgets/TemplateDialog.h"

#include <QFont>
#include <QPoint>
#include <memory>

class CAnimateCtrl;
class CWaitingDlg;
class InstallEngine;
class QCheckBox;
class QPushButton;
class QTextEdit;
class SetupDialogs;
namespace platform {
class MessageBoxes;
class MessageLoop;
} // namespace platform

// The installer's main window. First the package description with the consent check box,
// Install and Cancel; Install turns it into the billboard (maximised, the product name on a
// blue ground) under the progress window while the engine installs. It is the engine's
// host: the destination and waiting screens are run from here.
class CSetupDlg : public TemplateDialog, public InstallHost {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 102;
    static constexpr int kIdDescription = 1000;
    static constexpr int kIdConsent = 1001;
    static constexpr int kIdTitle = 1011;
    static constexpr int kIdLine = 1012;
    // The About entry of the window menu; commands 16 to 31 open the About box.
    static constexpr int kCmdAbout = 16;
    static constexpr int kCmdAboutLast = 31;
    static constexpr QRgb kBillboardFill = 0xff0019ff; // RGB(0, 25, 255)
    static constexpr QRgb kBillboardText = 0xff00ffff; // RGB(0, 255, 255)
    static constexpr QPoint kAnimationAt{50, 100};

    struct Ports {
        platform::MessageLoop& loop;
        platform::MessageBoxes& boxes;
        SetupDialogs& dialogs;
    };

    CSetupDlg(const Ports& ports, const QString& packageFolder);
    ~CSetupDlg() override;

    // The wizard for a started engine: Preparing (unless Ctrl was held), the description,
    // the first screen and, from Install, the installation. The program's exit code.
    int Run(InstallEngine& engine);

    void OnInitDialog() override;
    void OnConsent(bool checked);
    void OnInstall();
    void OnSysCommand(int id);
    void reject() override;

    // InstallHost
    std::optional<QString> ChooseDestination(const QString& proposed) override;
    void ShowWaitingScreen(const QString& text) override;
    void ShowRemovalDone() override;
    void CloseWaitingScreen() override;

    bool IsBillboard() const { return m_billboard; }
    CWaitingDlg* WaitingScreen() const { return m_waiting.get(); }
    // The billboard's animation; null without a playable Setup.avi.
    CAnimateCtrl* Animation() const { return m_animation; }
    QTextEdit* Description() const { return m_description; }
    // The billboard's font: the message font three times as large, extra bold, italic.
    static QFont BillboardFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool LoadDescription();
    void BecomeBillboard();

    Ports m_ports;
    QString m_packageFolder;
    InstallEngine* m_engine = nullptr;
    QString m_productName;
    QTextEdit* m_description;
    QCheckBox* m_consent;
    QPushButton* m_install;
    QPushButton* m_cancel;
    std::unique_ptr<CWaitingDlg> m_waiting;
    CAnimateCtrl* m_animation = nullptr;
    bool m_billboard = false;
    int m_exitCode = 0;
};
