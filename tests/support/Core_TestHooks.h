// Core's hooks changed the way the program's fillers change them: a copy is read, `change` edits
// it, and it is written back, so the entries the test leaves alone stay as they are. A
// CoreHooksSaved keeps every entry for its lifetime and puts them back when it goes.
#pragma once

#include "core/Core_Hooks.h"

namespace test_support {

template <typename Change>
void ChangeCoreHooks(Change change) {
    CoreHooks hooks = Core_Hooks();
    change(hooks);
    Core_SetHooks(hooks);
}

class CoreHooksSaved {
public:
    CoreHooksSaved() : saved_(Core_Hooks()) {}
    ~CoreHooksSaved() { Core_SetHooks(saved_); }
    CoreHooksSaved(const CoreHooksSaved&) = delete;
    CoreHooksSaved& operator=(const CoreHooksSaved&) = delete;

private:
    CoreHooks saved_;
};

} // namespace test_support
