// The hostile-log tables: a log anyone may have edited. Whatever a line names, nothing outside
// what the installation made changes, the removal ends cleanly and every refused line is
// listed; a log that does not hold together changes nothing at all.
#include "tests/uninstall/RemovalFixture.h"

#include <sys/stat.h>

namespace {

using platform::MsgIcon;
using platform::RegistryRoot;

// One row of the hostile table. The rows read the first line of lines as a count of single entries
// and a count of folder groups; a group is a folder line, a file count, that many files, then a
// shortcut line.
struct HostileLog {
    const char* name;
    // Lines after the product name and tag; {D} = installation folder, {G} = program group,
    // {K} = desktop, {S} = system folder, {M} = the machine's root.
    QStringList lines;
    // Files the installation holds (same placeholders) and the lines expected to be refused.
    QStringList installed;
    QStringList refused;
    // Stored as AppSystemDlls; the single-entry count takes in this many system files that have no
    // line of their own.
    int systemFiles = 0;
};

// gtest prints this parameter by its name instead of dumping its bytes in the test output.
void PrintTo(const HostileLog& log, std::ostream* os) {
    *os << log.name;
}

// A log that does not hold together, with the installer store's SysDlls.
struct DamagedLog {
    const char* name;
    QStringList lines;
    int systemFiles = 0;
};

void PrintTo(const DamagedLog& log, std::ostream* os) {
    *os << log.name;
}

class LogTable : public RemovalFixture {
protected:
    // text is taken by value, so the chained replace calls change only this copy, never the
    // caller's string.
    QString Expand(QString text) const {
        return text.replace("{D}", m_folders.install)
            .replace("{G}", Group())
            .replace("{K}", m_folders.desktop)
            .replace("{S}", m_folders.system)
            .replace("{M}", m_machine.Path());
    }
    QStringList Expand(const QStringList& texts) const {
        QStringList out;
        for (const QString& text : texts)
            out.append(Expand(text));
        return out;
    }
};

class HostileLogTest : public LogTable, public ::testing::WithParamInterface<HostileLog> {};

TEST_P(HostileLogTest, NothingOutsideTheInstallationChanges) {
    const HostileLog& log = GetParam();
    // A link inside the installation to the user's home, and one to a user's file.
    QFile::link(Path("home"), Install("out"));
    QFile::link(Path("home/.bashrc"), Install("link.txt"));
    InstallerStore(m_registry).WriteNumber("SysDlls", "AppSystemDlls", log.systemFiles);
    // The temporary folder gets the list of the refused lines.
    const QStringList outside = Without(Machine(), {"opt/App", "tmp"});
    Place(Expand(log.installed));
    // Every log starts with the product name and the tag before the count line.
    WriteLog(QStringList({"App", "Pro"}) + Expand(log.lines));

    // On failure, the texts of any boxes are printed to show why the removal stopped.
    ASSERT_TRUE(StartAndRemove()) << BoxTexts().join("|").toStdString();
    EXPECT_EQ(Without(Machine(), {"opt/App", "tmp"}), outside);
    for (const QString& path : Expand(log.installed))
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(Engine().Refused(), Expand(log.refused));
    if (!log.refused.isEmpty()) {
        // Every refused line is written, each one ending in CR LF, in the same order as Refused().
        EXPECT_EQ(ReadFileBytes(Engine().RefusedList()),
                  (Expand(log.refused).join("\r\n") + "\r\n").toUtf8());
    }
    for (const QString& path : Expand(log.refused))
        EXPECT_TRUE(m_host.statuses.contains(RemovalEngine::RefusedText(path)))
            << path.toStdString();
    // Even with refused lines, the progress position ends equal to its range.
    EXPECT_EQ(m_host.pos, m_host.range) << "the bar ends full";
    EXPECT_TRUE(QFileInfo(Install("out")).isSymLink()) << "the link to a folder is no item";
    // The removal leaves Uninstall.exe in place.
    EXPECT_TRUE(QFileInfo::exists(Install("Uninstall.exe")));
    EXPECT_EQ(Status(), "Uninstalled");
    EXPECT_TRUE(m_boxes.Shown().isEmpty());
}

// In "the system folder" row, "2 1" means two entries and one group. shared.ocx in the system
// folder is refused both as an entry and inside the group, and so is the group's folder. In
// "system files counted but not logged", a count of 3 with two system files leaves 3 - 2 = 1
// logged line, so the log holds together.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostileLogTest,
    ::testing::Values(
        HostileLog{"a home file",
                   {"2 0", "{M}/home/.bashrc", "{D}/a.txt"},
                   {"{D}/a.txt"},
                   {"{M}/home/.bashrc"}},
        HostileLog{"a system file", {"1 0", "{M}/etc/passwd"}, {}, {"{M}/etc/passwd"}},
        HostileLog{"a relative path", {"1 0", "opt/Other.txt"}, {}, {"opt/Other.txt"}},
        HostileLog{"dot dot",
                   {"2 0", "{D}/../Other.txt", "{G}/../mine.desktop"},
                   {},
                   {"{D}/../Other.txt", "{G}/../mine.desktop"}},
        HostileLog{"the installation folder itself", {"2 0", "{D}", "{D}/"}, {}, {"{D}", "{D}/"}},
        HostileLog{"desktop files that are not the installation's",
                   {"5 0", "{K}/notes.txt", "{K}/Mine.desktop/x.desktop", "{K}/Mine.desktop",
                    "{K}/other-app.desktop", "{K}/App.desktop"},
                   {"{K}/App.desktop"},
                   {"{K}/notes.txt", "{K}/Mine.desktop/x.desktop", "{K}/Mine.desktop",
                    "{K}/other-app.desktop"}},
        HostileLog{"the system folder",
                   {"2 1", "{S}/shared.ocx", "{D}/a.txt", "{S}", "1", "{S}/shared.ocx",
                    "{G}/Skins.desktop"},
                   {"{D}/a.txt", "{G}/Skins.desktop"},
                   {"{S}/shared.ocx", "{S}/shared.ocx", "{S}"}},
        HostileLog{"a control character",
                   {"1 0", "{K}/notes.txt" + QString(QChar(0)) + ".desktop"},
                   {},
                   {"{K}/notes.txt" + QString(QChar(0)) + ".desktop"}},
        HostileLog{"through a link", {"1 0", "{D}/out/.bashrc"}, {}, {"{D}/out/.bashrc"}},
        HostileLog{"a link is removed as a link", {"1 0", "{D}/link.txt"}, {}, {}},
        HostileLog{
            "a folder group outside",
            {"0 1", "{M}/home", "2", "{M}/home/.bashrc", "{D}/Skins/a.bmp", "{G}/Skins.desktop"},
            {"{D}/Skins/a.bmp", "{G}/Skins.desktop"},
            {"{M}/home/.bashrc", "{M}/home"}},
        HostileLog{
            "system files counted but not logged", {"3 0", "{D}/a.txt"}, {"{D}/a.txt"}, {}, 2},
        HostileLog{"non-ASCII paths",
                   {"2 0", "{D}/Übersicht.txt", "{M}/home/Überall"},
                   {"{D}/Übersicht.txt"},
                   {"{M}/home/Überall"}}));

// The constructor sets the registration mark, a script file, the uninstall entry and a set of
// installed files and shortcuts, so a removal would have plenty to change.
class DamagedLogTest : public LogTable, public ::testing::WithParamInterface<DamagedLog> {
protected:
    DamagedLogTest() {
        InstallerStore(m_registry).WriteText("Registration", "AppRegistration", "TRUE");
        WriteFileBytes(Install("u.ba_"), "echo u");
        m_registry.WriteString(RegistryRoot::LocalMachine, kUninstallKey, "UninstallString",
                               Install("Uninstall.exe"));
        Place(Expand({"{D}/a.txt", "{D}/b.txt", "{D}/App.exe", "{D}/Skins/a", "{K}/App.desktop",
                      "{G}/App.desktop", "{G}/Skins.desktop"}));
    }
    // Both registry hive files joined with a separator, so one comparison covers both.
    QByteArray Hives() const {
        return ReadFileBytes(RegistryFile("HKEY_CURRENT_USER.reg")) + "|" +
               ReadFileBytes(RegistryFile("HKEY_LOCAL_MACHINE.reg"));
    }
    void WriteDamagedLog() {
        InstallerStore(m_registry).WriteNumber("SysDlls", "AppSystemDlls", GetParam().systemFiles);
        WriteLog(QStringList({"App", "Pro"}) + Expand(GetParam().lines));
    }

    const QString kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";
};

// All or nothing: files, the mark "Installed", the log, the uninstall entry, the scripts and
// Uninstall.exe stay, and no vanish.bat is written.
TEST_P(DamagedLogTest, ChangesNothing) {
    WriteDamagedLog();
    QStringList machine = Machine();
    QByteArray hives = Hives();
    // StartUp refuses the damaged log with one error box and leaves the files, the registry and
    // the "Installed" status exactly as they were.
    EXPECT_FALSE(Engine().StartUp());
    ASSERT_EQ(m_boxes.Shown().size(), 1);
    EXPECT_EQ(m_boxes.Shown()[0].text, "Can't initialize the unintstall wizard.");
    EXPECT_EQ(m_boxes.Shown()[0].caption, "Uninstall App");
    EXPECT_EQ(m_boxes.Shown()[0].icon, MsgIcon::Error);
    EXPECT_EQ(Machine(), machine);
    EXPECT_EQ(Hives(), hives);
    EXPECT_EQ(Status(), "Installed");

    // Damaged while the window waits for the click: the removal stops before the scripts.
    InstallerStore(m_registry).WriteNumber("SysDlls", "AppSystemDlls", 0);
    WriteLog(Expand({"App", "Pro", "1 0", "{D}/a.txt"}));
    // A new engine, so the earlier failed StartUp does not carry over.
    m_engine.reset();
    m_boxes.Clear();
    ASSERT_TRUE(Engine().StartUp());
    WriteDamagedLog();
    machine = Machine();
    hives = Hives();
    EXPECT_FALSE(Engine().RemoveInstallation(m_host));
    EXPECT_EQ(m_boxes.Texts(), QStringList({"Uninnstaller has been corrupted."}));
    EXPECT_EQ(Engine().ExitSteps(), RemovalEngine::kExitNotRemoved);
    EXPECT_FALSE(Engine().RemovalDone());
    EXPECT_EQ(Machine(), machine);
    EXPECT_EQ(Hives(), hives);
    EXPECT_TRUE(m_shell.Starts().isEmpty());
    // No shell command was started and the loop's clock never moved, so the removal stopped before
    // any script was scheduled.
    EXPECT_EQ(m_loop.Now(), 0);
}

// "more items than lines" counts 9 entries but has one line, while "lines beyond the counts"
// counts one entry but has two. The lowest int is written as -2147483647 - 1 because 2147483648
// alone does not fit in an int literal. Huge counts and a count of more than 64 bits must be
// refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Logs, DamagedLogTest,
    ::testing::Values(
        DamagedLog{"cut after its second line", {}}, DamagedLog{"no counts", {""}},
        DamagedLog{"counts that are no numbers", {"x y", "{D}/a.txt"}},
        DamagedLog{"counts with more on the line", {"1 0 2", "{D}/a.txt"}},
        DamagedLog{"a negative count", {"-1 0", "{D}/a.txt"}},
        DamagedLog{"negative counts", {"-5 -3", "{M}/home/.bashrc"}},
        DamagedLog{"a negative folder count", {"1 -1", "{D}/a.txt"}},
        DamagedLog{"more items than lines", {"9 4", "{D}/a.txt"}},
        DamagedLog{"huge counts", {"2147483647 99999999999", "{D}/a.txt", "{M}/home/.bashrc"}},
        DamagedLog{"a count beyond 64 bits", {"99999999999999999999999 0", "{D}/a.txt"}},
        DamagedLog{"a negative system file count", {"2147483647 0", "{D}/a.txt"}, -2147483647 - 1},
        DamagedLog{"more system files than entries", {"1 0", "{D}/a.txt"}, 2},
        DamagedLog{"blank lines in place of items", {"3 2", "", "", "", "", ""}},
        DamagedLog{"an item missing", {"3 0", "{D}/a.txt", "", "{D}/b.txt"}},
        DamagedLog{"lines beyond the counts", {"1 0", "{D}/a.txt", "{D}/b.txt"}},
        DamagedLog{"lines beyond a count of entries alone",
                   {"1", "{D}/a.txt", "{D}/Skins", "0", "{G}/Skins.desktop"}},
        DamagedLog{"a folder group shorter than its count",
                   {"0 1", "{D}/Skins", "7", "{D}/Skins/a"}},
        DamagedLog{"a folder group without its shortcut", {"0 1", "{D}/Skins", "1", "{D}/Skins/a"}},
        DamagedLog{"a folder group file count that is no number",
                   {"0 1", "{D}/Skins", "one", "{D}/Skins/a", "{G}/Skins.desktop"}},
        DamagedLog{"a folder group without its folder",
                   {"1 1", "{D}/a.txt", "", "0", "{G}/Skins.desktop"}},
        DamagedLog{"a folder group missing",
                   {"1 2", "{D}/a.txt", "{D}/Skins", "0", "{G}/Skins.desktop"}}));

// A desktop entry goes only when it is a regular file directly on the desktop that leads into
// the installation folder; it is read, never run, and nothing else on the desktop changes.
TEST_F(LogTable, OnTheDesktopOnlyEntriesThatLeadIntoTheInstallationGo) {
    // The same link to the home folder, used by the through-a-link entry.
    QFile::link(Path("home"), Install("out"));
    // Builds one entry with platform::DesktopEntryText for the given target; a folder entry is
    // built with an empty fourth field instead of "/".
    const auto entry = [](const QString& target, bool folder = false) {
        return platform::DesktopEntryText({"Entry", "", target, folder ? QString() : "/", folder});
    };
    const QByteArray good = entry(Install("App.exe"));
    // Quotes, a dollar sign, backticks, a backslash and a percent sign in the program's name check
    // that Exec is parsed by its quoting, and the file is made executable so only that parsing
    // decides.
    const QString odd = Install("My \"$App\" `x` \\ 100% .exe");
    WriteFileBytes(odd, "#!/bin/sh\n");
    QFile::setPermissions(odd, QFile::permissions(odd) | QFile::ExeOwner);
    // The five entries that must go, among them a hand-written one with CR LF line ends, a
    // comment, spaces around '=', a localized Name and an argument after a program inside the
    // installation.
    const QMap<QString, QByteArray> ours{
        {"program.desktop", good},
        {"readme.desktop", entry(Install("readme.txt"))},
        {"folder.desktop", entry(Install("Skins and more"), true)},
        {"odd.desktop", entry(odd)},
        {"by-hand.desktop", "# made by hand\r\n\r\n[Desktop Entry]\r\nType = Application\r\n"
                            "Name[de]=App\r\nExec = " +
                                Install("App.exe").toUtf8() + " --full\r\n"},
    };
    // Each entry here must stay, each for one reason: another product's program, dot dot, a
    // relative Exec, a user file, an installation file only as an argument, two files, a field
    // code, an unclosed quote, no Type, a Link type, the home folder, a second Exec, an action
    // with its own Exec, a path through a link, a size over kMaxDesktopEntryBytes, and an entry
    // already on the desktop.
    const QMap<QString, QByteArray> others{
        {"another-product.desktop", entry(Path("opt/AppOther/run"))},
        {"dot-dot.desktop", entry(Install("../Other.txt"))},
        {"relative.desktop", "[Desktop Entry]\nType=Application\nExec=App.exe\n"},
        {"opens-a-user-file.desktop", entry(Path("home/.bashrc"))},
        {"argument.desktop", "[Desktop Entry]\nType=Application\nExec=/usr/bin/gimp \"" +
                                 Install("a.png").toUtf8() + "\"\n"},
        {"two-files.desktop", "[Desktop Entry]\nType=Application\nExec=xdg-open \"" +
                                  Install("a").toUtf8() + "\" \"" + Install("b").toUtf8() + "\"\n"},
        {"field-code.desktop",
         "[Desktop Entry]\nType=Application\nExec=" + Install("App%f.exe").toUtf8() + "\n"},
        {"unclosed.desktop",
         "[Desktop Entry]\nType=Application\nExec=\"" + Install("App.exe").toUtf8() + "\n"},
        {"no-type.desktop", "[Desktop Entry]\nExec=" + Install("App.exe").toUtf8() + "\n"},
        {"web.desktop",
         "[Desktop Entry]\nType=Link\nURL=http://localhost" + Install("App.exe").toUtf8() + "\n"},
        {"home.desktop", entry(Path("home"), true)},
        {"exec-twice.desktop", good + "Exec=/bin/rm\n"},
        {"an-action.desktop", good + "[Desktop Action wipe]\nName=Wipe\nExec=/bin/rm\n"},
        {"through-a-link.desktop", entry(Install("out/.bashrc"))},
        {"huge.desktop", good + "# " + QByteArray(RemovalScope::kMaxDesktopEntryBytes, 'x') + "\n"},
        {"other-app.desktop", ReadFileBytes(Path("Desktop/other-app.desktop"))},
    };
    QStringList lines;
    // Entries of ours first, then the others, each in QMap key order, so the refused lines are
    // exactly the tail of lines after the first ours.size() items.
    for (const auto* entries : {&ours, &others})
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            WriteFileBytes(Path("Desktop/" + it.key()), it.value());
            lines.append(Path("Desktop/" + it.key()));
        }
    // A link to an entry of ours, and a FIFO that would block whoever read it.
    WriteFileBytes(Path("home/ours.desktop"), good);
    QFile::link(Path("home/ours.desktop"), Path("Desktop/link.desktop"));
    // Opening a FIFO to read blocks until something writes to it, so the entry must be judged by
    // its file type without being read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("Desktop/fifo.desktop")).constData(), 0600), 0);
    lines << Path("Desktop/link.desktop") << Path("Desktop/fifo.desktop");
    // One count line naming every desktop path as a single entry, with no folder groups.
    WriteLog(QStringList({"App", "Pro", QString("%1 0").arg(lines.size())}) + lines);

    ASSERT_TRUE(StartAndRemove()) << BoxTexts().join("|").toStdString();
    for (auto it = ours.begin(); it != ours.end(); ++it)
        EXPECT_FALSE(QFileInfo::exists(Path("Desktop/" + it.key()))) << it.key().toStdString();
    for (auto it = others.begin(); it != others.end(); ++it)
        EXPECT_EQ(ReadFileBytes(Path("Desktop/" + it.key())), it.value()) << it.key().toStdString();
    EXPECT_TRUE(QFileInfo(Path("Desktop/link.desktop")).isSymLink());
    EXPECT_TRUE(QFileInfo(Path("Desktop/fifo.desktop")).exists());
    EXPECT_EQ(ReadFileBytes(Path("home/ours.desktop")), good);
    // Refused holds, in log order, every kept entry plus the link and the FIFO.
    EXPECT_EQ(Engine().Refused(), lines.mid(ours.size()));
}

} // namespace
