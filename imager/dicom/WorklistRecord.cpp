/*
 * Keeps, in a patient folder's text file, the worklist order taken for each day. The file holds a
 * "[yyyyMMdd]" line per day, followed by one Name=value line per field of kFields. Read parses it
 * into m_orders. Keep reads it, replaces one day and writes it all back. OrderOf and Latest look
 * orders up.
 */
#include "imager/dicom/WorklistRecord.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <array>
#include <utility>

namespace dicom {

namespace {

// A record is a few lines a day; anything larger is no record of ours.
constexpr qint64 kMaxRecordBytes = 1 << 20;

using Field = std::pair<const char*, QString WorklistEntry::*>;
// These names are the keys on disk; renaming one makes existing records lose that field on Read.
constexpr std::array<Field, 11> kFields{{
    {"ScheduledDate", &WorklistEntry::scheduledDate},
    {"ScheduledTime", &WorklistEntry::scheduledTime},
    {"PatientID", &WorklistEntry::patientId},
    {"PatientName", &WorklistEntry::patientName},
    {"BirthDate", &WorklistEntry::birthDate},
    {"Sex", &WorklistEntry::sex},
    {"AccessionNumber", &WorklistEntry::accessionNumber},
    {"RequestedProcedureID", &WorklistEntry::requestedProcedureId},
    {"ScheduledStepID", &WorklistEntry::scheduledStepId},
    {"Procedure", &WorklistEntry::procedureDescription},
    {"StudyInstanceUID", &WorklistEntry::studyInstanceUid},
}};

constexpr const char* kDayFormat = "yyyyMMdd";

QString Path(const QString& folder) {
    return QDir(folder).filePath(QLatin1String(WorklistRecord::kFileName));
}

// A value on one line: the worklist's values have no line breaks, and a damaged one must
// not make lines of its own.
QString OneLine(QString value) {
    // "A\r\nB" becomes "A  B", with two spaces.
    return value.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

WorklistRecord WorklistRecord::Read(const QString& folder) {
    WorklistRecord record;
    QFile file(Path(folder));
    // A missing or unreadable file, or one over 1 << 20 = 1048576 bytes, gives an empty record.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordBytes)
        return record;
    WorklistEntry* order = nullptr;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QDate day =
                QDate::fromString(line.mid(1, line.size() - 2), QLatin1String(kDayFormat));
            // Lines before any header, and lines under a header whose date does not parse, are
            // skipped because order is null.
            order = day.isValid() ? &record.m_orders[day] : nullptr;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!order || equals < 0)
            continue;
        // The value is everything after the first '=', so a value holding '=' survives; keys not
        // in kFields are ignored.
        const QString key = line.left(equals);
        for (const auto& [name, member] : kFields)
            if (key == QLatin1String(name))
                (*order).*member = line.mid(equals + 1);
    }
    return record;
}

bool WorklistRecord::Keep(const QString& folder, const QDate& day, const WorklistEntry& entry,
                          QString* error) {
    // An unreadable record reads as empty, so the rewrite then holds only this day's order;
    // otherwise the other days are written back and this day's order is replaced whole.
    WorklistRecord record = Read(folder);
    record.m_orders[day] = entry;
    QString text;
    for (auto it = record.m_orders.cbegin(); it != record.m_orders.cend(); ++it) {
        text +=
            QLatin1Char('[') + it.key().toString(QLatin1String(kDayFormat)) + QStringLiteral("]\n");
        for (const auto& [name, member] : kFields)
            text += QLatin1String(name) + QLatin1Char('=') + OneLine(it.value().*member) +
                    QLatin1Char('\n');
    }
    // QSaveFile writes to a temporary file and replaces the record only on commit, so a failed
    // write leaves the old record in place.
    QSaveFile file(Path(folder));
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2.").arg(Path(folder), file.errorString());
        return false;
    }
    return true;
}

std::optional<WorklistEntry> WorklistRecord::OrderOf(const QDate& day,
                                                     const QString& patientId) const {
    const auto it = m_orders.constFind(day);
    // Only the order kept for that exact day, and only when it names this patient.
    if (it == m_orders.cend() || it->patientId != patientId)
        return std::nullopt;
    return *it;
}

std::optional<WorklistEntry> WorklistRecord::Latest(const QString& patientId) const {
    std::optional<WorklistEntry> latest;
    for (const WorklistEntry& order : m_orders)
        if (order.patientId == patientId)
            latest = order; // the map goes by day
    return latest;
}

} // namespace dicom
