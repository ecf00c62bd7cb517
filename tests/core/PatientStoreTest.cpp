/*
 * Tests PatientStore on an image root inside each test's sandbox folder, with scripted message
 * boxes that record what would have been shown. Each test lays down folders and list bytes, calls
 * the store, then compares the resulting files byte for byte, the returned lists and the recorded
 * boxes. Together they cover creating patients, validating, rewriting and rebuilding the patient
 * list, listing patient and backup folders, reading, writing and advancing the image counter, and
 * recognising image file names.
 */
#include "imager/core/PatientStore.h"

#include "tests/core/CoreSandbox.h"
#include "tests/support/ScriptedMessageBoxes.h"

#include <QFileInfo>
#include <climits>

namespace {

// Refusals share one text: both a duplicate id and an id that is not a single folder name expect
// it.
constexpr const char* kAccountText = "User Account Cannot Be Created !!!\n\nSuch an ID already "
                                     "exits...\n\nPlease try again with another name...";

class PatientStoreTest : public CoreSandbox {
protected:
    QString Root() const { return Path("OrvanImages"); }
    QString List() const { return Root() + "/patidlog"; }
    void Folders(const QStringList& names) const {
        for (const QString& name : names)
            QDir().mkpath(Root() + "/" + name);
    }

    ScriptedMessageBoxes m_boxes;
    // Declared after m_boxes, so the boxes are built first. Path with create set makes the image
    // root before the store is constructed.
    PatientStore m_store{Path("OrvanImages", true), m_boxes};
};

} // namespace

TEST_F(PatientStoreTest, CreatesFolderListEntryAndCounterOnceOnly) {
    // Creating Anna writes the list entry with a CRLF line end and a counter file holding "0"; the
    // second attempt is refused with one information box.
    EXPECT_TRUE(m_store.CreatePatient("Anna"));
    EXPECT_TRUE(m_boxes.Shown().isEmpty());
    EXPECT_FALSE(m_store.CreatePatient("Anna"));

    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.LastText(), kAccountText);
    EXPECT_EQ(m_boxes.Shown().last().caption, "User Account Notification!!!");
    EXPECT_EQ(m_boxes.Shown().last().icon, platform::MsgIcon::Information);
    EXPECT_EQ(Content(List()), "Anna\r\n");
    EXPECT_EQ(Content(Root() + "/Anna/Annaset"), "0");
}

TEST_F(PatientStoreTest, NewIdStartsALineOfItsOwnAfterAListWithoutLastLineEnd) {
    // The list has no final line end, so the store must end the Guest line before it appends Anna.
    WriteFileBytes(List(), "Guest");
    Folders({"Guest"});
    EXPECT_TRUE(m_store.CreatePatient("Anna"));
    EXPECT_TRUE(m_store.CreatePatient("Ben"));
    EXPECT_EQ(Content(List()), "Guest\r\nAnna\r\nBen\r\n");
    EXPECT_EQ(m_store.ReadValidatedPatientList(), QStringList({"Guest", "Anna", "Ben"}));
}

TEST_F(PatientStoreTest, RefusesIdsThatAreNoSingleFolderName) {
    // Slashes, backslashes, the empty name, "." and ".." are all refused, and afterwards the root
    // is still empty and nothing was made beside it.
    for (const char* id : {"a/b", "..\\x", "Backup\\Smith", "../up", "", ".", ".."}) {
        m_boxes.Clear();
        EXPECT_FALSE(m_store.CreatePatient(id)) << id;
        EXPECT_EQ(m_boxes.LastText(), kAccountText) << id;
    }
    EXPECT_TRUE(Entries(Root()).isEmpty());
    EXPECT_TRUE(Entries(Path("")).contains("OrvanImages"));
    EXPECT_EQ(Entries(Path("")).size(), 1);
}

TEST_F(PatientStoreTest, ValidatedListDropsVanishedAndBlankEntriesAndRewritesTheFile) {
    Folders({"Guest", "Bob"});
    // Anna has no folder, the blank line is empty, and "../OrvanImages/Bob" is not a single name
    // even though it leads to an existing folder. The rewritten file keeps only the two valid
    // entries, each ending in CRLF.
    WriteFileBytes(List(), "Guest\r\nAnna\r\n\r\nBob\r\n../OrvanImages/Bob\r\n");
    EXPECT_EQ(m_store.ReadValidatedPatientList(), (QStringList{"Guest", "Bob"}));
    EXPECT_EQ(Content(List()), "Guest\r\nBob\r\n");
}

TEST_F(PatientStoreTest, IntactListIsNotRewritten) {
    Folders({"Guest", "Bob"});
    // Every entry is valid, so the LF line end and the missing final line end are kept as they
    // are.
    WriteFileBytes(List(), "Guest\nBob");
    EXPECT_EQ(m_store.ReadValidatedPatientList(), (QStringList{"Guest", "Bob"}));
    EXPECT_EQ(Content(List()), "Guest\nBob");
}

TEST_F(PatientStoreTest, MissingListReadsEmptyAndIsCreatedEmpty) {
    Folders({"Guest"});
    EXPECT_TRUE(m_store.ReadValidatedPatientList().isEmpty());
    EXPECT_EQ(Content(List()), "");
}

TEST_F(PatientStoreTest, RebuildIsNeededWhenTheListIsMissingOrStartsBlank) {
    // With no list file at all, a rebuild is needed; after that only a first line that is empty
    // asks for one.
    EXPECT_TRUE(m_store.PatientListNeedsRebuild());
    const std::pair<const char*, bool> cases[] = {
        {"", true}, {"\r\nGuest\r\n", true}, {"\nGuest", true}, {"Guest\r\n", false}};
    for (const auto& [content, needed] : cases) {
        WriteFileBytes(List(), content);
        EXPECT_EQ(m_store.PatientListNeedsRebuild(), needed) << content;
    }
}

TEST_F(PatientStoreTest, RewriteAddsGuestLastWhenNotChosen) {
    // Guest is added at the end only when it is absent. A list that already names it keeps its
    // order and gets no second Guest.
    m_store.RewritePatientList({"Anna", "Bob"});
    EXPECT_EQ(Content(List()), "Anna\r\nBob\r\nGuest\r\n");
    m_store.RewritePatientList({"Guest", "Anna"});
    EXPECT_EQ(Content(List()), "Guest\r\nAnna\r\n");
}

TEST_F(PatientStoreTest, ListsPatientAndBackupFoldersOnlyInNaturalOrder) {
    // The notes file in Backup and the patidlog file are not listed, Backup itself appears only
    // through its subfolders, and ordering ignores case and compares numbers by value.
    Folders({"Guest", "Pat10", "anna", "Pat2", "Backup/Smith", "Backup/Jones", "Backup/jones2"});
    WriteFileBytes(List(), "Guest\r\n");
    WriteFileBytes(Root() + "/Backup/notes.txt", "x");
    EXPECT_EQ(m_store.ListPatientFolders(), (QStringList{"anna", "Guest", "Pat2", "Pat10"}));
    EXPECT_EQ(m_store.ListBackupPatients(), (QStringList{"Jones", "jones2", "Smith"}));
    EXPECT_EQ(m_store.PatientFolder("Backup\\Smith"), Root() + "/Backup/Smith");
}

TEST_F(PatientStoreTest, SuffixCounterReadsTheLeadingNumberOfItsFirstLine) {
    Folders({"Anna"});
    const QString folder = Root() + "/Anna";
    EXPECT_EQ(PatientStore::ReadSuffixCounter(folder, "Anna"), std::nullopt);
    // Only the first line counts, so "\n5" gives 0. A sign followed by a space also gives 0,
    // values beyond the int range clamp to INT_MAX or INT_MIN, and a missing file gives nullopt.
    const std::pair<const char*, int> cases[] = {{"12abc", 12},
                                                 {"abc", 0},
                                                 {"", 0},
                                                 {"  -5", -5},
                                                 {"+7\r\n9", 7},
                                                 {"\n5", 0},
                                                 {"\t 42 ", 42},
                                                 {"99999999999", INT_MAX},
                                                 {"- 3", 0},
                                                 {"0", 0},
                                                 {"-99999999999", INT_MIN}};
    for (const auto& [content, counter] : cases) {
        WriteFileBytes(folder + "/Annaset", content);
        EXPECT_EQ(PatientStore::ReadSuffixCounter(folder, "Anna"), counter) << content;
    }
}

TEST_F(PatientStoreTest, NumbersImagesOnFromTheCounterAndSavesItWithoutLineEnd) {
    Folders({"Anna"});
    const QString folder = Root() + "/Anna";
    int counter = 7;
    QString name;
    // Each call raises the counter before naming the file: 7 becomes 8, 9 and then 10, so the last
    // name is Anna10.bmp.
    for (int i = 0; i < 3; ++i)
        name = PatientStore::NextImageFileName(folder, "Anna", counter);
    EXPECT_EQ(name, folder + "/Anna10.bmp");
    EXPECT_EQ(counter, 10);
    EXPECT_TRUE(PatientStore::WriteSuffixCounter(folder, "Anna", counter));
    EXPECT_EQ(Content(folder + "/Annaset"), "10");
}

// Two workstations share the image root: the one that saved fewer images never moves the
// counter back.
TEST_F(PatientStoreTest, AdvancingTheCounterNeverMovesItBack) {
    Folders({"Anna"});
    const QString folder = Root() + "/Anna";
    ASSERT_TRUE(PatientStore::WriteSuffixCounter(folder, "Anna", 12));
    // A lower value still succeeds but leaves 12 in the file; only 15 raises it.
    EXPECT_TRUE(PatientStore::AdvanceSuffixCounter(folder, "Anna", 9));
    EXPECT_EQ(Content(folder + "/Annaset"), "12");
    EXPECT_TRUE(PatientStore::AdvanceSuffixCounter(folder, "Anna", 15));
    EXPECT_EQ(Content(folder + "/Annaset"), "15");
    EXPECT_EQ(Entries(folder), QStringList{"Annaset"}); // the lock file is gone again
}

TEST_F(PatientStoreTest, CounterOfABackupPatientPointsIntoAMissingFolderAndIsNotWritten) {
    Folders({"Backup/Smith"});
    // The id's backslash leads the counter path into a folder that does not exist, so the write
    // fails and the real folder stays empty.
    const QString folder = m_store.PatientFolder("Backup\\Smith");
    EXPECT_FALSE(PatientStore::WriteSuffixCounter(folder, "Backup\\Smith", 3));
    EXPECT_TRUE(Entries(folder).isEmpty());
    EXPECT_EQ(PatientStore::ReadSuffixCounter(folder, "Backup\\Smith"), std::nullopt);
}

TEST(PatientStoreImageFiles, AreRecognisedByCaseSensitiveExtensionAnywhereInTheName) {
    // A match anywhere in the name counts, so ".bmpx" and "scan.bmp.old" pass. Only lowercase bmp,
    // uppercase JPG and both gif and GIF are accepted; jpeg and mixed-case spellings are not.
    const std::pair<const char*, bool> cases[] = {
        {"scan.bmp", true},  {"scan.bmp.old", true}, {"scan.Bmp", false}, {"x.JPG", true},
        {"x.jpeg", false},   {"a.gif", true},        {"a.GIF", true},     {"Annaset", false},
        {"patidlog", false}, {".bmpx", true},        {"bmp", false},      {"a.Gif", false}};
    for (const auto& [name, image] : cases)
        EXPECT_EQ(PatientStore::IsImageFile(name), image) << name;
}

TEST_F(PatientStoreTest, ListThatCannotBeOpenedIsNeitherWrittenNorReplaced) {
    // A folder named patidlog makes the list unopenable. Creating a patient still succeeds and
    // writes its counter, the list reads empty and asks for a rebuild, and the folder is not
    // replaced by a file.
    Folders({"Guest", "patidlog"});
    EXPECT_TRUE(m_store.CreatePatient("Anna"));
    EXPECT_TRUE(m_store.ReadValidatedPatientList().isEmpty());
    EXPECT_TRUE(m_store.PatientListNeedsRebuild());
    EXPECT_TRUE(QFileInfo(List()).isDir());
    EXPECT_EQ(Content(Root() + "/Anna/Annaset"), "0");
}
