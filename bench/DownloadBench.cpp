// Downloading 8 buffers from orvan-sim on loopback through the device link, the line
// receiver and the image files, against the simulator's own time to stream the same
// lines to a client that only reads them. The protocol's fixed waits (20 ms before every
// command, 100 ms after connecting) are measured and taken out of the program's time.
#include "bench/SimStream.h"
#include "imager/device/DeviceLink.h"
#include "imager/device/ImageTransfers.h"
#include "imager/device/LinuxDeviceSocket.h"
#include "platform/qt/QtMessageLoop.h"
#include "tests/support/RecordingLinkHost.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/SimProcess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Buffers per download; the connection wait also counts as done only once the identity's model
// number reaches this value.
constexpr int kImages = 8;

// The real loop; its paced waits are real too, and counted.
class CountingLoop : public platform::QtMessageLoop {
public:
    // Times the base Sleep itself, so the counter holds real elapsed time rather than the
    // requested milliseconds.
    void Sleep(int ms) override {
        QElapsedTimer timer;
        timer.start();
        platform::QtMessageLoop::Sleep(ms);
        m_sleptNs += timer.nsecsElapsed();
    }
    qint64 SleptNs() const { return m_sleptNs; }

private:
    qint64 m_sleptNs = 0;
};

// Set in main from the two simulators before the benchmarks run.
quint16 g_programPort = 0;
quint16 g_baselinePort = 0;
QString g_folder;

// Runs a local event loop, testing `condition` every millisecond, until it holds or `ms` has
// passed; the result is the condition's final value, so a timeout yields false unless it turned
// true at the last moment.
template <typename Condition> bool RunUntil(Condition condition, int ms) {
    QEventLoop events;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &events, [&] {
        if (condition())
            events.quit();
    });
    QTimer::singleShot(ms, &events, &QEventLoop::quit);
    poll.start(1);
    // An already true condition skips the loop, and with it the up to `ms` wait.
    if (!condition())
        events.exec();
    return condition();
}

void BM_DownloadEightBuffers(benchmark::State& state) {
    // Set before the link is built and connects.
    qputenv("ORVAN_DEVICE_PORT", QByteArray::number(g_programPort));
    CountingLoop loop;
    LinuxDeviceSocket socket;
    ScriptedMessageBoxes boxes;
    RecordingLinkHost host;
    host.patientId = "Bench";
    host.patientFolder = g_folder;
    DeviceLink link(loop, socket, boxes, host);
    ImageTransfers transfers(link, loop, boxes, host);
    link.SetDeviceAddress("127.0.0.1");
    link.Connect();
    if (!RunUntil([&] { return link.Identity().modelNumber >= kImages; }, 5000)) {
        state.SkipWithError("no connection to the simulator");
        return;
    }

    qint64 programNs = 0, waitNs = 0, baselineNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        // The baseline: a second simulator streams the same eight images to a plain reader, and
        // the total byte count must equal eight framed images.
        if (simbench::ReadFramedImages(g_baselinePort, kImages) !=
            simbench::kFramedImageBytes * kImages) {
            state.SkipWithError("the simulator sent short images");
            return;
        }
        baselineNs += timer.nsecsElapsed();

        // Reset before every download so each iteration asks for buffers 1 to 8 into the same
        // folder.
        host.downloadChoice = DeviceLinkHost::DownloadChoice{1, kImages, g_folder};
        host.suffixCounter = 0;
        // Only the waits of this download are subtracted, so the counter is read before it starts.
        const qint64 sleptBefore = loop.SleptNs();
        timer.start();
        transfers.Download();
        // The download is over once the link is idle with no command pending; 60 s bounds a
        // stalled one.
        const bool done = RunUntil(
            [&] {
                return link.CurrentOperation() == DeviceLink::Operation::Idle &&
                       link.PendingCommand() == DeviceLink::Pending::None;
            },
            60000);
        programNs += timer.nsecsElapsed();
        waitNs += loop.SleptNs() - sleptBefore;
        if (!done || host.thumbnails.size() != kImages) {
            state.SkipWithError("the download did not complete");
            return;
        }
        // Cleared so the next iteration's count of eight is its own.
        host.thumbnails.clear();
    }
    // Totals divided by the iteration count (three) give per-download averages.
    state.counters["program_ms"] = double(programNs) / 1e6 / double(state.iterations());
    state.counters["fixed_waits_ms"] = double(waitNs) / 1e6 / double(state.iterations());
    state.counters["sim_stream_ms"] = double(baselineNs) / 1e6 / double(state.iterations());
    // For example 900 ms of program time with 300 ms of waits against a 200 ms stream gives 3.0.
    state.counters["ratio_without_waits"] = double(programNs - waitNs) / double(baselineNs);
}
BENCHMARK(BM_DownloadEightBuffers)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Made before the sandbox, so it lives in the real temp folder and is removed at exit.
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    // Redirected before QApplication exists, so settings and files stay inside the sandbox.
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR", "ORVAN_REGISTRY_DIR"})
        qputenv(name, sandbox.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_folder = sandbox.filePath("Bench");
    QDir().mkpath(g_folder);

    // Two processes: one serves the program's link, the other the baseline reader, so neither
    // stream shares a connection.
    SimProcess programSim;
    SimProcess baselineSim;
    if (!programSim.Started() || !baselineSim.Started()) {
        std::fprintf(stderr, "%s%s\n", qPrintable(programSim.Error()),
                     qPrintable(baselineSim.Error()));
        return 1;
    }
    g_programPort = programSim.Port();
    g_baselinePort = baselineSim.Port();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
