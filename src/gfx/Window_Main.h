// The runner's main window on SDL2: creation, sizing and style, the cursor, and the window
// procedure, which here translates SDL events into the key, mouse, focus and size handlers the
// input services and the display state expect.
#pragma once

#include <cstdint>

struct SDL_Window;
union SDL_Event;

// What the window procedure reports to the input services. The input subsystem implements it and
// puts it in gfx's hooks (windowInput); without it the reports go nowhere.
class IWindowInput {
public:
    virtual ~IWindowInput() = default;
    virtual void KeyDown(int32_t virtualKey, bool repeat) = 0;
    virtual void KeyUp(int32_t virtualKey) = 0;
    virtual void Character(uint32_t codePoint) = 0;
    virtual void MouseMove(int32_t x, int32_t y) = 0;
    // Buttons: 1 left, 2 right, 3 middle.
    virtual void MouseDown(int32_t button, int32_t x, int32_t y) = 0;
    virtual void MouseUp(int32_t button, int32_t x, int32_t y) = 0;
    virtual void WheelUp() = 0;
    virtual void WheelDown() = 0;
    virtual void ClearInput() = 0;
    virtual void PauseEvent() = 0;
    virtual void DevicesChanged() = 0;
    virtual void QuitRequested() = 0;
};

// Virtual-key codes of the modifier keys, generic and sided.
enum WindowVirtualKey : int32_t {
    kVkShift = 16,
    kVkControl = 17,
    kVkAlt = 18,
    kVkReturn = 13,
    kVkF4 = 115,
    kVkLeftShift = 160,
    kVkRightShift = 161,
    kVkLeftControl = 162,
    kVkRightControl = 163,
    kVkLeftAlt = 164,
    kVkRightAlt = 165,
};

// The virtual-key code of a key from its SDL scan code and key code (Window_KeyTable.cpp), or 0
// for keys without one. Letters follow the key code (the layout), other keys the scan code.
int32_t Window_VirtualKeyFor(int32_t scancode, int32_t keycode = 0);
// The sided code (160..165) of a Shift, Control or Alt scan code; 0 for other keys.
int32_t Window_SidedKeyFor(int32_t scancode);
// The scan codes whose key gives `virtualKey` (generic or sided), at most `capacity`; gives how
// many were written.
int32_t Window_ScancodesFor(int32_t virtualKey, int32_t* scancodes, int32_t capacity);

struct SWindowState {
    SDL_Window* window = nullptr;
    uint32_t infoFlags = 0;
    bool showOnce = true;
    bool focusWanted = false; // the keyboard focus was asked for before the window was shown
    bool ignoreNextSize = true;
    bool sizing = false;
    int32_t heldButtons = 0;
    int32_t cursorKind = 0; // 0 default, -1 none, else an index into the system cursor table
    bool showCursorOption = true;
    bool allowFullscreenToggle = true;
    // The window-visible flag: the mouse stage runs while it is set. It is set from creation on,
    // before the window is first shown, and no window message clears it (minimising included).
    bool visible = true;
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};
extern SWindowState g_Window;

// Fits a window of width x height to a screen: the rules for a window larger than the screen
// (keep-aspect scaling, room for the caption and frame unless borderless).
void Window_FitToScreen(int32_t screenWidth, int32_t screenHeight, int32_t captionHeight, int32_t frameHeight,
                        uint32_t infoFlags, int32_t* width, int32_t* height);

// Creates the main window (hidden until the first present); false after a message on the error
// console when SDL's video or the window cannot be made. Headless runs create nothing.
bool Window_Create(int32_t width, int32_t height, uint32_t infoFlags, bool headless);
void Window_Destroy();
// The first call after creation shows the window and pumps events; true when it did so.
bool Window_ShowOnce();
void Window_BringToFront();
// Gives the main window the keyboard focus: at once when it is shown, else when it first shows.
void Window_Focus();
// Posts the quit request to the event queue (the end of a pass); a pump that finds it clears the
// running flag. Nothing without an event queue.
void Window_PostQuit();
bool Window_IsBorderless();
void Window_SetCursorKind(int32_t kind);
void Window_SetMinMax(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
// Requests full screen on or off: applied by the device reset at the next frame.
void Window_SetFullscreen(bool on);

// The window procedure: handles one event. Returns false for events it did not consume.
bool Window_Proc(const SDL_Event& event);
// Pumps and handles every pending event.
void Window_PumpEvents();
