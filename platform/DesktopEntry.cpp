/*
 * Writes and reads freedesktop desktop entries. DesktopEntryText builds the text in two layers:
 * QuoteArgument quotes the Exec argument, and EscapeValue then escapes every value.
 * DesktopEntryTarget undoes these layers in reverse order. UnescapeValue removes the value
 * escapes, then ExecArguments splits and unquotes Exec, or a Link entry's URL is read instead.
 * WriteDesktopEntry saves the text through QSaveFile and then adds execute permission.
 */
#include "platform/DesktopEntry.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

namespace platform {

namespace {

// The escapes of a string value in a desktop entry.
QString EscapeValue(const QString& text) {
    QString out;
    // Only the backslash and line-breaking control characters are escaped; for example "a\tb"
    // becomes "a\\tb", and every other character passes unchanged.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    // A leading blank would be taken for padding.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

// One argument of an Exec line: always quoted, with the characters that stay special
// inside quotes escaped, and '%' doubled as field codes require.
QString QuoteArgument(const QString& argument) {
    // Example: a"b%c becomes "a\"b%%c". EscapeValue then doubles the backslash in the file, and
    // reading back undoes the two layers in turn.
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    return out + QLatin1Char('"');
}

// A string value with its escapes (\s \n \t \r \\) undone; any other backslash stays, for
// the rules of the Exec key to read.
QString UnescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        // Unknown escapes such as \" keep their backslash, so ExecArguments can still see the
        // quoting.
        default:
            out += QLatin1Char('\\');
            out += next;
        }
    }
    return out;
}

// The arguments of an Exec value, unquoted as a launcher splits them; "%%" is '%'. Nothing for
// an unclosed quote or a field code: what it stands for is known only when the entry is opened.
std::optional<QStringList> ExecArguments(const QString& exec) {
    QStringList arguments;
    QString current;
    // `started` tells an empty quoted argument "" apart from no argument at all, so "" still
    // yields one empty string.
    bool started = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
                continue;
            }
            // Inside quotes, a backslash is an escape only before one of " ` $ \; any other
            // backslash falls through and is kept literally.
            if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
                continue;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // Runs of blanks or tabs outside quotes yield no empty arguments.
            if (started)
                arguments.append(current);
            current.clear();
            started = false;
            continue;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            started = true;
            continue;
        }
        // Applies inside and outside quotes alike. "%%" becomes one '%', while a field code such
        // as %f or a trailing '%' gives nothing.
        if (c == QLatin1Char('%')) {
            if (i + 1 >= exec.size() || exec[i + 1] != QLatin1Char('%'))
                return std::nullopt;
            ++i;
        }
        current += c;
        started = true;
    }
    if (quoted)
        return std::nullopt;
    if (started)
        arguments.append(current);
    return arguments;
}

} // namespace

std::optional<QString> DesktopEntryTarget(const QByteArray& text) {
    bool inGroup = false;
    QHash<QString, QString> values;
    // A trailing '\r' is dropped, so CRLF text reads the same as LF text.
    for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines and comment lines are skipped anywhere, even before the group header.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // One group only, as the entries made here have: an action is another program.
            if (inGroup || line != QLatin1String("[Desktop Entry]"))
                return std::nullopt;
            inGroup = true;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Any other line must be key=value inside the group. A line before the header, without
        // '=', or with an empty key (equals is 0) rejects the whole text.
        if (!inGroup || equals <= 0)
            return std::nullopt;
        const QString key = line.left(equals).trimmed();
        // The key is trimmed on both sides but the value only on the left, so "Exec = x" reads as
        // key Exec with value "x".
        qsizetype start = equals + 1;
        while (start < line.size() &&
               (line[start] == QLatin1Char(' ') || line[start] == QLatin1Char('\t')))
            ++start;
        // A key given twice leaves open which one a desktop takes.
        if (values.contains(key))
            return std::nullopt;
        values.insert(key, UnescapeValue(line.mid(start)));
    }
    const QString type = values.value(QStringLiteral("Type"));
    if (type == QLatin1String("Application")) {
        const auto arguments = ExecArguments(values.value(QStringLiteral("Exec")));
        if (!arguments || arguments->isEmpty())
            return std::nullopt;
        // A first argument other than xdg-open is the program itself. An xdg-open line must name
        // exactly one file, as DesktopEntryText writes it: xdg-open "/a/b.png" gives /a/b.png.
        if (arguments->first() != QLatin1String("xdg-open"))
            return arguments->first();
        if (arguments->size() != 2)
            return std::nullopt;
        return arguments->at(1);
    }
    if (type == QLatin1String("Link")) {
        const QUrl url(values.value(QStringLiteral("URL")), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty() || url.hasQuery() ||
            url.hasFragment())
            return std::nullopt;
        return url.toLocalFile();
    }
    // Any other Type, or none at all, gives nothing.
    return std::nullopt;
}

QByteArray DesktopEntryText(const DesktopEntry& entry) {
    QString text = QStringLiteral("[Desktop Entry]\n");
    text += entry.folder ? QStringLiteral("Type=Link\n") : QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + EscapeValue(entry.name) + QLatin1Char('\n');
    text += QStringLiteral("Comment=") + EscapeValue(entry.comment) + QLatin1Char('\n');
    if (entry.folder) {
        // Fully encoded, so a blank in the folder path is written as %20.
        const QUrl url = QUrl::fromLocalFile(entry.target);
        text += QStringLiteral("URL=") + EscapeValue(url.toString(QUrl::FullyEncoded)) +
                QLatin1Char('\n');
    } else {
        QString exec = QuoteArgument(entry.target);
        const QFileInfo target(entry.target);
        // Only a regular executable file is started directly; a document, folder or missing path
        // goes to xdg-open. The quoting is done first, so the prefix stays unquoted.
        if (!(target.isFile() && target.isExecutable()))
            exec.prepend(QStringLiteral("xdg-open "));
        text += QStringLiteral("Exec=") + EscapeValue(exec) + QLatin1Char('\n');
        // Path is written even when workingFolder is empty.
        text += QStringLiteral("Path=") + EscapeValue(entry.workingFolder) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

bool WriteDesktopEntry(const QString& path, const DesktopEntry& entry) {
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
    // any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = DesktopEntryText(entry);
    if (file.write(text) != text.size() || !file.commit())
        return false;
    // Adds execute bits to the committed file's permissions. A failure here returns false even
    // though the text is already in place.
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser |
                                           QFile::ExeGroup | QFile::ExeOther);
}

} // namespace platform
