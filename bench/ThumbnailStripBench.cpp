// Filling the thumbnail strip with 200 device image files, against decoding and scaling
// the same files straight with QImage. The strip goes through the working file for every
// picture, so some overhead is expected; the ratio shows how much.
#include "bench/RatioReporter.h"
#include "imager/ui/BitmapFiles.h"
#include "imager/ui/widgets/CThumbNailControl.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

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
// burst of other work. Qt converts and scales large pictures on its pool threads, so the
// CPU time is the whole process's.
constexpr int kRepetitions = 5;
BENCHMARK(BM_DecodeAndScale)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(kRepetitions)
    ->MeasureProcessCPUTime()
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FillStrip)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(kRepetitions)
    ->MeasureProcessCPUTime()
    ->ReportAggregatesOnly(true);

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

    RatioReporter reporter;
    RunInterleaved(argc, argv, reporter);
    reporter.PrintRatio("strip / direct decode and scale (medians)",
                        "BM_FillStrip/iterations:5/repeats:5/process_time_median",
                        "BM_DecodeAndScale/iterations:5/repeats:5/process_time_median");
    benchmark::Shutdown();
    return 0;
}
