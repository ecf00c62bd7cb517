/*
 * Maps picture pixels to viewport pixels by composing the orientation (quarter turns, then a
 * mirror), a uniform zoom, and an origin that either centres a small picture or subtracts the
 * scroll. Every mutator ends by refitting or clamping, so m_scroll always lies within
 * 0..MaxScroll. Zooming and reorienting first read the picture point they must keep, then change
 * state, then solve the scroll back from that point.
 */
#include "imager/inspect/ViewTransform.h"

#include <algorithm>
#include <cmath>

void ViewTransform::SetPictureSize(QSize size) {
    // A zero or negative size becomes 1 so FitZoom never divides by zero; a new picture always
    // starts fitted.
    m_picture = size.expandedTo(QSize(1, 1));
    Fit();
}

void ViewTransform::SetViewportSize(QSize size) {
    // Same floor of 1 as for the picture. A fitted view refits to the new size; otherwise the zoom
    // stays and only the scroll is pulled back into its new range.
    m_viewport = size.expandedTo(QSize(1, 1));
    if (m_fitted)
        Fit();
    else
        ClampScroll();
}

QSize ViewTransform::OrientedSize() const {
    // Odd turns swap the sides: 400x300 turned once is 300x400.
    return m_quarterTurns % 2 ? m_picture.transposed() : m_picture;
}

// The smaller ratio, so both sides fit: viewport 800x600 and picture 1600x900 give min(0.5, 0.667)
// = 0.5.
double ViewTransform::FitZoom() const {
    const QSize oriented = OrientedSize();
    return std::min(double(m_viewport.width()) / oriented.width(),
                    double(m_viewport.height()) / oriented.height());
}

// Zooming out stops at fit for a large picture, and at actual size (1.0) for one already smaller
// than the viewport.
double ViewTransform::MinZoom() const {
    return std::min(FitZoom(), 1.0);
}

void ViewTransform::Fit() {
    // Capped at kMaxZoom, so a 10x10 picture in an 800x600 viewport shows at 16, not 60.
    m_zoom = std::min(FitZoom(), kMaxZoom);
    m_scroll = {};
    m_fitted = true;
}

void ViewTransform::ZoomAbout(double zoom, QPointF screenPoint) {
    // Read before the zoom changes, since ToPicture depends on it.
    const QPointF picturePoint = ToPicture(screenPoint);
    m_zoom = std::clamp(zoom, MinZoom(), kMaxZoom);
    m_fitted = false;
    // Content coordinates of the point, less where it is to stay.
    m_scroll = Orientation().map(picturePoint) * m_zoom - screenPoint;
    // On an axis where the content is shorter than the viewport the clamp gives 0 and Origin
    // centres instead, so the point holds only on axes that overflow.
    ClampScroll();
}

void ViewTransform::StepZoom(int steps, QPointF screenPoint) {
    // Steps compound: zoom 1.0 with 2 steps asks 1.5625, with -1 asks 0.8; ZoomAbout then clamps.
    ZoomAbout(m_zoom * std::pow(kZoomStep, steps), screenPoint);
}

void ViewTransform::SetScroll(QPointF scroll) {
    m_scroll = scroll;
    ClampScroll();
}

void ViewTransform::Rotate(int quarterTurns) {
    // The double modulo keeps negatives in 0..3: 0 + -1 gives -1 % 4 = -1, plus 4 is 3.
    SetOrientation(((m_quarterTurns + quarterTurns) % 4 + 4) % 4, m_flipped);
}

void ViewTransform::FlipHorizontally() {
    SetOrientation(m_quarterTurns, !m_flipped);
}

void ViewTransform::SetOrientation(int quarterTurns, bool flipped) {
    // Taken under the old orientation, before it changes.
    const QPointF centre = ToPicture(ViewportCentre());
    m_quarterTurns = ((quarterTurns % 4) + 4) % 4;
    m_flipped = flipped;
    if (m_fitted) {
        Fit();
        return;
    }
    // Reclamped because the turned size can change MinZoom; the scroll is then solved so the old
    // centre point stays centred.
    m_zoom = std::clamp(m_zoom, MinZoom(), kMaxZoom);
    m_scroll = Orientation().map(centre) * m_zoom - ViewportCentre();
    ClampScroll();
}

QSizeF ViewTransform::ContentSize() const {
    return QSizeF(OrientedSize()) * m_zoom;
}

QPointF ViewTransform::MaxScroll() const {
    const QSizeF content = ContentSize();
    return {std::max(0.0, content.width() - m_viewport.width()),
            std::max(0.0, content.height() - m_viewport.height())};
}

void ViewTransform::ClampScroll() {
    const QPointF most = MaxScroll();
    m_scroll = {std::clamp(m_scroll.x(), 0.0, most.x()), std::clamp(m_scroll.y(), 0.0, most.y())};
}

QPointF ViewTransform::Origin() const {
    const QSizeF content = ContentSize();
    const auto axis = [](double contentLength, int viewportLength, double scroll) {
        // Example: content 300 wide in an 800 viewport starts at 250; wider content starts at
        // minus the scroll.
        return contentLength < viewportLength ? (viewportLength - contentLength) / 2 : -scroll;
    };
    return {axis(content.width(), m_viewport.width(), m_scroll.x()),
            axis(content.height(), m_viewport.height(), m_scroll.y())};
}

QTransform ViewTransform::Orientation() const {
    const double w = m_picture.width();
    const double h = m_picture.height();
    QTransform turn;
    switch (m_quarterTurns) {
    case 1:
        // Maps (x, y) to (h - y, x): the top-left corner goes to (h, 0), a right turn within an
        // h-by-w box.
        turn = QTransform(0, 1, -1, 0, h, 0);
        break;
    case 2:
        turn = QTransform(-1, 0, 0, -1, w, h);
        break;
    case 3:
        turn = QTransform(0, -1, 1, 0, 0, w);
        break;
    default:
        break;
    }
    if (m_flipped)
        turn *= QTransform(-1, 0, 0, 1, OrientedSize().width(), 0);
    return turn;
}

QTransform ViewTransform::PictureToScreen() const {
    const QPointF origin = Origin();
    // Orientation first, then zoom, then the shift to the origin.
    return Orientation() * QTransform(m_zoom, 0, 0, m_zoom, origin.x(), origin.y());
}

QPointF ViewTransform::ToPicture(QPointF screenPoint) const {
    // Invertible because the zoom stays above 0 once picture and viewport are at least 1x1.
    return PictureToScreen().inverted().map(screenPoint);
}
