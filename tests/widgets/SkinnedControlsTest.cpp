/*
 * Checks two skinned widgets by rendering them with grab() and reading single pixels. The lamp's
 * centre colour follows SwitchOn and SwitchOff, while its light top-left and dark bottom-right
 * bevel stay the same in every state. The label paints red wrapped text over the palette's button
 * colour. A last table checks the pure DrawFlags mapping from style, vertical centring and text to
 * Qt text flags.
 */
#include "imager/ui/widgets/CIndicatorLamp.h"
#include "imager/ui/widgets/CStyledLabel.h"

#include <gtest/gtest.h>

TEST(IndicatorLamp, GreyUntilSwitchedOnWithItsFrame) {
    CIndicatorLamp lamp;
    lamp.resize(21, 16);
    struct Row {
        bool on;
        QColor centre;
    } rows[] = {{false, {150, 150, 150}}, {true, {0, 255, 0}}, {false, {150, 150, 150}}};
    for (const Row& r : rows) {
        r.on ? lamp.SwitchOn() : lamp.SwitchOff();
        EXPECT_EQ(lamp.IsLit(), r.on);
        const QImage image = lamp.grab().toImage();
        EXPECT_EQ(image.pixelColor(10, 8), r.centre) << r.on;
        // Pixel (0, 0) takes the centre colour, so the bevel starts one pixel in: light along row
        // 1 and column 1, dark along row 14 and column 19 of the 21 x 16 lamp.
        EXPECT_EQ(image.pixelColor(0, 0), r.centre) << "outer edge";
        EXPECT_EQ(image.pixelColor(1, 1), QColor(222, 222, 222));
        EXPECT_EQ(image.pixelColor(10, 1), QColor(222, 222, 222));
        EXPECT_EQ(image.pixelColor(1, 8), QColor(222, 222, 222));
        EXPECT_EQ(image.pixelColor(19, 14), QColor(88, 88, 88));
        EXPECT_EQ(image.pixelColor(19, 8), QColor(88, 88, 88));
        EXPECT_EQ(image.pixelColor(10, 14), QColor(88, 88, 88));
    }
}

TEST(StyledLabel, NoteIsRedOnButtonFaceAndWraps) {
    CStyledLabel label("This Format is only for Internal Permanent (Non-Volatile) USB drive in "
                       "Orvanbox (Only for Service personnel)\nNot For General Purpose.");
    label.resize(300, 120);
    label.SetTextColor(QColor(255, 0, 0));
    const QImage image = label.grab().toImage();
    // The bottom-right corner lies past the text, so it shows the background, which must be the
    // palette's Button colour.
    EXPECT_EQ(image.pixelColor(299, 119), label.palette().color(QPalette::Button));
    // The bounds start inverted, top at the image height and bottom at -1, so bottom stays -1 only
    // when no red pixel is found.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Loose thresholds also count antialiased edge pixels of the red glyphs.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(bottom, 0) << "no red text";
    // First and last red rows more than two line heights apart mean the text, with its explicit
    // newline, covers at least three lines.
    EXPECT_GT(bottom - top, 2 * label.fontMetrics().height()) << "text spans several lines";
}

TEST(StyledLabel, StyleDecidesAlignmentAndWrapping) {
    using S = CStyledLabel::TextStyle;
    struct Row {
        S style;
        bool vcentre;
        QString text;
        int flags;
    } rows[] = {
        {S::Left, false, "a", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap},
        {S::LeftNoWrap, false, "a", Qt::AlignLeft | Qt::AlignTop},
        {S::Centre, false, "a", Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap},
        {S::Right, false, "a", Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap},
        {S::Left, true, "a", Qt::AlignCenter | Qt::TextSingleLine},
        {S::Right, true, "a\nb", Qt::AlignHCenter | Qt::AlignTop},
    };
    // Every row must also carry Qt::TextExpandTabs. Vertical centring turns one-line text into
    // single-line full centring, but two-line text falls back to horizontal centring at the top
    // without wrapping.
    for (const Row& r : rows)
        EXPECT_EQ(CStyledLabel::DrawFlags(r.style, r.vcentre, r.text), r.flags | Qt::TextExpandTabs)
            << int(r.style) << r.vcentre;
}
