// Opening a patient of 2,000 device images against one of 12, in the real main window
// offscreen: the time until the window answers again with the newest image shown and the
// strip's first screenful drawn. Then the rest of the 2,000: the longest single step of
// the fill (the longest the window keeps the user waiting), the whole fill, and the
// memory the filled strip holds. The opening again with a screen reader's bridge on (Qt's
// platform accessibility active, every event's object asked what a reader asks of it).
#include "bench/RatioReporter.h"
#include "bench/ResidentMemory.h"
#include "imager/core/ImagerApp.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/CImagerDlg.h"
#include "imager/ui/BitmapFiles.h"
#include "imager/ui/widgets/CThumbNailControl.h"
#include "tests/support/FakeDeviceSocket.h"
#include "tests/support/SandboxEnvironment.h"
#include "tests/support/ScriptedMainWindowDialogs.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/VirtualMessageLoop.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kSmall = 12;
constexpr int kLarge = 2000;
// Distinct pictures behind the large patient's names; the rest are hard links to them.
constexpr int kDistinct = 20;

QString PatientId(int count) {
    return count == kLarge   ? QStringLiteral("Large")
           : count == kSmall ? QStringLiteral("Small")
                             : QStringLiteral("Guest");
}

// Writes `count` device images named ID1.bmp ... IDn.bmp into the patient's folder.
bool WritePatient(const QString& root, int count) {
    const QString folder = root + "/" + PatientId(count);
    if (!QDir().mkpath(folder))
        return false;
    QByteArray raster(bitmap::kRasterBytes, 0);
    for (int i = 1; i <= count; ++i) {
        const QString path = QStringLiteral("%1/%2%3.bmp").arg(folder, PatientId(count)).arg(i);
        if (i > kDistinct) {
            const QString source =
                QStringLiteral("%1/%2%3.bmp").arg(folder, PatientId(count)).arg(1 + i % kDistinct);
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData()))
                return false;
            continue;
        }
        for (int j = 0; j < raster.size(); ++j)
            raster[j] = char((j / bitmap::kRasterWidth + j + i * 7) & 0xff);
        if (!bitmap::WriteDeviceImageFile(path, raster))
            return false;
    }
    return true;
}

struct Window {
    VirtualMessageLoop loop;
    ScriptedMessageBoxes boxes;
    ScriptedMainWindowDialogs dialogs;
    SettingsStore settings;
    std::unique_ptr<CImagerApp> app;
    std::unique_ptr<CImagerDlg> dlg;

    bool Start(const QString& programFolder) {
        app = std::make_unique<CImagerApp>(settings, boxes);
        if (!app->Start(programFolder + "/Orvan-Rivuze", QSize(1280, 1024)))
            return false;
        dlg = std::make_unique<CImagerDlg>(
            CImagerDlg::Ports{loop, boxes, dialogs, settings,
                              [] { return std::make_unique<FakeDeviceSocket>(); }},
            *app);
        dialogs.selectedPatients.push_back(QString("Guest"));
        dlg->Startup();
        loop.Drain();
        return dlg->isVisible();
    }
    // Open, as the button does, until the window takes input again with the newest
    // image in the view and the strip drawn.
    void Open(int count) {
        dialogs.selectedPatients.push_back(PatientId(count));
        dlg->OnCommand(CImagerDlg::kIdOpen);
        loop.RunPosted();
        dlg->repaint();
    }
};

Window* g_window = nullptr;

// What a screen reader's bridge asks of every object an event names.
int g_bridgeEvents = 0;
void AskLikeAScreenReader(QAccessibleEvent* event) {
    ++g_bridgeEvents;
    if (QAccessibleInterface* object = event->accessibleInterface()) {
        benchmark::DoNotOptimize(QAccessible::uniqueId(object));
        benchmark::DoNotOptimize(object->text(QAccessible::Name));
        benchmark::DoNotOptimize(object->role());
        benchmark::DoNotOptimize(object->state());
    }
}

void SetBridge(bool on) {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(on);
}

// Arguments: the patient's image count, and whether the bridge is on.
void BM_OpenPatient(benchmark::State& state) {
    SetBridge(state.range(1) != 0);
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Each open starts from the empty Guest, with nothing of the last one left over.
        state.PauseTiming();
        g_window->Open(0);
        g_window->loop.Drain();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::sendPostedEvents();
        state.ResumeTiming();
        g_window->Open(count);
    }
    if (g_window->dlg->Strip().GetThumbnailCount() != count)
        state.SkipWithError("the strip does not hold every image");
    SetBridge(false);
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_OpenPatient)
    ->ArgsProduct({{kSmall, kLarge}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// With the bridge on: what it hears while the large patient opens, and while it is left
// for the small one (its cells still there while the progress window disables the window).
void CountBridgeEvents(Window& window) {
    window.Open(kSmall);
    window.loop.Drain();
    SetBridge(true);
    g_bridgeEvents = 0;
    window.Open(kLarge);
    const int opening = g_bridgeEvents;
    g_bridgeEvents = 0;
    QElapsedTimer leaving;
    leaving.start();
    window.Open(kSmall);
    const double leavingMs = leaving.nsecsElapsed() / 1e6;
    std::printf("bridge on: %d events opening %d images, %d events (%.1f ms) leaving them for %d\n",
                opening, kLarge, g_bridgeEvents, leavingMs, kSmall);
    SetBridge(false);
    window.loop.Drain();
}

// Opens the large patient and runs the fill to its end one turn of the loop at a time.
void MeasureFill(Window& window) {
    window.Open(kSmall);
    window.loop.Drain();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double before = ResidentMiB();
    QElapsedTimer whole;
    whole.start();
    window.Open(kLarge);
    qint64 longest = 0;
    int turns = 0;
    while (!window.loop.Pending().empty()) {
        QElapsedTimer step;
        step.start();
        window.loop.RunPosted();
        QApplication::sendPostedEvents();
        longest = std::max(longest, step.nsecsElapsed());
        ++turns;
    }
    const double fillMs = whole.nsecsElapsed() / 1e6;
    const double after = ResidentMiB();
    std::printf("fill of %d thumbnails: %.0f ms in %d turns, longest turn %.1f ms, %d left "
                "without picture\n",
                kLarge, fillMs, turns, longest / 1e6, window.dlg->Strip().PendingCount());
    std::printf("memory: %.1f MiB resident with %d thumbnails, %.1f MiB more than with %d\n", after,
                kLarge, after - before, kSmall);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    SandboxEnvironment(sandbox.path());
    QApplication app(argc, argv);
    const QString programFolder = sandbox.path() + "/program";
    const QString root = programFolder + "/OrvanImages";
    if (!QDir().mkpath(root + "/Guest") || !WritePatient(root, kSmall) ||
        !WritePatient(root, kLarge))
        return 2;
    Window window;
    if (!window.Start(programFolder))
        return 2;
    g_window = &window;
    QAccessible::installUpdateHandler(AskLikeAScreenReader);

    RatioReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const auto median = [](int count, int bridge) {
        return "BM_OpenPatient/" + std::to_string(count) + "/" + std::to_string(bridge) +
               "/iterations:3/repeats:5_median";
    };
    reporter.PrintRatio("open 2000 / open 12 images (medians)", median(kLarge, 0),
                        median(kSmall, 0));
    reporter.PrintRatio("with a screen reader's bridge on: open 2000 / open 12 images (medians)",
                        median(kLarge, 1), median(kSmall, 1));
    reporter.PrintRatio("open 2000 images, bridge on / bridge off (medians)", median(kLarge, 1),
                        median(kLarge, 0));
    CountBridgeEvents(window);
    MeasureFill(window);
    benchmark::Shutdown();
    return 0;
}
