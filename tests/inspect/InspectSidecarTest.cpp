/*
 * Tests inspect_sidecar, which keeps an InspectState in a hidden file beside a picture. A write
 * and read round trip leaves the picture's bytes untouched, and writing the default state removes
 * the file. Content that is empty, garbage, truncated, oversized, out of range or of the wrong
 * types reads as the default state. The last test checks that no sidecar name, with the picture
 * name's dot written as %2E, is ever taken for a picture by PatientStore.
 */
#include "imager/inspect/InspectSidecar.h"

#include "imager/core/PatientStore.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

InspectState Changed() {
    InspectState state;
    state.windowLevel.Set(120, 90);
    state.windowLevel.SetInverted(true);
    state.quarterTurns = 3;
    state.flipped = true;
    state.measurements = {QLineF(1, 2, 300.5, 4), QLineF(0, 0, 10, 10)};
    return state;
}

} // namespace

TEST(InspectSidecarTest, KeepsTheStateBesideThePictureAndLeavesThePictureAlone) {
    SandboxDir folder;
    const QString picture = folder.File("P1.bmp");
    WriteFileBytes(picture, "BM picture bytes");
    // No sidecar exists yet, so Read gives the default state.
    EXPECT_EQ(inspect_sidecar::Read(picture), InspectState());

    QString error;
    ASSERT_TRUE(inspect_sidecar::Write(picture, Changed(), &error)) << error.toStdString();
    EXPECT_EQ(inspect_sidecar::Read(picture), Changed());
    EXPECT_EQ(ReadFileBytes(picture), "BM picture bytes");
    // The dot of "P1.bmp" is written as %2E, so the sidecar name no longer ends in .bmp.
    EXPECT_EQ(QFileInfo(inspect_sidecar::PathFor(picture)).fileName(), ".inspect-P1%2Ebmp");

    // Back to the defaults: nothing is kept.
    ASSERT_TRUE(inspect_sidecar::Write(picture, InspectState(), &error));
    EXPECT_FALSE(QFile::exists(inspect_sidecar::PathFor(picture)));
}

TEST(InspectSidecarTest, BrokenOrHugeFilesReadAsDefaults) {
    SandboxDir folder;
    const QString picture = folder.File("P2.bmp");
    QByteArray valid = inspect_sidecar::Encode(Changed());
    QByteArray huge = valid;
    // Inserting kMaxBytes spaces leaves the content otherwise as it was but pushes its size past
    // kMaxBytes, so the refusal can come only from the size.
    huge.insert(1, QByteArray(inspect_sidecar::kMaxBytes, ' '));
    QByteArray outOfRange = valid;
    // Seven quarter turns are refused, while the valid encoding's 3 is accepted.
    outOfRange.replace("\"quarterTurns\": 3", "\"quarterTurns\": 7");
    QByteArray truncated = valid.left(valid.size() / 2);
    const QByteArray cases[] = {"",
                                "\xff\xfe\x00garbage",
                                truncated,
                                huge,
                                outOfRange,
                                R"({"width":"wide","level":1,"invert":false,"quarterTurns":0,
                                    "flipped":false,"measurements":[]})",
                                R"({"width":10,"level":1,"invert":false,"quarterTurns":0,
                                    "flipped":false,"measurements":[[1,2,3]]})",
                                "[1,2,3]"};
    // Confirms that the replace found the exact text Encode writes; otherwise the out-of-range
    // case would only repeat the valid one.
    ASSERT_NE(outOfRange, valid);
    for (const QByteArray& bytes : cases) {
        WriteFileBytes(inspect_sidecar::PathFor(picture), bytes);
        // Each case overwrites the same sidecar path, so each one is read on its own.
        EXPECT_EQ(inspect_sidecar::Read(picture), InspectState()) << bytes.left(80).data();
    }
}

TEST(InspectSidecarTest, NoPictureRuleListsTheSidecar) {
    SandboxDir folder;
    // Names that hold the picture texts anywhere, in either case.
    const QString names[] = {"P1.bmp", "bmp.BMP", "x.JPG.gif", "a%2Eb.jpg", ".hidden.GIF"};
    QString error;
    for (const QString& name : names) {
        WriteFileBytes(folder.File(name), "BM");
        ASSERT_TRUE(inspect_sidecar::Write(folder.File(name), Changed(), &error));
        const QString sidecar = QFileInfo(inspect_sidecar::PathFor(folder.File(name))).fileName();
        EXPECT_FALSE(PatientStore::IsImageFile(sidecar)) << sidecar.toStdString();
    }
    // All five pictures are listed, and the loop below checks that no sidecar is among them.
    EXPECT_EQ(PatientStore::ImageFiles(folder.Path()).size(), std::size(names));
    for (const QString& file : PatientStore::ImageFiles(folder.Path()))
        EXPECT_FALSE(QFileInfo(file).fileName().startsWith(".inspect-")) << file.toStdString();
}
