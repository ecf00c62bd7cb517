/*
 * Parses a decimal prefix by hand: it skips blanks (space, tab to carriage return), takes one
 * optional sign, then gathers digits and clamps the magnitude as it goes.
 */
#include "imager/core/DecimalText.h"

#include <algorithm>
#include <limits>

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

int ParseDecimalPrefix(QStringView text) {
    qsizetype pos = 0;
    while (pos < text.size() && IsBlank(text.at(pos)))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text.at(pos) == u'+' || text.at(pos) == u'-')) {
        negative = text.at(pos) == u'-';
        ++pos;
    }
    // One past INT_MAX, so "-2147483648" reads exactly. A positive value is then cut to INT_MAX,
    // so "99999999999" reads as 2147483647 and any longer negative text as INT_MIN.
    constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; pos < text.size() && text.at(pos) >= u'0' && text.at(pos) <= u'9'; ++pos)
        value = std::min(kLimit, value * 10 + (text.at(pos).unicode() - u'0'));
    value = negative ? -value : std::min(value, kLimit - 1);
    return static_cast<int>(value);
}
