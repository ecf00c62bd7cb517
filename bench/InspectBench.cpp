// The inspect window's view against a plain QPainter::drawImage of the same picture at the
// same scale (goal: at most 1.5x), at fit, 100 % and 8x and during a window/level drag;
// one window/level step on a 768 x 576 picture (goal: under 2 ms); and the memory one open
// picture takes (goal: under 10 MB). The goal's baseline also clears what the picture
// does not cover, as a complete frame must; the bare drawImage is printed beside it.
#include "bench/RatioReporter.h"
#include "bench/ResidentMemory.h"
#include "imager/inspect/InspectRendering.h"
#include "imager/inspect/widgets/CInspectWindow.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr QSize kWindow(1000, 720);
QString g_picture;

QImage DevicePicture() {
    QImage picture(768, 576, QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.scanLine(y)[x] = static_cast<uchar>((x * 3 + y * 7) & 0xff);
    return picture;
}

InspectPorts NoQuestions() {
    InspectPorts ports;
    ports.askLength = [](QWidget*, double) { return std::nullopt; };
    ports.chooseFolder = [](QWidget*) { return std::nullopt; };
    ports.choosePrinter = [](QPrinter&, QWidget*) { return false; };
    return ports;
}

// The window open on the picture, at fit (zoom 0) or `zoom` times.
struct OpenWindow {
    explicit OpenWindow(int zoom = 0) : window(NoQuestions()) {
        window.Open({g_picture}, 0, "Bench");
        window.resize(kWindow);
        window.show();
        QApplication::processEvents();
        if (zoom > 0)
            View().ZoomTo(zoom);
    }
    CInspectView& View() { return window.View(); }
    CInspectWindow window;
};

void BM_InspectView(benchmark::State& state) {
    OpenWindow open(static_cast<int>(state.range(0)));
    CInspectView& view = open.View();
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state)
        view.viewport()->render(&target);
}

// The baseline: a widget of the same size whose paint is one drawImage of the windowed
// picture, at the view's transform, drawn the same way. With `clearRest` it first paints
// black where the picture does not reach: the least any widget showing a complete frame
// must do. At 100 % that is 39 % of the window, which a bare drawImage leaves unpainted.
class PlainView : public QWidget {
public:
    PlainView(QImage picture, QTransform transform, double zoom, bool clearRest)
        : m_picture(std::move(picture)), m_transform(transform), m_zoom(zoom),
          m_clearRest(clearRest) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_clearRest) {
            const QRegion rest =
                QRegion(rect()) - m_transform.mapRect(QRectF(m_picture.rect())).toAlignedRect();
            for (const QRect& part : rest)
                painter.fillRect(part, Qt::black);
        }
        painter.setTransform(m_transform);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 1.0);
        painter.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
    QTransform m_transform;
    double m_zoom;
    bool m_clearRest;
};

// Arguments: the zoom (0 is fit), and whether the rest of the window is cleared.
void BM_PlainDrawImage(benchmark::State& state) {
    OpenWindow open(static_cast<int>(state.range(0)));
    CInspectView& view = open.View();
    PlainView plain(inspect_rendering::Windowed(view.Document(), WindowLevel()),
                    view.Transform().PictureToScreen(), view.Transform().Zoom(),
                    state.range(1) != 0);
    plain.resize(view.viewport()->size());
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state)
        plain.render(&target);
}

// A right drag: each step a new window, then the repaint.
void BM_InspectWindowDrag(benchmark::State& state) {
    OpenWindow open;
    CInspectView& view = open.View();
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    int step = 1;
    for (auto _ : state) {
        view.DragWindow(step, -step);
        step = -step;
        view.viewport()->render(&target);
    }
}

void BM_WindowLevelStep(benchmark::State& state) {
    OpenWindow open;
    int step = 1;
    for (auto _ : state) {
        open.View().DragWindow(step, step);
        step = -step;
    }
}

constexpr int kRepetitions = 5;
void Configure(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.2);
}
BENCHMARK(BM_InspectView)->Arg(0)->Arg(1)->Arg(8)->Apply(Configure);
BENCHMARK(BM_PlainDrawImage)->ArgsProduct({{0, 1, 8}, {0, 1}})->Apply(Configure);
BENCHMARK(BM_InspectWindowDrag)->Apply(Configure);
BENCHMARK(BM_WindowLevelStep)->Apply(Configure);

// Resident memory an open, drawn picture adds to the program's.
void PrintPictureMemory() {
    QImage warm(kWindow, QImage::Format_RGB32);
    {
        OpenWindow first;
        first.View().viewport()->render(&warm);
    }
    const double before = ResidentMiB();
    OpenWindow open;
    open.View().viewport()->render(&warm);
    std::printf("memory of one open picture: %.1f MiB (goal < 10 MB)\n", ResidentMiB() - before);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    // The calibration lives in the settings: keep them out of the real ones.
    qputenv("ORVAN_REGISTRY_DIR", sandbox.filePath("registry").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_picture = sandbox.filePath("P1.bmp");
    if (!DevicePicture().save(g_picture))
        return 2;
    PrintPictureMemory();

    RatioReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const auto median = [](const std::string& name) {
        return name + "/min_time:0.200/repeats:5_median";
    };
    const auto plain = [&](const char* zoom, bool clearRest) {
        return median(std::string("BM_PlainDrawImage/") + zoom + (clearRest ? "/1" : "/0"));
    };
    for (const char* zoom : {"0", "1", "8"}) {
        const std::string at = std::string(" at zoom ") + zoom + (zoom[0] == '0' ? " (fit)" : "x");
        reporter.PrintRatio(("view / drawImage with the rest cleared" + at).c_str(),
                            median(std::string("BM_InspectView/") + zoom), plain(zoom, true));
        reporter.PrintRatio(("  view / bare drawImage" + at).c_str(),
                            median(std::string("BM_InspectView/") + zoom), plain(zoom, false));
    }
    reporter.PrintRatio(
        "window/level drag step and repaint / drawImage with the rest cleared at fit",
        median("BM_InspectWindowDrag"), plain("0", true));
    reporter.PrintRatio("  window/level drag step and repaint / bare drawImage at fit",
                        median("BM_InspectWindowDrag"), plain("0", false));
    std::printf("window/level step on 768 x 576: %.3f ms (goal < 2 ms)\n",
                reporter.Times(median("BM_WindowLevelStep")).first / 1000);
    benchmark::Shutdown();
    return 0;
}
