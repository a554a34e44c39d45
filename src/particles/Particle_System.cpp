// The system table, particle creation and birth, and the colour of a particle.
#include "particles/Particle_System.h"

#include "core/Console_Output.h"
#include "gfx/Colour_Convert.h"
#include "particles/Particle_Layers.h"
#include "particles/Particle_Random.h"
#include "particles/Particle_Slots.h"
#include "particles/Particle_Type.h"

#include <algorithm>
#include <cmath>

namespace {

ParticleSlotTable<ParticleSystem>& Systems() {
    static ParticleSlotTable<ParticleSystem> table;
    return table;
}

// A random colour channel: a value between two bounds read as unsigned numbers, truncated,
// its low 8 bits.
uint8_t RandomChannel(int32_t low, int32_t high) {
    // The bounds go through uint32_t, so a negative one becomes a large positive number. A draw of
    // 260.7 between 200 and 300 truncates to 260 and keeps the low byte, 4. The int64_t step holds
    // values beyond the int32_t range before the mask.
    const float value = Particle_RandomRange(static_cast<float>(static_cast<uint32_t>(low)),
                                             static_cast<float>(static_cast<uint32_t>(high)), PS_DISTR_LINEAR);
    return static_cast<uint8_t>(static_cast<int64_t>(value) & 0xFF);
}

// Particles `number` more may be created in a system holding `count`, within the limit.
int32_t Room(int32_t count, int32_t number) {
    // With 1048570 particles held, a request for 10 gives 6. A negative request stays negative,
    // and the creation loop then runs zero times.
    return std::min(number, PARTICLE_SYSTEM_LIMIT - count);
}

// Creates `number` particles of an existing system and type; with `colour` each gets it after
// its birth. Single creations grow the array by 100 slots when it is full.
void CreateParticles(ParticleSystem& system, float x, float y, int32_t typeIndex, const ParticleType& type,
                     int32_t number, const int32_t* colour) {
    std::vector<Particle>& particles = system.particles;
    number = Room(static_cast<int32_t>(particles.size()), number);
    for (int32_t i = 0; i < number; ++i) {
        // Growing moves the particles to new memory, so references into the array held from before
        // this call become invalid. The reference below is taken only after the slot exists.
        if (particles.size() == particles.capacity()) particles.reserve(particles.size() + 100);
        particles.emplace_back();
        Particle& particle = particles.back();
        Particle_Setup(particle, x, y, typeIndex, type);
        // Overwriting after the birth leaves the type's own colour draws in place, so the random
        // sequence is the same with or without a given colour.
        if (colour != nullptr) particle.colour = *colour;
    }
}

void CreateChecked(int32_t systemIndex, float x, float y, int32_t typeIndex, int32_t number, const int32_t* colour) {
    ParticleSystem* system = Systems().Get(systemIndex);
    // The system is checked before the type, so when both are missing only this message is
    // written.
    if (system == nullptr) {
        g_DebugConsole->Output("part_particles_create :: particle system does not exist!\n");
        return;
    }
    const ParticleType* type = ParticleType_Get(typeIndex);
    if (type == nullptr) {
        g_DebugConsole->Output("part_particles_create :: particle type does not exist!\n");
        return;
    }
    CreateParticles(*system, x, y, typeIndex, *type, number, colour);
}

} // namespace

// --- systems -------------------------------------------------------------------------------------

int32_t ParticleSystem_Create(int32_t layerId, bool persistent) {
    ParticleSlotTable<ParticleSystem>& table = Systems();
    ParticleLayerPlacement placement;
    const bool layers = ParticleLayer_InUse();
    // The element needs the system's index before the record exists, so NextIndex predicts what
    // Create will return. No other system may be created or destroyed between the two calls, or
    // the element would name the wrong index. Failing here leaves the table untouched.
    if (layers && !ParticleLayer_PlaceNew(table.NextIndex(), layerId, &placement)) return -1;
    const int32_t index = table.Create();
    // Must come before the layer fields are filled in, since clearing resets them and would take
    // the new element out of the room.
    ParticleSystem_Clear(index);
    if (layers) {
        ParticleSystem* system = table.Get(index);
        system->layerElement = placement.element;
        system->destroyAtRoomEnd = !persistent;
        // For -1 the record keeps depth 0, which matches where the element was placed.
        if (layerId != -1) {
            system->layerId = layerId;
            system->depth = placement.depth;
        }
    }
    return index;
}

void ParticleSystem_Destroy(int32_t system) {
    if (Systems().Get(system) == nullptr) return;
    // Clearing first takes the element out of the room; freeing the record alone would leave an
    // element naming an empty slot.
    ParticleSystem_Clear(system);
    Systems().Destroy(system);
}

bool ParticleSystem_Exists(int32_t system) {
    return Systems().Get(system) != nullptr;
}

ParticleSystem* ParticleSystem_Get(int32_t system) {
    return Systems().Get(system);
}

int32_t ParticleSystem_TableLength() {
    return Systems().Length();
}

void ParticleSystem_Clear(int32_t index) {
    ParticleSystem* system = Systems().Get(index);
    if (system == nullptr) return;
    // Swapping with an empty vector releases the memory, whereas clear() would keep the capacity.
    std::vector<Particle>().swap(system->particles);
    std::vector<ParticleEmitter>().swap(system->emitters);
    system->oldToNew = true;
    system->automaticUpdate = true;
    system->automaticDraw = true;
    system->depth = 0;
    system->x = 0;
    system->y = 0;
    if (ParticleLayer_InUse()) {
        ParticleLayer_RemoveElement(*system);
        system->layerId = -1;
        system->destroyAtRoomEnd = false;
    }
}

void ParticleSystem_ClearParticles(int32_t index) {
    // Emitters, settings and the layer element stay as they are.
    if (ParticleSystem* system = Systems().Get(index)) std::vector<Particle>().swap(system->particles);
}

int32_t ParticleSystem_Count(int32_t index) {
    const ParticleSystem* system = Systems().Get(index);
    return system != nullptr ? static_cast<int32_t>(system->particles.size()) : 0;
}

void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew) {
    if (ParticleSystem* system = Systems().Get(index)) system->oldToNew = oldToNew;
}

void ParticleSystem_SetPosition(int32_t index, float x, float y) {
    if (ParticleSystem* system = Systems().Get(index)) {
        system->x = x;
        system->y = y;
    }
}

void ParticleSystem_SetAutomaticUpdate(int32_t index, bool on) {
    if (ParticleSystem* system = Systems().Get(index)) system->automaticUpdate = on;
}

void ParticleSystem_SetAutomaticDraw(int32_t index, bool on) {
    if (ParticleSystem* system = Systems().Get(index)) system->automaticDraw = on;
}

void ParticleSystem_SetDepth(int32_t index, float depth) {
    ParticleSystem* system = Systems().Get(index);
    if (system == nullptr) return;
    // Stored before the move, which reads it from the record. The record keeps the fraction: at
    // depth 10.9 the element sits at 10.
    system->depth = depth;
    if (ParticleLayer_InUse()) ParticleLayer_MoveToDepth(index, *system);
}

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number) {
    CreateChecked(system, x, y, type, number, nullptr);
}

void ParticleSystem_CreateParticlesColor(int32_t system, float x, float y, int32_t type, int32_t colour,
                                         int32_t number) {
    CreateChecked(system, x, y, type, number, &colour);
}

void ParticleSystem_FreeAll() {
    // Each system is destroyed singly so that its element leaves the room; the table's own FreeAll
    // only drops records. Destroy never shortens the table, so the loop reaches every slot.
    for (int32_t i = 0; i < Systems().Length(); ++i) ParticleSystem_Destroy(i);
    Systems().FreeAll();
}

// --- birth and colour ------------------------------------------------------------------------------

void Particle_Setup(Particle& particle, float x, float y, int32_t typeIndex, const ParticleType& type) {
    particle.alive = true;
    particle.type = typeIndex;
    particle.x = x;
    particle.y = y;
    // The order of the draws from here down is fixed, because reordering them would change every
    // later number from the shared generator. A range whose bounds are equal takes no draw.
    particle.speed = Particle_RandomRange(type.speedMin, type.speedMax, PS_DISTR_LINEAR);
    particle.direction = Particle_RandomRange(type.directionMin, type.directionMax, PS_DISTR_LINEAR);
    particle.angle = Particle_RandomRange(type.orientationMin, type.orientationMax, PS_DISTR_LINEAR);
    // Truncation means the upper bound is not reached when the bounds differ: 20 to 30 gives lives
    // of 20 to 29.
    particle.life = Particle_TruncateToInt(
        Particle_RandomRange(static_cast<float>(type.lifeMin), static_cast<float>(type.lifeMax), PS_DISTR_LINEAR));
    // Must be 0 before the colour is set, as a positive age selects the fading branch instead of
    // the birth colour.
    particle.age = 0;
    Particle_SetColorFromType(particle, type);
    particle.alpha = type.alpha[0];
    particle.size = Particle_RandomRange(type.sizeMin, type.sizeMax, PS_DISTR_LINEAR);
    particle.frameOffset = type.randomFrame ? static_cast<int32_t>(Particle_RandomInt(10000)) : 0;
    particle.seed = static_cast<int32_t>(Particle_RandomInt(100000));
}

void Particle_SetColorFromType(Particle& particle, const ParticleType& type) {
    const uint32_t c1 = static_cast<uint32_t>(type.colour[0]);
    const uint32_t c2 = static_cast<uint32_t>(type.colour[1]);
    const uint32_t c3 = static_cast<uint32_t>(type.colour[2]);
    // The test on life also keeps the divisions below from dividing by zero.
    if (particle.age > 0 && particle.life > 0) {
        const float age = static_cast<float>(particle.age);
        const float life = static_cast<float>(particle.life);
        if (type.colourMode == PARTICLE_COLOUR_TWO) {
            // Age 15 of life 60 gives a factor of 0.25; the cap holds the factor at 1 once age
            // passes life.
            const float f = std::min(age / life, 1.0f);
            particle.colour = static_cast<int32_t>(GR_MergeColour(c1, c2, f));
        } else if (type.colourMode == PARTICLE_COLOUR_THREE) {
            // The factor runs from 0 to 2, one unit for each pair of colours. Age 45 of life 60
            // gives 1.5, so the second and third colours are merged at 0.5.
            const float f = std::min(2 * age / life, 2.0f);
            particle.colour = static_cast<int32_t>(f < 1 ? GR_MergeColour(c1, c2, f) : GR_MergeColour(c2, c3, f - 1));
        }
        // The other modes reach this with the colour untouched and nothing drawn, so a particle
        // keeps its birth colour while it ages.
        return;
    }
    switch (type.colourMode) {
    case PARTICLE_COLOUR_ONE:
    case PARTICLE_COLOUR_TWO:
    case PARTICLE_COLOUR_THREE:
        particle.colour = type.colour[0];
        break;
    case PARTICLE_COLOUR_RGB:
    case PARTICLE_COLOUR_HSV: {
        // The six bounds are spread over two arrays: the second channel pairs the last colour
        // entry with the first extra one. The three calls stay separate statements to fix their
        // draw order.
        const uint8_t first = RandomChannel(type.colour[0], type.colour[1]);
        const uint8_t second = RandomChannel(type.colour[2], type.extra[0]);
        const uint8_t third = RandomChannel(type.extra[1], type.extra[2]);
        if (type.colourMode == PARTICLE_COLOUR_RGB) {
            particle.colour = static_cast<int32_t>(GR_MakeColour(first, second, third));
        } else {
            const GR_Triple hsv{{first, second, third}}; // hue, saturation, value
            particle.colour = static_cast<int32_t>(GR_MakeColourHSV(hsv));
        }
        break;
    }
    case PARTICLE_COLOUR_MIX:
        // A single draw serves as the factor for the whole colour, and it is taken even when both
        // colours are equal.
        particle.colour = static_cast<int32_t>(GR_MergeColour(c1, c2, static_cast<float>(Particle_RandomReal(1.0))));
        break;
    default:
        break;
    }
}

int32_t Particle_TruncateToInt(float value) {
    // Only NaN differs from itself. It must be caught first, because it fails both comparisons
    // below and converting it to an integer is undefined.
    if (!(value == value)) return 0;
    // As a float this constant rounds up to 2147483648, the first value that does not fit. The
    // next float below it, 2147483520, converts normally.
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

float Particle_Triangle(int64_t k, int32_t n) {
    // One full wave spans 4 units of t, folded back at 2. With n = 8, k = 0, 2, 4, 6 gives -1, 0,
    // 1, 0. The caller must pass a non-zero n and bring k into range, since nothing here wraps it.
    float t = static_cast<float>(k) / (static_cast<float>(n) / 4.0f);
    if (t > 2) t = 4 - t;
    return t - 1;
}
