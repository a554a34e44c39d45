// What a higher folder gives physics at run time. app/ fills every entry at start-up
// (Main_InstallGraphicsRunHooks, from Main_InstallProcessWiring); a null `drawRectangle` means
// mp_grid_draw draws nothing.
#pragma once

#include <cstdint>

struct PhysicsHooks {
    // Draws a filled rectangle with all four corners in one colour (0x00BBGGRR) at the current
    // draw alpha (the motion grids' cells).
    void (*drawRectangle)(float x1, float y1, float x2, float y2, uint32_t colour);
};

namespace physics_hooks_detail {
// The one table, read through Physics_Hooks() (inline: some entries are read on hot paths).
inline constinit PhysicsHooks g_table{};
} // namespace physics_hooks_detail

inline const PhysicsHooks& Physics_Hooks() {
    return physics_hooks_detail::g_table;
}
void Physics_SetHooks(const PhysicsHooks& hooks);
