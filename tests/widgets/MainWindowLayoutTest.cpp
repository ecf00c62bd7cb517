#include "tests/widgets/MainWindowFixture.h"
#include "widgets/DialogUnits.h"

#include <QAbstractButton>

namespace {
// One template row: the control id, the button text or nullptr for controls that are not buttons,
// the rectangle in dialog units, and whether the control is visible after start-up.
struct TemplateControl {
    int id;
    const char* text; // buttons only
    int x, y, w, h;
    bool shown;
};
// The window's template: every control at its dialog-unit rectangle.
const TemplateControl kControls[] = {
    {32781, "&New", 22, 392, 50, 14, true},
    {32774, "Open", 85, 392, 50, 14, true},
    {1099, "USB", 168, 392, 50, 14, true},
    {1092, nullptr, 242, 393, 14, 10, true},
    {32779, "Connect", 266, 392, 40, 14, true},
    {32780, "Disconnect", 312, 392, 40, 14, true},
    {32776, "Download", 358, 392, 40, 14, true},
    {1088, "TO Orvan", 404, 392, 34, 14, true},
    {32777, "Upload", 444, 392, 31, 14, true},
    {1096, "Add", 481, 392, 31, 14, true},
    {1086, "&Settings", 535, 392, 40, 14, true},
    {32775, "&About...", 580, 392, 40, 14, true},
    {32773, "Close", 625, 392, 40, 14, true},
    {1111, "< Previous Image", 10, 353, 60, 14, true},
    {1110, "Next Image >", 88, 353, 60, 14, true},
    {1002, nullptr, 5, 12, 146, 337, true},
    {1004, nullptr, 0, 418, 681, 11, true},
    {1034, nullptr, 0, 418, 681, 11, false},
    {1049, nullptr, 35, 374, 13, 10, false},
    {1014, "Abort Uploading", 0, 399, 16, 14, false},
    {32772, "Save", 0, 399, 16, 14, false},
    {32771, "SetDir", 0, 399, 16, 14, false},
    {32778, "ClearImage", 0, 399, 16, 14, false},
    {32783, "Upload", 0, 399, 16, 14, false},
};
} // namespace

// After start-up the window is 1022 x 700 pixels. Each control is looked up by id and compared in
// pixels once its dialog-unit rectangle has been converted.
TEST_F(MainWindowFixture, EveryControlSitsAtItsTemplateRectangle) {
    Start();
    EXPECT_EQ(window->size(), QSize(1022, 700));
    for (const TemplateControl& c : kControls) {
        auto* control = Control<QWidget>(*window, c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->geometry(), dlu::Rect(c.x, c.y, c.w, c.h)) << c.id;
        EXPECT_EQ(control->isVisible(), c.shown) << c.id;
        if (c.text) {
            EXPECT_EQ(qobject_cast<QAbstractButton*>(control)->text(), c.text) << c.id;
        }
    }
    // The view keeps its corner and takes the device raster's size.
    auto* view = Control<QWidget>(*window, 1003);
    // Only the corner of the view comes from dialog units; its 768 x 576 size is in pixels.
    EXPECT_EQ(view->geometry(), QRect(dlu::X(158), dlu::Y(12), 768, 576));
}

// The tooltip texts are compared character for character, including their spacing and spelling.
TEST_F(MainWindowFixture, ToolTipsFollowTheirControls) {
    Start();
    const std::pair<int, const char*> tips[] = {
        {1086, "Settings for Orvan : Downlaod speed and Ip Address"},
        {1111, "Previous Message"},
        {32783, "To PC Settings"},
        {1092, "Connection Indicator."},
    };
    for (const auto& [id, tip] : tips)
        EXPECT_EQ(Control<QWidget>(*window, id)->toolTip(), tip) << id;
    // The thumbnail strip 1002 is the one control here checked to have no tooltip at all.
    EXPECT_TRUE(Control<QWidget>(*window, 1002)->toolTip().isEmpty());
}
