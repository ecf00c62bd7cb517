// The hostile-log table: a log anyone may have edited. Whatever a line names, nothing outside
// the installation's places changes, the removal ends cleanly and every refused line is listed.
#include "tests/uninstall/RemovalFixture.h"

namespace {

struct HostileLog {
    const char* name;
    // Lines after the product name and tag; {D} = installation folder, {G} = program group,
    // {K} = desktop, {M} = the machine's root.
    QStringList lines;
    // Files the installation holds (same placeholders) and the lines expected to be refused.
    QStringList installed;
    QStringList refused;
    int systemFiles = 0;
};

void PrintTo(const HostileLog& log, std::ostream* os) {
    *os << log.name;
}

class HostileLogTest : public RemovalFixture, public ::testing::WithParamInterface<HostileLog> {
protected:
    QString Expand(QString text) const {
        return text.replace("{D}", m_folders.install)
            .replace("{G}", Group())
            .replace("{K}", m_folders.desktop)
            .replace("{M}", m_machine.Path());
    }
    QStringList Expand(const QStringList& texts) const {
        QStringList out;
        for (const QString& text : texts)
            out.append(Expand(text));
        return out;
    }
};

TEST_P(HostileLogTest, NothingOutsideTheInstallationChanges) {
    const HostileLog& log = GetParam();
    // A link inside the installation to the user's home, and one to a user's file.
    QFile::link(Path("home"), Install("out"));
    QFile::link(Path("home/.bashrc"), Install("link.txt"));
    InstallerStore(m_registry).WriteNumber("SysDlls", "AppSystemDlls", log.systemFiles);
    const QStringList outside = Without(Machine(), {"opt/App"});
    Place(Expand(log.installed));
    WriteLog(QStringList({"App", "Pro"}) + Expand(log.lines));

    ASSERT_TRUE(StartAndRemove()) << BoxTexts().join("|").toStdString();
    EXPECT_EQ(Without(Machine(), {"opt/App"}), outside);
    for (const QString& path : Expand(log.installed))
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(Engine().Refused(), Expand(log.refused));
    for (const QString& path : Expand(log.refused))
        EXPECT_TRUE(m_host.statuses.contains(RemovalEngine::RefusedText(path)))
            << path.toStdString();
    EXPECT_EQ(m_host.pos, m_host.range) << "the bar ends full";
    EXPECT_TRUE(QFileInfo(Install("out")).isSymLink()) << "the link to a folder is no item";
    EXPECT_TRUE(QFileInfo::exists(Install("Uninstall.exe")));
    EXPECT_EQ(Status(), "Uninstalled");
    EXPECT_TRUE(m_boxes.Shown().isEmpty());
}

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
        HostileLog{"a desktop file that is no desktop entry",
                   {"3 0", "{K}/notes.txt", "{K}/Mine.desktop/x.desktop", "{K}/App.desktop"},
                   {"{K}/App.desktop"},
                   {"{K}/notes.txt", "{K}/Mine.desktop/x.desktop"}},
        HostileLog{"through a link", {"1 0", "{D}/out/.bashrc"}, {}, {"{D}/out/.bashrc"}},
        HostileLog{"a link is removed as a link", {"1 0", "{D}/link.txt"}, {}, {}},
        HostileLog{
            "a folder group outside",
            {"0 1", "{M}/home", "2", "{M}/home/.bashrc", "{D}/Skins/a.bmp", "{G}/Skins.desktop"},
            {"{D}/Skins/a.bmp", "{G}/Skins.desktop"},
            {"{M}/home/.bashrc", "{M}/home"}},
        HostileLog{"a log shorter than its counts", {"9 4", "{D}/a.txt"}, {"{D}/a.txt"}, {}},
        HostileLog{"a folder group shorter than its count",
                   {"0 1", "{D}/Skins", "7", "{D}/Skins/a"},
                   {"{D}/Skins/a"},
                   {}},
        HostileLog{"counts that are no numbers", {"x y", "{M}/home/.bashrc", "{D}/a.txt"}, {}, {}},
        HostileLog{"negative counts", {"-5 -3", "{M}/home/.bashrc"}, {}, {}},
        HostileLog{"huge counts",
                   {"2147483647 99999999999", "{D}/a.txt", "{M}/home/.bashrc"},
                   {"{D}/a.txt"},
                   {"{M}/home/.bashrc"}},
        HostileLog{"a negative system file count",
                   {"2147483647 0", "{D}/a.txt"},
                   {"{D}/a.txt"},
                   {},
                   -2147483647 - 1},
        HostileLog{"non-ASCII paths",
                   {"2 0", "{D}/Übersicht.txt", "{M}/home/Überall"},
                   {"{D}/Übersicht.txt"},
                   {"{M}/home/Überall"}}));

// An empty log and a log of blank lines end in a message or a removal of nothing.
TEST_F(RemovalFixture, EmptyAndBlankLogsDeleteNothing) {
    WriteFileBytes(Install("uninstall.log"), "App\r\nPro\r\n3 2\r\n\r\n\r\n\r\n\r\n\r\n");
    const QStringList outside = Without(Machine(), {"opt/App"});
    ASSERT_TRUE(StartAndRemove());
    EXPECT_EQ(Without(Machine(), {"opt/App"}), outside);
    EXPECT_TRUE(Engine().Refused().isEmpty()) << "a blank line names nothing";
    EXPECT_TRUE(QFileInfo::exists(Install("Uninstall.exe")));
}

} // namespace
