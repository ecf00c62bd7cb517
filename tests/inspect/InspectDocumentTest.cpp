/*
 * Tests InspectDocument and the text and picture helpers of inspect_rendering. A saved 4 x 2 grey
 * picture loads as an indexed image with a histogram. A file that only begins like a bitmap, or
 * one that does not exist, is refused with its name in the error. Measurements are found by their
 * distance to a point within a tolerance and removed by index. The view-applied copy is checked
 * after a quarter turn with inversion, and the length, window and print header texts are checked
 * with and without a scale.
 */
#include "imager/inspect/InspectDocument.h"

#include "imager/inspect/InspectRendering.h"
#include "tests/support/SandboxDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// 4 x 2 greys: top row 0 40 80 120, bottom row 160 200 240 255.
QImage Greys() {
    QImage picture(4, 2, QImage::Format_Grayscale8);
    const uchar greys[2][4] = {{0, 40, 80, 120}, {160, 200, 240, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            picture.scanLine(y)[x] = greys[y][x];
    return picture;
}

} // namespace

TEST(InspectDocumentTest, LoadsPicturesAsGreysAndRefusesOtherFiles) {
    SandboxDir folder;
    ASSERT_TRUE(Greys().save(folder.File("g.bmp")));
    QString error;
    const std::optional<InspectDocument> document =
        InspectDocument::Load(folder.File("g.bmp"), &error);
    ASSERT_TRUE(document) << error.toStdString();
    // Grayscale8 input comes back as Indexed8, so pixelIndex yields the grey itself: 255 at the
    // bottom right.
    EXPECT_EQ(document->Greys().format(), QImage::Format_Indexed8);
    EXPECT_EQ(document->Greys().pixelIndex(3, 1), 255);
    // Each of the eight greys appears exactly once, so bin 40 counts 1.
    EXPECT_EQ(document->Histogram()[40], 1u);
    EXPECT_EQ(document->FileName(), "g.bmp");

    QFile text(folder.File("t.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("BM not a picture");
    text.close();
    for (const QString name : {"t.bmp", "missing.bmp"}) {
        error.clear();
        EXPECT_FALSE(InspectDocument::Load(folder.File(name), &error));
        EXPECT_TRUE(error.contains(name)) << error.toStdString();
    }
}

TEST(InspectDocumentTest, FindsAndRemovesTheMeasurementNearAPoint) {
    InspectDocument document(Greys());
    document.SetMeasurements({QLineF(0, 0, 100, 0), QLineF(0, 10, 100, 10)});
    // With tolerance 3: (50,1) is 1 from the top line and (50,8) is 2 from the bottom one. (50,5)
    // is 5 from both, so it finds nothing. (102,10) lies 2 past the bottom line's end, and (110,0)
    // lies 10 past the top line's end, so it finds nothing.
    const std::pair<QPointF, int> cases[] = {
        {{50, 1}, 0}, {{50, 8}, 1}, {{50, 5}, -1}, {{102, 10}, 1}, {{110, 0}, -1}};
    for (const auto& [point, index] : cases)
        EXPECT_EQ(document.MeasurementAt(point, 3), index) << point.x() << "," << point.y();
    document.RemoveMeasurement(0);
    // After the first removal only index 0 exists, and the remaining list shows that index 5 was
    // ignored.
    document.RemoveMeasurement(5);
    EXPECT_EQ(document.Measurements(), QList<QLineF>{QLineF(0, 10, 100, 10)});
}

TEST(InspectRenderingTest, TheViewAppliedCopyIsTurnedAndWindowed) {
    InspectDocument document(Greys());
    InspectState state;
    state.windowLevel.SetInverted(true);
    state.quarterTurns = 1;
    const QImage copy = inspect_rendering::ViewApplied(document, state, std::nullopt);
    ASSERT_EQ(copy.size(), QSize(2, 4));
    // Turned right: the bottom-left grey (160) is now top left, inverted.
    EXPECT_EQ(qGray(copy.pixel(0, 0)), 255 - 160);
    EXPECT_EQ(qGray(copy.pixel(1, 3)), 255 - 120);
}

TEST(InspectRenderingTest, TextsGiveLengthsWindowAndPrintHeader) {
    EXPECT_EQ(inspect_rendering::LengthText(QLineF(0, 0, 200, 0), std::nullopt), "200.0 px");
    // A 120 by 160 line is 200 pixels long; at 0.25 mm per pixel that is 50.0 mm.
    EXPECT_EQ(inspect_rendering::LengthText(QLineF(0, 0, 120, 160), 0.25), "200.0 px  50.0 mm");
    WindowLevel windowLevel;
    windowLevel.Set(100, 60);
    EXPECT_EQ(inspect_rendering::WindowText(windowLevel), "W 100  L 60");
    windowLevel.SetInverted(true);
    EXPECT_EQ(inspect_rendering::WindowText(windowLevel), "W 100  L 60  inverted");
    const QDateTime printed(QDate(2026, 12, 14), QTime(9, 5));
    EXPECT_EQ(inspect_rendering::PrintHeader("Guest3", "P1.bmp", printed, 0.25),
              QStringList({"Patient ID: Guest3", "File: P1.bmp", "Printed: 2026-12-14 09:05",
                           "Scale: 0.2500 mm per pixel"}));
    EXPECT_EQ(inspect_rendering::PrintHeader("Guest3", "P1.bmp", printed, std::nullopt).last(),
              "Scale: not calibrated (lengths in pixels)");
}
