// Most of these are one call into the window and display layer. Display-mode setters reset the
// device at once; display_reset, alternate sync and full screen reset it on the next frame.
#include "builtins/Builtin_Display.h"

#include "core/Function_Table.h"
#include "gfx/GR_Shader.h"

#include "core/Console_Output.h"
#include "core/Function_Args.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Shader.h"
#include "gfx/Window_Helpers.h"
#include "gfx/Window_Main.h"
#include "world/Step_Main.h"

#include <algorithm>

namespace {

// The value written to g_Display.resizeCountdown by display_reset and by the alternate sync
// setter.
constexpr int32_t kResetNextFrame = 1;

// Script settings kept for the run: off and full level at the start. The level keeps its value
// while the switch is off, and the accessors at the end of the file hand both to the vector sprite
// drawing.
bool s_swfAntialias = false;
float s_swfLevel = 1.0f;

void DisplaySetNumber(RValue& result, double value) {
    RValue_SetReal(result, value);
}

// The query is a template argument, so each getter becomes its own routine with the built-in
// signature and reads no arguments. A 32-bit integer fits a double exactly.
template <int32_t (*Query)()>
BUILTIN_ROUTINE(F_Number) {
    DisplaySetNumber(result, Query());
}

// A whole-number constant (an int parameter: clang refuses floating-point template arguments).
template <int Value>
BUILTIN_ROUTINE(F_Constant) {
    DisplaySetNumber(result, Value);
}

// Accepts a call and does nothing: the arguments are not read and the result stays as the caller
// prepared it.
BUILTIN_ROUTINE(F_DisplayNothing) {}

// A mode change with only the given fields (0 for the rest), then a device reset at once.
void SetMode(RValue& result, int32_t width, int32_t height, int32_t frequency, int32_t depth) {
    // The result tells whether the mode change succeeded, but the device reset below runs either
    // way.
    DisplaySetNumber(result, Display_SetMode(width, height, frequency, depth) ? 1 : 0);
    GR_Display_Reset();
}

BUILTIN_ROUTINE(F_DisplaySetSize) {
    SetMode(result, ZOGetInt32(args, 0), ZOGetInt32(args, 1), 0, 0);
}
BUILTIN_ROUTINE(F_DisplaySetColourDepth) {
    SetMode(result, 0, 0, 0, ZOGetInt32(args, 0));
}
// The frequency is the third field, so width, height and depth are passed as 0.
BUILTIN_ROUTINE(F_DisplaySetFrequency) {
    SetMode(result, 0, 0, ZOGetInt32(args, 0), 0);
}
BUILTIN_ROUTINE(F_DisplaySetAll) {
    SetMode(result, ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2), ZOGetInt32(args, 3));
}
// Takes the same four numbers in the same order as display_set_all, but only reports 1 or 0; no
// device reset follows.
BUILTIN_ROUTINE(F_DisplayTestAll) {
    DisplaySetNumber(
        result,
        Display_TestMode(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2), ZOGetInt32(args, 3)) ? 1 : 0);
}

BUILTIN_ROUTINE(F_DisplayReset) {
    // Only the low 8 bits of the level are used, so 258 counts as 2 and -1 as 255.
    Display_SetAntialias(ZOGetInt32(args, 0) & 0xFF);
    Display_SetVSync(ZOGetBool(args, 1));
    // Set after both settings are stored, so a single reset serves the two of them.
    g_Display.resizeCountdown = kResetNextFrame;
}

BUILTIN_ROUTINE(F_DisplayMouseSet) {
    Display_MouseSet(ZOGetInt32(args, 0), ZOGetInt32(args, 1));
}

BUILTIN_ROUTINE(F_GetVertexBufferMethod) {
    DisplaySetNumber(result, GR_Batch_GetMethod());
}
BUILTIN_ROUTINE(F_SetVertexBufferMethod) {
    // Vertices already batched have to go out under the method they were collected for, so the
    // flush comes before any switch. It also happens when the new method is refused below.
    GR_Batch_Flush();
    const int32_t method = ZOGetInt32(args, 0);
    // Both ends of the range are included; a number outside it is ignored and the current method
    // stays.
    if (method >= kBatchMethodShared && method <= kBatchMethodNoBuffer) GR_Batch_SetMethod(method);
}

BUILTIN_ROUTINE(F_GetAlternateSync) {
    DisplaySetNumber(result, g_Display.manualVerticalSync ? 1 : 0);
}
// The result is 0 and not the former setting. The new value is stored first and the countdown then
// brings the reset that applies it.
BUILTIN_ROUTINE(F_SetAlternateSync) {
    DisplaySetNumber(result, 0);
    g_Display.manualVerticalSync = ZOGetBool(args, 0);
    g_Display.resizeCountdown = kResetNextFrame;
}

// The argument is ignored; the script simply gets 0.
BUILTIN_ROUTINE(F_SetUiVisibility) {
    DisplaySetNumber(result, 0);
}

BUILTIN_ROUTINE(F_EnableDrawEvent) {
    Step_SetAutomaticDraw(ZOGetBool(args, 0));
}
BUILTIN_ROUTINE(F_EnableSwfAa) {
    s_swfAntialias = ZOGetBool(args, 0);
}
BUILTIN_ROUTINE(F_SetSwfAaLevel) {
    // The level is held between 0 and 1: 1.7 is stored as 1, -0.2 as 0, and 0.25 stays.
    s_swfLevel = std::clamp(ZOGetFloat(args, 0), 0.0f, 1.0f);
}
BUILTIN_ROUTINE(F_GetSwfAaLevel) {
    // The level is kept in single precision, so 0.1 reads back as about 0.1000000015, while 0.25
    // comes back exactly. Scripts should not compare it for equality.
    DisplaySetNumber(result, s_swfLevel);
}

BUILTIN_ROUTINE(F_SetFullscreen) {
    Window_SetFullscreen(ZOGetBool(args, 0));
}
BUILTIN_ROUTINE(F_GetFullscreen) {
    DisplaySetNumber(result, Window_GetFullscreen() ? 1 : 0);
}

BUILTIN_ROUTINE(F_DisplaySetCaption) {
    // Only a text value becomes the caption: a number or a missing argument gives an empty one
    // instead of being converted. The kind is masked because the field can hold bits besides the
    // type.
    const char* text = argc > 0 && (args[0].kind & KIND_MASK) == VALUE_STRING ? ZOGetString(args, 0) : "";
    Window_SetCaption(text != nullptr ? text : "");
}
BUILTIN_ROUTINE(F_GetCaption) {
    RValue_SetString(result, Window_GetCaption());
}

BUILTIN_ROUTINE(F_DisplaySetCursor) {
    Window_SetCursor(ZOGetInt32(args, 0));
}
BUILTIN_ROUTINE(F_DisplaySetColour) {
    Window_SetColour(ZOGetUint32(args, 0));
}
BUILTIN_ROUTINE(F_DisplayGetColour) {
    // Only the low 24 bits are reported, so a stored 0xFF112233 reads as 0x112233.
    DisplaySetNumber(result, Window_GetColour() & 0xFFFFFFu);
}

// The setter is a template argument, as with the number getters. The result is not written, so
// these calls leave it as the caller prepared it.
template <void (*Set)(int32_t)>
BUILTIN_ROUTINE(F_SetInt) {
    Set(ZOGetInt32(args, 0));
}
template <void (*Set)(int32_t, int32_t)>
BUILTIN_ROUTINE(F_SetTwoInts) {
    Set(ZOGetInt32(args, 0), ZOGetInt32(args, 1));
}

BUILTIN_ROUTINE(F_SetRectangle) {
    Window_SetRectangle(ZOGetInt32(args, 0), ZOGetInt32(args, 1), ZOGetInt32(args, 2), ZOGetInt32(args, 3));
}

// Centres the window's outer rectangle on the display (the client size when the frame is not known).
BUILTIN_ROUTINE(F_Center) {
    // Width and height fall back to the client size separately, and where that happens no frame is
    // counted on that axis.
    const int32_t width = g_Display.outerWidth > 0 ? g_Display.outerWidth : Window_GetWidth();
    const int32_t height = g_Display.outerHeight > 0 ? g_Display.outerHeight : Window_GetHeight();
    // The side borders are taken as equal and the bottom border as wide as a side; what is left of
    // the height lies above the client area. An outer size of 816 by 639 around a client of 800 by
    // 600 gives 8 and 31.
    const int32_t frameX = (width - Window_GetWidth()) / 2, frameY = height - Window_GetHeight() - frameX;
    // The outer rectangle is centred, then the frame is added to get the client area's corner.
    // With the 816 by 639 window on a 1920 by 1080 display this gives 552 + 8 = 560 and 220 + 31 =
    // 251.
    Window_SetPosition((Display_GetWidth() - width) / 2 + frameX, (Display_GetHeight() - height) / 2 + frameY);
}

BUILTIN_ROUTINE(F_GetVisibleRects) {
    const std::vector<double> values =
        Window_GetVisibleRects(ZOGetReal(args, 0), ZOGetReal(args, 1), ZOGetReal(args, 2), ZOGetReal(args, 3));
    // The old value has to be released before the array overwrites it, or what it held would be
    // lost.
    RValue_Free(result);
    result = make_array();
    if (result.arr == nullptr) return;
    // The result value is made the owner of the new array before the elements are stored.
    result.arr->owner = &result;
    // Filled from the last index down, so the first store already asks for the full length. The
    // test before the decrement keeps the unsigned index from wrapping, and an empty list stores
    // nothing.
    for (size_t i = values.size(); i-- > 0;) RefArray_SetValue(result, make_real(values[i]), static_cast<int32_t>(i));
}

BUILTIN_ROUTINE(F_ViewMouseGetX) {
    DisplaySetNumber(result, Window_ViewMouseGetX(ZOGetInt32(args, 0)));
}
BUILTIN_ROUTINE(F_ViewMouseGetY) {
    DisplaySetNumber(result, Window_ViewMouseGetY(ZOGetInt32(args, 0)));
}
// The view number is fixed at 0 and the script's arguments are not read.
BUILTIN_ROUTINE(F_ViewsMouseGetX) {
    DisplaySetNumber(result, Window_ViewsMouseGetX(0));
}
BUILTIN_ROUTINE(F_ViewsMouseGetY) {
    DisplaySetNumber(result, Window_ViewsMouseGetY(0));
}

// A fixed answer written as a function so that it fits the number getter template, like the one
// below.
int32_t DisplayOrientation() {
    return 0;
}
int32_t WindowVisible() {
    return 1;
}

// Where a name has a color and a colour spelling, both rows must point to the same routine.
// Several window_set_ names are accepted without effect, and their getters report fixed values.
const BuiltinImpl kDisplayBuiltins[] = {
    {"display_get_width", F_Number<Display_GetWidth>},
    {"display_get_height", F_Number<Display_GetHeight>},
    {"display_get_colordepth", F_Number<Display_GetColourDepth>},
    {"display_get_frequency", F_Number<Display_GetFrequency>},
    {"display_get_orientation", F_Number<DisplayOrientation>},
    {"display_set_size", F_DisplaySetSize},
    {"display_set_colordepth", F_DisplaySetColourDepth},
    {"display_set_frequency", F_DisplaySetFrequency},
    {"display_set_all", F_DisplaySetAll},
    {"display_test_all", F_DisplayTestAll},
    {"display_reset", F_DisplayReset},
    {"display_mouse_get_x", F_Number<Display_MouseGetX>},
    {"display_mouse_get_y", F_Number<Display_MouseGetY>},
    {"display_mouse_set", F_DisplayMouseSet},
    {"display_get_windows_vertex_buffer_method", F_GetVertexBufferMethod},
    {"display_set_windows_vertex_buffer_method", F_SetVertexBufferMethod},
    {"display_get_windows_alternate_sync", F_GetAlternateSync},
    {"display_set_windows_alternate_sync", F_SetAlternateSync},
    {"display_set_ui_visibility", F_SetUiVisibility},
    {"draw_enable_drawevent", F_EnableDrawEvent},
    {"draw_enable_swf_aa", F_EnableSwfAa},
    {"draw_set_swf_aa_level", F_SetSwfAaLevel},
    {"draw_get_swf_aa_level", F_GetSwfAaLevel},
    {"window_set_fullscreen", F_SetFullscreen},
    {"window_get_fullscreen", F_GetFullscreen},
    {"window_get_visible", F_Number<WindowVisible>},
    {"window_set_visible", F_DisplayNothing},
    {"window_set_showborder", F_DisplayNothing},
    {"window_set_showicons", F_DisplayNothing},
    {"window_set_stayontop", F_DisplayNothing},
    {"window_set_sizeable", F_DisplayNothing},
    {"window_get_showborder", F_Constant<0>},
    {"window_get_showicons", F_Constant<0>},
    {"window_get_stayontop", F_Constant<0>},
    {"window_get_sizeable", F_Constant<0>},
    {"window_set_caption", F_DisplaySetCaption},
    {"window_get_caption", F_GetCaption},
    {"window_set_cursor", F_DisplaySetCursor},
    {"window_get_cursor", F_Number<Window_GetCursor>},
    {"window_set_color", F_DisplaySetColour},
    {"window_set_colour", F_DisplaySetColour},
    {"window_get_color", F_DisplayGetColour},
    {"window_get_colour", F_DisplayGetColour},
    {"window_set_min_width", F_SetInt<Window_SetMinWidth>},
    {"window_set_max_width", F_SetInt<Window_SetMaxWidth>},
    {"window_set_min_height", F_SetInt<Window_SetMinHeight>},
    {"window_set_max_height", F_SetInt<Window_SetMaxHeight>},
    {"window_set_position", F_SetTwoInts<Window_SetPosition>},
    {"window_set_size", F_SetTwoInts<Window_SetSize>},
    {"window_set_rectangle", F_SetRectangle},
    {"window_center", F_Center},
    {"window_default", F_DisplayNothing},
    {"window_get_x", F_Number<Window_GetX>},
    {"window_get_y", F_Number<Window_GetY>},
    {"window_get_width", F_Number<Window_GetWidth>},
    {"window_get_height", F_Number<Window_GetHeight>},
    {"window_get_visible_rects", F_GetVisibleRects},
    {"window_mouse_get_x", F_Number<Window_MouseGetX>},
    {"window_mouse_get_y", F_Number<Window_MouseGetY>},
    {"window_mouse_set", F_SetTwoInts<Window_MouseSet>},
    {"window_view_mouse_get_x", F_ViewMouseGetX},
    {"window_view_mouse_get_y", F_ViewMouseGetY},
    {"window_views_mouse_get_x", F_ViewsMouseGetX},
    {"window_views_mouse_get_y", F_ViewsMouseGetY},
    {"window_view_mouse_set", F_DisplayNothing},
    {"window_views_mouse_set", F_DisplayNothing},
};

} // namespace

BuiltinImplList Display_Builtins() {
    return MakeBuiltinImplList(kDisplayBuiltins);
}

bool Display_SwfAntialias() {
    return s_swfAntialias;
}
float Display_SwfAntialiasLevel() {
    return s_swfLevel;
}

// Gives a snapshot by value: a later change of the switch, level or shader shows only in the next
// call. The level is filled in even when antialiasing is off.
Vector_DrawOptions Display_VectorDrawOptions() {
    Vector_DrawOptions options;
    options.antialias = s_swfAntialias;
    options.level = s_swfLevel;
    // Under a game's shader every fill is drawn textured, so the shader always samples a texture.
    options.shader = Shader_Wanted() != nullptr;
    return options;
}
