// The uninstaller's window offscreen: its texts, the check box, Cancel and its question, the
// removal with its status line and bar, and a close or key while the removal runs.
#include "tests/uninstall/RemovalFixture.h"
#include "tests/widgets/ModalDialogDriver.h"
#include "uninstall/widgets/CUninstallDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

// Fixture that lays out an installation and writes its uninstall log. It creates the window only
// when a test first asks for it, so a test can change the registry or the log before the window
// exists.
class UninstallWindowTest : public RemovalFixture {
protected:
    UninstallWindowTest() {
        // The first three items are the program, a desktop shortcut and an entry under Group().
        // With the 70 data files the log lists 73 items.
        m_items = {Install("App.exe"), Path("Desktop/App.desktop"), Group() + "/App.desktop"};
        for (int i = 0; i < 70; ++i)
            m_items.append(Install(QString("data/%1.txt").arg(i)));
        Place(m_items);
        // The log is "App", "Pro", then a line with the item count and 0, here "73 0", then one
        // line per item path. The count has to equal the number of paths that follow.
        WriteLog(QStringList({"App", "Pro", QString("%1 0").arg(m_items.size())}) + m_items);
    }
    // Builds the window once and returns the same one on later calls. The engine is started first,
    // then OnInitDialog runs before show, so the texts and controls exist when a test reads them.
    CUninstallDlg& Window() {
        if (!m_window) {
            EXPECT_TRUE(Engine().StartUp());
            m_window = std::make_unique<CUninstallDlg>(Engine(), m_boxes);
            m_window->OnInitDialog();
            m_window->show();
        }
        return *m_window;
    }
    // Looks up a child control of the window by its numeric id, building the window first if
    // needed.
    template <typename W> W* Find(int id) { return Control<W>(Window(), id); }

    QStringList m_items;
    std::unique_ptr<CUninstallDlg> m_window;
};

// Before any click the Uninstall button is disabled and the status label 1007 is hidden. The check
// box alone enables and disables Uninstall, so two clicks bring it back to disabled.
TEST_F(UninstallWindowTest, TextsAndTheCheckBoxThatEnablesUninstall) {
    CUninstallDlg& window = Window();
    EXPECT_EQ(window.windowTitle(), "Uninstall App");
    EXPECT_EQ(Find<QLabel>(1001)->text(), "Welcome to the App uninstall program !");
    EXPECT_EQ(Find<QLabel>(1003)->text(),
              "This program will completely remove App and all of its components.");
    EXPECT_EQ(Find<QLabel>(1005)->text(), "Brisk Uninstallation Wizard");
    // Some labels are not checked by id, only by being among the texts of every label on the
    // window. The double spaces inside the first text are part of the expected string.
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts.append(label->text());
    for (const QString text :
         {"It is strongly recommended that you exit all  Windows programs before running  this "
          "Uninstall",
          "program.", "If you want to Quit without uninstalling, Click Cancel button.",
          "If you want to proceed with uninstallation, Click Uninstall button."})
        EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // The window stays on top and has a fixed 450 by 289 size.
    EXPECT_EQ(window.size(), QSize(450, 289));

    auto* confirm = Find<QCheckBox>(1004);
    auto* uninstall = Find<QPushButton>(1);
    EXPECT_EQ(confirm->text(), "Yes, I want to uninstall the Software.");
    EXPECT_FALSE(confirm->isChecked());
    EXPECT_EQ(uninstall->text(), "Uninstall");
    EXPECT_FALSE(uninstall->isEnabled());
    EXPECT_TRUE(Find<QLabel>(1007)->isHidden());
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(uninstall->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_FALSE(uninstall->isEnabled());
}

TEST_F(UninstallWindowTest, CancelAskedNoStaysAndYesKeepsTheInstallationWithoutAScript) {
    // Marks the installation "Pending" before the window opens. Cancelling must put it back to
    // "Installed", while answering No leaves it untouched.
    InstallerStore(m_registry).WriteText("Installations", "AppPro", "Pending");
    CUninstallDlg& window = Window();
    m_boxes.Answer(MsgAnswer::No);
    QTest::mouseClick(Find<QPushButton>(2), Qt::LeftButton);
    // Cancel asks exactly one Yes/No question, and No keeps the window open.
    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.Shown()[0].text, "Do you want to exit the uninstallation process?");
    EXPECT_EQ(m_boxes.Shown()[0].caption, "App Uninstallation");
    EXPECT_EQ(m_boxes.Shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(m_boxes.Shown()[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Status(), "Pending");

    // The title bar's close asks the same.
    m_boxes.Answer(MsgAnswer::Yes);
    // Closing through the title bar asks the same question a second time. With Yes the dialog ends
    // rejected.
    window.close();
    EXPECT_EQ(m_boxes.Shown().size(), 2);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(Status(), "Installed");
    // A cancelled uninstall has no exit steps, writes no vanish.bat, starts nothing in the shell
    // and leaves all 73 items in place.
    EXPECT_EQ(Engine().ExitSteps(), 0);
    EXPECT_FALSE(QFileInfo::exists(Path("tmp/vanish.bat")));
    EXPECT_TRUE(m_shell.Starts().isEmpty());
    for (const QString& item : m_items)
        EXPECT_TRUE(QFileInfo::exists(item)) << item.toStdString();
}

TEST_F(UninstallWindowTest, UninstallRemovesWhileCloseEnterAndEscDoNothing) {
    CUninstallDlg& window = Window();
    auto* status = Find<QLabel>(1007);
    auto* bar = Find<QProgressBar>(1000);
    QStringList seen;
    int pauses = 0;
    // Runs at each pause of the removal loop but acts only on the third. By then the window is
    // busy and the status line names the desktop shortcut.
    m_loop.onSleep = [&] {
        if (++pauses != 3)
            return;
        EXPECT_TRUE(window.Busy());
        EXPECT_TRUE(status->isVisible());
        EXPECT_TRUE(Find<QPushButton>(1)->isHidden());
        EXPECT_TRUE(Find<QPushButton>(2)->isHidden());
        EXPECT_TRUE(Find<QCheckBox>(1004)->isHidden());
        // The window's About action is taken away while the removal runs.
        EXPECT_TRUE(window.actions().isEmpty()) << "no About while busy";
        seen.append(status->text());
        // Close, Esc and Return are all tried mid-removal. None of them may end the window or
        // raise the cancel question.
        window.close();
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::keyClick(&window, Qt::Key_Return);
        EXPECT_TRUE(window.isVisible());
    };
    QTest::mouseClick(Find<QCheckBox>(1004), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(1), Qt::LeftButton);

    EXPECT_EQ(seen, QStringList({"Deleting Shortcut : .....\\App.desktop"}));
    // The only box is the final success message, which shows the attempts made while busy asked
    // nothing.
    ASSERT_EQ(m_boxes.Shown().size(), 1) << "no question while busy";
    EXPECT_EQ(m_boxes.Shown()[0].text,
              "App and all of its components have been successfuly removed from your computer.");
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Uninstall App");
    EXPECT_EQ(m_boxes.Shown()[0].icon, MsgIcon::Information);
    EXPECT_EQ(status->text(), "Successfully uninstalled App and all of its components.");
    EXPECT_EQ(bar->value(), bar->maximum()) << "73 items end the bar full";
    EXPECT_FALSE(window.isVisible());
    // Once the removal finishes the dialog is accepted and no longer busy. Every logged item is
    // gone and the installation reads "Uninstalled".
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.Busy());
    for (const QString& item : m_items)
        EXPECT_FALSE(QFileInfo::exists(item)) << item.toStdString();
    EXPECT_EQ(Status(), "Uninstalled");
}

// Lines the removal refused are said after its own message, so that theirs is the last word.
TEST_F(UninstallWindowTest, RefusedLinesAreSaidLast) {
    // A file that is not one of the installation's items is listed first, so the log's count
    // becomes 74.
    const QString other = Path("Desktop/other-app.desktop");
    WriteLog(QStringList({"App", "Pro", QString("%1 0").arg(m_items.size() + 1), other}) + m_items);
    Window();
    QTest::mouseClick(Find<QCheckBox>(1004), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(1), Qt::LeftButton);

    // The success box comes first and the warning about the refused line second.
    ASSERT_EQ(m_boxes.Shown().size(), 2);
    EXPECT_EQ(m_boxes.Shown()[0].text,
              "App and all of its components have been successfuly removed from your computer.");
    EXPECT_TRUE(m_boxes.Shown()[1].text.startsWith("1 line of the uninstall log was not removed"));
    EXPECT_TRUE(m_boxes.Shown()[1].text.endsWith(Engine().RefusedList() + "."));
    EXPECT_EQ(m_boxes.Shown()[1].icon, MsgIcon::Warning);
    // The refused list holds the foreign path followed by CRLF, and that file is left on disk.
    EXPECT_EQ(ReadFileBytes(Engine().RefusedList()), other.toUtf8() + "\r\n");
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(Engine().ExitSteps(), RemovalEngine::kExitRemoved);
}

// A log damaged while the window waits for the click: the removal stops and closes the window
// before anything has changed.
TEST_F(UninstallWindowTest, ALogDamagedWhileTheWindowWaitsChangesNothing) {
    // The window is opened on the good log, and then the log is rewritten. The header still claims
    // 73 items but no paths follow.
    CUninstallDlg& window = Window();
    WriteLog({"App", "Pro", QString("%1 0").arg(m_items.size())});
    // A snapshot of the machine taken before the click must match the one taken afterwards
    // exactly.
    const QStringList machine = Machine();
    QTest::mouseClick(Find<QCheckBox>(1004), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(1), Qt::LeftButton);

    EXPECT_EQ(m_boxes.Texts(), QStringList({"Uninnstaller has been corrupted."}));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(Machine(), machine);
    EXPECT_EQ(Status(), "Installed");
    EXPECT_EQ(Engine().ExitSteps(), RemovalEngine::kExitNotRemoved);
    EXPECT_FALSE(QFileInfo::exists(Path("tmp/vanish.bat")));
}

TEST_F(UninstallWindowTest, TheAboutBox) {
    Window();
    ASSERT_EQ(m_window->actions().size(), 1);
    EXPECT_EQ(m_window->actions()[0]->text(), "&About Uninstall...");
    QStringList texts;
    // Registers a callback to run when the About dialog goes modal. It collects the title and
    // every non-empty label, then clicks button 1 to close the dialog.
    WhenModal<CUninstallAboutDlg>([&](CUninstallAboutDlg& about) {
        texts.append(about.windowTitle());
        for (const QLabel* label : about.findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts.append(label->text());
        QTest::mouseClick(Control<QPushButton>(about, 1), Qt::LeftButton);
    });
    // Triggering the window's only action opens the About dialog, and the callback runs inside its
    // modal loop.
    m_window->actions()[0]->trigger();
    EXPECT_EQ(texts, QStringList({"About Brisk Uninstallation Wizard",
                                  "Brisk Uninstallation Wizard ", "Version 7.0"}));
}

} // namespace
