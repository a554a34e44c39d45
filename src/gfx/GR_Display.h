// The one graphics device of the runner and the display state around it: adapters and their
// modes (from SDL's display list), device creation, reset after a display change, the scene of
// each frame, vertical-blank pacing, present, and the small display-mode queries behind the
// display built-ins.
#pragma once

#include "gfx/device/Device_Interface.h"

#include <cstdint>
#include <vector>

struct SDL_Window;

// Info flags of the game file's header that the display reads.
enum DisplayInfoFlags : uint32_t {
    kInfoFullScreen = 0x1,
    kInfoVerticalSync = 0x2,
    kInfoSoftwareVertices = 0x4,
    kInfoInterpolation = 0x8,
    kInfoKeepAspect = 0x10,
    kInfoShowCursor = 0x20,
    kInfoResizable = 0x40,
    kInfoBorderless = 0x4000,
};

struct SDisplayMode {
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t refreshRate;
    uint16_t modeNumber;
    int32_t adapterOrdinal;
};

struct SAdapterInfo {
    uint32_t flags = 0; // 1 portrait desktop, 2 secondary member of a group
    uint32_t groupSize = 1;
    std::vector<SDisplayMode> modes;
    char description[512] = {};
    char deviceName[512] = {};
    int32_t x = 0, y = 0, width = 640, height = 480, bitsPerPixel = 8, refreshRate = 60;
    bool interlaced = false;
    int32_t ordinal = 0;
};

struct SDisplayState {
    gfx::GfxDevice* device = nullptr;
    SDL_Window* window = nullptr;
    bool headless = false;
    bool fullScreen = false;
    // In full screen: the window system left the window as it was (no window manager answered the
    // request), so the window covers the display itself, without its border.
    bool coveringDisplay = false;
    bool verticalSync = false;
    bool manualVerticalSync = false;
    bool interpolation = false;
    bool keepAspect = false;
    bool softwareVertices = false;
    int32_t multisample = 0;
    uint32_t multisampleMask = 0;
    int32_t renderTargetSlots = 1;
    bool manualClears = false;    // driver workaround: clears are drawn
    bool frameEndQuirk = false;   // driver workaround: pooled buffers are not refilled in a frame
    bool vanillaGraphics = false; // "-vanillaGFX": no driver workarounds
    int32_t backBufferWidth = 640, backBufferHeight = 480;
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t outerWidth = 0, outerHeight = 0;
    int32_t gameWidth = 0, gameHeight = 0;
    int32_t savedWidth = -1, savedHeight = -1;
    int32_t requestWidth = -1, requestHeight = -1;
    int32_t resizeCountdown = 0;
    bool userResized = false;
    bool windowActive = true;
    bool sceneOpen = false;
    int64_t lastWaitEnd = -1, previousWaitEnd = -1, timingError = 0;
    double roomSpeed = 60.0;
    std::vector<SAdapterInfo> adapters;
    gfx::PresentParameters parameters;
};
extern SDisplayState g_Display;

// Creates the device for the window (the recording device when headless or without a window).
// False, after a message on the error console, when no device can be made: start-up stops.
bool GR_CreateDevice(SDL_Window* window, int32_t width, int32_t height, uint32_t infoFlags, bool headless);
void GR_EnumerateAdapters();
void GR_CheckDriverQuirks();
const SDisplayMode* Display_FindMode(int32_t width, int32_t height);
bool GR_D3D_Reset();
bool GR_Display_Reset();
void GR_Display_CheckResize();
// The window's client size into the display state (read at every scene's begin): SDL's, and in
// full screen the window system's own, when the device can ask it. A full-screen window whose
// size no longer matches the back buffer makes the next frame reset the device.
void Display_ReadClientSize();
void Display_ApplyWindowSize();
void Display_LeaveFullscreen();
// Releases the device and forgets the adapters.
void GR_D3D_Release();

bool GR_BeginScene();
bool GR_EndScene();
void GR_WaitForVBlank();
bool GR_Present();
bool GR_ShadersSupported();

int32_t Display_GetWidth();
int32_t Display_GetHeight();
int32_t Display_GetFrequency();
int32_t Display_GetColourDepth();
bool Display_TestMode(int32_t width, int32_t height, int32_t frequency, int32_t depth);
bool Display_SetMode(int32_t width, int32_t height, int32_t frequency, int32_t depth);
int32_t Display_MouseGetX();
int32_t Display_MouseGetY();
void Display_MouseSet(int32_t x, int32_t y);
void Display_SetAntialias(int32_t level);
void Display_SetVSync(bool on);
// Video memory in bytes; false ("unknown") when the device cannot tell.
bool GR_GetAdapterMemory(int64_t* outBytes);

// Hooks the later graphics layers install: the batch flush and frame end, the render-target
// pops and the device-state re-application run at the points the frame steps give.
struct SDisplayHooks {
    void (*flushBatch)() = nullptr;
    void (*batchEndFrame)() = nullptr;
    void (*popAllTargets)() = nullptr;
    void (*sceneEndTargets)() = nullptr;
    void (*resetDeviceState)() = nullptr;
    void (*setScreenSize)(int32_t width, int32_t height) = nullptr;
    // A display reset loses the images of the render targets the surfaces hold.
    void (*loseSurfaces)() = nullptr;
    // The debug overlay: its frame's timing bars start with each scene, and it draws at the
    // scene's end, after the frame's drawing and before the scene ends.
    void (*overlayBeginFrame)() = nullptr;
    void (*overlayDraw)() = nullptr;
    // A frame's end once its scene has ended, before the wait for the vertical blank and the
    // present (scripted screenshots).
    void (*sceneEnded)() = nullptr;
};
