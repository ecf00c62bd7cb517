#include "platform/ConsoleMessageBoxes.h"
#include "platform/ProcessShell.h"
#include "platform/Registry.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtMessageLoop.h"
#include "resources/Resources.h"
#include "setup/core/PackageDescription.h"
#include "uninstall/core/RemovalEngine.h"
#include "uninstall/core/RemovalHost.h"
#include "uninstall/widgets/CUninstallDlg.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

// The automatic mode shows no window: the removal goes on unseen.
class UnattendedRemoval : public RemovalHost {
public:
    void ShowStatus(const QString&) override {}
    void SetProgressRange(qint64) override {}
    void StepProgress(qint64) override {}
};

// The folder of this program as it was started (the path the log's lines are written with),
// as long as that names this very program; else the folder of the program file itself.
QString OwnFolder(const QString& startedAs) {
    const QString program = QCoreApplication::applicationFilePath();
    const QFileInfo started(startedAs);
    if (started.isAbsolute() && started.canonicalFilePath() == program)
        return ProgramFolder(started.filePath());
    return ProgramFolder(program);
}

} // namespace

int main(int argc, char** argv) {
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    const bool automatic = RemovalEngine::AutomaticMode(words.join(QLatin1Char(' ')));
    const QString startedAs = QString::fromLocal8Bit(argv[0]);

    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<platform::MessageBoxes> boxes;
    if (automatic) {
        // Its messages go to standard error: nobody is there to answer a box.
        app = std::make_unique<QCoreApplication>(argc, argv);
        boxes = std::make_unique<platform::ConsoleMessageBoxes>();
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setWindowIcon(resources::IconResource(resources::kProgramIcon));
        boxes = std::make_unique<platform::QtMessageBoxes>();
    }
    platform::QtMessageLoop loop;
    platform::Registry registry;
    platform::ProcessShell shell;
    RemovalEngine engine({loop, *boxes, registry, shell},
                         RemovalFolders::ForProgram(OwnFolder(startedAs)));
    // A start-up check (a damaged log among them) ends the run before anything is changed.
    if (!engine.StartUp())
        return RemovalEngine::kExitNotRemoved;
    if (automatic) {
        UnattendedRemoval host;
        if (engine.RemoveInstallation(host)) {
            for (const QString& path : engine.Refused())
                std::fprintf(stderr, "%s\n", qPrintable(RemovalEngine::RefusedText(path)));
            for (const QString& path : engine.Undeleted())
                std::fprintf(stderr, "Could not be deleted : %s\n", qPrintable(path));
            // Their count, why, and the file in the temporary folder that lists them.
            engine.ReportRefused();
        }
    } else {
        CUninstallDlg window(engine, *boxes);
        window.exec();
    }
    return engine.ExitSteps();
}
