/*
 * Prints one page: the header lines at 10 points in the top-left corner, and below them the
 * picture as ViewApplied renders it. The picture is scaled to fit the remaining room with its
 * aspect ratio kept. A painter that fails to begin or end sets the error and gives false.
 */
#include "imager/inspect/widgets/InspectPrint.h"

#include "imager/inspect/InspectRendering.h"

#include <QPainter>
#include <QPrinter>

bool PrintInspectPage(QPrinter& printer, const InspectDocument& document, const InspectState& state,
                      std::optional<double> millimetresPerPixel, const QString& patientId,
                      const QDateTime& printed, QString* error) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    const QRect page = painter.viewport();
    const QStringList header = inspect_rendering::PrintHeader(patientId, document.FileName(),
                                                              printed, millimetresPerPixel);
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    // Measured with the same font and flags as the text drawn next, so its height marks where the
    // picture may start.
    const QRect text = painter.boundingRect(page, Qt::AlignLeft | Qt::AlignTop, header.join('\n'));
    painter.drawText(page, Qt::AlignLeft | Qt::AlignTop, header.join('\n'));
    const QImage picture = inspect_rendering::ViewApplied(document, state, millimetresPerPixel);
    // A gap of a quarter of the header's height follows it: a header 40 pixels high puts the
    // picture's top at 50.
    const QRect room = page.adjusted(0, text.height() + text.height() / 4, 0, 0);
    // A 2000 x 1000 picture in a room of 800 x 600 is drawn as 800 x 400 from the room's top-left.
    QSize shown = picture.size().scaled(room.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(room.topLeft(), shown), picture);
    if (!painter.end()) {
        *error = QStringLiteral("The page could not be printed.");
        return false;
    }
    return true;
}
