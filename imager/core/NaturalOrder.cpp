/*
 * Orders names the way a file manager does. Digit runs compare by value once their leading zeros
 * are dropped. Other characters compare one at a time after case folding. A tie falls back to
 * plain text, so two distinct strings never compare equal. SortNaturally gives that comparison to
 * std::sort as a strict less-than.
 */
#include "imager/core/NaturalOrder.h"

#include <algorithm>

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Takes the run of digits at `pos` and returns it without its leading zeros.
QStringView TakeNumber(QStringView text, qsizetype& pos) {
    // `first` keeps the start of the run while `pos` moves past its last digit, so the caller's
    // index already sits after the number.
    qsizetype first = pos;
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    // Zeros are stripped, but the last digit is always kept, so "000" becomes "0" and equals "0".
    while (first < pos - 1 && text[first] == u'0')
        ++first;
    return text.sliced(first, pos - first);
}

} // namespace

int CompareNaturally(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const QStringView numberA = TakeNumber(a, i);
            const QStringView numberB = TakeNumber(b, j);
            // Without leading zeros the longer number is the larger one.
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size() ? -1 : 1;
            // Digit strings of equal length compare as text in value order: "19" against "23"
            // gives -1.
            if (const int order = numberA.compare(numberB); order != 0)
                return order < 0 ? -1 : 1;
            // Both indices already sit past their digit runs, so the loop goes on with the
            // characters after them.
            continue;
        }
        const QChar charA = a[i++].toCaseFolded();
        const QChar charB = b[j++].toCaseFolded();
        if (charA != charB)
            return charA < charB ? -1 : 1;
    }
    // One name ran out first. The longer one sorts after, so "Pat" comes before "Pat2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Only reached when the names match in natural order. "Pat01" against "pat1" ends here, and
    // 'P' before 'p' gives -1.
    const int plain = a.compare(b);
    return plain < 0 ? -1 : plain > 0 ? 1 : 0;
}

void SortNaturally(QStringList& names) {
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return CompareNaturally(a, b) < 0; });
}
