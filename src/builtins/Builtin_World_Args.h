// Helpers shared by the Game family's world built-ins (motion, collision, instances, rooms)
// and the action library: instance results, self and other as targets, and walks over the
// instances a target selects.
#pragma once

#include "core/Function_Args.h"
#include "core/Value_RValue.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <cmath>
#include <cstdint>

constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;

// The number result naming an instance: its id, or -4 (noone) for none.
inline void Builtin_SetInstanceResult(RValue& result, const CInstance* instance) {
    RValue_SetReal(result, instance != nullptr ? instance->id : TARGET_NOONE);
}

// -1 and -2 become the id of self and other (a missing instance leaves the target as it is);
// every other target is kept.
inline int32_t Builtin_ResolveSelfOther(int32_t target, const CInstance* self, const CInstance* other) {
    if (target == TARGET_SELF && self != nullptr) return self->id;
    if (target == TARGET_OTHER && other != nullptr) return other->id;
    return target;
}

inline bool Builtin_Live(const CInstance* instance) {
    return instance != nullptr && !instance->marked && !instance->deactivated;
}

// Whether a position lies within 0.001 of the nearest multiple of `snap` (halves rounding to
// even, the count taken as a 32-bit integer); a snap of 0 or less accepts every position.
inline bool Builtin_OnGrid(float position, double snap) {
    if (!(snap > 0.0)) return true;
    const double cells = std::nearbyint(position / snap);
    // Counts beyond 32 bits keep their double value.
    const double whole = std::fabs(cells) < 2147483648.0 ? static_cast<double>(static_cast<int32_t>(cells)) : cells;
    return std::fabs(position - whole * snap) < 0.001;
}

// Calls visit(instance) for every live, active instance the target selects (self, other, all,
// an id, an object with its descendants and the pending changes into it), in walk order.
// Instances destroyed, deactivated or created by earlier visits are safe: the walk checks each
// instance as it reaches it.
template <typename Visit>
void Builtin_ForEachSelected(int32_t target, CInstance* self, CInstance* other, Visit&& visit) {
    InstanceIterator walk;
    walk.Init(target, self, other, false);
    for (CInstance* i = walk.Current(); i != nullptr; walk.Next(), i = walk.Current()) {
        if (Builtin_Live(i)) visit(i);
    }
}
