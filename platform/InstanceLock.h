#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

// "A window titled X exists" on this system: a lock file named after the title, held by the
// process that shows the window. A lock left by a process that has died is taken over.
class InstanceLock {
public:
    explicit InstanceLock(const QString& title);
    // False when another living process holds the lock.
    bool TryLock();
    bool IsLocked() const { return m_lock->isLocked(); }

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
