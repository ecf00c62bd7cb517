// orvan-sim streaming whole framed images to a client that only reads them: the
// denominator of the download benchmark, and a check that the simulator is not the
// bottleneck of a measured download.
#include "bench/SimStream.h"
#include "tests/support/SimProcess.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

quint16 g_port = 0;

void BM_SimStreamBaseline(benchmark::State& state) {
    const int images = int(state.range(0));
    for (auto _ : state) {
        const qint64 got = simbench::ReadFramedImages(g_port, images);
        if (got != simbench::kFramedImageBytes * images) {
            state.SkipWithError("the simulator sent short images");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * simbench::kFramedImageBytes * images);
}
BENCHMARK(BM_SimStreamBaseline)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SimProcess sim;
    if (!sim.Started()) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.Error()));
        return 1;
    }
    g_port = sim.Port();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
