// Text and font built-ins: the draw font and alignments, measuring, and the draw_text family.
//
// The draw_text built-ins take any value and draw its text form (integral numbers without
// decimals, others with two); the measuring built-ins take strings only. The layout (line breaks
// at "#" in version-1 games and at CR/LF, wrapping, alignment) is the text drawing code's; it
// never changes the texts it is given, so script strings stay as they are.
#include "builtins/Builtin_Direct_Draw.h"
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"

#include "core/Function_Table.h"
#include "core/String_Support.h"
#include "core/Value_Text.h"
#include "gfx/GR_Text.h"

namespace {

// The text form of a draw_text value, in a buffer of its own for the length of one call.
class DrawnText {
public:
    explicit DrawnText(const RValue* value) {
        TextBuffer_Init(m_buffer, 1024);
        if (value != nullptr) RValue_AppendText(m_buffer, *value);
    }
    ~DrawnText() { TextBuffer_Free(m_buffer); }
    DrawnText(const DrawnText&) = delete;
    DrawnText& operator=(const DrawnText&) = delete;
    const char* Text() const { return m_buffer.start; }

private:
    TextBuffer m_buffer{};
};

BUILTIN_ROUTINE(F_DrawSetFont) {
    Direct_draw_set_font(DrawArgs(argc, args).Int(0));
}
BUILTIN_ROUTINE(F_DrawSetHAlign) {
    Direct_draw_set_halign(DrawArgs(argc, args).Int(0));
}
BUILTIN_ROUTINE(F_DrawSetVAlign) {
    Direct_draw_set_valign(DrawArgs(argc, args).Int(0));
}

// string_width(_ext) and string_height(_ext): separation and width limit -1 unless given.
template <bool Height, bool Ext>
BUILTIN_ROUTINE(F_StringMeasure) {
    const DrawArgs a(argc, args);
    const char* text = a.Text(0);
    const int32_t separation = Ext ? a.Int(1) : -1;
    const int32_t width = Ext ? a.Int(2) : -1;
    RValue_SetReal(result, Height ? Text_Height(text, separation, width) : Text_Width(text, width));
}

// The draw_text family: x, y, the value, then separation and width limit (ext), x scale, y
// scale and angle (transformed), four colours and an alpha (colour).
template <bool Ext, bool Transformed, bool Colour>
BUILTIN_ROUTINE(F_DrawText) {
    const DrawArgs a(argc, args);
    const DrawnText text(a.Value(2));
    int index = 3;
    const int sepIndex = Ext ? index : -1;
    if (Ext) index += 2;
    const int scaleIndex = Transformed ? index : -1;
    if (Transformed) index += 3;
    const int colourIndex = Colour ? index : -1;
    if (Colour) index += 5;
    // Read last first (only the order of argument errors depends on it).
    float alpha = 0.0f;
    uint32_t colours[4] = {};
    if (Colour) {
        alpha = a.Float(colourIndex + 4);
        for (int i = 3; i >= 0; --i) colours[i] = a.Colour(colourIndex + i);
    }
    float angle = 0.0f, yscale = 1.0f, xscale = 1.0f;
    if (Transformed) {
        angle = a.Float(scaleIndex + 2);
        yscale = a.Float(scaleIndex + 1);
        xscale = a.Float(scaleIndex);
    }
    int32_t width = -1, separation = -1;
    if (Ext) {
        width = a.Int(sepIndex + 1);
        separation = a.Int(sepIndex);
    }
    const float y = a.Float(1);
    const float x = a.Float(0);
    if (Colour && Transformed)
        Text_DrawTransformedColour(x, y, text.Text(), separation, width, xscale, yscale, angle, colours[0], colours[1],
                                   colours[2], colours[3], alpha);
    else if (Colour)
        Text_DrawColour(x, y, text.Text(), separation, width, colours[0], colours[1], colours[2], colours[3], alpha);
    else if (Transformed)
        Text_DrawTransformed(x, y, text.Text(), separation, width, xscale, yscale, angle);
    else
        Text_Draw(x, y, text.Text(), separation, width);
}

const BuiltinImpl kTextBuiltins[] = {
    {"draw_set_font", F_DrawSetFont},
    {"draw_set_halign", F_DrawSetHAlign},
    {"draw_set_valign", F_DrawSetVAlign},
    {"string_width", F_StringMeasure<false, false>},
    {"string_height", F_StringMeasure<true, false>},
    {"string_width_ext", F_StringMeasure<false, true>},
    {"string_height_ext", F_StringMeasure<true, true>},
    {"draw_text", F_DrawText<false, false, false>},
    {"draw_text_ext", F_DrawText<true, false, false>},
    {"draw_text_transformed", F_DrawText<false, true, false>},
    {"draw_text_ext_transformed", F_DrawText<true, true, false>},
    {"draw_text_color", F_DrawText<false, false, true>},
    {"draw_text_colour", F_DrawText<false, false, true>},
    {"draw_text_transformed_color", F_DrawText<false, true, true>},
    {"draw_text_transformed_colour", F_DrawText<false, true, true>},
    {"draw_text_ext_color", F_DrawText<true, false, true>},
    {"draw_text_ext_colour", F_DrawText<true, false, true>},
    {"draw_text_ext_transformed_color", F_DrawText<true, true, true>},
    {"draw_text_ext_transformed_colour", F_DrawText<true, true, true>},
};

} // namespace

void Direct_draw_set_font(int32_t font) {
    Text_SetFont(font);
}
void Direct_draw_set_halign(int32_t align) {
    Text_SetHAlign(align);
}
void Direct_draw_set_valign(int32_t align) {
    Text_SetVAlign(align);
}

BuiltinImplList Text_Builtins() {
    return MakeBuiltinImplList(kTextBuiltins);
}
