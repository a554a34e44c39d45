// Particle types: the templates particles are made from. A particle keeps only its type's index
// and reads the type again at every step and draw, so changing a type changes its living
// particles. Types live in one table (Particle_Slots.h) until destroyed or freed; rooms do not
// own them. Every operation ignores an index that names no type, silently, and no setter checks
// the values it stores.
#pragma once

#include <cstdint>

// Built-in shapes (the pt_shape_ constants).
enum ParticleShape : int32_t {
    PT_SHAPE_PIXEL = 0,
    PT_SHAPE_DISK = 1,
    PT_SHAPE_SQUARE = 2,
    PT_SHAPE_LINE = 3,
    PT_SHAPE_STAR = 4,
    PT_SHAPE_CIRCLE = 5,
    PT_SHAPE_RING = 6,
    PT_SHAPE_SPHERE = 7,
    PT_SHAPE_FLARE = 8,
    PT_SHAPE_SPARK = 9,
    PT_SHAPE_EXPLOSION = 10,
    PT_SHAPE_CLOUD = 11,
    PT_SHAPE_SMOKE = 12,
    PT_SHAPE_SNOW = 13,
};
constexpr int32_t PARTICLE_SHAPE_COUNT = 14;

// How a particle's colour comes from colour 1..3 and extra 1..3.
enum ParticleColourMode : int32_t {
    PARTICLE_COLOUR_ONE = 0,   // colour 1
    PARTICLE_COLOUR_TWO = 1,   // colour 1 to colour 2 over the life
    PARTICLE_COLOUR_THREE = 2, // colour 1, colour 2 at half life, colour 3 at the end
    PARTICLE_COLOUR_RGB = 3,   // random red, green, blue between the six bounds
    PARTICLE_COLOUR_HSV = 4,   // random hue, saturation, value between the six bounds
    PARTICLE_COLOUR_MIX = 5,   // a random mix of colour 1 and colour 2
};

// A range is drawn at a particle's birth; an increase is added every step; a wiggle is the
// amplitude of a periodic offset. Colours are 0x00BBGGRR.
struct ParticleType {
    int32_t sprite = -1;
    bool animate = true;
    bool stretch = false;
    bool randomFrame = false;
    int32_t shape = PT_SHAPE_PIXEL;
    float sizeMin = 1, sizeMax = 1, sizeIncrease = 0, sizeWiggle = 0;
    float xscale = 1, yscale = 1;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0, deathNumber = 0;
    int32_t stepType = 0, stepNumber = 0;
    float speedMin = 0, speedMax = 0, speedIncrease = 0, speedWiggle = 0;
    float directionMin = 0, directionMax = 0, directionIncrease = 0, directionWiggle = 0;
    float gravityAmount = 0, gravityDirection = 270;
    float orientationMin = 0, orientationMax = 0, orientationIncrease = 0, orientationWiggle = 0;
    bool orientationRelative = false;
    int32_t colourMode = PARTICLE_COLOUR_ONE;
    int32_t colour[3] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    int32_t extra[3] = {0, 0, 0};
    float alpha[3] = {1, 1, 1};
    bool additive = false;
    // Set once the update has reported that this type's step type is itself; cleared when the
    // step settings change, so the report is made once per setting rather than per particle.
    bool selfSpawnReported = false;
};

int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
// The record, or null when the index names no type.
ParticleType* ParticleType_Get(int32_t type);
// Slots in the table (used and empty).
int32_t ParticleType_TableLength();
// Every field back to its default except extra 1..3.
void ParticleType_Clear(int32_t type);
void ParticleType_SetShape(int32_t type, int32_t shape);
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSize(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_SetScale(int32_t type, float xscale, float yscale);
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType);
void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType);
void ParticleType_SetSpeed(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_SetDirection(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_SetOrientation(int32_t type, float min, float max, float increase, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t type, float amount, float direction);
void ParticleType_SetColor1(int32_t type, int32_t colour);
void ParticleType_SetColor2(int32_t type, int32_t colour1, int32_t colour2);
void ParticleType_SetColor3(int32_t type, int32_t colour1, int32_t colour2, int32_t colour3);
void ParticleType_SetColorMix(int32_t type, int32_t colour1, int32_t colour2);
void ParticleType_SetColorRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                              int32_t bmax);
void ParticleType_SetColorHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                              int32_t vmax);
void ParticleType_SetAlpha1(int32_t type, float alpha);
void ParticleType_SetAlpha2(int32_t type, float alpha1, float alpha2);
void ParticleType_SetAlpha3(int32_t type, float alpha1, float alpha2, float alpha3);
void ParticleType_SetBlend(int32_t type, bool additive);
// Frees every type and the table (length 0) and tells the built-in effects to make their
// types again at their next use.
void ParticleType_FreeAll();
