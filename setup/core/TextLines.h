#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A package or log text file read line by line from the start. A line ends with a line feed;
// a carriage return before it is not part of the line. Lines past the end read as empty.
class TextLines {
public:
    // The longest file read: these files are a few lines each, and a huge one is no package's.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    explicit TextLines(const QByteArray& text);
    // Nothing when the file cannot be opened, or is longer than kMaxBytes: `error` then says
    // so, naming the file.
    static std::optional<TextLines> Read(const QString& path, QString* error = nullptr);

    QString Next();
    QString Peek() const;
    bool AtEnd() const { return m_next >= m_lines.size(); }
    qsizetype Remaining() const { return m_lines.size() - m_next; }

private:
    QStringList m_lines;
    qsizetype m_next = 0;
};

// The fields of one line, taken in turn as the C scanning conversions take them: each skips
// leading blanks; Token is "%s", Number is "%d" (a sign and decimal digits, saturated at the
// bounds of int), WideNumber the same saturated at the bounds of qint64. After a conversion
// fails every later one fails too.
class LineScanner {
public:
    explicit LineScanner(const QString& line) : m_line(line) {}

    std::optional<QString> Token();
    std::optional<int> Number();
    std::optional<qint64> WideNumber();

private:
    bool SkipBlanks();

    QString m_line;
    qsizetype m_pos = 0;
    bool m_failed = false;
};
