// The description reader on hand-written snippets, on files LibreOffice wrote and on the
// package's own Desc.rtf.
#include "setup/core/RichTextReader.h"

#include "tests/support/FileBytes.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The text as read: paragraphs end in "\n", line breaks and no-break spaces kept.
QString PlainText(const QByteArray& bytes) {
    // A fresh document per call keeps formatting from one case out of the next. toRawText keeps
    // the line separators and no-break spaces the cases expect, and only the paragraph separators
    // between blocks are mapped to "\n".
    QTextDocument document;
    RichTextReader::Read(bytes, document);
    return document.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// The character format at the first occurrence of `text`.
QTextCharFormat FormatOf(const QTextDocument& document, const QString& text) {
    // A failed find gives a null cursor, and the expectation names the missing text.
    QTextCursor found = document.find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor at(found.block());
    // charFormat gives the format of the character before the cursor, so the position goes one
    // past the match's start. For "bold" starting at p, the cursor at p+1 reads the format of the
    // 'b' itself rather than of whatever came before it.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

QByteArray Fixture(const QString& name) {
    // The path is joined to the ORVAN_SOURCE_DIR literal at compile time, so fixtures are read
    // from the source tree and not from the build folder.
    return ReadFileBytes(QStringLiteral(ORVAN_SOURCE_DIR "/tests/setup/fixtures/") + name);
}

TEST(RichTextReader, TextComesThroughWithoutControlWords) {
    const struct {
        QByteArray rtf;
        QString text;
    } cases[] = {
        {R"({\rtf1\ansi Hello\par World})", "Hello\nWorld"},
        {R"({\rtf1 a\tab b\line c})", QString("a\tb") + QChar::LineSeparator + "c"},
        {R"({\rtf1 \{x\} \\ y})", "{x} \\ y"},
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80})", QString::fromUtf8("café €")},
        {R"({\rtf1\ansi\ansicpg1251 \'e0\'e1})", QString::fromUtf8("аб")},
        {R"({\rtf1 x\u8364?y})", QString::fromUtf8("x€y")},
        {R"({\rtf1\uc2 x\u8364\'80\'80y\uc1\u-10179?\u-8704?})", QString::fromUtf8("x€y😀")},
        {R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red255\green0\blue0;}a})", "a"},
        {R"({\rtf1{\*\unknown {nested} words}{\info{\title T}}b{\pict\pngblip 89504e47}c})", "bc"},
        {R"({\rtf1 d{\*\bkmkstart x}\bullet  e\emdash f\~g})", QString::fromUtf8("d• e—f\u00a0g")},
        {R"({\rtf1 h\bin4 {}\\ij})", "hij"},
        {R"({\rtf1 unknown \foo12 \bar words})", "unknown words"},
        {R"({\rtf1 end} after)", "end"},
        {"plain text, no rich text", "plain text, no rich text"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
         QString::fromUtf8("Grüße")},
        {"Gr\xfc\xdf"
         "e",
         QString::fromUtf8("Grüße")},
    };
    // On failure the input is printed beside the mismatch, so the failing case is known.
    for (const auto& c : cases)
        EXPECT_EQ(PlainText(c.rtf), c.text) << c.rtf.toStdString();
}

TEST(RichTextReader, FormattingFollowsTheGroups) {
    QTextDocument document;
    // The colour table's first entry is empty, so \cf2 is the second colour defined. Each closing
    // brace restores the format from before its group, which is why "ital" is not bold.
    RichTextReader::Read(R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green128\blue0;})"
                         R"(\fs20 {\b bold}{\i ital}{\ul under\ulnone plain}{\fs40 big})"
                         R"({\cf2 green}\par\qc centred\par\pard left})",
                         document);
    EXPECT_EQ(FormatOf(document, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatOf(document, "ital").fontItalic());
    EXPECT_FALSE(FormatOf(document, "ital").fontWeight() == QFont::Bold);
    EXPECT_TRUE(FormatOf(document, "under").fontUnderline());
    EXPECT_FALSE(FormatOf(document, "plain").fontUnderline());
    // \fs counts half-points: \fs40 is 20 pt, and the outer \fs20 gives "bold" 10 pt.
    EXPECT_EQ(FormatOf(document, "big").fontPointSize(), 20);
    EXPECT_EQ(FormatOf(document, "bold").fontPointSize(), 10);
    EXPECT_EQ(FormatOf(document, "green").foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(document.find("centred").block().blockFormat().alignment(), Qt::AlignHCenter);
    // \qc centres the paragraphs after it until \pard resets paragraph formatting to the left.
    EXPECT_EQ(document.find("left").block().blockFormat().alignment(), Qt::AlignLeft);
}

TEST(RichTextReader, DamagedAndHugeInputIsReadAsFarAsItGoes) {
    // Deep nesting: the groups past the limit are skipped, the rest is shown.
    const QByteArray deep =
        "{\\rtf1 a" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "b}";
    // The "x" lies in the deepest group and is lost, but the closing braces bring reading back
    // out, so "b" is still read.
    EXPECT_EQ(PlainText(deep), "ab");
    EXPECT_EQ(PlainText("{\\rtf1 {\\b cut off"), "cut off");
    EXPECT_EQ(PlainText("{\\rtf1 x\\'4"), "x");
    EXPECT_EQ(PlainText("{\\rtf1 y\\u99999999999999999999?\\"), "y");
    EXPECT_EQ(PlainText("{\\rtf1 z\\bin999999999 gone"), "z");
    // Beyond the size limit nothing is read.
    const QByteArray huge = "{\\rtf1 " + QByteArray(RichTextReader::kMaxBytes, 'w') + "tail}";
    const QString text = PlainText(huge);
    EXPECT_LT(text.size(), RichTextReader::kMaxBytes);
    EXPECT_FALSE(text.endsWith("tail"));
}

TEST(RichTextReader, ReadsWhatLibreOfficeWrote) {
    QTextDocument document;
    RichTextReader::Read(Fixture("rtf/sample-lo.rtf"), document);
    const QString text = document.toPlainText();
    EXPECT_FALSE(text.contains('\\')) << text.toStdString();
    // Font names sit in the font table group, and none of them may leak into the text.
    EXPECT_FALSE(text.contains("Liberation")) << "font names are not text";
    EXPECT_TRUE(text.contains(QString::fromUtf8("Café, naïve, Grüße"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Привет, мир"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("€ 5 — “quoted”"))) << text.toStdString();
    EXPECT_EQ(FormatOf(document, "Bold words").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatOf(document, "Italic words").fontItalic());
    EXPECT_TRUE(FormatOf(document, "Underlined words").fontUnderline());
    EXPECT_EQ(FormatOf(document, "Red words").foreground().color(), QColor(255, 0, 0));
    // Checks a size in points, read back from the half-points the file states.
    EXPECT_EQ(FormatOf(document, "Large words").fontPointSize(), 18);
    EXPECT_EQ(document.find("Centred line").block().blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(document.find("Right line").block().blockFormat().alignment(), Qt::AlignRight);
}

TEST(RichTextReader, ThePackagesDescriptionShowsItsFormatting) {
    QTextDocument document;
    RichTextReader::Read(ReadFileBytes(ORVAN_SOURCE_DIR "/setup/package/Desc.rtf"), document);
    const QString text = document.toPlainText();
    // toPlainText joins paragraphs with "\n", so "\n\n" means an empty paragraph follows the
    // title.
    EXPECT_TRUE(text.startsWith("Orvan-Rivuze 4\n\nOrvan-Rivuze keeps X-ray images"));
    EXPECT_FALSE(text.contains('\\'));
    EXPECT_FALSE(text.contains("Arial"));
    // Exactly four bullet characters (U+2022), one per \bullet the description holds.
    EXPECT_EQ(text.count(QChar(0x2022)), 4);
    EXPECT_EQ(FormatOf(document, "Orvan-Rivuze 4").fontPointSize(), 14);
    EXPECT_EQ(FormatOf(document, "What it does").fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf(document, "downloads").fontWeight(), QFont::Normal);
    EXPECT_EQ(FormatOf(document, "downloads").fontPointSize(), 10);
}

} // namespace
