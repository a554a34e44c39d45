// State that the memory manager's pools (Memory_Manager.cpp) share with its allocation log
// (Memory_Log.cpp). Not for use elsewhere.
#pragma once

#include <atomic>
#include <mutex>

#include <sys/single_threaded.h>

namespace memory_internal {
// "MemoryManagerMutex": held by every operation, and while a log record is written.
extern constinit std::recursive_mutex g_lock;

// Holds "MemoryManagerMutex" for a scope. While the process has a single thread (glibc's
// __libc_single_threaded, the flag its own malloc uses for the same purpose) nothing can race,
// so the lock is skipped: only the thread itself could start a second thread, and it cannot do
// so from inside the manager. The guard remembers whether it locked, so that a flag that
// changes meanwhile never unbalances the mutex.
class ManagerGuard {
public:
    ManagerGuard() : m_locked(!__libc_single_threaded) {
        if (m_locked) g_lock.lock();
    }
    ~ManagerGuard() {
        if (m_locked) g_lock.unlock();
    }
    ManagerGuard(const ManagerGuard&) = delete;
    ManagerGuard& operator=(const ManagerGuard&) = delete;

private:
    bool m_locked;
};

// Set on the thread that keeps context labels (the main thread).
extern constinit thread_local bool t_threadSlot;
// A log is open; the log is writing a record (its own allocations are not logged).
extern std::atomic<bool> g_logActive; // read without the lock on the fast paths
extern bool g_logBusy;

// Record writers, called with the lock held, when the log is active and not busy.
void Log_Alloc(const void* block, size_t size);
void Log_Free(const void* block);
} // namespace memory_internal
