/*
 * Starts a file as a detached program whose three standard streams all go to the null device. When
 * waitMs is positive, it then polls /proc every 10 ms until the program ends or the wait runs out.
 * Open returns true once the start succeeded, whether or not the program ended in time.
 */
#include "platform/ProcessShell.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace platform {

namespace {

constexpr int kPollMs = 10;

// A detached program is no child of ours, so its end is seen in /proc: gone, or a zombie
// that nobody has reaped yet.
bool Running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    // In /proc/PID/stat the state letter follows the ')' that closes the command name, after one
    // blank. Searching for the last ')' copes with a name that contains one.
    return nameEnd >= 0 && line.size() > nameEnd + 2 && line.at(nameEnd + 2) != 'Z';
}

void WaitForEnd(qint64 pid, int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired() && Running(pid))
        QThread::msleep(kPollMs);
}

} // namespace

bool ProcessShell::Open(const QString& file, const QString& parameters,
                        const QString& workingFolder, int waitMs) {
    const QFileInfo info(file);
    if (!info.isFile())
        return false;
    QProcess process;
    // Quoted parts of the parameters stay single arguments.
    QStringList arguments = QProcess::splitCommand(parameters);
    // A .bat file is never checked for execute permission; /bin/sh gets its path as the first
    // argument.
    if (info.suffix().compare(QLatin1String("bat"), Qt::CaseInsensitive) == 0) {
        process.setProgram(QStringLiteral("/bin/sh"));
        arguments.prepend(info.absoluteFilePath());
    } else if (info.isExecutable()) {
        process.setProgram(info.absoluteFilePath());
    } else {
        return false;
    }
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return false;
    if (waitMs > 0)
        WaitForEnd(pid, waitMs);
    return true;
}

} // namespace platform
