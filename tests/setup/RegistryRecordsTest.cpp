// Registry records and the package's settings files, applied to a sandboxed registry.
#include "setup/core/RegistryRecords.h"

#include "platform/Registry.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/SandboxDir.h"
#include "tests/support/VirtualMessageLoop.h"

#include <QFileInfo>

namespace {

using platform::RegistryRoot;
using platform::RegistryValue;

// A sandboxed registry with RegistryRecords built over it and a virtual clock. m_records is
// declared after m_registry and m_loop because it is initialised from them.
class RegistryRecordsTest : public RegistrySandbox {
protected:
    std::optional<RegistryValue> Value(RegistryRoot root, const QString& key,
                                       const QString& name) const {
        return m_registry.ReadValue(root, key, name);
    }

    platform::Registry m_registry;
    VirtualMessageLoop m_loop;
    RegistryRecords m_records{m_registry, m_loop};
    SandboxDir m_package;
    SandboxDir m_install;
};

// One record line, whether it is applied, and where and what value it should leave, with nullopt
// meaning none.
struct RecordCase {
    const char* text;
    bool applied;
    RegistryRoot root;
    const char* key;
    const char* name;
    std::optional<RegistryValue> value;
};

TEST_F(RegistryRecordsTest, RecordsSetValuesAndPauseAfterEachWrite) {
    // A record reads kind, root, key, name, value. Kind 0 writes a string and kind 1 a 32-bit
    // number, while kind 2 only makes the key. Root 0 is ClassesRoot, 2 CurrentUser, 3
    // LocalMachine and 4 Users, while 5 and -1 are refused. $ stands for a space, and a missing
    // string value is written empty. -1 is stored as 0xffffffff, and -2147483648 as 0x80000000.
    const RecordCase cases[] = {
        {"0 2 Software\\Kestrano\\ORVANIMAGER\\Settings My$Folder C:\\Program$Files\\Data", true,
         RegistryRoot::CurrentUser, "Software\\Kestrano\\ORVANIMAGER\\Settings", "My Folder",
         RegistryValue::String("My Folder", "C:\\Program Files\\Data")},
        {"1 2 Software\\X Count 17", true, RegistryRoot::CurrentUser, "Software\\X", "Count",
         RegistryValue::Dword("Count", 17)},
        {"1 3 Software\\X Minus -1", true, RegistryRoot::LocalMachine, "Software\\X", "Minus",
         RegistryValue::Dword("Minus", 0xffffffffu)},
        {"0 0 .orv Name", true, RegistryRoot::ClassesRoot, ".orv", "Name",
         RegistryValue::String("Name", "")},
        {"2 4 Software\\Y Kind 3", true, RegistryRoot::Users, "Software\\Y", "Kind", std::nullopt},
        {"0 5 Software\\Z A b", false, RegistryRoot::CurrentUser, "Software\\Z", "A", std::nullopt},
        {"0 -1 Software\\Z A b", false, RegistryRoot::CurrentUser, "Software\\Z", "A",
         std::nullopt},
        {"0 2", false, RegistryRoot::CurrentUser, "Software\\Z", "A", std::nullopt},
        {"", false, RegistryRoot::CurrentUser, "Software\\Z", "A", std::nullopt},
        // Every 32-bit value is stored as given; what does not fit is refused.
        {"1 2 Software\\X Top 4294967295", true, RegistryRoot::CurrentUser, "Software\\X", "Top",
         RegistryValue::Dword("Top", 0xffffffffu)},
        {"1 2 Software\\X Mid 2147483648", true, RegistryRoot::CurrentUser, "Software\\X", "Mid",
         RegistryValue::Dword("Mid", 0x80000000u)},
        {"1 2 Software\\X Low -2147483648", true, RegistryRoot::CurrentUser, "Software\\X", "Low",
         RegistryValue::Dword("Low", 0x80000000u)},
        {"1 2 Software\\X Over 4294967296", false, RegistryRoot::CurrentUser, "Software\\X", "Over",
         std::nullopt},
        {"1 2 Software\\X Under -2147483649", false, RegistryRoot::CurrentUser, "Software\\X",
         "Under", std::nullopt},
    };
    for (const RecordCase& c : cases) {
        const qint64 before = m_loop.Now();
        EXPECT_EQ(m_records.ApplyRegistryRecord(c.text), c.applied) << c.text;
        EXPECT_EQ(Value(c.root, c.key, c.name), c.value) << c.text;
        // Each written value advances the virtual clock by 20 ms; refused records and the key-only
        // kind take no time.
        EXPECT_EQ(m_loop.Now() - before, c.value ? 20 : 0) << c.text;
    }
    EXPECT_TRUE(m_registry.KeyExists(RegistryRoot::Users, "Software\\Y"))
        << "another kind creates the key and sets nothing";
    EXPECT_FALSE(m_registry.KeyExists(RegistryRoot::CurrentUser, "Software\\Z"));
    // Refused keeps each refused line in order, with its reason in parentheses; the empty line
    // appears as " (not a registry record)".
    EXPECT_EQ(
        m_records.Refused(),
        QStringList({"0 5 Software\\Z A b (not a registry record)",
                     "0 -1 Software\\Z A b (not a registry record)", "0 2 (not a registry record)",
                     " (not a registry record)",
                     "1 2 Software\\X Over 4294967296 (the number does not fit in 32 bits)",
                     "1 2 Software\\X Under -2147483649 (the number does not fit in 32 bits)"}));
}

TEST_F(RegistryRecordsTest, SettingsFilesAboveTheBoundAreNamedNotRead) {
    // Each line is 22 bytes, so 50000 of them make 1,100,000 bytes, past the 1 MiB bound of
    // 1,048,576.
    const QByteArray huge = QByteArray("0 2 Software\\Huge A b\n").repeated(50000);
    ASSERT_GT(huge.size(), 1024 * 1024);
    WriteFileBytes(m_install.File("setreg.chg"), huge);
    WriteFileBytes(m_package.File("guisetup.cfg"), "SK 1\n2 Software\\Huge\n" + huge);
    WriteFileBytes(m_package.File("folder.cfg"), "1\nData\n" + huge);
    EXPECT_FALSE(m_records.ApplyRegistrySettingsFile(m_install.Path()));
    m_records.ApplySkinSettings(m_package.Path(), m_install.Path());
    m_records.ApplyFolderSettings(m_package.Path(), m_install.Path());
    // No CurrentUser registry file appears in the sandbox, so none of the huge records was
    // written.
    EXPECT_FALSE(QFileInfo::exists(RegistryFile("HKEY_CURRENT_USER.reg")));
    EXPECT_EQ(m_records.Refused(),
              QStringList({"The file " + m_install.File("setreg.chg") + " is larger than 1 MiB.",
                           "The file " + m_package.File("guisetup.cfg") + " is larger than 1 MiB.",
                           "The file " + m_package.File("folder.cfg") + " is larger than 1 MiB."}));
}

TEST_F(RegistryRecordsTest, SettingsFileIsAppliedAndDeleted) {
    // The file is applied from the installation folder with its CRLF ends stripped, then deleted,
    // so a second call finds nothing and returns false.
    const QString file = m_install.File("setreg.chg");
    WriteFileBytes(file, "0 2 Software\\A Name one$two\r\n1 2 Software\\A Count 3\r\n");
    EXPECT_TRUE(m_records.ApplyRegistrySettingsFile(m_install.Path()));
    EXPECT_EQ(Value(RegistryRoot::CurrentUser, "Software\\A", "Name"),
              RegistryValue::String("Name", "one two"));
    EXPECT_EQ(Value(RegistryRoot::CurrentUser, "Software\\A", "Count"),
              RegistryValue::Dword("Count", 3));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(m_records.ApplyRegistrySettingsFile(m_install.Path()));
}

TEST_F(RegistryRecordsTest, SkinSettingsNameSkinsInsideTheInstallation) {
    // Line one holds the skin code and the count, and line two the root and base key. Each skin
    // then takes a line with its number, name and a current flag, and a line with a number and a
    // path inside the installation.
    WriteFileBytes(m_package.File("guisetup.cfg"), "SK1 2\n2 Software\\Kestrano\\ORVANIMAGER\n"
                                                   "1 Blue 0\n1 Skins\\Blue\n"
                                                   "2 Dark$Grey 1\n7 Skins/Dark\n");
    const QString folder = m_install.Path() + "/My App";
    m_records.ApplySkinSettings(m_package.Path(), folder);
    const QString base = "Software\\Kestrano\\ORVANIMAGER\\";
    auto text = [&](const QString& key, const QString& name) {
        const auto value = m_registry.ReadString(RegistryRoot::CurrentUser, base + key, name);
        return value.value_or("<none>");
    };
    EXPECT_EQ(m_registry.ReadDword(RegistryRoot::CurrentUser, base + "Skins", "SkinCount"), 2u);
    EXPECT_EQ(text("Skins", "SkinCode"), "SK1");
    EXPECT_EQ(text("InstalledSkins", "01"), "Blue");
    EXPECT_EQ(text("InstalledSkins", "02"), "Dark Grey");
    EXPECT_EQ(text("InstalledSkinPath", "01"), folder + "/Skins/Blue");
    EXPECT_EQ(text("InstalledSkinPath", "07"), folder + "/Skins/Dark")
        << "the path takes the number of the skin's second line";
    // The skin flagged 1 becomes the current theme and path.
    EXPECT_EQ(text("Skins", "CurrentSkinTheme"), "Dark Grey");
    EXPECT_EQ(text("Skins", "CurrentSkinPath"), folder + "/Skins/Dark");
}

TEST_F(RegistryRecordsTest, FolderSettingsStoreFoldersInsideTheInstallation) {
    // A count, then for each folder a relative path and a record without a value; the record's
    // value becomes that folder inside the installation. The spaces around 2 are skipped.
    WriteFileBytes(m_package.File("folder.cfg"), " 2 \nData\n0 2 Software\\App Data\n"
                                                 "Logs\\Old\n0 2 Software\\App OldLogs\n");
    m_records.ApplyFolderSettings(m_package.Path(), "/opt/My App");
    EXPECT_EQ(m_registry.ReadString(RegistryRoot::CurrentUser, "Software\\App", "Data"),
              "/opt/My App/Data");
    EXPECT_EQ(m_registry.ReadString(RegistryRoot::CurrentUser, "Software\\App", "OldLogs"),
              "/opt/My App/Logs/Old");
}

// Missing files write nothing. A skin count of 0, and a folder count far above the entries
// present, also leave no CurrentUser registry file.
TEST_F(RegistryRecordsTest, MissingOrShortSettingsFilesDoNothing) {
    m_records.ApplySkinSettings(m_package.Path(), m_install.Path());
    m_records.ApplyFolderSettings(m_package.Path(), m_install.Path());
    WriteFileBytes(m_package.File("guisetup.cfg"), "SK 0\n2 Software\\S\n");
    WriteFileBytes(m_package.File("folder.cfg"), "2000000000\nData\n");
    m_records.ApplySkinSettings(m_package.Path(), m_install.Path());
    m_records.ApplyFolderSettings(m_package.Path(), m_install.Path());
    EXPECT_FALSE(QFileInfo::exists(RegistryFile("HKEY_CURRENT_USER.reg")));
}

} // namespace
