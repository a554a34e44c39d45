/*
 * Keeps the particle types in one slot table and edits them in place, addressed by index. Callers
 * make a slot with ParticleType_Create, fill it through the setters in whatever order suits them,
 * and the particle update then fetches the record by ParticleType_Get. The shape and sprite
 * setters, and the colour setters among themselves, overwrite each other's choices, so there the
 * last call decides. Freeing the table also makes the built-in effects drop the indices they hold.
 */
#include "particles/Particle_Type.h"

#include "particles/Particle_Effects.h"
#include "particles/Particle_Slots.h"

namespace {

// The table is built on the first call, so it exists even when another file's static
// initialisation is what asks for it.
ParticleSlotTable<ParticleType>& Types() {
    static ParticleSlotTable<ParticleType> table;
    return table;
}

// Six range bounds of the random colour modes, in the order colour 1..3, extra 1..3.
void SetColourBounds(ParticleType* t, int32_t mode, const int32_t (&bounds)[6]) {
    // The mode and the six bounds change together, because the same colour slots hold plain
    // colours in the other modes.
    t->colourMode = mode;
    for (int i = 0; i < 3; ++i) {
        t->colour[i] = bounds[i];
        t->extra[i] = bounds[i + 3];
    }
}

} // namespace

int32_t ParticleType_Create() {
    return Types().Create();
}

void ParticleType_Destroy(int32_t type) {
    Types().Destroy(type);
}

bool ParticleType_Exists(int32_t type) {
    return Types().Get(type) != nullptr;
}

// Hands out the live record, not a copy: the update sets selfSpawnReported through this pointer.
ParticleType* ParticleType_Get(int32_t type) {
    return Types().Get(type);
}

// Empty slots count too, so a loop up to this length must still test each index.
int32_t ParticleType_TableLength() {
    return Types().Length();
}

void ParticleType_Clear(int32_t type) {
    ParticleType* t = Types().Get(type);
    if (t == nullptr) return;
    // Extra 1..3 are only read together with the bounds their setters store, so they may stay;
    // the blend mode returns to normal with everything else.
    ParticleType cleared;
    // The old extras have to be saved into the fresh record before the assignment below overwrites
    // them.
    for (int i = 0; i < 3; ++i) cleared.extra[i] = t->extra[i];
    *t = cleared;
}

void ParticleType_SetShape(int32_t type, int32_t shape) {
    if (ParticleType* t = Types().Get(type)) {
        t->shape = shape;
        // A shape discards an earlier sprite, whereas SetSprite leaves the shape stored, so the
        // order of the two calls matters.
        t->sprite = -1;
    }
}

void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random) {
    if (ParticleType* t = Types().Get(type)) {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomFrame = random;
    }
}

void ParticleType_SetSize(int32_t type, float min, float max, float increase, float wiggle) {
    if (ParticleType* t = Types().Get(type)) {
        t->sizeMin = min;
        t->sizeMax = max;
        t->sizeIncrease = increase;
        t->sizeWiggle = wiggle;
    }
}

void ParticleType_SetScale(int32_t type, float xscale, float yscale) {
    if (ParticleType* t = Types().Get(type)) {
        t->xscale = xscale;
        t->yscale = yscale;
    }
}

// The update raises the age before comparing, so a life of 10 ends in the update that brings the
// age to 10.
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max) {
    if (ParticleType* t = Types().Get(type)) {
        t->lifeMin = min;
        t->lifeMax = max;
    }
}

// A positive number spawns that many at each update, and -4 spawns one with a chance of 1 in 4.
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType) {
    if (ParticleType* t = Types().Get(type)) {
        t->stepNumber = number;
        t->stepType = stepType;
        t->selfSpawnReported = false;
    }
}

// Unlike a step type, the death type may be the particle's own type; the generation limit ends the
// chain within one update.
void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType) {
    if (ParticleType* t = Types().Get(type)) {
        t->deathNumber = number;
        t->deathType = deathType;
    }
}

void ParticleType_SetSpeed(int32_t type, float min, float max, float increase, float wiggle) {
    if (ParticleType* t = Types().Get(type)) {
        t->speedMin = min;
        t->speedMax = max;
        t->speedIncrease = increase;
        t->speedWiggle = wiggle;
    }
}

// Degrees run counter-clockwise on a y axis that points down: the update subtracts the sine from
// y, so 90 moves up.
void ParticleType_SetDirection(int32_t type, float min, float max, float increase, float wiggle) {
    if (ParticleType* t = Types().Get(type)) {
        t->directionMin = min;
        t->directionMax = max;
        t->directionIncrease = increase;
        t->directionWiggle = wiggle;
    }
}

void ParticleType_SetOrientation(int32_t type, float min, float max, float increase, float wiggle, bool relative) {
    if (ParticleType* t = Types().Get(type)) {
        t->orientationMin = min;
        t->orientationMax = max;
        t->orientationIncrease = increase;
        t->orientationWiggle = wiggle;
        t->orientationRelative = relative;
    }
}

void ParticleType_SetGravity(int32_t type, float amount, float direction) {
    if (ParticleType* t = Types().Get(type)) {
        t->gravityAmount = amount;
        t->gravityDirection = direction;
    }
}

// Colour slots that the chosen mode does not use keep their old values.
void ParticleType_SetColor1(int32_t type, int32_t colour) {
    if (ParticleType* t = Types().Get(type)) {
        t->colourMode = PARTICLE_COLOUR_ONE;
        t->colour[0] = colour;
    }
}

void ParticleType_SetColor2(int32_t type, int32_t colour1, int32_t colour2) {
    if (ParticleType* t = Types().Get(type)) {
        t->colourMode = PARTICLE_COLOUR_TWO;
        t->colour[0] = colour1;
        t->colour[1] = colour2;
    }
}

void ParticleType_SetColor3(int32_t type, int32_t colour1, int32_t colour2, int32_t colour3) {
    if (ParticleType* t = Types().Get(type)) {
        t->colourMode = PARTICLE_COLOUR_THREE;
        t->colour[0] = colour1;
        t->colour[1] = colour2;
        t->colour[2] = colour3;
    }
}

void ParticleType_SetColorMix(int32_t type, int32_t colour1, int32_t colour2) {
    if (ParticleType* t = Types().Get(type)) {
        t->colourMode = PARTICLE_COLOUR_MIX;
        t->colour[0] = colour1;
        t->colour[1] = colour2;
    }
}

// The min and max pairs are split across the two arrays: green's minimum lands in colour[2] and
// its maximum in extra[0].
void ParticleType_SetColorRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                              int32_t bmax) {
    if (ParticleType* t = Types().Get(type))
        SetColourBounds(t, PARTICLE_COLOUR_RGB, {rmin, rmax, gmin, gmax, bmin, bmax});
}

void ParticleType_SetColorHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                              int32_t vmax) {
    if (ParticleType* t = Types().Get(type))
        SetColourBounds(t, PARTICLE_COLOUR_HSV, {hmin, hmax, smin, smax, vmin, vmax});
}

void ParticleType_SetAlpha1(int32_t type, float alpha) {
    ParticleType_SetAlpha3(type, alpha, alpha, alpha);
}

void ParticleType_SetAlpha2(int32_t type, float alpha1, float alpha2) {
    // The midpoint makes the two halves of the fade one straight line: from 1 to 0 the middle is
    // 0.5, and a quarter through the life the alpha is 0.75.
    ParticleType_SetAlpha3(type, alpha1, (alpha1 + alpha2) / 2, alpha2);
}

void ParticleType_SetAlpha3(int32_t type, float alpha1, float alpha2, float alpha3) {
    if (ParticleType* t = Types().Get(type)) {
        t->alpha[0] = alpha1;
        t->alpha[1] = alpha2;
        t->alpha[2] = alpha3;
    }
}

void ParticleType_SetBlend(int32_t type, bool additive) {
    if (ParticleType* t = Types().Get(type)) t->additive = additive;
}

void ParticleType_FreeAll() {
    Types().FreeAll();
    // Without this the effects would go on using indices that now name nothing, or whatever type
    // is made there next.
    Effect_ForgetTypes();
}
