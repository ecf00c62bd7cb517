/*
 * Runs timers and posted messages on Qt's event loop and hands each one to every registered
 * target, timers through OnTimer and messages through OnMessage. Targets are held as raw pointers,
 * so a target must be removed before it goes away.
 */
#include "platform/qt/QtMessageLoop.h"

#include <QThread>
#include <algorithm>

namespace platform {

QtMessageLoop::QtMessageLoop(QObject* parent) : QObject(parent) {}

QtMessageLoop::~QtMessageLoop() = default;

void QtMessageLoop::AddTarget(MessageTarget* target) { m_targets.push_back(target); }

void QtMessageLoop::RemoveTarget(MessageTarget* target) { std::erase(m_targets, target); }

void QtMessageLoop::SetTimer(int timerId, int ms) {
    // Each id gets one timer, made and connected once; later calls only restart it, and it fires
    // every `ms` until it is killed.
    auto& timer = m_timers[timerId];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, this, [this, timerId] { Deliver(timerId); });
    }
    timer->start(ms);
}

// An unknown id is ignored, and a stopped timer is kept for reuse.
void QtMessageLoop::KillTimer(int timerId) {
    if (auto it = m_timers.find(timerId); it != m_timers.end())
        it->second->stop();
}

void QtMessageLoop::PostMessage(int message, qintptr wparam) {
    // Queued, so targets see the message only after the caller is back in the event loop.
    QMetaObject::invokeMethod(
        this, [this, message, wparam] { Dispatch(message, wparam); }, Qt::QueuedConnection);
}

// Blocks the thread, so no timer or message is delivered meanwhile.
void QtMessageLoop::Sleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

void QtMessageLoop::Deliver(int timerId) {
    // A target may add or remove targets while handling; walk a copy.
    const auto targets = m_targets;
    for (MessageTarget* target : targets)
        target->OnTimer(timerId);
}

void QtMessageLoop::Dispatch(int message, qintptr wparam) {
    const auto targets = m_targets;
    for (MessageTarget* target : targets)
        target->OnMessage(message, wparam);
}

} // namespace platform
