// The keyboard and mouse tables: a pending copy that only the window handlers write, and the
// current copy that a step reads. IO_Update (Input_Main.h) turns pending into current once at
// the start of every step, so everything a step sees stays fixed for the whole step.
//
// Key codes are virtual-key codes 0..255 after the key map; mouse buttons are 1 left, 2 right,
// 3 middle, on devices 0..9 (only device 0, the system mouse, is fed by the window). Every
// index that comes from outside is compared unsigned, so negative ones are out of range.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_MOUSE_DEVICES = 10;
constexpr int32_t IO_MOUSE_BUTTONS = 3;
constexpr int32_t IO_TEXT_CAPACITY = 1025; // UTF-16 units of keyboard_string, terminator included
constexpr int32_t IO_TEXT_MAX = 1024;      // characters kept by IO_SetKeyboardString
constexpr int32_t IO_POINTER_RECORDS = 128;
constexpr int32_t IO_POINTER_WORDS = 5; // state, x, y, reserved, extra
constexpr uint32_t IO_POINTER_DOWN = 0x80000000u;
constexpr uint32_t IO_POINTER_LEFT_DOWN = 0x80000003u;

// Mouse button constants of the check operations.
constexpr int32_t IO_MB_ANY = -1;
constexpr int32_t IO_MB_NONE = 0;

struct IOKeyTables {
    uint8_t down[IO_KEY_COUNT];
    uint8_t pressed[IO_KEY_COUNT];
    uint8_t released[IO_KEY_COUNT];
};

// What a step reads.
struct IOCurrentState {
    IOKeyTables keys;
    int32_t key;     // keyboard_key
    int32_t lastKey; // keyboard_lastkey
    uint16_t lastChar;
    uint16_t text[IO_TEXT_CAPACITY];
    int32_t mouseButton[IO_MOUSE_DEVICES];
    int32_t mouseLastButton[IO_MOUSE_DEVICES];
    uint8_t mouseDown[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t mousePressed[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t mouseReleased[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t wheelUp[IO_MOUSE_DEVICES];
    uint8_t wheelDown[IO_MOUSE_DEVICES];
    int32_t mouseX[IO_MOUSE_DEVICES];
    int32_t mouseY[IO_MOUSE_DEVICES];
    int32_t overlayX, overlayY;           // device 0's position, for the debug overlay
    int32_t cursorScreenX, cursorScreenY; // read each update and recorded
};

// What the window handlers write (device 0 only).
struct IOPendingState {
    IOKeyTables keys;
    int32_t key;
    int32_t lastKey;
    int32_t previousKey; // keyboard_key before the newest key went down
    uint16_t lastChar;
    uint16_t text[IO_TEXT_CAPACITY];
    int32_t mouseButton;
    int32_t mouseLastButton;
    uint8_t mouseDown[IO_MOUSE_BUTTONS];
    uint8_t mousePressed[IO_MOUSE_BUTTONS];
    uint8_t mouseReleased[IO_MOUSE_BUTTONS];
    uint8_t wheelUp, wheelDown;
    int32_t mouseX, mouseY;
};

IOCurrentState& IO_Current();
IOPendingState& IO_Pending();
// Characters in keyboard_string: one counter shared by both copies.
int32_t& IO_TextLength();
// Zeroes both copies, the text length and the key map (tests and the start of a run).
void IO_ResetState();

// ---- window handlers (pending copy) ------------------------------------------------------

void IO_Win32_KeyDown(int32_t key, int32_t modifiers, bool repeat);
void IO_Win32_KeyUp(int32_t key, int32_t modifiers);
// One UTF-16 unit of typed text.
void IO_Win32_Char(uint32_t code);
void IO_Win32_MouseDown(int32_t button, int32_t x, int32_t y);
void IO_Win32_MouseUp(int32_t button, int32_t x, int32_t y);
void IO_Win32_WheelUp(int32_t modifiers, int32_t x, int32_t y, bool* handled);
void IO_Win32_WheelDown(int32_t modifiers, int32_t x, int32_t y, bool* handled);
// The window procedure's mouse-move: the pending x and y.
void IO_Win32_MouseMove(int32_t x, int32_t y);
// Mouse-down messages handled so far (mouse_wait watches it).
uint32_t IO_MouseDownMessages();

// ---- accessors (current copy unless stated) ----------------------------------------------

bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
int32_t IO_GetKey();
void IO_SetKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
uint16_t IO_GetLastChar();
void IO_SetLastChar(int32_t byte);
// keyboard_string as UTF-8, in a buffer of the input module valid until the next call.
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);
void IO_ClearKey(int32_t key);
void IO_ClearKeys();
int32_t IO_GetMouseButton(int32_t device);
int32_t IO_GetMouseLastButton(int32_t device);
void IO_SetMouseButton(int32_t button, int32_t device);
void IO_SetMouseLastButton(int32_t button, int32_t device);
bool IO_MouseDown(int32_t button, int32_t device);
bool IO_MousePressed(int32_t button, int32_t device);
bool IO_MouseReleased(int32_t button, int32_t device);
bool IO_WheelUp(int32_t device);
bool IO_WheelDown(int32_t device);
void IO_ClearMouseButton(int32_t button, int32_t device);
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t code);
// Every map entry back to its own code.
void IO_ResetKeyMap();
// The window position of a mouse device (0 for a device above 9).
int32_t IO_GetMouseRawX(int32_t device);
int32_t IO_GetMouseRawY(int32_t device);
// 1 or 0 for button 1..3, IO_MB_NONE (no button set) or IO_MB_ANY (some button set); any other
// constant gives 0.
int32_t IO_CheckMouseButton(int32_t button, int32_t device);
int32_t IO_CheckMouseButtonPressed(int32_t button, int32_t device);
int32_t IO_CheckMouseButtonReleased(int32_t button, int32_t device);

// Forgets the typed text, the keys and device 0's buttons and wheel, in both copies.
void IO_Clear();

// ---- pointer tables ------------------------------------------------------------------------

// Two tables of 128 pointer records of five words: the window copy the mouse handlers write
// and the step copy the virtual buttons read and consume (the main loop copies one into the
// other before every frame). The program hands its own tables over; until then the input
// module uses tables of its own.
void IO_SetPointerTables(uint32_t* windowWords, uint32_t* stepWords);
uint32_t* IO_PointerWindowTable();
uint32_t* IO_PointerStepTable();
// Copies the window table into the step table.
void IO_CopyPointerTable();

// ---- the per-step merge ----------------------------------------------------------------------

// Clears the one-step flags of the current copy (every device).
void IO_ClearStepFlags();
// Merges the pending copy into the current one (the window half of IO_Update). The first call
// after IO_ResetWindowMerge first copies current into pending.
void IO_Win32_Update();
void IO_ResetWindowMerge();
// Where the cursor is on the screen (the merge reads it each step): tests install their own;
// null (the program's) reads SDL's global mouse state.
void IO_SetCursorSource(void (*read)(int32_t* x, int32_t* y));
