#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The names of the files in `folder`, hidden ones included, as a search for every file of
// a folder finds them, in no particular order. Only regular files (and symbolic links to
// them): a FIFO or device with a picture's name would block whoever reads it. Empty when
// the folder cannot be read.
QStringList FileNames(const QString& folder);

} // namespace platform
