/*
 * Owns the state that outlives connections: the image buffers, loaded once from the images folder
 * at construction, and the fault counters, both handed by reference to every ControllerSession. A
 * new connection aborts the current session and becomes the target of the operator's sendkey and
 * picture commands. m_session is a QPointer, so once a closed session has been deleted the
 * commands report that no client is connected. Completed uploads are written to the upload folder
 * and announced on stdout.
 */
#include "SimServer.h"

#include "SimConsole.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpSocket>

SimServer::SimServer(const SimOptions& options, QObject* parent)
    : QObject(parent), m_options(options), m_buffers(options.modelNumber) {
    if (!options.imagesDir.isEmpty())
        for (const QString& line : m_buffers.LoadFolder(options.imagesDir))
            SimLog(line);
    connect(&m_server, &QTcpServer::newConnection, this, &SimServer::OnNewConnection);
}

bool SimServer::Listen(QString* error) {
    if (m_server.listen(m_options.listenAddress, m_options.port))
        return true;
    *error = m_server.errorString();
    return false;
}

void SimServer::OnNewConnection() {
    // Every pending connection is taken, and each aborts the one before it, so when several arrive
    // together only the last stays connected.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_session) {
            SimLog("new client replaces the connected one");
            m_session->Abort();
        }
        SimLog("client connected from " + socket->peerAddress().toString());
        auto* session = new ControllerSession(socket, m_options, m_buffers, m_faults, this);
        connect(session, &ControllerSession::Closed, session, [session] {
            SimLog("client disconnected");
            session->deleteLater();
        });
        connect(session, &ControllerSession::UploadCompleted, this, &SimServer::OnUploadCompleted);
        m_session = session;
    }
}

void SimServer::OnUploadCompleted(int buffer) {
    SimLog(QStringLiteral("upload of buffer %1 complete").arg(buffer));
    if (m_options.uploadDir.isEmpty())
        return;
    QString path;
    if (m_buffers.WriteFile(buffer, m_options.uploadDir, &path))
        SimSay(QStringLiteral("stored buffer %1 in %2").arg(buffer).arg(path));
    else
        SimSay("cannot write " + path);
}

void SimServer::Control(const QString& line) {
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (command.isEmpty())
        return;
    if (command == "quit") {
        SimSay("bye");
        QCoreApplication::quit();
    } else if (command == "dump") {
        // The words after "dump" are joined back into one folder name, so a folder with spaces
        // needs no quoting; without them the upload folder is used.
        Dump(words.size() > 1 ? words.mid(1).join(' ') : m_options.uploadDir);
    } else if (command == "sendkey" || command == "picture") {
        if (!m_session) {
            SimSay(command + ": no client connected");
            return;
        }
        m_session->SendUnsolicited(command == "sendkey" ? '=' : '?');
        SimSay(command + " sent");
    } else {
        SimSay("unknown command: " + command + " (sendkey, picture, dump [DIR], quit)");
    }
}

void SimServer::Dump(const QString& dir) {
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        SimSay("dump: no folder (give one, or start with --upload-dir)");
        return;
    }
    QString path;
    // Stops at the first buffer that cannot be written; files already written for earlier buffers
    // stay.
    for (int buffer = 0; buffer < m_buffers.Count(); ++buffer)
        if (!m_buffers.WriteFile(buffer, dir, &path)) {
            SimSay("dump: cannot write " + path);
            return;
        }
    SimSay(QStringLiteral("dumped %1 buffers to %2").arg(m_buffers.Count()).arg(dir));
}
