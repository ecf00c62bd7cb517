#pragma once

#include <QString>

// Copies `source` over `target`. The target is replaced only once the whole copy is
// written, so a copy that fails (source gone, disk full) never costs the file that was
// there before.
[[nodiscard]] bool CopyFileReplacing(const QString& source, const QString& target);
