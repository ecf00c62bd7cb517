#pragma once

#include "imager/inspect/InspectDocument.h"
#include "imager/inspect/InspectSidecar.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <optional>

// What the inspect window draws, shared by its view, the saved copy and the print.
namespace inspect_rendering {

// "200.0 px" or, calibrated, "200.0 px  50.0 mm".
QString LengthText(const QLineF& line, std::optional<double> millimetresPerPixel);
// "W 256  L 128", with "  inverted" when inverted.
QString WindowText(const WindowLevel& windowLevel);
// The greys through the window/level table, as 32-bit colour for drawing.
QImage Windowed(const InspectDocument& document, const WindowLevel& windowLevel);
// The same into `windowed`, reusing its buffer when it has the picture's size.
void Window(const InspectDocument& document, const WindowLevel& windowLevel, QImage* windowed);
// Every measuring line with its length on `painter`, whose transform maps picture pixels
// to where they are drawn; `selected` is drawn in its own colour.
void DrawMeasurements(QPainter& painter, const QList<QLineF>& lines,
                      std::optional<double> millimetresPerPixel, int selected = -1);
// The picture at one screen pixel per picture pixel, with the window, orientation and
// measurements applied: what Save a copy writes and printing draws.
QImage ViewApplied(const InspectDocument& document, const InspectState& state,
                   std::optional<double> millimetresPerPixel);
// Writes `copy` as "{folder}/{picture name up to its first dot}.png", replacing one of that name;
// the path written, or nullopt with `error` set.
[[nodiscard]] std::optional<QString> SavePngCopy(const QImage& copy, const QString& folder,
                                                 const QString& pictureFileName, QString* error);
// The lines above a printed picture.
QStringList PrintHeader(const QString& patientId, const QString& fileName, const QDateTime& printed,
                        std::optional<double> millimetresPerPixel);

} // namespace inspect_rendering
