/*
 * Tests Registry, which keeps one export-format file per root in a folder and reads and writes
 * single values through it. Every read loads the file again, so edits by other programs show up. A
 * damaged file warns once, is read as far as possible and is rewritten without its unreadable
 * lines. Values of other types survive writes byte for byte until their name is written. Two
 * Registry objects and a second process running this same test binary can all write without losing
 * each other's values.
 */
#include "platform/Registry.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ProcessOutput.h"
#include "tests/support/SandboxDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>

using platform::Registry;
using platform::RegistryRoot;

namespace {

constexpr auto kUser = RegistryRoot::CurrentUser;
constexpr const char* kKey = "Software\\Kestrano\\ORVANIMAGER\\Settings";
// Each of the three writers in WritersInTwoProcessesLoseNothing writes this many values.
constexpr int kWritesPerWriter = 12;
// Tells a child test process which folder to write to (its own environment is sandboxed).
constexpr const char* kChildFolderVariable = "ORVAN_TEST_REGISTRY_CHILD_DIR";

// Counts the warnings Qt reports while it lives.
class WarningCounter {
public:
    // The count is static because Qt's handler is a plain function with no object. Constructing
    // resets the count and installs the handler, and the destructor restores the previous one, so
    // two counters alive at once would share and reset one count.
    WarningCounter() {
        s_count = 0;
        m_previous = qInstallMessageHandler(&WarningCounter::Handle);
    }
    ~WarningCounter() { qInstallMessageHandler(m_previous); }
    int Count() const { return s_count; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type == QtWarningMsg)
            ++s_count;
    }
    static inline int s_count = 0;
    QtMessageHandler m_previous;
};

} // namespace

// The test run must set the registry-folder variable, and HivePath joins it with the root's full
// name plus ".reg". With the variable unset, DefaultFolder falls back to a folder under
// XDG_CONFIG_HOME. The variable is put back straight away so later tests still see it.
TEST(Registry, NamesOneFilePerRootInTheConfiguredFolder) {
    const QString folder = qEnvironmentVariable("ORVAN_REGISTRY_DIR");
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(Registry().HivePath(RegistryRoot::LocalMachine), folder + "/HKEY_LOCAL_MACHINE.reg");

    qunsetenv("ORVAN_REGISTRY_DIR");
    const QString fallback = Registry::DefaultFolder();
    qputenv("ORVAN_REGISTRY_DIR", folder.toUtf8());
    EXPECT_EQ(fallback, qEnvironmentVariable("XDG_CONFIG_HOME") + "/orvan/registry");
}

// Writes go in order into the key's section, the string first and then the dword.
TEST(Registry, WritesTheExportFormatAndReadsEveryChangeAfresh) {
    SandboxDir dir;
    Registry registry(dir.Path());
    ASSERT_TRUE(registry.WriteString(kUser, kKey, "IPAddress", "10.0.0.7"));
    ASSERT_TRUE(registry.WriteDword(kUser, kKey, "ToPCType", 1));
    const QString path = dir.File("HKEY_CURRENT_USER.reg");
    EXPECT_TRUE(ReadFileBytes(path).endsWith("Settings]\n\"IPAddress\"=\"10.0.0.7\"\n"
                                             "\"ToPCType\"=dword:00000001\n\n"));

    // Another program edits the file: the next read sees it.
    QByteArray edited = ReadFileBytes(path).replace("10.0.0.7", "10.0.0.8");
    // The edited file also switches to CRLF, so the next read must cope with both the new text and
    // Windows line endings.
    edited.replace("\n", "\r\n");
    WriteFileBytes(path, edited);
    EXPECT_EQ(registry.ReadString(kUser, kKey, "IPAddress"), "10.0.0.8");
    EXPECT_EQ(registry.ReadDword(kUser, kKey, "ToPCType"), 1u);
    // A string value read as a dword gives nullopt, and so does a root whose file was never
    // written.
    EXPECT_EQ(registry.ReadDword(kUser, kKey, "IPAddress"), std::nullopt);
    EXPECT_EQ(registry.ReadString(RegistryRoot::Users, kKey, "IPAddress"), std::nullopt);
}

// Deleting the key takes its subkey with it but leaves the parent key in place.
TEST(Registry, DeletesKeysAndValues) {
    SandboxDir dir;
    Registry registry(dir.Path());
    const QString uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvan";
    ASSERT_TRUE(registry.WriteString(RegistryRoot::LocalMachine, uninstall, "DisplayName", "O"));
    ASSERT_TRUE(registry.CreateKey(RegistryRoot::LocalMachine, uninstall + "\\Sub"));
    EXPECT_EQ(registry.SubKeys(RegistryRoot::LocalMachine, uninstall), QStringList{"Sub"});

    EXPECT_TRUE(registry.DeleteValue(RegistryRoot::LocalMachine, uninstall, "DisplayName"));
    EXPECT_FALSE(registry.DeleteValue(RegistryRoot::LocalMachine, uninstall, "DisplayName"));
    EXPECT_TRUE(registry.DeleteKey(RegistryRoot::LocalMachine, uninstall));
    EXPECT_FALSE(registry.KeyExists(RegistryRoot::LocalMachine, uninstall + "\\Sub"));
    EXPECT_TRUE(registry.KeyExists(RegistryRoot::LocalMachine,
                                   "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
}

// The file holds one entry per line, so a line break in a value, a name or a key path is refused
// before anything is written. The hive file is never created.
TEST(Registry, RefusesLineBreaksThatTheFileCouldNotHold) {
    SandboxDir dir;
    Registry registry(dir.Path());
    EXPECT_FALSE(registry.WriteString(kUser, kKey, "Name", "two\nlines"));
    EXPECT_FALSE(registry.WriteString(kUser, kKey, "Na\rme", "x"));
    EXPECT_FALSE(registry.CreateKey(kUser, "Software\\A\nB"));
    EXPECT_FALSE(QFile::exists(registry.HivePath(kUser)));
}

TEST(Registry, DamagedHiveIsReportedOnceReadPartlyAndKeptPartlyOnWrite) {
    SandboxDir dir;
    Registry registry(dir.Path());
    const QString path = registry.HivePath(kUser);
    WriteFileBytes(path,
                   QByteArray("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\") +
                       kKey + "]\n\"Good\"=\"1\"\nnot a value\n");
    // The counter starts after the file is written. Two reads of the damaged file must raise a
    // single warning.
    WarningCounter warnings;
    EXPECT_EQ(registry.ReadString(kUser, kKey, "Good"), "1");
    EXPECT_EQ(registry.ReadString(kUser, kKey, "Good"), "1");
    EXPECT_EQ(warnings.Count(), 1);

    ASSERT_TRUE(registry.WriteString(kUser, kKey, "New", "2"));
    EXPECT_EQ(registry.ReadString(kUser, kKey, "Good"), "1");
    EXPECT_EQ(registry.ReadString(kUser, kKey, "New"), "2");
    // The rewrite keeps Good and adds New but drops the unreadable line, so no later read warns
    // again.
    EXPECT_FALSE(ReadFileBytes(path).contains("not a value"));
    EXPECT_EQ(warnings.Count(), 1);
}

// label names each instantiation in gtest output.
struct OtherTypeCase {
    const char* label;
    const char* name;     // as the file spells it
    const char* lines;    // the value as another program wrote it
    const char* replaced; // the line once a string of that name is written
};

void PrintTo(const OtherTypeCase& c, std::ostream* out) {
    *out << c.label;
}

class RegistryOtherTypes : public testing::TestWithParam<OtherTypeCase> {};

// Writing an unrelated value leaves the other-typed lines exactly in place, continuation lines and
// odd spacing included, and appends New after After. The raw value cannot be read, and no warning
// is raised. Writing a string under the same name in upper case then replaces the whole raw entry
// with one string line that keeps the file's spelling, for example "q" rather than "Q".
TEST_P(RegistryOtherTypes, KeptByteForByteUntilTheirNameIsWritten) {
    const OtherTypeCase& c = GetParam();
    SandboxDir dir;
    Registry registry(dir.Path());
    const QString path = registry.HivePath(kUser);
    const QByteArray head = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Kept]\n"
                            "\"Before\"=\"1\"\n";
    const QByteArray tail = "\"After\"=dword:00000002\n\"New\"=\"3\"\n\n";
    WriteFileBytes(path, head + c.lines + "\n\"After\"=dword:00000002\n\n");
    WarningCounter warnings;

    ASSERT_TRUE(registry.WriteString(kUser, "Kept", "New", "3"));
    EXPECT_EQ(ReadFileBytes(path).toStdString(), (head + c.lines + "\n" + tail).toStdString());
    EXPECT_EQ(registry.ReadValue(kUser, "Kept", c.name), std::nullopt);
    EXPECT_EQ(registry.ReadDword(kUser, "Kept", "After"), 2u);
    EXPECT_EQ(warnings.Count(), 0);

    ASSERT_TRUE(registry.WriteString(kUser, "Kept", QString(c.name).toUpper(), "s"));
    EXPECT_EQ(ReadFileBytes(path).toStdString(), (head + c.replaced + "\n" + tail).toStdString());
}

// The lambda turns each case's label into its test name.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryOtherTypes,
    testing::Values(OtherTypeCase{"Binary", "Blob", "\"Blob\"=hex:01,02,03", "\"Blob\"=\"s\""},
                    OtherTypeCase{"Expandable", "Path", "\"Path\"=hex(2):25,00,50,00,25,00,00,00",
                                  "\"Path\"=\"s\""},
                    OtherTypeCase{
                        "MultiLine", "Multi",
                        "\"Multi\"=hex(7):41,00,00,00,42,00,\\\n  00,00,43,00,\\\n  00,00,00,00",
                        "\"Multi\"=\"s\""},
                    OtherTypeCase{"Qword", "q", "\"q\" = QWORD:0000000100000002 ", "\"q\"=\"s\""},
                    OtherTypeCase{"Default", "", "@=hex:00", "@=\"s\""}),
    [](const auto& info) { return std::string(info.param.label); });

// The 4096 bytes come from a fixed formula, so every run sees the same junk. Reading gives
// nullopt, and a write still succeeds and reads back.
TEST(Registry, GarbageFileNeverCrashes) {
    SandboxDir dir;
    Registry registry(dir.Path());
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919) % 256));
    WriteFileBytes(registry.HivePath(kUser), garbage);
    WarningCounter warnings;
    EXPECT_EQ(registry.ReadString(kUser, kKey, "Any"), std::nullopt);
    EXPECT_TRUE(registry.WriteString(kUser, kKey, "Any", "x"));
    EXPECT_EQ(registry.ReadString(kUser, kKey, "Any"), "x");
}

// The child is this same binary, filtered to DISABLED_ChildWriter and given the folder through its
// environment. Once it prints "writing", two Registry objects here alternate their writes. The
// file must end with 36 values, 12 from each of the three writers, which holds only if no write
// saves over another writer's changes.
TEST(Registry, WritersInTwoProcessesLoseNothing) {
    SandboxDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFolderVariable, dir.Path());
    child.setProcessEnvironment(env);
    child.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_filter=Registry.DISABLED_ChildWriter", "--gtest_also_run_disabled_tests"});
    // The child says when it starts writing, so that both really write at once.
    ASSERT_TRUE(WaitForOutput(child, "writing\n")) << child.readAllStandardError().toStdString();

    Registry parent(dir.Path());
    Registry second(dir.Path());
    for (int i = 0; i < kWritesPerWriter; ++i) {
        ASSERT_TRUE(parent.WriteDword(kUser, kKey, "parent" + QString::number(i), i));
        ASSERT_TRUE(second.WriteString(kUser, kKey, "second" + QString::number(i), "s"));
    }
    // The child has up to 60 seconds to finish its writes.
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

    const auto values = parent.Values(kUser, kKey);
    EXPECT_EQ(values.size(), 3 * kWritesPerWriter);
    for (int i = 0; i < kWritesPerWriter; ++i)
        EXPECT_EQ(parent.ReadDword(kUser, kKey, "child" + QString::number(i)), quint32(i));
}

// Run only as the other process of WritersInTwoProcessesLoseNothing.
TEST(Registry, DISABLED_ChildWriter) {
    const QString folder = qEnvironmentVariable(kChildFolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    Registry registry(folder);
    // The flush sends "writing" to the parent before the first write, so the two processes really
    // write at the same time.
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    for (int i = 0; i < kWritesPerWriter; ++i)
        ASSERT_TRUE(registry.WriteDword(kUser, kKey, "child" + QString::number(i), i));
}
