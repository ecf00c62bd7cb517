/*
 * Checks the pure layout arithmetic in thumbgeom that the thumbnail strip uses. It covers where
 * cells sit, how far the content overhangs the client, the scroll range for an overhang, wheel
 * steps, picture and caption sizes, and how the view position moves on a removal or to show one
 * cell. Cells sit 4 pixels apart, so a 144-pixel-high cell takes a 148-pixel step.
 */
#include "imager/ui/widgets/ThumbnailGeometry.h"

#include <gtest/gtest.h>

using namespace thumbgeom;

TEST(ThumbnailGeometry, NarrowStripPutsEveryCellInItsOwnRow) {
    const Layout layout = LayOut(3, QSize(192, 144), 352, QPoint(0, 0));
    EXPECT_EQ(layout.rowCount, 3);
    EXPECT_EQ(layout.positions, (QList<QPoint>{{4, 4}, {4, 152}, {4, 300}}));
}

TEST(ThumbnailGeometry, RowEndsWhenLessThanFourFifthsOfACellFits) {
    struct Row {
        int clientWidth;
        int rows;
        QPoint second;
    } rows[] = {
        {352, 3, {4, 152}}, // 156.8 > 352 - 196
        {353, 2, {200, 4}}, // 156.8 <= 353 - 196: the second cell shares the row
        {548, 2, {200, 4}}, // third cell: 156.8 > 548 - 392
        {549, 1, {200, 4}},
    };
    for (const Row& r : rows) {
        const Layout layout = LayOut(3, QSize(192, 144), r.clientWidth, QPoint(0, 0));
        EXPECT_EQ(layout.rowCount, r.rows) << r.clientWidth;
        EXPECT_EQ(layout.positions[1], r.second) << r.clientWidth;
    }
}

TEST(ThumbnailGeometry, OffsetShiftsEveryCell) {
    const Layout layout = LayOut(2, QSize(128, 96), 100, QPoint(-3, -20));
    // With the offset (-3, -20), the first cell lands at (4 - 3, 4 - 20) and the next one 100
    // pixels lower, since a 96-pixel cell steps 100.
    EXPECT_EQ(layout.positions, (QList<QPoint>{{1, -16}, {1, 84}}));
    EXPECT_EQ(QPoint(6, 9), QPoint(4, 4) + kCheckBoxOffset);
}

TEST(ThumbnailGeometry, ScrollRangeFromExcess) {
    struct Row {
        int excess;
        bool shown;
        int maximum, page, last;
    } rows[] = {
        {-10, false, 0, 0, 0},  {4, false, 0, 0, 0},       {5, true, 23, 4, 20},
        {26, true, 50, 10, 41}, {348, true, 452, 90, 363}, {1000, true, 1267, 253, 1015},
    };
    for (const Row& r : rows) {
        // Overhangs below 5 pixels give no range. In every row the last position is maximum - page
        // + 1, for example 452 - 90 + 1 = 363.
        const auto range = RangeForExcess(r.excess);
        ASSERT_EQ(range.has_value(), r.shown) << r.excess;
        if (!range)
            continue;
        EXPECT_EQ(range->maximum, r.maximum) << r.excess;
        EXPECT_EQ(range->page, r.page) << r.excess;
        EXPECT_EQ(range->LastPosition(), r.last) << r.excess;
    }
}

TEST(ThumbnailGeometry, ExcessOfColumnsAndRows) {
    // Columns take cell width plus 4 each, plus a 4-pixel margin: 196 + 4 - 219 = -19. Rows take
    // cell height plus 4 each, plus 8: 6 * 148 + 8 - 548 = 348.
    EXPECT_EQ(HorizontalExcess(1, 192, 219), -19);
    EXPECT_EQ(HorizontalExcess(3, 128, 300), 100);
    EXPECT_EQ(VerticalExcess(6, 144, 548), 348);
    EXPECT_EQ(VerticalExcess(0, 144, 548), -540);
    EXPECT_EQ(ColumnCount(219, 192), 1);
    EXPECT_EQ(ColumnCount(395, 192), 2);
    EXPECT_EQ(ColumnCount(0, 192), 0);
}

TEST(ThumbnailGeometry, WheelMovesFivePixelsPerWholeNotch) {
    struct Row {
        int delta, expected;
    } rows[] = {{240, 90}, {120, 95}, {60, 100}, {119, 100}, {-240, 110}, {-360, 115}};
    for (const Row& r : rows)
        EXPECT_EQ(WheelPosition(100, r.delta), r.expected) << r.delta;
}

TEST(ThumbnailGeometry, EndPositionAndPictureSize) {
    EXPECT_EQ(EndPosition(0, 144), 0);
    // Three rows end at 3 * 148 + 4 = 448.
    EXPECT_EQ(EndPosition(3, 144), 448);
    EXPECT_EQ(PictureSize(QSize(192, 144)), QSize(144, 108));
    EXPECT_EQ(PictureSize(QSize(128, 96)), QSize(96, 72));
    // The picture is three quarters of the cell, truncated: 101 * 3 / 4 gives 75 and 75 * 3 / 4
    // gives 56.
    EXPECT_EQ(PictureSize(QSize(101, 75)), QSize(75, 56));
}

TEST(ThumbnailGeometry, CaptionIsCutToEighteenCharacters) {
    EXPECT_EQ(PaintedCaption("Anna12.bmp"), "Anna12.bmp");
    EXPECT_EQ(PaintedCaption("123456789012345678"), "123456789012345678");
    EXPECT_EQ(PaintedCaption("LongPatientName123.bmp"), "LongPatientName123");
}

TEST(ThumbnailGeometry, RemovalAboveTheViewMovesItUpByTheFirstCellInView) {
    struct Row {
        int clientWidth, position, index, expected;
    } rows[] = {
        {219, 740, 2, 592},  // one column, five rows down: a row up
        {219, 740, 4, 592},  // the row ending right at the top edge
        {219, 740, 5, 740},  // in view: the view stays
        {219, 740, 11, 740}, // below it
        {219, 0, 0, 0},      // at the top
        {400, 296, 0, 148},  // two columns, first in view at the start of a row
        {400, 296, 3, 148},  {400, 296, 4, 296},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PositionAfterRemoval(r.position, r.index, 12, QSize(192, 144), r.clientWidth),
                  r.expected)
            << r.clientWidth << " " << r.position << " " << r.index;
}

TEST(ThumbnailGeometry, PositionShowingMovesTheLeastThatShowsTheWholeCell) {
    struct Row {
        int position, top, expected;
    } rows[] = {
        {0, 4, 0},       // in view
        {300, 152, 148}, // above: its top gap at the top edge
        {0, 448, 48},    // below: its bottom gap at the bottom edge
        {0, 400, 0},     // just fits
        {100, 200, 100},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PositionShowing(r.position, r.top, 144, 548), r.expected) << r.top;
    EXPECT_EQ(PositionShowing(0, 152, 144, 100), 148) << "taller than the client: its top";
}
