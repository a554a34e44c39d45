#include "particles/Particle_Builtins.h"

#include "core/Function_Args.h"
#include "particles/Particle_Draw.h"
#include "particles/Particle_Effects.h"
#include "particles/Particle_Layers.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"
#include "world/Room_Main.h"

namespace {

int32_t I(const RValue* args, int i) {
    return ZOGetInt32(args, i);
}
float F(const RValue* args, int i) {
    return ZOGetFloat(args, i);
}
bool B(const RValue* args, int i) {
    return ZOGetBool(args, i);
}
void SetBool(RValue& result, bool value) {
    RValue_SetReal(result, value ? 1 : 0);
}

// The layer a part_system_ layer argument names in the target room: a string by name (letter
// case ignored), anything else by id.
bool FindLayer(const RValue* args, int i, RoomLayerRef* layer) {
    CRunningRoom* room = Room_GetTargetRoom();
    if (is_string(args[i])) return Room_FindLayerByName(room, ZOGetString(args, i), layer);
    return Room_FindLayerById(room, I(args, i), layer);
}

// --- types ---------------------------------------------------------------------------------------

void F_PartTypeCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_SetReal(result, ParticleType_Create());
}
void F_PartTypeDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) ParticleType_Destroy(I(args, 0));
}
void F_PartTypeExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) SetBool(result, ParticleType_Exists(I(args, 0)));
}
void F_PartTypeClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) ParticleType_Clear(I(args, 0));
}
void F_PartTypeShape(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) ParticleType_SetShape(I(args, 0), I(args, 1));
}
void F_PartTypeSprite(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 5) ParticleType_SetSprite(I(args, 0), I(args, 1), B(args, 2), B(args, 3), B(args, 4));
}
void F_PartTypeSize(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 5) ParticleType_SetSize(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
void F_PartTypeScale(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 3) ParticleType_SetScale(I(args, 0), F(args, 1), F(args, 2));
}
void F_PartTypeLife(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 3) ParticleType_SetLife(I(args, 0), I(args, 1), I(args, 2));
}
void F_PartTypeStep(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 3) ParticleType_SetStep(I(args, 0), I(args, 1), I(args, 2));
}
void F_PartTypeDeath(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 3) ParticleType_SetDeath(I(args, 0), I(args, 1), I(args, 2));
}
void F_PartTypeSpeed(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 5) ParticleType_SetSpeed(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
void F_PartTypeDirection(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 5) ParticleType_SetDirection(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
void F_PartTypeOrientation(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 6) ParticleType_SetOrientation(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), B(args, 5));
}
void F_PartTypeGravity(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 3) ParticleType_SetGravity(I(args, 0), F(args, 1), F(args, 2));
}
void F_PartTypeColorMix(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 3) ParticleType_SetColorMix(I(args, 0), I(args, 1), I(args, 2));
}
void F_PartTypeColorRGB(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 7)
        ParticleType_SetColorRGB(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5), I(args, 6));
}
void F_PartTypeColorHSV(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 7)
        ParticleType_SetColorHSV(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5), I(args, 6));
}
void F_PartTypeColor1(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) ParticleType_SetColor1(I(args, 0), I(args, 1));
}
void F_PartTypeColor2(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 3) ParticleType_SetColor2(I(args, 0), I(args, 1), I(args, 2));
}
void F_PartTypeColor3(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 4) ParticleType_SetColor3(I(args, 0), I(args, 1), I(args, 2), I(args, 3));
}
void F_PartTypeAlpha1(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) ParticleType_SetAlpha1(I(args, 0), F(args, 1));
}
void F_PartTypeAlpha2(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 3) ParticleType_SetAlpha2(I(args, 0), F(args, 1), F(args, 2));
}
void F_PartTypeAlpha3(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 4) ParticleType_SetAlpha3(I(args, 0), F(args, 1), F(args, 2), F(args, 3));
}
void F_PartTypeBlend(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) ParticleType_SetBlend(I(args, 0), B(args, 1));
}

// --- systems -------------------------------------------------------------------------------------

void F_PartSystemCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_SetReal(result, ParticleSystem_Create(-1, true));
}
void F_PartSystemCreateLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_SetReal(result, -1);
    if (argc < 1) return;
    const bool persistent = argc >= 2 && B(args, 1);
    RoomLayerRef layer;
    if (FindLayer(args, 0, &layer)) RValue_SetReal(result, ParticleSystem_Create(layer.id, persistent));
}
void F_PartSystemGetLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_SetReal(result, argc >= 1 ? ParticleSystem_GetLayer(I(args, 0)) : -1);
}
void F_PartSystemLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_SetReal(result, -1);
    if (argc < 2) return;
    RoomLayerRef layer;
    if (FindLayer(args, 1, &layer)) ParticleSystem_SetLayer(I(args, 0), layer.id);
}
void F_PartSystemDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) ParticleSystem_Destroy(I(args, 0));
}
void F_PartSystemExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) SetBool(result, ParticleSystem_Exists(I(args, 0)));
}
void F_PartSystemClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) ParticleSystem_Clear(I(args, 0));
}
void F_PartSystemDrawOrder(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) ParticleSystem_SetDrawOrder(I(args, 0), B(args, 1));
}
void F_PartSystemDepth(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) ParticleSystem_SetDepth(I(args, 0), F(args, 1));
}
void F_PartSystemPosition(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 3) ParticleSystem_SetPosition(I(args, 0), F(args, 1), F(args, 2));
}
void F_PartSystemAutomaticUpdate(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) ParticleSystem_SetAutomaticUpdate(I(args, 0), B(args, 1));
}
void F_PartSystemAutomaticDraw(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) ParticleSystem_SetAutomaticDraw(I(args, 0), B(args, 1));
}
void F_PartSystemUpdate(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) ParticleSystem_Update(I(args, 0));
}
void F_PartSystemDrawit(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) ParticleSystem_Draw(I(args, 0));
}

// --- particles, emitters, effects ------------------------------------------------------------------

void F_PartParticlesCreate(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 5) ParticleSystem_CreateParticles(I(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4));
}
void F_PartParticlesCreateColor(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 6)
        ParticleSystem_CreateParticlesColor(I(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4), I(args, 5));
}
void F_PartParticlesClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) ParticleSystem_ClearParticles(I(args, 0));
}
void F_PartParticlesCount(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_SetReal(result, argc >= 1 ? ParticleSystem_Count(I(args, 0)) : 0);
}
void F_PartEmitterCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_SetReal(result, argc >= 1 ? ParticleEmitter_Create(I(args, 0)) : -1);
}
void F_PartEmitterDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) ParticleEmitter_Destroy(I(args, 0), I(args, 1));
}
void F_PartEmitterDestroyAll(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 1) ParticleEmitter_DestroyAll(I(args, 0));
}
void F_PartEmitterExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) SetBool(result, ParticleEmitter_Exists(I(args, 0), I(args, 1)));
}
void F_PartEmitterClear(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 2) ParticleEmitter_Clear(I(args, 0), I(args, 1));
}
void F_PartEmitterRegion(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 8)
        ParticleEmitter_SetRegion(I(args, 0), I(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6),
                                  I(args, 7));
}
void F_PartEmitterBurst(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 4) ParticleEmitter_Burst(I(args, 0), I(args, 1), I(args, 2), I(args, 3));
}
void F_PartEmitterStream(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 4) ParticleEmitter_SetStream(I(args, 0), I(args, 1), I(args, 2), I(args, 3));
}
void F_EffectCreateBelow(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 5) Effect_Create(true, I(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4));
}
void F_EffectCreateAbove(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 5) Effect_Create(false, I(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4));
}
void F_EffectClear(RValue&, CInstance*, CInstance*, int, RValue*) {
    Effect_Clear();
}

const BuiltinImpl kParticleBuiltins[] = {
    {"part_type_create", F_PartTypeCreate},
    {"part_type_destroy", F_PartTypeDestroy},
    {"part_type_exists", F_PartTypeExists},
    {"part_type_clear", F_PartTypeClear},
    {"part_type_shape", F_PartTypeShape},
    {"part_type_sprite", F_PartTypeSprite},
    {"part_type_size", F_PartTypeSize},
    {"part_type_scale", F_PartTypeScale},
    {"part_type_life", F_PartTypeLife},
    {"part_type_step", F_PartTypeStep},
    {"part_type_death", F_PartTypeDeath},
    {"part_type_speed", F_PartTypeSpeed},
    {"part_type_direction", F_PartTypeDirection},
    {"part_type_orientation", F_PartTypeOrientation},
    {"part_type_gravity", F_PartTypeGravity},
    {"part_type_color_mix", F_PartTypeColorMix},
    {"part_type_color_rgb", F_PartTypeColorRGB},
    {"part_type_color_hsv", F_PartTypeColorHSV},
    {"part_type_color1", F_PartTypeColor1},
    {"part_type_color2", F_PartTypeColor2},
    {"part_type_color3", F_PartTypeColor3},
    {"part_type_color", F_PartTypeColor3},
    {"part_type_colour_mix", F_PartTypeColorMix},
    {"part_type_colour_rgb", F_PartTypeColorRGB},
    {"part_type_colour_hsv", F_PartTypeColorHSV},
    {"part_type_colour1", F_PartTypeColor1},
    {"part_type_colour2", F_PartTypeColor2},
    {"part_type_colour3", F_PartTypeColor3},
    {"part_type_colour", F_PartTypeColor3},
    {"part_type_alpha1", F_PartTypeAlpha1},
    {"part_type_alpha2", F_PartTypeAlpha2},
    {"part_type_alpha3", F_PartTypeAlpha3},
    {"part_type_alpha", F_PartTypeAlpha3},
    {"part_type_blend", F_PartTypeBlend},
    {"part_system_create", F_PartSystemCreate},
    {"part_system_destroy", F_PartSystemDestroy},
    {"part_system_exists", F_PartSystemExists},
    {"part_system_clear", F_PartSystemClear},
    {"part_system_draw_order", F_PartSystemDrawOrder},
    {"part_system_depth", F_PartSystemDepth},
    {"part_system_position", F_PartSystemPosition},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw},
    {"part_system_update", F_PartSystemUpdate},
    {"part_system_drawit", F_PartSystemDrawit},
    {"part_system_create_layer", F_PartSystemCreateLayer},
    {"part_system_get_layer", F_PartSystemGetLayer},
    {"part_system_layer", F_PartSystemLayer},
    {"part_particles_create", F_PartParticlesCreate},
    {"part_particles_create_color", F_PartParticlesCreateColor},
    {"part_particles_create_colour", F_PartParticlesCreateColor},
    {"part_particles_clear", F_PartParticlesClear},
    {"part_particles_count", F_PartParticlesCount},
    {"part_emitter_create", F_PartEmitterCreate},
    {"part_emitter_destroy", F_PartEmitterDestroy},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll},
    {"part_emitter_exists", F_PartEmitterExists},
    {"part_emitter_clear", F_PartEmitterClear},
    {"part_emitter_region", F_PartEmitterRegion},
    {"part_emitter_burst", F_PartEmitterBurst},
    {"part_emitter_stream", F_PartEmitterStream},
    {"effect_create_below", F_EffectCreateBelow},
    {"effect_create_above", F_EffectCreateAbove},
    {"effect_clear", F_EffectClear},
};

} // namespace

BuiltinImplList Particle_Builtins() {
    return MakeBuiltinImplList(kParticleBuiltins);
}
