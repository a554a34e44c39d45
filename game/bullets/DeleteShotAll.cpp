// DeleteShotAll (flag): clears the field at the end of an attack. Flag 0 turns every enemy
// bullet and laser into a cancel item (the same instance, its id and place kept, the item's
// Create event run) and removes every familiar; flag 1 removes bullets, familiars and enemies
// (the calling attack included) with the cancel burst. Any other flag does nothing. Returns 0.
#include "Game_Code.h"
#include "Game_Colours.h"

using namespace game;

namespace {

// Acting as every instance of `object`: the cancel burst in `colour` (the bullet's own colour
// when `ownColour`), then its destruction.
void BurstAndDestroy(CInstance* self, CInstance* other, int32_t object, bool ownColour) {
    for (WithBlock with(self, other, object); with.Running(); with.Next()) {
        const Local colour = ownColour ? Script(vtl_Script_bc_transform, self, other, self->image_index)
                                       : Local(static_cast<double>(kColourWhite));
        Script(vtl_Script_effect_delete, self, other, self->x, self->y, colour, 6);
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

} // namespace

RValue& vtl_Script_DeleteShotAll(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_DeleteShotAll", 1);
    const Arguments argument(argc, args);
    if (Equals(argument[0], 0)) {
        for (WithBlock with(self, other, kObject_bullet_parent); with.Running(); with.Next()) {
            Builtin(self, other, CallSlot::instance_change, kObject_obj_item_cancel, 1);
        }
        for (WithBlock with(self, other, kObject_familiar_parent); with.Running(); with.Next()) {
            Builtin(self, other, CallSlot::instance_destroy);
        }
    }
    if (Equals(argument[0], 1)) {
        BurstAndDestroy(self, other, kObject_bullet_parent, true);
        BurstAndDestroy(self, other, kObject_familiar_parent, false);
        BurstAndDestroy(self, other, kObject_enemy_parent, false);
    }
    return Return(result, 0);
}
