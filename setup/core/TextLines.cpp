/*
 * Turns a file's bytes into UTF-8 lines that are read in order with Next and Peek. LineScanner
 * splits one such line into fields. Read caps the bytes at kMaxBytes before any line is made.
 * LineScanner keeps a position and a failure flag, and once the flag is set it never clears.
 */
#include "setup/core/TextLines.h"

#include <QFile>
#include <algorithm>
#include <limits>

TextLines::TextLines(const QByteArray& text) {
    // The text "a\nb\n" splits into "a", "b" and an empty last piece, which is dropped. An empty
    // middle piece, as in "a\n\nb", stays as an empty line, and empty text gives no lines.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        // The text after the last line feed is a line only when it holds something.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        if (line.endsWith('\r'))
            line.chop(1);
        m_lines.append(QString::fromUtf8(line));
    }
}

std::optional<TextLines> TextLines::Read(const QString& path, QString* error) {
    QFile file(path);
    // `error` is left as it was when the file cannot be opened.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read one byte past the bound: the size a FIFO or a growing file reports is no bound.
    const QByteArray text = file.read(kMaxBytes + 1);
    // A file of exactly kMaxBytes passes; one more byte fails.
    if (text.size() > kMaxBytes) {
        if (error)
            *error = QStringLiteral("The file %1 is larger than 1 MiB.").arg(path);
        return std::nullopt;
    }
    return TextLines(text);
}

QString TextLines::Next() {
    return AtEnd() ? QString() : m_lines[m_next++];
}

QString TextLines::Peek() const {
    return AtEnd() ? QString() : m_lines[m_next];
}

bool LineScanner::SkipBlanks() {
    while (m_pos < m_line.size() && m_line[m_pos].isSpace())
        ++m_pos;
    // Blanks are skipped even after a failure; the failure flag alone then makes the result false.
    return !m_failed && m_pos < m_line.size();
}

std::optional<QString> LineScanner::Token() {
    if (!SkipBlanks()) {
        m_failed = true;
        return std::nullopt;
    }
    const qsizetype start = m_pos;
    while (m_pos < m_line.size() && !m_line[m_pos].isSpace())
        ++m_pos;
    return m_line.mid(start, m_pos - start);
}

std::optional<int> LineScanner::Number() {
    const auto value = WideNumber();
    if (!value)
        return std::nullopt;
    // For example, "9999999999" is read whole and then clamped to 2147483647.
    return static_cast<int>(std::clamp<qint64>(*value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

std::optional<qint64> LineScanner::WideNumber() {
    if (!SkipBlanks()) {
        m_failed = true;
        return std::nullopt;
    }
    qsizetype pos = m_pos;
    bool negative = false;
    if (m_line[pos] == QLatin1Char('-') || m_line[pos] == QLatin1Char('+'))
        negative = m_line[pos++] == QLatin1Char('-');
    const qsizetype digitsStart = pos;
    // Saturated one above the largest value, so that its negative is the smallest.
    constexpr quint64 kLimit = quint64(std::numeric_limits<qint64>::max()) + 1;
    quint64 value = 0;
    while (pos < m_line.size() && m_line[pos] >= QLatin1Char('0') &&
           m_line[pos] <= QLatin1Char('9')) {
        const quint64 digit = m_line[pos].unicode() - '0';
        // The test is true exactly when value * 10 + digit would pass kLimit; value then stays at
        // kLimit instead of overflowing.
        value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
        ++pos;
    }
    // A sign with no digits after it fails, and the position stays in front of the sign.
    if (pos == digitsStart) {
        m_failed = true;
        return std::nullopt;
    }
    m_pos = pos;
    // "-9223372036854775808" ends exactly at kLimit, whose negation is the smallest qint64; longer
    // negatives give the same value.
    if (negative)
        return static_cast<qint64>(0 - value);
    return static_cast<qint64>(std::min(value, kLimit - 1));
}
