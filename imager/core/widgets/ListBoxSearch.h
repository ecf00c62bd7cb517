#pragma once

#include <QListWidget>
#include <QString>

// The list box search the patient dialogs select with: the first entry that begins with
// `text`, ignoring case; -1 when none does. An empty text matches the first entry.
inline int FindEntryBeginningWith(const QListWidget& list, const QString& text) {
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->text().startsWith(text, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

// Selects the row, or clears the selection for -1.
inline void SelectRow(QListWidget& list, int row) {
    if (row < 0) {
        list.setCurrentRow(-1);
        list.clearSelection();
        return;
    }
    list.setCurrentRow(row);
}

// The entry the user has selected, or none.
inline const QListWidgetItem* SelectedItem(const QListWidget& list) {
    const QListWidgetItem* item = list.currentItem();
    return item && item->isSelected() ? item : nullptr;
}
