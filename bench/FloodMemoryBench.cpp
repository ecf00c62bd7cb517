// The memory the device link takes while a controller floods it: orvan-sim answers the
// identification and then sends 200 MB of bytes that make no reply, as fast as the link
// reads them, to the real DeviceLink over LinuxDeviceSocket on loopback. The resident
// memory of this process (VmRSS) is sampled before connecting (idle) and until the
// simulator has sent its last byte or the time bound has passed; the peak is reported as
// MiB above idle and as a ratio to idle. Goal: at most 16 MiB above idle, so the link must
// stop reading while the input it has not consumed grows.
#include "bench/ResidentMemory.h"
#include "imager/device/DeviceLink.h"
#include "imager/device/LinuxDeviceSocket.h"
#include "platform/qt/QtMessageLoop.h"
#include "tests/support/RecordingLinkHost.h"
#include "tests/support/SandboxEnvironment.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kFloodBytes = 200'000'000;
// A link that reads no faster than it consumes never takes the whole flood.
constexpr int kBoundMs = 20000;
constexpr int kSampleMs = 10;

void BM_FloodedLink(benchmark::State& state) {
    for (auto _ : state) {
        SimProcess sim({"--flood", QString::number(kFloodBytes)});
        if (!sim.Started()) {
            state.SkipWithError(qPrintable(sim.Error()));
            return;
        }
        qputenv("ORVAN_DEVICE_PORT", QByteArray::number(sim.Port()));
        platform::QtMessageLoop loop;
        LinuxDeviceSocket socket;
        ScriptedMessageBoxes boxes;
        RecordingLinkHost host;
        DeviceLink link(loop, socket, boxes, host);
        link.SetDeviceAddress("127.0.0.1");

        const double idle = ResidentMiB();
        double peak = idle;
        link.Connect();
        if (!WaitUntil([&] { return link.Identity().modelNumber > 0; })) {
            state.SkipWithError("no connection to the simulator");
            return;
        }
        QElapsedTimer sinceSample;
        // Sampled every few milliseconds: reading /proc on every turn would slow the loop.
        const bool done = WaitUntil(
            [&] {
                if (sinceSample.isValid() && sinceSample.elapsed() < kSampleMs)
                    return false;
                sinceSample.start();
                peak = std::max(peak, ResidentMiB());
                return sim.Log().contains("flood done");
            },
            kBoundMs);
        peak = std::max(peak, ResidentMiB());
        state.counters["idle_MiB"] = idle;
        state.counters["peak_MiB"] = peak;
        state.counters["growth_MiB"] = peak - idle;
        state.counters["peak_per_idle"] = peak / idle;
        state.counters["flood_done"] = done ? 1 : 0;
    }
}
BENCHMARK(BM_FloodedLink)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Made before the sandbox, so it lives in the real temp folder and is removed at exit.
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    SandboxEnvironment(sandbox.path());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
