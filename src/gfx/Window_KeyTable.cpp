// The one table from SDL's key codes to the virtual-key codes 0..255 that the input tables,
// the key events and the scripts' vk_ constants use.
//
// Letters follow the keyboard layout (the SDL key code), as virtual keys do: on a layout that
// swaps Z and Y the key labelled Z gives 'Z'. Every other key is named by its position (the
// SDL scan code): digits, function keys, the keypad and the punctuation keys of a US layout.
// Shift, Control and Alt give their generic codes 16, 17 and 18 here; the sided codes
// 160..165 that the window procedure reports after them come from Window_SidedKeyFor.
#include "gfx/Window_Main.h"

#include <SDL.h>

namespace {

// Scan codes in runs that map to consecutive virtual keys.
struct KeyRun {
    int32_t firstScancode, lastScancode, firstVirtualKey;
};
constexpr KeyRun kKeyRuns[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, 'A'},      {SDL_SCANCODE_1, SDL_SCANCODE_9, '1'},
    {SDL_SCANCODE_0, SDL_SCANCODE_0, '0'},      {SDL_SCANCODE_F1, SDL_SCANCODE_F12, 112},
    {SDL_SCANCODE_F13, SDL_SCANCODE_F24, 124},  {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, 97},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0, 96},
};

struct KeyPair {
    int32_t scancode, virtualKey;
};
// clang-format off
constexpr KeyPair kKeyPairs[] = {
    {SDL_SCANCODE_RETURN, 13},        {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},      {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},         {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},       {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSBACKSLASH, 226}, {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 222},   {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_COMMA, 188},        {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},        {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_PRINTSCREEN, 44},   {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_PAUSE, 19},         {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_HOME, 36},          {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_DELETE, 46},        {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_PAGEDOWN, 34},      {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_LEFT, 37},          {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_UP, 38},            {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_KP_DIVIDE, 111},    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_MINUS, 109},     {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, 13},      {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_APPLICATION, 93},   {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},          {SDL_SCANCODE_LSHIFT, kVkShift},
    {SDL_SCANCODE_RSHIFT, kVkShift},  {SDL_SCANCODE_LCTRL, kVkControl},
    {SDL_SCANCODE_RCTRL, kVkControl}, {SDL_SCANCODE_LALT, kVkAlt},
    {SDL_SCANCODE_RALT, kVkAlt},
};
// clang-format on

// The sided codes reported after the generic ones.
constexpr KeyPair kSidedKeys[] = {
    {SDL_SCANCODE_LSHIFT, kVkLeftShift},   {SDL_SCANCODE_RSHIFT, kVkRightShift}, {SDL_SCANCODE_LCTRL, kVkLeftControl},
    {SDL_SCANCODE_RCTRL, kVkRightControl}, {SDL_SCANCODE_LALT, kVkLeftAlt},      {SDL_SCANCODE_RALT, kVkRightAlt},
};

} // namespace

int32_t Window_VirtualKeyFor(int32_t scancode, int32_t keycode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    for (const KeyRun& run : kKeyRuns)
        if (scancode >= run.firstScancode && scancode <= run.lastScancode)
            return run.firstVirtualKey + (scancode - run.firstScancode);
    for (const KeyPair& pair : kKeyPairs)
        if (pair.scancode == scancode) return pair.virtualKey;
    return 0;
}

int32_t Window_SidedKeyFor(int32_t scancode) {
    for (const KeyPair& pair : kSidedKeys)
        if (pair.scancode == scancode) return pair.virtualKey;
    return 0;
}

int32_t Window_ScancodesFor(int32_t virtualKey, int32_t* scancodes, int32_t capacity) {
    int32_t found = 0;
    for (int32_t scancode = 1; scancode < SDL_NUM_SCANCODES && found < capacity; ++scancode) {
        const int32_t keycode = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
        if (Window_VirtualKeyFor(scancode, keycode) == virtualKey || Window_SidedKeyFor(scancode) == virtualKey)
            scancodes[found++] = scancode;
    }
    return found;
}
