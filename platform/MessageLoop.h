#pragma once

#include <QtGlobal>

namespace platform {

// Receives window timers and posted private messages. Several targets may share one
// loop; each handles only the ids it owns and ignores the rest.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void OnTimer(int timerId) = 0;
    virtual void OnMessage(int message, qintptr wparam) = 0;
};

// Window timers, posted messages and the short paced waits of the device exchange.
// Adapters: QtMessageLoop (QTimer, queued calls, real sleep) and VirtualMessageLoop
// (tests: a virtual clock advanced by the test).
class MessageLoop {
public:
    virtual ~MessageLoop() = default;
    virtual void AddTarget(MessageTarget* target) = 0;
    virtual void RemoveTarget(MessageTarget* target) = 0;
    // Starts or restarts a periodic timer; it fires every `ms` until killed.
    virtual void SetTimer(int timerId, int ms) = 0;
    virtual void KillTimer(int timerId) = 0;
    virtual void PostMessage(int message, qintptr wparam) = 0;
    // Blocks the caller; timers and posted messages wait until it returns.
    virtual void Sleep(int ms) = 0;
};

} // namespace platform
