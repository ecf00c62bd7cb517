/*
 * Turns an export's or a send's per-image results into counts and texts. DoneFiles and
 * ImageProblems split the images by their done flag, Details and Summary list everything, and
 * BoxText caps the problems for a message box.
 */
#include "imager/dicom/DicomOutcome.h"

#include <QDir>

namespace dicom {

// A run-wide failure makes this false even when every image went through; a run with no images and
// no failure counts as all done.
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

QStringList Outcome::ImageProblems() const {
    QStringList problems;
    for (const ImageResult& image : images)
        if (!image.done)
            problems << image.message;
    return problems;
}

QString Outcome::Details() const {
    QStringList lines;
    if (const QStringList done = DoneFiles(); !done.isEmpty())
        lines << QStringLiteral("Went through: ") + done.join(QStringLiteral(", "));
    lines << ImageProblems();
    if (!failure.isEmpty())
        lines << failure;
    return lines.join('\n');
}

// With nothing done, no problems and no failure, Details is empty and the headline stands alone,
// with no trailing line break.
QString Outcome::Summary(const QString& headline) const {
    const QString details = Details();
    return details.isEmpty() ? headline : headline + '\n' + details;
}

QString Outcome::BoxText(const QString& headline) const {
    // The run's own failure comes first: it often explains every image after it.
    QStringList lines{headline};
    if (!failure.isEmpty())
        lines << failure;
    const QStringList problems = ImageProblems();
    lines << problems.mid(0, kProblemsShown);
    // With 7 problems and kProblemsShown at 5 there are five problem lines, then "... and 2 more
    // problems".
    if (problems.size() > kProblemsShown)
        lines << QStringLiteral("... and %1 more problems (Show Details... lists them all).")
                     .arg(problems.size() - kProblemsShown);
    return lines.join('\n');
}

// The first number counts the images that went through; the second is `imageCount` as the caller
// gives it, which can exceed the images a stopped run tried.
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
