#include "audio/Audio_Thread.h"

#include "core/Memory_Manager.h"

#include <system_error>

void AudioThread::Run(AudioThread* self, Procedure procedure) {
    procedure(*self);
    // The memory manager's per-thread cache goes back to the pools before the flag clears, so
    // a joined thread holds nothing.
    MemoryManager::ReleaseThreadCache();
    self->running_.store(false, std::memory_order_release);
}

bool AudioThread::Start(Procedure procedure, void* user) {
    if (Running()) return false;
    Join();
    user_ = user;
    startError_ = 0;
    running_.store(true, std::memory_order_release);
    try {
        thread_ = std::thread(Run, this, procedure);
    } catch (const std::system_error& error) {
        startError_ = error.code().value();
        running_.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void AudioThread::Join() {
    if (thread_.joinable()) thread_.join();
}
