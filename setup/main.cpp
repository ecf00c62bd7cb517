/*
 * Parses the command line, then installs either silently or through the wizard. The silent path
 * uses a console-only application, message boxes written to standard error, no progress window and
 * an unattended host. The other path sets the font and icon and uses the wizard as the host, with
 * a progress window. Both paths build one InstallEngine from the message loop, boxes, registry,
 * shell, host and progress, and call StartUp before Install or the wizard runs.
 */
#include "platform/ConsoleMessageBoxes.h"
#include "platform/ProcessShell.h"
#include "platform/Registry.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtMessageLoop.h"
#include "resources/Resources.h"
#include "setup/core/InstallEngine.h"
#include "setup/core/PackageDescription.h"
#include "setup/core/UnattendedInstall.h"
#include "setup/widgets/CInstallProgress.h"
#include "setup/widgets/CSetupDlg.h"
#include "setup/widgets/SetupDialogs.h"
#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

const char* const kUsage =
    "Usage: setup [--silent] [--dir BASE] | --help\n"
    "\n"
    "Installs the product of the package folder (the folder holding this program).\n"
    "\n"
    "  --silent    install without screens: no splash and no questions; an earlier\n"
    "              installation is replaced. What setup would show in message boxes is\n"
    "              written to standard error. Exit status 0 when the installation has\n"
    "              finished, non-zero otherwise.\n"
    "  --dir BASE  the folder the installation folder BASE/ProductName is made in; the\n"
    "              wizard proposes it on its destination screen (default: the program\n"
    "              files folder, /opt for root, else ~/.local/opt).\n"
    "  --help      show this text.\n";

struct Options {
    bool help = false;
    bool silent = false;
    std::optional<QString> base;
    bool valid = true;
};

// A later --dir replaces an earlier one, and a relative BASE becomes absolute against the current
// folder. A --dir given as the last argument has no value and makes the options invalid.
Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            options.help = true;
        else if (argument == QLatin1String("--silent"))
            options.silent = true;
        else if (argument == QLatin1String("--dir") && i + 1 < argc)
            options.base = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else
            options.valid = false;
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    if (options.help || !options.valid) {
        // When help is asked for together with an unknown argument, invalid wins: the usage text
        // goes to standard error and the exit status is 2.
        std::fputs(kUsage, options.valid ? stdout : stderr);
        return options.valid ? 0 : 2;
    }
    // In silent mode a QCoreApplication needs no display. Either application object must exist
    // before applicationFilePath is called below.
    std::unique_ptr<QCoreApplication> app;
    if (options.silent)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    const QString packageFolder = ProgramFolder(QCoreApplication::applicationFilePath());

    platform::QtMessageLoop loop;
    platform::Registry registry;
    platform::ProcessShell shell;
    UnattendedHost host(options.base);
    if (options.silent) {
        platform::ConsoleMessageBoxes boxes;
        SilentProgress progress;
        InstallEngine engine({loop, boxes, registry, shell, host, progress},
                             InstallFolders::ForPackage(packageFolder));
        // A failed StartUp exits with 1; otherwise ExitCode maps the result of Install to the exit
        // status.
        return engine.StartUp(false) ? InstallEngine::ExitCode(engine.Install()) : 1;
    }
    QApplication::setFont(dlu::DialogFont());
    QApplication::setWindowIcon(resources::IconResource(resources::kProgramIcon));
    platform::QtMessageBoxes boxes;
    QtSetupDialogs dialogs(boxes);
    CSetupDlg wizard({loop, boxes, dialogs}, packageFolder);
    // The wizard is the window that Abort brings back to the front.
    CInstallProgress progress(&wizard);
    InstallFolders folders = InstallFolders::ForPackage(packageFolder);
    // In the wizard, --dir takes the place of the program files folder, which is the base the
    // destination screen proposes.
    if (options.base)
        folders.programFiles = *options.base;
    InstallEngine engine({loop, boxes, registry, shell, wizard, progress}, folders);
    // Holding Ctrl while setup starts passes true to StartUp.
    if (!engine.StartUp(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier))
        return 1;
    return wizard.Run(engine);
}
