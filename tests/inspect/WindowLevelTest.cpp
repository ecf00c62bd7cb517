/*
 * Tests for WindowLevel, which turns a width, a level and an inversion flag into a 256-entry grey
 * lookup table. It also keeps its settings within range, resets them, and sets them from a grey
 * histogram. The tests also check that grey_table's fast and portable Apply routines paint an
 * 8-bit grey image into RGB32 through such a table, matching a direct lookup.
 */
#include "imager/inspect/WindowLevel.h"

#include "imager/inspect/GreyTable.h"

#include <gtest/gtest.h>

TEST(WindowLevelTest, TableMapsGreysThroughTheWindow) {
    struct Case {
        int width, level;
        bool inverted;
        int grey, shown;
    };
    // Width 256 at level 128 passes each grey unchanged, and inversion gives 255 − 77 = 178. With
    // width 101 at level 100, greys up to 49 show 0, 50 shows 1, 100 shows 129 and 150 shows 255.
    // Width 1 makes a step at the level.
    const Case cases[] = {
        {256, 128, false, 0, 0},   {256, 128, false, 77, 77},   {256, 128, false, 255, 255},
        {256, 128, true, 77, 178}, {256, 128, true, 0, 255},    {101, 100, false, 49, 0},
        {101, 100, false, 50, 1},  {101, 100, false, 100, 129}, {101, 100, false, 150, 255},
        {1, 100, false, 99, 0},    {1, 100, false, 100, 255},   {11, 20, true, 200, 0},
    };
    for (const Case& c : cases) {
        WindowLevel windowLevel;
        windowLevel.Set(c.width, c.level);
        windowLevel.SetInverted(c.inverted);
        EXPECT_EQ(windowLevel.Table()[c.grey], c.shown)
            << c.width << " " << c.level << " " << c.inverted << " grey " << c.grey;
    }
}

TEST(WindowLevelTest, SetClampsAndResetRestoresTheFullRange) {
    // Each row is width, level, kept width, kept level. The width is held to 1..256 and the level
    // to 0..255, so 0, −5 becomes 1, 0 and 999, 300 becomes 256, 255.
    const std::array<std::array<int, 4>, 4> cases{
        {{0, -5, 1, 0}, {999, 300, 256, 255}, {40, 60, 40, 60}, {-3, 128, 1, 128}}};
    for (const auto& [width, level, keptWidth, keptLevel] : cases) {
        WindowLevel windowLevel;
        windowLevel.Set(width, level);
        EXPECT_EQ(windowLevel.Width(), keptWidth);
        EXPECT_EQ(windowLevel.Level(), keptLevel);
        windowLevel.Reset();
        // Reset must restore every setting, inversion included, to the default.
        EXPECT_EQ(windowLevel, WindowLevel());
    }
}

TEST(WindowLevelTest, AutoTakesTheFirstToTheNinetyNinthPercentile) {
    // Half a percent each at 0 and 255 (the tails), the rest spread over 50..149.
    WindowLevel::Histogram histogram{};
    // The total is 50 + 50 + 100 × 98 = 9900. Each tail is below 1 % (99 counts), so both are
    // passed over and the window covers the 100 greys 50..149.
    histogram[0] = 50;
    histogram[255] = 50;
    for (int grey = 50; grey < 150; ++grey)
        histogram[grey] = 98;
    WindowLevel windowLevel;
    windowLevel.Auto(histogram);
    EXPECT_EQ(windowLevel.Width(), 100);
    EXPECT_EQ(windowLevel.Level(), 100);

    WindowLevel empty;
    empty.Set(10, 10);
    // An empty histogram has no percentiles, so Auto resets rather than keeping the earlier Set.
    empty.Auto(WindowLevel::Histogram{});
    EXPECT_EQ(empty, WindowLevel());
}

// The permute path takes 64 greys a step: a width that is no multiple of 64 leaves a tail,
// and a shuffled table catches any grey looked up in the wrong half.
TEST(GreyTableTest, ShowsEveryGreyThroughTheTableOnEveryPath) {
    // 263 columns: four full 64-grey steps and a 7-grey tail.
    QImage greys(64 * 4 + 7, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < greys.height(); ++y)
        for (int x = 0; x < greys.width(); ++x)
            greys.scanLine(y)[x] = static_cast<uchar>((x * 37 + y * 101) & 0xff);
    grey_table::Table shuffled;
    for (int grey = 0; grey < 256; ++grey)
        shuffled[grey] = static_cast<quint8>((grey * 167 + 13) & 0xff);
    WindowLevel narrowInverted;
    narrowInverted.Set(31, 200);
    narrowInverted.SetInverted(true);
    for (const grey_table::Table& table : {shuffled, narrowInverted.Table()}) {
        QImage fast(greys.size(), QImage::Format_RGB32);
        QImage portable(greys.size(), QImage::Format_RGB32);
        grey_table::Apply(greys, table, fast);
        grey_table::ApplyPortable(greys, table, portable);
        for (int y = 0; y < greys.height(); ++y)
            for (int x = 0; x < greys.width(); ++x) {
                // The expected value comes from the table itself, so both routines must agree with
                // a plain lookup.
                const quint8 shown = table[greys.constScanLine(y)[x]];
                ASSERT_EQ(fast.pixel(x, y), qRgb(shown, shown, shown)) << x << "," << y;
                ASSERT_EQ(portable.pixel(x, y), qRgb(shown, shown, shown)) << x << "," << y;
            }
    }
}
