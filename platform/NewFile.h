#pragma once

#include <QString>

namespace platform {

enum class Publish { Done, Taken, Failed };

// Gives the complete file `written` the name `target` unless a file of that name exists:
// never replaces one, even when another program takes the name at the same moment
// (a hard link, which fails on an existing name). On a file system without hard links
// the name is taken by a rename when it is free. `written` is gone afterwards either way.
Publish PublishWithoutReplacing(const QString& written, const QString& target);

} // namespace platform
