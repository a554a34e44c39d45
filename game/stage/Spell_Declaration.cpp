/*
 * Runs one spell-card declaration per card object. A constant table gives each card its attack
 * object, name sprite and whether its bonus runs down, and SpellDeclaration_Of picks the row.
 * Create starts `bonusSc` full and clears `fail`. Each unpaused Step, while the attack exists,
 * zeroes the bonus for good on a bomb or death, or else lowers it. Destroy adds the bonus to
 * `score` unless the card failed, then hands the value to a text object. Draw shows the name, the
 * bonus and a history line. `bonusSc` and `fail` are the only state these calls share.
 */
#include "stage/Spell_Declaration.h"

#include "Game_Colours.h"

#include <iterator>

namespace game {

namespace {

// At 1110 a step the bonus lasts 6217 running steps. 6216 × 1110 = 6,899,760 leaves 240, and the
// next step clamps that to 0.
constexpr double kFullBonus = 6900000;
constexpr double kRunDown = 1110;

// Cards 6 and 7 have runsDown false, so their bonus stays at the full value unless a bomb or a
// death zeroes it.
constexpr SpellDeclaration kCards[] = {
    {kObject_obj_stg0_card1, kObject_obj_test_sorro2, kSprite_spell_nam1, true},
    {kObject_obj_stg0_card2, kObject_obj_test_sorro_sp3, kSprite_spell_nam2, true},
    {kObject_obj_stg0_card3, kObject_obj_test_sorro_sp1, kSprite_spell_nam3, true},
    {kObject_obj_stg0_card4, kObject_obj_test_sorro_sp2, kSprite_spell_nam4, true},
    {kObject_obj_stg0_card5, kObject_obj_test_sorro_sp4, kSprite_spell_nam5, true},
    {kObject_obj_stg0_card6, kObject_obj_test_sorro_survival, kSprite_spell_nam6, false},
    {kObject_obj_stg0_card7, kObject_obj_test_sorro_last, kSprite_spell_nam7, false},
};

bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return IsTrue(Builtin(self, other, CallSlot::instance_exists, object));
}

} // namespace

// A linear search over seven rows. An object that is not in the table gets the last row (card 7)
// rather than a failure, so its attack and name sprite are used.
const SpellDeclaration& SpellDeclaration_Of(int32_t object) {
    for (const SpellDeclaration& card : kCards) {
        if (card.object == object) return card;
    }
    return kCards[std::size(kCards) - 1];
}

void SpellDeclaration_Create(CInstance* self, CInstance* other) {
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_bonusSc, kFullBonus);
    SetSelf(self, kSelf_fail, 0);
    Builtin(self, other, CallSlot::instance_create, -150, 240, kObject_obj_cutin_pello);
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_spellcard);
}

void SpellDeclaration_Step(CInstance* self, CInstance* other, const SpellDeclaration& card) {
    // While paused the bonus is frozen: neither the fail check nor the run-down happens.
    if (GamePaused()) return;
    // Before the card's attack object exists, and after it is gone, the bonus does not change.
    if (!Exists(self, other, card.attack)) return;
    // Only Create sets `fail` back to 0, so once it is set it stays 1. With the bonus at 0, the
    // run-down branch below is skipped from then on.
    if (Exists(self, other, kObject_bomb_parent) || Exists(self, other, kObject_obj_death_control)) {
        SetSelf(self, kSelf_fail, 1);
        SetSelf(self, kSelf_bonusSc, 0);
    }
    // The run-down stops at 0: a card that runs to its time limit is worth nothing, never less.
    if (card.runsDown && Above(Self(self, kSelf_bonusSc), 0)) {
        // Traced: 2000 becomes 890, then 890 - 1110 is negative and is stored as 0.
        const double left = SelfNumber(self, kSelf_bonusSc) - kRunDown;
        SetSelf(self, kSelf_bonusSc, left > 0 ? left : 0.0);
    }
}

void SpellDeclaration_Destroy(CInstance* self, CInstance* other) {
    // Only an unfailed card adds its bonus, through the variant `Value` arithmetic, to the
    // built-in `score`.
    if (Equals(Self(self, kSelf_fail), 0)) {
        SetBuiltinVariable(self, "score", BuiltinVariable(self, "score") + Value(Self(self, kSelf_bonusSc)));
    }
    // A failed card leaves `bonusSc` at 0 here, so the value handed to the text below is 0.
    if (Equals(Self(self, kSelf_fail), 1)) SetSelf(self, kSelf_bonusSc, 0);
    const Local text = Builtin(self, other, CallSlot::instance_create, 320, 112, kObject_obj_text_spell);
    // The bonus is read once before the with block and written into `image_angle` of each instance
    // the block visits for the new text's id.
    const double bonus = SelfNumber(self, kSelf_bonusSc);
    for (WithBlock with(self, other, RValue_TruncateInt32(text.real())); with.Running(); with.Next()) {
        SetBuiltinVariable(self, "image_angle", Local(bonus));
    }
}

// Vertical alignment is set to 2 for these draws and put back to 0 at the end. Horizontal
// alignment and font stay as set here.
void SpellDeclaration_Draw(CInstance* self, CInstance* other, const SpellDeclaration& card) {
    Builtin(self, other, CallSlot::draw_self);
    Builtin(self, other, CallSlot::draw_set_valign, 2);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    Builtin(self, other, CallSlot::draw_sprite, card.nameImage, 0, self->x, self->y);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_bonus2);
    // The bonus is drawn 170 pixels left of and 16 below the instance, as "Bonus: " followed by
    // string() of `bonusSc`.
    Builtin(self, other, CallSlot::draw_text, self->x - 170, self->y + 16,
            Local("Bonus: ") + Builtin(self, other, CallSlot::string, Self(self, kSelf_bonusSc)));
    Builtin(self, other, CallSlot::draw_text, self->x - 85, self->y + 16, "History: MASTER");
    Builtin(self, other, CallSlot::draw_set_valign, 0);
}

} // namespace game
