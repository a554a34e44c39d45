/*
 * Wraps a worker thread with a stop flag and a result, hands out thread-local slots, and ends the
 * process when memory runs out. A worker is started, may be asked to stop, and is joined at the
 * latest by its destructor. Slot numbers are shared by all threads, while the values stored under
 * them belong to each thread.
 */
#include "platform/Thread_Main.h"

#include "core/Memory_Manager.h"
#include "platform/Platform_Hooks.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>

namespace {

std::atomic<int> s_tlsSlots{0};
thread_local void* t_tlsValues[THREAD_TLS_SLOTS] = {};

void SdlOutOfMemoryBox(const char* text, const char* caption) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

void (*s_outOfMemoryBox)(const char*, const char*) = &SdlOutOfMemoryBox;

// A failing object allocation does not tell the handler its size.
void OutOfMemoryNewHandler() {
    Thread_OutOfMemory(0);
}

} // namespace

// Blocks until the entry function returns and does not ask it to stop, so an entry that loops
// until told needs RequestStop first.
CThread::~CThread() {
    Join();
}

bool CThread::Start(Entry entry, void* data, void*) {
    // A thread that has finished stays joinable until Join, so starting again needs a Join first.
    if (handle_.joinable() || entry == nullptr) {
        lastError_ = EINVAL;
        return false;
    }
    data_ = data;
    entry_ = entry;
    // Set before the thread exists; set afterwards, it could overwrite the false of an entry that
    // had already returned.
    running_.store(true, std::memory_order_release);
    try {
        handle_ = std::thread(&CThread::EntryPoint, this);
    } catch (const std::system_error& error) {
        lastError_ = error.code().value();
        running_.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void CThread::EntryPoint(CThread* thread) {
    // A worker keeps no memory-manager context of its own.
    MemoryManager::SetThreadSlot(false);
    // The result is written before the release store, so whoever reads false with acquire order
    // also sees it.
    thread->result_ = thread->entry_(thread);
    thread->running_.store(false, std::memory_order_release);
}

void CThread::Join() {
    if (handle_.joinable()) handle_.join();
}

void CThread::RequestStop() {
    lock_.Lock();
    stopRequest_ = true;
    lock_.Unlock();
}

bool CThread::StopRequested() {
    lock_.Lock();
    const bool stop = stopRequest_;
    lock_.Unlock();
    return stop;
}

void Thread_Sleep(int64_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int Tls_Alloc() {
    int slot = s_tlsSlots.load();
    // A failed exchange reloads slot, so two threads cannot get the same number and the counter
    // stops at THREAD_TLS_SLOTS. Slots are not given back.
    while (slot < THREAD_TLS_SLOTS && !s_tlsSlots.compare_exchange_weak(slot, slot + 1)) {
    }
    return slot < THREAD_TLS_SLOTS ? slot : -1;
}

void Tls_Set(int index, void* value) {
    if (index >= 0 && index < THREAD_TLS_SLOTS) t_tlsValues[index] = value;
}

void* Tls_Get(int index) {
    return index >= 0 && index < THREAD_TLS_SLOTS ? t_tlsValues[index] : nullptr;
}

void Thread_InstallOutOfMemoryHandler() {
    std::set_new_handler(&OutOfMemoryNewHandler);
}

void Thread_SetOutOfMemoryBox(void (*show)(const char* text, const char* caption)) {
    s_outOfMemoryBox = show;
}

void Thread_OutOfMemory(size_t size) {
    if (!Platform_Hooks().headless && s_outOfMemoryBox != nullptr)
        s_outOfMemoryBox("Out of Memory!", "Fatal Memory Error");
    std::printf("Out of Memory allocating %zu bytes\n", size);
    std::fflush(stdout);
    // Ends without destructors or exit handlers and need not flush stdio, hence the explicit flush
    // before it.
    std::_Exit(-1);
}
