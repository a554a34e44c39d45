/*
 * Keeps keyboard, mouse and typed-text input in two copies: the window handlers write events into
 * the pending copy as they arrive, and accessors such as IO_KeyDown read the current copy.
 * IO_Win32_Update joins them by carrying the pending state over and then dropping its one-shot
 * flags. IO_ClearStepFlags drops the current one-shot flags, so it has to run before the merge
 * whose flags a step is to read. Setters whose effect must outlast the next merge write to both
 * copies. The pending copy covers mouse device 0 alone.
 */
#include "input/Input_State.h"

#include "core/Support_Utf8.h"
#include "gfx/Window_Main.h"

#include <SDL.h>

#include <cstring>
#include <initializer_list>

namespace {

IOCurrentState s_inputStateCurrent{};
IOPendingState s_pending{};
// Length in UTF-16 units, shared by the current and the pending text. Code that changes one text
// on its own must leave this matching the pending one, since typing appends there.
int32_t s_textLength = 0;
int32_t s_keyMap[IO_KEY_COUNT];
bool s_keyMapReady = false;
// False until the first merge of a run, which seeds the pending copy from the current one.
bool s_windowMergeDone = false;
uint32_t s_mouseDownMessages = 0;
void (*s_cursorSource)(int32_t* x, int32_t* y) = nullptr;

// Fallback tables, used while IO_SetPointerTables has supplied none.
uint32_t s_ownWindowTable[IO_POINTER_RECORDS * IO_POINTER_WORDS];
uint32_t s_ownStepTable[IO_POINTER_RECORDS * IO_POINTER_WORDS];
uint32_t* s_pointerWindow = s_ownWindowTable;
uint32_t* s_pointerStep = s_ownStepTable;

// Room for 1024 characters of three UTF-8 bytes each and a terminator (a pair of halves of a
// character beyond 16 bits takes four bytes for its two units).
char s_textUtf8[IO_TEXT_MAX * 3 + 1];

// The typed text is UTF-16: a character beyond 16 bits is a pair of halves, which the text's
// UTF-8 form and its edits keep together.
bool IsHighHalf(uint16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowHalf(uint16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A whole four-byte UTF-8 character (lead 0xF0 to 0xF4) at the cursor as its code point, the
// cursor moved past it; 0 (cursor unmoved) for anything else.
uint32_t ReadFourByteCharacter(const char** cursor) {
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    if (p[0] < 0xF0 || p[0] > 0xF4) return 0;
    // A terminator is no continuation byte, so a sequence cut short by the string's end stops the
    // loop before anything past the end is read.
    for (int i = 1; i < 4; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    const uint32_t code = (uint32_t(p[0] & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12) | (uint32_t(p[2] & 0x3F) << 6) |
                          uint32_t(p[3] & 0x3F);
    // Drops overlong forms and values beyond Unicode: F0 80 80 80 decodes to 0 and is refused
    // here. This also keeps 0 free to mean "no character".
    if (code < 0x10000 || code > 0x10FFFF) return 0;
    *cursor += 4;
    return code;
}

bool KeyInRange(int32_t key) {
    // The unsigned cast turns a negative key into a huge number, so one comparison covers both
    // ends of the range.
    return static_cast<uint32_t>(key) < static_cast<uint32_t>(IO_KEY_COUNT);
}
bool ButtonInRange(int32_t button) {
    // Buttons count from 1 while the tables count from 0, hence the button - 1 at the places that
    // index them.
    return button >= 1 && button <= IO_MOUSE_BUTTONS;
}
bool DeviceInRange(int32_t device) {
    return static_cast<uint32_t>(device) < static_cast<uint32_t>(IO_MOUSE_DEVICES);
}

void EnsureKeyMap() {
    if (s_keyMapReady) return;
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) s_keyMap[k] = k;
    s_keyMapReady = true;
}

// Writes pointer record 0 of the window table: the left button's state and the position.
void WritePointerZero(uint32_t state, int32_t x, int32_t y) {
    s_pointerWindow[0] = state;
    s_pointerWindow[1] = static_cast<uint32_t>(x);
    s_pointerWindow[2] = static_cast<uint32_t>(y);
    s_pointerWindow[4] = 0;
}

void SetFlags(uint8_t* into, const uint8_t* from, int32_t count) {
    // Flags are raised but never lowered, so one already set in the target survives a merge that
    // brings nothing new.
    for (int32_t i = 0; i < count; ++i)
        if (from[i]) into[i] = 1;
}

void ClearKeyTables(IOKeyTables& tables) {
    std::memset(&tables, 0, sizeof tables);
}

// The screen position of the cursor: the window's position plus the cursor in the window.
void ReadCursorFromWindow(int32_t* x, int32_t* y) {
    // Without a window the outputs keep their former values.
    if (g_Window.window == nullptr) return;
    int windowX = 0, windowY = 0, mouseX = 0, mouseY = 0;
    SDL_GetWindowPosition(g_Window.window, &windowX, &windowY);
    SDL_GetMouseState(&mouseX, &mouseY);
    *x = windowX + mouseX;
    *y = windowY + mouseY;
}

// Answers for one button, or for the special values "none" and "any", which look at the first
// three entries together. An unknown button or device gives 0, even when the question is whether
// none is down.
int32_t Check(const uint8_t (*table)[IO_MOUSE_BUTTONS], int32_t button, int32_t device) {
    if (!DeviceInRange(device)) return 0;
    const uint8_t* entries = table[device];
    if (ButtonInRange(button)) return entries[button - 1] ? 1 : 0;
    const bool any = entries[0] || entries[1] || entries[2];
    if (button == IO_MB_NONE) return any ? 0 : 1;
    if (button == IO_MB_ANY) return any ? 1 : 0;
    return 0;
}

} // namespace

IOCurrentState& IO_Current() {
    return s_inputStateCurrent;
}
IOPendingState& IO_Pending() {
    return s_pending;
}
int32_t& IO_TextLength() {
    return s_textLength;
}

// The mouse-down counter, the cursor source and the pointer tables are not touched and carry over
// a reset.
void IO_ResetState() {
    std::memset(&s_inputStateCurrent, 0, sizeof s_inputStateCurrent);
    std::memset(&s_pending, 0, sizeof s_pending);
    s_textLength = 0;
    // Dropping the ready mark makes EnsureKeyMap rebuild the identity map, which discards any
    // remapping.
    s_keyMapReady = false;
    EnsureKeyMap();
    s_windowMergeDone = false;
}

// ---- window handlers ----------------------------------------------------------------------

void IO_Win32_KeyDown(int32_t key, int32_t, bool repeat) {
    // Mapping happens as the event arrives, so the key tables hold mapped codes. The range is
    // checked afterwards because IO_SetKeyMap accepts any target code; one out of range simply
    // mutes the key.
    const int32_t code = IO_GetKeyMap(key);
    if (!KeyInRange(code)) return;
    IOPendingState& p = s_pending;
    // Remembers the key held before this one for IO_Win32_KeyUp. If 37 is down and 39 is pressed
    // once, previousKey becomes 37 and key 39.
    if (p.key != p.previousKey) p.previousKey = p.key;
    p.lastKey = code;
    p.key = code;
    // A press needs a change from up to down and no auto-repeat. The repeat test matters after
    // IO_ClearKey: a key still held then repeats with its down flag at 0, and gets down back
    // without a new press.
    if (p.keys.down[code] != 1 && !repeat) p.keys.pressed[code] = 1;
    p.keys.down[code] = 1;
}

void IO_Win32_KeyUp(int32_t key, int32_t) {
    const int32_t code = IO_GetKeyMap(key);
    if (!KeyInRange(code)) return;
    IOPendingState& p = s_pending;
    if (code == p.key) {
        const bool previousHeld = KeyInRange(p.previousKey) && p.keys.down[p.previousKey] == 1;
        // Falls back to the earlier key while it is still held: with 37 and then 39 down,
        // releasing 39 gives 37. Otherwise no key is current.
        p.key = previousHeld && p.previousKey != code ? p.previousKey : 0;
    }
    p.keys.down[code] = 0;
    // The pressed flag stays, so a key tapped between two merges is still seen as both pressed and
    // released.
    p.keys.released[code] = 1;
}

void IO_Win32_Char(uint32_t code) {
    IOPendingState& p = s_pending;
    const uint16_t unit = static_cast<uint16_t>(code);
    // Recorded before any filtering, so control characters and backspace show up as the last
    // character though they add no text.
    p.lastChar = unit;
    int32_t& length = s_textLength;
    // Keeps one unit free for the new character and one for the terminator, so typing never takes
    // the length above IO_TEXT_MAX - 1.
    if (length >= IO_TEXT_MAX - 1) {
        // The text restarts with only its last character (both halves of one beyond 16 bits).
        const bool pair = length >= 2 && IsLowHalf(p.text[length - 1]) && IsHighHalf(p.text[length - 2]);
        const int32_t kept = length == 0 ? 0 : pair ? 2 : 1;
        for (int32_t i = 0; i < kept; ++i) p.text[i] = p.text[length - kept + i];
        length = kept;
        p.text[length] = 0;
    }
    if (unit == 8 && length > 0) {
        // From here length is the index of the unit being removed, which is why the pair test
        // looks at length and length - 1.
        --length;
        // Backspace takes a whole character: the high half goes with its low half.
        if (length > 0 && IsLowHalf(p.text[length]) && IsHighHalf(p.text[length - 1])) --length;
        p.text[length] = 0;
        return;
    }
    // Control characters add nothing; a backspace on empty text also ends here.
    if (unit < 32) return;
    p.text[length] = unit;
    ++length;
    p.text[length] = 0;
}

void IO_Win32_MouseDown(int32_t button, int32_t x, int32_t y) {
    if (!ButtonInRange(button)) return;
    // A running count of accepted presses that no merge or reset sets back, so a caller can
    // compare two readings.
    ++s_mouseDownMessages;
    IOPendingState& p = s_pending;
    p.mouseLastButton = button;
    p.mouseButton = button;
    // A second down message without a release between them is not a new press.
    if (p.mouseDown[button - 1] == 0) p.mousePressed[button - 1] = 1;
    p.mouseDown[button - 1] = 1;
    if (button == 1) WritePointerZero(IO_POINTER_LEFT_DOWN, x, y);
}

void IO_Win32_MouseUp(int32_t button, int32_t x, int32_t y) {
    if (!ButtonInRange(button)) return;
    IOPendingState& p = s_pending;
    // Any release empties the current button, even while another is held; mouseLastButton keeps
    // the last one pressed.
    p.mouseButton = 0;
    p.mouseDown[button - 1] = 0;
    // Unlike a key, a button pressed and released between two merges reaches the current copy as a
    // release alone.
    p.mousePressed[button - 1] = 0;
    p.mouseReleased[button - 1] = 1;
    if (button == 1) WritePointerZero(0, x, y);
}

void IO_Win32_WheelUp(int32_t, int32_t, int32_t, bool* handled) {
    // A flag and not a count: several wheel steps between two merges are reported as one.
    s_pending.wheelUp = 1;
    if (handled != nullptr) *handled = true;
}

void IO_Win32_WheelDown(int32_t, int32_t, int32_t, bool* handled) {
    s_pending.wheelDown = 1;
    if (handled != nullptr) *handled = true;
}

uint32_t IO_MouseDownMessages() {
    return s_mouseDownMessages;
}

void IO_Win32_MouseMove(int32_t x, int32_t y) {
    s_pending.mouseX = x;
    s_pending.mouseY = y;
}

// ---- accessors ------------------------------------------------------------------------------

bool IO_KeyDown(int32_t key) {
    return KeyInRange(key) && s_inputStateCurrent.keys.down[key] != 0;
}
bool IO_KeyPressed(int32_t key) {
    return KeyInRange(key) && s_inputStateCurrent.keys.pressed[key] != 0;
}
bool IO_KeyReleased(int32_t key) {
    return KeyInRange(key) && s_inputStateCurrent.keys.released[key] != 0;
}

int32_t IO_GetKey() {
    return s_inputStateCurrent.key;
}
void IO_SetKey(int32_t key) {
    // Written to the current copy alone, so once a run's first merge is done, the next one
    // replaces it with the pending key.
    if (key < IO_KEY_COUNT) s_inputStateCurrent.key = key;
}
int32_t IO_GetLastKey() {
    return s_inputStateCurrent.lastKey;
}
void IO_SetLastKey(int32_t key) {
    s_inputStateCurrent.lastKey = key;
    s_pending.lastKey = key;
    // With the pending key emptied, the next merge also sets the current key to 0, until another
    // key goes down.
    s_pending.key = 0;
}
uint16_t IO_GetLastChar() {
    return s_inputStateCurrent.lastChar;
}
void IO_SetLastChar(int32_t byte) {
    // The low byte is sign-extended to 16 bits: 0x41 stays 0x0041, but 0xE9 becomes 0xFFE9.
    const uint16_t code = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(byte)));
    s_inputStateCurrent.lastChar = code;
    s_pending.lastChar = code;
}

const char* IO_GetKeyboardString() {
    // The result lives in one static buffer, so the returned pointer shows the new text after the
    // next call; copy it to keep it.
    auto* out = reinterpret_cast<unsigned char*>(s_textUtf8);
    const uint16_t* text = s_inputStateCurrent.text;
    for (int32_t i = 0; i < IO_TEXT_MAX && text[i] != 0; ++i) {
        if (IsHighHalf(text[i]) && i + 1 < IO_TEXT_MAX && IsLowHalf(text[i + 1])) {
            // A character beyond 16 bits: its four UTF-8 bytes.
            const uint32_t code = 0x10000 + ((uint32_t(text[i]) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            *out++ = static_cast<unsigned char>(0xF0 | (code >> 18));
            *out++ = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
            // Steps over the low half; the loop's own increment steps over the high one.
            ++i;
            continue;
        }
        char* cursor = reinterpret_cast<char*>(out);
        UTF8_Encode(&cursor, text[i]);
        out = reinterpret_cast<unsigned char*>(cursor);
    }
    *out = '\0';
    return s_textUtf8;
}

void IO_SetKeyboardString(const char* text) {
    // Null counts as empty text. Input longer than IO_TEXT_MAX units is cut there.
    int32_t count = 0;
    if (text != nullptr) {
        const char* cursor = text;
        while (count < IO_TEXT_MAX && *cursor != '\0') {
            const char* before = cursor;
            // Tried first because UTF8_DecodeNext hands back a single 16-bit unit, which cannot
            // hold a character beyond 16 bits.
            if (const uint32_t code = ReadFourByteCharacter(&cursor)) {
                // Both halves or neither: a character that does not fit whole ends the text.
                if (count + 2 > IO_TEXT_MAX) {
                    cursor = before;
                    break;
                }
                // The reverse of IO_GetKeyboardString: 0x1F600 less 0x10000 is 0xF600, whose upper
                // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
                s_inputStateCurrent.text[count++] = static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10));
                s_inputStateCurrent.text[count++] = static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
                continue;
            }
            const uint16_t unit = UTF8_DecodeNext(&cursor);
            if (unit == 0) break;
            s_inputStateCurrent.text[count++] = unit;
        }
    }
    s_inputStateCurrent.text[count] = 0;
    s_textLength = count;
    // Without this copy the next merge would bring the old text back, and typing would continue
    // from the wrong content.
    std::memcpy(s_pending.text, s_inputStateCurrent.text, sizeof s_pending.text);
}

void IO_ClearKey(int32_t key) {
    if (!KeyInRange(key)) return;
    // Both copies are cleared, since a down flag left in the pending one would return with the
    // next merge. The current and last key are not changed.
    for (IOKeyTables* tables : {&s_inputStateCurrent.keys, &s_pending.keys}) {
        tables->down[key] = 0;
        tables->pressed[key] = 0;
        tables->released[key] = 0;
    }
}

void IO_ClearKeys() {
    s_inputStateCurrent.key = s_inputStateCurrent.lastKey = 0;
    s_inputStateCurrent.lastChar = 0;
    // previousKey may keep an old code, which does no harm: IO_Win32_KeyUp uses it only if its
    // down flag is set, and those flags are cleared below.
    s_pending.key = s_pending.lastKey = 0;
    s_pending.lastChar = 0;
    ClearKeyTables(s_inputStateCurrent.keys);
    ClearKeyTables(s_pending.keys);
}

int32_t IO_GetMouseButton(int32_t device) {
    return DeviceInRange(device) ? s_inputStateCurrent.mouseButton[device] : 0;
}
int32_t IO_GetMouseLastButton(int32_t device) {
    return DeviceInRange(device) ? s_inputStateCurrent.mouseLastButton[device] : 0;
}
void IO_SetMouseButton(int32_t button, int32_t device) {
    // Button 0 is out of range, so this cannot set "no button"; IO_Clear does that for device 0.
    if (ButtonInRange(button) && DeviceInRange(device)) s_inputStateCurrent.mouseButton[device] = button;
}
void IO_SetMouseLastButton(int32_t button, int32_t device) {
    if (ButtonInRange(button) && DeviceInRange(device)) s_inputStateCurrent.mouseLastButton[device] = button;
}

bool IO_MouseDown(int32_t button, int32_t device) {
    return ButtonInRange(button) && DeviceInRange(device) && s_inputStateCurrent.mouseDown[device][button - 1] != 0;
}
bool IO_MousePressed(int32_t button, int32_t device) {
    return ButtonInRange(button) && DeviceInRange(device) && s_inputStateCurrent.mousePressed[device][button - 1] != 0;
}
bool IO_MouseReleased(int32_t button, int32_t device) {
    return ButtonInRange(button) && DeviceInRange(device) && s_inputStateCurrent.mouseReleased[device][button - 1] != 0;
}
bool IO_WheelUp(int32_t device) {
    return DeviceInRange(device) && s_inputStateCurrent.wheelUp[device] != 0;
}
bool IO_WheelDown(int32_t device) {
    return DeviceInRange(device) && s_inputStateCurrent.wheelDown[device] != 0;
}

void IO_ClearMouseButton(int32_t button, int32_t device) {
    if (!ButtonInRange(button) || !DeviceInRange(device)) return;
    const int32_t b = button - 1;
    s_inputStateCurrent.mouseDown[device][b] = 0;
    s_inputStateCurrent.mousePressed[device][b] = 0;
    s_inputStateCurrent.mouseReleased[device][b] = 0;
    // The pending copy has no entries for other devices, so there is nothing more to clear for
    // them.
    if (device != 0) return;
    s_pending.mouseDown[b] = 0;
    s_pending.mousePressed[b] = 0;
    s_pending.mouseReleased[b] = 0;
}

int32_t IO_GetKeyMap(int32_t key) {
    // An unmappable key comes back unchanged, which leaves the range check to the caller.
    if (!KeyInRange(key)) return key;
    EnsureKeyMap();
    return s_keyMap[key];
}
void IO_SetKeyMap(int32_t key, int32_t code) {
    if (!KeyInRange(key)) return;
    EnsureKeyMap();
    s_keyMap[key] = code;
}
void IO_ResetKeyMap() {
    s_keyMapReady = false;
    EnsureKeyMap();
}

int32_t IO_GetMouseRawX(int32_t device) {
    return DeviceInRange(device) ? s_inputStateCurrent.mouseX[device] : 0;
}
int32_t IO_GetMouseRawY(int32_t device) {
    return DeviceInRange(device) ? s_inputStateCurrent.mouseY[device] : 0;
}

int32_t IO_CheckMouseButton(int32_t button, int32_t device) {
    // Unlike IO_MouseDown, this and the two checks below also accept IO_MB_NONE and IO_MB_ANY.
    return Check(s_inputStateCurrent.mouseDown, button, device);
}
int32_t IO_CheckMouseButtonPressed(int32_t button, int32_t device) {
    return Check(s_inputStateCurrent.mousePressed, button, device);
}
int32_t IO_CheckMouseButtonReleased(int32_t button, int32_t device) {
    return Check(s_inputStateCurrent.mouseReleased, button, device);
}

// Empties text, keys and the buttons and wheel of device 0 in both copies, so the next merge
// cannot restore them. Other devices, mouse positions, the key map and the pointer tables keep
// their content.
void IO_Clear() {
    std::memset(s_inputStateCurrent.text, 0, sizeof s_inputStateCurrent.text);
    std::memset(s_pending.text, 0, sizeof s_pending.text);
    s_textLength = 0;
    IO_ClearKeys();
    s_inputStateCurrent.mouseButton[0] = s_inputStateCurrent.mouseLastButton[0] = 0;
    s_inputStateCurrent.wheelUp[0] = s_inputStateCurrent.wheelDown[0] = 0;
    std::memset(s_inputStateCurrent.mouseDown[0], 0, IO_MOUSE_BUTTONS);
    std::memset(s_inputStateCurrent.mousePressed[0], 0, IO_MOUSE_BUTTONS);
    std::memset(s_inputStateCurrent.mouseReleased[0], 0, IO_MOUSE_BUTTONS);
    s_pending.mouseButton = s_pending.mouseLastButton = 0;
    s_pending.wheelUp = s_pending.wheelDown = 0;
    std::memset(s_pending.mouseDown, 0, IO_MOUSE_BUTTONS);
    std::memset(s_pending.mousePressed, 0, IO_MOUSE_BUTTONS);
    std::memset(s_pending.mouseReleased, 0, IO_MOUSE_BUTTONS);
}

// ---- pointer tables ---------------------------------------------------------------------------

void IO_SetPointerTables(uint32_t* windowWords, uint32_t* stepWords) {
    // Null goes back to the file's own table. A supplied table is used in place, so it must stay
    // alive while set and hold IO_POINTER_RECORDS * IO_POINTER_WORDS words.
    s_pointerWindow = windowWords != nullptr ? windowWords : s_ownWindowTable;
    s_pointerStep = stepWords != nullptr ? stepWords : s_ownStepTable;
}
uint32_t* IO_PointerWindowTable() {
    return s_pointerWindow;
}
uint32_t* IO_PointerStepTable() {
    return s_pointerStep;
}
void IO_CopyPointerTable() {
    // The size comes from the array, because sizeof on the pointer would give the size of an
    // address. The two tables must not overlap.
    std::memcpy(s_pointerStep, s_pointerWindow, sizeof s_ownWindowTable);
}

// ---- the per-step merge ---------------------------------------------------------------------------

void IO_ClearStepFlags() {
    // Down flags stay, as they describe a lasting state. Skipping this call would leave old
    // presses and releases standing, since the merge only adds to them.
    std::memset(s_inputStateCurrent.keys.pressed, 0, sizeof s_inputStateCurrent.keys.pressed);
    std::memset(s_inputStateCurrent.keys.released, 0, sizeof s_inputStateCurrent.keys.released);
    std::memset(s_inputStateCurrent.wheelUp, 0, sizeof s_inputStateCurrent.wheelUp);
    std::memset(s_inputStateCurrent.wheelDown, 0, sizeof s_inputStateCurrent.wheelDown);
    std::memset(s_inputStateCurrent.mousePressed, 0, sizeof s_inputStateCurrent.mousePressed);
    std::memset(s_inputStateCurrent.mouseReleased, 0, sizeof s_inputStateCurrent.mouseReleased);
}

void IO_ResetWindowMerge() {
    s_windowMergeDone = false;
}

void IO_SetCursorSource(void (*read)(int32_t* x, int32_t* y)) {
    s_cursorSource = read;
}

void IO_Win32_Update() {
    IOCurrentState& c = s_inputStateCurrent;
    IOPendingState& p = s_pending;
    // Seeding replaces keys, buttons, wheel and text gathered so far; the mouse position is left
    // out and still comes from the pending copy.
    if (!s_windowMergeDone) {
        // The first merge of a run starts from what the current copy holds.
        std::memcpy(p.text, c.text, sizeof p.text);
        p.lastChar = c.lastChar;
        p.lastKey = c.lastKey;
        p.key = c.key;
        p.keys = c.keys;
        p.mouseButton = c.mouseButton[0];
        p.mouseLastButton = c.mouseLastButton[0];
        std::memcpy(p.mouseDown, c.mouseDown[0], IO_MOUSE_BUTTONS);
        std::memcpy(p.mousePressed, c.mousePressed[0], IO_MOUSE_BUTTONS);
        std::memcpy(p.mouseReleased, c.mouseReleased[0], IO_MOUSE_BUTTONS);
        p.wheelUp = c.wheelUp[0];
        p.wheelDown = c.wheelDown[0];
        s_windowMergeDone = true;
    }
    (s_cursorSource != nullptr ? s_cursorSource : ReadCursorFromWindow)(&c.cursorScreenX, &c.cursorScreenY);

    c.mouseX[0] = c.overlayX = p.mouseX;
    c.mouseY[0] = c.overlayY = p.mouseY;
    // Word 0, the left button's state, is left to the button handlers; the merge refreshes the
    // position, which IO_Win32_MouseMove does not write to the table.
    s_pointerWindow[1] = static_cast<uint32_t>(p.mouseX);
    s_pointerWindow[2] = static_cast<uint32_t>(p.mouseY);
    s_pointerWindow[4] = 0;
    c.lastChar = p.lastChar;
    std::memcpy(c.text, p.text, sizeof c.text);
    c.key = p.key;
    std::memcpy(c.keys.down, p.keys.down, sizeof c.keys.down);
    c.lastKey = p.lastKey;
    c.mouseButton[0] = p.mouseButton;
    c.mouseLastButton[0] = p.mouseLastButton;
    std::memcpy(c.mouseDown[0], p.mouseDown, IO_MOUSE_BUTTONS);
    // Wheel flags are copied outright, so a second merge without a new wheel event clears them
    // even before IO_ClearStepFlags runs.
    c.wheelUp[0] = p.wheelUp;
    c.wheelDown[0] = p.wheelDown;
    // Added instead of copied: if two merges run before the flags are cleared, a press found by
    // the first is still there after the second.
    SetFlags(c.keys.pressed, p.keys.pressed, IO_KEY_COUNT);
    SetFlags(c.keys.released, p.keys.released, IO_KEY_COUNT);
    SetFlags(c.mousePressed[0], p.mousePressed, IO_MOUSE_BUTTONS);
    SetFlags(c.mouseReleased[0], p.mouseReleased, IO_MOUSE_BUTTONS);

    // These events are now handed over; left set, they would be reported again by the next merge.
    // Down flags remain until their release arrives.
    std::memset(p.keys.pressed, 0, sizeof p.keys.pressed);
    std::memset(p.keys.released, 0, sizeof p.keys.released);
    p.wheelUp = p.wheelDown = 0;
    std::memset(p.mousePressed, 0, IO_MOUSE_BUTTONS);
    std::memset(p.mouseReleased, 0, IO_MOUSE_BUTTONS);
}
