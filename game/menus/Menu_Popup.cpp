/*
 * Runs a popup's life on two instance variables, `timer` for its size and `closeFlag` for its
 * direction. The opening and closing functions are meant to be called every step, and each returns
 * at once when the flag is not its own. Between them the popup counts as open and may read keys,
 * and a close request merely sets the flag for the countdown to act on. The drawing reads the same
 * timer, so the box grows and shrinks with no state of its own. Text typed by the user gathers in
 * `str`, which the text box shows.
 */
#include "menus/Menu_Popup.h"

#include "Game_Colours.h"
#include "input/Input_Builtins.h"

#include <cctype>

namespace game {

namespace {

constexpr int32_t kBoxLight = Rgb(255, 227, 0);
constexpr int32_t kBoxDark = Rgb(255, 138, 0);
constexpr double kFieldWidth = 218;
constexpr int32_t kKeyShift = 16;
constexpr int32_t kKeySpace = 32;
constexpr int32_t kAnyKey = 1;

// A deactivated instance runs no events, so the opener cannot react to keys meant for the popup.
// It stays that way until it is activated again.
void SetActive(CInstance* self, CInstance* other, bool active) {
    Builtin(self, other, active ? CallSlot::instance_activate_object : CallSlot::instance_deactivate_object,
            Self(self, kSelf_menuId));
}

// Digits, letters, the space and 91 ("[").
bool IsCharacterKey(double key) {
    return (AtLeast(key, 48) && Below(key, 58)) || (AtLeast(key, 65) && Below(key, 92)) || Equals(key, 32);
}

// The text a character key appends: its upper-case character with Shift, a space while Space
// is held, else its lower-case character ("[" for 91).
const char* CharacterOf(double key, bool shift, bool space, char buffer[2]) {
    // toupper and tolower need a value in the unsigned char range. Digits pass through both
    // unchanged, so Shift with 5 still gives "5".
    const auto code = static_cast<unsigned char>(static_cast<int>(key));
    if (shift) {
        buffer[0] = static_cast<char>(std::toupper(code));
    } else if (space) {
        buffer[0] = ' ';
    } else {
        buffer[0] = static_cast<char>(std::tolower(code));
    }
    buffer[1] = '\0';
    return buffer;
}

} // namespace

void Popup_Opening(CInstance* self, CInstance* other) {
    // Without the flag test this would count up again while Popup_Closing counts down.
    if (!Below(Self(self, kSelf_timer), kPopupOpenTimer) || !Equals(Self(self, kSelf_closeFlag), kPopupOpen)) return;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    // Tested after the increment, so it holds on the first step only; `menuId` must be set by
    // then.
    if (Equals(Self(self, kSelf_timer), 1)) SetActive(self, other, false);
}

bool Popup_IsOpen(CInstance* self) {
    // The timer also stays at 10 after a hand-over, so the timer alone would not tell that the
    // popup has stopped reading keys.
    return Equals(Self(self, kSelf_timer), kPopupOpenTimer) && Equals(Self(self, kSelf_closeFlag), kPopupOpen);
}

void Popup_Close(CInstance* self, CInstance* other) {
    SetSelf(self, kSelf_closeFlag, kPopupClosing);
    SetActive(self, other, true);
}

void Popup_Closing(CInstance* self, CInstance* other, const char* endMode) {
    if (!Equals(Self(self, kSelf_closeFlag), kPopupClosing)) return;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) - 1);
    // The test is for exactly 0, so closing has to begin with a timer above 0; from the open state
    // at 10 it takes ten steps.
    if (!Equals(Self(self, kSelf_timer), 0)) return;
    if (endMode != nullptr) SetGlobal(kGlobal_mode, endMode);
    Builtin(self, other, CallSlot::instance_destroy);
}

bool Popup_DrawBox(CInstance* self, CInstance* other, const char* title) {
    if (Below(Self(self, kSelf_timer), kPopupOpenTimer)) {
        // Half the side of the square: timer 5 gives 64, a square from (256, 176) to (384, 304).
        // At 10 it would be 128, which is exactly the open box drawn below, so the change shows no
        // jump.
        const Local size = Value(Self(self, kSelf_timer)) * Local(12.8);
        Builtin(self, other, CallSlot::draw_rectangle_colour, Local(320.0) - size, Local(240.0) - size,
                Local(320.0) + size, Local(240.0) + size, kBoxLight, kBoxDark, kBoxLight, kBoxDark, 1);
        return false;
    }
    Builtin(self, other, CallSlot::draw_set_colour, kColourBlack);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_hud);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    Builtin(self, other, CallSlot::draw_rectangle_colour, 192, 112, 448, 368, kBoxLight, kBoxDark, kBoxLight, kBoxDark,
            0);
    Builtin(self, other, CallSlot::draw_rectangle, 192, 112, 448, 368, 1);
    Builtin(self, other, CallSlot::draw_text, 200, 120, title);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_spell);
    return true;
}

void Popup_DrawTextBox(CInstance* self, CInstance* other, const char* title, const char* help, const char* error) {
    if (!Popup_DrawBox(self, other, title)) return;
    Builtin(self, other, CallSlot::draw_text, 200, 140, help);
    if (Equals(Self(self, kSelf_errorFlag), 1)) Builtin(self, other, CallSlot::draw_text, 200, 280, error);
    Builtin(self, other, CallSlot::draw_rectangle_colour, 200, 300, 440, 320, kColourWhite, kColourWhite, kColourWhite,
            kColourWhite, 0);
    Builtin(self, other, CallSlot::draw_rectangle, 200, 300, 440, 320, 1);
    Builtin(self, other, CallSlot::draw_text, 201, 301, Self(self, kSelf_str));
}

double TextEntry_Step(CInstance* self, CInstance* other, double maxLength) {
    if (Direct_keyboard_check(kAnyKey) == 0) {
        // Forgetting the key once nothing is held lets the same letter be typed twice in a row. A
        // different key pressed while the first is still down is taken without this.
        SetSelf(self, kSelf_lastKey, 0);
        return 0;
    }
    const Local key = BuiltinVariable(self, "keyboard_lastkey");
    if (Equals(key, SelfNumber(self, kSelf_lastKey))) return 0;
    const double k = Number(key);
    if (Equals(k, kKeyBackspace)) {
        const double length = Number(Builtin(self, other, CallSlot::string_length, Self(self, kSelf_str)));
        if (Above(length, 1)) {
            // string_copy counts from 1, so "abc" keeps characters 1 and 2. An empty `str` matches
            // neither branch and stays as it is.
            SetSelf(self, kSelf_str, Builtin(self, other, CallSlot::string_copy, Self(self, kSelf_str), 1, length - 1));
        } else if (Equals(length, 1)) {
            SetSelf(self, kSelf_str, "");
        }
    }
    // The width is measured before the append, so the last character may carry the text past 218.
    // With `maxLength` 8 a text of seven characters still takes one more.
    if (IsCharacterKey(k) && Below(Builtin(self, other, CallSlot::string_width, Self(self, kSelf_str)), kFieldWidth) &&
        (maxLength <= 0 || Below(Builtin(self, other, CallSlot::string_length, Self(self, kSelf_str)), maxLength))) {
        char buffer[2];
        const char* character =
            CharacterOf(k, Direct_keyboard_check(kKeyShift) != 0, Direct_keyboard_check(kKeySpace) != 0, buffer);
        SetSelf(self, kSelf_str, Value(Self(self, kSelf_str)) + Local(character));
    }
    SetSelf(self, kSelf_lastKey, k);
    // Keys that append nothing, such as Enter and Escape, are returned as well, so the caller can
    // act on them.
    return k;
}

} // namespace game
