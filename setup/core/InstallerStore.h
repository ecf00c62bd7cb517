#pragma once

#include <QString>

namespace platform {
class Registry;
}

// The values setup and Uninstall share: HKEY_CURRENT_USER\Software\Brisk_Installer\Setup,
// one sub-key per section, one value per entry. No cache: the waiting screen of an upgrade
// polls a value that another process writes.
class InstallerStore {
public:
    static constexpr const char* kKey = "Software\\Brisk_Installer\\Setup";
    static constexpr const char* kInstallations = "Installations";
    static constexpr const char* kVersionNumber = "VersionNumber";
    static constexpr const char* kBetaVer = "BetaVer";
    static constexpr const char* kRegistration = "Registration";
    static constexpr const char* kSysDlls = "SysDlls";
    static constexpr const char* kUninstallPath = "UninstallPath";

    static constexpr const char* kInstalled = "Installed";
    static constexpr const char* kUninstalled = "Uninstalled";

    explicit InstallerStore(platform::Registry& registry) : m_registry(registry) {}

    // The registry key of a section.
    static QString SectionKey(const QString& section);

    QString ReadText(const QString& section, const QString& entry,
                     const QString& fallback = QString()) const;
    bool WriteText(const QString& section, const QString& entry, const QString& text);
    // Numbers are REG_DWORD, read back as signed.
    int ReadNumber(const QString& section, const QString& entry, int fallback) const;
    bool WriteNumber(const QString& section, const QString& entry, int number);

private:
    platform::Registry& m_registry;
};
