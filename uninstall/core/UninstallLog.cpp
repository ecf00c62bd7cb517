/*
 * Reads uninstall.log into its parts and accepts it only when every count and line fits. Check
 * takes the header lines, the item lines and then each folder group in that order, and only then
 * requires the end. Count, TakeLine and TakeLines advance the same TextLines, so each read moves
 * on from where the last one stopped. Any failure gives no log at all.
 */
#include "uninstall/core/UninstallLog.h"

#include "setup/core/TextLines.h"

namespace {

// A count: decimal digits alone, short enough for 64 bits (no log has that many lines).
std::optional<qint64> Count(const QString& text) {
    // At most 18 digits stays below 2^63, so toLongLong cannot overflow. A sign, as in "-5" or
    // "+5", fails the digit test.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return text.toLongLong();
}

// The next line, when there is one and it names something.
std::optional<QString> TakeLine(TextLines& lines) {
    if (lines.AtEnd())
        return std::nullopt;
    QString line = lines.Next();
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

bool TakeLines(TextLines& lines, qint64 count, QStringList& out) {
    // A count larger than the lines left fails before any line is taken, so a huge count costs no
    // loop.
    if (count > lines.Remaining())
        return false;
    for (qint64 i = 0; i < count; ++i) {
        auto line = TakeLine(lines);
        if (!line)
            return false;
        out.append(*line);
    }
    return true;
}

} // namespace

std::optional<UninstallLog> UninstallLog::Check(TextLines lines, qint64 systemFileCount) {
    if (lines.Remaining() < 3 || systemFileCount < 0)
        return std::nullopt;
    UninstallLog log;
    log.productName = lines.Next();
    log.installTag = lines.Next();
    // "3" splits into one part, meaning no folder groups; "12 2" splits into two; "1 2 3" is
    // rejected.
    const QStringList counts = lines.Next().simplified().split(QLatin1Char(' '));
    if (counts.size() > 2)
        return std::nullopt;
    const auto entryCount = Count(counts[0]);
    const auto folderCount = counts.size() == 2 ? Count(counts[1]) : std::optional<qint64>(0);
    // An entry count below the system file count would ask for a negative number of lines: for
    // example, 2 against 3.
    if (!entryCount || !folderCount || *entryCount < systemFileCount)
        return std::nullopt;
    // For example, an entry count of 10 with 3 system files takes 7 item lines.
    if (!TakeLines(lines, *entryCount - systemFileCount, log.items))
        return std::nullopt;
    // Each group takes at least three lines.
    if (*folderCount > lines.Remaining())
        return std::nullopt;
    for (qint64 i = 0; i < *folderCount; ++i) {
        FolderGroup group;
        const auto folder = TakeLine(lines);
        // Once a line is missing, the lines after it are not taken.
        const auto files = folder ? TakeLine(lines) : std::nullopt;
        const auto fileCount = files ? Count(files->trimmed()) : std::nullopt;
        if (!fileCount || !TakeLines(lines, *fileCount, group.files))
            return std::nullopt;
        const auto shortcut = TakeLine(lines);
        if (!shortcut)
            return std::nullopt;
        group.folder = *folder;
        group.shortcut = *shortcut;
        log.folderGroups.append(group);
    }
    // Lines left over that no count accounts for make the log damaged.
    if (!lines.AtEnd())
        return std::nullopt;
    return log;
}
