#pragma once

#include "platform/RegistryHive.h"
#include "setup/core/TextLines.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {
class MessageLoop;
class Registry;
} // namespace platform

// One registry record: "Kind Root SubKey ValueName Data", blank-separated, with every '$' of
// the last three fields standing for a blank.
struct RegistryRecord {
    enum Kind { kString = 0, kNumber = 1 };

    int kind = 0;
    platform::RegistryRoot root = platform::RegistryRoot::CurrentUser;
    QString subKey;
    QString valueName;
    QString data;

    // Nothing when Kind, Root or SubKey is missing, or Root is not 0 to 4.
    static std::optional<RegistryRecord> Parse(const QString& text);
};

// Applies registry records from the package's settings files, pausing 20 ms after each
// successful write. What could not be applied is kept, with why, for the final message.
class RegistryRecords {
public:
    static constexpr const char* kSettingsFile = "setreg.chg";
    static constexpr const char* kSkinFile = "guisetup.cfg";
    static constexpr const char* kFolderFile = "folder.cfg";

    RegistryRecords(platform::Registry& registry, platform::MessageLoop& loop)
        : m_registry(registry), m_loop(loop) {}

    // Creates the key; a string or number record also sets its value. Any other Kind creates
    // the key and sets nothing. A number is stored as the 32-bit value it names (-1 as
    // 0xFFFFFFFF); one outside -2^31 .. 2^32-1 is refused.
    bool ApplyRegistryRecord(const QString& text);
    // Applies every line of setreg.chg in the installation folder, then deletes the file.
    bool ApplyRegistrySettingsFile(const QString& installFolder);
    // guisetup.cfg and folder.cfg of the package folder, turned into records naming places
    // inside the installation folder; a missing file does nothing.
    void ApplySkinSettings(const QString& packageFolder, const QString& installFolder);
    void ApplyFolderSettings(const QString& packageFolder, const QString& installFolder);

    // The records (and files) that could not be applied, each with the reason.
    const QStringList& Refused() const { return m_refused; }

private:
    // The file's lines; nothing when it is missing, or too large (which is kept).
    std::optional<TextLines> ReadFile(const QString& path);
    bool Refuse(const QString& text, const QString& reason);

    platform::Registry& m_registry;
    platform::MessageLoop& m_loop;
    QStringList m_refused;
};
