/*
 * Starts the simulator, reads its stdout line by line to find the listening port and later events,
 * and reads its stderr back from the log file. m_lines keeps every stdout line and m_seen marks
 * where the next WaitForOutput search begins.
 */
#include "SimProcess.h"

#include "tests/support/FileBytes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace {
const QString kListening = QStringLiteral("orvan-sim listening on 127.0.0.1:");
} // namespace

SimProcess::SimProcess(const QStringList& arguments)
    : m_log(QDir::tempPath() + "/orvan-sim-XXXXXX.log") {
    if (!m_log.open()) {
        m_error = "cannot create the log file " + m_log.fileName();
        return;
    }
    m_process.setStandardErrorFile(m_log.fileName());
    // Port 0 lets the simulator pick a free port, which the constructor then reads from the
    // listening line.
    m_process.start(ORVAN_SIM_PATH,
                    QStringList{"--port", "0", "--listen", "127.0.0.1", "--exit-on-eof"} +
                        arguments);
    if (!WaitForOutput(kListening, 5000)) {
        m_error = "orvan-sim did not start (" + m_process.errorString() + "):\n" + Log();
        return;
    }
    const QString line = m_lines.at(m_seen - 1);
    m_port = quint16(line.mid(line.indexOf(kListening) + kListening.size()).toUInt());
}

SimProcess::~SimProcess() {
    m_process.kill();
    m_process.waitForFinished(2000);
}

void SimProcess::WriteControl(const QString& command) {
    m_process.write((command + '\n').toUtf8());
    m_process.waitForBytesWritten(1000);
}

bool SimProcess::WaitForOutput(const QString& text, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Only whole lines are taken; a partial line waits for a later pass.
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        for (qsizetype i = m_seen; i < m_lines.size(); ++i)
            if (m_lines.at(i).contains(text)) {
                m_seen = i + 1;
                return true;
            }
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        // Blocks until more output arrives or the deadline passes; the 1 ms floor keeps the wait
        // positive.
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

QString SimProcess::Log() const {
    return QString::fromUtf8(ReadFileBytes(m_log.fileName()));
}

bool SimProcess::WaitForLog(const QString& text, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    while (!Log().contains(text)) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        // The log is reread from disk every 10 ms until it holds the text.
        QThread::msleep(10);
    }
    return true;
}
