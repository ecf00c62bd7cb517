#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>

// Runs the built orvan-sim on a free loopback port for one test (or benchmark) and kills
// it when it goes out of scope. Its log (stderr) goes to a temporary file, so a chatty
// simulator never blocks on a full pipe.
class SimProcess {
public:
    // Starts the simulator with `arguments` added to the port and address options and
    // waits (a few seconds at most) until it listens.
    explicit SimProcess(const QStringList& arguments = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Started() const { return m_port != 0; }
    // Why it did not start, with the simulator's log.
    QString Error() const { return m_error; }
    quint16 Port() const { return m_port; }

    // One operator command: "sendkey", "picture", "dump DIR", "quit".
    void WriteControl(const QString& command);
    // Waits for a line on the simulator's stdout that contains `text` and comes after
    // the line the previous successful wait found.
    bool WaitForOutput(const QString& text, int timeoutMs = 3000);
    // What the simulator has logged so far.
    QString Log() const;
    // Waits until the log holds `text`.
    bool WaitForLog(const QString& text, int timeoutMs = 3000) const;

private:
    QProcess m_process;
    QTemporaryFile m_log;
    QStringList m_lines;
    qsizetype m_seen = 0;
    quint16 m_port = 0;
    QString m_error;
};
