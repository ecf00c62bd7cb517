/*
 * Appends diagnostic bytes to one of two files named from the image root. Each write opens the
 * file, appends and closes it. SetImageRoot must run first: while the root is empty, every append
 * and every delete does nothing.
 */
#include "imager/device/TransferLog.h"

#include <QFile>

void TransferLog::SetImageRoot(const QString& imageRoot) {
    m_root = imageRoot;
    // Trailing slashes are cut so the suffix joins the folder name itself: "/data/Images/" gives
    // "/data/ImagesLOG.TXT". A lone "/" is kept.
    while (m_root.size() > 1 && m_root.endsWith('/'))
        m_root.chop(1);
}

void TransferLog::Write(QByteArrayView text) const {
    Append(TextLogPath(), text);
}

void TransferLog::WriteReceived(QByteArrayView bytes) const {
    Append(ReceivedBytesPath(), bytes);
}

void TransferLog::DeleteFiles() const {
    if (m_root.isEmpty())
        return;
    for (const QString& path : {TextLogPath(), ReceivedBytesPath()}) {
        QFile::remove(path);
        QFile::remove(PreviousPath(path));
    }
}

QString TransferLog::PreviousPath(const QString& path) {
    return path + ".1";
}

void TransferLog::Append(const QString& path, QByteArrayView bytes) const {
    if (!m_on || m_root.isEmpty() || bytes.isEmpty())
        return;
    QFile file(path);
    // A file of size 0 is never rolled over, so a single write larger than the bound still goes
    // into the current file. Example: a file 5 bytes short of the bound plus a 10-byte write rolls
    // over first.
    if (file.size() + bytes.size() > kMaxFileBytes && file.size() > 0) {
        QFile::remove(PreviousPath(path));
        QFile::rename(path, PreviousPath(path));
    }
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes.data(), bytes.size());
}

bool IsLogModeKey(int key, Qt::KeyboardModifiers modifiers) {
    const auto both = Qt::ControlModifier | Qt::ShiftModifier;
    return key == Qt::Key_F4 && (modifiers & both) == both;
}
