#pragma once

#include <QByteArrayView>
#include <QString>
#include <Qt>

// The diagnostic record of the controller exchange: a text log and a raw copy of the
// bytes read. Both names are the image root path with a suffix appended directly, so
// the files lie beside the root folder (OrvanImagesLOG.TXT, OrvanImagesRECV_LOG.HEX).
// Every write opens, appends and closes; a file that cannot be opened is ignored. A file
// that would grow past kMaxFileBytes is first moved to the same name with ".1" appended
// (replacing the one before), so a controller that floods the link fills no disk.
class TransferLog {
public:
    static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;

    void SetImageRoot(const QString& imageRoot);
    QString TextLogPath() const { return m_root + "LOG.TXT"; }
    QString ReceivedBytesPath() const { return m_root + "RECV_LOG.HEX"; }

    bool IsOn() const { return m_on; }
    void SetOn(bool on) { m_on = on; }

    // Append when log mode is on; the caller supplies the line end.
    void Write(QByteArrayView text) const;
    void WriteReceived(QByteArrayView bytes) const;
    // Start-up removes both files of the previous run, and their previous parts.
    void DeleteFiles() const;

private:
    void Append(const QString& path, QByteArrayView bytes) const;
    static QString PreviousPath(const QString& path);

    QString m_root;
    bool m_on = false;
};

// The hidden key that switches log mode: F4 with both Ctrl and Shift held.
bool IsLogModeKey(int key, Qt::KeyboardModifiers modifiers);
