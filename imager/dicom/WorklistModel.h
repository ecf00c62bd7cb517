#pragma once

#include "imager/dicom/Worklist.h"

#include <QAbstractTableModel>

namespace dicom {

// The answers of a worklist query as a table: scheduled time, patient name, patient ID,
// birth date, accession number, procedure.
class WorklistModel : public QAbstractTableModel {
public:
    enum Column { Scheduled, Name, PatientId, BirthDate, Accession, Procedure, ColumnCount };

    explicit WorklistModel(QObject* parent = nullptr);

    // Replaces the rows with `entries`.
    void SetEntries(const QList<WorklistEntry>& entries);
    const WorklistEntry& Entry(int row) const { return m_entries.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<WorklistEntry> m_entries;
};

} // namespace dicom
