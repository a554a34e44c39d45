// The view variables (answered by the view code through its hooks) and the input variables
// of mouse device 0 and the keyboard.
#include "core/Support_Utf8.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Global_Tables.h"

namespace {

// Passes the view, mouse and keyboard variables on to the subsystems that own them, through the
// function pointers in the world's hooks. Nothing is stored here, and the hooks are looked up at
// each access, so they may be installed after the variables are registered. A read without a hook
// gives 0 or an empty string; a write without one is dropped but still reports success. The table
// at the end ties each script name to its accessors.
const GlobalVariableHooks& Hooks() {
    return World_Hooks().globals;
}

template <ViewVariable Which>
bool GetView(ZOObjectBase*, int32_t index, RValue& out) {
    // The index is handed on unclamped, so the hook must deal with one out of range; its result is
    // returned as this getter's own.
    if (Hooks().viewGet != nullptr) return Hooks().viewGet(Which, index, out);
    RValue_SetReal(out, 0);
    return true;
}

template <ViewVariable Which>
bool SetView(ZOObjectBase*, int32_t index, const RValue& value) {
    if (Hooks().viewSet != nullptr) return Hooks().viewSet(Which, index, value);
    return true;
}

template <double (*GlobalVariableHooks::*Hook)()>
bool GetPosition(ZOObjectBase*, int32_t, RValue& out) {
    // The parentheses around the member access are needed, because a call binds tighter than the
    // .* operator.
    RValue_SetReal(out, Hooks().*Hook != nullptr ? (Hooks().*Hook)() : 0.0);
    return true;
}

template <int32_t (*GlobalVariableHooks::*Hook)()>
bool GetInput(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, Hooks().*Hook != nullptr ? (Hooks().*Hook)() : 0);
    return true;
}

template <void (*GlobalVariableHooks::*Hook)(int32_t)>
bool SetInput(ZOObjectBase*, int32_t, const RValue& value) {
    // Converted before the hook is tested, so a value with no number is reported even when no hook
    // is installed.
    int32_t number = BuiltIn_Round(BuiltIn_Number(value));
    if (Hooks().*Hook != nullptr) (Hooks().*Hook)(number);
    return true;
}

// The last character as a one-character string: the UTF-8 form of its 16-bit code.
bool GetLastChar(ZOObjectBase*, int32_t, RValue& out) {
    uint16_t code = Hooks().lastChar != nullptr ? Hooks().lastChar() : 0;
    // A 16-bit code takes at most 3 bytes in UTF-8, so 8 leaves room for the terminator. Code 233
    // writes 0xC3 0xA9, moves the cursor to text[2] and ends the string there; code 0 writes
    // nothing and gives an empty string.
    char text[8] = {};
    char* cursor = text;
    if (code != 0) UTF8_Encode(&cursor, code);
    *cursor = '\0';
    RValue_SetString(out, text);
    return true;
}

// Only a string acts: its first byte (0 for an empty string) becomes the last character.
bool SetLastChar(ZOObjectBase*, int32_t, const RValue& value) {
    if ((value.kind & KIND_MASK) != VALUE_STRING) return true;
    const char* text = RValue_GetText(value);
    // The cast keeps bytes above 127 positive where char is signed: a first byte of 0xC3 gives
    // 195, not -61.
    int32_t first = text != nullptr ? static_cast<unsigned char>(text[0]) : 0;
    if (Hooks().setLastChar != nullptr) Hooks().setLastChar(first);
    return true;
}

bool GetKeyboardString(ZOObjectBase*, int32_t, RValue& out) {
    const char* text = Hooks().keyboardString != nullptr ? Hooks().keyboardString() : nullptr;
    // A missing hook and a hook that answers null both read as an empty string.
    RValue_SetString(out, text != nullptr ? text : "");
    return true;
}

bool SetKeyboardString(ZOObjectBase*, int32_t, const RValue& value) {
    const char* text = (value.kind & KIND_MASK) == VALUE_STRING ? RValue_GetText(value) : nullptr;
    // Any value that is not a string reaches the hook as null, so an installed hook must accept
    // null.
    if (Hooks().setKeyboardString != nullptr) Hooks().setKeyboardString(text);
    return true;
}

using V = ViewVariable;
using H = GlobalVariableHooks;

// Reading and writing use separate hooks, so one may be installed without the other.
const BuiltInVariableEntry kInputEntries[] = {
    {"view_enabled", &GetView<V::Enabled>, &SetView<V::Enabled>},
    {"view_current", &GetView<V::Current>, nullptr},
    {"view_visible", &GetView<V::Visible>, &SetView<V::Visible>},
    {"view_xview", &GetView<V::XView>, &SetView<V::XView>},
    {"view_yview", &GetView<V::YView>, &SetView<V::YView>},
    {"view_wview", &GetView<V::WView>, &SetView<V::WView>},
    {"view_hview", &GetView<V::HView>, &SetView<V::HView>},
    {"view_xport", &GetView<V::XPort>, &SetView<V::XPort>},
    {"view_yport", &GetView<V::YPort>, &SetView<V::YPort>},
    {"view_wport", &GetView<V::WPort>, &SetView<V::WPort>},
    {"view_hport", &GetView<V::HPort>, &SetView<V::HPort>},
    {"view_angle", &GetView<V::Angle>, &SetView<V::Angle>},
    {"view_hborder", &GetView<V::HBorder>, &SetView<V::HBorder>},
    {"view_vborder", &GetView<V::VBorder>, &SetView<V::VBorder>},
    {"view_hspeed", &GetView<V::HSpeed>, &SetView<V::HSpeed>},
    {"view_vspeed", &GetView<V::VSpeed>, &SetView<V::VSpeed>},
    {"view_object", &GetView<V::Object>, &SetView<V::Object>},
    {"view_surface_id", &GetView<V::SurfaceId>, &SetView<V::SurfaceId>},
    {"view_camera", &GetView<V::Camera>, &SetView<V::Camera>},
    {"mouse_x", &GetPosition<&H::mouseX>, nullptr},
    {"mouse_y", &GetPosition<&H::mouseY>, nullptr},
    {"mouse_button", &GetInput<&H::mouseButton>, &SetInput<&H::setMouseButton>},
    {"mouse_lastbutton", &GetInput<&H::mouseLastButton>, &SetInput<&H::setMouseLastButton>},
    {"keyboard_key", &GetInput<&H::key>, &SetInput<&H::setKey>},
    {"keyboard_lastkey", &GetInput<&H::lastKey>, &SetInput<&H::setLastKey>},
    {"keyboard_lastchar", &GetLastChar, &SetLastChar},
    {"keyboard_string", &GetKeyboardString, &SetKeyboardString},
};

} // namespace

BuiltInVariableTable VariableGlobal_InputTable() {
    return BuiltIn_Table(kInputEntries);
}
