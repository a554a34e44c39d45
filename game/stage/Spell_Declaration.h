// The spell-card declarations obj_stg0_card1 to obj_stg0_card7: the card's name, its capture bonus
// and a history line at the top right of the field, shown from the in-between phase before the
// card's attack until the attack ends. While the attack runs the bonus falls by 1110 a step
// (cards 1 to 5; it stops at 0) and a bomb or a death loses it for good; the attack destroys the
// declaration at its end, which awards what is left and shows the result.
#pragma once

#include "Game_Code.h"

#include <cstdint>

namespace game {

struct SpellDeclaration {
    int32_t object;
    int32_t attack;    // the attack object whose existence means the card runs
    int32_t nameImage; // the card's name, drawn over the strip
    bool runsDown;     // the bonus falls while the card runs
};

const SpellDeclaration& SpellDeclaration_Of(int32_t object);

void SpellDeclaration_Create(CInstance* self, CInstance* other);
void SpellDeclaration_Step(CInstance* self, CInstance* other, const SpellDeclaration& card);
void SpellDeclaration_Destroy(CInstance* self, CInstance* other);
void SpellDeclaration_Draw(CInstance* self, CInstance* other, const SpellDeclaration& card);

} // namespace game
