#pragma once

#include <QStringView>

// Reads a decimal integer the way the stored counters and speeds have always been read:
// leading blanks and one sign allowed, reading stops at the first other character, and
// text without digits reads as 0 ("12abc" -> 12, "abc" -> 0). Values beyond the int range
// are clamped.
int ParseDecimalPrefix(QStringView text);
