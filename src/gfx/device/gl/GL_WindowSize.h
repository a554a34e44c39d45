// The size of the window's drawable as the window system has it. SDL takes a full-screen request
// as granted and reports the screen's size at once; without a window manager the X server keeps
// the window as it was, and with one the size comes later and SDL reports no change. The X
// server is asked through GLX; elsewhere (EGL surfaces, SDL's offscreen driver) SDL's own size is
// the drawable's.
#pragma once

#include <cstdint>

namespace gfx {

// The current GLX drawable's width and height; false when the current context is not a GLX one
// or the server does not answer.
bool GL_WindowDrawableSize(int32_t* width, int32_t* height);

} // namespace gfx
