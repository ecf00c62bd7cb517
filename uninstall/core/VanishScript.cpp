/*
 * Builds vanish.bat as /bin/sh text and writes it as a new file. ScriptText joins three retried
 * removals: the program, the folder and the script itself.
 */
#include "uninstall/core/VanishScript.h"

#include <QFile>

namespace vanish {

namespace {

// One argument for /bin/sh: in single quotes, each quote of its own closed, escaped, reopened.
QByteArray Quoted(const QString& text) {
    QByteArray out = text.toUtf8();
    // For example, O'Neil becomes 'O'\''Neil'.
    out.replace('\'', "'\\''");
    return '\'' + out + '\'';
}

// Runs `command` until `done` holds, at most `tries` times.
QByteArray Retried(const QByteArray& command, const QByteArray& done, int tries) {
    // Each pass runs the command, then the test; after `tries` failed tests the loop gives up,
    // with 0.1 s between passes.
    return "n=0\n"
           "while :; do\n"
           "    " +
           command +
           "\n"
           "    " +
           done +
           " && break\n"
           "    n=$((n + 1))\n"
           "    [ \"$n\" -lt " +
           QByteArray::number(tries) +
           " ] || break\n"
           "    sleep 0.1\n"
           "done\n";
}

} // namespace

QByteArray ScriptText(const QString& installFolder, const QString& scriptPath) {
    return "#!/bin/sh\n"
           "f=" +
           Quoted(installFolder) +
           "\n"
           "s=" +
           Quoted(scriptPath) + "\n" +
           Retried("rm -f -- \"$f/Uninstall.exe\"", "! [ -e \"$f/Uninstall.exe\" ]",
                   kProgramTries) +
           Retried("rmdir -- \"$f\" 2>/dev/null", "! [ -e \"$f\" ]", kFolderTries) +
           Retried("rm -f -- \"$s\"", "! [ -e \"$s\" ]", kScriptTries) + "rm -f -- \"$s\"\n";
}

bool WriteScript(const QString& scriptPath, const QByteArray& text) {
    // Clearing the path first lets NewOnly create the file. If anything is still there, open fails
    // and false is returned.
    QFile::remove(scriptPath);
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // A short write or a failed flush counts as failure.
    return file.write(text) == text.size() && file.flush();
}

} // namespace vanish
