// Stack items: dropping (popz), copying (dup), moving (dup's swap mode, pop's exchange form),
// the array-index break, and the with-environments of pushenv and popenv.
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Object_Base.h"
#include "core/Variable_Ids.h"
#include "core/vm/VM_Frame.h"
#include "core/vm/VM_Opcodes.h"
#include "core/vm/VM_ScriptObjects.h"
#include "core/vm/VM_With.h"

#include <algorithm>

namespace {

// Bytes an item takes (a with-environment item cannot be measured or moved).
int32_t ItemBytes(uint8_t type) {
    // The -1 matches no real size and ends the counting loop in VM_DoPopExchange, so an exchange
    // or drop that would touch an environment item fails as malformed.
    return type == VM_ITEM_ENV ? -1 : VM_StackSize(type);
}

void Restore(VMFrame& f, const VMWithEnv& env) {
    f.self = env.savedSelf;
    f.other = env.savedOther;
}

// Shared by pushenv, which skips a block without instances, and popenv, which goes back for the
// next instance. A negative target stops the run instead of being cast to a huge unsigned offset.
bool JumpToTarget(VMFrame& f, const VMInstruction& in) {
    if (in.target < 0) {
        VM_Fail(f, "%s :: branch target lies outside the code", VM_OpcodeName(VM_WordOpcode(in.word)));
        return false;
    }
    f.ip = static_cast<uint32_t>(in.target);
    return true;
}

} // namespace

void VM_DoPopNull(VMFrame& f, const VMInstruction& in) {
    const uint8_t type = in.type1;
    if (type > VM_TYPE_STRING) return; // types 7 to 15 drop nothing
    if (!VM_Expect(f, 1, type)) return;
    // An unset variable passes through here unnoticed outside script-object mode; in that mode
    // discarding it is a reference error. The item is dropped before the error is raised, so the
    // stack is already past it.
    if (type == VM_TYPE_VAR && RValue_Kind(f.stack[f.sp]) == VALUE_UNSET && ObjectBase_ScriptObjectMode()) {
        VM_Drop(f, 1);
        VM_ScriptObjects_ReferenceError(f, "%s", "DoPopNull : Could not find variable");
        return;
    }
    VM_Drop(f, 1);
}

void VM_DoDup(VMFrame& f, const VMInstruction& in) {
    // The low byte holds the count less one: 0 copies one item, 1 copies two.
    const int32_t n = static_cast<int32_t>(in.word & 0xFF) + 1;
    if (!VM_Expect(f, n, VM_ItemType(in.type1)) || !VM_Reserve(f, n)) return;
    // The copies keep the order of the items they copy.
    const int32_t from = f.sp;
    f.sp -= n;
    // The stack grows downwards. With n = 2 and sp = 10, slots 10 and 11 are copied to 8 and 9;
    // the ranges never overlap, so the loop's direction doesn't matter.
    for (int32_t i = 0; i < n; ++i) {
        f.stack[f.sp + i] = RValue_Copy(f.stack[from + i]);
        f.types[f.sp + i] = f.types[from + i];
    }
}

void VM_DoDupSwap(VMFrame& f, const VMInstruction& in) {
    if (in.type1 != VM_TYPE_VAR) {
        Error_Runtime("Argument type %d currently unhandled by DoDup swap mode", in.type1);
        f.halted = true;
        f.ip = VM_HALT_IP;
        return;
    }
    // A low byte of 0x21 gives top = 2 and next = 1, turning [a b][c] into [c][a b]. Only the
    // values are rotated: the type entries stay put, which is right because the moved items are
    // all variables.
    const int32_t top = static_cast<int32_t>((in.word >> 4) & 0xF);
    const int32_t next = static_cast<int32_t>(in.word & 0xF);
    if (!VM_Expect(f, top + next, VM_TYPE_VAR)) return;
    // [top values][next values] becomes [next values][top values].
    std::rotate(f.stack + f.sp, f.stack + f.sp + top, f.stack + f.sp + top + next);
}

void VM_DoPopExchange(VMFrame& f, const VMInstruction& in) {
    const int32_t size = VM_StackSize(in.type2);
    // Both operands are signed bytes counting units of 4 bytes: 4 means 16 bytes. The exchange
    // runs first, so a drop in the same instruction sees the swapped order.
    const int32_t exchange = static_cast<int8_t>(in.word & 0xFF) * 4;
    const int32_t move = static_cast<int8_t>((in.word >> 8) & 0xFF) * 4;
    if (exchange != 0) {
        if (exchange != size || size == 0 || !VM_ExpectCount(f, 2) || ItemBytes(f.types[f.sp]) != size ||
            ItemBytes(f.types[f.sp + 1]) != size) {
            VM_Fail(f, "Pop :: Execution Error - Instruction malformed");
            return;
        }
        std::swap(f.stack[f.sp], f.stack[f.sp + 1]);
        std::swap(f.types[f.sp], f.types[f.sp + 1]);
    }
    if (move == 0) return;
    // The stack pointer moves up by whole items only: those items are dropped.
    int32_t items = 0;
    int32_t bytes = 0;
    // Whole items must add up to the distance exactly. For 8 bytes, two 4-byte items fit, but a
    // 4-byte item above an 8-byte one reaches 12 and fails below with nothing dropped. A negative
    // distance skips the loop and fails too.
    while (bytes < move && items < VM_Available(f)) {
        const int32_t itemBytes = ItemBytes(f.types[f.sp + items]);
        if (itemBytes <= 0) break;
        bytes += itemBytes;
        ++items;
    }
    if (move < 0 || bytes != move) {
        VM_Fail(f, "Pop :: Execution Error - Instruction malformed");
        return;
    }
    VM_Drop(f, items);
}

void VM_DoBreak(VMFrame& f, const VMInstruction& in) {
    if (VM_WordImmediate(in.word) != -1) return; // 0 is a breakpoint: no debugger sets one
    // The index is only checked and stays on the stack for the instructions that follow.
    if (!VM_Expect(f, 1, VM_TYPE_INT)) return;
    const int32_t index = f.stack[f.sp].i32;
    if (index < 0)
        VM_Fail(f, "Array index must be positive");
    else if (index >= ARRAY_ROW_STRIDE)
        VM_Fail(f, "Array index must be < %d", ARRAY_ROW_STRIDE);
}

// ---- with-blocks --------------------------------------------------------------------------

void VM_DoPushEnv(VMFrame& f, const VMInstruction& in) {
    if (!VM_ExpectCount(f, 1)) return;
    // Records self and other before the block changes them. The new values stay in locals until
    // the end, so an error on the way leaves the frame's own pair untouched.
    VMWithEnv env{f.self, f.other, nullptr, nullptr, nullptr, VM_WITH_SINGLE};
    CInstance* self = f.self;
    CInstance* other = f.other;
    bool none = false;
    if ((in.word & 0x800000u) != 0) {
        // The scope is an object value: an instance becomes self.
        if (!VM_Expect(f, 1, VM_TYPE_VAR)) return;
        const RValue& value = f.stack[f.sp];
        auto* object = RValue_Kind(value) == VALUE_OBJECT ? static_cast<ZOObjectBase*>(value.ptr) : nullptr;
        if (object == nullptr || object->m_objectKind != OBJECT_KIND_INSTANCE) {
            VM_Fail(f, "FOo");
            return;
        }
        other = self;
        self = VM_Instance(object);
    } else {
        if (!VM_Expect(f, 1, VM_TYPE_INT)) return;
        const int32_t scope = f.stack[f.sp].i32;
        if (scope == SCOPE_LOCAL) {
            VM_Fail(f, "Cannot use local in with statement");
            return;
        }
        if (scope == SCOPE_GLOBAL) {
            VM_Fail(f, "Cannot use global in with statement");
            return;
        }
        WithIterator it{};
        const int32_t found = VM_WithBegin(it, self, other, scope);
        if (found <= 0) {
            none = true;
        } else if (found == 2) {
            // Two: the first found runs first, the second waits.
            env.form = VM_WITH_TWO;
            env.waiting = self;
            self = it.list[1];
            MemoryManager::Free(it.list);
        } else if (found > 2) {
            // The environment takes over the list here, and VM_EndEnv frees it. The other forms
            // need no list while the block runs.
            env.form = VM_WITH_LIST;
            env.list = it.list;
            env.cursor = it.cursor;
        } else {
            MemoryManager::Free(it.list);
        }
    }
    VM_Drop(f, 1);
    f.envs.push_back(env);
    // The marker item holds the index of its environment in f.envs. Both are pushed even when no
    // instance was found, so the code jumped to must still run popenv to remove them.
    VM_PushInt(f, static_cast<int32_t>(f.envs.size() - 1), VM_ITEM_ENV);
    f.self = self;
    f.other = other;
    if (none) JumpToTarget(f, in);
}

// Without `restore` the environment is only discarded, its list freed, and self and other stay as
// they are. The record is copied first because pop_back ends the original.
void VM_EndEnv(VMFrame& f, bool restore) {
    if (f.envs.empty()) return;
    const VMWithEnv env = f.envs.back();
    f.envs.pop_back();
    if (env.list != nullptr) MemoryManager::Free(env.list);
    if (restore) Restore(f, env);
}

void VM_DoPopEnv(VMFrame& f, const VMInstruction& in) {
    if (!VM_ExpectCount(f, 1)) return;
    if (f.types[f.sp] != VM_ITEM_ENV || f.envs.empty()) {
        VM_Fail(f, "popenv :: there is no with-environment on the stack");
        return;
    }
    VMWithEnv& env = f.envs.back();
    // The marker 0xF0 in bits 16 to 23 leaves the block early, skipping the instances still to
    // run.
    const bool leaving = ((in.word >> 16) & 0xFF) == 0xF0;
    if (!leaving) {
        if (env.form == VM_WITH_LIST) {
            // The list is walked backwards to a null entry: from [null, a, b, c] with the cursor
            // at c, the next runs are b and a, then the block ends. No count is kept, so that null
            // is what stops the walk.
            --env.cursor;
            if (*env.cursor != nullptr) {
                f.self = *env.cursor;
                JumpToTarget(f, in);
                return;
            }
        } else if (env.form == VM_WITH_TWO) {
            f.self = env.waiting;
            // Turned into the single form, the environment makes the next popenv end the block.
            env.form = VM_WITH_SINGLE;
            JumpToTarget(f, in);
            return;
        }
    }
    // The block ends (or is left early): the environment goes and self and other come back.
    f.types[f.sp] = VM_TYPE_INT;
    ++f.sp;
    VM_EndEnv(f, true);
}
