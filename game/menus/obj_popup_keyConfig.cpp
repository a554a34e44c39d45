// obj_popup_keyConfig: "Key Config Entry", opened by the key configuration menu for the control
// `input`. It captures the next key released, shows its name and asks: the current shot key
// stores the key code in `control`, the current bomb key declines. Keys without a name are
// refused with an error line and the popup keeps waiting.
#include "Game_Code.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Popup.h"

#include <cctype>
#include <string>

using namespace game;

namespace {

constexpr double kAnyKey = 1;

struct KeyName {
    int code;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    {13, "Enter"},      {16, "Shift"},    {17, "Control"},     {27, "Escape"},
    {37, "Left Arrow"}, {38, "Up Arrow"}, {39, "Right Arrow"}, {40, "Down Arrow"},
};

// The name shown for a key code: the named keys, the upper-case character of codes 73 to 109,
// or "" for a key that cannot be bound.
std::string KeyConfig_KeyName(double code) {
    for (const KeyName& named : kKeyNames) {
        if (Equals(code, named.code)) return named.name;
    }
    if (Above(code, 72) && Below(code, 110)) {
        return std::string(1, static_cast<char>(std::toupper(static_cast<int>(code))));
    }
    return "";
}

// A released key while waiting: false when it was refused (the popup keeps waiting).
bool Capture(CInstance* self) {
    SetSelf(self, kSelf_keyNum, BuiltinVariable(self, "keyboard_lastkey"));
    const std::string name = KeyConfig_KeyName(SelfNumber(self, kSelf_keyNum));
    SetSelf(self, kSelf_key, name.c_str());
    if (name.empty()) {
        SetSelf(self, kSelf_errorFlag, 1);
        return false;
    }
    SetSelf(self, kSelf_errorFlag, 0);
    SetSelf(self, kSelf_confirmFlag, 1);
    return true;
}

void PopupKeyConfigReadKeys(CInstance* self, CInstance* other) {
    if (KeyReleased(self, other, kAnyKey) && Equals(Self(self, kSelf_confirmFlag), 0)) {
        if (!Capture(self)) return;
    }
    // Both answers read the keys bound before any change, and see the same release as the capture.
    const bool yes = ControlReleased(self, other, 4) && Equals(Self(self, kSelf_confirmFlag), 1);
    const bool no = ControlReleased(self, other, 5) && Equals(Self(self, kSelf_confirmFlag), 1);
    if (yes) {
        SetGlobalAt(kGlobal_control, RValue_TruncateInt32(SelfNumber(self, kSelf_input)), Self(self, kSelf_keyNum));
        Popup_Close(self, other);
    }
    if (no) Popup_Close(self, other);
}

} // namespace

void vtl_Object_obj_popup_keyConfig_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_popup_keyConfig_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_confirmFlag, 0);
    SetSelf(self, kSelf_closeFlag, 0);
    SetSelf(self, kSelf_key, "");
    SetSelf(self, kSelf_keyNum, 0);
    SetSelf(self, kSelf_errorFlag, 0);
}

void vtl_Object_obj_popup_keyConfig_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_keyConfig_Step_0", 1);
    Popup_Opening(self, other);
    frame.SetLine(2);
    if (Popup_IsOpen(self)) PopupKeyConfigReadKeys(self, other);
    frame.SetLine(3);
    Popup_Closing(self, other, "write");
}

void vtl_Object_obj_popup_keyConfig_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_popup_keyConfig_Draw_0", 1);
    if (!Popup_DrawBox(self, other, "Key Config Entry")) return;
    if (Equals(Self(self, kSelf_confirmFlag), 0)) {
        Builtin(self, other, CallSlot::draw_text, 200, 140,
                "Please enter the key that#you would like to use#for the button selected.");
        if (Equals(Self(self, kSelf_errorFlag), 1)) {
            Builtin(self, other, CallSlot::draw_text, 200, 280, "Error: Invalid key");
        }
        return;
    }
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    Builtin(self, other, CallSlot::draw_text, 320, 140, Self(self, kSelf_key));
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    Builtin(self, other, CallSlot::draw_text, 200, 160, "Is this OK?##Press SHOT for Yes#Press BOMB for No");
}
