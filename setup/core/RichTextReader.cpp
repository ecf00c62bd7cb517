/*
 * Turns RTF bytes into a QTextDocument in one forward pass, and shows other bytes as plain text.
 * Parser keeps a stack of GroupState: each '{' pushes a copy of the current state and each '}'
 * pops it, so formatting and destination end with their group. Text bytes gather in m_pending and
 * are decoded with the current code page only on Flush. Flush runs before every group boundary,
 * format change, special character and paragraph, so each piece of text gets the format it was
 * written under. Insert then writes it at the cursor with the current group's format.
 */
#include "setup/core/RichTextReader.h"

#include <QColor>
#include <QList>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A control word is read to at most this many letters.
constexpr int kMaxWordLength = 32;
// Digits past the tenth are consumed but dropped, so the value stays within qint64 before it is
// clamped to the 32-bit int range: "\fs99999999999" keeps 9999999999, clamps to 2147483647 and
// then to the font size limit.
constexpr int kMaxParameterDigits = 10;
// Font sizes are in half points: 24 is 12 pt, and the maximum of 3276 is 1638 pt.
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxHalfPoints = 3276;

enum class Destination { Text, ColorTable, Skipped };

struct GroupState {
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = kDefaultHalfPoints;
    int colour = 0;
    int fallbackLength = 1;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Destinations whose content is never text on the page.
bool IsSkippedDestination(const QByteArray& word) {
    static const QList<QByteArray> kSkipped{
        "fonttbl",   "stylesheet", "info",      "pict",       "header",
        "headerl",   "headerr",    "headerf",   "footer",     "footerl",
        "footerr",   "footerf",    "footnote",  "listtable",  "listoverridetable",
        "revtbl",    "rsidtbl",    "filetbl",   "object",     "objdata",
        "themedata", "fldinst",    "datastore", "xmlnstbl",   "latentstyles",
        "generator", "annotation", "template",  "nonshppict", "shp",
        "bkmkstart", "bkmkend",    "xe",        "tc",         "colorschememapping",
        "pgdsctbl",  "pn",         "pntext",    "listtext",   "docvar",
        "userprops", "mmathPr",    "txe",       "atnid",      "atnauthor"};
    return kSkipped.contains(word);
}

// Run dispatches each byte, ControlWord and Word interpret control words, and Flush and Insert put
// text into the document.
class Parser {
public:
    Parser(const QByteArray& bytes, QTextDocument& document)
        : m_in(bytes.left(RichTextReader::kMaxBytes)), m_cursor(&document) {
        SetCodePage(1252);
    }

    void Run() {
        // The document is the outermost group; what follows its end is not read.
        while (m_pos < m_in.size()) {
            // Bare carriage returns and line feeds are not text in RTF and are dropped.
            const char c = m_in[m_pos++];
            if (c == '{') {
                OpenGroup();
            } else if (c == '}') {
                // A '}' that closes the document's group ends the pass; later bytes are ignored.
                if (!CloseGroup())
                    break;
            } else if (c == '\\') {
                ControlWord();
            } else if (c != '\r' && c != '\n') {
                TextByte(c);
            }
        }
        // Text still pending at the end of the input is written out.
        Flush();
    }

private:
    GroupState& State() { return m_groups.back(); }
    // Nothing is shown inside a group past the depth limit or inside a skipped destination.
    bool Skipping() const {
        return m_overflow > 0 || m_groups.back().destination == Destination::Skipped;
    }

    void OpenGroup() {
        Flush();
        m_fallbackLeft = 0;
        // Past the limit only a counter goes up, so the matching '}' lowers it instead of popping
        // a real state; the stack holds at most kMaxDepth states, the first two included.
        if (m_overflow > 0 || int(m_groups.size()) >= RichTextReader::kMaxDepth) {
            ++m_overflow;
            return;
        }
        m_groups.push_back(m_groups.back());
        // A \* counts only for the word right after it, so one left over from before the brace is
        // dropped.
        m_starred = false;
    }
    bool CloseGroup() {
        Flush();
        m_fallbackLeft = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return true;
        }
        // The first two states are never popped: reaching them means the document group itself is
        // closing, and false stops Run.
        if (m_groups.size() <= 2)
            return false;
        m_groups.pop_back();
        return true;
    }

    void ControlWord() {
        // A backslash at the very end of the input is ignored.
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        // A non-letter after the backslash is a one-character control symbol.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            ControlSymbol(c);
            return;
        }
        QByteArray word;
        while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in[m_pos])) &&
               word.size() < kMaxWordLength)
            word += m_in[m_pos++];
        std::optional<int> parameter;
        bool negative = false;
        // A '-' right after the letters is taken as a sign; it is consumed even when no digit
        // follows, and the word then has no parameter.
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        qint64 value = 0;
        int digits = 0;
        while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in[m_pos]))) {
            if (digits++ < kMaxParameterDigits)
                value = value * 10 + (m_in[m_pos] - '0');
            ++m_pos;
        }
        if (digits > 0)
            parameter = static_cast<int>(std::clamp<qint64>(
                negative ? -value : value, -(qint64(1) << 31), (qint64(1) << 31) - 1));
        // One blank ends a control word and belongs to it, so "\b text" shows "text" without the
        // leading blank.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        Word(word, parameter);
    }

    void ControlSymbol(char c) {
        switch (c) {
        case '\'': {
            // \'hh takes up to two bytes; when fewer than two remain or they are not hex, they are
            // consumed and nothing is shown. The byte goes through TextByte, so it is decoded
            // later with the code page and counts as one fallback character.
            const QByteArray hex = m_in.mid(m_pos, 2);
            m_pos += hex.size();
            bool ok = false;
            const int byte = hex.toInt(&ok, 16);
            if (ok && hex.size() == 2)
                TextByte(static_cast<char>(byte));
            return;
        }
        case '*':
            // Marks the next control word, whose group Word then skips, unless that word is
            // \colortbl or \bin.
            m_starred = true;
            return;
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslashes are literal text.
            TextByte(c);
            return;
        case '\r':
        case '\n':
            // A backslash before a line break acts as \par.
            Word("par", std::nullopt);
            return;
        case '~':
            Character(QChar(0x00a0));
            return;
        case '_':
            Character(QChar(0x2011));
            return;
        default:
            // \- (optional hyphen), \: (index entry) and the rest show nothing.
            if (m_fallbackLeft > 0)
                --m_fallbackLeft;
            return;
        }
    }

    void Word(const QByteArray& word, std::optional<int> parameter) {
        // std::exchange reads and clears the star in one step, so it never carries on to a later
        // word.
        const bool starred = std::exchange(m_starred, false);
        // \bin is handled before the skip tests so its bytes are jumped over even inside skipped
        // groups, instead of being read as RTF. The jump is clamped to the bytes left, and a
        // missing or negative length jumps nothing.
        if (word == "bin") {
            // Binary data: its length is the parameter.
            Flush();
            m_pos += std::clamp<qsizetype>(parameter.value_or(0), 0, m_in.size() - m_pos);
            return;
        }
        if (Skipping())
            return;
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        // Checked before the star so that \*\colortbl still fills the table. The pending colour
        // starts invalid, so an entry closed by ';' with no components, as the first entry often
        // is, stays invalid and means the default colour.
        if (word == "colortbl") {
            State().destination = Destination::ColorTable;
            m_pendingColour = QColor();
            return;
        }
        // Starred or known destinations are skipped with everything in their group; the state copy
        // made on '{' confines this to that group.
        if (starred || IsSkippedDestination(word)) {
            Flush();
            State().destination = Destination::Skipped;
            return;
        }
        // A word without a parameter counts as 1, as in \b for bold on.
        const int value = parameter.value_or(1);
        if (State().destination == Destination::ColorTable) {
            // The first component of an entry starts it from black, so an entry naming only
            // \red200 is (200, 0, 0).
            if (!m_pendingColour.isValid())
                m_pendingColour = QColor(0, 0, 0);
            const int component = std::clamp(value, 0, 255);
            if (word == "red")
                m_pendingColour.setRed(component);
            else if (word == "green")
                m_pendingColour.setGreen(component);
            else if (word == "blue")
                m_pendingColour.setBlue(component);
            return;
        }
        if (word == "u") {
            Flush();
            UnicodeCharacter(value);
            m_fallbackLeft = State().fallbackLength;
            return;
        }
        if (word == "uc") {
            // The fallback length stays within 0 to 16.
            State().fallbackLength = std::clamp(value, 0, 16);
            return;
        }
        if (word == "ansicpg") {
            SetCodePage(value);
            return;
        }
        // Tables and sections are flattened: a row, section or page ends a paragraph like \par,
        // and the next Insert gives the new block its alignment.
        if (word == "par" || word == "sect" || word == "page" || word == "row") {
            Flush();
            m_cursor.insertBlock();
            m_blockStarted = false;
            return;
        }
        if (word == "line") {
            Character(QChar::LineSeparator);
            return;
        }
        // A table cell ends with a tab, so the cells of a row stay on one line.
        if (word == "tab" || word == "cell") {
            Character(QLatin1Char('\t'));
            return;
        }
        static const QList<std::pair<QByteArray, char16_t>> kSymbols{
            {"bullet", 0x2022}, {"endash", 0x2013},    {"emdash", 0x2014},   {"lquote", 0x2018},
            {"rquote", 0x2019}, {"ldblquote", 0x201c}, {"rdblquote", 0x201d}};
        for (const auto& [name, code] : kSymbols)
            if (word == name) {
                Character(QChar(code));
                return;
            }
        // Every other word goes to Format, which ignores what it does not know.
        Format(word, parameter);
    }

    void Format(const QByteArray& word, std::optional<int> parameter) {
        // A parameter of 0 turns a switch off: \b0 ends bold.
        const bool on = parameter.value_or(1) != 0;
        GroupState& state = State();
        GroupState next = state;
        if (word == "b")
            next.bold = on;
        else if (word == "i")
            next.italic = on;
        else if (word == "ulnone")
            next.underline = false;
        else if (word.startsWith("ul") && word != "ulc") // \ulc is the underline's colour
            next.underline = on;
        else if (word == "fs")
            next.halfPoints = std::clamp(parameter.value_or(kDefaultHalfPoints), 2, kMaxHalfPoints);
        else if (word == "cf")
            next.colour = std::max(0, parameter.value_or(0));
        else if (word == "plain") {
            // \plain resets the character format but keeps the paragraph alignment, while \pard
            // resets only the alignment.
            next.bold = next.italic = next.underline = false;
            next.halfPoints = kDefaultHalfPoints;
            next.colour = 0;
        } else if (word == "pard")
            next.alignment = Qt::AlignLeft;
        else if (word == "ql")
            next.alignment = Qt::AlignLeft;
        else if (word == "qc")
            next.alignment = Qt::AlignHCenter;
        else if (word == "qr")
            next.alignment = Qt::AlignRight;
        else if (word == "qj")
            next.alignment = Qt::AlignJustify;
        else
            return;
        // Pending text is written under the old format before the new one takes effect.
        Flush();
        state = next;
    }

    void TextByte(char c) {
        if (Skipping())
            return;
        if (State().destination == Destination::ColorTable) {
            // In the colour table a ';' closes one entry, and its other bytes, blanks included,
            // are ignored.
            if (c == ';') {
                m_colours.push_back(m_pendingColour);
                m_pendingColour = QColor();
            }
            return;
        }
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        // Bytes are kept undecoded, since a code page may need more than one byte per character.
        m_pending += c;
    }

    void Character(QChar c) {
        // Special characters appear only in text, never in the colour table.
        if (Skipping() || State().destination != Destination::Text)
            return;
        if (m_fallbackLeft > 0) {
            --m_fallbackLeft;
            return;
        }
        // Pending bytes go first so the character lands after them.
        Flush();
        Insert(QString(c));
    }

    void UnicodeCharacter(int value) {
        if (Skipping() || State().destination != Destination::Text || value < -32768 ||
            value > 65535)
            return;
        const char16_t unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
        if (QChar::isHighSurrogate(unit)) {
            m_highSurrogate = unit;
            return;
        }
        if (QChar::isLowSurrogate(unit) && m_highSurrogate) {
            const QChar pair[2] = {QChar(m_highSurrogate), QChar(unit)};
            m_highSurrogate = 0;
            Insert(QString(pair, 2));
            return;
        }
        m_highSurrogate = 0;
        if (!QChar::isSurrogate(unit))
            Insert(QString(QChar(unit)));
    }

    void Flush() {
        if (m_pending.isEmpty())
            return;
        // Decoded with the code page in effect now, which is why SetCodePage and every format
        // change flush first.
        const QString text = m_decoder.decode(m_pending);
        m_pending.clear();
        Insert(text);
    }

    void Insert(const QString& text) {
        if (text.isEmpty())
            return;
        const GroupState& state = State();
        // The paragraph's alignment is set once, at its first text, from the group state at that
        // moment; an alignment word later in the same paragraph does not change it.
        if (!m_blockStarted) {
            QTextBlockFormat block;
            block.setAlignment(state.alignment);
            m_cursor.setBlockFormat(block);
            m_blockStarted = true;
        }
        QTextCharFormat format;
        format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(state.italic);
        format.setFontUnderline(state.underline);
        // Half points become points: \fs24 gives 12.0.
        format.setFontPointSize(state.halfPoints / 2.0);
        // Index 0 and indexes beyond the table keep the default colour, as does an entry with no
        // components.
        if (state.colour > 0 && state.colour < m_colours.size() &&
            m_colours[state.colour].isValid())
            format.setForeground(m_colours[state.colour]);
        m_cursor.insertText(text, format);
    }

    void SetCodePage(int codePage) {
        // Bytes gathered so far are decoded with the old code page.
        Flush();
        // Tries "windows-N", then "cpN", then falls back to Latin-1, so \ansicpg1251 gives
        // windows-1251 and an unknown page never leaves the decoder invalid.
        QStringDecoder decoder(QByteArray("windows-") + QByteArray::number(codePage));
        if (!decoder.isValid())
            decoder = QStringDecoder(QByteArray("cp") + QByteArray::number(codePage));
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringDecoder::Latin1);
        m_decoder = std::move(decoder);
    }

    const QByteArray m_in;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    // Outside the document, then the document's own group.
    std::vector<GroupState> m_groups{GroupState{}, GroupState{}};
    // Groups opened past kMaxDepth and not yet closed.
    int m_overflow = 0;
    bool m_starred = false;
    int m_fallbackLeft = 0;
    char16_t m_highSurrogate = 0;
    // False until the current paragraph gets its first text.
    bool m_blockStarted = false;
    QByteArray m_pending;
    QStringDecoder m_decoder;
    // The colour table, read by \cf index.
    QList<QColor> m_colours;
    QColor m_pendingColour;
};

} // namespace

bool RichTextReader::IsRichText(const QByteArray& bytes) {
    // Only bytes that start exactly with "{\rtf" are read as RTF; a leading blank makes the bytes
    // plain text.
    return bytes.startsWith("{\\rtf");
}

void RichTextReader::Read(const QByteArray& bytes, QTextDocument& document) {
    document.clear();
    if (!IsRichText(bytes)) {
        // Plain text is read as UTF-8; when any byte sequence is invalid, the whole text is shown
        // as Latin-1 instead.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QByteArray text = bytes.left(kMaxBytes);
        QString plain = utf8.decode(text);
        if (utf8.hasError())
            plain = QString::fromLatin1(text);
        document.setPlainText(plain);
        return;
    }
    // Past "{": the document's group is open.
    Parser parser(bytes.mid(1), document);
    parser.Run();
}
