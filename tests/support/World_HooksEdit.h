// Tests change the program's world hooks as a filler does: a copy of the whole table, changed,
// installed whole, so that the entries a test does not name keep what the program gave them.
#pragma once

#include "world/World_Hooks.h"

#include <type_traits>

// Replaces one part of the world hooks (`{}` empties it) and gives the part it replaced.
template <typename Part>
Part ReplaceWorldHooks(Part WorldHooks::*part, const std::type_identity_t<Part>& value) {
    WorldHooks hooks = World_Hooks();
    Part previous = hooks.*part;
    hooks.*part = value;
    World_SetHooks(hooks);
    return previous;
}

// The same for a part of a nested part (`&WorldHooks::rooms, &WorldHooks::Rooms::physics`).
template <typename Outer, typename Part>
Part ReplaceWorldHooks(Outer WorldHooks::*outer, Part Outer::*part, const std::type_identity_t<Part>& value) {
    WorldHooks hooks = World_Hooks();
    Part previous = hooks.*outer.*part;
    hooks.*outer.*part = value;
    World_SetHooks(hooks);
    return previous;
}
