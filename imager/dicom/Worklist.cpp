/*
 * Turns worklist answers into text for people and holds the worklist server's settings.
 * WorklistSource reads its fields with the archive's values as fallbacks, checks them through
 * PacsAddress::Problem and its own rules, and builds the WorklistQuery from them.
 */
#include "imager/dicom/Worklist.h"

#include "imager/core/SettingsStore.h"

#include <QRegularExpression>

namespace dicom {

namespace {

// Up to 16 characters of the default repertoire, as for a CS value.
bool IsModality(const QString& modality) {
    // Only capital ASCII letters, digits, underscore and space, 1 to 16 of them; the trimmed check
    // refuses blanks alone.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9_ ]{1,16}$"));
    return pattern.match(modality).hasMatch() && !modality.trimmed().isEmpty();
}

} // namespace

QString WorklistEntry::NameForPeople() const {
    // "Doe^John^^Dr" gives "Doe, John" and "Doe" gives "Doe"; when family and given are both
    // blank, the name's text before its first '=' is shown, trimmed.
    QStringList parts = patientName.split(QLatin1Char('^'));
    // Family and given name; prefixes, suffixes and other groups stay out of the list.
    const QString family = parts.value(0).trimmed();
    const QString given = parts.value(1).trimmed();
    if (family.isEmpty() && given.isEmpty())
        return patientName.split(QLatin1Char('=')).value(0).trimmed();
    return given.isEmpty() ? family : family + QStringLiteral(", ") + given;
}

QString WorklistEntry::ScheduledForPeople() const {
    // "20261214" with "093015" gives "2026-12-14 09:30"; a date that does not parse is shown as
    // given, and a time shorter than four characters is left out.
    const QDate date = QDate::fromString(scheduledDate, QStringLiteral("yyyyMMdd"));
    QString text = date.isValid() ? date.toString(Qt::ISODate) : scheduledDate;
    const QString time = scheduledTime.left(4);
    if (time.size() == 4)
        text += QLatin1Char(' ') + time.left(2) + QLatin1Char(':') + time.mid(2);
    return text.trimmed();
}

QString WorklistSource::Problem() const {
    if (const QString problem = address.Problem(); !problem.isEmpty())
        return problem;
    if (!IsModality(modality))
        return QStringLiteral("The modality must have 1 to 16 capital letters or digits "
                              "(e.g. IO).");
    if (!stationAeTitle.isEmpty() && stationAeTitle.size() > 16)
        return QStringLiteral("The station AE title may have at most 16 characters.");
    return {};
}

WorklistQuery WorklistSource::Query(const QDate& today) const {
    // With todayOnly false the date is a null QDate, meaning any day.
    return {modality.trimmed(), todayOnly ? today : QDate(), stationAeTitle.trimmed()};
}

WorklistSource WorklistSource::Read(const SettingsStore& store) {
    const PacsAddress archive = PacsAddress::Read(store);
    const WorklistSource defaults;
    WorklistSource source;
    source.address.role = QStringLiteral("worklist server");
    // Host, port and called AE title each take the archive's value when their own key is missing.
    source.address.host = store.ReadText(kHost, archive.host);
    source.address.port = int(store.ReadInt(kPort, quint32(archive.port)));
    source.address.archiveAeTitle = store.ReadText(kAeTitle, archive.archiveAeTitle);
    source.address.ourAeTitle = archive.ourAeTitle;
    source.address.timeoutSeconds = archive.timeoutSeconds;
    source.modality = store.ReadText(kModality, defaults.modality);
    source.stationAeTitle = store.ReadText(kStationAeTitle);
    // A missing key reads as 1, so the default is today only.
    source.todayOnly = store.ReadInt(kTodayOnly, 1) != 0;
    return source;
}

void WorklistSource::Write(SettingsStore& store) const {
    store.WriteText(kHost, address.host);
    store.WriteInt(kPort, quint32(address.port));
    store.WriteText(kAeTitle, address.archiveAeTitle);
    store.WriteText(kModality, modality);
    store.WriteText(kStationAeTitle, stationAeTitle);
    store.WriteInt(kTodayOnly, todayOnly ? 1 : 0);
}

} // namespace dicom
