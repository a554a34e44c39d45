/*
 * Owns the SDL main window and turns SDL's event queue into calls on the input hook and changes to
 * the display state. Window_PumpEvents drains the queue into Window_Proc, which hands key, text
 * and window events to the static handlers and reports mouse, wheel and device events itself. Size
 * and full-screen changes are not carried out here: they leave a request and a countdown in
 * g_Display for the display reset. Window_Create must come before the calls that act on the
 * window; without one they return early or just store their values.
 */
#include "gfx/Window_Main.h"

#include "core/Console_Output.h"
#include "gfx/GR_Display.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/Window_Helpers.h"
#include "gfx/device/gl/GL_Device.h"

#include <SDL.h>

#include <algorithm>

SWindowState g_Window;

namespace {

// Looked up afresh at each use, so the hook may be installed or removed at any time; callers must
// check for null.
IWindowInput* Input() {
    return Gfx_Hooks().windowInput;
}
// Filled by Window_Create and freed by Window_Destroy. A null entry hides the cursor in
// Window_SetCursorKind.
SDL_Cursor* g_Cursors[15] = {};
// Scan code of the Shift key whose press was last reported as the right one.
int32_t g_RightShiftScancode = -1;

// The system cursors, in the order the cursor kinds number them; -1 is "no cursor".
constexpr int32_t kSystemCursors[15] = {
    SDL_SYSTEM_CURSOR_ARROW,     -1,
    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
    SDL_SYSTEM_CURSOR_SIZENESW,  SDL_SYSTEM_CURSOR_SIZENS,
    SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,
    SDL_SYSTEM_CURSOR_ARROW, // up arrow
    SDL_SYSTEM_CURSOR_WAIT,      SDL_SYSTEM_CURSOR_HAND,
    SDL_SYSTEM_CURSOR_NO,        SDL_SYSTEM_CURSOR_WAITARROW,
    SDL_SYSTEM_CURSOR_ARROW, // help
    SDL_SYSTEM_CURSOR_SIZEALL,
};

// Keys whose press also types a control character.
uint32_t ControlCharacter(int32_t virtualKey) {
    // The four virtual-key codes equal the control characters they type. SDL text input does not
    // deliver these, so HandleKey sends them itself.
    switch (virtualKey) {
    case 8:
    case 9:
    case 13:
    case 27:
        return uint32_t(virtualKey);
    default:
        return 0;
    }
}

// Each call restarts the countdown at 10, so a stream of resize events during a drag ends in one
// reset after the last of them. A side of 0 or less stores -1 for both sides instead of a size.
void RequestClientSize(int32_t width, int32_t height) {
    g_Display.userResized = true;
    if (width <= 0 || height <= 0) {
        g_Display.requestWidth = g_Display.requestHeight = -1;
    } else {
        g_Display.requestWidth = width;
        g_Display.requestHeight = height;
    }
    g_Display.resizeCountdown = 10;
}

void HandleKey(const SDL_KeyboardEvent& key, bool down) {
    int32_t scancode = key.keysym.scancode;
    int32_t virtualKey = Window_VirtualKeyFor(scancode, key.keysym.sym);
    if (virtualKey == 0) return;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if (down && alt && virtualKey == kVkF4) {
        // Alt+F4 closes the window as the system would.
        if (Input()) Input()->QuitRequested();
        return;
    }
    // Repeats are excluded so that holding Alt+Enter does not flip the mode back and forth. The
    // press is swallowed even when toggling is not allowed.
    if (down && alt && (virtualKey == kVkReturn) && !key.repeat) {
        if (g_Window.allowFullscreenToggle) Window_SetFullscreen(!g_Display.fullScreen);
        return;
    }
    if (!Input()) return;
    int32_t sided = Window_SidedKeyFor(scancode);
    if (down) {
        // The generic code goes out before the sided one, on press and release alike: right Shift
        // gives 16, then 161.
        Input()->KeyDown(virtualKey, key.repeat != 0);
        if (sided == kVkRightShift) g_RightShiftScancode = scancode;
        if (sided) Input()->KeyDown(sided, key.repeat != 0);
        if (uint32_t character = ControlCharacter(virtualKey)) Input()->Character(character);
    } else {
        Input()->KeyUp(virtualKey);
        // A Shift release counts as right only if its scan code matches the last right Shift press
        // reported; otherwise it is reported as left, 160.
        if (sided == kVkRightShift || sided == kVkLeftShift)
            sided = scancode == g_RightShiftScancode ? kVkRightShift : kVkLeftShift;
        if (sided) Input()->KeyUp(sided);
    }
}

// Decodes UTF-8 text input into code points; malformed bytes are skipped.
void HandleText(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + SDL_strlen(text);
    while (p < end) {
        uint32_t code = *p;
        // The lead byte's high bits give the number of continuation bytes, or -1 for a byte that
        // cannot start a character. For C3 A9, C3 >> 5 is 6, so one byte follows; the payload 3
        // shifted by 6 plus 29 hex gives E9.
        int32_t extra = code < 0x80 ? 0 : (code >> 5) == 6 ? 1 : (code >> 4) == 14 ? 2 : (code >> 3) == 30 ? 3 : -1;
        // The second test rejects a sequence cut off by the end of the text, which keeps the loop
        // below from reading past it.
        if (extra < 0 || end - p <= extra) {
            ++p;
            continue;
        }
        code &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
        bool valid = true;
        for (int32_t i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // After a bad sequence just the lead byte is skipped, so a valid character starting inside
        // it is still decoded.
        p += valid ? extra + 1 : 1;
        if (valid && Input()) Input()->Character(code);
    }
}

// SDL numbers the middle button 2 and the right one 3, the reverse of the input interface. The 0
// for other buttons makes Window_Proc leave the event unconsumed.
int32_t ButtonFor(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 3;
    default:
        return 0;
    }
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_RESIZED:
        if (g_Window.sizing || g_Display.fullScreen) break;
        // The flag starts out true in a fresh state, so the first size event that gets this far is
        // dropped rather than taken as a resize by the player.
        if (g_Window.ignoreNextSize) {
            g_Window.ignoreNextSize = false;
            break;
        }
        RequestClientSize(event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        g_Display.windowActive = true;
        // Input is cleared on both gaining and losing focus, because a key released while another
        // window has the focus sends no release here.
        if (Input()) Input()->ClearInput();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        g_Display.windowActive = false;
        if (Input()) {
            Input()->ClearInput();
            Input()->PauseEvent();
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        if (Input()) Input()->QuitRequested();
        break;
    default:
        break;
    }
}

} // namespace

// Width is fitted first, then height, and the second step can only shrink the width further. With
// keep-aspect, 2560x1440 on a 1920x1080 screen becomes 1920x1080; a caption of 23 and frame of 4
// leave 1049 usable rows, so the result is 1864x1049.
void Window_FitToScreen(int32_t screenWidth, int32_t screenHeight, int32_t captionHeight, int32_t frameHeight,
                        uint32_t infoFlags, int32_t* width, int32_t* height) {
    bool keepAspect = (infoFlags & kInfoKeepAspect) != 0;
    if (screenWidth < *width) {
        if (keepAspect) *height = int32_t(float(*height) * (float(screenWidth) / float(*width)));
        *width = screenWidth;
    }
    int32_t usable = screenHeight;
    if (!(infoFlags & kInfoBorderless)) usable -= captionHeight + 2 * frameHeight;
    if (*height > usable) {
        if (keepAspect) *width = int32_t(float(*width) * (float(usable) / float(*height)));
        *height = usable;
    }
}

bool Window_IsBorderless() {
    return (g_Window.infoFlags & kInfoBorderless) != 0;
}

bool Window_Create(int32_t width, int32_t height, uint32_t infoFlags, bool headless) {
    // This also drops the window pointer, so an earlier window has to go through Window_Destroy
    // first.
    g_Window = SWindowState{};
    g_Window.infoFlags = infoFlags;
    // The game size keeps the requested values, while the client and outer sizes are overwritten
    // below once the window has been fitted to the screen.
    g_Display.gameWidth = width;
    g_Display.gameHeight = height;
    g_Display.clientWidth = g_Display.outerWidth = width;
    g_Display.clientHeight = g_Display.outerHeight = height;
    g_Display.windowActive = true;
    if (headless) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (g_ErrorConsole) g_ErrorConsole->Output("Failed to create mainwindow: %s\n", SDL_GetError());
        return false;
    }
    SDL_Rect screen{0, 0, width, height};
    if (SDL_GetDisplayBounds(0, &screen) == 0)
        Window_FitToScreen(screen.w, screen.h, 23, 4, infoFlags, &width, &height);
    g_Display.clientWidth = g_Display.outerWidth = width;
    g_Display.clientHeight = g_Display.outerHeight = height;

    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (infoFlags & kInfoBorderless) flags |= SDL_WINDOW_BORDERLESS;
    if (infoFlags & kInfoResizable) flags |= SDL_WINDOW_RESIZABLE;
    if (infoFlags & kInfoFullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        g_Display.savedWidth = g_Display.gameWidth;
        g_Display.savedHeight = g_Display.gameHeight;
    }
    // OpenGL attributes take effect when a window is created, so they must be set before
    // SDL_CreateWindow.
    gfx::GLDevice::PrepareWindowAttributes();
    if (g_StartupConsole) g_StartupConsole->Output("CreateWindow\n");
    g_Window.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!g_Window.window) {
        if (g_ErrorConsole) g_ErrorConsole->Output("Failed to create mainwindow: %s\n", SDL_GetError());
        return false;
    }
    // The title is the caption kept so far: the game's display name, or what the game set.
    Window_ApplyCaption();
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(g_Window.window, &top, &left, &bottom, &right) == 0) {
        g_Display.outerWidth = width + left + right;
        g_Display.outerHeight = height + top + bottom;
    }
    for (int32_t i = 0; i < 15; ++i)
        g_Cursors[i] = kSystemCursors[i] < 0 ? nullptr : SDL_CreateSystemCursor(SDL_SystemCursor(kSystemCursors[i]));
    // Has to follow the window and the cursor loop: without a window the kind is merely stored,
    // and a null table entry would hide the cursor.
    Window_SetCursorKind((infoFlags & kInfoShowCursor) && g_Window.showCursorOption ? 0 : -1);
    g_Display.window = g_Window.window;
    return true;
}

void Window_Destroy() {
    for (auto*& cursor : g_Cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (g_Window.window) SDL_DestroyWindow(g_Window.window);
    // Compared before g_Window.window is cleared, so the display state drops its pointer only if
    // it refers to this window.
    if (g_Display.window == g_Window.window) g_Display.window = nullptr;
    g_Window.window = nullptr;
    g_Window.showOnce = true;
    g_Window.focusWanted = false;
}

bool Window_ShowOnce() {
    if (!g_Window.showOnce || !g_Window.window) return false;
    SDL_ShowWindow(g_Window.window);
    if (g_Window.focusWanted) SDL_RaiseWindow(g_Window.window);
    g_Window.focusWanted = false;
    // A framed window gets ten rounds of pumping and a borderless one a single round, handling the
    // events that showing it sets off.
    int32_t pumps = Window_IsBorderless() ? 1 : 10;
    for (int32_t i = 0; i < pumps; ++i) Window_PumpEvents();
    g_Window.showOnce = false;
    return true;
}

void Window_Focus() {
    if (!g_Window.window) return;
    if (g_Window.showOnce) {
        g_Window.focusWanted = true;
        return;
    }
    // Raising a shown window gives it the input focus as well.
    SDL_RaiseWindow(g_Window.window);
}

void Window_PostQuit() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void Window_BringToFront() {
    if (!g_Window.window) return;
    SDL_ShowWindow(g_Window.window);
    SDL_RaiseWindow(g_Window.window);
    // Switching always-on-top on and straight off again lifts the window above the others without
    // pinning it there.
    SDL_SetWindowAlwaysOnTop(g_Window.window, SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(g_Window.window, SDL_FALSE);
}

void Window_SetCursorKind(int32_t kind) {
    g_Window.cursorKind = kind;
    if (!g_Window.window) return;
    if (kind < 0 || kind >= 15 || !g_Cursors[kind] || !g_Window.showCursorOption) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_SetCursor(g_Cursors[kind]);
    SDL_ShowCursor(SDL_ENABLE);
}

void Window_SetMinMax(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
    g_Window.minWidth = minWidth;
    g_Window.minHeight = minHeight;
    g_Window.maxWidth = maxWidth;
    g_Window.maxHeight = maxHeight;
    if (!g_Window.window) return;
    // The stored limits keep 0 for "no limit", but SDL needs positive sizes, so 0 becomes a
    // minimum of 1 and a maximum of 16384.
    SDL_SetWindowMinimumSize(g_Window.window, std::max(minWidth, 1), std::max(minHeight, 1));
    SDL_SetWindowMaximumSize(g_Window.window, maxWidth > 0 ? maxWidth : 16384, maxHeight > 0 ? maxHeight : 16384);
}

void Window_SetFullscreen(bool on) {
    // Without this early return, a second request for full screen would overwrite the saved
    // windowed size with the full-screen one.
    if (on == g_Display.fullScreen) return;
    if (on) {
        g_Display.savedWidth = g_Display.clientWidth;
        g_Display.savedHeight = g_Display.clientHeight;
    }
    g_Display.fullScreen = on;
    // A countdown of 1 is also the value Window_SetSize refuses to raise, so a later size request
    // cannot postpone the switch.
    g_Display.resizeCountdown = 1;
}

bool Window_Proc(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        if (Input()) Input()->QuitRequested();
        return true;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(event.key, event.type == SDL_KEYDOWN);
        return true;
    case SDL_TEXTINPUT:
        HandleText(event.text.text);
        return true;
    case SDL_MOUSEMOTION:
        if (Input()) Input()->MouseMove(int16_t(event.motion.x), int16_t(event.motion.y));
        return true;
    case SDL_MOUSEBUTTONDOWN: {
        int32_t button = ButtonFor(event.button.button);
        if (!button) return false;
        // The first button held captures the mouse, so a drag that leaves the window still reports
        // its movement and release. Left down, right down, left up, right up counts 1, 2, 1, 0 and
        // frees the mouse at the last step.
        if (g_Window.heldButtons++ == 0) SDL_CaptureMouse(SDL_TRUE);
        if (Input()) Input()->MouseDown(button, event.button.x, event.button.y);
        return true;
    }
    case SDL_MOUSEBUTTONUP: {
        int32_t button = ButtonFor(event.button.button);
        if (!button) return false;
        if (--g_Window.heldButtons <= 0) {
            // A release whose press was not seen would take the count to -1, and the next press
            // would then fail to capture.
            g_Window.heldButtons = 0;
            SDL_CaptureMouse(SDL_FALSE);
        }
        if (Input()) Input()->MouseUp(button, event.button.x, event.button.y);
        return true;
    }
    case SDL_MOUSEWHEEL:
        // One report per event, however far the wheel turned; purely horizontal scrolling has y at
        // 0 and reports nothing.
        if (Input() && event.wheel.y > 0) Input()->WheelUp();
        if (Input() && event.wheel.y < 0) Input()->WheelDown();
        return true;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        if (Input()) Input()->DevicesChanged();
        return true;
    default:
        return false;
    }
}

void Window_PumpEvents() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Window_Proc(event);
}
