#pragma once

#include "imager/inspect/WindowLevel.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QString>
#include <optional>

// One picture as the inspect window holds it: its greys (8-bit indexed, so that window
// and level are a colour table), its file and the measuring lines drawn on it, in
// picture pixels. The file itself is only read.
class InspectDocument {
public:
    // Larger pictures are refused rather than held.
    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxFileBytes = 256ll * 1024 * 1024;

    // The picture of `path` as greys; nullopt with `error` set when it cannot be read.
    static std::optional<InspectDocument> Load(const QString& path, QString* error);
    // A picture already in memory (any format), as greys.
    explicit InspectDocument(const QImage& picture, QString path = {});

    const QString& Path() const { return m_path; }
    QString FileName() const;
    QSize Size() const { return m_greys.size(); }
    // 8-bit indexed; its colour table is whatever was applied last.
    const QImage& Greys() const { return m_greys; }
    WindowLevel::Histogram Histogram() const;

    const QList<QLineF>& Measurements() const { return m_measurements; }
    void SetMeasurements(QList<QLineF> lines) { m_measurements = std::move(lines); }
    void AddMeasurement(const QLineF& line) { m_measurements << line; }
    void RemoveMeasurement(int index);
    // The line nearest `point` within `tolerance` picture pixels; -1 when none.
    int MeasurementAt(QPointF point, double tolerance) const;

private:
    QString m_path;
    QImage m_greys;
    QList<QLineF> m_measurements;
};
