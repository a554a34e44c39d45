// The core's rows of the static start-up table (see Static_Defaults.h).
#include "core/Static_Defaults.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"

namespace {

// First of all static objects: opens the "-memlog" log and registers its exit flush, which
// therefore runs after every later object's destructor.
struct MemoryManagerStart {
    MemoryManagerStart() { MemoryManager::Init(); }
};
[[gnu::init_priority(static_order::kMemoryManager)]] MemoryManagerStart s_memoryManagerStart;

// The consoles themselves need no start-up code (they are constant-initialised); this object
// takes their place in the order so that they are silenced after every later object is gone.
struct ConsolesLifetime {
    ConsolesLifetime() {} // dynamic, so the destructor is registered at this row's turn
    ~ConsolesLifetime() { Console_Teardown(); }
};
[[gnu::init_priority(static_order::kConsoles)]] ConsolesLifetime s_consolesLifetime;

} // namespace

void StaticDefaults_Anchor() {}
