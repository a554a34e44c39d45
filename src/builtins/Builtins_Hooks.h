// What a higher folder gives builtins at run time. app/ fills every entry at start-up, from
// Main_InstallProcessWiring: `actions` in Main_InstallActionServices (Main_Actions.cpp),
// `program` in Main_PlatformFamily.cpp, `loadHighScores` in Main_InstallBuiltins
// (Main_Functions.cpp). Null entries make the built-ins that need them answer as not available
// (the actions), do nothing and answer false and "" (the program), or load nothing.
#pragma once

#include "builtins/Builtin_Action.h"
#include "builtins/Builtin_Platform.h"

struct BuiltinsHooks {
    ActionServices actions;
    PlatformProgramServices program;
    // Loads the high-score table: the first step of the registration.
    void (*loadHighScores)();
};

namespace builtins_hooks_detail {
// The one table, read through Builtins_Hooks() (inline: some entries are read on hot paths).
inline constinit BuiltinsHooks g_table{};
} // namespace builtins_hooks_detail

inline const BuiltinsHooks& Builtins_Hooks() {
    return builtins_hooks_detail::g_table;
}
void Builtins_SetHooks(const BuiltinsHooks& hooks);
