/*
 * Shows worklist entries as a flat, read-only table. SetEntries swaps the whole list under a model
 * reset, and data maps each Column to the entry's text, the same for display and tooltip.
 */
#include "imager/dicom/WorklistModel.h"

namespace dicom {

namespace {

// "1970-01-01" for DICOM's "19700101"; what the server gave when it is no date.
QString DateForPeople(const QString& date) {
    const QDate day = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    return day.isValid() ? day.toString(Qt::ISODate) : date;
}

} // namespace

WorklistModel::WorklistModel(QObject* parent) : QAbstractTableModel(parent) {}

void WorklistModel::SetEntries(const QList<WorklistEntry>& entries) {
    // The reset makes attached views drop their rows and selection before the list changes.
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int WorklistModel::rowCount(const QModelIndex& parent) const {
    // Rows exist only under the invisible root; a valid parent has none, which keeps the table
    // flat.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int WorklistModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WorklistModel::data(const QModelIndex& index, int role) const {
    // The check refuses indexes of another model or out of range before m_entries.at runs; roles
    // other than display and tooltip give an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const WorklistEntry& entry = m_entries.at(index.row());
    switch (index.column()) {
    case Scheduled:
        return entry.ScheduledForPeople();
    case Name:
        return entry.NameForPeople();
    case PatientId:
        return entry.patientId;
    case BirthDate:
        return DateForPeople(entry.birthDate);
    case Accession:
        return entry.accessionNumber;
    case Procedure:
        return entry.procedureDescription;
    default:
        return {};
    }
}

QVariant WorklistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles follow the Column enum's order, so a new column needs its title at the same
    // position here.
    static const char* const kTitles[ColumnCount] = {"Scheduled",  "Patient name", "Patient ID",
                                                     "Birth date", "Accession",    "Procedure"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kTitles[section])
                                                 : QVariant();
}

} // namespace dicom
