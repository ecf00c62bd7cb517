#pragma once

#include <QByteArray>
#include <QString>

// vanish.bat: what is left once Uninstall has ended. It deletes Uninstall.exe, removes the
// installation folder when it is empty and deletes itself, as /bin/sh commands with every
// path quoted; each step is retried for a few seconds at most, so a folder still holding a
// user's files stays, with the files.
namespace vanish {

constexpr const char* kFileName = "vanish.bat";
// Tries per step, 100 ms apart.
constexpr int kProgramTries = 30;
constexpr int kFolderTries = 10;
constexpr int kScriptTries = 10;

QByteArray ScriptText(const QString& installFolder, const QString& scriptPath);

// Creates the script anew: a file or link already there is removed first, and the new file
// is made exclusively, so a link planted in a shared temporary folder is never written through.
bool WriteScript(const QString& scriptPath, const QByteArray& text);

} // namespace vanish
