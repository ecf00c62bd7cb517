#include "platform/FolderFiles.h"

#include <QFile>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace platform {

// Read straight from the directory: its entries carry their type, so a folder of
// thousands of images is listed without a status call per file.
QStringList FileNames(const QString& folder) {
    QStringList names;
    const QByteArray path = QFile::encodeName(folder);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.constData()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            const QByteArray file = path + '/' + entry->d_name;
            regular = ::stat(file.constData(), &status) == 0 && S_ISREG(status.st_mode);
        }
        if (regular)
            names << QFile::decodeName(entry->d_name);
    }
    return names;
}

} // namespace platform
