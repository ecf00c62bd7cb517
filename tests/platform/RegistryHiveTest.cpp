/*
 * Tests RegistryHive, an in-memory tree of keys under one root that serialises to and parses from
 * registry export text. Keys and value names match without regard to case but keep their first
 * spelling. Every parent key gets its own header. Values of types other than string and dword are
 * carried as raw lines tied to their name. Parsing keeps what it can of damaged input and lists
 * each problem. Serialise and Parse round-trip the same text.
 */
#include "platform/RegistryHive.h"

#include <gtest/gtest.h>

using platform::RegistryHive;
using platform::RegistryRoot;
using platform::RegistryValue;

namespace {

constexpr const char* kSettings = "Software\\Kestrano\\ORVANIMAGER\\Settings";

QByteArray Text(const RegistryHive& hive) {
    return hive.Serialise();
}

} // namespace

// SetValue creates each missing parent key, so the export has one header per level, each followed
// by a blank line. A dword is written as eight hex digits, so 17 becomes 00000011. An empty hive
// gives only the version line and a blank line.
TEST(RegistryHive, SerialisesInExportFormatWithEveryParentKey) {
    RegistryHive hive(RegistryRoot::CurrentUser);
    hive.SetValue(kSettings, RegistryValue::String("IPAddress", "192.168.0.5"));
    hive.SetValue(kSettings, RegistryValue::Dword("Count", 17));
    EXPECT_EQ(Text(hive), "Windows Registry Editor Version 5.00\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software]\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software\\Kestrano]\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software\\Kestrano\\ORVANIMAGER]\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\Software\\Kestrano\\ORVANIMAGER\\Settings]\n"
                          "\"IPAddress\"=\"192.168.0.5\"\n"
                          "\"Count\"=dword:00000011\n"
                          "\n");
    EXPECT_EQ(Text(RegistryHive(RegistryRoot::Users)), "Windows Registry Editor Version 5.00\n\n");
}

TEST(RegistryHive, EscapesBackslashesAndQuotesBothWays) {
    RegistryHive hive(RegistryRoot::LocalMachine);
    const QString tricky = "C:\\Program Files\\\"x\" \\\\ end\\";
    hive.SetValue("Software\\X", RegistryValue::String("Na\"me\\", tricky));
    // An empty name is the key's default value and is written as @.
    hive.SetValue("Software\\X", RegistryValue::String("", "default"));
    const QByteArray text = Text(hive);
    EXPECT_TRUE(
        text.contains("\"Na\\\"me\\\\\"=\"C:\\\\Program Files\\\\\\\"x\\\" \\\\\\\\ end\\\\\"\n"));
    EXPECT_TRUE(text.contains("\n@=\"default\"\n"));

    QStringList problems;
    const RegistryHive back = RegistryHive::Parse(RegistryRoot::LocalMachine, text, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_EQ(back.Value("Software\\X", "Na\"me\\")->text, tricky);
    EXPECT_EQ(back.Value("Software\\X", "")->text, "default");
    // Serialising the parsed hive gives the same bytes, so nothing is lost or reordered.
    EXPECT_EQ(Text(back), text);
}

// The same content is tried as LF UTF-8, as CRLF with a UTF-8 byte-order mark, and as UTF-16LE.
// All three must parse alike. The upper-case DWORD keyword is accepted, and the lookup of "n"
// finds "N".
TEST(RegistryHive, ReadsCrLfUtf8BomAndUtf16LikeLf) {
    const QString lf = QString::fromUtf8("Windows Registry Editor Version 5.00\n\n"
                                         "[HKEY_CURRENT_USER\\Software\\\u00c5se]\n"
                                         "\"Name\"=\"Gr\u00fc\u00dfe\"\n"
                                         "\"N\"=DWORD:FFFFFFFF\n\n");
    QString crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray utf16("\xff\xfe", 2);
    // Little-endian UTF-16 is built by hand: the low byte and then the high byte of each code
    // unit, after the FF FE mark.
    for (QChar c : crlf)
        utf16.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    for (const QByteArray& data : {lf.toUtf8(), "\xef\xbb\xbf" + crlf.toUtf8(), utf16}) {
        QStringList problems;
        const RegistryHive hive = RegistryHive::Parse(RegistryRoot::CurrentUser, data, &problems);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        EXPECT_EQ(hive.Value(QString::fromUtf8("Software\\\u00c5se"), "Name")->text,
                  QString::fromUtf8("Gr\u00fc\u00dfe"));
        EXPECT_EQ(hive.Value(QString::fromUtf8("Software\\\u00c5se"), "n")->number, 0xffffffffu);
    }
}

// The version header is missing. "Long" has nine hex digits, too many for a dword. A key under
// another root and an unclosed key header are refused, and the values after them ("Lost",
// "Orphan") are dropped without counting as problems of their own. D is kept, but its broken value
// is not.
TEST(RegistryHive, KeepsWhatCanBeReadOfADamagedFile) {
    const QByteArray data = "[HKEY_CURRENT_USER\\Software\\A]\n"
                            "\"Good\"=\"1\"\n"
                            "\"Bad\"=hex:01,02\n"
                            "garbage\n"
                            "\"Also\"=dword:0000000a\n"
                            "\"Trail\"=\"x\" junk\n"
                            "\"Long\"=dword:123456789\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\B]\n"
                            "\"Lost\"=\"y\"\n"
                            "[HKEY_CURRENT_USER\\Software\\C\n"
                            "\"Orphan\"=\"z\"\n"
                            "[HKEY_CURRENT_USER\\Software\\D]\n"
                            "\"Open=\"w\n";
    QStringList problems;
    const RegistryHive hive = RegistryHive::Parse(RegistryRoot::CurrentUser, data, &problems);
    // Header, garbage, Trail, Long, the foreign key, the broken key, Open; Bad is of a
    // type this class keeps without reading it.
    EXPECT_EQ(problems.size(), 7) << problems.join('\n').toStdString();
    EXPECT_EQ(hive.Values("Software\\A"), (QList<RegistryValue>{RegistryValue::String("Good", "1"),
                                                                RegistryValue::Dword("Also", 10)}));
    EXPECT_EQ(hive.SubKeys("Software"), (QStringList{"A", "D"}));
    EXPECT_TRUE(hive.Values("Software\\D").isEmpty());
}

// Paths also ignore leading and trailing backslashes. The second SetValue replaces the first,
// because Path and PATH are one name, yet the stored name stays "Path" while the value becomes the
// dword 2.
TEST(RegistryHive, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    RegistryHive hive(RegistryRoot::CurrentUser);
    hive.SetValue("Software\\Brisk_Installer\\Setup", RegistryValue::String("Path", "a"));
    hive.SetValue("SOFTWARE\\brisk_installer\\SETUP\\", RegistryValue::Dword("PATH", 2));
    EXPECT_EQ(hive.Values("software\\BRISK_INSTALLER\\setup"),
              QList<RegistryValue>{RegistryValue::Dword("Path", 2)});
    EXPECT_EQ(hive.SubKeys("\\software\\"), QStringList{"Brisk_Installer"});
}

// DeleteKey removes A and everything below it, matching case-insensitively. It leaves siblings
// whose names merely begin with A, such as "A B" and "AB". Deleting again, or passing the empty
// path, returns false.
TEST(RegistryHive, DeletesAKeyWithItsSubKeysOnly) {
    RegistryHive hive(RegistryRoot::LocalMachine);
    for (const char* key : {"Software\\A\\X\\Y", "Software\\A B", "Software\\AB", "Software\\B"})
        hive.CreateKey(key);
    hive.SetValue("Software\\A", RegistryValue::String("v", "1"));

    EXPECT_EQ(hive.SubKeys("Software"), (QStringList{"A", "A B", "AB", "B"}));
    EXPECT_TRUE(hive.DeleteKey("software\\a"));
    EXPECT_FALSE(hive.HasKey("Software\\A\\X"));
    EXPECT_FALSE(hive.Value("Software\\A", "v"));
    EXPECT_EQ(hive.SubKeys("Software"), (QStringList{"A B", "AB", "B"}));
    EXPECT_FALSE(hive.DeleteKey("Software\\A"));
    EXPECT_FALSE(hive.DeleteKey(""));
}

// Headers come out depth-first, with a key's children right after it and siblings compared
// ignoring case. So the order is a, a\z, A B, b, whatever the creation order.
TEST(RegistryHive, KeysAreKeptInTreeOrder) {
    RegistryHive hive(RegistryRoot::ClassesRoot);
    hive.CreateKey("b");
    hive.CreateKey("A B");
    hive.CreateKey("a\\z");
    const QByteArray text = Text(hive);
    const QList<QByteArray> order{"[HKEY_CLASSES_ROOT\\a]", "[HKEY_CLASSES_ROOT\\a\\z]",
                                  "[HKEY_CLASSES_ROOT\\A B]", "[HKEY_CLASSES_ROOT\\b]"};
    qsizetype at = 0;
    for (const QByteArray& header : order) {
        // Each header is searched from where the previous one was found; a header that is missing
        // or earlier gives -1 or a smaller index and fails the assert.
        const qsizetype next = text.indexOf(header, at);
        ASSERT_GE(next, at) << header.toStdString() << "\n" << text.toStdString();
        at = next;
    }
}

// Value names match ignoring case. Deleting from a missing key returns false rather than creating
// it.
TEST(RegistryHive, DeletesValuesByName) {
    RegistryHive hive(RegistryRoot::CurrentConfig);
    hive.SetValue("K", RegistryValue::Dword("a", 1));
    hive.SetValue("K", RegistryValue::Dword("b", 2));
    EXPECT_TRUE(hive.DeleteValue("K", "A"));
    EXPECT_FALSE(hive.DeleteValue("K", "a"));
    EXPECT_FALSE(hive.DeleteValue("Missing", "b"));
    EXPECT_EQ(hive.Values("K"), QList<RegistryValue>{RegistryValue::Dword("b", 2)});
}

// A binary value with a continuation line, a hex value cut off mid-continuation and a qword are
// not problems. They stay out of Values and Value but remain bound to their name and key, so
// serialising writes them back unchanged. Deleting "BIN" removes Bin's raw lines, and deleting K
// drops the qword in its subkey too.
TEST(RegistryHive, ValuesOfOtherTypesGoWithTheirNameOrKey) {
    const QByteArray data = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\K]\n"
                            "\"Bin\"=hex:01,\\\n"
                            "  02\n"
                            "\"S\"=\"x\"\n"
                            "\"Cut\"=hex:03,\\\n"
                            "[HKEY_CURRENT_USER\\K\\Sub]\n"
                            "\"Q\"=qword:01\n";
    QStringList problems;
    RegistryHive hive = RegistryHive::Parse(RegistryRoot::CurrentUser, data, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_EQ(hive.Values("K"), QList<RegistryValue>{RegistryValue::String("S", "x")});
    EXPECT_FALSE(hive.Value("K\\Sub", "Q"));

    EXPECT_TRUE(hive.DeleteValue("K", "BIN"));
    EXPECT_FALSE(hive.DeleteValue("K", "Bin"));
    EXPECT_EQ(Text(hive), "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\K]\n"
                          "\"S\"=\"x\"\n"
                          "\"Cut\"=hex:03,\\\n"
                          "\n"
                          "[HKEY_CURRENT_USER\\K\\Sub]\n"
                          "\"Q\"=qword:01\n"
                          "\n");
    EXPECT_TRUE(hive.DeleteKey("k"));
    EXPECT_EQ(Text(hive), "Windows Registry Editor Version 5.00\n\n");
}
