#pragma once

#include <QString>
#include <optional>

// The small decisions of the main window, kept apart from its widgets.
namespace mainwindow {

constexpr const char* kCaption = "Orvan - Rivuze";
constexpr const char* kTitlePrefix = "Orvan - Rivuze   -  Patient ID : ";

// The window title while `patientId` is current.
QString PatientTitle(const QString& patientId);

// The cell Next (+1) or Previous (-1) presses: none without a selection and none past
// either end (no wrap-around).
std::optional<int> NeighbourIndex(std::optional<int> selected, int count, int step);

// The name after the last separator of a path ('/' or '\').
QString FileNameOf(const QString& path);

// Texts of the image view's context menu items and of the delete question.
QString AddMenuText(const QString& viewFile);
QString DeleteMenuText(const QString& viewFile);
QString DeleteQuestion(const QString& viewFile);

} // namespace mainwindow
