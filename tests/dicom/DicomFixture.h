#pragma once

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"
#include "imager/ui/BitmapFiles.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SandboxDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

// A patient folder of device image files in a fresh sandbox, and DCMTK's reading of what
// comes out.
class DicomFixture : public ::testing::Test {
public:
    QString Root() const { return m_sandbox.File("OrvanImages"); }
    QString Folder(const QString& name) const {
        const QString path = m_sandbox.File(name);
        QDir().mkpath(path);
        return path;
    }
    QString PatientFolder() const { return Folder("OrvanImages/Anna"); }

    // A device image file whose pixels depend on `seed`, so that no two are alike.
    QString WriteDeviceImage(const QString& name, int seed) const {
        QByteArray raster(bitmap::kRasterBytes, '\0');
        for (int i = 0; i < raster.size(); ++i)
            raster[i] =
                char((i / bitmap::kRasterWidth + 3 * (i % bitmap::kRasterWidth) + seed) & 0xff);
        const QString path = PatientFolder() + "/" + name;
        EXPECT_TRUE(bitmap::WriteDeviceImageFile(path, raster));
        return path;
    }
    // Anna1.bmp .. Anna3.bmp.
    QStringList WriteThreeImages() const {
        return {WriteDeviceImage("Anna1.bmp", 1), WriteDeviceImage("Anna2.bmp", 2),
                WriteDeviceImage("Anna3.bmp", 3)};
    }

    // The raster of a device image file with its rows turned top first.
    static QByteArray TopFirstRaster(const QString& path) {
        const QByteArray raster = ReadFileBytes(path).mid(bitmap::kPixelOffset);
        QByteArray rows;
        for (int row = bitmap::kRasterHeight - 1; row >= 0; --row)
            rows += raster.mid(row * bitmap::kRasterWidth, bitmap::kRasterWidth);
        return rows;
    }

    static std::unique_ptr<DcmFileFormat> Load(const QString& path) {
        auto file = std::make_unique<DcmFileFormat>();
        EXPECT_TRUE(file->loadFile(QFile::encodeName(path).constData()).good())
            << path.toStdString();
        return file;
    }
    static QString Text(DcmItem& item, const DcmTagKey& tag) {
        OFString value;
        item.findAndGetOFStringArray(tag, value);
        return QString::fromUtf8(value.c_str());
    }
    static QByteArray Pixels(DcmItem& item) {
        const Uint8* data = nullptr;
        unsigned long count = 0;
        item.findAndGetUint8Array(DCM_PixelData, data, &count);
        return QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
    }

    // Every file under `folder` with its bytes and time, to show that nothing changed.
    static QMap<QString, QByteArray> Snapshot(const QString& folder) {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[path] = ReadFileBytes(path) +
                          QFileInfo(path).lastModified().toString(Qt::ISODateWithMs).toUtf8();
        }
        return files;
    }
    // Every "Error" line dciodvfy (dicom3tools) gives for the files under `folder`
    // (DICOMDIR included), each after its file's path.
    static QStringList ValidatorErrors(const QString& folder) {
        QStringList errors;
        for (const QString& path : FilesUnder(folder)) {
            QProcess validator;
            validator.setProcessChannelMode(QProcess::MergedChannels);
            validator.start("dciodvfy", {path});
            if (!validator.waitForFinished(30000)) {
                errors << path + ": dciodvfy did not run: " + validator.errorString();
                continue;
            }
            for (const QString& line : QString::fromUtf8(validator.readAll()).split('\n'))
                if (line.startsWith("Error"))
                    errors << path + ": " + line;
        }
        return errors;
    }

    // The regular files under `folder`, recursively.
    static QStringList FilesUnder(const QString& folder) {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

private:
    SandboxDir m_sandbox;
};
