// createPoints (points, powers, lifePiece, bombPiece, spread): drops point and power items
// around the caller, each at an offset from -spread up to spread on both axes (the y offset is
// drawn first, then the x offset, then the item is made and its Create event draws its own
// numbers), then a life piece and a bomb piece exactly at the caller when their flags are 1.
// Counts with the caller's `i`. Returns 0.
#include "Game_Code.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

void DropItems(CInstance* self, CInstance* other, int32_t object, const RValue& count, double low, double high) {
    SetSelf(self, kSelf_i, 0);
    while (Below(Self(self, kSelf_i), Number(count))) {
        const double dy = Direct_random_range(low, high);
        const double dx = Direct_random_range(low, high);
        Builtin(self, other, CallSlot::instance_create, self->x + dx, self->y + dy, object);
        SetSelf(self, kSelf_i, Value(Self(self, kSelf_i)) + Local(1.0));
    }
}

} // namespace

RValue& vtl_Script_createPoints(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_createPoints", 1);
    const Arguments argument(argc, args);
    const double low = -argument.Number(4);
    const double high = argument.Number(4);
    DropItems(self, other, kObject_obj_item_point, argument[0], low, high);
    DropItems(self, other, kObject_obj_item_power, argument[1], low, high);
    if (Equals(argument[2], 1))
        Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_item_lifePiece);
    if (Equals(argument[3], 1))
        Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_item_bombPiece);
    return Return(result, 0);
}
