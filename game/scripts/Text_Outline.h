// The outline both outlined-text scripts draw: the caller's `c1` set to the outline colour (black
// unless a fourth argument gives one), the draw colour saved, eight copies of the text one pixel
// around the position in the outline colour, the draw colour put back, and the text itself on
// top, each copy drawn by the script's own text built-in.
#pragma once

#include "Game_Code.h"

namespace game {

struct OutlineOffset {
    double dx, dy;
};
// The eight neighbours, in drawing order.
constexpr OutlineOffset kOutlineOffsets[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// `draw(x, y, outline)` draws the text at (x, y) as an outline copy or as the text itself.
template <typename Draw>
void DrawOutlined(CInstance* self, CInstance* other, const Arguments& argument, Draw draw) {
    SetSelf(self, kSelf_c1, 0);
    const Local saved = Builtin(self, other, CallSlot::draw_get_colour);
    if (argument.Count() >= 4) SetSelf(self, kSelf_c1, argument[3]);
    Builtin(self, other, CallSlot::draw_set_colour, RValue_TruncateInt32(SelfNumber(self, kSelf_c1)));
    const Local x = Value(argument[0]), y = Value(argument[1]);
    for (const OutlineOffset& offset : kOutlineOffsets) draw(x + Local(offset.dx), y + Local(offset.dy), true);
    Builtin(self, other, CallSlot::draw_set_colour, saved);
    draw(x, y, false);
}

} // namespace game
