/*
 * Unit tests of the window's pure rules: the title text, moving between thumbnail indexes by step
 * or by key, and the file-name menu and question texts. They also test StatusLine, which shows a
 * message and then falls back to its idle text on a timer of the virtual loop unless a transfer is
 * running.
 */
#include "imager/core/MainWindowRules.h"

#include "imager/core/StatusLine.h"
#include "tests/support/VirtualMessageLoop.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace mainwindow;

// The blanks around the dashes and the colon are kept exactly as they are, and a backslash in the
// id passes through unchanged.
TEST(MainWindowRules, TitleKeepsItsBlanks) {
    EXPECT_EQ(PatientTitle("Guest"), "Orvan - Rivuze   -  Patient ID : Guest");
    EXPECT_EQ(PatientTitle("Backup\\Smith"), "Orvan - Rivuze   -  Patient ID : Backup\\Smith");
}

// NeighbourIndex gives nullopt when nothing is selected or when the step would leave 0 to count-1.
// For example, 2 of 3 plus 1 gives 3, which is out of range, so the result is nullopt rather than
// a wrap to 0. A single picture has no neighbour either way.
TEST(MainWindowRules, NeighbourStopsAtBothEndsWithoutWrapping) {
    struct Row {
        std::optional<int> selected;
        int count, step;
        std::optional<int> expected;
    } rows[] = {
        {std::nullopt, 3, +1, std::nullopt},
        {0, 3, +1, 1},
        {2, 3, +1, std::nullopt},
        {0, 3, -1, std::nullopt},
        {2, 3, -1, 1},
        {0, 1, +1, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(NeighbourIndex(r.selected, r.count, r.step), r.expected)
            << r.selected.value_or(-1) << " " << r.count << " " << r.step;
}

// Left and PageUp act like a step of -1, Right and PageDown like +1, and both stop at the ends.
// Home and End jump to 0 and count-1 even with no selection, while End over an empty list gives
// nullopt. Key_Up is not an image key.
TEST(MainWindowRules, KeysMoveLikePreviousAndNextOrToEitherEnd) {
    struct Row {
        int key;
        std::optional<int> selected;
        int count;
        std::optional<int> expected;
    } rows[] = {
        {Qt::Key_Left, 1, 3, 0},
        {Qt::Key_PageUp, 1, 3, 0},
        {Qt::Key_Right, 1, 3, 2},
        {Qt::Key_PageDown, 1, 3, 2},
        {Qt::Key_Left, 0, 3, std::nullopt},
        {Qt::Key_PageDown, 2, 3, std::nullopt},
        {Qt::Key_Right, std::nullopt, 3, std::nullopt},
        {Qt::Key_Home, 2, 3, 0},
        {Qt::Key_End, std::nullopt, 3, 2},
        {Qt::Key_End, std::nullopt, 0, std::nullopt},
        {Qt::Key_Up, 1, 3, std::nullopt},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(KeyedIndex(r.key, r.selected, r.count), r.expected) << r.key;
        EXPECT_EQ(IsImageKey(r.key), r.key != Qt::Key_Up) << r.key;
    }
}

// The name is taken after the last separator of either kind, / or a backslash, and a percent sign
// in it is copied literally rather than treated as a format.
TEST(MainWindowRules, MenuTextsNameTheFileAfterItsLastSeparator) {
    EXPECT_EQ(AddMenuText("/data/OrvanImages/Anna/Anna3.bmp"), "Add Anna3.bmp to Upload List");
    EXPECT_EQ(DeleteMenuText("C:\\x\\Anna3.bmp"), "Delete Anna3.bmp");
    EXPECT_EQ(DeleteQuestion("/a/b/scan 100%.bmp"),
              "Are you sure you want to delete scan 100%.bmp ?");
}

namespace {
// The status line passes each text it displays to the callback, which collects them in shown. The
// transfer query reads the fixture's flag, so a test starts a transfer just by setting transfer.
struct StatusFixture : ::testing::Test {
    VirtualMessageLoop loop;
    QStringList shown;
    bool transfer = false;
    StatusLine status{loop, [this](const QString& t) { shown << t; }};
    StatusFixture() {
        status.SetTransferQuery([this] { return transfer; });
    }
};
} // namespace

// 9999 ms keeps the message. The next 1 ms reaches 10000, which puts up the idle text and stops
// the reset timer.
TEST_F(StatusFixture, MessageGivesWayToIdleTextAfterTenSeconds) {
    status.SetStatus("Connected to 10.0.0.5");
    loop.Advance(9999);
    EXPECT_EQ(status.Text(), "Connected to 10.0.0.5");
    loop.Advance(1);
    EXPECT_EQ(status.Text(), "X-Ray Controller...Version 3.0...");
    EXPECT_FALSE(loop.IsTimerRunning(StatusLine::kResetTimer));
}

// The second message comes 6000 ms in and restarts the count. At 12000 ms in total it still shows,
// and only 10000 ms after it, at 16000, does the idle text return.
TEST_F(StatusFixture, NewMessageRestartsTheTenSeconds) {
    status.SetStatus("first");
    loop.Advance(6000);
    status.SetStatus("second");
    loop.Advance(6000);
    EXPECT_EQ(status.Text(), "second");
    loop.Advance(4000);
    EXPECT_EQ(status.Text(), StatusLine::kIdleText);
}

// While the query reports a transfer, the message outlasts 60 s and is still the last text handed
// to the callback.
TEST_F(StatusFixture, MessageDuringTransferStays) {
    transfer = true;
    status.SetStatus("Downloading Image 3");
    loop.Advance(60000);
    EXPECT_EQ(status.Text(), "Downloading Image 3");
    EXPECT_EQ(shown.last(), "Downloading Image 3");
}

// An empty text shows the idle text at once, but the timer started by "x" is not stopped.
TEST_F(StatusFixture, EmptyTextShowsIdleTextAndLeavesTheTimerRunning) {
    status.SetStatus("x");
    status.SetStatus(QString());
    EXPECT_EQ(status.Text(), StatusLine::kIdleText);
    EXPECT_TRUE(loop.IsTimerRunning(StatusLine::kResetTimer));
}
