/*
 * Reduces the running world to one 64-bit number by feeding its parts, in a fixed order, through
 * an xor-and-multiply hasher. Unmarked active instances come first in list order, then the global
 * slots, the random state and any digest from the hook. Adding, dropping or reordering a field
 * changes every result, so hashes compare only between builds that feed the same data.
 */
#include "world/World_Hash.h"

#include "core/Support_Random.h"
#include "core/Value_RValue.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/World_Hooks.h"

#include <cstring>

namespace {

// FNV-1a over the bytes fed to it.
class Hasher {
public:
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            // Each byte is mixed into the result of all bytes before it, so the order of the calls
            // matters as much as their values.
            hash_ ^= bytes[i];
            hash_ *= 1099511628211ull;
        }
    }
    template <typename T>
    void Add(const T& value) {
        // Hashes the raw bytes of the object, so T should hold no pointers or padding. Values that
        // compare equal can still differ here, as 0.0 and -0.0 do.
        Bytes(&value, sizeof value);
    }
    void Value(const RValue& value, int depth = 0) {
        const uint32_t kind = RValue_Kind(value);
        // The kind goes in first, so an int32 1 and a real 1 hash differently; kinds without a
        // case below add nothing else.
        Add(kind);
        switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            Add(value.real);
            break;
        case VALUE_INT32:
            Add(value.i32);
            break;
        case VALUE_INT64:
            Add(value.i64);
            break;
        case VALUE_STRING: {
            const char* text = RValue_GetText(value);
            // A null text adds only its kind, just as an empty string does.
            if (text != nullptr) Bytes(text, std::strlen(text));
            break;
        }
        case VALUE_ARRAY: {
            // Arrays at depths 0 to 8 are walked; one at depth 9 adds only its kind. This also
            // ends the recursion for an array that contains itself.
            if (depth > 8) break;
            const int32_t rows = RValue_ArrayRowCount(value);
            Add(rows);
            for (int32_t row = 0; row < rows; ++row) {
                const int32_t length = RValue_ArrayRowLength(value, row);
                // Row lengths keep shapes apart: rows [1, 2] and [3] differ from [1] and [2, 3].
                Add(length);
                for (int32_t column = 0; column < length; ++column) {
                    const RValue* element = RefArray_ElementPtr(value, ArrayIndex(row, column));
                    if (element != nullptr) Value(*element, depth + 1);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    uint64_t Result() const { return hash_; }

private:
    uint64_t hash_ = 1469598103934665603ull;
};

} // namespace

uint64_t World_Hash(const WorldHashParts& parts) {
    Hasher hash;
    // Without a current room the globals and random state are still hashed.
    if (CRunningRoom* room = Room_Current(); room != nullptr) {
        for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
            if (instance->marked) continue;
            if (parts.instanceIds) hash.Add(instance->id);
            hash.Add(instance->object_index);
            hash.Add(instance->x);
            hash.Add(instance->y);
            hash.Add(instance->speed);
            hash.Add(instance->direction);
            hash.Add(instance->hspeed);
            hash.Add(instance->vspeed);
            hash.Add(instance->sprite_index);
            hash.Add(instance->image_index);
            // The game keeps instance ids in alarms too (a turning bullet holds its anchor's id in
            // alarm[0]), so without ids the alarms are left out as well.
            if (parts.instanceIds) hash.Add(instance->alarm);
        }
    }
    for (int32_t slot = 0; slot < parts.globalSlots; ++slot) hash.Value(Variable_Global_Get(slot));
    const RandomStateView random = Random_GetState();
    hash.Add(random);
    // Without such state (no physics world) the hash is what it always was.
    if (World_Hooks().hashExtension != nullptr) {
        const uint64_t extra = World_Hooks().hashExtension();
        if (extra != 0) hash.Add(extra);
    }
    return hash.Result();
}
