// draw_text_outline (x, y, text[, outline colour]): the text with a one-pixel outline, black
// unless a colour is given; the main text in the caller's draw colour.
#include "Game_Code.h"
#include "scripts/Text_Outline.h"

using namespace game;

RValue& vtl_Script_draw_text_outline(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_draw_text_outline", 1);
    const Arguments argument(argc, args);
    DrawOutlined(self, other, argument, [&](const Local& x, const Local& y, bool) {
        Builtin(self, other, CallSlot::draw_text, x, y, argument[2]);
    });
    return Return(result, 0);
}
