// The program's few operating-system primitives: worker threads with a stop request, the
// recursive lock every shared structure uses, sleeping, thread-local slots and the handler that
// ends the program when memory runs out.
//
// A CThread is created by its owner, started once, asked to stop, joined and deleted. The stop
// request is read and written only under the thread's own "TermMutex" lock; the running flag is
// set by Start and cleared by the worker as its last act (an atomic, so the owner may poll it).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

// A recursive lock: the thread that holds it may lock it again; each lock needs its unlock.
// The name given at creation is not kept.
class Mutex {
public:
    Mutex() = default;
    explicit Mutex(const char* name) { Init(name); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Init(const char*) {}
    bool Lock() {
        lock_.lock();
        return true;
    }
    void Unlock() { lock_.unlock(); }
    // Nothing to free: the lock lives in the object.
    void Destroy() {}

    // For std::lock_guard and friends.
    void lock() { lock_.lock(); }
    bool try_lock() { return lock_.try_lock(); }
    void unlock() { lock_.unlock(); }

private:
    std::recursive_mutex lock_;
};

class CThread {
public:
    using Entry = int (*)(CThread* thread);

    CThread() : lock_("TermMutex") {}
    // A thread that was started is joined first.
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Stores the entry and data, sets running and starts the thread. False (running cleared and
    // the error kept) when the thread cannot be created; a second start is refused likewise.
    bool Start(Entry entry, void* data, void* unused = nullptr);
    // Waits for the thread to end; returns at once when it was never started or has been joined.
    void Join();

    // The owner asks the worker to stop; the worker asks whether it should.
    void RequestStop();
    bool StopRequested();

    bool Running() const { return running_.load(std::memory_order_acquire); }
    void* Data() const { return data_; }
    int LastError() const { return lastError_; }
    // The entry function's result, valid after Join.
    int Result() const { return result_; }
    Mutex& Lock() { return lock_; }

private:
    static void EntryPoint(CThread* thread);

    std::thread handle_;
    int lastError_ = 0;
    bool stopRequest_ = false;
    std::atomic<bool> running_{false};
    void* data_ = nullptr;
    Entry entry_ = nullptr;
    int result_ = 0;
    Mutex lock_;
};

void Thread_Sleep(int64_t milliseconds);

// Thread-local slots: a slot taken once serves every thread, each with its own value (null
// until set). At most THREAD_TLS_SLOTS slots; Tls_Alloc gives -1 when they are used up.
constexpr int THREAD_TLS_SLOTS = 64;
int Tls_Alloc();
void Tls_Set(int index, void* value);
void* Tls_Get(int index);

// Running out of memory ends the program: unless the run is headless (Platform_Hooks), a
// message box "Out of Memory!" titled "Fatal Memory Error"; then "Out of Memory allocating %zu
// bytes\n" on standard output and exit code -1. Installed as the handler of failing object
// allocations first thing at start-up; such a failure does not tell its size, which reads 0.
void Thread_InstallOutOfMemoryHandler();
[[noreturn]] void Thread_OutOfMemory(size_t size);
// The message box of the handler (an SDL message box unless a test replaces it; null shows none).
void Thread_SetOutOfMemoryBox(void (*show)(const char* text, const char* caption));
