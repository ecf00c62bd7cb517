#include "imager/dicom/DicomOutcome.h"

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

} // namespace dicom
