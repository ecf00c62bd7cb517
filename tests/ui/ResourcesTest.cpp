/*
 * Checks the built-in resources. The test bitmap holds a 40-byte header and then 720 by 576 pixels
 * at 3 bytes each. The program icon comes in two sizes, and an unknown id gives an empty or null
 * result.
 */
#include "resources/Resources.h"

#include "imager/ui/BitmapFiles.h"

#include <QtEndian>
#include <gtest/gtest.h>

TEST(Resources, TestImageIsA720By576TrueColourBitmap) {
    const QByteArray bitmap = resources::BitmapResource(bitmap::kTestImageResource);
    // 720 * 576 * 3 = 1244160 pixel bytes plus the 40-byte header gives 1244200. The fields below
    // are read little-endian at the bitmap info header offsets: width at 4, height at 8, bits per
    // pixel at 14.
    ASSERT_EQ(bitmap.size(), 40 + 720 * 576 * 3);
    EXPECT_EQ(qFromLittleEndian<qint32>(bitmap.constData() + 4), 720);
    EXPECT_EQ(qFromLittleEndian<qint32>(bitmap.constData() + 8), 576);
    EXPECT_EQ(qFromLittleEndian<quint16>(bitmap.constData() + 14), 24);
    // Id 1 is no bitmap resource, and the lookup gives an empty array rather than failing.
    EXPECT_TRUE(resources::BitmapResource(1).isEmpty());
}

TEST(Resources, ProgramIconComesInTwoSizes) {
    const QIcon icon = resources::IconResource(resources::kProgramIcon);
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(32, 32), QSize(48, 48)}));
    // Id 2 is no icon, and the lookup gives a null icon.
    EXPECT_TRUE(resources::IconResource(2).isNull());
}
