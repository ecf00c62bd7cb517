/*
 * Launches DCMTK servers (storescp or wlmscpfs) on a port chosen through a throwaway QTcpServer,
 * sends both their output streams into one temporary log, and treats a server as started only once
 * a TCP probe connects. The public factories build a Command and hand it to the private
 * constructor, which appends the port last.
 */
#include "tests/support/StorescpProcess.h"

#include "tests/support/FileBytes.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>

namespace {

// Up to 200 probes 25 ms apart, about five seconds plus the time the probes themselves take.
constexpr int kStartAttempts = 200;
constexpr int kAttemptMs = 25;

// True once something accepts connections on `port`; the probe is a connection without an
// association request, which storescp drops and goes on listening.
bool Listens(quint16 port) {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    const bool connected = probe.waitForConnected(1000);
    probe.abort();
    return connected;
}

} // namespace

StorescpProcess::StorescpProcess(const QString& folder, const QStringList& arguments)
    : StorescpProcess(
          Command{"storescp", QStringList{"-aet", kAeTitle, "-od", folder} + arguments}) {}

std::unique_ptr<StorescpProcess> StorescpProcess::KnowingOnlyItsAeTitle(const QString& folder) {
    QDir().mkpath(QDir(folder).filePath(kAeTitle));
    return std::unique_ptr<StorescpProcess>(
        new StorescpProcess(Command{"wlmscpfs", {"-dfp", folder}}));
}

std::unique_ptr<StorescpProcess> StorescpProcess::Worklist(const QString& folder) {
    // The server reads a folder only while it holds the lock file's lock.
    QFile lock(WorklistFolder(folder) + "/lockfile");
    // Opening for writing creates the lock file; the QFile closes it again when the function
    // returns.
    lock.open(QIODevice::WriteOnly);
    return std::unique_ptr<StorescpProcess>(
        new StorescpProcess(Command{"wlmscpfs", {"-csk", "-dfr", "-dfp", folder}}));
}

QString StorescpProcess::WorklistFolder(const QString& folder) {
    const QString path = QDir(folder).filePath(kWorklistAeTitle);
    QDir().mkpath(path);
    return path;
}

StorescpProcess::StorescpProcess(const Command& command)
    : m_log(QDir::tempPath() + "/storescp-XXXXXX.log") {
    if (!m_log.open()) {
        m_error = "cannot create the log file " + m_log.fileName();
        return;
    }
    const quint16 port = FreePort();
    m_process.setStandardOutputFile(m_log.fileName());
    // Stderr is appended to the same file, so both streams interleave in one log.
    m_process.setStandardErrorFile(m_log.fileName(), QIODevice::Append);
    m_process.start(command.program, command.arguments + QStringList{QString::number(port)});
    if (!m_process.waitForStarted(5000)) {
        m_error = command.program + " did not start: " + m_process.errorString();
        return;
    }
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        // A server that has already exited ends the wait early and reports its log.
        if (m_process.state() != QProcess::Running)
            break;
        if (Listens(port)) {
            m_port = port;
            return;
        }
        // Serves as the pause between probes, returning early if the server exits.
        m_process.waitForFinished(kAttemptMs);
    }
    m_error = command.program + " does not listen on port " + QString::number(port) + ":\n" + Log();
}

StorescpProcess::~StorescpProcess() {
    Stop();
}

void StorescpProcess::Stop() {
    m_process.kill();
    m_process.waitForFinished(2000);
}

void StorescpProcess::Pause() {
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void StorescpProcess::Resume() {
    ::kill(pid_t(m_process.processId()), SIGCONT);
}

QString StorescpProcess::Log() const {
    return QString::fromUtf8(ReadFileBytes(m_log.fileName()));
}

quint16 StorescpProcess::FreePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // The QTcpServer closes when it goes out of scope, freeing the port before the caller's
    // process binds it.
    return server.serverPort();
}
