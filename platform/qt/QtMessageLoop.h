/*
 * Declares a MessageLoop on top of QObject that keeps registered message targets in a list and one
 * owned QTimer per timer id in a map. Setting, killing and firing timers goes through that map.
 * Posted messages reach the targets through the private Deliver and Dispatch methods.
 */
#pragma once

#include "platform/MessageLoop.h"

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// Window timers over QTimer, posted messages over queued calls on the GUI thread.
class QtMessageLoop : public QObject, public MessageLoop {
    Q_OBJECT
public:
    explicit QtMessageLoop(QObject* parent = nullptr);
    ~QtMessageLoop() override;

    void AddTarget(MessageTarget* target) override;
    void RemoveTarget(MessageTarget* target) override;
    void SetTimer(int timerId, int ms) override;
    void KillTimer(int timerId) override;
    void PostMessage(int message, qintptr wparam) override;
    void Sleep(int ms) override;

private:
    void Deliver(int timerId);
    void Dispatch(int message, qintptr wparam);

    std::vector<MessageTarget*> m_targets;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

} // namespace platform
