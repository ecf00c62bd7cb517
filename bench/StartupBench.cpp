// Start-up to a shown main window: Orvan-Rivuze against a bare Qt Widgets program that
// shows an empty window of the same size, both started as processes in the same run and
// each ending once its window has been drawn. For reference, the bare window with 17
// labelled buttons in the dialog font shows what the fonts alone cost. The program starts
// as a clinic's would: its settings in place and a current patient of 12 images. All draw
// on a real X server (the offscreen screen is smaller than the program accepts):
//   xvfb-run -a -s "-noreset -screen 0 1280x1024x24" build/bench/StartupBench
#include "bench/RatioReporter.h"
#include "imager/ui/BitmapFiles.h"
#include "tests/support/SandboxEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

enum Program { kBareWindow, kOrvanRivuze, kTextWindow };

// The main window's client size in pixels (681 x 431 dialog units).
constexpr const char* kWidth = "1022";
constexpr const char* kHeight = "700";
// About as much text as the main window shows (its 14 buttons and its labels).
constexpr const char* kTextButtons = "17";

QString g_imager;

// The name of a program's median start in the benchmark's report.
std::string Median(Program program) {
    return "BM_StartUntilShown/" + std::to_string(program) +
           "/iterations:3/repeats:30/real_time_median";
}

// Starts the program and waits for it to end; false when it failed or hung.
bool RunOnce(Program program) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORVAN_QUIT_WHEN_SHOWN", "1");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(environment);
    if (program == kOrvanRivuze)
        process.start(g_imager, {});
    else
        process.start(BARE_WINDOW_PATH,
                      {kWidth, kHeight, program == kTextWindow ? kTextButtons : "0"});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void BM_StartUntilShown(benchmark::State& state) {
    const auto program = static_cast<Program>(state.range(0));
    for (auto _ : state)
        if (!RunOnce(program))
            state.SkipWithError("the program did not end by itself");
}

// Starts on a shared machine vary by a tenth and more: many short repetitions, interleaved,
// and their medians compared.
BENCHMARK(BM_StartUntilShown)
    ->Arg(kBareWindow)
    ->Arg(kOrvanRivuze)
    ->Arg(kTextWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(30)
    ->ReportAggregatesOnly(true);

// The program runs from a folder of its own: its image root is made beside it.
bool InstallProgram(const QString& folder) {
    g_imager = folder + "/Orvan-Rivuze";
    if (!QDir().mkpath(folder + "/OrvanImages/Guest") || !QFile::copy(ORVAN_IMAGER_PATH, g_imager))
        return false;
    QByteArray raster(bitmap::kRasterBytes, 0);
    for (int i = 1; i <= 12; ++i) {
        raster.fill(char(i * 20));
        if (!bitmap::WriteDeviceImageFile(
                QStringLiteral("%1/OrvanImages/Guest/Guest%2.bmp").arg(folder).arg(i), raster))
            return false;
    }
    // The first start settles the settings; the measured ones find them in place.
    return RunOnce(kOrvanRivuze) && RunOnce(kBareWindow) && RunOnce(kTextWindow);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "StartupBench needs an X display; run it under xvfb-run.\n");
        return 2;
    }
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    SandboxEnvironment(sandbox.path());
    QCoreApplication app(argc, argv);
    if (!InstallProgram(sandbox.path() + "/program"))
        return 2;
    RatioReporter reporter;
    RunInterleaved(argc, argv, reporter);
    reporter.PrintRatio("Orvan-Rivuze / bare window, start until shown (medians)",
                        Median(kOrvanRivuze), Median(kBareWindow), false);
    reporter.PrintRatio("For reference: window with 17 labelled buttons / bare window (medians)",
                        Median(kTextWindow), Median(kBareWindow), false);
    benchmark::Shutdown();
    return 0;
}
