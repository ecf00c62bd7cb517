/*
 * Reads and writes the program's named values under one per-user registry key: the program key
 * with the section appended. Each call builds a fresh platform::Registry and goes straight to the
 * store.
 */
#include "imager/core/SettingsStore.h"

#include "imager/core/DecimalText.h"
#include "platform/Registry.h"

namespace {

constexpr auto kRoot = platform::RegistryRoot::CurrentUser;
constexpr const char* kProgramKey = "Software\\Kestrano\\ORVANIMAGER\\";

} // namespace

SettingsStore::SettingsStore(QString section) : m_key(kProgramKey + section) {}

QString SettingsStore::ReadText(const QString& entry, const QString& fallback) const {
    return platform::Registry().ReadString(kRoot, m_key, entry).value_or(fallback);
}

void SettingsStore::WriteText(const QString& entry, const QString& value) {
    platform::Registry().WriteString(kRoot, m_key, entry, value);
}

quint32 SettingsStore::ReadInt(const QString& entry, quint32 fallback) const {
    return platform::Registry().ReadDword(kRoot, m_key, entry).value_or(fallback);
}

void SettingsStore::WriteInt(const QString& entry, quint32 value) {
    platform::Registry().WriteDword(kRoot, m_key, entry, value);
}

int SettingsStore::DownloadSpeed() const {
    // A missing entry reads as the empty fallback, the same as an empty value.
    QString speed = ReadText(kDownloadSpeed);
    if (speed.isEmpty())
        speed = QStringLiteral("1");
    // "1" stands in for empty text, so the default speed is 1, and "16" gives 16.
    return ParseDecimalPrefix(speed);
}
