/*
 * Keeps no state: each function maps cell sizes, client sizes and scroll positions to positions or
 * ranges, with kGap spacing throughout.
 */
#include "imager/ui/widgets/ThumbnailGeometry.h"

namespace thumbgeom {

QSize PictureSize(QSize cell) {
    // A 128 by 96 cell gives a 96 by 72 picture.
    return {static_cast<int>(cell.width() * 0.75), static_cast<int>(cell.height() * 0.75)};
}

int ColumnCount(int clientWidth, int cellWidth) {
    const int pitch = cellWidth + kGap;
    return clientWidth > 0 ? clientWidth / pitch : 0;
}

Layout LayOut(int count, QSize cell, int clientWidth, QPoint offset) {
    Layout layout;
    const int pitchX = cell.width() + kGap;
    int x = 0;
    int y = 0;
    for (int i = 0; i < count; ++i) {
        if (x == 0)
            ++layout.rowCount;
        layout.positions.append(QPoint(x, y) + offset + QPoint(kGap, kGap));
        x += pitchX;
        // A row wraps when less than 0.8 of a pitch remains. With 128-wide cells on a 400-pixel
        // client the pitch is 132; after the third cell only 4 pixels are left, under 105.6, so
        // each row holds three.
        if (pitchX * 0.8 > clientWidth - x) {
            x = 0;
            y += cell.height() + kGap;
        }
    }
    return layout;
}

std::optional<ScrollRange> RangeForExcess(int excess) {
    if (excess <= kGap)
        return std::nullopt;
    // An excess of 100 gives maximum 142 and page 28, so the last reachable position is 115.
    return ScrollRange{static_cast<int>((excess + 14) * 1.25),
                       static_cast<int>((excess + 14) * 0.25)};
}

int HorizontalExcess(int columnCount, int cellWidth, int clientWidth) {
    return columnCount * (cellWidth + kGap) + kGap - clientWidth;
}

int VerticalExcess(int rowCount, int cellHeight, int clientHeight) {
    return rowCount * (cellHeight + kGap) + 2 * kGap - clientHeight;
}

int EndPosition(int count, int cellHeight) {
    return count == 0 ? 0 : count * (cellHeight + kGap) + kGap;
}

int PositionAfterRemoval(int position, int index, int count, QSize cell, int clientWidth) {
    if (index < 0 || index >= count)
        return position;
    const Layout layout = LayOut(count, cell, clientWidth, QPoint(0, -position));
    const auto inView = [&](int i) { return layout.positions[i].y() + cell.height() > 0; };
    // A removed cell still partly in view keeps the position. Otherwise the view moves back by the
    // step between the first visible later cell and its predecessor: one row (100 for 96-high
    // cells) when that cell starts a row, else 0.
    if (inView(index))
        return position;
    for (int i = index + 1; i < count; ++i)
        if (inView(i))
            return position - (layout.positions[i].y() - layout.positions[i - 1].y());
    return position;
}

int PositionShowing(int position, int top, int cellHeight, int clientHeight) {
    const int bottom = top + cellHeight + kGap;
    // Example: top 300, height 96, client 200, position 0. The cell fits, but its bottom at 400
    // lies below 200, so the result is 200.
    if (top - kGap < position || bottom - (top - kGap) > clientHeight)
        return top - kGap;
    return bottom > position + clientHeight ? bottom - clientHeight : position;
}

int WheelPosition(int position, int wheelDelta) {
    // A delta of 240 subtracts 10; a delta of 60 changes nothing.
    return position - (wheelDelta / 120) * kWheelStep;
}

QString PaintedCaption(const QString& caption) {
    return caption.left(kCaptionLength);
}

} // namespace thumbgeom
