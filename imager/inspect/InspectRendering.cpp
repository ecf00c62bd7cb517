/*
 * Turns an InspectDocument and its view state into the pixels and text that the screen, the saved
 * copy and the print share. Window runs the greys through the WindowLevel table into an RGB32
 * buffer. ViewApplied orients that at one screen pixel per picture pixel and paints the
 * measurements on top. DrawMeasurements maps line ends itself, so pen widths, end marks and labels
 * stay in screen pixels whatever the painter's transform. The text helpers format lengths, window
 * values and the print header.
 */
#include "imager/inspect/InspectRendering.h"

#include "imager/inspect/GreyTable.h"
#include "imager/inspect/ViewTransform.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace inspect_rendering {

QString LengthText(const QLineF& line, std::optional<double> millimetresPerPixel) {
    // Lengths use the line as stored in picture pixels, with one decimal. With 0.2 mm per pixel, a
    // 37.5-pixel line reads "37.5 px  7.5 mm".
    QString text = QStringLiteral("%1 px").arg(line.length(), 0, 'f', 1);
    if (millimetresPerPixel)
        text += QStringLiteral("  %1 mm").arg(line.length() * *millimetresPerPixel, 0, 'f', 1);
    return text;
}

QString WindowText(const WindowLevel& windowLevel) {
    QString text = QStringLiteral("W %1  L %2").arg(windowLevel.Width()).arg(windowLevel.Level());
    if (windowLevel.Inverted())
        text += QStringLiteral("  inverted");
    return text;
}

void Window(const InspectDocument& document, const WindowLevel& windowLevel, QImage* windowed) {
    const QImage& greys = document.Greys();
    // Into the same buffer when it fits: a drag steps the window many times a second, and
    // a fresh buffer each step costs its page faults.
    if (windowed->size() != greys.size() || windowed->format() != QImage::Format_RGB32)
        *windowed = QImage(greys.size(), QImage::Format_RGB32);
    // Apply needs `windowed` to be RGB32 and of the greys' size, which the check above ensures.
    grey_table::Apply(greys, windowLevel.Table(), *windowed);
}

QImage Windowed(const InspectDocument& document, const WindowLevel& windowLevel) {
    QImage windowed;
    Window(document, windowLevel, &windowed);
    return windowed;
}

void DrawMeasurements(QPainter& painter, const QList<QLineF>& lines,
                      std::optional<double> millimetresPerPixel, int selected) {
    // The transform is captured and then reset, so the line ends are mapped by hand and drawn
    // untransformed. The 2-pixel pens, 3-pixel end circles and labels therefore neither scale nor
    // rotate with the picture.
    const QTransform toScreen = painter.transform();
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < lines.size(); ++i) {
        const QLineF shown = toScreen.map(lines[i]);
        // With the default `selected` of -1, no line gets the highlight colour.
        const QColor colour = i == selected ? QColor(255, 80, 80) : QColor(255, 220, 0);
        painter.setPen(QPen(colour, 2));
        painter.drawLine(shown);
        for (const QPointF& end : {shown.p1(), shown.p2()})
            painter.drawEllipse(end, 3, 3);
        const QString text = LengthText(lines[i], millimetresPerPixel);
        // The label sits 6 pixels right of and above the line's middle. It is drawn first in black
        // one pixel down and right as a shadow, then in the line's colour.
        const QPointF at = shown.center() + QPointF(6, -6);
        painter.setPen(Qt::black);
        painter.drawText(at + QPointF(1, 1), text);
        painter.setPen(colour);
        painter.drawText(at, text);
    }
    painter.restore();
}

QImage ViewApplied(const InspectDocument& document, const InspectState& state,
                   std::optional<double> millimetresPerPixel) {
    ViewTransform transform;
    transform.SetPictureSize(document.Size());
    transform.SetOrientation(state.quarterTurns, state.flipped);
    // The result has the oriented size, and the painter's transform maps picture pixels onto it,
    // so both the image and the lines are given in picture coordinates.
    QImage result(transform.OrientedSize(), QImage::Format_RGB32);
    QPainter painter(&result);
    painter.setTransform(transform.Orientation());
    painter.drawImage(0, 0, Windowed(document, state.windowLevel));
    // No line is selected in the saved or printed picture.
    DrawMeasurements(painter, state.measurements, millimetresPerPixel);
    return result;
}

std::optional<QString> SavePngCopy(const QImage& copy, const QString& folder,
                                   const QString& pictureFileName, QString* error) {
    // baseName stops at the first dot, so "scan.2.bmp" becomes "scan.png".
    const QString path = QDir(folder).filePath(QFileInfo(pictureFileName).baseName() + ".png");
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an earlier copy as it was.
    if (!file.open(QIODevice::WriteOnly) || !copy.save(&file, "PNG") || !file.commit()) {
        *error = QStringLiteral("Cannot save %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return path;
}

QStringList PrintHeader(const QString& patientId, const QString& fileName, const QDateTime& printed,
                        std::optional<double> millimetresPerPixel) {
    // The scale gets four decimals, so 0.25 prints as "0.2500".
    const QString scale =
        millimetresPerPixel
            ? QStringLiteral("Scale: %1 mm per pixel").arg(*millimetresPerPixel, 0, 'f', 4)
            : QStringLiteral("Scale: not calibrated (lengths in pixels)");
    return {QStringLiteral("Patient ID: %1").arg(patientId),
            QStringLiteral("File: %1").arg(fileName),
            QStringLiteral("Printed: %1").arg(printed.toString(QStringLiteral("yyyy-MM-dd hh:mm"))),
            scale};
}

} // namespace inspect_rendering
