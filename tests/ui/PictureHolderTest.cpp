/*
 * Checks the picture holder through scripted message boxes. A successful load returns 1 and keeps
 * the picture, its path and an RGB32 image of it. A failed load returns -1, shows one box, takes
 * the new name and leaves any earlier picture in place. The device raster changes only when a read
 * succeeds, and clearing drops the picture, the image and the name. gtest builds a new fixture for
 * each test, so the holder starts empty every time.
 */
#include "imager/ui/PictureHolder.h"

#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestPictures.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class PictureHolderTest : public ::testing::Test {
protected:
    // Writes a solid-colour PNG of the given size into the sandbox and returns its path, so tests
    // can check the width and a corner pixel after loading.
    QString Picture(const QString& name, int width, int height, QColor colour) {
        return SavePicture(m_dir.File(name), SolidPicture(width, height, colour), "PNG");
    }
    // Plain text under a .txt name, which no image reader decodes; it drives the failure path of
    // both load methods.
    QString NotAPicture() {
        WriteFileBytes(m_dir.File("notes.txt"), "plain text");
        return m_dir.File("notes.txt");
    }

    SandboxDir m_dir;
    // Declared before the holder on purpose: members are built in declaration order, and the
    // holder is given these boxes when it is built.
    ScriptedMessageBoxes m_boxes;
    PictureHolder m_holder{m_boxes};
};

} // namespace

TEST_F(PictureHolderTest, StartsEmptyWithABlankRaster) {
    EXPECT_FALSE(m_holder.IsPresent());
    EXPECT_TRUE(m_holder.FileName().isEmpty());
    // With nothing loaded, the raster still has the full device length, every byte zero.
    EXPECT_EQ(m_holder.DeviceRaster(), QByteArray(bitmap::kRasterBytes, '\0'));
}

TEST_F(PictureHolderTest, LoadKeepsThePictureAndTheChosenPath) {
    const QString path = Picture("a.png", 10, 6, Qt::red);
    EXPECT_EQ(m_holder.LoadPictureFile(path), 1);
    EXPECT_TRUE(m_holder.IsPresent());
    EXPECT_EQ(m_holder.FileName(), path);
    EXPECT_EQ(m_holder.Picture().Width(), 10);
    // What is drawn is what the working file holds.
    EXPECT_EQ(m_holder.Image(),
              bitmap::PictureImage(m_holder.Picture()).convertToFormat(QImage::Format_RGB32));
    // (9, 5) is the bottom-right pixel of the 10 by 6 picture, so a red value there shows the
    // whole picture was kept unchanged.
    EXPECT_EQ(m_holder.Image().pixel(9, 5), qRgb(255, 0, 0));
    // A successful load shows no box at all.
    EXPECT_TRUE(m_boxes.Shown().isEmpty());
}

TEST_F(PictureHolderTest, FailedLoadReportsFailureAndKeepsTheEarlierPicture) {
    ASSERT_EQ(m_holder.LoadPictureFile(Picture("a.png", 10, 6, Qt::red)), 1);
    const QString bad = NotAPicture();
    EXPECT_EQ(m_holder.LoadPictureFile(bad), -1);
    EXPECT_EQ(m_boxes.LastText(), "Cannot read from the specified file.");
    EXPECT_TRUE(m_holder.IsPresent());
    EXPECT_EQ(m_holder.Picture().Width(), 10);
    EXPECT_EQ(m_holder.Image().size(), QSize(10, 6));
    // The name follows the path last tried even though the picture, its width and its 10 by 6
    // image stay those of the earlier file.
    EXPECT_EQ(m_holder.FileName(), bad);
}

TEST_F(PictureHolderTest, FailedLoadWithNothingHeldStaysEmpty) {
    EXPECT_EQ(m_holder.LoadPictureFile(NotAPicture()), -1);
    EXPECT_FALSE(m_holder.IsPresent());
    // Exactly one box is shown, even though there was no earlier picture to keep.
    EXPECT_EQ(m_boxes.Shown().size(), 1);
}

TEST_F(PictureHolderTest, DeviceRasterFollowsOnlyAPictureThatWasRead) {
    ASSERT_TRUE(m_holder.LoadDeviceRaster(Picture("white.png", 20, 20, Qt::white)));
    const QByteArray white = m_holder.DeviceRaster();
    // A uniform picture gives a uniform raster whatever its size: 20 by 20 white comes out as
    // every byte 255.
    ASSERT_EQ(white, QByteArray(bitmap::kRasterBytes, char(255)));

    // A failed load must not leave the earlier raster to be sent as if it were the new one.
    EXPECT_FALSE(m_holder.LoadDeviceRaster(NotAPicture()));
    // The bytes from the white picture are still there, not zeros and not partial data from the
    // text file.
    EXPECT_EQ(m_holder.DeviceRaster(), white);

    ASSERT_TRUE(m_holder.LoadDeviceRaster(Picture("dark.png", 3, 3, QColor(40, 0, 0))));
    // A 3 by 3 picture of colour (40, 0, 0) fills the whole raster with 40, the red component, so
    // the raster does not depend on the picture's size.
    EXPECT_EQ(m_holder.DeviceRaster(), QByteArray(bitmap::kRasterBytes, char(40)));
}

TEST_F(PictureHolderTest, TestImageLoadsAsDeviceRaster) {
    const QString path = m_dir.File("orvanbox.bmp");
    // Writes the built-in test bitmap to a file so it goes through the same load path as a file
    // from disk.
    ASSERT_TRUE(bitmap::WriteResourceBitmapFile(bitmap::kTestImageResource, path));
    ASSERT_TRUE(m_holder.LoadDeviceRaster(path));
    EXPECT_EQ(m_holder.Picture().Width(), 720);
    // The built-in image, which is 720 wide, gives a raster that is not all zero.
    EXPECT_NE(m_holder.DeviceRaster(), QByteArray(bitmap::kRasterBytes, '\0'));
}

TEST_F(PictureHolderTest, ClearForgetsPictureAndName) {
    ASSERT_EQ(m_holder.LoadPictureFile(Picture("a.png", 4, 4, Qt::blue)), 1);
    m_holder.ClearPicture();
    EXPECT_FALSE(m_holder.IsPresent());
    // After clearing, Image() is a null QImage, not one of the earlier size.
    EXPECT_TRUE(m_holder.Image().isNull());
    EXPECT_TRUE(m_holder.FileName().isEmpty());
}
