#pragma once

#include "platform/Shell.h"

#include <QList>
#include <QString>
#include <functional>

// Records every start instead of starting anything. A test may give it what the started
// program does (an uninstaller writing its mark), run at the start, or make every start fail
// as a program that cannot be started does.
class RecordingShell : public platform::Shell {
public:
    struct Start {
        QString file;
        QString parameters;
        QString workingFolder;
        int waitMs;
    };

    bool Open(const QString& file, const QString& parameters, const QString& workingFolder,
              int waitMs) override {
        m_starts.append({file, parameters, workingFolder, waitMs});
        if (m_failing)
            return false;
        if (m_program)
            m_program(m_starts.last());
        return true;
    }

    void SetProgram(std::function<void(const Start&)> program) { m_program = std::move(program); }
    void FailStarts() { m_failing = true; }
    const QList<Start>& Starts() const { return m_starts; }

private:
    QList<Start> m_starts;
    std::function<void(const Start&)> m_program;
    bool m_failing = false;
};
