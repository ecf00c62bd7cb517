#include "imager/dicom/DicomOutcome.h"

#include <QDir>

namespace dicom {

bool Outcome::AllDone() const {
    if (!failure.isEmpty())
        return false;
    for (const ImageResult& image : images)
        if (!image.done)
            return false;
    return true;
}

QStringList Outcome::DoneFiles() const {
    QStringList files;
    for (const ImageResult& image : images)
        if (image.done)
            files << image.fileName;
    return files;
}

QString Outcome::Summary(const QString& headline) const {
    const QStringList done = DoneFiles();
    QStringList lines{headline};
    if (!done.isEmpty())
        lines << QStringLiteral("Went through: ") + done.join(QStringLiteral(", "));
    for (const ImageResult& image : images)
        if (!image.done)
            lines << image.message;
    if (!failure.isEmpty())
        lines << failure;
    return lines.join('\n');
}

QString ExportHeadline(const Outcome& outcome, int imageCount, const QString& outFolder) {
    return QStringLiteral("Exported %1 of %2 images to %3.")
        .arg(QString::number(outcome.DoneFiles().size()), QString::number(imageCount),
             QDir::toNativeSeparators(outFolder));
}

QString SendHeadline(const Outcome& outcome, int imageCount, const PacsAddress& address) {
    return QStringLiteral("Sent %1 of %2 images to the archive %3.")
        .arg(QString::number(outcome.DoneFiles().size()), QString::number(imageCount),
             address.Describe());
}

} // namespace dicom
