// The worker thread of the audio-group loaders and the Ogg stream threads: start, join and a
// running flag, plus the thread's own lock ("TermMutex"), which its owner uses for the few
// values the worker and the main thread share.
//
// The running flag is set by Start and cleared when the procedure returns, so the main thread
// can notice the end of the work without a lock (it reads an atomic). Join waits for the
// thread without a time-out; the destructor joins too, so no thread outlives its object.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class AudioThread {
public:
    using Procedure = void (*)(AudioThread& thread);

    AudioThread() = default;
    ~AudioThread() { Join(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    // Starts `procedure` on a new thread with `user` as its data. A thread that has ended is
    // joined first; false while one still runs or when the system refuses a new thread.
    bool Start(Procedure procedure, void* user);
    // Waits for the thread to end (nothing when none was started).
    void Join();
    bool Running() const { return running_.load(std::memory_order_acquire); }
    // The system's error code of the last refused Start (0 when none).
    int StartError() const { return startError_; }
    void* UserData() const { return user_; }
    std::mutex& TermMutex() { return termMutex_; }

private:
    static void Run(AudioThread* self, Procedure procedure);

    std::thread thread_;
    std::atomic<bool> running_{false};
    void* user_ = nullptr;
    int startError_ = 0;
    std::mutex termMutex_;
};
