/*
 * Checks that SettingsStore keeps text and integer entries in the current user's registry section
 * under their own names and types. It also checks that a new store reads what another one wrote,
 * that absent or wrongly typed entries give the fallback, and how the download speed is parsed
 * from stored text.
 */
#include "imager/core/SettingsStore.h"

#include "platform/Registry.h"
#include "tests/core/CoreSandbox.h"

using SettingsStoreTest = CoreSandbox;

TEST_F(SettingsStoreTest, KeepsEntriesInTheProgramsSectionWithTheirTypes) {
    SettingsStore settings;
    settings.WriteText(SettingsStore::kIpAddress, "192.168.1.20");
    settings.WriteInt(SettingsStore::kToPcType, 1);

    // The raw values are read back through platform::Registry, so the test proves the storage
    // type: text is stored as a string and integers as a DWORD.
    const platform::Registry registry;
    const QString section = "Software\\Kestrano\\ORVANIMAGER\\Settings";
    EXPECT_EQ(registry.ReadString(platform::RegistryRoot::CurrentUser, section, "IPAddress"),
              "192.168.1.20");
    EXPECT_EQ(registry.ReadDword(platform::RegistryRoot::CurrentUser, section, "ToPCType"), 1u);
    EXPECT_EQ(SettingsStore().ReadText(SettingsStore::kIpAddress), "192.168.1.20");
    // The stored DWORD wins over the fallback 7, so the entry really exists rather than
    // defaulting.
    EXPECT_EQ(SettingsStore().ReadInt(SettingsStore::kToPcType, 7), 1u);
}

TEST_F(SettingsStoreTest, MissingOrMistypedEntriesReadAsTheFallback) {
    SettingsStore settings;
    EXPECT_EQ(settings.ReadText(SettingsStore::kFirstTime, "0"), "0");
    EXPECT_EQ(settings.ReadInt(SettingsStore::kToPcType), 0u);
    settings.WriteInt(SettingsStore::kCurPatId, 3);
    // Text is written under an entry that is read as an integer, so the integer read below must
    // give the fallback rather than parse the text.
    settings.WriteText(SettingsStore::kToPcType, "1");
    EXPECT_EQ(settings.ReadText(SettingsStore::kCurPatId, "Guest"), "Guest");
    EXPECT_EQ(settings.ReadInt(SettingsStore::kToPcType, 0), 0u);
}

TEST_F(SettingsStoreTest, DownloadSpeedReadsTheLeadingNumberAndOneWhenEmpty) {
    SettingsStore settings;
    EXPECT_EQ(settings.DownloadSpeed(), 1);
    // Each case pairs stored text with the expected speed: leading digits after spaces are taken
    // (" 8x" gives 8), empty text gives 1, and text without digits gives 0.
    const std::pair<const char*, int> cases[] = {{"16", 16}, {"", 1}, {" 8x", 8}, {"abc", 0}};
    for (const auto& [text, speed] : cases) {
        settings.WriteText(SettingsStore::kDownloadSpeed, text);
        EXPECT_EQ(settings.DownloadSpeed(), speed) << text;
    }
}
