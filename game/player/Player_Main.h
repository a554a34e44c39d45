// The main player character, one implementation for its three shot types (obj_player_velkaA,
// obj_player_velkaB, obj_player_velkaC): set-up, controls and replay capture, movement, orbs,
// shooting, bombing, the death countdown and the drawing. The shot types differ only in the
// values of a PlayerKind.
#pragma once

#include "Game_Code.h"

#include <array>
#include <cstdint>

namespace game {

// One formation table: row r holds the (x, y) targets of r + 1 orbs, orb k at [2k], [2k + 1].
using OrbTable = std::array<std::array<double, 8>, 4>;

struct PlayerBounds {
    double left, top, right, bottom;
};

struct PlayerKind {
    double ufspeed; // unfocused speed, pixels per step
    double fspeed;  // focused speed
    OrbTable orbUF; // unfocused formations
    OrbTable orbF;  // focused formations
    CompiledScript shotScript;
    int32_t bombObject;    // created beside the bomb shield at a bomb start
    bool secondShieldTest; // the Step tests the shields again before it turns the orbs
    PlayerBounds bounds;   // the rectangle the position is kept in (every input branch)
    int32_t orbFrame;      // orb frame below full power
    int32_t orbFrameFull;  // orb frame at full power
};

// The movement rectangle of shot types A and B.
constexpr PlayerBounds kPlayerBoundsAB = {31, 18, 443, 462};
// The unfocused formations of shot types A and B.
constexpr OrbTable kOrbTableAB = {{{0, 24}, {-24, 0, 24, 0}, {-24, 0, 24, 0, 0, 24}, {-24, 0, 24, 0, -16, 24, 16, 24}}};

void Player_Create(const PlayerKind& kind, CInstance* self, CInstance* other);
void Player_BeginStep(CInstance* self, CInstance* other);
void Player_Step(const PlayerKind& kind, CInstance* self, CInstance* other);
void Player_Draw(const PlayerKind& kind, CInstance* self, CInstance* other);
void Player_Snapshot(CInstance* self, CInstance* other);

// Drawing pieces the second character shares: a sprite in white with one scale for both axes; a
// lean (the start sprite on held counts 0 to 5 of `counter`, then the loop sprite six steps a
// frame, nothing below 0); the focus indicator (two graze rings and the hitbox marker by the
// focus ramp, while the hitbox option is on).
void Player_DrawSprite(CInstance* self, CInstance* other, int32_t sprite, double frame, double x, double y,
                       double scale, double angle, double alpha);
void Player_DrawLean(CInstance* self, CInstance* other, InstanceSlot counter, int32_t start, int32_t loop);
void Player_DrawFocus(CInstance* self, CInstance* other);

// Adds `amount` to an instance variable (by the value model).
void Player_Increment(CInstance* self, InstanceSlot slot, double amount);
// An instance of the object or one of its children exists.
bool Player_Exists(CInstance* self, CInstance* other, int32_t object);

// 1 while an obj_shield_bomb or obj_shield_start exists, else 0.
double Player_ShieldsUp(CInstance* self, CInstance* other);

// The number of orbs at the power `pwr` for the orb motion and the shot patterns: 1 to 4 in
// the bands from 32, 64, 96 and exactly 128; 0 below 32 and above 128.
int32_t Player_OrbCount(const RValue& pwr);

} // namespace game
