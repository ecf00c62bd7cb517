/*
 * Exercises the folder picker in its Imager and Installer variants on a sandbox holding
 * Start/Existing, with scripted message boxes catching its errors. Begin sets the start folder
 * without showing the dialog. Pick runs it modally and returns whether it was accepted, and Path
 * reads the current choice. Tests drive the modal run through WhenModal and reach controls by id.
 * The Create helper opens the new-folder row, types a name and presses Create, returning the path
 * the picker then holds.
 */
#include "platform/SpecialFolders.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/widgets/ModalDialogDriver.h"
#include "widgets/CFolderPicker.h"

#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using Variant = CFolderPicker::Variant;

class FolderPicker : public ::testing::Test {
protected:
    FolderPicker() { QDir(m_dir.Path()).mkpath("Start/Existing"); }
    QString Start() const { return m_dir.File("Start"); }
    QString Create(CFolderPicker& picker, const QString& name) {
        Control<QPushButton>(picker, CFolderPicker::kIdNewFolder)->click();
        Control<QLineEdit>(picker, CFolderPicker::kIdNewFolderName)->setText(name);
        Control<QPushButton>(picker, CFolderPicker::kIdCreateFolder)->click();
        return picker.Path();
    }
    // The new-folder row counts as open while its name field is not hidden.
    bool RowOpen(const CFolderPicker& picker) const {
        return !Control<QLineEdit>(picker, CFolderPicker::kIdNewFolderName)->isHidden();
    }

    SandboxDir m_dir;
    ScriptedMessageBoxes m_boxes;
};

TEST_F(FolderPicker, OpensAtTheDesktopWhenNoFolderIsGiven) {
    QDir().mkpath(platform::DesktopFolder());
    CFolderPicker picker(m_boxes);
    picker.Begin(QString());
    EXPECT_EQ(picker.Path(), platform::DesktopFolder());
    EXPECT_EQ(picker.windowTitle(), "Set Directory");
    const auto labels = picker.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    // The picker has a single label, and its text begins with a newline.
    EXPECT_EQ(labels[0]->text(), "\nPick a Directory :");
    picker.accept();
    EXPECT_EQ(picker.Path(), platform::DesktopFolder());
}

TEST_F(FolderPicker, StartsAtTheNearestFolderThatExistsAndKeepsItInView) {
    CFolderPicker picker(m_boxes, Variant::Installer);
    auto* tree = Control<QTreeView>(picker, CFolderPicker::kIdTree);
    QStringList listed;
    // Records each folder the tree's file model finishes listing.
    QObject::connect(static_cast<QFileSystemModel*>(tree->model()),
                     &QFileSystemModel::directoryLoaded,
                     [&listed](const QString& folder) { listed << folder; });
    // Neither Missing nor Deeper exists, so the picker starts at Start, the nearest existing
    // ancestor.
    picker.Begin(Start() + "/Missing/Deeper");
    EXPECT_EQ(picker.Path(), Start());
    picker.show();
    // The folders on the way are listed in the background, each listing sorted after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed.contains(m_dir.Path()); }, 10000));
    // Waits until the sandbox root is listed, then briefly longer for the sort, before checking
    // that the current row is inside the viewport.
    QTest::qWait(50);
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())));
    picker.accept();
    EXPECT_EQ(picker.Path(), Start());
}

TEST_F(FolderPicker, PickReturnsTheChosenFolder) {
    CFolderPicker picker(m_boxes);
    WhenModal<CFolderPicker>([this](CFolderPicker& shown) {
        EXPECT_TRUE(shown.SelectFolder(Start() + "/Existing"));
        shown.accept();
    });
    EXPECT_TRUE(picker.Pick(Start()));
    EXPECT_EQ(picker.Path(), Start() + "/Existing");
}

TEST_F(FolderPicker, CancelReturnsFalse) {
    CFolderPicker picker(m_boxes);
    WhenModal<CFolderPicker>([](CFolderPicker& shown) { shown.reject(); });
    EXPECT_FALSE(picker.Pick(Start()));
}

TEST_F(FolderPicker, NewFolderIsMadeInTheSelectedFolderAndSelected) {
    for (Variant variant : {Variant::Imager, Variant::Installer}) {
        CFolderPicker picker(m_boxes, variant);
        picker.Begin(Start());
        const QString name = variant == Variant::Imager ? "Scans" : "Setup";
        EXPECT_EQ(Create(picker, name), Start() + "/" + name);
        EXPECT_TRUE(QDir(Start() + "/" + name).exists());
        // After a successful create, the row closes, New Folder is enabled again and the name
        // resets to "New Folder".
        EXPECT_FALSE(RowOpen(picker));
        EXPECT_TRUE(Control<QPushButton>(picker, CFolderPicker::kIdNewFolder)->isEnabled());
        EXPECT_EQ(Control<QLineEdit>(picker, CFolderPicker::kIdNewFolderName)->text(),
                  "New Folder");
    }
    EXPECT_TRUE(m_boxes.Shown().isEmpty());
}

TEST_F(FolderPicker, RefusedNamesLeaveTheFolderAlone) {
    for (Variant variant : {Variant::Imager, Variant::Installer}) {
        // Refused names are an existing name, "..", a name with a slash and an empty name. Each
        // gives one error box and leaves Path at Start.
        for (const QString name : {"Existing", "..", "a/b", ""}) {
            m_boxes.Clear();
            CFolderPicker picker(m_boxes, variant);
            picker.Begin(Start());
            EXPECT_EQ(Create(picker, name), Start()) << name.toStdString();
            ASSERT_EQ(m_boxes.Shown().size(), 1);
            EXPECT_EQ(m_boxes.Shown()[0].text, "Cannot create Folder !!!");
            EXPECT_EQ(m_boxes.Shown()[0].caption, "Error");
            // The Imager variant keeps the row open after a refusal, while the Installer variant
            // closes it.
            EXPECT_EQ(RowOpen(picker), variant == Variant::Imager);
        }
    }
    // Start still holds only Existing, and nothing named "a" appears at the sandbox root.
    EXPECT_EQ(QDir(Start()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Existing"});
    EXPECT_FALSE(QDir(m_dir.File("a")).exists());
}

// The export's picker: the field shows the selected folder, a typed folder that exists is
// selected, and OK takes a typed full path even before the folder exists.
TEST_F(FolderPicker, PathFieldFollowsAndLeadsTheSelection) {
    CFolderPicker picker(m_boxes);
    picker.ShowPathField();
    picker.Begin(Start());
    auto* field = Control<QLineEdit>(picker, CFolderPicker::kIdPathField);
    EXPECT_FALSE(field->isHidden());
    EXPECT_EQ(field->text(), Start());
    EXPECT_TRUE(picker.SelectFolder(Start() + "/Existing"));
    EXPECT_EQ(field->text(), Start() + "/Existing");

    field->clear();
    // Typing the path of an existing folder key by key selects that folder.
    QTest::keyClicks(field, Start());
    EXPECT_EQ(picker.Path(), Start()) << "a typed folder that exists is selected";
    EXPECT_EQ(field->text(), Start());
    // A relative path is refused with a message, and the dialog stays unaccepted.
    field->setText("relative/folder");
    picker.accept();
    EXPECT_EQ(m_boxes.LastText(), "Type the folder's full path, beginning with /.");
    EXPECT_NE(picker.result(), QDialog::Accepted);

    // On OK, ".." is collapsed and surrounding spaces are trimmed. A full path that does not exist
    // yet is still accepted.
    const struct {
        QString typed;
        QString chosen;
    } cases[] = {
        {Start() + "/Existing/../Existing", Start() + "/Existing"},
        {" " + Start() + "/New/Stick ", Start() + "/New/Stick"},
    };
    for (const auto& c : cases) {
        field->setText(c.typed);
        picker.accept();
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.Path(), c.chosen);
    }
}

TEST_F(FolderPicker, NoPathFieldUnlessAsked) {
    CFolderPicker picker(m_boxes);
    picker.Begin(Start());
    EXPECT_TRUE(Control<QLineEdit>(picker, CFolderPicker::kIdPathField)->isHidden());
}

TEST_F(FolderPicker, JoinsWithOneSeparator) {
    // Joining onto "/" adds no second separator.
    EXPECT_EQ(CFolderPicker::JoinFolder("/", "Scans"), "/Scans");
    EXPECT_EQ(CFolderPicker::JoinFolder("/data/x", "Scans"), "/data/x/Scans");
}

TEST_F(FolderPicker, InstallerWithoutCancelEndsOnlyWithOk) {
    CFolderPicker picker(m_boxes, Variant::Installer);
    picker.SetCancelAllowed(false);
    // Without Cancel, button 2 is both hidden and disabled.
    EXPECT_TRUE(Control<QPushButton>(picker, 2)->isHidden());
    EXPECT_FALSE(Control<QPushButton>(picker, 2)->isEnabled());
    WhenModal<CFolderPicker>([](CFolderPicker& shown) {
        // A reject during the modal run is ignored and the picker stays visible, so only accept
        // ends it.
        shown.reject();
        EXPECT_TRUE(shown.isVisible());
        shown.accept();
    });
    EXPECT_TRUE(picker.Pick(Start()));
}

TEST_F(FolderPicker, InstallerCancelRestoresTheStartFolder) {
    CFolderPicker picker(m_boxes, Variant::Installer);
    picker.Begin(Start());
    picker.SelectFolder(Start() + "/Existing");
    // Rejecting the Installer variant puts Path back to the folder given to Begin.
    picker.reject();
    EXPECT_EQ(picker.Path(), Start());
}

} // namespace
