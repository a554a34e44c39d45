// Particle systems: each holds its living particles (oldest first) and its emitters, and lives in
// the system table (Particle_Slots.h) until destroyed. Particles enter a system from scripts at
// a point, from emitters over a region, from other particles' step and death settings, and from
// the built-in effects; once a step the frame calls ParticleSystem_UpdateAll, which ages, moves
// and recolours the particles and lets the emitters stream.
//
// Every random number is drawn through Particle_Random.h, at the points and in the order the
// algorithms below give: scripts share the generator, so that order is part of a replay.
//
// An index that names no system, type or emitter is ignored silently, except by particle
// creation and ParticleEmitter_SetStream, which write a line to the debug console.
#pragma once

#include <cstdint>
#include <vector>

struct ParticleType;

// Region distributions (ps_distr_) and region shapes (ps_shape_).
enum ParticleDistribution : int32_t {
    PS_DISTR_LINEAR = 0,
    PS_DISTR_GAUSSIAN = 1,
    PS_DISTR_INVGAUSSIAN = 2,
};
enum ParticleRegionShape : int32_t {
    PS_SHAPE_RECTANGLE = 0,
    PS_SHAPE_ELLIPSE = 1,
    PS_SHAPE_DIAMOND = 2,
    PS_SHAPE_LINE = 3,
};

// Most particles one system holds; creation past it stops there (a script asking for billions
// would otherwise exhaust memory).
constexpr int32_t PARTICLE_SYSTEM_LIMIT = 1 << 20;
// Particles spawned during an update are aged and may spawn in the same update, but only down
// to this many generations: types that spawn each other (or die at once and spawn themselves)
// would otherwise spawn for ever within one update.
constexpr int32_t PARTICLE_SPAWN_GENERATIONS = 16;

struct Particle {
    bool alive = false;
    int32_t type = 0;
    int32_t age = 0;
    int32_t life = 0;
    float x = 0, y = 0;
    float speed = 0;
    float direction = 0; // degrees, 0 right, 90 up
    float angle = 0;     // drawn orientation, degrees
    int32_t colour = 0;  // 0x00BBGGRR
    float alpha = 0;
    float size = 0;
    int32_t frameOffset = 0;
    int32_t seed = 0; // 0 .. 99999: the phase of the wiggles
};

struct ParticleEmitter {
    bool used = false;
    int32_t streamNumber = 0; // per step; -n: one particle with a chance of 1 in n
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t distribution = PS_DISTR_LINEAR;
    int32_t shape = PS_SHAPE_RECTANGLE;
    int32_t streamType = 0;
};

struct ParticleSystem {
    // The living particles, oldest first; the vector's capacity is the system's particle
    // capacity (grown by 100 for single creations, by exactly what a burst needs).
    std::vector<Particle> particles;
    // A destroyed emitter keeps its slot with `used` cleared; the array grows one slot at a time.
    std::vector<ParticleEmitter> emitters;
    bool oldToNew = true;
    float depth = 0;
    float x = 0, y = 0; // offset added to every particle when drawing
    bool automaticUpdate = true;
    bool automaticDraw = true;
    // Used only while room layers are in use (Particle_Layers.h).
    int32_t layerElement = -1;
    int32_t layerId = -1;
    bool destroyAtRoomEnd = false;
};

// --- systems -------------------------------------------------------------------------------------
// Takes the lowest free index; while room layers are in use the system first gets its layer
// element (-1, taking no index, when that fails). The arguments are read only then.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent);
void ParticleSystem_Destroy(int32_t system);
bool ParticleSystem_Exists(int32_t system);
// The record, or null when the index names no system.
ParticleSystem* ParticleSystem_Get(int32_t system);
int32_t ParticleSystem_TableLength();
// Frees particles and emitters and puts the settings back (old to new, automatic update and
// draw on, depth and position 0); with layers the element leaves the current room.
void ParticleSystem_Clear(int32_t system);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_Count(int32_t system);
void ParticleSystem_SetDrawOrder(int32_t system, bool oldToNew);
void ParticleSystem_SetPosition(int32_t system, float x, float y);
void ParticleSystem_SetAutomaticUpdate(int32_t system, bool on);
void ParticleSystem_SetAutomaticDraw(int32_t system, bool on);
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number);
void ParticleSystem_CreateParticlesColor(int32_t system, float x, float y, int32_t type, int32_t colour,
                                         int32_t number);
// One update whatever the automatic-update flag says: ageing (with death and step spawns),
// motion, appearance, then the emitters' streams.
void ParticleSystem_Update(int32_t system);
// The frame's particle stage: every system with automatic update on, in index order.
void ParticleSystem_UpdateAll();
void ParticleSystem_FreeAll();

// --- emitters (valid when 0 <= emitter < the system's emitter count) ---------------------------
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t number);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);

// --- pieces of the algorithms, for the emitters, the effects and tests -------------------------
// A value in [min, max) by the distribution; min, with no draw, when max <= min.
float Particle_RandomRange(float min, float max, int32_t distribution);
// Fills a particle born at (x, y) from its type: speed, direction, angle, life, colour, size,
// frame offset (random-frame types only) and seed, drawn in that order.
void Particle_Setup(Particle& particle, float x, float y, int32_t typeIndex, const ParticleType& type);
// The colour for the particle's age (fading modes), or its birth colour when it has not aged.
void Particle_SetColorFromType(Particle& particle, const ParticleType& type);
// A float truncated toward zero to an int32, saturating where it does not fit (NaN gives 0).
int32_t Particle_TruncateToInt(float value);
// The triangle wave of the wiggles: k in 0 .. n-1 gives -1 .. +1 and back over n steps.
float Particle_Triangle(int64_t k, int32_t n);
