// The graphics driver loaded ahead, on a helper thread, while the main thread reads the game and
// opens the display.
#pragma once

#include <string>

// Where Mesa's software driver lies: the first folder of LIBGL_DRIVERS_PATH, else dri/ beside
// the GLX vendor library ("" when that cannot be found).
std::string Main_GraphicsDriverPath();

// Starts loading the OpenGL driver the window will use, when it can be known without a display
// (Mesa's software renderer: no GPU render node). Once per process; nothing when the driver
// cannot be found. The library stays loaded; nothing else is done with it.
void Main_WarmUpGraphicsDriver();
