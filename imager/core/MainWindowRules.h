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

// Whether a key (a Qt::Key) moves through the images: Left, Right, Page Up, Page Down,
// Home and End.
bool IsImageKey(int key);
// The cell such a key selects: Left and Page Up as Previous, Right and Page Down as Next,
// Home the first, End the last; none past either end or for any other key.
std::optional<int> KeyedIndex(int key, std::optional<int> selected, int count);

// The name after the last separator of a path ('/' or '\').
QString FileNameOf(const QString& path);

// Texts of the image view's context menu items and of the delete question.
QString AddMenuText(const QString& viewFile);
QString DeleteMenuText(const QString& viewFile);
QString DeleteQuestion(const QString& viewFile);

// The strip cell that Delete may remove with the view's file: the cell showing that very
// file, which must lie in the patient's folder. None for anything else the view shows
// (an uploaded picture from elsewhere, the test image), so no other file is ever deleted.
std::optional<int> DeletableCell(const QString& viewFile, const QString& patientFolder,
                                 const QStringList& cellPaths);
constexpr const char* kNotDeletableText =
    "Not deleted: the image shown is not one of this patient's images.";

} // namespace mainwindow
