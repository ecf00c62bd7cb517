#pragma once

#include <QByteArray>

class QTextDocument;

// Reads rich text as word processors write it (RTF) into `document`: groups, control words
// and symbols, paragraphs, line breaks and tabs, bold, italic, underline, font size, the
// colour table, paragraph alignment, \'hh in the declared code page and \uN with its \ucN
// fallback. What it does not know is skipped, never shown as control words. Bytes that are
// not rich text at all are shown as plain text.
class RichTextReader {
public:
    // Hard limits: input beyond kMaxBytes is not read; groups deeper than kMaxDepth are
    // skipped with their content.
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    static bool IsRichText(const QByteArray& bytes);
    static void Read(const QByteArray& bytes, QTextDocument& document);
};
