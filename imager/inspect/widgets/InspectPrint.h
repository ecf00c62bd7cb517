#pragma once

#include "imager/inspect/InspectDocument.h"
#include "imager/inspect/InspectSidecar.h"

#include <QDateTime>
#include <optional>

class QPrinter;

// One page: the header lines (patient ID, file, date, scale) above the picture as the
// view shows it, as large as the page allows. False with `error` set when the printer
// could not be started.
[[nodiscard]] bool PrintInspectPage(QPrinter& printer, const InspectDocument& document,
                                    const InspectState& state,
                                    std::optional<double> millimetresPerPixel,
                                    const QString& patientId, const QDateTime& printed,
                                    QString* error);
