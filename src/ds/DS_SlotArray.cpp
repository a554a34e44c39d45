/*
 * Grows, releases, moves and copies the value arrays under the containers, and turns a slot or a
 * text into a built-in's result. The caller keeps the counts and passes them in, so they must
 * match the block. A copy resizes first, assigns next and releases the surplus last.
 */
#include "ds/DS_SlotArray.h"

#include "core/Memory_Manager.h"

#include <cstring>

namespace {
// A zeroed value: the number 0 with flags 0.
void SetZero(RValue& slot) {
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
}
} // namespace

void DS_ResizeSlots(RValue*& slots, int32_t liveCount, int32_t newCount) {
    // With 16 live slots a request for 10 stops here; a null block goes on to be allocated.
    if (newCount <= liveCount && slots != nullptr) return;
    if (newCount <= 0) return;
    // Kept as a number because the old block may be gone after the call; it serves only for
    // comparison.
    const uintptr_t oldBase = reinterpret_cast<uintptr_t>(slots);
    RValue* grown = static_cast<RValue*>(
        MemoryManager::ReAlloc(slots, static_cast<size_t>(newCount) * sizeof(RValue), __FILE__, __LINE__, true));
    if (grown == nullptr) return; // the memory manager has reported it; the old block stands
    if (grown != slots && slots != nullptr) {
        for (int32_t i = 0; i < liveCount; ++i) {
            RValue& slot = grown[i];
            if (RValue_Kind(slot) != VALUE_ARRAY || slot.arr == nullptr) continue;
            const uintptr_t oldAddress = oldBase + static_cast<uintptr_t>(i) * sizeof(RValue);
            // A block owned by some other value keeps its owner.
            if (reinterpret_cast<uintptr_t>(slot.arr->owner) == oldAddress) slot.arr->owner = &slot;
        }
    }
    slots = grown;
    for (int32_t i = liveCount < 0 ? 0 : liveCount; i < newCount; ++i) SetZero(slots[i]);
}

void DS_FreeSlots(RValue*& slots, int32_t count) {
    if (slots == nullptr) return;
    for (int32_t i = 0; i < count; ++i) RValue_Free(slots[i]);
    MemoryManager::Free(slots);
    slots = nullptr;
}

void DS_ResetSlots(RValue* slots, int32_t from, int32_t to) {
    if (slots == nullptr) return;
    for (int32_t i = from; i < to; ++i) {
        RValue_Free(slots[i]);
        SetZero(slots[i]);
    }
}

void DS_AssignSlot(RValue& target, RValue& source) {
    if (&target == &source) return;
    RValue_Assign(target, source);
    if (RValue_Kind(target) == VALUE_ARRAY && target.arr != nullptr && target.arr->owner == &source)
        target.arr->owner = &target;
}

void DS_MoveSlot(RValue& target, RValue& source) {
    if (&target == &source) return;
    // Released first, since the bit copy would overwrite the target's reference and lose it.
    RValue_Free(target);
    RValue_CopyBits(target, source);
    if (RValue_Kind(target) == VALUE_ARRAY && target.arr != nullptr && target.arr->owner == &source)
        target.arr->owner = &target;
    // Zeroed without a release: the reference now belongs to the target.
    SetZero(source);
}

void DS_CopySlots(RValue*& slots, int32_t liveCount, const RValue* source, int32_t count) {
    DS_ResizeSlots(slots, liveCount, count);
    if (slots == nullptr) return;
    for (int32_t i = 0; i < count; ++i) RValue_Assign(slots[i], source[i]);
    // Copying 3 slots over 5 live ones resets slots 3 and 4; without a surplus nothing is reset.
    DS_ResetSlots(slots, count, liveCount);
}

void DS_SetResultFromSlot(RValue& result, const RValue* slot) {
    if (slot == nullptr) {
        RValue_Free(result);
        return;
    }
    RValue_Assign(result, *slot);
}

void DS_SetResultText(RValue& result, char* text) {
    if (text == nullptr) {
        RValue_SetString(result, "");
        return;
    }
    RValue_AdoptText(result, text);
}
