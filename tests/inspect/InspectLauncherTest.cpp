/*
 * Tests that InspectLauncher opens one inspect window under the main window for the picture shown
 * in the image view, for a double-clicked thumbnail, or for Return on the thumbnail strip, and
 * that an empty view opens nothing. The fixture fills the strip with three saved grey pictures,
 * shows the second in the view, and shows the main window.
 */
#include "imager/inspect/widgets/InspectLauncher.h"

#include "imager/ui/widgets/CImageView.h"
#include "imager/ui/widgets/CThumbNailControl.h"
#include "imager/ui/widgets/CThumbnailButton.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/TestPictures.h"

#include <QTest>

namespace {

class InspectLauncherTest : public RegistrySandbox {
protected:
    InspectLauncherTest() {
        m_strip->SetCellSize(96, 72);
        for (const char* name : {"P1.bmp", "P2.bmp", "P3.bmp"})
            m_strip->AddThumbnail(SavePicture(m_folder.File(name), SolidPicture(64, 48, Qt::gray)));
        m_view->LoadPictureFile(m_folder.File("P2.bmp"));
        m_main.show();
    }
    // The inspect windows the main window holds, and the title of the one there is.
    QString OnlyTitle() const {
        // Windows are counted as children of m_main, so an open that made a second window instead
        // of reusing the first would show as "2 windows".
        const auto windows = m_main.findChildren<CInspectWindow*>();
        return windows.size() == 1 ? windows[0]->windowTitle()
                                   : QString("%1 windows").arg(windows.size());
    }

    SandboxDir m_folder;
    ScriptedMessageBoxes m_boxes;
    QWidget m_main;
    CThumbNailControl* m_strip = new CThumbNailControl(&m_main);
    CImageView* m_view = new CImageView(m_boxes, &m_main);
    // Declared after the strip and the view, so both exist when the launcher is given references
    // to them.
    InspectLauncher m_launcher{*m_strip, *m_view, [] { return QString("Guest3"); }, InspectPorts()};
};

} // namespace

TEST_F(InspectLauncherTest, OpensTheShownOrDoubleClickedPictureInOneWindow) {
    EXPECT_EQ(OnlyTitle(), "0 windows");
    QTest::mouseDClick(m_view, Qt::LeftButton);
    EXPECT_EQ(OnlyTitle(), "P2.bmp - Inspect");
    QTest::mouseDClick(m_strip->GetThumbnail(2), Qt::LeftButton);
    EXPECT_EQ(OnlyTitle(), "P3.bmp - Inspect");
    // Return on the strip opens P2, the picture in the view, not the thumbnail last
    // double-clicked, and still in the one window.
    QTest::keyClick(m_strip, Qt::Key_Return);
    EXPECT_EQ(OnlyTitle(), "P2.bmp - Inspect");
    // Its neighbours are the strip's.
    QTest::keyClick(&m_launcher.Window()->View(), Qt::Key_Left);
    EXPECT_EQ(OnlyTitle(), "P1.bmp - Inspect");
}

TEST_F(InspectLauncherTest, AnEmptyViewOpensNothing) {
    m_view->ClearPicture();
    QTest::mouseDClick(m_view, Qt::LeftButton);
    QTest::keyClick(m_strip, Qt::Key_Enter);
    EXPECT_EQ(OnlyTitle(), "0 windows");
}
