#pragma once

#include "ControllerSession.h"
#include "ImageBuffers.h"
#include "SimOptions.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>

// Listens for the client, one connection at a time (a new one replaces the old), and
// carries out the operator's commands.
class SimServer : public QObject {
    Q_OBJECT
public:
    explicit SimServer(const SimOptions& options, QObject* parent = nullptr);

    // Starts listening; returns false with the reason in *error.
    bool Listen(QString* error);
    quint16 Port() const { return m_server.serverPort(); }

    // One operator command ("sendkey", "picture", "dump [DIR]", "quit").
    void Control(const QString& line);

private:
    void OnNewConnection();
    void OnUploadCompleted(int buffer);
    void Dump(const QString& dir);

    const SimOptions& m_options;
    ImageBuffers m_buffers;
    FaultCounters m_faults;
    QTcpServer m_server;
    QPointer<ControllerSession> m_session;
};
