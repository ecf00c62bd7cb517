/*
 * Loads a picture file into an InspectDocument and answers questions about it. Load refuses files
 * over the byte cap, tries the program's plain bitmap decoder before Qt's image readers, and
 * refuses pictures with a side over kMaxSide. The constructor turns any picture into 8-bit greys
 * held as an indexed image, whose colour table starts as the default WindowLevel's. Histogram
 * counts those greys, and the measuring lines form a plain list that is edited by index and
 * hit-tested by distance to each segment.
 */
#include "imager/inspect/InspectDocument.h"

#include "imager/ui/BitmapFiles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {

QImage AsIndexedGreys(const QImage& picture) {
    // Grayscale8 and Indexed8 both use one byte per pixel, so each row is copied unchanged and
    // only `width` bytes a row are touched.
    const QImage greys = picture.convertToFormat(QImage::Format_Grayscale8);
    QImage indexed(greys.size(), QImage::Format_Indexed8);
    for (int y = 0; y < greys.height(); ++y)
        std::memcpy(indexed.scanLine(y), greys.constScanLine(y), greys.width());
    indexed.setColorTable(WindowLevel().ColourTable());
    return indexed;
}

// Projects the point onto the line, clamps the projection to the ends and measures to that point;
// a zero-length line counts as its first end. For example, line (0,0)-(10,0) and point (13,4) give
// t = 1.3, clamped to 1, so the distance is 5.
double DistanceToSegment(const QLineF& line, QPointF point) {
    const QPointF along = line.p2() - line.p1();
    const double lengthSquared = QPointF::dotProduct(along, along);
    double t = 0;
    if (lengthSquared > 0)
        t = std::clamp(QPointF::dotProduct(point - line.p1(), along) / lengthSquared, 0.0, 1.0);
    return QLineF(point, line.p1() + along * t).length();
}

} // namespace

std::optional<InspectDocument> InspectDocument::Load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The size is checked before readAll, so an oversized file is never read into memory.
    if (file.size() > kMaxFileBytes) {
        *error = QStringLiteral("%1 is too large to inspect.").arg(path);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QImage picture = bitmap::DecodePlainBitmap(bytes);
    // Anything the plain decoder rejects goes to QImage::fromData, which guesses the format from
    // the bytes.
    if (picture.isNull())
        picture = QImage::fromData(bytes);
    if (picture.isNull()) {
        *error = QStringLiteral("%1 is not a picture that can be inspected.").arg(path);
        return std::nullopt;
    }
    if (picture.width() > kMaxSide || picture.height() > kMaxSide) {
        *error = QStringLiteral("%1 is too large to inspect.").arg(path);
        return std::nullopt;
    }
    return InspectDocument(picture, path);
}

InspectDocument::InspectDocument(const QImage& picture, QString path)
    : m_path(std::move(path)), m_greys(AsIndexedGreys(picture)) {}

QString InspectDocument::FileName() const {
    return QFileInfo(m_path).fileName();
}

WindowLevel::Histogram InspectDocument::Histogram() const {
    WindowLevel::Histogram counts{};
    for (int y = 0; y < m_greys.height(); ++y) {
        const uchar* row = m_greys.constScanLine(y);
        for (int x = 0; x < m_greys.width(); ++x)
            ++counts[row[x]];
    }
    return counts;
}

void InspectDocument::RemoveMeasurement(int index) {
    // An out-of-range index is ignored.
    if (index >= 0 && index < m_measurements.size())
        m_measurements.removeAt(index);
}

int InspectDocument::MeasurementAt(QPointF point, double tolerance) const {
    int nearest = -1;
    double best = tolerance;
    for (int i = 0; i < m_measurements.size(); ++i) {
        const double distance = DistanceToSegment(m_measurements[i], point);
        // Using <= with `best` starting at the tolerance accepts a line exactly at the tolerance.
        // On equal distances the later line wins.
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}
