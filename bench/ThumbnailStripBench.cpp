// Filling the thumbnail strip with 200 device image files, against decoding and scaling
// the same files straight with QImage. The strip goes through the working file for every
// picture, so some overhead is expected; the ratio shows how much.
#include "imager/ui/BitmapFiles.h"
#include "imager/ui/widgets/CThumbNailControl.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int kFileCount = 200;
constexpr QSize kCell(192, 144);
constexpr QSize kPicture(144, 108);

QStringList g_files;

QStringList WriteDeviceImages(const QString& folder) {
    QStringList files;
    QByteArray raster(bitmap::kRasterBytes, 0);
    for (int i = 0; i < kFileCount; ++i) {
        for (int j = 0; j < raster.size(); ++j)
            raster[j] = char((j / bitmap::kRasterWidth + j + i * 7) & 0xff);
        const QString path = QStringLiteral("%1/Guest%2.bmp").arg(folder).arg(i + 1);
        if (bitmap::WriteDeviceImageFile(path, raster))
            files << path;
    }
    return files;
}

void BM_DecodeAndScale(benchmark::State& state) {
    for (auto _ : state) {
        for (const QString& path : g_files) {
            QImage scaled =
                QImage(path).scaled(kPicture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(scaled);
        }
    }
}

void BM_FillStrip(benchmark::State& state) {
    CThumbNailControl strip;
    strip.resize(219, 548);
    strip.SetCellSize(kCell.width(), kCell.height());
    strip.show();
    for (auto _ : state) {
        state.PauseTiming();
        strip.RemoveAllThumbnails();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        for (const QString& path : g_files)
            strip.AddThumbnail(path);
        strip.ScrollToEndAndNotify();
        // What the fill left for the event loop (drawing, scroll bars) is part of it; left
        // queued, it would pile up and slow every later post.
        QApplication::sendPostedEvents();
    }
    if (strip.GetThumbnailCount() != g_files.size())
        state.SkipWithError("not every file became a thumbnail");
}

// Medians of several runs: on a shared machine one run of each is easily caught by a
// burst of other work.
constexpr int kRepetitions = 5;
BENCHMARK(BM_DecodeAndScale)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FillStrip)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// Keeps each benchmark's time per iteration so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    // Wall and CPU time per iteration; zeros when the benchmark did not run.
    std::pair<double, double> Times(const std::string& name) const {
        auto it = m_times.find(name);
        return it == m_times.end() ? std::pair<double, double>{} : it->second;
    }

private:
    std::map<std::string, std::pair<double, double>> m_times;
};

} // namespace

int main(int argc, char** argv) {
    // The working file lives in the temp folder: keep it, and the images, out of the real one.
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    qputenv("TMPDIR", sandbox.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir(sandbox.path()).mkpath("images");
    g_files = WriteDeviceImages(sandbox.path() + "/images");

    // The repetitions of both run interleaved, so that both meet the same load of a shared
    // machine; a flag given on the command line still wins.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int argCount = static_cast<int>(args.size());
    benchmark::Initialize(&argCount, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto [baseWall, baseCpu] =
        reporter.Times("BM_DecodeAndScale/iterations:5/repeats:5_median");
    const auto [stripWall, stripCpu] = reporter.Times("BM_FillStrip/iterations:5/repeats:5_median");
    if (baseWall > 0 && baseCpu > 0)
        std::printf("strip / direct decode and scale (medians): %.2f wall, %.2f cpu\n",
                    stripWall / baseWall, stripCpu / baseCpu);
    benchmark::Shutdown();
    return 0;
}
