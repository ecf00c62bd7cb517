/*
 * Runs QtMessageBoxes::Show with each button set and checks the answer it maps from the pressed
 * button, or from Escape. Show blocks in a modal box, so a zero-delay timer queued beforehand
 * fires inside the box's own event loop. The timer then finds the box as the active modal widget,
 * records its text, title and icon, and closes the box by clicking the chosen button or pressing
 * Escape.
 */
#include "platform/qt/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

struct BoxCase {
    MsgButtons buttons;
    std::optional<QMessageBox::StandardButton> click; // none: closed by Escape
    MsgAnswer expected;
};

class QtMessageBoxesTest : public testing::TestWithParam<BoxCase> {};

} // namespace

TEST_P(QtMessageBoxesTest, ShowsTheTextsAndMapsTheAnswer) {
    const BoxCase& c = GetParam();
    QString seenText;
    QString seenCaption;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    // The lambda must run while Show is still waiting; if no modal box is active yet, the ASSERT
    // fails inside it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        seenCaption = box->windowTitle();
        seenIcon = box->icon();
        if (c.click)
            box->button(*c.click)->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    platform::QtMessageBoxes boxes;
    EXPECT_EQ(boxes.Show("Line 1\nLine 2", "Alert", MsgIcon::Question, c.buttons), c.expected);
    EXPECT_EQ(seenText, "Line 1\nLine 2");
    EXPECT_EQ(seenCaption, "Alert");
    EXPECT_EQ(seenIcon, QMessageBox::Question);
}

// The last three rows pin the Escape answers: No for Yes/No, Cancel for OK/Cancel, and Ok when OK
// is the only button.
INSTANTIATE_TEST_SUITE_P(
    Answers, QtMessageBoxesTest,
    testing::Values(BoxCase{MsgButtons::Ok, QMessageBox::Ok, MsgAnswer::Ok},
                    BoxCase{MsgButtons::YesNo, QMessageBox::Yes, MsgAnswer::Yes},
                    BoxCase{MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No},
                    BoxCase{MsgButtons::YesNoCancel, QMessageBox::Cancel, MsgAnswer::Cancel},
                    BoxCase{MsgButtons::RetryCancel, QMessageBox::Retry, MsgAnswer::Retry},
                    BoxCase{MsgButtons::YesNo, std::nullopt, MsgAnswer::No},
                    BoxCase{MsgButtons::OkCancel, std::nullopt, MsgAnswer::Cancel},
                    BoxCase{MsgButtons::Ok, std::nullopt, MsgAnswer::Ok}));
