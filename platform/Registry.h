#pragma once

#include "platform/RegistryHive.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

// The per-user and machine registry: one export-format text file per root
// ("HKEY_CURRENT_USER.reg" ...) in one folder. There is no cache: every read parses the
// file afresh, since another process may have written it. Every change takes a lock file
// beside the hive, re-reads it, changes it and replaces it atomically, so writers in
// several processes lose nothing. Values of types this class does not handle are left in
// the file as they are. A damaged hive is reported once and read as far as it can be; a
// change keeps what could be read.
class Registry {
public:
    // The folder defaults to $ORVAN_REGISTRY_DIR, else $XDG_CONFIG_HOME/orvan/registry.
    explicit Registry(QString folder = DefaultFolder());
    static QString DefaultFolder();
    QString HivePath(RegistryRoot root) const;

    bool KeyExists(RegistryRoot root, const QString& key) const;
    QStringList SubKeys(RegistryRoot root, const QString& key) const;
    QList<RegistryValue> Values(RegistryRoot root, const QString& key) const;
    std::optional<RegistryValue> ReadValue(RegistryRoot root, const QString& key,
                                           const QString& name) const;
    // Only a value of the matching type is returned.
    std::optional<QString> ReadString(RegistryRoot root, const QString& key,
                                      const QString& name) const;
    std::optional<quint32> ReadDword(RegistryRoot root, const QString& key,
                                     const QString& name) const;

    // Changes return false when the hive could not be locked, read or replaced, or when
    // a name or text holds a line break (the file could not hold it).
    bool CreateKey(RegistryRoot root, const QString& key);
    bool WriteString(RegistryRoot root, const QString& key, const QString& name,
                     const QString& text);
    bool WriteDword(RegistryRoot root, const QString& key, const QString& name, quint32 number);
    // Either type, as read: puts back a value read before.
    bool WriteValue(RegistryRoot root, const QString& key, const RegistryValue& value);
    // False also when there was nothing to delete.
    bool DeleteValue(RegistryRoot root, const QString& key, const QString& name);
    // Deletes the key with all its sub-keys.
    bool DeleteKey(RegistryRoot root, const QString& key);

private:
    std::optional<RegistryHive> Load(RegistryRoot root) const;
    bool Change(RegistryRoot root, const std::function<bool(RegistryHive&)>& change);

    QString m_folder;
};

} // namespace platform
