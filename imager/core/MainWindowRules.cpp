/*
 * Pure helpers for titles, keyboard and button navigation over strip cells, and menu texts, plus
 * the guard that ties Delete to a cell.
 */
#include "imager/core/MainWindowRules.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace mainwindow {

QString PatientTitle(const QString& patientId) {
    return QString(kTitlePrefix) + patientId;
}

std::optional<int> NeighbourIndex(std::optional<int> selected, int count, int step) {
    if (!selected)
        return std::nullopt;
    // With selected 0 and step -1, next is -1 and gives no cell; with 4 cells, selected 3 and step
    // +1, next is 4 and gives none.
    const int next = *selected + step;
    if (next < 0 || next >= count)
        return std::nullopt;
    return next;
}

bool IsImageKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

std::optional<int> KeyedIndex(int key, std::optional<int> selected, int count) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        return NeighbourIndex(selected, count, -1);
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        return NeighbourIndex(selected, count, +1);
    case Qt::Key_Home:
        // Home and End need no selection, only a non-empty strip.
        return count > 0 ? std::optional<int>(0) : std::nullopt;
    case Qt::Key_End:
        return count > 0 ? std::optional<int>(count - 1) : std::nullopt;
    default:
        return std::nullopt;
    }
}

QString FileNameOf(const QString& path) {
    // Both lookups give -1 for a bare name, so mid(0) returns the whole text.
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(cut + 1);
}

QString AddMenuText(const QString& viewFile) {
    return "Add " + FileNameOf(viewFile) + " to Upload List";
}

QString DeleteMenuText(const QString& viewFile) {
    return "Delete " + FileNameOf(viewFile);
}

QString DeleteQuestion(const QString& viewFile) {
    return QString("Are you sure you want to delete %1 ?").arg(FileNameOf(viewFile));
}

std::optional<int> DeletableCell(const QString& viewFile, const QString& patientFolder,
                                 const QStringList& cellPaths) {
    const QFileInfo file(viewFile);
    // Canonical paths: a link or a ".." must not pass for the patient's folder.
    const QString canonical = file.canonicalFilePath();
    const QString folder = QDir(patientFolder).canonicalPath();
    // canonicalFilePath is empty for a missing file. Comparing the file's own folder excludes
    // files in subfolders of the patient's folder.
    if (canonical.isEmpty() || folder.isEmpty() || QFileInfo(canonical).path() != folder)
        return std::nullopt;
    // The first cell whose canonical path matches wins; cells whose files are gone never match.
    for (int i = 0; i < cellPaths.size(); ++i)
        if (QFileInfo(cellPaths[i]).canonicalFilePath() == canonical)
            return i;
    return std::nullopt;
}

} // namespace mainwindow
