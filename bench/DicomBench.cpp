// Sending 300 device images to DCMTK's storescp through the engine (reading, building and
// sending each object) against DCMTK's storescu sending the same objects, exported
// beforehand, to the same storescp; and the export of 500 device images, per 100 images.
#include "bench/RatioReporter.h"
#include "imager/dicom/dcmtk/DcmtkEngine.h"
#include "imager/ui/BitmapFiles.h"
#include "tests/support/SandboxEnvironment.h"
#include "tests/support/StorescpProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Images per run of each send benchmark; kExported is used only by BM_Export500, which writes its
// own images.
constexpr int kSent = 300;
constexpr int kExported = 500;

// Set once in main before any benchmark runs; the benchmark functions only read these.
QString g_root;
QStringList g_images;
QStringList g_exportedObjects;
// Points at the storescp object on main's stack and is set only after it has started, so
// benchmarks may dereference it while main runs them.
StorescpProcess* g_archive = nullptr;

// `count` distinct device images named Bench1.bmp ... in `folder`.
QStringList WriteImages(const QString& folder, int count) {
    QDir().mkpath(folder);
    QStringList paths;
    QByteArray raster(bitmap::kRasterBytes, 0);
    for (int i = 1; i <= count; ++i) {
        for (int j = 0; j < raster.size(); ++j)
            raster[j] = char((j / bitmap::kRasterWidth + j + i * 7) & 0xff);
        const QString path = QStringLiteral("%1/Bench%2.bmp").arg(folder).arg(i);
        // An empty list on the first failed write; main treats any size other than kSent as a
        // failure.
        if (!bitmap::WriteDeviceImageFile(path, raster))
            return {};
        paths << path;
    }
    return paths;
}

// Walks `folder` and its subfolders for regular files, dropping those whose name equals `except`;
// main passes an empty name, which keeps every file.
QStringList FilesUnder(const QString& folder, const QString& except) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (QFileInfo(file).fileName() != except)
            files << file;
    }
    return files;
}

dicom::PacsAddress Archive() {
    dicom::PacsAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = g_archive->Port();
    address.archiveAeTitle = StorescpProcess::kAeTitle;
    // Bound in seconds for the engine's network waits.
    address.timeoutSeconds = 30;
    return address;
}

// What the archive received, removed between runs so that every run writes as much.
void EmptyArchive() {
    QDir(g_root + "/received").removeRecursively();
    QDir().mkpath(g_root + "/received");
}

void BM_SendWithEngine(benchmark::State& state) {
    const dicom::PacsAddress address = Archive();
    // Each repetition is a single iteration, so one timed pass is one association sending all 300
    // images.
    for (auto _ : state) {
        const dicom::Outcome outcome =
            dicom::DcmtkEngine::Instance().SendImages(address, g_images, "Bench", {});
        // SkipWithError does not leave the loop by itself, so the return is needed.
        if (!outcome.AllDone()) {
            state.SkipWithError(qPrintable(outcome.Summary("the send failed")));
            return;
        }
        // The cleanup is kept out of the timing; without it the received folder would grow with
        // every repetition.
        state.PauseTiming();
        EmptyArchive();
        state.ResumeTiming();
    }
}

void BM_SendWithStorescu(benchmark::State& state) {
    // One storescu process sends every exported object: the called AE title, the host and the port
    // come before the files.
    const QStringList arguments = QStringList{"-aec", StorescpProcess::kAeTitle, "127.0.0.1",
                                              QString::number(g_archive->Port())} +
                                  g_exportedObjects;
    for (auto _ : state) {
        QProcess storescu;
        storescu.start("storescu", arguments);
        // Five minutes at most; a timeout or a nonzero exit code marks the run as failed.
        if (!storescu.waitForFinished(300000) || storescu.exitCode() != 0) {
            state.SkipWithError("storescu failed");
            return;
        }
        state.PauseTiming();
        EmptyArchive();
        state.ResumeTiming();
    }
}

void BM_Export500(benchmark::State& state) {
    const QStringList images = WriteImages(g_root + "/export-source", kExported);
    int run = 0;
    for (auto _ : state) {
        // Each run writes to a new folder (export0, export1, ...), which is removed untimed
        // afterwards.
        const QString out = QStringLiteral("%1/export%2").arg(g_root).arg(run++);
        const dicom::Outcome outcome =
            dicom::DcmtkEngine::Instance().ExportImages(images, "Bench", out, true);
        if (!outcome.AllDone()) {
            state.SkipWithError("the export failed");
            return;
        }
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SendWithEngine)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendWithStorescu)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export500)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    // The sandbox environment is set before the application object is made.
    SandboxEnvironment(sandbox.path());
    QCoreApplication app(argc, argv);
    g_root = sandbox.path();
    g_images = WriteImages(g_root + "/Bench", kSent);
    if (g_images.size() != kSent)
        return 2;
    // storescu's objects: the engine's own, so both sides send the same bytes.
    const QString exported = g_root + "/exported";
    // Exported once, untimed, so that storescu sends the objects the engine builds.
    if (!dicom::DcmtkEngine::Instance().ExportImages(g_images, "Bench", exported, false).AllDone())
        return 2;
    g_exportedObjects = FilesUnder(exported, QString());
    // Creates the received folder before storescp is started on it.
    EmptyArchive();
    StorescpProcess archive(g_root + "/received");
    if (!archive.Started()) {
        std::fprintf(stderr, "%s\n", qPrintable(archive.Error()));
        return 1;
    }
    g_archive = &archive;

    RatioReporter reporter;
    RunInterleaved(argc, argv, reporter);
    // These names must match the ones Google Benchmark generates from the registration, including
    // iterations, repeats and the _median suffix; otherwise PrintRatio prints nothing. The CPU
    // ratio is left out because storescu works in another process.
    reporter.PrintRatio("send 300 images: engine / storescu (medians)",
                        "BM_SendWithEngine/iterations:1/repeats:5/real_time_median",
                        "BM_SendWithStorescu/iterations:1/repeats:5/real_time_median", false);
    const double exportMs =
        reporter.Times("BM_Export500/iterations:1/repeats:3/real_time_median").first;
    // Zero when the export benchmark was filtered out or skipped; a 4000 ms median over 500 images
    // prints 800 ms per 100.
    if (exportMs > 0)
        std::printf("export: %.0f ms per 100 images (goal: under 1000)\n",
                    exportMs * 100.0 / kExported);
    benchmark::Shutdown();
    return 0;
}
