// The built-in effects: twelve ready-made particle effects in three sizes, drawn by two systems
// of their own (one below everything, one above) from 35 types of their own, all made on first
// use and reused afterwards. Each effect is tuned for 30 steps per second and scaled to the
// game's speed by the effect scale e: speeds, size increases and gravities are multiplied by e,
// lives divided by it.
#pragma once

#include <cstdint>

// Effect kinds (the ef_ constants).
enum EffectKind : int32_t {
    EF_EXPLOSION = 0,
    EF_RING = 1,
    EF_ELLIPSE = 2,
    EF_FIREWORK = 3,
    EF_SMOKE = 4,
    EF_SMOKEUP = 5,
    EF_STAR = 6,
    EF_SPARK = 7,
    EF_FLARE = 8,
    EF_CLOUD = 9,
    EF_RAIN = 10,
    EF_SNOW = 11,
};
constexpr int32_t EFFECT_KIND_COUNT = 12;
constexpr int32_t EFFECT_TYPE_COUNT = 35;

// Depths of the two systems, without and with room layers.
constexpr float EFFECT_BELOW_DEPTH = 100000.0f;
constexpr float EFFECT_ABOVE_DEPTH = -100000.0f;
constexpr float EFFECT_BELOW_DEPTH_LAYERS = 50.0f;
constexpr float EFFECT_ABOVE_DEPTH_LAYERS = -15000.0f;

// Runs effect `kind` in the below or the above system at (x, y); size 0 is small, 2 large, any
// other value medium; a kind outside 0..11 only makes the systems and types.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour);
// Removes every particle of the two systems; their emitters, settings and the types stay.
void Effect_Clear();
// Makes the systems that do not exist (persistent, at their depths), then the types once.
void Effect_EnsureSystems();
void Effect_CreateTypes();
// e: 30 / speed when both the speed (room speed, or in version-2 mode the game timer's rate)
// and the measured rate of the last second are above 30 (30 / measured rate when the speed is
// 1.2 times the measured rate or more); otherwise 1.
float Effect_SpeedScale();

// The two systems' indices (-1 before the first effect) and the effect types' indices.
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
bool Effect_TypesCreated();
int32_t Effect_Type(int32_t n);
// The type table was freed: the next effect makes its types again.
void Effect_ForgetTypes();
