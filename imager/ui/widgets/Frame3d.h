#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

// A 1-pixel 3D frame along the inside of `r`: `topLeft` on the top and left edges,
// `bottomRight` on the bottom and right edges, which own the two far corners.
inline void Draw3dFrame(QPainter& painter, const QRect& r, const QColor& topLeft,
                        const QColor& bottomRight) {
    painter.fillRect(r.x(), r.y(), r.width() - 1, 1, topLeft);
    painter.fillRect(r.x(), r.y(), 1, r.height() - 1, topLeft);
    painter.fillRect(r.right(), r.y(), 1, r.height(), bottomRight);
    painter.fillRect(r.x(), r.bottom(), r.width(), 1, bottomRight);
}
