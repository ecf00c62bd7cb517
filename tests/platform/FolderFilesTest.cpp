/*
 * Checks that platform::FileNames lists regular files in a folder, hidden and non-ASCII names
 * included, and links that resolve to regular files. Broken links, subfolders with file-like names
 * and FIFOs are skipped, since opening a FIFO could block a reader. A missing folder gives an
 * empty list.
 */
#include "platform/FolderFiles.h"

#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(FolderFiles, ListsRegularFilesAndLinksToThemButNothingThatCouldBlockAReader) {
    SandboxDir dir;
    WriteFileBytes(dir.File("Pat1.bmp"), "x");
    WriteFileBytes(dir.File(".hidden.bmp"), "x");
    WriteFileBytes(dir.File("Grüße 2.bmp"), "x");
    ASSERT_TRUE(QFile::link(dir.File("Pat1.bmp"), dir.File("linked.bmp")));
    ASSERT_TRUE(QFile::link(dir.File("gone.bmp"), dir.File("broken.bmp")));
    ASSERT_TRUE(QDir().mkpath(dir.File("Sub.bmp")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.File("pipe.bmp")).constData(), 0600), 0);

    QStringList names = platform::FileNames(dir.Path());
    // Sorted first, because the listing order is not fixed.
    names.sort();
    EXPECT_EQ(names, QStringList({".hidden.bmp", "Grüße 2.bmp", "Pat1.bmp", "linked.bmp"}));
    EXPECT_TRUE(platform::FileNames(dir.File("missing")).isEmpty());
}
