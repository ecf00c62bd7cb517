/*
 * Tests the patient dialogs (select patient, new patient, patient list rebuild and enter suffix)
 * against a sandboxed image root and registry. The PatientDialogs fixture builds patient folders
 * and the "patidlog" ID list inside a SandboxDir. It hands the dialogs a PatientStore over that
 * root, with ScriptedMessageBoxes so any box is recorded instead of shown. Most tests run a
 * dialog's opening through Open or OnInitDialog without exec(), find controls by template id, call
 * accept or reject, and check list entries, selection and the bytes written. Where a dialog runs
 * its own event loop, or a handler opens a nested modal dialog, the test queues a WhenModal action
 * before the call that blocks.
 */
#include "imager/core/PatientStore.h"
#include "imager/core/SettingsStore.h"
#include "imager/core/widgets/CEnterSuffixDlg.h"
#include "imager/core/widgets/CNewPatientDlg.h"
#include "imager/core/widgets/CPatientListDlg.h"
#include "imager/core/widgets/CSelectPatientDlg.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/widgets/ModalDialogDriver.h"
#include "widgets/DialogUnits.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns an empty QString when nothing is selected, so a list with no selection compares unequal
// to any patient name.
QString SelectedText(const QListWidget& list) {
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// An image root with patient folders, backup folders and a patient ID list.
class PatientDialogs : public RegistrySandbox {
protected:
    // mkpath also creates missing parents, so "Backup/Smith" creates Backup as well. A failing
    // ASSERT_TRUE here ends only this helper, not the calling test.
    void MakeFolders(const QStringList& names) {
        for (const QString& name : names)
            ASSERT_TRUE(QDir(Root()).mkpath(name));
    }
    // The bytes are written exactly as given, so the "\r\n" line endings in the tests are part of
    // the file under test.
    void WritePatientList(const QByteArray& content) {
        WriteFileBytes(QDir(Root()).filePath("patidlog"), content);
    }
    // "<missing>" comes back when the file does not exist, which lets a test check that a dialog
    // wrote no list at all.
    QByteArray PatientListFile() const {
        return ReadFileBytes(QDir(Root()).filePath("patidlog"), "<missing>");
    }
    QString Root() const { return sandbox.Path(); }
    // Folders and "patidlog" as the Open command finds them.
    void MakeRoot(const QStringList& folders, const QByteArray& patientList) {
        MakeFolders(folders);
        WritePatientList(patientList);
    }
    // Runs the dialog's opening unshown, as exec() does first.
    void Open(CSelectPatientDlg& dialog, const QString& selection, bool startup = false,
              bool showCreate = false) {
        // All three settings must be in place before OnInitDialog, which the tests show uses them
        // to choose the list, the selected row and the visible buttons.
        dialog.SetSelection(selection);
        dialog.SetStartupMode(startup);
        dialog.SetShowCreate(showCreate);
        dialog.OnInitDialog();
    }

    // Members are initialised in declaration order, so sandbox and boxes already exist when store
    // is built from sandbox.Path() and boxes.
    SandboxDir sandbox;
    ScriptedMessageBoxes boxes;
    PatientStore store{sandbox.Path(), boxes};
    SettingsStore settings;
};

using SelectPatient = PatientDialogs;

// An empty ID makes accept() refuse without emitting accepted. A typed ID is then kept untrimmed,
// spaces included.
TEST(NewPatientDialog, CreateNeedsATypedId) {
    CNewPatientDlg dialog;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.accept();
    EXPECT_EQ(accepted.count(), 0);

    QTest::keyClicks(Control<QLineEdit>(dialog, CNewPatientDlg::kIdEdit), " Anna ");
    dialog.accept();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.PatientId(), " Anna "); // taken as typed
}

// A selection with a backslash into Backup makes the dialog open on the backup list with the box
// ticked and "Smith" selected. Accepting hands the full "Backup\\Smith" path back unchanged.
TEST_F(SelectPatient, OpensOnABackupPatientWithListBackupTicked) {
    MakeRoot({"Guest", "Backup/Jones", "Backup/Smith"}, "Guest\r\n");
    CSelectPatientDlg dialog(store, settings);
    Open(dialog, "Backup\\Smith");

    EXPECT_TRUE(Control<QCheckBox>(dialog, CSelectPatientDlg::kIdListBackup)->isChecked());
    auto* list = Control<QListWidget>(dialog, CSelectPatientDlg::kIdList);
    EXPECT_EQ(SelectedText(*list), "Smith");
    dialog.accept();
    EXPECT_EQ(dialog.Selection(), "Backup\\Smith");
}

// The lowercase "anna" still selects "Anna". Ticking List Backup swaps in the backup folders and
// disables Create. Unticking restores the patient list, re-enables Create and reselects "Anna".
TEST_F(SelectPatient, ListBackupSwitchesBetweenBothLists) {
    MakeRoot({"Guest", "Anna", "Backup/Smith"}, "Guest\r\nAnna\r\n");
    CSelectPatientDlg dialog(store, settings);
    Open(dialog, "anna", false, true);
    auto* list = Control<QListWidget>(dialog, CSelectPatientDlg::kIdList);
    auto* listBackup = Control<QCheckBox>(dialog, CSelectPatientDlg::kIdListBackup);
    auto* create = Control<QPushButton>(dialog, CSelectPatientDlg::kIdCreate);
    EXPECT_EQ(SelectedText(*list), "Anna"); // the search ignores case

    listBackup->click();
    EXPECT_EQ(Entries(*list), QStringList{"Smith"});
    EXPECT_FALSE(create->isEnabled());

    listBackup->click();
    EXPECT_EQ(Entries(*list), QStringList({"Guest", "Anna"}));
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(SelectedText(*list), "Anna");
}

// "Anna" is in the ID list but has no folder, so opening drops it from the list and rewrites
// "patidlog" without it. With nothing selected, accept() does not finish the dialog and Selection
// keeps the requested "Anna".
TEST_F(SelectPatient, DeletedCurrentPatientLeavesTheListAndNothingIsSelected) {
    MakeRoot({"Guest", "Bob"}, "Guest\r\nAnna\r\nBob\r\n");
    CSelectPatientDlg dialog(store, settings);
    Open(dialog, "Anna");
    auto* list = Control<QListWidget>(dialog, CSelectPatientDlg::kIdList);

    EXPECT_EQ(Entries(*list), QStringList({"Guest", "Bob"}));
    EXPECT_EQ(PatientListFile(), "Guest\r\nBob\r\n");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.accept();
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(dialog.Selection(), "Anna");
}

// name becomes the test-name suffix through the generator in INSTANTIATE_TEST_SUITE_P. cancelShown
// also predicts whether reject() finishes the dialog.
struct ModeCase {
    const char* name;
    bool startup;
    bool showCreate;
    bool cancelShown;
    bool createShown;
};

class SelectPatientModes : public PatientDialogs, public ::testing::WithParamInterface<ModeCase> {};

// isHidden is used rather than isVisible because the dialog is never shown: isVisible is false for
// every child of an unshown window, while isHidden reports only an explicit hide.
TEST_P(SelectPatientModes, CancelAndCreateFollowTheMode) {
    const ModeCase mode = GetParam();
    MakeRoot({"Guest"}, "Guest\r\n");
    CSelectPatientDlg dialog(store, settings);
    Open(dialog, "Guest", mode.startup, mode.showCreate);

    EXPECT_EQ(!Control<QPushButton>(dialog, dlu::kIdCancel)->isHidden(), mode.cancelShown);
    EXPECT_EQ(!Control<QPushButton>(dialog, CSelectPatientDlg::kIdCreate)->isHidden(),
              mode.createShown);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.reject(); // Cancel button, Escape and the close request all end here
    EXPECT_EQ(finished.count(), mode.cancelShown ? 1 : 0);
}

// Startup mode hides Cancel and shows Create even though showCreate is false. In that mode
// reject() does not end the dialog.
INSTANTIATE_TEST_SUITE_P(Modes, SelectPatientModes,
                         ::testing::Values(ModeCase{"Open", false, false, true, false},
                                           ModeCase{"OpenWithCreate", false, true, true, true},
                                           ModeCase{"Startup", true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// exec() blocks in its own loop, so the action is queued first. Escape leaves the dialog open, and
// only the OK click ends exec with Accepted, on the sole entry "Guest".
TEST_F(SelectPatient, StartupModeEndsOnlyWithAChoice) {
    MakeRoot({"Guest"}, "Guest\r\n");
    CSelectPatientDlg dialog(store, settings);
    dialog.SetStartupMode(true);
    WhenModal<CSelectPatientDlg>([](CSelectPatientDlg& shown) {
        QTest::keyClick(&shown, Qt::Key_Escape);
        EXPECT_TRUE(shown.isVisible());
        Control<QPushButton>(shown, dlu::kIdOk)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Selection(), "Guest");
}

// OnCreate runs the new patient dialog modally, so each typeId queues the typing and OK click
// before the call. The first create appends "Anna", selects it, writes the file and starts its
// suffix counter at 0, with no box shown. The second create of the same ID shows exactly one box
// and leaves the list as it was.
TEST_F(SelectPatient, CreateAddsAndSelectsWithoutChoosing) {
    MakeRoot({"Guest"}, "Guest\r\n");
    CSelectPatientDlg dialog(store, settings);
    Open(dialog, "Guest", true);
    auto* list = Control<QListWidget>(dialog, CSelectPatientDlg::kIdList);

    const auto typeId = [](const QString& id) {
        WhenModal<CNewPatientDlg>([id](CNewPatientDlg& shown) {
            QTest::keyClicks(Control<QLineEdit>(shown, CNewPatientDlg::kIdEdit), id);
            Control<QPushButton>(shown, dlu::kIdOk)->click();
        });
    };
    typeId("Anna");
    dialog.OnCreate();
    EXPECT_EQ(Entries(*list), QStringList({"Guest", "Anna"}));
    EXPECT_EQ(SelectedText(*list), "Anna");
    EXPECT_EQ(PatientListFile(), "Guest\r\nAnna\r\n");
    EXPECT_EQ(PatientStore::ReadSuffixCounter(store.PatientFolder("Anna"), "Anna"), 0);
    EXPECT_EQ(dialog.Selection(), "Guest"); // changes only on Select
    EXPECT_TRUE(boxes.Shown().isEmpty());

    typeId("Anna");
    dialog.OnCreate();
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown().first().caption, "User Account Notification!!!");
    EXPECT_EQ(Entries(*list), QStringList({"Guest", "Anna"}));
}

// With no "patidlog" present, Open runs the rebuild dialog modally before the list fills, so the
// action is queued before Open. Row 0 is "Anna" because directories are sorted. "Guest" was never
// placed, so it is written last, and the new current patient reaches the title and the kCurPatId
// setting.
TEST_F(SelectPatient, MissingPatientListIsRebuiltBeforeTheListOpens) {
    MakeFolders({"Guest", "Anna"});
    CSelectPatientDlg dialog(store, settings);
    WhenModal<CPatientListDlg>([](CPatientListDlg& rebuild) {
        auto* directories = Control<QListWidget>(rebuild, CPatientListDlg::kIdDirectories);
        directories->setCurrentRow(0); // "Anna": the list is sorted
        Control<QPushButton>(rebuild, CPatientListDlg::kIdAdd)->click();
        Control<QPushButton>(rebuild, dlu::kIdOk)->click();
    });
    Open(dialog, "Guest");

    EXPECT_EQ(dialog.windowTitle(), "Orvan - Rivuze   -  Patient ID : Anna");
    EXPECT_EQ(settings.ReadText(SettingsStore::kCurPatId), "Anna");
    EXPECT_EQ(PatientListFile(), "Anna\r\nGuest\r\n");
    EXPECT_EQ(SelectedText(*Control<QListWidget>(dialog, CSelectPatientDlg::kIdList)), "Anna");
}

class PatientListRebuild : public PatientDialogs {
protected:
    // findItems(...).value(0) yields nullptr when no folder matches, which clears the current item
    // before OnAddPatientId runs.
    void Move(CPatientListDlg& dialog, const QString& folder) {
        auto* directories = Control<QListWidget>(dialog, CPatientListDlg::kIdDirectories);
        directories->setCurrentItem(directories->findItems(folder, Qt::MatchExactly).value(0));
        dialog.OnAddPatientId();
    }
    QStringList PatientIds(const CPatientListDlg& dialog) {
        return Entries(*Control<QListWidget>(dialog, CPatientListDlg::kIdPatientIds));
    }
};

// The folder list sorts without regard to case, so "bob" falls between "Anna" and "Guest". Folders
// under Backup are not listed, the first row starts selected, and the ID list starts empty.
TEST_F(PatientListRebuild, DirectoriesAreSortedAndNothingIsListedYet) {
    MakeFolders({"bob", "Guest", "Anna", "Backup/Smith"});
    CPatientListDlg dialog(store);
    auto* directories = Control<QListWidget>(dialog, CPatientListDlg::kIdDirectories);
    EXPECT_EQ(Entries(*directories), QStringList({"Anna", "bob", "Guest"}));
    EXPECT_EQ(SelectedText(*directories), "Anna");
    EXPECT_TRUE(PatientIds(dialog).isEmpty());
}

// After "Anna" is listed, "Ann" is refused because an entry already begins with "Ann". In the
// reverse order both go in, since "Ann" does not begin with "Anna".
TEST_F(PatientListRebuild, AFolderIsNotMovedWhenAnEntryBeginsWithItsName) {
    MakeFolders({"Ann", "Anna"});
    CPatientListDlg anna(store);
    Move(anna, "Anna");
    Move(anna, "Ann");
    EXPECT_EQ(PatientIds(anna), QStringList{"Anna"});

    CPatientListDlg ann(store);
    Move(ann, "Ann");
    Move(ann, "Anna");
    EXPECT_EQ(PatientIds(ann), QStringList({"Ann", "Anna"}));
}

// Traced cases: moving Zed then Anna gives Guest appended after them. Placing Guest first writes
// it where it was placed. Removing row 0 (Guest) before Done puts Guest back at the end, giving
// "Anna\r\nGuest\r\n".
TEST_F(PatientListRebuild, DoneWritesGuestLastUnlessItWasPlaced) {
    MakeFolders({"Anna", "Guest", "Zed"});
    struct Case {
        QStringList moves;
        bool removeFirst;
        QByteArray file;
    };
    const Case cases[] = {
        {{"Zed", "Anna"}, false, "Zed\r\nAnna\r\nGuest\r\n"},
        {{"Guest", "Anna"}, false, "Guest\r\nAnna\r\n"},
        {{"Guest", "Anna"}, true, "Anna\r\nGuest\r\n"},
    };
    // Each case gets a fresh dialog over the same folders, and accept() rewrites the whole file,
    // so each check sees only that case's write.
    for (const Case& c : cases) {
        CPatientListDlg dialog(store);
        for (const QString& folder : c.moves)
            Move(dialog, folder);
        if (c.removeFirst) {
            Control<QListWidget>(dialog, CPatientListDlg::kIdPatientIds)->setCurrentRow(0);
            dialog.OnRemovePatientId();
        }
        dialog.accept();
        EXPECT_EQ(PatientListFile(), c.file) << c.moves.join(',').toStdString();
        EXPECT_EQ(dialog.PatientId(), c.removeFirst ? "Anna" : c.moves.last());
    }
}

// Both reject() and accept() with an empty Patient Ids list leave the dialog open, and no list
// file is created.
TEST_F(PatientListRebuild, EndsOnlyThroughDoneWithAnEntry) {
    MakeFolders({"Anna"});
    CPatientListDlg dialog(store);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.reject();
    dialog.accept(); // the Patient Ids list is still empty
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(PatientListFile(), "<missing>");
}

// Only plain digits pass, and leading zeros are allowed ("007" gives 7). Empty text, letters, a
// sign or a leading space all fail. The ten-digit "1234567890" is rejected even though it fits in
// an int.
TEST(EnterSuffixParse, AcceptsDigitsOnly) {
    const std::pair<QString, std::optional<int>> cases[] = {
        {"25", 25},
        {"0", 0},
        {"007", 7},
        {"", std::nullopt},
        {"12a", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"1234567890", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CEnterSuffixDlg::ParseSuffix(text), expected) << text.toStdString();
}

// The edit drops non-digits as they are typed: "x-" leaves it empty, so accept() is refused and no
// counter exists. "2a5" becomes "25", and accepting stores 25 as the counter.
TEST_F(PatientDialogs, EnterSuffixTakesOnlyDigitsAndWritesTheCounter) {
    MakeFolders({"Anna"});
    const QString folder = store.PatientFolder("Anna");
    CEnterSuffixDlg dialog(folder, "Anna");
    auto* edit = Control<QLineEdit>(dialog, CEnterSuffixDlg::kIdEdit);
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    QTest::keyClicks(edit, "x-");
    dialog.accept();
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_FALSE(PatientStore::ReadSuffixCounter(folder, "Anna").has_value());

    QTest::keyClicks(edit, "2a5");
    EXPECT_EQ(edit->text(), "25");
    dialog.accept();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.Suffix(), 25);
    EXPECT_EQ(PatientStore::ReadSuffixCounter(folder, "Anna"), 25);
}

// Cancel discards the typed digits, so no suffix counter is written.
TEST_F(PatientDialogs, EnterSuffixCancelWritesNothing) {
    MakeFolders({"Anna"});
    const QString folder = store.PatientFolder("Anna");
    CEnterSuffixDlg dialog(folder, "Anna");
    QTest::keyClicks(Control<QLineEdit>(dialog, CEnterSuffixDlg::kIdEdit), "7");
    dialog.reject();
    EXPECT_FALSE(PatientStore::ReadSuffixCounter(folder, "Anna").has_value());
}

// The pixel sizes match 1.5 px per horizontal unit and 1.625 px per vertical unit, rounded. For
// example, 227 × 1.5 = 340.5 → 341 and 150 × 1.625 = 243.75 → 244. The patient list fills the
// dialog's full height from the origin.
TEST(PatientDialogGeometry, TemplatesKeepTheirDialogUnitSizes) {
    ScriptedMessageBoxes boxes;
    SandboxDir sandbox;
    PatientStore store(sandbox.Path(), boxes);
    SettingsStore settings;
    CSelectPatientDlg select(store, settings);
    EXPECT_EQ(select.size(), QSize(341, 244)); // 227 x 150 units
    EXPECT_EQ(Control<QListWidget>(select, CSelectPatientDlg::kIdList)->geometry(),
              QRect(0, 0, 242, 244));
    EXPECT_EQ(CPatientListDlg(store).size(), QSize(455, 341));  // 303 x 210
    EXPECT_EQ(CNewPatientDlg().size(), QSize(338, 101));        // 225 x 62
    EXPECT_EQ(CEnterSuffixDlg("", "").size(), QSize(354, 271)); // 236 x 167
}

} // namespace
