// What the surface built-ins leave for the room drawing pass: a resize of the application
// surface is only requested by surface_resize; the pass takes the request before its next frame
// and resizes the surface itself.
#pragma once

#include <cstdint>

// The requested size, and the request cleared; false when none is pending.
bool Surface_TakeAppSurfaceResize(int32_t* width, int32_t* height);
// The size last requested and not yet taken (false when none).
bool Surface_PendingAppSurfaceResize(int32_t* width, int32_t* height);
