// What the eight collectible items share: their Create values, their motion (thrown up, falling
// at most 2.5 pixels a step, flying to the player at 10 pixels a step once the player is at or
// above the collection line y 160), their removal far below the field, and the frame of their
// collection. The items differ only in the values of ItemKind and in what collecting them does.
#pragma once

#include "Game_Code.h"

namespace game {

struct ItemKind {
    // Vertical speed given at creation (negative is up); the drifting item keeps its own motion.
    double launchSpeed;
    // Added to `vspeed` every step it falls; 0 for the drifting item, which never falls.
    double fallStep;
    // The sound played at creation, or -1.
    int32_t sound;
    // Counts its unpaused steps and flies to the player from the 15th on, wherever it is.
    bool homesAfterDelay;
    // Drifts at 0.5 pixels a step in a random direction instead of being thrown up.
    bool drifts;
};

void Item_Create(CInstance* self, CInstance* other, const ItemKind& kind);
void Item_Step(CInstance* self, CInstance* other, const ItemKind& kind);
// Outside Room: removed once below y 640; items above or beside the room come back.
void Item_OutsideRoom(CInstance* self, CInstance* other);
// The collision with the collection box: nothing while paused; else the collect sound, the
// item's own effect, and the item is gone.
void Item_Collect(CInstance* self, CInstance* other, void (*effect)(CInstance* self, CInstance* other));

// Shared by the effects.
void Item_AddScore(CInstance* self, double points);
void Item_AddGlobal(GlobalSlot slot, double amount);
// Shows a floating number (obj_text_point or obj_text_piv) at the item, holding `number`.
void Item_ShowNumber(CInstance* self, CInstance* other, int32_t textObject, const Local& number);
// One bomb piece towards the next bomb: three make a bomb (with its sound).
void Item_AddBombPiece(CInstance* self, CInstance* other);

} // namespace game
