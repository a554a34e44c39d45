#include "core/vm/VM_Strings.h"

#include "core/Code_Entry.h"
#include "core/vm/VM_Exec.h"

#include <vector>

namespace {
// Blocks of the entries pushed so far (null: not made yet), for the table they came from.
std::vector<RefString*>& Cache() {
    static std::vector<RefString*>* blocks = new std::vector<RefString*>();
    return *blocks;
}
const char* const* s_cachedTable = nullptr;
} // namespace

void VM_ResetStringCache() {
    for (RefString*& block : Cache()) block = RefString_Unref(block);
    Cache().clear();
    s_cachedTable = nullptr;
}

int32_t VM_StringCount() { return Code_BytecodeHooks().strings != nullptr ? Code_BytecodeHooks().stringCount : 0; }

bool VM_String(int32_t index, RValue& out) {
    const BytecodeHooks& hooks = Code_BytecodeHooks();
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
    RefString*& block = cache[static_cast<size_t>(index)];
    if (block == nullptr) block = RefString::Init(text);
    if (block == nullptr) return true;
    ++block->refCount;
    out.str = block;
    return true;
}
