// A person aborting a stuck transfer: real mouse and key events on the progress window,
// with the window in its own run as the program runs it.
#include "imager/ui/widgets/CWaitPopup.h"
#include "tests/e2e/SimWindowFixture.h"
#include "tests/support/TestPictures.h"
#include "widgets/ControlId.h"

#include <QPushButton>
#include <QTest>

namespace {

enum class Press { Click, Space, Escape };

class AbortSim : public SimWindowFixture, public testing::WithParamInterface<Press> {
protected:
    QPushButton* Button(int id) const {
        return window->findChild<QPushButton*>(dlu::ObjectName(id));
    }
    // Waits until the simulator has stopped answering, then presses the progress window's
    // Abort as the parameter says.
    void PressAbortWhenStuck() {
        ASSERT_TRUE(WaitFor([&] { return sim->Log().contains("stalled after"); }))
            << sim->Log().toStdString();
        QWidget* popup = window->ProgressPopup().Window();
        ASSERT_NE(popup, nullptr);
        auto* abort = popup->findChild<QPushButton*>(dlu::ObjectName(CWaitPopup::kAbortId));
        ASSERT_TRUE(abort && abort->isVisible());
        EXPECT_FALSE(window->isEnabled());
        switch (GetParam()) {
        case Press::Click:
            QTest::mouseClick(abort, Qt::LeftButton);
            break;
        case Press::Space:
            QTest::keyClick(abort, Qt::Key_Space);
            break;
        case Press::Escape:
            QTest::keyClick(popup, Qt::Key_Escape);
            break;
        }
        ASSERT_TRUE(WaitForIdle()) << window->StatusText().toStdString();
        EXPECT_FALSE(window->ProgressPopup().IsOpen());
        EXPECT_TRUE(window->isEnabled());
    }
    // Disconnect and Connect by mouse: the new connection ends the simulator's stall, and a
    // download of buffer 0 comes through whole.
    void ReconnectByMouse() {
        QTest::mouseClick(Button(ids::kDisconnect), Qt::LeftButton);
        ASSERT_TRUE(Button(ids::kConnect)->isEnabled());
        QTest::mouseClick(Button(ids::kConnect), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return window->StatusText().startsWith("Model ("); }));
        WriteCounter("5");
        Download(0, 0);
        ASSERT_TRUE(WaitForIdle()) << window->StatusText().toStdString();
        EXPECT_EQ(ReadFileBytes(PatientFile("Anna6.bmp")), ExpectedFile(0));
    }
};

TEST_P(AbortSim, StuckUploadEnds) {
    RunWindow({"--stall-after", "5"}, [&] {
        const QString picture = SandboxFile("photo.png");
        SavePicture(picture, SolidPicture(320, 240, Qt::gray), "PNG");
        window->LoadPictureFile(picture);
        QTest::mouseClick(Button(ids::kToOrvan), Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(PressAbortWhenStuck());
        EXPECT_EQ(window->StatusText(), "Uploading aborted by user....");
        ReconnectByMouse();
    });
}

TEST_P(AbortSim, StuckDownloadEnds) {
    RunWindow({"--stall-after", "100"}, [&] {
        WriteCounter("0");
        Download(3, 3);
        ASSERT_NO_FATAL_FAILURE(PressAbortWhenStuck());
        EXPECT_EQ(window->StatusText(), "Download aborted by user....");
        EXPECT_FALSE(QFile::exists(PatientFile("Anna1.bmp")));
        EXPECT_EQ(ReadFileBytes(PatientFile("Annaset")), "0");
        ReconnectByMouse();
    });
}

std::string PressName(const testing::TestParamInfo<Press>& info) {
    static const char* const names[] = {"Click", "Space", "Escape"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Presses, AbortSim,
                         testing::Values(Press::Click, Press::Space, Press::Escape), PressName);

} // namespace
