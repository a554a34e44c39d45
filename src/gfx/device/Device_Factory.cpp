/*
 * Picks the back end from the headless switch and the window, then builds the matching device;
 * only the OpenGL device uses the window.
 */
#include "gfx/device/Device_Factory.h"

#include "gfx/device/gl/GL_Device.h"
#include "gfx/device/recording/Recording_Device.h"

namespace gfx {

DeviceBackEnd ChooseDeviceBackEnd(bool headless, SDL_Window* window) {
    // A null window also selects recording, even outside headless runs.
    return headless || !window ? DeviceBackEnd::Recording : DeviceBackEnd::OpenGL;
}

GfxDevice* CreateGfxDevice(DeviceBackEnd backEnd, SDL_Window* window, const PresentParameters& parameters,
                           std::string* error) {
    if (backEnd == DeviceBackEnd::Recording) return new RecordingDevice(parameters);
    return GLDevice::Create(window, parameters, error);
}

} // namespace gfx
