#include "platform/DesktopEntry.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace platform {

namespace {

// The escapes of a string value in a desktop entry.
QString EscapeValue(const QString& text) {
    QString out;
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

} // namespace

QByteArray DesktopEntryText(const DesktopEntry& entry) {
    QString text = QStringLiteral("[Desktop Entry]\n");
    text += entry.folder ? QStringLiteral("Type=Link\n") : QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + EscapeValue(entry.name) + QLatin1Char('\n');
    text += QStringLiteral("Comment=") + EscapeValue(entry.comment) + QLatin1Char('\n');
    if (entry.folder) {
        const QUrl url = QUrl::fromLocalFile(entry.target);
        text += QStringLiteral("URL=") + EscapeValue(url.toString(QUrl::FullyEncoded)) +
                QLatin1Char('\n');
    } else {
        QString exec = QuoteArgument(entry.target);
        const QFileInfo target(entry.target);
        if (!(target.isFile() && target.isExecutable()))
            exec.prepend(QStringLiteral("xdg-open "));
        text += QStringLiteral("Exec=") + EscapeValue(exec) + QLatin1Char('\n');
        text += QStringLiteral("Path=") + EscapeValue(entry.workingFolder) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

bool WriteDesktopEntry(const QString& path, const DesktopEntry& entry) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = DesktopEntryText(entry);
    if (file.write(text) != text.size() || !file.commit())
        return false;
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser |
                                           QFile::ExeGroup | QFile::ExeOther);
}

} // namespace platform
