/*
 * Reads and writes the shared installer values under HKEY_CURRENT_USER through the Registry port.
 * Each call goes straight to the registry, with a fallback when a value cannot be read.
 */
#include "setup/core/InstallerStore.h"

#include "platform/Registry.h"

// Example: section "Installations" gives "Software\Brisk_Installer\Setup\Installations".
QString InstallerStore::SectionKey(const QString& section) {
    return QLatin1String(kKey) + QLatin1Char('\\') + section;
}

QString InstallerStore::ReadText(const QString& section, const QString& entry,
                                 const QString& fallback) const {
    return m_registry.ReadString(platform::RegistryRoot::CurrentUser, SectionKey(section), entry)
        .value_or(fallback);
}

bool InstallerStore::WriteText(const QString& section, const QString& entry, const QString& text) {
    return m_registry.WriteString(platform::RegistryRoot::CurrentUser, SectionKey(section), entry,
                                  text);
}

int InstallerStore::ReadNumber(const QString& section, const QString& entry, int fallback) const {
    const auto number =
        m_registry.ReadDword(platform::RegistryRoot::CurrentUser, SectionKey(section), entry);
    // A stored value above the int range comes back negative.
    return number ? static_cast<int>(*number) : fallback;
}

bool InstallerStore::WriteNumber(const QString& section, const QString& entry, int number) {
    // A negative number is stored as its 32-bit pattern, so -1 is written as 0xFFFFFFFF and read
    // back as -1.
    return m_registry.WriteDword(platform::RegistryRoot::CurrentUser, SectionKey(section), entry,
                                 static_cast<quint32>(number));
}
