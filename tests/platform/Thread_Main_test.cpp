// Worker threads, the recursive lock, thread-local slots and the out-of-memory end. These tests
// also run under ThreadSanitizer (the tsan preset).
#include "platform/Thread_Main.h"

#include "platform/Platform_Hooks.h"
#include "support/Child_Process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(ThreadMutex, TheHolderMayLockAgainAndEachLockNeedsItsUnlock) {
    Mutex lock("TestMutex");
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Lock());
    lock.Unlock();
    // Still held once: another thread cannot take it.
    bool taken = true;
    std::thread other([&] {
        std::unique_lock<Mutex> attempt(lock, std::try_to_lock);
        taken = attempt.owns_lock();
    });
    other.join();
    EXPECT_FALSE(taken);
    lock.Unlock();
    std::thread again([&] {
        std::unique_lock<Mutex> attempt(lock, std::try_to_lock);
        taken = attempt.owns_lock();
    });
    again.join();
    EXPECT_TRUE(taken);
}

struct Counter {
    Mutex lock{"Counter"};
    int64_t value = 0;
};

int AddUnderTheLock(CThread* thread) {
    auto* counter = static_cast<Counter*>(thread->Data());
    for (int i = 0; i < 20000; ++i) {
        counter->lock.Lock();
        counter->lock.Lock(); // recursive, as nested callers take it
        ++counter->value;
        counter->lock.Unlock();
        counter->lock.Unlock();
    }
    return 7;
}

TEST(ThreadWorkers, WorkersShareStateUnderTheLockAndReportTheirResult) {
    Counter counter;
    std::vector<std::unique_ptr<CThread>> threads;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(std::make_unique<CThread>());
        ASSERT_TRUE(threads.back()->Start(&AddUnderTheLock, &counter));
    }
    for (auto& thread : threads) {
        thread->Join();
        EXPECT_FALSE(thread->Running());
        EXPECT_EQ(thread->Result(), 7);
        // Joining an ended thread returns at once.
        thread->Join();
    }
    EXPECT_EQ(counter.value, 4 * 20000);
}

// The worker runs until asked to stop; the request travels under the thread's own lock. The
// worker says through a pipe that it has started, so nothing waits on time.
struct StopState {
    int ready[2];
    int units = 0;
};

int WorkUntilStopped(CThread* thread) {
    auto* state = static_cast<StopState*>(thread->Data());
    ++state->units; // the first unit, done before the owner is told the worker runs
    const char byte = 'r';
    if (::write(state->ready[1], &byte, 1) != 1) return -1;
    while (!thread->StopRequested()) ++state->units;
    return 1;
}

TEST(ThreadWorkers, AStopRequestEndsTheWorker) {
    StopState state;
    ASSERT_EQ(::pipe(state.ready), 0);
    CThread thread;
    EXPECT_FALSE(thread.StopRequested());
    ASSERT_TRUE(thread.Start(&WorkUntilStopped, &state));
    EXPECT_FALSE(thread.Start(&WorkUntilStopped, &state)) << "a thread starts once";
    char byte = 0;
    ASSERT_EQ(::read(state.ready[0], &byte, 1), 1);
    EXPECT_TRUE(thread.Running());
    thread.RequestStop();
    thread.Join();
    EXPECT_FALSE(thread.Running());
    EXPECT_EQ(thread.Result(), 1);
    EXPECT_GT(state.units, 0);
    ::close(state.ready[0]);
    ::close(state.ready[1]);
}

TEST(ThreadWorkers, ANullEntryIsRefused) {
    CThread thread;
    EXPECT_FALSE(thread.Start(nullptr, nullptr));
    EXPECT_FALSE(thread.Running());
    EXPECT_NE(thread.LastError(), 0);
    thread.Join();
}

TEST(ThreadLocalSlots, EachThreadSeesItsOwnValue) {
    const int slot = Tls_Alloc();
    ASSERT_GE(slot, 0);
    int mine = 1;
    int theirs = 2;
    Tls_Set(slot, &mine);
    void* seenBefore = &mine;
    void* seenAfter = nullptr;
    std::thread other([&] {
        seenBefore = Tls_Get(slot);
        Tls_Set(slot, &theirs);
        seenAfter = Tls_Get(slot);
    });
    other.join();
    EXPECT_EQ(seenBefore, nullptr);
    EXPECT_EQ(seenAfter, &theirs);
    EXPECT_EQ(Tls_Get(slot), &mine);
    EXPECT_EQ(Tls_Get(-1), nullptr);
    EXPECT_EQ(Tls_Get(THREAD_TLS_SLOTS), nullptr);
    Tls_Set(THREAD_TLS_SLOTS, &mine); // ignored
}

// Runs `body` in a child process and gives its exit code and standard output.
std::pair<int, std::string> RunInChild(void (*body)()) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {-2, ""};
    const pid_t parent = ::getpid();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        test_support::BecomeTestChild(parent);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        body();
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    if (child < 0) {
        ::close(pipeEnds[0]);
        return {-2, ""};
    }
    const test_support::ChildEnd end =
        test_support::WaitForChild(child, pipeEnds[0], test_support::kChildBound, "the out-of-memory child");
    return {end.ExitCode(), end.output};
}

TEST(ThreadOutOfMemory, TheProgramEndsWithItsMessageAndExitCodeMinusOne) {
    const auto [code, output] = RunInChild([] {
        Thread_SetOutOfMemoryBox(nullptr);
        Thread_OutOfMemory(123456);
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(output, "Out of Memory allocating 123456 bytes\n");

    // The message box shows unless headless; the installed handler ends object allocations.
    const auto [boxCode, boxOutput] = RunInChild([] {
        Thread_SetOutOfMemoryBox(
            [](const char* text, const char* caption) { std::printf("box %s|%s\n", text, caption); });
        Thread_InstallOutOfMemoryHandler();
        std::get_new_handler()();
    });
    EXPECT_EQ(boxCode, 255);
    EXPECT_EQ(boxOutput, "box Out of Memory!|Fatal Memory Error\nOut of Memory allocating 0 bytes\n");
    const auto [headlessCode, headlessOutput] = RunInChild([] {
        Thread_SetOutOfMemoryBox([](const char*, const char*) { std::printf("box\n"); });
        PlatformHooks hooks{};
        hooks.headless = true;
        Platform_SetHooks(hooks);
        Thread_InstallOutOfMemoryHandler();
        std::get_new_handler()();
    });
    EXPECT_EQ(headlessCode, 255);
    EXPECT_EQ(headlessOutput, "Out of Memory allocating 0 bytes\n");
}

} // namespace
