/*
 * Reads registry export text into a RegistryHive, answers lookups on it, applies changes and
 * writes it back out. Parse decodes the bytes, splits them into lines and walks them, remembering
 * the key whose values follow. It turns key headers into keys, and turns value lines into entries
 * that are either typed values or saved lines, reporting anything else by line number. Keys sit in
 * m_keys sorted by TreeOrderKey; EnsureKey inserts in that order, SubKeys depends on it and
 * Serialise writes it out. Every lookup normalises the path first and matches names through
 * FindKey, ignoring case.
 */
#include "platform/RegistryHive.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace platform {

namespace {

// The first line that is neither blank nor a comment must equal one of these two; Serialise always
// writes kHeader.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr const char* kOldHeader = "REGEDIT4";
// Matched without regard to case, both when reading and when telling a broken dword from another
// type; always written in lower case.
constexpr const char* kDwordPrefix = "dword:";

// Orders a parent directly before its sub-keys: the separator sorts below every character.
QString TreeOrderKey(const QString& path) {
    // The separator becomes code 1, which sorts below space and every printable character. So "a",
    // "a b" and "a\b" order as "a", "a\b", "a b". Left as '\', which sorts after space, "a b"
    // would fall between "a" and "a\b", parting a parent from its sub-keys.
    QString key = path.toCaseFolded();
    key.replace(QLatin1Char('\\'), QChar(1));
    return key;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An empty parent is the root, and every non-empty path lies under it. Otherwise a '\' must follow
// the parent's length: "Software\X" is under "Software" but "SoftwareX" is not, and deeper paths
// count too.
bool IsSubKeyOf(const QString& path, const QString& parent) {
    if (parent.isEmpty())
        return !path.isEmpty();
    return path.size() > parent.size() && path.at(parent.size()) == QLatin1Char('\\') &&
           SameName(path.left(parent.size()), parent);
}

QString Quote(const QString& text) {
    QString quoted = text;
    // Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled:
    // a"b\c becomes "a\"b\\c", which ReadQuoted reads back as a"b\c.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Reads a quoted string starting at `pos` (on the opening quote); `pos` ends after the
// closing quote. A backslash before anything but '\' or '"' is kept as written.
std::optional<QString> ReadQuoted(const QString& line, qsizetype& pos) {
    // On `"a\"b"=1` from pos 0 this returns a"b and leaves pos on '='. `"c:\x"` keeps its
    // backslash, and a missing closing quote gives nullopt.
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return std::nullopt;
    QString text;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == QLatin1Char('"')) {
            ++pos;
            return text;
        }
        // Steps over the escaping backslash so the escaped character is appended and an escaped
        // quote never ends the text.
        if (c == QLatin1Char('\\') && pos + 1 < line.size() &&
            (line.at(pos + 1) == QLatin1Char('\\') || line.at(pos + 1) == QLatin1Char('"')))
            ++pos;
        text.append(line.at(pos));
    }
    return std::nullopt;
}

std::optional<quint32> ReadDword(const QString& data) {
    if (!data.startsWith(QLatin1String(kDwordPrefix), Qt::CaseInsensitive))
        return std::nullopt;
    const QString digits = data.mid(qstrlen(kDwordPrefix));
    // At most eight hex digits keeps the number within 32 bits: "dword:0000000a" gives 10, and
    // "dword:" alone fails.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    bool ok = false;
    const quint32 number = digits.toUInt(&ok, 16);
    // Signed digit strings are refused here, whatever toUInt makes of them.
    if (!ok || digits.contains(QLatin1Char('+')) || digits.contains(QLatin1Char('-')))
        return std::nullopt;
    return number;
}

struct ValueLine {
    QString name;
    QString data; // what follows '=', trimmed
};

// `"Name"=data` or `@=data` for the default value.
std::optional<ValueLine> SplitValueLine(const QString& line) {
    qsizetype pos = 0;
    QString name;
    // '@' stands for the default value and leaves the name empty; blanks may stand between the
    // name and '='.
    if (line.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else {
        const auto quoted = ReadQuoted(line, pos);
        if (!quoted)
            return std::nullopt;
        name = *quoted;
    }
    while (pos < line.size() && line.at(pos).isSpace())
        ++pos;
    if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
        return std::nullopt;
    return ValueLine{name, line.mid(pos + 1).trimmed()};
}

// `"text"` or `dword:0000000a`.
std::optional<RegistryValue> ReadValueData(const ValueLine& line) {
    if (line.data.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        const auto text = ReadQuoted(line.data, pos);
        // Text after the closing quote, as in `"a"x`, makes the line unreadable instead of being
        // dropped.
        if (!text || pos != line.data.size())
            return std::nullopt;
        return RegistryValue::String(line.name, *text);
    }
    if (const auto number = ReadDword(line.data))
        return RegistryValue::Dword(line.name, *number);
    return std::nullopt;
}

// Data of a type other programs store here: `hex:`, `hex(7):`, `qword:` ... A broken
// dword is no such value but damage.
bool IsOtherType(const QString& data) {
    // Matches a type tag such as hex:, hex(7): or qword: at the start. Leaving out the dword
    // prefix sends a broken dword to the unreadable report, where it is not silently kept as saved
    // lines.
    static const QRegularExpression kTyped(QStringLiteral("^[A-Za-z]+(\\([0-9A-Fa-f]+\\))?:"));
    return kTyped.match(data).hasMatch() &&
           !data.startsWith(QLatin1String(kDwordPrefix), Qt::CaseInsensitive);
}

// A value whose lines so far end in '\' continues on the next line; a blank line or a key
// header ends it all the same.
bool ContinuesOn(QStringView lines, QStringView next) {
    // Only the end of the gathered text counts once it is trimmed, so blanks after the trailing
    // '\' are allowed.
    next = next.trimmed();
    return lines.trimmed().endsWith(QLatin1Char('\\')) && !next.isEmpty() &&
           !next.startsWith(QLatin1Char('['));
}

// Splitting CR LF text on '\n' leaves a '\r' on each line; it is dropped so that headers and saved
// lines carry none.
QString WithoutCr(QString line) {
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

QString Decode(const QByteArray& data) {
    // The encoding is taken from a byte order mark when there is one; without one, the text is
    // read as UTF-8.
    const auto encoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(data);
    // A leading U+FEFF left in the text would stop the first line from matching the header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

QString RegistryRootName(RegistryRoot root) {
    static const std::array<const char*, 5> kNames{"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG",
                                                   "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                                   "HKEY_USERS"};
    // Indexed by the enum's value, so this array must keep RegistryRoot's order.
    return QLatin1String(kNames.at(static_cast<size_t>(root)));
}

RegistryValue RegistryValue::String(const QString& name, const QString& text) {
    return {name, Type::String, text, 0};
}

RegistryValue RegistryValue::Dword(const QString& name, quint32 number) {
    return {name, Type::Dword, QString(), number};
}

QString RegistryHive::NormalisePath(const QString& path) {
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

RegistryHive RegistryHive::Parse(RegistryRoot root, const QByteArray& data, QStringList* problems) {
    RegistryHive hive(root);
    const QString rootName = RegistryRootName(root);
    // With a null `problems` the file is still read, but no descriptions are collected.
    auto problem = [problems](int lineNo, const QString& what) {
        if (problems)
            problems->append(QStringLiteral("line %1: %2").arg(lineNo).arg(what));
    };
    const QStringList lines = Decode(data).split(QLatin1Char('\n'));
    bool headerSeen = false;
    std::optional<QString> current; // path of the key whose values follow
    // True while reading under a rejected key header: that header was already reported, so its
    // values are skipped without a report each.
    bool inUnreadableKey = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = WithoutCr(lines.at(i));
        const QString trimmed = line.trimmed();
        const int lineNo = i + 1;
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        // Only the first meaningful line is checked for the header; when the header is missing,
        // that line is still read below as a key or a value.
        if (!headerSeen) {
            headerSeen = true;
            if (trimmed == QLatin1String(kHeader) || trimmed == QLatin1String(kOldHeader))
                continue;
            problem(lineNo, QStringLiteral("missing \"%1\"").arg(QLatin1String(kHeader)));
        }
        if (trimmed.startsWith(QLatin1Char('['))) {
            // A new header ends the previous key at once, and the key stays ended if this header
            // is then rejected.
            current.reset();
            inUnreadableKey = true;
            // Without a ']' lastIndexOf gives -1, and whatever mid returns is rejected by the
            // endsWith check below.
            const QString body = trimmed.mid(1, trimmed.lastIndexOf(QLatin1Char(']')) - 1);
            // The root name must end the body or be followed by '\': under HKEY_USERS,
            // "[HKEY_USERSX]" is rejected.
            const bool underRoot =
                body.startsWith(rootName, Qt::CaseInsensitive) &&
                (body.size() == rootName.size() || body.at(rootName.size()) == QLatin1Char('\\'));
            if (!trimmed.endsWith(QLatin1Char(']')) || !underRoot) {
                problem(lineNo, QStringLiteral("key outside %1: %2").arg(rootName, trimmed));
                continue;
            }
            // "[HKEY_CURRENT_USER\Software\X]" gives current "Software\X".
            current = NormalisePath(body.mid(rootName.size()));
            // CreateKey on an empty path adds nothing, so the root key is added through EnsureKey;
            // other paths also get their missing parents.
            if (current->isEmpty())
                hive.EnsureKey(*current);
            else
                hive.CreateKey(*current);
            inUnreadableKey = false;
            continue;
        }
        std::optional<Entry> entry;
        if (const auto valueLine = SplitValueLine(trimmed)) {
            if (const auto value = ReadValueData(*valueLine)) {
                entry = Entry{valueLine->name, value, QString()};
            } else if (IsOtherType(valueLine->data)) {
                // The untrimmed line is kept, so indentation is written back as it was read.
                QString verbatim = line;
                // Advancing i consumes the continuation lines, so the loop does not read them
                // again as values.
                while (i + 1 < lines.size() && ContinuesOn(verbatim, WithoutCr(lines.at(i + 1))))
                    verbatim += QLatin1Char('\n') + WithoutCr(lines.at(++i));
                entry = Entry{valueLine->name, std::nullopt, verbatim};
            }
        }
        if (!entry) {
            problem(lineNo, QStringLiteral("unreadable value: %1").arg(trimmed));
        } else if (!current) {
            if (!inUnreadableKey)
                problem(lineNo, QStringLiteral("value outside a key: %1").arg(trimmed));
        } else {
            // A name repeated within one key replaces the earlier entry in its place.
            hive.PutEntry(*current, *entry);
        }
    }
    return hive;
}

QByteArray RegistryHive::Serialise() const {
    QString text = QLatin1String(kHeader) + QLatin1String("\n\n");
    const QString rootName = RegistryRootName(m_root);
    // m_keys is already in tree order, so each parent is written before its sub-keys.
    for (const Key& key : m_keys) {
        text += QLatin1Char('[') + rootName;
        if (!key.path.isEmpty())
            text += QLatin1Char('\\') + key.path;
        text += QLatin1String("]\n");
        for (const Entry& entry : key.entries) {
            if (!entry.value) {
                text += entry.verbatim + QLatin1Char('\n');
                continue;
            }
            const RegistryValue& value = *entry.value;
            // An empty name is written as '@', the form SplitValueLine reads back.
            text += value.name.isEmpty() ? QStringLiteral("@") : Quote(value.name);
            text += QLatin1Char('=');
            if (value.type == RegistryValue::Type::String)
                text += Quote(value.text);
            else
                text += QLatin1String(kDwordPrefix) +
                        QStringLiteral("%1").arg(value.number, 8, 16, QLatin1Char('0'));
            text += QLatin1Char('\n');
        }
        text += QLatin1Char('\n');
    }
    // Written as UTF-8 with no byte order mark, whatever encoding was read.
    return text.toUtf8();
}

bool RegistryHive::HasKey(const QString& path) const {
    const QString normal = NormalisePath(path);
    // The root always exists. A path never stored as a key still exists when a stored key lies
    // below it.
    if (normal.isEmpty() || FindKey(normal))
        return true;
    return std::any_of(m_keys.begin(), m_keys.end(),
                       [&](const Key& key) { return IsSubKeyOf(key.path, normal); });
}

QStringList RegistryHive::SubKeys(const QString& path) const {
    const QString normal = NormalisePath(path);
    // The skip also covers the '\' after the parent.
    const qsizetype skip = normal.isEmpty() ? 0 : normal.size() + 1;
    QStringList names;
    for (const Key& key : m_keys) {
        if (!IsSubKeyOf(key.path, normal))
            continue;
        const QString name = key.path.mid(skip).section(QLatin1Char('\\'), 0, 0);
        // Tree order keeps the keys under one child together, so comparing with the last name
        // suffices: under "A", the keys "A\B", "A\B\C" and "A\D" give B and D.
        if (names.isEmpty() || !SameName(names.last(), name))
            names.append(name);
    }
    return names;
}

QList<RegistryValue> RegistryHive::Values(const QString& path) const {
    QList<RegistryValue> values;
    if (const Key* key = FindKey(NormalisePath(path))) {
        for (const Entry& entry : key->entries) {
            // Entries of other types are left out of the list.
            if (entry.value)
                values.append(*entry.value);
        }
    }
    return values;
}

std::optional<RegistryValue> RegistryHive::Value(const QString& path, const QString& name) const {
    if (const Key* key = FindKey(NormalisePath(path))) {
        for (const Entry& entry : key->entries) {
            // An entry of another type with this name ends the search with nullopt.
            if (SameName(entry.name, name))
                return entry.value;
        }
    }
    return std::nullopt;
}

void RegistryHive::CreateKey(const QString& path) {
    // Ensures each prefix in turn: "A\B\C" ensures "A", then "A\B", then "A\B\C"; an empty path
    // adds nothing.
    const QStringList parts = NormalisePath(path).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (qsizetype n = 1; n <= parts.size(); ++n)
        EnsureKey(parts.first(n).join(QLatin1Char('\\')));
}

bool RegistryHive::DeleteKey(const QString& path) {
    const QString normal = NormalisePath(path);
    // The root cannot be deleted.
    if (normal.isEmpty())
        return false;
    return m_keys.removeIf([&](const Key& key) {
        // Removes the key and every key beneath it; false when nothing matched.
        return SameName(key.path, normal) || IsSubKeyOf(key.path, normal);
    }) > 0;
}

void RegistryHive::SetValue(const QString& path, const RegistryValue& value) {
    PutEntry(path, Entry{value.name, value, QString()});
}

bool RegistryHive::DeleteValue(const QString& path, const QString& name) {
    Key* key = FindKey(NormalisePath(path));
    // Also false when the key does not exist.
    return key && key->entries.removeIf(
                      [&](const Entry& entry) { return SameName(entry.name, name); }) > 0;
}

void RegistryHive::PutEntry(const QString& path, Entry entry) {
    const QString normal = NormalisePath(path);
    // CreateKey adds the missing parents; EnsureKey is still needed, both for the root path, where
    // CreateKey adds nothing, and to get the key to change.
    CreateKey(normal);
    Key& key = EnsureKey(normal);
    for (Entry& existing : key.entries) {
        if (SameName(existing.name, entry.name)) {
            // The first spelling wins in both the entry and its value: writing "colour" over
            // "Colour" leaves "Colour".
            entry.name = existing.name;
            if (entry.value)
                entry.value->name = existing.name;
            existing = std::move(entry);
            return;
        }
    }
    key.entries.append(std::move(entry));
}

RegistryHive::Key* RegistryHive::FindKey(const QString& normalisedPath) {
    // Shares the search with the const overload; the cast only removes the const that as_const
    // added.
    return const_cast<Key*>(std::as_const(*this).FindKey(normalisedPath));
}

const RegistryHive::Key* RegistryHive::FindKey(const QString& normalisedPath) const {
    for (const Key& key : m_keys) {
        // Callers pass paths that are already normalised; the comparison ignores only case.
        if (SameName(key.path, normalisedPath))
            return &key;
    }
    return nullptr;
}

RegistryHive::Key& RegistryHive::EnsureKey(const QString& normalisedPath) {
    if (Key* key = FindKey(normalisedPath))
        return *key;
    // lower_bound needs m_keys sorted by TreeOrderKey, and inserting here at that place is what
    // keeps them sorted.
    const QString order = TreeOrderKey(normalisedPath);
    auto at =
        std::lower_bound(m_keys.begin(), m_keys.end(), order, [](const Key& key, const QString& o) {
            return TreeOrderKey(key.path) < o;
        });
    return *m_keys.insert(at, Key{normalisedPath, {}});
}

} // namespace platform
