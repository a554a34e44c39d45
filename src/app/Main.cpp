// The runner's process entry.
#include "core/Memory_Manager.h"

int main() {
    // The main thread keeps the memory manager's context labels (Part 2.101).
    MemoryManager::SetThreadSlot(true);
    return 0;
}
