// The runner's process entry.
#include "core/Memory_Manager.h"

int main() {
    // The main thread keeps the memory manager's context labels.
    MemoryManager::SetThreadSlot(true);
    return 0;
}
