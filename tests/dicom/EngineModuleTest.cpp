#include "imager/dicom/DicomEngine.h"
#include "tests/dicom/DicomFixture.h"
#include "tests/support/StorescpProcess.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using EngineModuleTest = DicomFixture;

// What the process writes to standard error while `work` runs.
QByteArray StandardErrorOf(const std::function<void()>& work) {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    work();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    return ReadFileBytes(file.fileName());
}

// The window's DICOM work runs through the module the build puts beside the program, and
// DCMTK's own log stays off the window's standard error: the results say what matters.
TEST_F(EngineModuleTest, TheBuiltModuleExportsThroughItsEngineWithoutLogLines) {
    QString error;
    const dicom::Engine* engine = dicom::LoadEngineModule(ORVAN_DICOM_MODULE_PATH, error);
    ASSERT_NE(engine, nullptr) << error.toStdString();
    const QString out = Folder("stick");
    const QStringList files = WriteThreeImages();
    dicom::PacsAddress nowhere;
    nowhere.host = "127.0.0.1";
    nowhere.port = StorescpProcess::FreePort();
    nowhere.archiveAeTitle = "NOBODY";
    dicom::Outcome outcome;
    const QByteArray logged = StandardErrorOf([&] {
        outcome = engine->ExportImages(files, "Anna", out, true);
        // A second export adds to the DICOMDIR; the echo finds nobody.
        engine->ExportImages(files, "Anna", out, true);
        EXPECT_FALSE(engine->EchoArchive(nowhere).ok);
    });
    EXPECT_TRUE(outcome.AllDone()) << outcome.Summary("").toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + "/DICOMDIR"));
    EXPECT_EQ(logged, QByteArray());
}

TEST_F(EngineModuleTest, AMissingFileOrAnotherLibraryIsNoEngine) {
    for (const QString& path : {Folder("nowhere") + "/OrvanDicom.so", QString(ORVAN_SIM_PATH)}) {
        QString error;
        EXPECT_EQ(dicom::LoadEngineModule(path, error), nullptr) << path.toStdString();
        EXPECT_TRUE(error.startsWith("DICOM is not available: ")) << error.toStdString();
    }
    // A missing file is named as the program looked for it.
    QString error;
    const QString missing = Folder("nowhere") + "/OrvanDicom.so";
    dicom::LoadEngineModule(missing, error);
    EXPECT_EQ(error, "DICOM is not available: the file " + missing + " is missing.");
}

} // namespace
