#include "imager/dicom/DicomEngine.h"
#include "tests/dicom/DicomFixture.h"

#include <QFileInfo>

namespace {

using EngineModuleTest = DicomFixture;

// The window's DICOM work runs through the module the build puts beside the program.
TEST_F(EngineModuleTest, TheBuiltModuleExportsThroughItsEngine) {
    QString error;
    const dicom::Engine* engine = dicom::LoadEngineModule(ORVAN_DICOM_MODULE_PATH, error);
    ASSERT_NE(engine, nullptr) << error.toStdString();
    const QString out = Folder("stick");
    const dicom::Outcome outcome = engine->ExportImages(WriteThreeImages(), "Anna", out, true);
    EXPECT_TRUE(outcome.AllDone()) << outcome.Summary("").toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + "/DICOMDIR"));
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
