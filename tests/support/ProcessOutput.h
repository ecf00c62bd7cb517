#pragma once

#include <QByteArray>
#include <QProcess>

// Reads the process's standard output until `text` has appeared; false when the process
// ended or stayed silent for 30 s first.
inline bool WaitForOutput(QProcess& process, const QByteArray& text) {
    QByteArray output;
    while (!output.contains(text)) {
        if (!process.waitForReadyRead(30000))
            return false;
        output += process.readAllStandardOutput();
    }
    return true;
}
