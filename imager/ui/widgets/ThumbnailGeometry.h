#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

// The arithmetic of the thumbnail strip: cell placement, scroll bar ranges and positions.
// Kept apart from the widgets so each rule can be checked on its own.
namespace thumbgeom {

// Space between cells and around the grid, in pixels.
constexpr int kGap = 4;
// The check box sits this far from its thumbnail's corner.
constexpr QPoint kCheckBoxOffset{2, 5};
constexpr int kCheckBoxSize = 14;
// Characters of the caption that are painted.
constexpr int kCaptionLength = 18;
// One wheel notch (delta 120) moves the strip by this many pixels.
constexpr int kWheelStep = 5;
constexpr int kLineStep = 1;
constexpr int kPageStep = 20;

// The picture inside a cell: three quarters of each side, truncated.
QSize PictureSize(QSize cell);

// Whole cells of width W + 4 that fit the client width.
int ColumnCount(int clientWidth, int cellWidth);

struct Layout {
    QList<QPoint> positions; // top-left of each thumbnail, in list order
    int rowCount = 0;
};

// Places `count` cells row by row; a row ends when less than 0.8 of a cell fits after it.
Layout LayOut(int count, QSize cell, int clientWidth, QPoint offset);

// A scroll bar's range as the strip sets it: 0 .. maximum, with a page (thumb) size.
// The last position it can reach is maximum - page + 1.
struct ScrollRange {
    int maximum = 0;
    int page = 0;
    int LastPosition() const { return qMax(0, maximum - qMax(page - 1, 0)); }
};

// The range for content that exceeds the client by `excess` pixels; none when the excess
// is 4 pixels or less (the bar then stays, with nothing to scroll).
std::optional<ScrollRange> RangeForExcess(int excess);

int HorizontalExcess(int columnCount, int cellWidth, int clientWidth);
int VerticalExcess(int rowCount, int cellHeight, int clientHeight);

// The vertical position that scrolls past the last cell ("bottom").
int EndPosition(int count, int cellHeight);

// The vertical position that keeps the view on what it shows when cell `index` of
// `count` goes: a cell wholly above the view takes the first cell in view one place back.
int PositionAfterRemoval(int position, int index, int count, QSize cell, int clientWidth);

// The vertical position nearest `position` that shows the whole cell whose top (at
// position 0) is `top`, with the gap around it; its top when it is taller than the client.
int PositionShowing(int position, int top, int cellHeight, int clientHeight);

// New vertical position after a wheel turn; the division truncates, so less than one
// notch does nothing.
int WheelPosition(int position, int wheelDelta);

// The painted part of a caption.
QString PaintedCaption(const QString& caption);

} // namespace thumbgeom
