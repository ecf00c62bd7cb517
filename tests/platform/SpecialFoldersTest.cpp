/*
 * Checks that each special-folder query resolves inside the sandbox set up through the
 * environment: XDG_DATA_HOME, HOME and TMPDIR are read back and compared with what the platform
 * layer returns.
 */
#include "platform/SpecialFolders.h"

#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(SpecialFolders, MapOntoTheSandboxedUserFolders) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString home = qEnvironmentVariable("HOME");
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(platform::ProgramsMenuFolder(), data + "/applications");
    EXPECT_EQ(platform::SystemFolder(), data + "/orvan/system");
    EXPECT_EQ(platform::UserDataFolder(), data + "/orvan");
    EXPECT_EQ(platform::TempFolder(), qEnvironmentVariable("TMPDIR"));
    EXPECT_TRUE(platform::DesktopFolder().startsWith(home + "/"));
    // Where programs are installed depends on the effective user: root gets /opt, anyone else the
    // .local/opt folder under HOME.
    EXPECT_EQ(platform::ProgramFilesFolder(), geteuid() == 0 ? "/opt" : home + "/.local/opt");
}
