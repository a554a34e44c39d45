// count_colliding (object, half width, half height): how many instances of the object touch the
// rectangle of that half size around the calling instance, the caller never counted. The walk
// over the instances uses the caller's `i`, and the number of instances is read again before
// every pass.
#include "Game_Code.h"

using namespace game;

RValue& vtl_Script_count_colliding(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_count_colliding", 1);
    const Arguments argument(argc, args);
    const int32_t object = RValue_TruncateInt32(argument.Number(0));
    double count = 0;
    SetSelf(self, kSelf_i, 0);
    while (Below(Self(self, kSelf_i), Number(Builtin(self, other, CallSlot::instance_number, object)))) {
        const Local x(self->x), y(self->y), halfWidth = Value(argument[1]), halfHeight = Value(argument[2]);
        const Local found = Builtin(self, other, CallSlot::instance_find, object, Self(self, kSelf_i));
        const Local hit = Builtin(self, other, CallSlot::collision_rectangle, x - halfWidth, y - halfHeight,
                                  x + halfWidth, y + halfHeight, found, 0, 1);
        if (IsTrue(hit)) count += 1;
        SetSelf(self, kSelf_i, Value(Self(self, kSelf_i)) + Local(1.0));
    }
    return Return(result, count);
}
