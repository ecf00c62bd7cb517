/*
 * Checks, describes and stores the address of a DICOM peer. Problem reports the first thing wrong,
 * in the order host, port, AE titles, timeout. Read and Write move every field but role through
 * the settings store.
 */
#include "imager/dicom/PacsAddress.h"

#include "imager/core/SettingsStore.h"

#include <QRegularExpression>

namespace dicom {

namespace {

constexpr int kMaxTimeoutSeconds = 600;

// 1 to 16 characters of the default repertoire without backslash, not all blank.
bool IsAeTitle(const QString& title) {
    // Accepts codes 0x20 to 0x7e except 0x5c, the backslash, 1 to 16 of them; the trimmed check
    // then refuses a title of blanks alone such as "   ".
    static const QRegularExpression pattern(QStringLiteral("^[\\x20-\\x5b\\x5d-\\x7e]{1,16}$"));
    return pattern.match(title).hasMatch() && !title.trimmed().isEmpty();
}

} // namespace

QString PacsAddress::Describe() const {
    // Two arg calls: the first fills %1 and %2 with the texts, and the second fills %3 with the
    // port as a number.
    return QStringLiteral("%1 at %2:%3").arg(archiveAeTitle, host).arg(port);
}

QString PacsAddress::Problem() const {
    if (host.trimmed().isEmpty())
        return QStringLiteral("The %1's host is not set.").arg(role);
    if (port < 1 || port > 65535)
        return QStringLiteral("The %1's port must be a number from 1 to 65535.").arg(role);
    if (!IsAeTitle(archiveAeTitle))
        return QStringLiteral("The %1's AE title must have 1 to 16 characters "
                              "(letters, digits, blanks; no backslash).")
            .arg(role);
    if (!IsAeTitle(ourAeTitle))
        return QStringLiteral("Our AE title must have 1 to 16 characters "
                              "(letters, digits, blanks; no backslash).");
    if (timeoutSeconds < 1 || timeoutSeconds > kMaxTimeoutSeconds)
        return QStringLiteral("The timeout must be from 1 to %1 seconds.").arg(kMaxTimeoutSeconds);
    return {};
}

// Port, our AE title and timeout fall back to a default-built address's 104, "ORVAN" and 10 when
// the store has none; role stays "archive", as Write never stores it.
PacsAddress PacsAddress::Read(const SettingsStore& store) {
    const PacsAddress defaults;
    PacsAddress address;
    address.host = store.ReadText(kHost);
    address.port = int(store.ReadInt(kPort, quint32(defaults.port)));
    address.archiveAeTitle = store.ReadText(kArchiveAeTitle);
    address.ourAeTitle = store.ReadText(kOurAeTitle, defaults.ourAeTitle);
    address.timeoutSeconds = int(store.ReadInt(kTimeout, quint32(defaults.timeoutSeconds)));
    return address;
}

void PacsAddress::Write(SettingsStore& store) const {
    store.WriteText(kHost, host);
    store.WriteInt(kPort, quint32(port));
    store.WriteText(kArchiveAeTitle, archiveAeTitle);
    store.WriteText(kOurAeTitle, ourAeTitle);
    store.WriteInt(kTimeout, quint32(timeoutSeconds));
}

} // namespace dicom
