// Chooses and creates the graphics device: the OpenGL device in a window, or the recording
// device for headless runs and tests.
#pragma once

#include "gfx/device/Device_Interface.h"

#include <string>

struct SDL_Window;

namespace gfx {

enum class DeviceBackEnd { OpenGL, Recording };

// The back end for a run: recording when headless (the "-headless" switch) or when no window
// could be made, OpenGL otherwise.
DeviceBackEnd ChooseDeviceBackEnd(bool headless, SDL_Window* window);

// Null with the reason in `error` when the device cannot be made (the OpenGL back end needs a
// window created for OpenGL and a 3.3 core context).
GfxDevice* CreateGfxDevice(DeviceBackEnd backEnd, SDL_Window* window, const PresentParameters& parameters,
                           std::string* error);

} // namespace gfx
