// Slot arrays of the stack, queue and priority containers: arrays of values in memory-manager
// memory that grow and never shrink while the container lives. A slot the container has never
// used holds the number 0.
//
// A slot may own an array block (the block records the slot's address as the value allowed to
// write into it in place). Whenever slots change address, by a reallocation or a move between
// slots, the owner follows the value, so that no block is left naming an address that now
// holds something else or nothing at all.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

// Makes `slots`, of which the first `liveCount` hold values, at least `newCount` slots long
// (a block never shrinks). Slots liveCount .. newCount - 1 become the number 0.
void DS_ResizeSlots(RValue*& slots, int32_t liveCount, int32_t newCount);
// Releases slots 0 .. count - 1 and frees the block; `slots` becomes null.
void DS_FreeSlots(RValue*& slots, int32_t count);
// Releases slots from .. to - 1, leaving the number 0 in each.
void DS_ResetSlots(RValue* slots, int32_t from, int32_t to);
// target = source as RValue_Assign copies; when the source owned an array block, the target
// owns it afterwards (the target is the value that stays in use).
void DS_AssignSlot(RValue& target, RValue& source);
// Releases the target and moves the source's value into it without touching reference counts;
// the source is left holding the number 0.
void DS_MoveSlot(RValue& target, RValue& source);
// Makes `slots` (holding `liveCount` values) a copy of the `count` slots of `source`: the
// block is sized to at least `count`, every slot below `count` is assigned from the source, and
// slots from `count` to `liveCount` are released.
void DS_CopySlots(RValue*& slots, int32_t liveCount, const RValue* source, int32_t count);

// ---- results of the built-ins ---------------------------------------------------------------

// Sets a built-in's result to a copy of `slot` (as RValue_Assign copies: the kind word whole, so
// data-structure marks are kept), or to undefined when `slot` is null.
void DS_SetResultFromSlot(RValue& result, const RValue* slot);
// Sets a built-in's result to a text made by a container's WriteText (taken over and freed); a
// null text gives the empty string.
void DS_SetResultText(RValue& result, char* text);
