/*
 * Turns stdin into Line signals, one per trimmed newline-ended line, keeping any unfinished line
 * between wakeups, and emits Ended on end of input or a read error.
 */
#include "ControlInput.h"

#include <QString>
#include <unistd.h>

ControlInput::ControlInput(QObject* parent)
    : QObject(parent), m_notifier(STDIN_FILENO, QSocketNotifier::Read) {
    connect(&m_notifier, &QSocketNotifier::activated, this, &ControlInput::OnReadable);
}

void ControlInput::OnReadable() {
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // Disabling keeps the notifier from firing again and again on a closed stdin.
    if (got <= 0) {
        m_notifier.setEnabled(false);
        emit Ended();
        return;
    }
    m_partial.append(chunk, got);
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        emit Line(QString::fromUtf8(m_partial.left(end)).trimmed());
        m_partial.remove(0, end + 1);
    }
}
