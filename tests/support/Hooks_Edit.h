// Tests change a folder's hooks the way the program's fillers do: a copy of the whole struct is
// read, changed and written back, so the entries a test leaves alone keep what the program gave
// them. One template serves every folder; core's and world's have the short forms below.
#pragma once

#include "core/Core_Hooks.h"
#include "world/World_Hooks.h"

#include <type_traits>

namespace test_support {

// Reads a folder's hooks with `read`, lets `change` edit the copy and writes it back with `write`.
template <typename Hooks, typename Change>
void ChangeHooks(const Hooks& (*read)(), void (*write)(const Hooks&), Change change) {
    Hooks hooks = read();
    change(hooks);
    write(hooks);
}

// Keeps every entry of a folder's hooks for its lifetime and writes them back when it goes.
template <typename Hooks>
class HooksSaved {
public:
    HooksSaved(const Hooks& (*read)(), void (*write)(const Hooks&)) : write_(write), saved_(read()) {}
    ~HooksSaved() { write_(saved_); }
    HooksSaved(const HooksSaved&) = delete;
    HooksSaved& operator=(const HooksSaved&) = delete;

private:
    void (*write_)(const Hooks&);
    Hooks saved_;
};

template <typename Change>
void ChangeCoreHooks(Change change) {
    ChangeHooks(Core_Hooks, Core_SetHooks, change);
}

class CoreHooksSaved : public HooksSaved<CoreHooks> {
public:
    CoreHooksSaved() : HooksSaved(Core_Hooks, Core_SetHooks) {}
};

} // namespace test_support

// Replaces one part of world's hooks (`{}` empties it) and gives the part it replaced.
template <typename Part>
Part ReplaceWorldHooks(Part WorldHooks::*part, const std::type_identity_t<Part>& value) {
    Part previous = World_Hooks().*part;
    test_support::ChangeHooks(World_Hooks, World_SetHooks, [&](WorldHooks& hooks) { hooks.*part = value; });
    return previous;
}

// The same for a part of a nested part (`&WorldHooks::rooms, &WorldHooks::Rooms::physics`).
template <typename Outer, typename Part>
Part ReplaceWorldHooks(Outer WorldHooks::*outer, Part Outer::*part, const std::type_identity_t<Part>& value) {
    Part previous = World_Hooks().*outer.*part;
    test_support::ChangeHooks(World_Hooks, World_SetHooks, [&](WorldHooks& hooks) { hooks.*outer.*part = value; });
    return previous;
}
