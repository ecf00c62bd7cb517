/*
 * Writes Secondary Capture objects of a patient's images to an output folder and, on request, a
 * DICOMDIR listing them. ExportImages refuses an output folder inside the folder of any source
 * image. It builds each object with MakeImageObject and saves it through a temporary file, under a
 * folder named from the patient ID and a file named from the instance UID. WriteDicomDir then
 * makes or extends the DICOMDIR from the IDs that were written. Each image gets its own result,
 * while outcome.failure carries only what stops the export as a whole.
 */
#include "imager/dicom/dcmtk/DicomExport.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcddirif.h"
#include "dcmtk/dcmdata/dctk.h"
#include "imager/dicom/dcmtk/SecondaryCapture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace dicom {

namespace {

// A file ID component of at most 8 upper-case characters, the same for the same name (a
// patient ID or a UID).
QString FileIdComponent(char letter, const QString& name) {
    // The letter and seven hex digits of the SHA-1 make eight characters, the limit of a CD file
    // ID component; upper-casing leaves only digits and A–F, so letter 'P' and a hash starting
    // "3fa9c01" give "P3FA9C01".
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    return QChar(letter) + QString::fromLatin1(hash.toHex().left(7)).toUpper();
}

// `path` made absolute, with links resolved as far as it exists.
QString ResolvedPath(const QString& path) {
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList missing;
    // Walks up past the parts that do not exist yet, since canonicalFilePath is empty for a
    // missing path, and puts them back after the resolved part: with only /data/link existing,
    // /data/link/new/out gives the canonical form of /data/link followed by "new/out".
    while (!info.exists() && !info.isRoot()) {
        missing.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    return (QStringList{info.canonicalFilePath()} + missing).join(QLatin1Char('/'));
}

bool IsInside(const QString& folder, const QString& parent) {
    const QString inner = ResolvedPath(folder);
    const QString outer = ResolvedPath(parent);
    // The added '/' keeps /a/imgs2 from counting as inside /a/imgs.
    return inner == outer || inner.startsWith(outer + '/');
}

// Written under a temporary name and renamed, so an interrupted export never leaves a
// short file under the real name.
bool SaveObject(DcmFileFormat& file, const QString& path) {
    const QString part = path + QStringLiteral(".part");
    const OFCondition saved =
        file.saveFile(OFFilename(QFile::encodeName(part).constData()), EXS_LittleEndianExplicit);
    // When the save or the rename fails, the temporary file is removed and the caller reports the
    // image as not written.
    if (saved.bad() || std::rename(QFile::encodeName(part).constData(),
                                   QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}

QString WriteDicomDir(const QString& outFolder, const QStringList& fileIds) {
    const QByteArray path = QFile::encodeName(QDir(outFolder).filePath("DICOMDIR"));
    // Every key the DICOMDIR needs is in the files: its records say what they say.
    DicomDirInterface dicomDir;
    // An existing DICOMDIR is appended to, so images from earlier exports to the same folder stay
    // listed.
    OFCondition status =
        QFileInfo::exists(QString::fromLocal8Bit(path))
            ? dicomDir.appendToDicomDir(DicomDirInterface::AP_GeneralPurpose, path.constData())
            : dicomDir.createNewDicomDir(DicomDirInterface::AP_GeneralPurpose, path.constData(),
                                         "ORVAN");
    const QByteArray folder = QFile::encodeName(outFolder);
    for (const QString& id : fileIds) {
        // Stops at the first file that cannot be added: the rest are passed over and the DICOMDIR
        // is not written.
        if (status.bad())
            break;
        status = dicomDir.addDicomFile(id.toLatin1().constData(), folder.constData());
    }
    if (status.good())
        status = dicomDir.writeDicomDir();
    if (status.bad())
        return QStringLiteral("Cannot write the DICOMDIR in %1: %2.")
            .arg(QDir::toNativeSeparators(outFolder), QString::fromLocal8Bit(status.text()));
    return {};
}

} // namespace

Outcome ExportImages(const QStringList& files, const QString& patientId, const QString& outFolder,
                     bool dicomDir) {
    Outcome outcome;
    if (files.isEmpty()) {
        outcome.failure = QStringLiteral("There are no images to export.");
        return outcome;
    }
    for (const QString& file : files) {
        // Checked before anything is made: the output may be neither a source image's folder nor
        // any folder below it.
        if (IsInside(outFolder, QFileInfo(file).absolutePath())) {
            outcome.failure = QStringLiteral("The folder %1 holds the patient's images; "
                                             "choose a folder outside it.")
                                  .arg(outFolder);
            return outcome;
        }
    }
    QDir().mkpath(outFolder);
    // The folder is checked after mkpath, which also catches a path that is already taken by a
    // file.
    if (!QFileInfo(outFolder).isDir()) {
        outcome.failure = QStringLiteral("Cannot make the folder %1.").arg(outFolder);
        return outcome;
    }
    // The patient's images are taken to be in the folder of the first file.
    const PatientImages patient(patientId, QFileInfo(files.first()).absolutePath());
    QStringList fileIds;
    for (const QString& file : files) {
        ImageResult result{QFileInfo(file).fileName(), false, QString()};
        if (std::optional<ImageObject> object = MakeImageObject(file, patient, result.message)) {
            const QString id = QStringLiteral("DICOM/%1/%2")
                                   .arg(FileIdComponent('P', patient.Id()),
                                        FileIdComponent('I', object->instanceUid));
            const QString path = QDir(outFolder).filePath(id);
            result.done =
                QDir().mkpath(QFileInfo(path).absolutePath()) && SaveObject(*object->file, path);
            if (result.done)
                fileIds << id;
            else
                result.message =
                    QStringLiteral("Cannot write %1 as %2.").arg(result.fileName, path);
        }
        outcome.images << result;
    }
    // A DICOMDIR is written only when at least one image was; if it fails, that becomes the
    // export's failure while the per-image results stay.
    if (dicomDir && !fileIds.isEmpty())
        outcome.failure = WriteDicomDir(outFolder, fileIds);
    return outcome;
}

} // namespace dicom
