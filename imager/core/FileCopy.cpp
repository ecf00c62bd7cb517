/*
 * Reads the whole source into memory and writes it through QSaveFile; only a successful commit
 * replaces the target.
 */
#include "imager/core/FileCopy.h"

#include <QFile>
#include <QSaveFile>

bool CopyFileReplacing(const QString& source, const QString& target) {
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = in.readAll();
    return in.error() == QFileDevice::NoError && out.write(data) == data.size() && out.commit();
}
