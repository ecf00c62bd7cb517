/*
 * Turns lines of the package's settings files into registry records and applies them one by one
 * through the platform registry. Every record goes through ApplyRegistryRecord, whether read from
 * setreg.chg or built from guisetup.cfg and folder.cfg. It parses the record, creates the key and
 * writes a string or a 32-bit number. A failing record is added to m_refused with its reason and
 * does not stop the rest of its file. Paths into the installation folder are written with '$' for
 * blanks, so each stays one field until Parse turns them back.
 */
#include "setup/core/RegistryRecords.h"

#include "platform/MessageLoop.h"
#include "platform/Registry.h"

#include <QFile>
#include <limits>

namespace {

// The first pause follows each value written; the second comes once, before setreg.chg is removed.
constexpr int kWritePauseMs = 20;
constexpr int kFilePauseMs = 10;

// Copies the field, since the argument is const, and turns every '$' back into a blank.
QString Unmask(const QString& field) {
    return QString(field).replace(QLatin1Char('$'), QLatin1Char(' '));
}

// The installation folder as a record field: its blanks masked so that it stays one field.
QString MaskedFolder(const QString& installFolder, const QString& relativePath) {
    // Backslashes of the relative path become '/', then every blank of the whole path becomes '$':
    // "/opt/My App" and "Skins\Blue" give "/opt/My$App/Skins/Blue".
    QString path = installFolder + QLatin1Char('/') +
                   QString(relativePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.replace(QLatin1Char(' '), QLatin1Char('$'));
}

// Zero-pads to two digits: 3 gives "03", 12 stays "12" and 100 gives "100".
QString TwoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<RegistryRecord> RegistryRecord::Parse(const QString& text) {
    LineScanner scanner(text);
    const auto kind = scanner.Number();
    const auto root = scanner.Number();
    const auto subKey = scanner.Token();
    // ValueName and Data may be missing and then read as empty; tokens past the fifth are not
    // read.
    if (!kind || !root || !subKey || *root < 0 || *root > 4)
        return std::nullopt;
    RegistryRecord record;
    record.kind = *kind;
    record.root = static_cast<platform::RegistryRoot>(*root);
    record.subKey = Unmask(*subKey);
    record.valueName = Unmask(scanner.Token().value_or(QString()));
    record.data = Unmask(scanner.Token().value_or(QString()));
    return record;
}

bool RegistryRecords::ApplyRegistryRecord(const QString& text) {
    const auto record = RegistryRecord::Parse(text);
    if (!record)
        return Refuse(text, QStringLiteral("not a registry record"));
    if (!m_registry.CreateKey(record->root, record->subKey))
        return Refuse(text, QStringLiteral("the key cannot be written"));
    bool written = false;
    if (record->kind == RegistryRecord::kString) {
        written =
            m_registry.WriteString(record->root, record->subKey, record->valueName, record->data);
    } else if (record->kind == RegistryRecord::kNumber) {
        // A negative number is taken as the 32-bit two's complement it has there.
        const qint64 number = LineScanner(record->data).WideNumber().value_or(0);
        // Data that does not parse reads as 0. Both the signed and the unsigned 32-bit ranges
        // pass, so 4294967295 and -1 both reach the cast.
        if (number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<quint32>::max())
            return Refuse(text, QStringLiteral("the number does not fit in 32 bits"));
        written = m_registry.WriteDword(record->root, record->subKey, record->valueName,
                                        static_cast<quint32>(number));
    } else {
        // Any other Kind has already created the key and counts as applied, with no pause.
        return true;
    }
    if (!written)
        return Refuse(text, QStringLiteral("the value cannot be written"));
    // Only a value that was written gets the pause.
    m_loop.Sleep(kWritePauseMs);
    return true;
}

bool RegistryRecords::Refuse(const QString& text, const QString& reason) {
    // Kept as "record (reason)" for the final message.
    m_refused.append(QStringLiteral("%1 (%2)").arg(text, reason));
    return false;
}

std::optional<TextLines> RegistryRecords::ReadFile(const QString& path) {
    QString error;
    auto lines = TextLines::Read(path, &error);
    // A missing file adds no entry here; only a read error text, such as for a file too large, is
    // kept.
    if (!error.isEmpty())
        m_refused.append(error);
    return lines;
}

bool RegistryRecords::ApplyRegistrySettingsFile(const QString& installFolder) {
    const QString path = installFolder + QLatin1Char('/') + kSettingsFile;
    // When the file cannot be read it is left in place and false is returned.
    auto lines = ReadFile(path);
    if (!lines)
        return false;
    while (!lines->AtEnd()) {
        // A blank line is no record.
        const QString line = lines->Next();
        if (!line.trimmed().isEmpty())
            ApplyRegistryRecord(line);
    }
    // Refused records do not change the result: once the file could be read, it is removed and
    // true is returned.
    m_loop.Sleep(kFilePauseMs);
    QFile::remove(path);
    return true;
}

void RegistryRecords::ApplySkinSettings(const QString& packageFolder,
                                        const QString& installFolder) {
    auto lines = ReadFile(packageFolder + QLatin1Char('/') + kSkinFile);
    if (!lines)
        return;
    // guisetup.cfg starts with "SkinCode SkinCount". Its second line is pasted after each record's
    // Kind, so it must hold the Root number and the start of the SubKey: "1 Software\App" gives "1
    // 1 Software\App\Skins SkinCount 3".
    LineScanner first(lines->Next());
    const QString skinCode = first.Token().value_or(QString());
    const int skinCount = first.Number().value_or(0);
    const QString baseKey = lines->Next();
    // With no skins, or a count that does not parse, nothing is written even though both lines
    // were read.
    if (skinCount <= 0)
        return;
    // SkinCount is written as a number record, SkinCode as a string.
    ApplyRegistryRecord(
        QStringLiteral("1 %1\\Skins SkinCount %2").arg(baseKey, QString::number(skinCount)));
    ApplyRegistryRecord(QStringLiteral("0 %1\\Skins SkinCode %2").arg(baseKey, skinCode));
    // A count beyond the lines of the file stops where the file ends.
    for (int i = 0; i < skinCount && !lines->AtEnd(); ++i) {
        // Each skin takes two lines, "ThemeNumber Theme Current" and "SkinNumber RelativePath";
        // the two numbers name the values under InstalledSkins and InstalledSkinPath.
        LineScanner theme(lines->Next());
        const int themeNumber = theme.Number().value_or(0);
        const QString skinTheme = theme.Token().value_or(QString());
        const int current = theme.Number().value_or(0);
        LineScanner place(lines->Next());
        const int skinNumber = place.Number().value_or(0);
        const QString skinFolder = MaskedFolder(installFolder, place.Token().value_or(QString()));
        ApplyRegistryRecord(QStringLiteral("0 %1\\InstalledSkins %2 %3")
                                .arg(baseKey, TwoDigits(themeNumber), skinTheme));
        ApplyRegistryRecord(QStringLiteral("0 %1\\InstalledSkinPath %2 %3")
                                .arg(baseKey, TwoDigits(skinNumber), skinFolder));
        // A skin marked 1 also becomes the current one; when several are marked, the last one
        // written stays.
        if (current == 1) {
            ApplyRegistryRecord(
                QStringLiteral("0 %1\\Skins CurrentSkinTheme %2").arg(baseKey, skinTheme));
            ApplyRegistryRecord(
                QStringLiteral("0 %1\\Skins CurrentSkinPath %2").arg(baseKey, skinFolder));
        }
    }
}

void RegistryRecords::ApplyFolderSettings(const QString& packageFolder,
                                          const QString& installFolder) {
    auto lines = ReadFile(packageFolder + QLatin1Char('/') + kFolderFile);
    if (!lines)
        return;
    // folder.cfg holds a count, then for each entry a relative path line and a record head "Kind
    // Root SubKey ValueName". The masked folder becomes the Data: head "0 1 Software\App Data"
    // with path "Data" under "/opt/My App" gives "0 1 Software\App Data /opt/My$App/Data".
    const int count = LineScanner(lines->Next()).Number().value_or(0);
    for (int i = 0; i < count && !lines->AtEnd(); ++i) {
        const QString relativePath = lines->Next();
        const QString recordHead = lines->Next();
        ApplyRegistryRecord(recordHead + QLatin1Char(' ') +
                            MaskedFolder(installFolder, relativePath));
    }
}
