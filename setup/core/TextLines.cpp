#include "setup/core/TextLines.h"

#include <QFile>
#include <limits>

TextLines::TextLines(const QByteArray& text) {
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

std::optional<TextLines> TextLines::Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return TextLines(file.readAll());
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
    if (!SkipBlanks()) {
        m_failed = true;
        return std::nullopt;
    }
    qsizetype pos = m_pos;
    bool negative = false;
    if (m_line[pos] == QLatin1Char('-') || m_line[pos] == QLatin1Char('+'))
        negative = m_line[pos++] == QLatin1Char('-');
    const qsizetype digitsStart = pos;
    qint64 value = 0;
    constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 1;
    while (pos < m_line.size() && m_line[pos] >= QLatin1Char('0') &&
           m_line[pos] <= QLatin1Char('9')) {
        value = std::min(kLimit, value * 10 + (m_line[pos].unicode() - '0'));
        ++pos;
    }
    if (pos == digitsStart) {
        m_failed = true;
        return std::nullopt;
    }
    m_pos = pos;
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min(value, kLimit - 1));
}
