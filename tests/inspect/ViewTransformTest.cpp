/*
 * Tests for ViewTransform, which maps picture pixels to viewport points and back. Each test sets
 * the picture size and then the viewport size, and may then change the orientation, zoom or pan.
 * The results are read back through ToScreen, ToPicture, Zoom, Scroll and MaxScroll. The tests
 * cover fitting and centring, quarter turns and flips, zooming about the cursor, the zoom and
 * scroll limits, and refitting.
 */
#include "imager/inspect/ViewTransform.h"

#include <gtest/gtest.h>

namespace {

// Sets the picture before the viewport, as every test does. The tests expect the result to start
// fitted.
ViewTransform Made(QSize picture, QSize viewport) {
    ViewTransform transform;
    transform.SetPictureSize(picture);
    transform.SetViewportSize(viewport);
    return transform;
}

// Mapping goes through floating-point zoom, so points are compared within 1e-6. `what` names the
// point that failed.
void ExpectNear(QPointF actual, QPointF expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
}

} // namespace

TEST(ViewTransformTest, FitCentresTheWholePicture) {
    // The 576-high picture exactly fills the 576-high viewport, so the fit zoom is 1. That leaves
    // 1000 − 768 = 232 columns, split 116 per side, so x runs from 116 to 884. The whole picture
    // is visible, so there is nothing to scroll.
    const ViewTransform transform = Made({768, 576}, {1000, 576});
    EXPECT_DOUBLE_EQ(transform.Zoom(), 1.0);
    ExpectNear(transform.ToScreen({0, 0}), {116, 0}, "corner");
    ExpectNear(transform.ToScreen({768, 576}), {884, 576}, "far corner");
    EXPECT_EQ(transform.MaxScroll(), QPointF(0, 0));
}

TEST(ViewTransformTest, OrientationMovesTheCorners) {
    // Picture 4 x 2 at zoom 1 in a viewport of its turned size: where its top-left and
    // top-right corner pixels' corners land.
    struct Case {
        int turns;
        bool flipped;
        QPointF topLeft, topRight;
    };
    // A quarter turn makes the 4 × 2 picture 2 wide and 4 tall: its top-left lands at (2, 0),
    // top-right, and its top-right at (2, 4). The flip alone mirrors x: (0, 0) goes to (4, 0).
    const Case cases[] = {
        {0, false, {0, 0}, {4, 0}}, {1, false, {2, 0}, {2, 4}}, {2, false, {4, 2}, {0, 2}},
        {3, false, {0, 4}, {0, 0}}, {0, true, {4, 0}, {0, 0}},  {1, true, {0, 0}, {0, 4}},
    };
    for (const Case& c : cases) {
        ViewTransform transform;
        transform.SetPictureSize({4, 2});
        transform.SetOrientation(c.turns, c.flipped);
        // A viewport equal to the turned size keeps the zoom at 1 with no centring offset, so the
        // corners land on whole numbers.
        transform.SetViewportSize(transform.OrientedSize());
        ExpectNear(transform.ToScreen({0, 0}), c.topLeft, "top left");
        ExpectNear(transform.ToScreen({4, 0}), c.topRight, "top right");
        ExpectNear(transform.ToPicture(c.topRight), {4, 0}, "back");
    }
}

TEST(ViewTransformTest, ZoomKeepsThePointUnderTheCursor) {
    const QPointF cursors[] = {{100, 100}, {400, 300}, {700, 20}};
    for (const QPointF cursor : cursors) {
        ViewTransform transform = Made({768, 576}, {800, 600});
        const QPointF under = transform.ToPicture(cursor);
        // Both sizes fit at 800/768 ≈ 1.04. Three steps in must pass 1.9, and the zoom must shift
        // the scroll so the picture point under the cursor stays put.
        transform.StepZoom(3, cursor);
        EXPECT_FALSE(transform.IsFitted());
        EXPECT_GT(transform.Zoom(), 1.9);
        ExpectNear(transform.ToPicture(cursor), under, "point under the cursor");
    }
}

TEST(ViewTransformTest, ZoomStaysBetweenFitAndSixteenAndPanStaysInRange) {
    ViewTransform transform = Made({768, 576}, {384, 288});
    // The fit here is 0.5, and ten steps out stay there: fit is the lower bound.
    transform.StepZoom(-10, {0, 0});
    EXPECT_DOUBLE_EQ(transform.Zoom(), 0.5);
    transform.StepZoom(40, {0, 0});
    EXPECT_DOUBLE_EQ(transform.Zoom(), ViewTransform::kMaxZoom);
    // Panning by +1e6 drives the scroll to 0. Panning by −1e6 drives it to the zoomed size less
    // the viewport: 768 × 16 − 384 = 11904 and 576 × 16 − 288 = 8928.
    transform.PanBy({1e6, 1e6});
    EXPECT_EQ(transform.Scroll(), QPointF(0, 0));
    transform.PanBy({-1e6, -1e6});
    EXPECT_EQ(transform.Scroll(), QPointF(768 * 16 - 384, 576 * 16 - 288));
    // A small picture in a big window: fit enlarges it, and 100 % is allowed below fit.
    ViewTransform small = Made({100, 50}, {400, 400});
    // The fit is min(400/100, 400/50) = 4.
    EXPECT_DOUBLE_EQ(small.Zoom(), 4.0);
    small.ZoomAboutCentre(1.0);
    EXPECT_DOUBLE_EQ(small.Zoom(), 1.0);
}

TEST(ViewTransformTest, FittedViewRefitsOnResizeAndRotation) {
    ViewTransform transform = Made({768, 576}, {384, 288});
    transform.SetViewportSize({768, 576});
    EXPECT_DOUBLE_EQ(transform.Zoom(), 1.0);
    transform.Rotate(1);
    // Turned, the picture is 576 × 768 in a 768 × 576 viewport. The fit is min(768/576, 576/768) =
    // 0.75.
    EXPECT_DOUBLE_EQ(transform.Zoom(), 576.0 / 768.0);
    EXPECT_EQ(transform.OrientedSize(), QSize(576, 768));
    // One turn less two is −1, which wraps to 3.
    transform.Rotate(-2);
    EXPECT_EQ(transform.QuarterTurns(), 3);
}
