// draw_text_outline_color (x, y, text, outline colour, four corner colours, alpha): the outline
// in one colour and the text with the four corner colours, all nine draws at the given alpha.
#include "Game_Code.h"
#include "scripts/Text_Outline.h"

using namespace game;

RValue& vtl_Script_draw_text_outline_color(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_draw_text_outline_color", 1);
    const Arguments argument(argc, args);
    DrawOutlined(self, other, argument, [&](const Local& x, const Local& y, bool outline) {
        if (outline) {
            const RValue& c1 = Self(self, kSelf_c1);
            Builtin(self, other, CallSlot::draw_text_colour, x, y, argument[2], c1, c1, c1, c1, argument[8]);
        } else {
            Builtin(self, other, CallSlot::draw_text_colour, x, y, argument[2], argument[4], argument[5], argument[6],
                    argument[7], argument[8]);
        }
    });
    return Return(result, 0);
}
