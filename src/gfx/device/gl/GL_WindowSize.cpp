// Built apart from the other graphics sources: the GLX header brings the X11 macros (None,
// Always, Bool, Status) that would break the files batched after it.
#include "gfx/device/gl/GL_WindowSize.h"

#include <SDL.h>
#include <epoxy/glx.h>

#include <cstring>

namespace gfx {

bool GL_WindowDrawableSize(int32_t* width, int32_t* height) {
    // Only SDL's X11 driver makes GLX contexts; asking GLX elsewhere would load its library.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0 || glXGetCurrentContext() == nullptr) return false;
    ::Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) return false;
    unsigned int w = 0, h = 0;
    glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
    glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
    if (w == 0 || h == 0) return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}

} // namespace gfx
