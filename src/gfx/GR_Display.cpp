/*
 * Creates the graphics device on an SDL window, keeps window, back buffer and game size in step,
 * and frames each picture with a scene begin, end, wait and present. The functions share
 * g_Display; a size change is left there as a pending request, with -1 meaning none, and
 * GR_D3D_Reset consumes it. GR_CreateDevice comes first, since it lists the displays and fills the
 * state the others read. Other graphics modules are reached through optional hooks, so each hook
 * is tested before it is called. Display queries at the end ask SDL and fall back to stored values
 * when video is not running.
 */
#include "gfx/GR_Display.h"

#include "core/Console_Output.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/Window_Main.h"
#include "gfx/device/Device_Factory.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

SDisplayState g_Display;

namespace {

// A null console drops the text. The text goes through "%s", so a percent sign in it is printed as
// it stands.
void Log(tagIConsole* console, const char* text) {
    if (console) console->Output("%s", text);
}

// The steady clock does not jump when the system time is changed. Its origin is arbitrary, so only
// differences between two readings mean anything.
int64_t MicrosecondsNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts storage bytes rather than colour bits: a 32-bit format without alpha holds 24 colour bits
// but takes 4 bytes, and gives 32 here. The 16 and 32 filter in GR_EnumerateAdapters depends on
// this.
int32_t BitsOf(uint32_t format) {
    return SDL_BYTESPERPIXEL(format) * 8;
}

// Asks the window system to make the window full screen. SDL takes the request as granted; the
// size the window system really gave is read back through the device, and when it is not the
// display's (no window manager answers the request) the window covers the display itself: no
// border, at the display's bounds. Without a way to read the size back, SDL's answer stands.
void EnterFullscreen() {
    SDL_Window* window = g_Display.window;
    // Once the window covers the display itself, SDL is not asked again on later resets; they only
    // check the size and place the window anew if it differs.
    if (!g_Display.coveringDisplay) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (g_Display.adapters.empty() || g_Display.device == nullptr) return;
    const SAdapterInfo& display = g_Display.adapters[0];
    int32_t width = 0, height = 0;
    if (!g_Display.device->WindowDrawableSize(&width, &height)) return;
    if (width == display.width && height == display.height) return;
    if (!g_Display.coveringDisplay) {
        // SDL's full-screen state has to go first, because SDL does not change the border of a
        // full-screen window. The flag set here makes GR_D3D_Reset restore the border when the
        // window leaves full screen.
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowBordered(window, SDL_FALSE);
        g_Display.coveringDisplay = true;
        Log(g_StartupConsole, "The window system did not make the window full screen: it covers the display itself\n");
    }
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.width, display.height);
}

} // namespace

// Rebuilds the display list from nothing, which invalidates pointers that Display_FindMode
// returned earlier. Without SDL video the list stays empty, and users of entry 0 must check for
// that. Entry 0 is the display the rest of this code works with.
void GR_EnumerateAdapters() {
    g_Display.adapters.clear();
    int count = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumVideoDisplays() : 0;
    for (int index = 0; index < count; ++index) {
        SAdapterInfo adapter;
        adapter.ordinal = index;
        const char* name = SDL_GetDisplayName(index);
        std::snprintf(adapter.description, sizeof adapter.description, "%s", name ? name : "display");
        std::snprintf(adapter.deviceName, sizeof adapter.deviceName, "%s", SDL_GetCurrentVideoDriver());
        SDL_Rect bounds;
        SDL_DisplayMode desktop;
        // Both queries must succeed before anything is stored, so a display that fails either one
        // keeps the default geometry of SAdapterInfo but is still listed. An unknown refresh rate,
        // reported as 0, becomes 60.
        if (SDL_GetDisplayBounds(index, &bounds) == 0 && SDL_GetDesktopDisplayMode(index, &desktop) == 0) {
            adapter.x = bounds.x;
            adapter.y = bounds.y;
            adapter.width = bounds.w;
            adapter.height = bounds.h;
            adapter.bitsPerPixel = BitsOf(desktop.format);
            adapter.refreshRate = desktop.refresh_rate > 0 ? desktop.refresh_rate : 60;
        }
        int modes = SDL_GetNumDisplayModes(index);
        for (int number = 0; number < modes; ++number) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(index, number, &mode) != 0) continue;
            int32_t bits = BitsOf(mode.format);
            if (bits != 16 && bits != 32) continue;
            // The mode keeps SDL's own number, so numbers may have gaps where a mode was skipped.
            // The rate is limited to fit its byte: 360 Hz is stored as 255, while an unknown rate
            // stays 0, which Display_TestMode accepts for whatever rate is asked.
            adapter.modes.push_back(SDisplayMode{uint16_t(mode.w), uint16_t(mode.h), uint8_t(bits),
                                                 uint8_t(std::clamp(mode.refresh_rate, 0, 255)), uint16_t(number),
                                                 index});
        }
        // Bit 0 marks a display that is taller than wide, such as 1080x1920.
        if (adapter.height > adapter.width) adapter.flags |= 1;
        g_Display.adapters.push_back(adapter);
    }
}

// Looks for a vendor name in the display name and the device description joined together, in lower
// case so that spelling does not matter. It must run after the device exists, or only the display
// name would be searched. It only ever turns the workarounds on.
void GR_CheckDriverQuirks() {
    if (g_Display.vanillaGraphics || g_Display.adapters.empty()) return;
    std::string description = g_Display.adapters[0].description;
    if (g_Display.device) description += std::string(" ") + g_Display.device->Description();
    std::transform(description.begin(), description.end(), description.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (description.find("intel") != std::string::npos) {
        g_Display.manualClears = true;
        g_Display.frameEndQuirk = true;
        Log(g_StartupConsole, "Switching to manual clears\n");
    }
}

// Returns the first listed mode of that size at whatever rate or depth. A size that is not listed
// gives the first mode instead, so a caller needing an exact match must compare the result. The
// pointer is into the adapter list and lasts until that is rebuilt or cleared.
const SDisplayMode* Display_FindMode(int32_t width, int32_t height) {
    if (g_Display.adapters.empty()) return nullptr;
    const auto& modes = g_Display.adapters[0].modes;
    for (const SDisplayMode& mode : modes)
        if (mode.width == width && mode.height == height) return &mode;
    return modes.empty() ? nullptr : &modes[0];
}

// Stores the start-up options, picks the size and makes the device. Full screen ignores the given
// size in favour of the display's, which is why the adapters are listed first. The window itself
// is not switched to full screen here; that happens in GR_D3D_Reset. On failure it returns false
// with the device null, the state in which the other functions decline to work.
bool GR_CreateDevice(SDL_Window* window, int32_t width, int32_t height, uint32_t infoFlags, bool headless) {
    g_Display.window = window;
    g_Display.headless = headless;
    g_Display.verticalSync = (infoFlags & kInfoVerticalSync) != 0;
    g_Display.interpolation = (infoFlags & kInfoInterpolation) != 0;
    g_Display.softwareVertices = (infoFlags & kInfoSoftwareVertices) != 0;
    g_Display.keepAspect = (infoFlags & kInfoKeepAspect) != 0;

    Log(g_StartupConsole, "Enumerate Adapters\n");
    GR_EnumerateAdapters();
    if ((infoFlags & kInfoFullScreen) && !g_Display.adapters.empty()) {
        width = g_Display.adapters[0].width;
        height = g_Display.adapters[0].height;
    }
    if (g_StartupConsole) g_StartupConsole->Output("Selected Resolution: %dx%d\n", width, height);
    Log(g_StartupConsole, "Prepare to create device\n");

    gfx::PresentParameters& parameters = g_Display.parameters;
    parameters = gfx::PresentParameters{};
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.windowed = (infoFlags & kInfoFullScreen) == 0;
    parameters.waitForVerticalSync = g_Display.verticalSync || g_Display.manualVerticalSync;
    // Waiting by hand in GR_WaitForVBlank goes with two back buffers; otherwise there is one.
    // GR_D3D_Reset drops back to one if the device refuses.
    parameters.backBufferCount = g_Display.manualVerticalSync ? 2 : 1;
    g_Display.fullScreen = !parameters.windowed;
    g_Display.coveringDisplay = false;
    g_Display.multisample = 0;

    gfx::DeviceBackEnd backEnd = gfx::ChooseDeviceBackEnd(headless, window);
    if (g_StartupConsole)
        g_StartupConsole->Output("Creating device - ARGB=32bit, D24S8, %s\n",
                                 backEnd == gfx::DeviceBackEnd::OpenGL ? "OpenGL 3.3 core" : "recording");
    std::string error;
    g_Display.device = gfx::CreateGfxDevice(backEnd, window, parameters, &error);
    if (!g_Display.device) {
        if (g_ErrorConsole)
            g_ErrorConsole->Output("Failed to create the graphics device (%s). Please check that your drivers are "
                                   "up-to-date and that OpenGL 3.3 is available.\n",
                                   error.c_str());
        return false;
    }
    Log(g_StartupConsole, "Creating screen render target\n");
    g_Display.backBufferWidth = width;
    g_Display.backBufferHeight = height;
    Log(g_StartupConsole, "Get Device Caps\n");
    const gfx::DeviceCaps& caps = g_Display.device->Caps();
    // Kept so that GR_D3D_Reset can test a level before asking for it: level 4 needs bit 4 of the
    // mask, that is 0x10.
    g_Display.multisampleMask = caps.multisampleMask;
    g_Display.renderTargetSlots = std::min(caps.simultaneousRenderTargets, 4);
    GR_CheckDriverQuirks();
    g_Display.requestWidth = g_Display.requestHeight = -1;
    Log(g_StartupConsole, "Graphics initialisation end...\n");
    return true;
}

// Brings window, device and stored sizes into agreement after a change of mode, size or device
// options. The size comes from the pending request if there is one, but full screen overrides it
// with the display's. The window is changed before the device is reset, and the stored sizes are
// settled after. Returns false without a device or when all three reset attempts fail; the request
// then stays pending for the next call.
bool GR_D3D_Reset() {
    bool returning = false;
    // Back in a window with a saved size, that size becomes the request, unless a newer request is
    // already waiting. It is cleared at once, so it is restored a single time.
    if (!g_Display.fullScreen && g_Display.savedWidth != -1) {
        if (g_Display.requestWidth == -1) {
            g_Display.requestWidth = g_Display.savedWidth;
            g_Display.requestHeight = g_Display.savedHeight;
        }
        g_Display.savedWidth = g_Display.savedHeight = -1;
        returning = true;
    }
    if (Gfx_Hooks().display.popAllTargets) Gfx_Hooks().display.popAllTargets();
    if (!g_Display.device) return false;
    if (g_Display.multisample != 0 && !(g_Display.multisampleMask & (1u << g_Display.multisample)))
        g_Display.multisample = 0;
    gfx::PresentParameters& parameters = g_Display.parameters;
    parameters.waitForVerticalSync = g_Display.verticalSync || g_Display.manualVerticalSync;
    bool pending = g_Display.requestWidth != -1;
    int32_t width = pending ? g_Display.requestWidth : g_Display.backBufferWidth;
    int32_t height = pending ? g_Display.requestHeight : g_Display.backBufferHeight;
    if (g_Display.window && g_Display.fullScreen) {
        EnterFullscreen();
    } else if (g_Display.window) {
        SDL_SetWindowFullscreen(g_Display.window, 0);
        // The border is set again only where it may have been taken away, and follows the window's
        // own borderless setting.
        if (returning || g_Display.coveringDisplay)
            SDL_SetWindowBordered(g_Display.window, Window_IsBorderless() ? SDL_FALSE : SDL_TRUE);
        g_Display.coveringDisplay = false;
    }
    if (g_Display.fullScreen) {
        parameters.windowed = false;
        if (!g_Display.adapters.empty()) {
            width = g_Display.adapters[0].width;
            height = g_Display.adapters[0].height;
        }
        g_Display.backBufferWidth = width;
        g_Display.backBufferHeight = height;
    } else {
        parameters.windowed = true;
        // With no request the window returns to the game's size. A 1920x1080 back buffer left over
        // from full screen with a game size of 800x600 gives an 800x600 window.
        if (!pending) {
            width = g_Display.gameWidth > 0 ? g_Display.gameWidth : width;
            height = g_Display.gameHeight > 0 ? g_Display.gameHeight : height;
        }
        if (g_Display.window) SDL_SetWindowSize(g_Display.window, width, height);
    }
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.multisample = g_Display.multisample;
    // Each retry asks for less: first as configured, then without the manual wait and with one
    // back buffer, and last without multisampling. What is given up is also cleared in g_Display,
    // so GR_WaitForVBlank stops waiting and later resets do not ask for it again.
    if (!g_Display.device->Reset(parameters)) {
        if (g_ErrorConsole) g_ErrorConsole->Output("Reset() Failed: %X\n", 1u);
        g_Display.manualVerticalSync = false;
        parameters.waitForVerticalSync = g_Display.verticalSync;
        parameters.backBufferCount = 1;
        if (!g_Display.device->Reset(parameters)) {
            g_Display.multisample = 0;
            parameters.multisample = 0;
            Log(g_ErrorConsole, "Change SWAP+Multisample type effect, try Reset() again\n");
            if (!g_Display.device->Reset(parameters)) return false;
        }
    }
    if (g_Display.fullScreen) {
        // The window system may keep the window as it was (no window manager) or grant the screen
        // later: the picture is laid out for the back buffer the device really has.
        gfx::DeviceSurface* backBuffer = g_Display.device->GetBackBuffer();
        parameters.backBufferWidth = backBuffer->Width();
        parameters.backBufferHeight = backBuffer->Height();
        backBuffer->Release();
        g_Display.backBufferWidth = g_Display.clientWidth = parameters.backBufferWidth;
        g_Display.backBufferHeight = g_Display.clientHeight = parameters.backBufferHeight;
    }
    // The hook receives the back buffer size, which in full screen may differ from the requested
    // size.
    if (pending) {
        if (!g_Display.fullScreen) {
            g_Display.backBufferWidth = width;
            g_Display.backBufferHeight = height;
        }
        if (Gfx_Hooks().display.setScreenSize)
            Gfx_Hooks().display.setScreenSize(g_Display.backBufferWidth, g_Display.backBufferHeight);
    }
    if (!g_Display.fullScreen) {
        if (pending) {
            g_Display.gameWidth = width;
            g_Display.gameHeight = height;
        }
        g_Display.clientWidth = g_Display.backBufferWidth = width;
        g_Display.clientHeight = g_Display.backBufferHeight = height;
        // A window the user has just resized stays where it is; otherwise it is centred for its
        // new size.
        if (!g_Display.userResized && g_Display.window) {
            SDL_SetWindowPosition(g_Display.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            if (Gfx_Hooks().display.setScreenSize) Gfx_Hooks().display.setScreenSize(width, height);
        }
    } else if (pending) {
        // In full screen the request changes only the game's size. Asking for 640x480 on a
        // 1920x1080 display keeps the large back buffer and stores 640x480, which the window takes
        // on when full screen ends.
        g_Display.gameWidth = g_Display.requestWidth;
        g_Display.gameHeight = g_Display.requestHeight;
    }
    g_Display.userResized = false;
    g_Display.device->Clear(gfx::kClearTarget | gfx::kClearDepth | gfx::kClearStencil, 0xFF000000u, 1.0f, 0);
    // The request is cleared only after success, then device state is set up again through the
    // hook, since a reset may have lost it.
    g_Display.requestWidth = g_Display.requestHeight = -1;
    if (Gfx_Hooks().display.resetDeviceState) Gfx_Hooks().display.resetDeviceState();
    return true;
}

// The full form of the reset: render targets are popped and surfaces given up before the device is
// reset. GR_BeginScene uses it when the device reports that it is not ready.
bool GR_Display_Reset() {
    if (Gfx_Hooks().display.popAllTargets) Gfx_Hooks().display.popAllTargets();
    if (Gfx_Hooks().display.loseSurfaces) Gfx_Hooks().display.loseSurfaces();
    return GR_D3D_Reset();
}

// Refreshes the client size at the start of each scene. The window must exist, which GR_BeginScene
// checks.
void Display_ReadClientSize() {
    int32_t width = 0, height = 0;
    if (g_Display.fullScreen && g_Display.device && g_Display.device->WindowDrawableSize(&width, &height)) {
        // SDL reports a full-screen window at the screen's size whatever the window system did.
        // When the window takes another size than the back buffer's (the window manager grants
        // the screen late), the next frame resets the device, which sizes the back buffer anew.
        g_Display.clientWidth = width;
        g_Display.clientHeight = height;
        // A countdown already running is left alone, so repeated mismatches do not restart or
        // shorten it.
        if ((width != g_Display.backBufferWidth || height != g_Display.backBufferHeight) &&
            g_Display.resizeCountdown == 0)
            g_Display.resizeCountdown = 1;
        return;
    }
    SDL_GetWindowSize(g_Display.window, &g_Display.clientWidth, &g_Display.clientHeight);
}

void GR_Display_CheckResize() {
    Display_ApplyWindowSize();
}

// Resizes the window to the pending request ahead of the device. The request is left in place, so
// the next GR_D3D_Reset still applies it to the back buffer.
void Display_ApplyWindowSize() {
    if (g_Display.fullScreen || g_Display.requestWidth == -1 || !g_Display.window) return;
    if (g_Display.requestWidth <= 0 || g_Display.requestHeight <= 0) return;
    SDL_SetWindowSize(g_Display.window, g_Display.requestWidth, g_Display.requestHeight);
    if (Gfx_Hooks().display.setScreenSize)
        Gfx_Hooks().display.setScreenSize(g_Display.requestWidth, g_Display.requestHeight);
}

// The flag is cleared before the reset so that GR_D3D_Reset takes its windowed path and restores
// the saved size. An open scene is closed around the reset and opened again, so the caller can go
// on drawing.
void Display_LeaveFullscreen() {
    Window_ShowOnce();
    if (!g_Display.fullScreen) return;
    g_Display.fullScreen = false;
    bool open = g_Display.sceneOpen;
    if (open) GR_EndScene();
    GR_D3D_Reset();
    if (open) GR_BeginScene();
}

// Targets are popped while the device is still there. The SDL window is not destroyed, and the
// cleared adapter list makes the mode functions return null or false.
void GR_D3D_Release() {
    if (Gfx_Hooks().display.popAllTargets) Gfx_Hooks().display.popAllTargets();
    delete g_Display.device;
    g_Display.device = nullptr;
    g_Display.adapters.clear();
    g_Display.savedWidth = g_Display.savedHeight = -1;
    g_Display.sceneOpen = false;
}

// Opens a scene unless one is open already. A device that is not ready is reset first, and whether
// that worked shows in the device's own BeginScene. The client size is read after a possible
// reset, so it is the current one.
bool GR_BeginScene() {
    if (!g_Display.device || g_Display.sceneOpen) return false;
    if (g_Display.device->TestCooperativeLevel() != gfx::DeviceStatus::Ok) GR_Display_Reset();
    if (!g_Display.device->BeginScene()) return false;
    if (Gfx_Hooks().display.popAllTargets) Gfx_Hooks().display.popAllTargets();
    if (g_Display.window) Display_ReadClientSize();
    g_Display.sceneOpen = true;
    if (Gfx_Hooks().display.overlayBeginFrame) Gfx_Hooks().display.overlayBeginFrame();
    return true;
}

// The order matters: pending vertices are drawn before the scene's targets are ended, then the
// overlay is drawn and flushed, and only then does the batch end its frame, all before the device
// closes the scene. Returns false when no scene is open.
bool GR_EndScene() {
    if (!g_Display.device || !g_Display.sceneOpen) return false;
    if (Gfx_Hooks().display.flushBatch) Gfx_Hooks().display.flushBatch();
    g_Display.sceneOpen = false;
    if (Gfx_Hooks().display.sceneEndTargets) Gfx_Hooks().display.sceneEndTargets();
    // The overlay goes on the back buffer, over everything the frame drew.
    if (Gfx_Hooks().display.overlayDraw) Gfx_Hooks().display.overlayDraw();
    if (Gfx_Hooks().display.flushBatch) Gfx_Hooks().display.flushBatch();
    if (Gfx_Hooks().display.batchEndFrame) Gfx_Hooks().display.batchEndFrame();
    bool ended = g_Display.device->EndScene();
    if (Gfx_Hooks().display.popAllTargets) Gfx_Hooks().display.popAllTargets();
    return ended;
}

// Paces frames to the room speed by hand: it sleeps through most of the remaining time, then polls
// for the vertical blank. It acts only when manual waiting and vertical sync are both on, and is
// skipped when a reset is due on the next frame.
void GR_WaitForVBlank() {
    if (!g_Display.manualVerticalSync || !g_Display.verticalSync || g_Display.resizeCountdown == 1) return;
    float period = 16666.666f;
    if (!g_Display.adapters.empty() && g_Display.adapters[0].refreshRate > 0) {
        period = 1000000.0f / float(g_Display.adapters[0].refreshRate);
        if (g_Display.adapters[0].interlaced) period *= 0.5f;
    }
    g_Display.previousWaitEnd = g_Display.lastWaitEnd;
    int64_t now = MicrosecondsNow();
    if (g_Display.lastWaitEnd == -1) g_Display.lastWaitEnd = now;
    int64_t elapsed = now - g_Display.lastWaitEnd;
    int64_t target = int64_t(1000000.0 / (g_Display.roomSpeed > 0.0 ? g_Display.roomSpeed : 60.0));
    if (elapsed - g_Display.timingError < target) {
        // The sleep ends 0.9 of a refresh early because sleeping is imprecise, and the poll covers
        // the rest. At 60 Hz and room speed 30 the target is 33333 microseconds; with 5000 elapsed
        // and no error it sleeps 33333 - 15000 - 5000 = 13333.
        double sleep = double(target) - 0.9 * double(period) - double(elapsed) + double(g_Display.timingError);
        sleep = std::clamp(sleep, 0.0, 1000000.0);
        std::this_thread::sleep_for(std::chrono::microseconds(int64_t(sleep)));
        while (g_Display.device && !g_Display.device->InVerticalBlank()) {
        }
    }
    g_Display.lastWaitEnd = MicrosecondsNow();
    if (g_Display.previousWaitEnd != -1) {
        // Carries the drift into the next frame: a wait that ended 1000 microseconds late adds
        // -1000, which shortens the next sleep by as much. The limit of one refresh period keeps a
        // long stall from being made up by a run of hurried frames. The first wait has no
        // predecessor and is not counted.
        g_Display.timingError += g_Display.previousWaitEnd + target - g_Display.lastWaitEnd;
        int64_t limit = int64_t(period);
        g_Display.timingError = std::clamp(g_Display.timingError, -limit, limit);
    }
}

bool GR_Present() {
    Window_ShowOnce();
    return g_Display.device && g_Display.device->Present();
}

bool GR_ShadersSupported() {
    if (!g_Display.device) return false;
    const gfx::DeviceCaps& caps = g_Display.device->Caps();
    // The low 16 bits hold the version with the major number in the high byte, so 0x200 is shader
    // model 2.0. The mask removes the marker for the shader kind above them.
    return (caps.vertexShaderVersion & 0xFFFF) >= 0x200 && (caps.pixelShaderVersion & 0xFFFF) >= 0x200;
}

namespace {
// Fails when video is not running, and callers then use their fallback. A window whose display SDL
// cannot tell counts as being on display 0.
bool CurrentMode(SDL_DisplayMode* mode) {
    int index = g_Display.window ? SDL_GetWindowDisplayIndex(g_Display.window) : 0;
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, mode) == 0;
}
} // namespace

int32_t Display_GetWidth() {
    SDL_DisplayMode mode;
    return CurrentMode(&mode) ? mode.w : g_Display.backBufferWidth;
}

int32_t Display_GetHeight() {
    SDL_DisplayMode mode;
    return CurrentMode(&mode) ? mode.h : g_Display.backBufferHeight;
}

int32_t Display_GetFrequency() {
    SDL_DisplayMode mode;
    return CurrentMode(&mode) && mode.refresh_rate > 0 ? mode.refresh_rate : -1;
}

int32_t Display_GetColourDepth() {
    SDL_DisplayMode mode;
    return CurrentMode(&mode) ? BitsOf(mode.format) : -1;
}

// A value of 0 or less means the desktop's own: 1280, 720, 0, 0 on a 60 Hz, 32-bit desktop asks
// for 1280x720 at 60 Hz and 32 bits. The desktop mode itself passes without being listed.
bool Display_TestMode(int32_t width, int32_t height, int32_t frequency, int32_t depth) {
    if (g_Display.adapters.empty()) return false;
    const SAdapterInfo& adapter = g_Display.adapters[0];
    int32_t w = width > 0 ? width : adapter.width, h = height > 0 ? height : adapter.height;
    int32_t f = frequency > 0 ? frequency : adapter.refreshRate, d = depth > 0 ? depth : adapter.bitsPerPixel;
    if (w == adapter.width && h == adapter.height && f == adapter.refreshRate && d == adapter.bitsPerPixel) return true;
    for (const SDisplayMode& mode : adapter.modes)
        if (mode.width == w && mode.height == h && (mode.refreshRate == f || mode.refreshRate == 0) &&
            mode.bitsPerPixel == d)
            return true;
    return false;
}

bool Display_SetMode(int32_t width, int32_t height, int32_t frequency, int32_t depth) {
    // The desktop mode belongs to the system: a full-screen window takes a listed mode instead.
    if (!Display_TestMode(width, height, frequency, depth) || !g_Display.window) return false;
    SDL_DisplayMode mode{};
    // Values left open are taken from the current mode, and a rate of 0 leaves the choice to SDL.
    // The depth takes part only in the test above; no pixel format is passed on.
    mode.w = width > 0 ? width : Display_GetWidth();
    mode.h = height > 0 ? height : Display_GetHeight();
    mode.refresh_rate = frequency > 0 ? frequency : 0;
    return SDL_SetWindowDisplayMode(g_Display.window, &mode) == 0;
}

int32_t Display_MouseGetX() {
    int x = 0, y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&x, &y);
    return x;
}

int32_t Display_MouseGetY() {
    int x = 0, y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&x, &y);
    return y;
}

// Moves the pointer in desktop coordinates, and only while the window is active, so that it is not
// pulled away from another program.
void Display_MouseSet(int32_t x, int32_t y) {
    if (!g_Display.windowActive || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_WarpMouseGlobal(x, y);
}

// Levels other than 2, 4, 8 and 16 turn antialiasing off. The value takes effect at the next
// GR_D3D_Reset, which sets it to 0 if the device lacks that level.
void Display_SetAntialias(int32_t level) {
    g_Display.multisample = (level == 2 || level == 4 || level == 8 || level == 16) ? level : 0;
}

// The device learns of this at the next reset, whereas GR_WaitForVBlank reads it on its next call.
void Display_SetVSync(bool on) {
    g_Display.verticalSync = on;
}

// A negative amount from the device means it cannot tell. The output is set to 0 first, so it is
// defined on failure too, and it may be null when only the answer matters.
bool GR_GetAdapterMemory(int64_t* outBytes) {
    if (outBytes) *outBytes = 0;
    if (!g_Display.device || g_Display.device->VideoMemoryBytes() < 0) return false;
    if (outBytes) *outBytes = g_Display.device->VideoMemoryBytes();
    return true;
}
