// The state these built-ins set lives in the graphics back end; nothing is kept here. Script
// colours are 0x00BBGGRR numbers; channel getters use signed division and remainder, so a
// negative colour gives negative channels as the processor's arithmetic does.
#include "builtins/Builtin_Colour.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Target.h"
#include "gfx/Window_Helpers.h"
#include "render/View_Main.h"

#include <cmath>
#include <vector>

namespace {

void SetNumber(RValue& result, double value) {
    RValue_SetReal(result, value);
}

BUILTIN_ROUTINE(F_SetColour) {
    GR_Draw_SetColour(static_cast<uint32_t>(ZOGetInt32(args, 0)));
}
BUILTIN_ROUTINE(F_SetAlpha) {
    GR_Draw_SetAlpha(ZOGetFloat(args, 0));
}
// The top byte of the stored draw colour is masked off, so scripts get back a plain 0x00BBGGRR
// number.
BUILTIN_ROUTINE(F_GetColour) {
    SetNumber(result, GR_Draw_GetColour() & 0xFFFFFFu);
}
// Alpha is held as a byte, so it reads back in steps of 1/255: a byte of 128 gives about 0.502,
// and a script should not expect exactly the fraction it set.
BUILTIN_ROUTINE(F_GetAlpha) {
    SetNumber(result, static_cast<float>(GR_Draw_GetAlphaByte()) / 255.0f);
}

BUILTIN_ROUTINE(F_MakeColour) {
    const uint32_t red = static_cast<uint32_t>(ZOGetInt32(args, 0));
    const uint32_t green = static_cast<uint32_t>(ZOGetInt32(args, 1));
    const uint32_t blue = static_cast<uint32_t>(ZOGetInt32(args, 2));
    // The parts are added without clamping, so a red of 256 carries over into green as 1. For
    // (255, 128, 0) the sum is 255 + 32768 = 33023. Unsigned arithmetic lets oversized parts wrap
    // instead of overflowing, and the final cast can make such a result negative.
    SetNumber(result, static_cast<int32_t>(red + green * 256u + blue * 65536u));
}

BUILTIN_ROUTINE(F_MakeColourHsv) {
    GR_Triple hsv{};
    // Each part keeps its low 8 bits: 256 becomes 0 and -1 becomes 255. The order of the bytes is
    // the one F_HsvByte reads back.
    for (int i = 0; i < 3; ++i) hsv.byte[i] = static_cast<uint8_t>(ZOGetInt32(args, i));
    SetNumber(result, GR_MakeColourHSV(hsv));
}

// Channel n: (colour / 256^n) % 256 in signed 32-bit arithmetic.
template <int Shift>
BUILTIN_ROUTINE(F_Channel) {
    const int32_t colour = ZOGetInt32(args, 0);
    // For colour 33023 with Shift 8, 33023 / 256 is 128, and 128 % 256 leaves 128. Division rounds
    // towards zero, so colour -1 gives 0 here, where a right shift would give -1; replacing it
    // with shifts and masks would change what scripts see.
    SetNumber(result, (colour / (1 << Shift)) % 256);
}

// Converts the whole colour and picks one byte: 0 for hue, 1 for saturation, 2 for value.
template <int Byte>
BUILTIN_ROUTINE(F_HsvByte) {
    SetNumber(result, GR_Colour_GetHSV(static_cast<uint32_t>(ZOGetInt32(args, 0))).byte[Byte]);
}

BUILTIN_ROUTINE(F_MergeColour) {
    SetNumber(result, GR_MergeColour(static_cast<uint32_t>(ZOGetInt32(args, 0)),
                                     static_cast<uint32_t>(ZOGetInt32(args, 1)), ZOGetFloat(args, 2)));
}

BUILTIN_ROUTINE(F_SetBlendMode) {
    GR_SetBlendMode(ZOGetInt32(args, 0));
}
BUILTIN_ROUTINE(F_SetBlendModeExt) {
    GR_SetBlendModeExt(ZOGetInt32(args, 0), ZOGetInt32(args, 1));
}
BUILTIN_ROUTINE(F_SetColourWriteEnable) {
    GR_SetColourWriteEnable(ZOGetBool(args, 0), ZOGetBool(args, 1), ZOGetBool(args, 2), ZOGetBool(args, 3));
}

BUILTIN_ROUTINE(F_SetAlphaTest) {
    const bool on = ZOGetBool(args, 0);
    // Without a graphics device the call has no effect; the state record is left as it was.
    if (g_Display.device != nullptr) g_GPUState.SetRenderState(kGPUAlphaTestEnable, on ? 1 : 0);
}
BUILTIN_ROUTINE(F_GetAlphaTest) {
    SetNumber(result, g_GPUState.GetRenderState(kGPUAlphaTestEnable) != 0 ? 1 : 0);
}
BUILTIN_ROUTINE(F_SetAlphaTestRef) {
    g_GPUState.SetRenderState(kGPUAlphaTestRef, ZOGetInt32(args, 0));
}
BUILTIN_ROUTINE(F_GetAlphaTestRef) {
    // The stored integer is returned as unsigned, so a stored -1 would read as 4294967295.
    SetNumber(result, static_cast<uint32_t>(g_GPUState.GetRenderState(kGPUAlphaTestRef)));
}

BUILTIN_ROUTINE(F_Clear) {
    // The script's top byte is dropped and alpha forced to 255, so clearing with colour 255 passes
    // 0xFF0000FF.
    GR_Draw_Clear(0xFF000000u | (static_cast<uint32_t>(ZOGetInt32(args, 0)) & 0xFFFFFFu));
}
BUILTIN_ROUTINE(F_ClearAlpha) {
    const float alpha = ZOGetFloat(args, 1);
    // Clamping comes before the cast because converting a float outside the target's range to an
    // unsigned integer is undefined. The product is truncated, not rounded: 0.5 gives 127.5 and so
    // the byte 127.
    const uint32_t byte = alpha > 1.0f ? 255u : (alpha < 0.0f ? 0u : static_cast<uint32_t>(alpha * 255.0f));
    GR_Draw_Clear(byte << 24 | (static_cast<uint32_t>(ZOGetInt32(args, 0)) & 0xFFFFFFu));
}

// The pixel under a room point of the view being drawn, 0xAABBGGRR.
uint32_t PixelAt(float x, float y) {
    int32_t wx = 0, wy = 0;
    // Scripts give room coordinates while the screen is read in window pixels, so the point is
    // first mapped through the current view.
    GR_RoomToWindow(View_Current(), x, y, &wx, &wy);
    return GR_ScreenGetPixel(wx, wy);
}

BUILTIN_ROUTINE(F_GetPixelExt) {
    // The alpha byte stays in the number. As the pixel is unsigned, an opaque red reads as
    // 4278190335 and not as a negative value.
    SetNumber(result, PixelAt(ZOGetFloat(args, 0), ZOGetFloat(args, 1)));
}
BUILTIN_ROUTINE(F_GetPixel) {
    SetNumber(result, PixelAt(ZOGetFloat(args, 0), ZOGetFloat(args, 1)) & 0xFFFFFFu);
}

// Both spellings of a name share one routine. The shifts 0, 8 and 16 given to F_Channel undo the
// factors 1, 256 and 65536 of F_MakeColour and must stay in step with them.
const BuiltinImpl kColourBuiltins[] = {
    {"draw_set_color", F_SetColour},
    {"draw_set_colour", F_SetColour},
    {"draw_set_alpha", F_SetAlpha},
    {"draw_get_color", F_GetColour},
    {"draw_get_colour", F_GetColour},
    {"draw_get_alpha", F_GetAlpha},
    {"make_color", F_MakeColour},
    {"make_colour", F_MakeColour},
    {"make_color_rgb", F_MakeColour},
    {"make_colour_rgb", F_MakeColour},
    {"make_color_hsv", F_MakeColourHsv},
    {"make_colour_hsv", F_MakeColourHsv},
    {"color_get_red", F_Channel<0>},
    {"colour_get_red", F_Channel<0>},
    {"color_get_green", F_Channel<8>},
    {"colour_get_green", F_Channel<8>},
    {"color_get_blue", F_Channel<16>},
    {"colour_get_blue", F_Channel<16>},
    {"color_get_hue", F_HsvByte<0>},
    {"colour_get_hue", F_HsvByte<0>},
    {"color_get_saturation", F_HsvByte<1>},
    {"colour_get_saturation", F_HsvByte<1>},
    {"color_get_value", F_HsvByte<2>},
    {"colour_get_value", F_HsvByte<2>},
    {"merge_color", F_MergeColour},
    {"merge_colour", F_MergeColour},
    {"draw_set_blend_mode", F_SetBlendMode},
    {"draw_set_blend_mode_ext", F_SetBlendModeExt},
    {"draw_set_color_write_enable", F_SetColourWriteEnable},
    {"draw_set_colour_write_enable", F_SetColourWriteEnable},
    {"draw_set_alpha_test", F_SetAlphaTest},
    {"draw_get_alpha_test", F_GetAlphaTest},
    {"draw_set_alpha_test_ref_value", F_SetAlphaTestRef},
    {"draw_get_alpha_test_ref_value", F_GetAlphaTestRef},
    {"draw_clear", F_Clear},
    {"draw_clear_alpha", F_ClearAlpha},
    {"draw_getpixel", F_GetPixel},
    {"draw_getpixel_ext", F_GetPixelExt},
};

} // namespace

BuiltinImplList Colour_Builtins() {
    return MakeBuiltinImplList(kColourBuiltins);
}

// Makes the same back-end call as F_SetBlendMode, without building an argument array or a result.
void Direct_draw_set_blend_mode(int32_t mode) {
    GR_SetBlendMode(mode);
}

// Lets a caller check that the table entry still leads to F_SetBlendMode before taking the direct
// entry; if another routine sits there, the direct call would bypass it.
bool Direct_draw_set_blend_mode_Serves(int32_t id) {
    return Function_Runs(id, F_SetBlendMode);
}
