// The runner's memory manager: every runtime allocation goes through it with the
// caller's source file and line.
//
// Small blocks (1..256 bytes) come from six pools of fixed size classes (8 to 256 bytes)
// carved out of large pages that are never returned; a pooled block has no header and is
// recognised by its address (a page map finds its page in constant time). Larger blocks
// come from malloc with a 16-byte header {size, 0xDEADC0DE, 0xBAADB00B, 0}. One recursive
// lock, "MemoryManagerMutex", makes every operation usable from any thread; each thread also
// keeps a small cache of free pooled blocks so that most small requests need no lock.
//
// With "-memlog <file>" every allocation and free is written to a binary log together with
// the innermost context label of the main thread and, for bytecode, the interpreter's call stack
// (see MemoryManager::OpenLog).
//
// The sanitizer build (RUNNER_SANITIZE) starts with the pools switched off: every block, small
// ones included, is then a block of its own from malloc with the large-block header, so that
// AddressSanitizer sees its exact bounds and LeakSanitizer its leaks. Blocks are freed by what
// they are (pool page or header), so the switch may change while blocks are alive.
#pragma once

#include <cstddef>
#include <cstdint>

class MemoryManager {
public:
    // Size 0 gives null; otherwise a block of at least `size` bytes, zero-filled when `clear`.
    // Null when malloc fails or size >= 0xFFFFFFF0.
    static void* Alloc(size_t size, const char* file, int line, bool clear);
    // Null is ignored. A block the manager did not make goes to free().
    static void Free(void* block);
    // A null block allocates; a block never shrinks; growing copies the old contents and
    // zero-fills the rest. A block the manager did not make aborts the process.
    static void* ReAlloc(void* block, size_t size, const char* file, int line, bool clear = false);
    // Makes every large block (above the pooled sizes) of more than `bytes` fail as a failing
    // malloc would, so that callers' handling of a failed allocation can be tested without
    // exhausting memory; 0 lifts the ceiling. Process-wide, any thread.
    static void SetLargeBlockCeiling(size_t bytes);
    // True only for a large block carrying both header marks (false for pooled blocks).
    static bool IsAllocated(const void* block);

    template <typename T>
    static void SetLength(T*& pointer, size_t size, const char* file, int line) {
        pointer = static_cast<T*>(ReAlloc(pointer, size, file, line));
    }

    // Opens the log when the command line holds "-memlog <file>" and creates the lock.
    // Runs from the static initialiser of Static_Defaults.cpp, before any other static.
    static void Init();

    // Context labels (texts are not copied; they must outlive their use). Only a thread whose
    // slot is marked keeps them: elsewhere push does nothing and returns 0. Push returns the
    // new depth; labels beyond depth 31 are counted but not stored.
    static int PushContext(const char* label);
    static void PopContext();
    // Marks or clears the calling thread's slot (the main thread marks its slot at start).
    static void SetThreadSlot(bool marked);
    static bool ThreadSlot();

    // With a log, writes an "EVNT" record of the formatted text (at most 511 characters).
    static void LogEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Writes "Total memory used = ..." (large-block bytes in use) on the debug console.
    static void DumpMemory();

    // Allocation log control. OpenLog creates the file empty and starts logging (Init calls it
    // for "-memlog"); FlushLog appends the buffered records to the file; CloseLog flushes and
    // stops logging. The log is flushed at process exit too.
    static bool OpenLog(const char* path);
    static void FlushLog();
    static void CloseLog();
    static bool LogOpen();

    // A fixed label that takes precedence over the pushed ones (null: none), kept per thread and
    // read on the marked thread only; gives the label it replaces. The interpreter names the code
    // of each run with it while the run lasts.
    static const char* SetFixedLabel(const char* label);
    // The call stack of the allocation records: a provider fills at most `max` {script name,
    // line} frames, innermost first, and returns their count. Asked on the marked thread only.
    // The interpreter installs its own at start-up (VM_Init).
    using CallStackProvider = int (*)(const char** names, int* lines, int max);
    static void SetCallStackProvider(CallStackProvider provider);
    static CallStackProvider GetCallStackProvider();

    // Returns the calling thread's cache of free pooled blocks to the pools (done by itself when
    // the thread ends). Counts of GetTotals are exact for a thread after this call.
    static void ReleaseThreadCache();

    // The class size (8..256) of a pooled block, 0 for anything else.
    static size_t PooledClassSize(const void* block);

    // Whether small blocks come from the pools (off by default in the sanitizer build). The
    // value pool of ZOObjectBase follows the same switch.
    static bool PoolsEnabled();
    static void SetPoolsEnabled(bool on);

    struct Totals {
        size_t largeBytesInUse;  // bytes of live large blocks (requested sizes)
        size_t largeBytesSecond; // the second byte counter (kept equal to the first)
        size_t largeBlocks;      // live large blocks
        size_t largeBytesTotal;  // cumulative bytes of all large blocks ever allocated
        size_t pooledInUse[6];   // blocks out of the pool per class (threads' caches included)
        size_t pooledFree[6];    // free blocks per class
        size_t pages[6];         // pages made per class
    };
    static Totals GetTotals();
};

#define MEM_ALLOC(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define MEM_ALLOC_CLEAR(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define MEM_REALLOC(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define MEM_FREE(block) MemoryManager::Free(block)
