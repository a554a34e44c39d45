// The main player's drawing: the death flash, the body with its lean, the focus indicator and
// the orbs. It only reads the state the step keeps.
#include "Game_Colours.h"
#include "player/Player_Input.h"
#include "player/Player_Main.h"

#include <cmath>

namespace game {

namespace {

struct FocusStage {
    double ringAlpha, markerScale, markerAlpha;
};
// Stages 1 to 7 of the focus indicator (7 for a focusTime of 7 or more).
constexpr FocusStage kFocusStages[7] = {{0.035, 0.5, 0.25}, {0.075, 0.75, 0.25}, {0.15, 1, 0.5}, {0.15, 1.25, 0.75},
                                        {0.15, 1.5, 0.75},  {0.15, 1.25, 1},     {0.15, 1, 1}};

// The frame's sideways flags: the replay's left and right bits while one plays, else the live
// device that moves the player, so the lean shows what moves it.
void SidewaysInput(CInstance* self, CInstance* other, Local& left, Local& right) {
    if (Input_ReplayPlaying()) {
        left = GlobalAt(kGlobal_repCurrent, kControlLeft);
        right = GlobalAt(kGlobal_repCurrent, kControlRight);
        return;
    }
    const InputSource source = Input_LiveSource();
    left = Local(Input_Held(self, other, source, kControlLeft) ? 1.0 : 0.0);
    right = Local(Input_Held(self, other, source, kControlRight) ? 1.0 : 0.0);
}

void DrawIdle(CInstance* self, CInstance* other) {
    const double frame = std::floor(std::fmod(SelfNumber(self, kSelf_nheld), 20) * 0.25);
    Player_DrawSprite(self, other, kSprite_spr_velka_idle, frame, self->x, self->y, 1, 0, 1);
}

// The stage of the focus ramp, 1 to 7; 0 draws nothing.
int32_t FocusStageOf(const RValue& focusTime) {
    for (int32_t stage = 1; stage <= 6; ++stage) {
        if (Equals(focusTime, stage)) return stage;
    }
    return AtLeast(focusTime, 7) ? 7 : 0;
}

// Orbs drawn by power: 1 to 3 in the bands from 32, four from 128 up.
int32_t DrawnOrbs(const RValue& pwr) {
    if (AtLeast(pwr, 128)) return 4;
    if (AtLeast(pwr, 96)) return 3;
    if (AtLeast(pwr, 64)) return 2;
    if (AtLeast(pwr, 32)) return 1;
    return 0;
}

} // namespace

void Player_DrawSprite(CInstance* self, CInstance* other, int32_t sprite, double frame, double x, double y,
                       double scale, double angle, double alpha) {
    Builtin(self, other, CallSlot::draw_sprite_ext, sprite, frame, x, y, scale, scale, angle, kColourWhite, alpha);
}

void Player_DrawLean(CInstance* self, CInstance* other, InstanceSlot counter, int32_t start, int32_t loop) {
    const RValue& held = Self(self, counter);
    if (Above(held, -1) && Below(held, 6)) {
        Player_DrawSprite(self, other, start, 0, self->x, self->y, 1, 0, 1);
    } else if (AtLeast(held, 6)) {
        const double frame = std::floor(std::fmod(Number(held), 12) / 6);
        Player_DrawSprite(self, other, loop, frame, self->x, self->y, 1, 0, 1);
    }
}

void Player_DrawFocus(CInstance* self, CInstance* other) {
    const int32_t stage = FocusStageOf(Self(self, kSelf_focusTime));
    if (!Equals(Global(kGlobal_hitboxShow), 1) || stage == 0) return;
    const FocusStage& look = kFocusStages[stage - 1];
    const double x = self->x, y = self->y, angle = self->image_angle;
    Player_DrawSprite(self, other, kSprite_spr_velka_graze, 0, x, y, 1, angle, look.ringAlpha);
    Player_DrawSprite(self, other, kSprite_spr_velka_graze, 0, x, y, 1, -angle, look.ringAlpha);
    Player_DrawSprite(self, other, kSprite_spr_velka_hitbox, 0, x, y, look.markerScale, 0, look.markerAlpha);
}

void Player_Draw(const PlayerKind& kind, CInstance* self, CInstance* other) {
    const double x = self->x, y = self->y;
    const RValue& deathTimer = Self(self, kSelf_deathTimer);
    if (Above(deathTimer, 1)) {
        Player_DrawSprite(self, other, kSprite_spr_red_box, 0, 24, 12, 1, 0, 0.5 * (14 - Number(deathTimer)) / 13);
    }

    Local left, right;
    SidewaysInput(self, other, left, right);
    if (GamePaused()) {
        DrawIdle(self, other);
    } else if (Equals(left, 1)) {
        Player_DrawLean(self, other, kSelf_lheld, kSprite_spr_velka_lstart, kSprite_spr_velka_lloop);
    } else if (Equals(right, 1)) {
        Player_DrawLean(self, other, kSelf_rheld, kSprite_spr_velka_rstart, kSprite_spr_velka_rloop);
    } else {
        DrawIdle(self, other);
    }

    Player_DrawFocus(self, other);

    const int32_t orbs = DrawnOrbs(Global(kGlobal_pwr));
    const int32_t frame = orbs == 4 ? kind.orbFrameFull : kind.orbFrame;
    RValue& orbPos = Variable_Instance_Ref(self, kSelf_orbPos);
    for (int32_t k = 0; k < orbs; ++k) {
        const double ox = ElementOf(orbPos, ArrayAt(k, 0)).real();
        const double oy = ElementOf(orbPos, ArrayAt(k, 1)).real();
        Player_DrawSprite(self, other, kSprite_spr_velka_orb, frame, x + ox, y + oy, 1, self->image_angle, 1);
    }
}

} // namespace game
