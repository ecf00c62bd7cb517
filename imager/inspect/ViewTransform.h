#pragma once

#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

// Where a picture lies on the screen: its orientation (quarter turns to the right, then a
// horizontal flip), the zoom (screen pixels per picture pixel) and the scroll position.
// A picture smaller than the viewport is centred in it.
class ViewTransform {
public:
    static constexpr double kMaxZoom = 16.0;
    static constexpr double kZoomStep = 1.25;

    void SetPictureSize(QSize size);
    // Keeps the fit when fitted, else the scroll position within its new range.
    void SetViewportSize(QSize size);

    void Fit();
    // Zooms to `zoom` (clamped) keeping the picture point under `screenPoint` there.
    void ZoomAbout(double zoom, QPointF screenPoint);
    // Zooms in (steps > 0) or out by whole steps about `screenPoint`.
    void StepZoom(int steps, QPointF screenPoint);
    void ZoomAboutCentre(double zoom) { ZoomAbout(zoom, ViewportCentre()); }
    void PanBy(QPointF screenDelta) { SetScroll(m_scroll - screenDelta); }
    void SetScroll(QPointF scroll);

    // Quarter turns to the right (negative: left); the centre stays in view.
    void Rotate(int quarterTurns);
    void FlipHorizontally();
    void SetOrientation(int quarterTurns, bool flipped);

    double Zoom() const { return m_zoom; }
    double FitZoom() const;
    double MinZoom() const;
    bool IsFitted() const { return m_fitted; }
    int QuarterTurns() const { return m_quarterTurns; }
    bool IsFlipped() const { return m_flipped; }
    QPointF Scroll() const { return m_scroll; }
    // The picture's size on the screen, at the current orientation and zoom.
    QSizeF ContentSize() const;
    QSize ViewportSize() const { return m_viewport; }
    // The scroll range: 0 up to this, per axis.
    QPointF MaxScroll() const;

    // Picture pixel coordinates to viewport coordinates and back.
    QTransform PictureToScreen() const;
    QPointF ToScreen(QPointF picturePoint) const { return PictureToScreen().map(picturePoint); }
    QPointF ToPicture(QPointF screenPoint) const;
    // Only the orientation, onto a picture of the turned size with its corner at 0,0.
    QTransform Orientation() const;
    QSize OrientedSize() const;

private:
    QPointF ViewportCentre() const { return QPointF(m_viewport.width(), m_viewport.height()) / 2; }
    QPointF Origin() const;
    void ClampScroll();

    QSize m_picture{1, 1};
    QSize m_viewport{1, 1};
    double m_zoom = 1.0;
    QPointF m_scroll;
    int m_quarterTurns = 0;
    bool m_flipped = false;
    bool m_fitted = true;
};
