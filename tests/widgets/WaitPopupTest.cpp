/*
 * Tests the wait popup against a virtual message loop, with a shown widget given to the
 * constructor as the main window. Open(owner, title, clip id, full size, optional abort message)
 * builds a window whose children are found by control id and disables the owner while open, and
 * its Abort posts one message to the loop. Also checks that each ClipAnimation clip moves and
 * comes back to its first frame.
 */
#include "imager/ui/widgets/CWaitPopup.h"
#include "imager/ui/widgets/ClipAnimation.h"
#include "tests/support/VirtualMessageLoop.h"
#include "tests/widgets/ModalDialogDriver.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct PopupFixture : ::testing::Test {
    VirtualMessageLoop loop;
    QWidget owner;
    // Built after loop and owner, which it takes, since members are built in declaration order.
    CWaitPopup popup{loop, &owner};

    PopupFixture() { owner.show(); }

    // Only valid while the popup is open: Window() is null after Close.
    template <typename W> W* Child(int id) const { return Control<W>(*popup.Window(), id); }
};

} // namespace

TEST_F(PopupFixture, AbortPostsItsMessageOnlyOnce) {
    ASSERT_TRUE(popup.Open(nullptr, "Please Wait...", 158, true));
    QPushButton* abort = Child<QPushButton>(CWaitPopup::kAbortId);
    ASSERT_NE(abort, nullptr);
    EXPECT_EQ(abort->text(), "Abort");
    EXPECT_TRUE(abort->isVisible());
    abort->click();
    abort->click();
    // Two clicks leave one posted message, a pair of message id and parameter, and the button
    // hides after the first.
    ASSERT_EQ(loop.Pending().size(), 1u);
    EXPECT_EQ(loop.Pending().front(), std::make_pair(2036, qintptr(0)));
    EXPECT_FALSE(abort->isVisible());
}

// A DICOM send's Abort goes to the main window alone, never to the device link.
TEST_F(PopupFixture, AbortPostsTheMessageItWasOpenedWith) {
    ASSERT_TRUE(popup.Open(nullptr, "Sending to PACS...", 158, true, ids::WM_ON_DICOM_ABORT));
    Child<QPushButton>(CWaitPopup::kAbortId)->click();
    // Reopening without a message goes back to the default, so the choice does not carry from one
    // Open to the next.
    ASSERT_TRUE(popup.Open(nullptr, "Please Wait...", 158, true));
    Child<QPushButton>(CWaitPopup::kAbortId)->click();
    EXPECT_EQ(loop.Pending(), (std::deque<std::pair<int, qintptr>>{{2050, 0}, {2036, 0}}));
}

TEST_F(PopupFixture, SizeDecidesWhetherAbortCanBeSeen) {
    struct Row {
        bool fullSize;
        QSize size;
        bool abortShown;
    } rows[] = {{true, {325, 185}, true}, {false, {300, 140}, false}};
    for (const Row& r : rows) {
        ASSERT_TRUE(popup.Open(&owner, "Loading Thumbs...", 221, r.fullSize));
        // Full size gives 325 x 185 with Abort showing; the small size gives 300 x 140 and hides
        // it.
        EXPECT_EQ(popup.Window()->size(), r.size);
        EXPECT_EQ(Child<QPushButton>(CWaitPopup::kAbortId)->isVisible(), r.abortShown);
        EXPECT_TRUE(popup.Window()->windowFlags() & Qt::WindowStaysOnTopHint);
        popup.Close();
    }
}

TEST_F(PopupFixture, OwnerIsDisabledOnlyWhileOpen) {
    ASSERT_TRUE(popup.Open(&owner, "Connecting...", 222, true));
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(popup.Window()->isEnabled()) << "the popup itself stays usable";
    popup.Close();
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_TRUE(owner.isEnabled());

    // A null owner falls back to the widget given at construction, which is disabled again.
    ASSERT_TRUE(popup.Open(nullptr, "Please Wait..", 158, true)) << "main window as owner";
    EXPECT_FALSE(owner.isEnabled());
}

TEST_F(PopupFixture, DestroyingAnOpenPopupGivesTheOwnerBack) {
    {
        // Destroyed while still open, the popup must enable the owner again.
        CWaitPopup scoped(loop, &owner);
        scoped.Open(nullptr, "Connecting...", 222, true);
        EXPECT_FALSE(owner.isEnabled());
    }
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(PopupFixture, LinesTitleAndAnimation) {
    ASSERT_TRUE(popup.Open(&owner, "Loading Thumbs...", 221, false));
    popup.SetLine(1, "Please Wait...");
    popup.SetLine(2, "Loading....");
    popup.SetLine(3, "This may take a few minutes.");
    popup.SetLine(4, "ignored");
    popup.Refresh();
    EXPECT_EQ(popup.Window()->windowTitle(), "Loading Thumbs...");
    EXPECT_EQ(Child<QLabel>(CWaitPopup::kLine1Id)->text(), "Please Wait...");
    EXPECT_EQ(Child<QLabel>(CWaitPopup::kLine2Id)->text(), "Loading....");
    EXPECT_EQ(Child<QLabel>(CWaitPopup::kLine3Id)->geometry(), QRect(110, 80, 210, 15));
    auto* clip = Child<ClipAnimation>(CWaitPopup::kAnimationId);
    ASSERT_NE(clip, nullptr);
    // The animation plays the clip id given to Open, at 80 x 70.
    EXPECT_EQ(clip->ClipId(), 221);
    EXPECT_EQ(clip->size(), QSize(80, 70));
    EXPECT_TRUE(clip->IsPlaying());
    EXPECT_NE(Child<QWidget>(CWaitPopup::kSeparatorId), nullptr);

    popup.Close();
    // SetLine after Close changes nothing and must not fail.
    popup.SetLine(2, "after close");
    EXPECT_EQ(popup.Window(), nullptr);
}

TEST(ClipAnimation, EachClipMovesAndLoops) {
    for (int clip : {ClipAnimation::kTransferClip, ClipAnimation::kThumbnailsClip,
                     ClipAnimation::kConnectClip}) {
        ClipAnimation animation;
        ASSERT_TRUE(animation.Open(clip));
        const QImage first = animation.grab().toImage();
        // Half of kFrameCount steps must change the picture, and the rest bring Frame() back to 0
        // with the first picture again.
        for (int i = 0; i < ClipAnimation::kFrameCount / 2; ++i)
            animation.NextFrame();
        EXPECT_NE(animation.grab().toImage(), first) << clip;
        for (int i = ClipAnimation::kFrameCount / 2; i < ClipAnimation::kFrameCount; ++i)
            animation.NextFrame();
        EXPECT_EQ(animation.Frame(), 0);
        EXPECT_EQ(animation.grab().toImage(), first) << clip;
    }
    ClipAnimation none;
    // An unknown clip id makes Open fail.
    EXPECT_FALSE(none.Open(999));
}
