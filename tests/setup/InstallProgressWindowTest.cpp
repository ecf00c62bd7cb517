// The progress window, offscreen: its size, caption, scaled bar and Abort.
#include "setup/widgets/CInstallProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// ScaleProgress places the first argument between the second and third and scales it to the
// fourth, rounding to the nearest step: 1 of 8 is 12.5, shown as 13, and 2 of 3 is 66.7, shown as
// 67. An empty range gives 0, and values outside the range are held at 0 or at the top.
TEST(ScaleProgress, RoundsToTheNearestStepOfAnyRange) {
    EXPECT_EQ(ScaleProgress(0, 0, 0, 100), 0);
    EXPECT_EQ(ScaleProgress(5, 10, 10, 100), 0);
    EXPECT_EQ(ScaleProgress(1, 0, 8, 100), 13);
    EXPECT_EQ(ScaleProgress(1, 0, 3, 100), 33);
    EXPECT_EQ(ScaleProgress(2, 0, 3, 100), 67);
    EXPECT_EQ(ScaleProgress(-5, 0, 3, 100), 0);
    EXPECT_EQ(ScaleProgress(9, 0, 3, 100), 100);
    // 70 units of 1000 steps: beyond 16 bits, still a straight line.
    EXPECT_EQ(ScaleProgress(35000, 0, 71000, 100), 49);
    // 71000 times 10000 is 710,000,000, and the top of the range gives exactly the full 10000
    // steps.
    EXPECT_EQ(ScaleProgress(71000, 0, 71000, 10000), 10000);
}

TEST(CInstallProgress, ShowsThePercentageInItsCaption) {
    QWidget mainWindow;
    CInstallProgress progress(&mainWindow);
    progress.Create("Installing..............");
    // Create gives the window a 390 by 130 size and starts the caption as the title followed by "
    // : 0%".
    EXPECT_EQ(progress.size(), QSize(390, 130));
    EXPECT_EQ(progress.windowTitle(), "Installing..............  : 0%");
    progress.SetMessage("Installing the Software............\n\nPlease wait.........");
    EXPECT_EQ(progress.Message()->text(),
              "Installing the Software............\n\nPlease wait.........");
    EXPECT_EQ(progress.AbortButton()->text(), " Abort ");

    // The bar counts 10000 steps, so 35000 of 71000 gives 4929.6, rounded to 4930. The caption's
    // 49.3 percent rounds to 49.
    progress.SetRange(0, 71000);
    for (int unit = 0; unit < 35; ++unit)
        progress.StepIt(1000);
    EXPECT_EQ(progress.windowTitle(), "Installing..............  : 49%");
    EXPECT_EQ(progress.Bar()->value(), 4930);
    progress.StepIt(36000);
    EXPECT_EQ(progress.windowTitle(), "Installing..............  : 100%");
    EXPECT_EQ(progress.Bar()->value(), progress.Bar()->maximum());
}

TEST(CInstallProgress, AbortAndEscapeHideTheWindowUntilCleared) {
    CInstallProgress progress;
    progress.Create("Installing");
    ASSERT_TRUE(progress.isVisible());
    // A click on Abort both marks the request and hides the window; ClearAbort undoes both.
    QTest::mouseClick(progress.AbortButton(), Qt::LeftButton);
    EXPECT_TRUE(progress.AbortRequested());
    EXPECT_FALSE(progress.isVisible());
    progress.ClearAbort();
    EXPECT_FALSE(progress.AbortRequested());
    EXPECT_TRUE(progress.isVisible());

    // Esc counts at a pump where the engine lets it; one that arrives at another pump (the one
    // after a file's copy) counts at the next pump that lets it.
    const auto pressEscape = [&progress] {
        QCoreApplication::postEvent(
            &progress, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    pressEscape();
    progress.Pump(true);
    EXPECT_TRUE(progress.AbortRequested());
    progress.ClearAbort();
    pressEscape();
    progress.Pump(false);
    EXPECT_FALSE(progress.AbortRequested());
    progress.Pump(true);
    EXPECT_TRUE(progress.AbortRequested());
    progress.Close();
    EXPECT_FALSE(progress.isVisible());
}

} // namespace
