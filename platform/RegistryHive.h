#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// In the installer's numbering: its registry records name the roots 0 to 4 in this order.
enum class RegistryRoot { ClassesRoot, CurrentConfig, CurrentUser, LocalMachine, Users };

// "HKEY_CURRENT_USER" and so on.
QString RegistryRootName(RegistryRoot root);

struct RegistryValue {
    enum class Type { String, Dword };
    QString name; // empty for the key's default value
    Type type = Type::String;
    QString text;
    quint32 number = 0;

    static RegistryValue String(const QString& name, const QString& text);
    static RegistryValue Dword(const QString& name, quint32 number);
    bool operator==(const RegistryValue&) const = default;
};

// One root's keys and values as held in a registry export file. Key paths are relative
// to the root, separated by '\' ("Software\Kestrano"); names compare without regard to
// case and keep the case they were created with. Keys are kept in tree order, a parent
// before its sub-keys.
class RegistryHive {
public:
    explicit RegistryHive(RegistryRoot root) : m_root(root) {}

    // Reads export text (UTF-8 or UTF-16 with BOM, LF or CR LF). Lines that cannot be
    // read are skipped and described in `problems`; everything else is kept. Values of
    // other types (hex:, hex(7):, qword: ...) are kept as the lines they were read from,
    // continuation lines included, and written back unchanged; only SetValue,
    // DeleteValue and DeleteKey on their name or key touch them.
    static RegistryHive Parse(RegistryRoot root, const QByteArray& data, QStringList* problems);
    // Export text: header, blank line, then each key with its values and a blank line.
    QByteArray Serialise() const;

    RegistryRoot Root() const { return m_root; }
    // A key exists when it was created or when one of its sub-keys exists.
    bool HasKey(const QString& path) const;
    // Names of the immediate sub-keys, in tree order.
    QStringList SubKeys(const QString& path) const;
    QList<RegistryValue> Values(const QString& path) const;
    // Only string and number values; values of other types are not listed.
    std::optional<RegistryValue> Value(const QString& path, const QString& name) const;

    // Creates the key and every missing parent.
    void CreateKey(const QString& path);
    // Removes the key with all its sub-keys; false when it did not exist or is the root.
    bool DeleteKey(const QString& path);
    // Creates the key when needed and sets or replaces the value of that name.
    void SetValue(const QString& path, const RegistryValue& value);
    bool DeleteValue(const QString& path, const QString& name);

    // A key path without empty segments: "\Software\\X\" -> "Software\X".
    static QString NormalisePath(const QString& path);

private:
    // A value in file order: either one this class handles, or one of another type held
    // as its lines (joined by '\n') so that writing the file loses nothing.
    struct Entry {
        QString name;
        std::optional<RegistryValue> value;
        QString verbatim;
    };
    struct Key {
        QString path;
        QList<Entry> entries;
    };

    Key* FindKey(const QString& normalisedPath);
    const Key* FindKey(const QString& normalisedPath) const;
    Key& EnsureKey(const QString& normalisedPath);
    // Creates the key when needed; replaces the entry of that name in its place, keeping
    // the name's first spelling, or appends it.
    void PutEntry(const QString& path, Entry entry);

    RegistryRoot m_root;
    QList<Key> m_keys;
};

} // namespace platform
