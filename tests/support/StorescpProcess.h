#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>

// DCMTK's own storescp on a free loopback port for one test, killed when it goes out of
// scope. Its log goes to a temporary file, so a chatty archive never blocks on a pipe.
class StorescpProcess {
public:
    static constexpr const char* kAeTitle = "STORESCP";

    // Listens as kAeTitle and writes what it receives into `folder`; `arguments` are
    // added (e.g. "--refuse").
    explicit StorescpProcess(const QString& folder, const QStringList& arguments = {});
    // DCMTK's worklist server in its place: an archive that knows only the AE title
    // kAeTitle (a sub-folder of `folder`) and rejects an association to any other by name.
    static std::unique_ptr<StorescpProcess> KnowingOnlyItsAeTitle(const QString& folder);
    // DCMTK's worklist server as kWorklistAeTitle, answering from the worklist files in
    // WorklistFolder(`folder`) with the character set each file names, incomplete ones too.
    static constexpr const char* kWorklistAeTitle = "WORKLIST";
    static std::unique_ptr<StorescpProcess> Worklist(const QString& folder);
    static QString WorklistFolder(const QString& folder);
    ~StorescpProcess();
    StorescpProcess(const StorescpProcess&) = delete;
    StorescpProcess& operator=(const StorescpProcess&) = delete;

    bool Started() const { return m_port != 0; }
    QString Error() const { return m_error; }
    quint16 Port() const { return m_port; }
    // Ends the archive; its port then refuses connections.
    void Stop();
    // Holds the archive still (SIGSTOP) and lets it go on: a stalled archive, whose
    // connections stay open and unanswered.
    void Pause();
    void Resume();
    QString Log() const;

    // A port nobody listened on a moment ago: the kernel's choice for port 0.
    static quint16 FreePort();

private:
    struct Command {
        QString program;
        QStringList arguments; // the port goes last
    };
    explicit StorescpProcess(const Command& command);

    QProcess m_process;
    QTemporaryFile m_log;
    quint16 m_port = 0;
    QString m_error;
};
