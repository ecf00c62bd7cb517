#pragma once

#include "imager/dicom/PacsAddress.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace dicom {

// What became of one image of an export or a send.
struct ImageResult {
    QString fileName;
    bool done = false;
    // Why it did not go through; empty when it did.
    QString message;
};

// An export or a send: a result per image tried and, when the whole run failed or was
// stopped, why.
struct Outcome {
    QList<ImageResult> images;
    QString failure;

    // True only when nothing failed and every image of the run went through.
    bool AllDone() const;
    QStringList DoneFiles() const;
    // What a person reads afterwards: `headline` ("Sent 2 of 3 images ..."), the images
    // that went through, then every problem on a line of its own.
    QString Summary(const QString& headline) const;
    // The same for a box a screen can hold: `headline`, the run's failure, at most
    // kProblemsShown images' problems and how many more there are; the rest is in Details().
    QString BoxText(const QString& headline) const;
    // The images that went through, then every problem, each on a line of its own.
    QString Details() const;
    static constexpr int kProblemsShown = 5;

private:
    QStringList ImageProblems() const;
};

// "Exported 2 of 3 images to FOLDER.", the first line of an export's summary.
QString ExportHeadline(const Outcome& outcome, int imageCount, const QString& outFolder);
// "Sent 2 of 3 images to the archive ...", the first line of a send's summary.
QString SendHeadline(const Outcome& outcome, int imageCount, const PacsAddress& address);

} // namespace dicom
