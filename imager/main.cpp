/*
 * Starts the Qt application and sets the program-wide font and icon. CImagerApp then decides from
 * the executable's path and the primary screen's size whether to go on. If it does, the main
 * window runs modally, and app.Exit is called only after that window is destroyed.
 */
#include "imager/core/ImagerApp.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/CImagerDlg.h"
#include "imager/core/widgets/QtMainWindowDialogs.h"
#include "imager/device/LinuxDeviceSocket.h"
#include "platform/LinuxDriveScanner.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtMessageLoop.h"
#include "resources/Resources.h"
#include "widgets/DialogUnits.h"
#include "widgets/EndOnFirstPaint.h"
#include "widgets/FontWarmUp.h"

#include <QApplication>
#include <QScreen>
#include <optional>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    const FontWarmUp fontWarmUp;
    QApplication::setFont(dlu::DialogFont());
    QApplication::setWindowIcon(resources::IconResource(resources::kProgramIcon));

    SettingsStore settings;
    platform::QtMessageBoxes boxes;
    CImagerApp app(settings, boxes);
    // With no primary screen the size stays empty and Start receives nullopt.
    std::optional<QSize> screenSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenSize = screen->size();
    // A refused start ends the program with status 0 before any window is made.
    if (!app.Start(QCoreApplication::applicationFilePath(), screenSize))
        return 0;

    platform::QtMessageLoop loop;
    platform::LinuxDriveScanner drives;
    QtMainWindowDialogs dialogs(settings, boxes, loop, drives);
    {
        // The lambda makes a new LinuxDeviceSocket each time it is called.
        CImagerDlg window(
            {loop, boxes, dialogs, settings, [] { return std::make_unique<LinuxDeviceSocket>(); }},
            app);
        // The start-up benchmark ends the program once its window is up.
        std::optional<EndOnFirstPaint> endOnFirstPaint;
        // The block ends with endOnFirstPaint destroyed before the window, and both gone before
        // app.Exit.
        if (qEnvironmentVariableIsSet("ORVAN_QUIT_WHEN_SHOWN"))
            endOnFirstPaint.emplace(&window);
        window.RunModal();
    }
    app.Exit();
    return 0;
}
