/*
 * Drives a CImageView through each of its loading paths, grabbing the widget as an RGB32 image and
 * checking the pixels. The fixture builds a fresh sandbox folder and scripted message boxes before
 * the view is made from those boxes. The tests cover the grey empty state, stretching a picture
 * over the whole area, clearing, and a failed load that reports through the boxes and keeps the
 * earlier picture. They also cover raw device raster loads, rescaling on resize, and rasters made
 * by the static Prepare and handed over with TakeDeviceRaster.
 */
#include "imager/ui/widgets/CImageView.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestPictures.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// The colour the tests expect on every pixel of a view that has no picture, whether before any
// load or after ClearPicture.
constexpr QRgb kGrey = 0xff808080;

class ImageViewTest : public ::testing::Test {
protected:
    // Every view starts at 768 x 576, the size the main window gives it, so Shown() grabs at that
    // size unless a test resizes.
    ImageViewTest() { m_view.resize(768, 576); }

    // Grabs what the view would paint now and converts it to RGB32, so pixel() and whole-image
    // equality compare plain colour values whatever format the grab came in.
    QImage Shown() { return m_view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Scans every pixel and returns false at the first one that differs; an empty image counts as
    // uniform.
    static bool IsUniform(const QImage& image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != colour)
                    return false;
        return true;
    }

    // 100 x 100: left half black, right half white.
    QString HalfAndHalf() {
        // Starts all white and paints columns 0 to 49 black, so the edge between the halves falls
        // exactly at column 50.
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 50; ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
        // Saved as PNG, so the halves keep their exact colours; the returned path is what the
        // tests load and compare with FileName().
        return SavePicture(m_dir.File("half.png"), image, "PNG");
    }

    SandboxDir m_dir;
    ScriptedMessageBoxes m_boxes;
    // Members are built in declaration order, so m_boxes already exists when the view is
    // constructed from it.
    CImageView m_view{m_boxes};
};

} // namespace

// Before any load the view carries the object name idc_1003, fills its whole 768 x 576 area with
// kGrey and reports no file name.
TEST_F(ImageViewTest, IsControl1003AndGreyBeforeAnyLoad) {
    EXPECT_EQ(m_view.objectName(), "idc_1003");
    const QImage shown = Shown();
    ASSERT_EQ(shown.size(), QSize(768, 576));
    EXPECT_TRUE(IsUniform(shown, kGrey));
    EXPECT_TRUE(m_view.FileName().isEmpty());
}

// The picture is stretched, not centred. Across 768 pixels each source column is 7.68 wide, so
// black column 49 ends at about x 383 and white begins at 384. That is why x 370 must be black and
// x 398 white, and why both left corners are black and both right corners white.
TEST_F(ImageViewTest, SmallPictureIsStretchedOverTheWholeArea) {
    const QString path = HalfAndHalf();
    // LoadPictureFile returns 1 on success; the failure test below shows -1.
    ASSERT_EQ(m_view.LoadPictureFile(path), 1);
    EXPECT_EQ(m_view.FileName(), path);

    const QImage shown = Shown();
    for (const QPoint p : {QPoint(0, 0), QPoint(0, 575), QPoint(370, 288)})
        EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(767, 0), QPoint(767, 575), QPoint(398, 288)})
        EXPECT_EQ(shown.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
}

// Clearing undoes a successful load completely: no file name, HasPicture false and an all-grey
// area again.
TEST_F(ImageViewTest, ClearPictureEmptiesNameAndTurnsGrey) {
    ASSERT_EQ(m_view.LoadPictureFile(HalfAndHalf()), 1);
    m_view.ClearPicture();
    EXPECT_TRUE(m_view.FileName().isEmpty());
    EXPECT_FALSE(m_view.HasPicture());
    EXPECT_TRUE(IsUniform(Shown(), kGrey));
}

// A text file is not a picture. The load returns -1 and shows exactly one box with this text and
// caption, and the grab stays pixel-equal to the one taken before the attempt.
TEST_F(ImageViewTest, FailedLoadShowsTheMessageAndKeepsTheEarlierPicture) {
    ASSERT_EQ(m_view.LoadPictureFile(HalfAndHalf()), 1);
    const QImage before = Shown();

    WriteFileBytes(m_dir.File("notes.txt"), "not a picture");
    EXPECT_EQ(m_view.LoadPictureFile(m_dir.File("notes.txt")), -1);

    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.Shown()[0].text, "Cannot read from the specified file.");
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Error...");
    EXPECT_EQ(Shown(), before);
}

// The resource bitmap is written to disk and then taken as a raw device raster, whose byte count
// must equal kRasterBytes. The view records the path and no longer paints plain grey.
TEST_F(ImageViewTest, DeviceRasterLoadShowsThePictureAtTheNextPaint) {
    const QString path = m_dir.File("orvanbox.bmp");
    ASSERT_TRUE(bitmap::WriteResourceBitmapFile(bitmap::kTestImageResource, path));
    ASSERT_TRUE(m_view.LoadDeviceRaster(path));
    EXPECT_EQ(m_view.DeviceRaster().size(), bitmap::kRasterBytes);
    EXPECT_EQ(m_view.FileName(), path);
    EXPECT_FALSE(IsUniform(Shown(), kGrey));
}

// After the resize the grab follows the new 200 x 100 size and the picture is scaled again, so the
// origin is still black and the far corner still white.
TEST_F(ImageViewTest, RescalesWhenResized) {
    ASSERT_EQ(m_view.LoadPictureFile(HalfAndHalf()), 1);
    m_view.resize(200, 100);
    const QImage shown = Shown();
    ASSERT_EQ(shown.size(), QSize(200, 100));
    EXPECT_EQ(shown.pixel(199, 99), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0));
}

// The test image is prepared off the UI thread for the view's start size; what is drawn
// is the same as loading it here, and a preparation for another size is scaled anew.
TEST_F(ImageViewTest, PreparedPictureIsDrawnAsALoadedOne) {
    // A direct load of the test bitmap gives the reference grab and raster that each prepared view
    // must reproduce.
    const QString path = m_dir.File("orvanbox.bmp");
    ASSERT_TRUE(bitmap::WriteResourceBitmapFile(bitmap::kTestImageResource, path));
    ASSERT_TRUE(m_view.LoadDeviceRaster(path));
    const QImage loaded = Shown();
    const QByteArray raster = m_view.DeviceRaster();

    // Each size gets a fresh view resized to 768 x 576 before the take. The grab must match the
    // direct load both when the preparation size fits and when it does not.
    for (const QSize size : {QSize(768, 576), QSize(300, 200)}) {
        CImageView view(m_boxes);
        view.resize(768, 576);
        // Prepare is static and needs no view, so its result can be built elsewhere and handed to
        // any view through TakeDeviceRaster.
        ASSERT_TRUE(view.TakeDeviceRaster(CImageView::Prepare(path, size)));
        EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32), loaded)
            << size.width();
        EXPECT_EQ(view.DeviceRaster(), raster);
        EXPECT_EQ(view.FileName(), path);
    }

    // Preparing a non-picture fails, TakeDeviceRaster refuses it and returns false, and m_view
    // keeps painting the picture it had.
    WriteFileBytes(m_dir.File("notes.txt"), "not a picture");
    EXPECT_FALSE(
        m_view.TakeDeviceRaster(CImageView::Prepare(m_dir.File("notes.txt"), m_view.size())));
    EXPECT_EQ(Shown(), loaded);
}
