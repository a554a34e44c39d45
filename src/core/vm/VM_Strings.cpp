/*
 * Turns string-table indices into string values, from the game's table or the debugger's. A game
 * entry gets its block on first use; later pushes share it by raising its count, while the cache
 * keeps one reference of its own. The cache belongs to one table address and is emptied when
 * VM_String meets another. Debugger strings bypass it: each call makes a new value.
 */
#include "core/vm/VM_Strings.h"

#include "core/Code_Entry.h"
#include "core/Core_Hooks.h"
#include "core/vm/VM_Exec.h"

#include <vector>

namespace {
// Blocks of the entries pushed so far (null: not made yet), for the table they came from.
std::vector<RefString*>& Cache() {
    static std::vector<RefString*>* blocks = new std::vector<RefString*>();
    return *blocks;
}
const char* const* s_cachedTable = nullptr;
const std::vector<std::string>* s_debugStrings = nullptr;
} // namespace

void VM_ResetStringCache() {
    // Gives up only the cache's own reference, so values still holding a block keep it alive.
    for (RefString*& block : Cache()) block = RefString_Unref(block);
    Cache().clear();
    s_cachedTable = nullptr;
}

int32_t VM_StringCount() {
    return Core_Hooks().bytecode.strings != nullptr ? Core_Hooks().bytecode.stringCount : 0;
}

bool VM_String(int32_t index, RValue& out) {
    const BytecodeHooks& hooks = Core_Hooks().bytecode;
    if (hooks.strings == nullptr || index < 0 || index >= hooks.stringCount) return false;
    if (s_cachedTable != hooks.strings) {
        VM_ResetStringCache();
        s_cachedTable = hooks.strings;
    }
    std::vector<RefString*>& cache = Cache();
    if (cache.size() < static_cast<size_t>(hooks.stringCount)) cache.resize(static_cast<size_t>(hooks.stringCount));
    out = make_undefined();
    out.kind = VALUE_STRING;
    const char* text = hooks.strings[index];
    if (text == nullptr) return true;
    // Bound after the resize, which may move the vector's storage.
    RefString*& block = cache[static_cast<size_t>(index)];
    if (block == nullptr) block = RefString::Init(text);
    if (block == nullptr) return true;
    // Counts the caller's share on top of the cache's; without it, freeing the pushed value would
    // destroy the cached block.
    ++block->refCount;
    out.str = block;
    return true;
}

const std::vector<std::string>* VM_SetDebugStrings(const std::vector<std::string>* table) {
    const std::vector<std::string>* previous = s_debugStrings;
    s_debugStrings = table;
    return previous;
}

bool VM_DebugString(int32_t index, RValue& out) {
    if (s_debugStrings == nullptr || index < 0 || static_cast<size_t>(index) >= s_debugStrings->size()) return false;
    out = make_string((*s_debugStrings)[static_cast<size_t>(index)].c_str());
    return true;
}

int32_t VM_DebugStringCount() {
    return s_debugStrings != nullptr ? static_cast<int32_t>(s_debugStrings->size()) : -1;
}
