#pragma once

#include <QString>

// The program's persistent values: HKEY_CURRENT_USER\Software\Kestrano\ORVANIMAGER,
// section "Settings", over platform::Registry. No cache: every read goes to the store,
// so a value written by one dialog is seen by the next reader. A feature of its own
// keeps its entries in a section of its own beside "Settings".
class SettingsStore {
public:
    static constexpr const char* kSettingsSection = "Settings";
    static constexpr const char* kIpAddress = "IPAddress";
    static constexpr const char* kDownloadSpeed = "DownloadSpeed";
    static constexpr const char* kToPcType = "ToPCType";
    static constexpr const char* kCurPatId = "CurPatId";
    static constexpr const char* kCurrentDirectory = "CurrentDirectory";
    static constexpr const char* kFirstTime = "FirstTime";

    explicit SettingsStore(QString section = kSettingsSection);

    // Text entries are REG_SZ; a missing key, section or entry reads as `fallback`.
    QString ReadText(const QString& entry, const QString& fallback = QString()) const;
    void WriteText(const QString& entry, const QString& value);
    // Integer entries are REG_DWORD.
    quint32 ReadInt(const QString& entry, quint32 fallback = 0) const;
    void WriteInt(const QString& entry, quint32 value);

    // "DownloadSpeed" as a number: empty or missing reads as 1; "16" as 16.
    int DownloadSpeed() const;

private:
    QString m_key;
};
