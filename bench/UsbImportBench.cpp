// The USB dialog loading and then copying 300 drive images, with the copies on the worker
// thread against the same copies run on the window's thread (as before the worker): the
// longest the dialog does not answer (the longest gap between turns of its event loop)
// and the time each run takes, medians of interleaved runs.
#include "imager/core/PatientStore.h"
#include "imager/ui/BitmapFiles.h"
#include "imager/ui/widgets/CThumbNailControl.h"
#include "imager/ui/widgets/CUsbBackupDialog.h"
#include "platform/FolderDriveScanner.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtWorker.h"
#include "tests/support/SandboxEnvironment.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ScriptedWorker.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Files written to the drive and thumbnails the load must produce; a short load is reported, not
// fatal.
constexpr int kImages = 300;
// Rounds, each running both workers; with three values the median is the middle one.
constexpr int kRepetitions = 3;

// Writes IMG1.BMP to IMG300.BMP, each raster filled with one byte value; false on the first
// failure.
bool WriteDrive(const QString& drive) {
    if (!QDir().mkpath(drive))
        return false;
    QByteArray raster(bitmap::kRasterBytes, 0);
    for (int i = 1; i <= kImages; ++i) {
        raster.fill(char(i));
        if (!bitmap::WriteDeviceImageFile(QStringLiteral("%1/IMG%2.BMP").arg(drive).arg(i), raster))
            return false;
    }
    return true;
}

struct Figures {
    // Longest gap between ticks, in ms, and time from start to done.
    double longestMs = 0;
    double wholeMs = 0;
};

// Starts `step` from the event loop and turns the loop until `done`, timing every gap.
Figures Measure(const std::function<void()>& step, const std::function<bool()>& done) {
    Figures figures;
    QElapsedTimer whole;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    // Each tick measures the gap since the previous one. At a 1 ms interval, any gap well above
    // that is time the loop was blocked.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        figures.longestMs = std::max(figures.longestMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    bool started = false;
    // Running the step from the loop makes any blocking work in it a gap. `started` keeps the loop
    // turning even if `done` is already true before the step runs.
    QTimer::singleShot(0, [&] {
        started = true;
        step();
    });
    whole.start();
    sinceTick.start();
    ticker.start();
    // Each turn handles events for at most 5 ms before `done` is checked again.
    while (!started || !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A step that ran whole inside one turn ends before the ticker ever fired.
    figures.longestMs = std::max(figures.longestMs, sinceTick.nsecsElapsed() / 1e6);
    figures.wholeMs = whole.nsecsElapsed() / 1e6;
    return figures;
}

struct Run {
    Figures load;
    Figures copy;
};

// Builds a fresh dialog per run: message boxes scripted to answer No, one drive labelled
// "ORVANBOX", and a new patient folder per round, so each copy goes to an empty folder.
Run ImportAndCopy(platform::Worker& worker, const QString& drive, const QString& root, int round) {
    ScriptedMessageBoxes boxes;
    boxes.Answer(platform::MsgAnswer::No);
    platform::QtMessageLoop loop;
    platform::FolderDriveScanner drives;
    drives.SetDrives({{drive, "ORVANBOX"}});
    PatientStore store(root, boxes);
    const QString patient = QStringLiteral("P%1").arg(round);
    QDir().mkpath(root + "/" + patient);
    CUsbBackupDialog dialog(patient, {drives, boxes, loop, worker, store, {}});
    dialog.OnInitDialog();
    dialog.show();
    Run run;
    // Both loading and copying are over once the dialog's progress window has closed.
    const auto ended = [&] { return !dialog.Progress().IsOpen(); };
    run.load = Measure([&] { dialog.OnDriveChosen(); }, ended);
    if (dialog.Strip()->GetThumbnailCount() != kImages)
        std::printf("only %d of %d images loaded\n", dialog.Strip()->GetThumbnailCount(), kImages);
    // Checks every thumbnail so the copy covers all loaded images.
    dialog.Strip()->SetAllChecks(true);
    run.copy = Measure([&] { dialog.OnStartTransfer(); }, ended);
    return run;
}

// Sorts a copy and takes the upper middle for even sizes; needs at least one value.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    SandboxEnvironment(sandbox.path());
    QApplication app(argc, argv);
    const QString drive = sandbox.path() + "/drive";
    const QString root = sandbox.path() + "/OrvanImages";
    if (!WriteDrive(drive) || !QDir().mkpath(root))
        return 2;
    // Indexed by worker kind (0 window thread, 1 worker), then load longest, load whole, copy
    // longest, copy whole.
    std::vector<double> figures[2][4];
    int round = 0;
    for (int i = 0; i < kRepetitions; ++i) {
        // The two kinds alternate within each round, so slow spells of the machine fall on both.
        for (int threaded = 0; threaded < 2; ++threaded) {
            // Both workers are built every pass, but only the one passed in does the copying.
            platform::QtWorker onThread;
            ScriptedWorker onWindowThread;
            const Run run = ImportAndCopy(threaded ? static_cast<platform::Worker&>(onThread)
                                                   : static_cast<platform::Worker&>(onWindowThread),
                                          drive, root, round++);
            figures[threaded][0].push_back(run.load.longestMs);
            figures[threaded][1].push_back(run.load.wholeMs);
            figures[threaded][2].push_back(run.copy.longestMs);
            figures[threaded][3].push_back(run.copy.wholeMs);
        }
    }
    const char* names[2] = {"on the window's thread", "on the worker"};
    for (int threaded = 0; threaded < 2; ++threaded)
        std::printf("%-24s load %d: longest stall %7.1f ms of %7.0f ms; copy %d: longest "
                    "stall %7.1f ms of %7.0f ms\n",
                    names[threaded], kImages, Median(figures[threaded][0]),
                    Median(figures[threaded][1]), kImages, Median(figures[threaded][2]),
                    Median(figures[threaded][3]));
    // Below 1 means the worker shortens the longest stall.
    std::printf("longest stall, worker / window's thread (medians of %d): load %.3f, copy %.3f\n",
                kRepetitions, Median(figures[1][0]) / Median(figures[0][0]),
                Median(figures[1][2]) / Median(figures[0][2]));
    return 0;
}
