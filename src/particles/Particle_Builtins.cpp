/*
 * Connects the script names of the particle functions to the particle modules. Routines that take
 * arguments compare argc with what they need, convert the values with the small readers at the top
 * and pass them on; with too few arguments they do no particle work. Creating and querying
 * routines write their answer into result, while many of the others leave it untouched. Ids go
 * through unchecked, so dealing with unknown ones is up to the called functions. The table at the
 * end pairs each name with its routine, and Particle_Builtins returns it as a list.
 */
#include "particles/Particle_Builtins.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "particles/Particle_Draw.h"
#include "particles/Particle_Effects.h"
#include "particles/Particle_Layers.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"
#include "world/Room_Main.h"

namespace {

// Like the two readers below, this does not compare i with argc, so a routine must do so before it
// calls.
int32_t I(const RValue* args, int i) {
    return ZOGetInt32(args, i);
}
float F(const RValue* args, int i) {
    return ZOGetFloat(args, i);
}
bool B(const RValue* args, int i) {
    return ZOGetBool(args, i);
}
// Scripts get a truth value as the real number 1 or 0, not as a boolean kind of value.
void SetBool(RValue& result, bool value) {
    RValue_SetReal(result, value ? 1 : 0);
}

// The layer a part_system_ layer argument names in the target room: a string by name (letter
// case ignored), anything else by id.
bool FindLayer(const RValue* args, int i, RoomLayerRef* layer) {
    CRunningRoom* room = Room_GetTargetRoom();
    // The kind of the value decides, not its content: the string "12" is looked up as a name,
    // never as id 12. The callers pass an unset RoomLayerRef and read its id only when this
    // returns true.
    if (is_string(args[i])) return Room_FindLayerByName(room, ZOGetString(args, i), layer);
    return Room_FindLayerById(room, I(args, i), layer);
}

// --- types ---------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_PartTypeCreate) {
    // The new type's id goes back as a real, and the other part_type_ routines take it as their
    // first argument.
    RValue_SetReal(result, ParticleType_Create());
}
BUILTIN_ROUTINE(F_PartTypeDestroy) {
    if (argc >= 1) ParticleType_Destroy(I(args, 0));
}
BUILTIN_ROUTINE(F_PartTypeExists) {
    // Without an argument the result stays as the caller prepared it; no 0 is written.
    if (argc >= 1) SetBool(result, ParticleType_Exists(I(args, 0)));
}
BUILTIN_ROUTINE(F_PartTypeClear) {
    if (argc >= 1) ParticleType_Clear(I(args, 0));
}
BUILTIN_ROUTINE(F_PartTypeShape) {
    if (argc >= 2) ParticleType_SetShape(I(args, 0), I(args, 1));
}
BUILTIN_ROUTINE(F_PartTypeSprite) {
    // The type and the sprite are read as integers, the last three values as flags. All five are
    // needed, as no flag has a default here.
    if (argc >= 5) ParticleType_SetSprite(I(args, 0), I(args, 1), B(args, 2), B(args, 3), B(args, 4));
}
BUILTIN_ROUTINE(F_PartTypeSize) {
    // The four values after the type id are floats, so fractions reach the type.
    if (argc >= 5) ParticleType_SetSize(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
BUILTIN_ROUTINE(F_PartTypeScale) {
    if (argc >= 3) ParticleType_SetScale(I(args, 0), F(args, 1), F(args, 2));
}
BUILTIN_ROUTINE(F_PartTypeLife) {
    // Both values are read as integers, unlike those of size or speed, so a fraction does not
    // reach the type.
    if (argc >= 3) ParticleType_SetLife(I(args, 0), I(args, 1), I(args, 2));
}
BUILTIN_ROUTINE(F_PartTypeStep) {
    if (argc >= 3) ParticleType_SetStep(I(args, 0), I(args, 1), I(args, 2));
}
BUILTIN_ROUTINE(F_PartTypeDeath) {
    if (argc >= 3) ParticleType_SetDeath(I(args, 0), I(args, 1), I(args, 2));
}
BUILTIN_ROUTINE(F_PartTypeSpeed) {
    if (argc >= 5) ParticleType_SetSpeed(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
BUILTIN_ROUTINE(F_PartTypeDirection) {
    if (argc >= 5) ParticleType_SetDirection(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
BUILTIN_ROUTINE(F_PartTypeOrientation) {
    // The sixth argument, a flag, is required as well: a call with five changes nothing.
    if (argc >= 6) ParticleType_SetOrientation(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), B(args, 5));
}
BUILTIN_ROUTINE(F_PartTypeGravity) {
    if (argc >= 3) ParticleType_SetGravity(I(args, 0), F(args, 1), F(args, 2));
}
BUILTIN_ROUTINE(F_PartTypeColorMix) {
    if (argc >= 3) ParticleType_SetColorMix(I(args, 0), I(args, 1), I(args, 2));
}
BUILTIN_ROUTINE(F_PartTypeColorRGB) {
    // All or nothing: with six arguments the type keeps its colours, rather than having a part of
    // them replaced.
    if (argc >= 7)
        ParticleType_SetColorRGB(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5), I(args, 6));
}
BUILTIN_ROUTINE(F_PartTypeColorHSV) {
    if (argc >= 7)
        ParticleType_SetColorHSV(I(args, 0), I(args, 1), I(args, 2), I(args, 3), I(args, 4), I(args, 5), I(args, 6));
}
BUILTIN_ROUTINE(F_PartTypeColor1) {
    // This and the next two routines differ in how many colours they take, so they need 2, 3 and 4
    // arguments counting the type id. Further arguments are ignored.
    if (argc >= 2) ParticleType_SetColor1(I(args, 0), I(args, 1));
}
BUILTIN_ROUTINE(F_PartTypeColor2) {
    if (argc >= 3) ParticleType_SetColor2(I(args, 0), I(args, 1), I(args, 2));
}
BUILTIN_ROUTINE(F_PartTypeColor3) {
    if (argc >= 4) ParticleType_SetColor3(I(args, 0), I(args, 1), I(args, 2), I(args, 3));
}
BUILTIN_ROUTINE(F_PartTypeAlpha1) {
    // Alphas are read as floats where colours are integers, since a value such as 0.5 would be
    // lost in an integer.
    if (argc >= 2) ParticleType_SetAlpha1(I(args, 0), F(args, 1));
}
BUILTIN_ROUTINE(F_PartTypeAlpha2) {
    if (argc >= 3) ParticleType_SetAlpha2(I(args, 0), F(args, 1), F(args, 2));
}
BUILTIN_ROUTINE(F_PartTypeAlpha3) {
    if (argc >= 4) ParticleType_SetAlpha3(I(args, 0), F(args, 1), F(args, 2), F(args, 3));
}
BUILTIN_ROUTINE(F_PartTypeBlend) {
    if (argc >= 2) ParticleType_SetBlend(I(args, 0), B(args, 1));
}

// --- systems -------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_PartSystemCreate) {
    // The -1 stands where F_PartSystemCreateLayer passes a layer id, and true where it passes the
    // persistent flag: a system made this way names no layer and is persistent.
    RValue_SetReal(result, ParticleSystem_Create(-1, true));
}
BUILTIN_ROUTINE(F_PartSystemCreateLayer) {
    // Set first, so a missing argument and a layer that is not found both give -1.
    RValue_SetReal(result, -1);
    if (argc < 1) return;
    // An omitted second argument means not persistent. The argc test must come first, because with
    // one argument there is no args[1] to read.
    const bool persistent = argc >= 2 && B(args, 1);
    RoomLayerRef layer;
    if (FindLayer(args, 0, &layer)) RValue_SetReal(result, ParticleSystem_Create(layer.id, persistent));
}
BUILTIN_ROUTINE(F_PartSystemGetLayer) {
    // The conditional keeps args from being read when the call has no argument; -1 is the answer
    // then.
    RValue_SetReal(result, argc >= 1 ? ParticleSystem_GetLayer(I(args, 0)) : -1);
}
BUILTIN_ROUTINE(F_PartSystemLayer) {
    // Nothing below changes this, so the script gets -1 even when the move succeeds and cannot
    // tell success from failure by it.
    RValue_SetReal(result, -1);
    if (argc < 2) return;
    RoomLayerRef layer;
    // When the layer is not found, SetLayer is not called and the system stays where it was.
    if (FindLayer(args, 1, &layer)) ParticleSystem_SetLayer(I(args, 0), layer.id);
}
BUILTIN_ROUTINE(F_PartSystemDestroy) {
    if (argc >= 1) ParticleSystem_Destroy(I(args, 0));
}
BUILTIN_ROUTINE(F_PartSystemExists) {
    if (argc >= 1) SetBool(result, ParticleSystem_Exists(I(args, 0)));
}
BUILTIN_ROUTINE(F_PartSystemClear) {
    if (argc >= 1) ParticleSystem_Clear(I(args, 0));
}
BUILTIN_ROUTINE(F_PartSystemDrawOrder) {
    if (argc >= 2) ParticleSystem_SetDrawOrder(I(args, 0), B(args, 1));
}
BUILTIN_ROUTINE(F_PartSystemDepth) {
    // Read as a float, so depths between two whole numbers can be told apart.
    if (argc >= 2) ParticleSystem_SetDepth(I(args, 0), F(args, 1));
}
BUILTIN_ROUTINE(F_PartSystemPosition) {
    if (argc >= 3) ParticleSystem_SetPosition(I(args, 0), F(args, 1), F(args, 2));
}
BUILTIN_ROUTINE(F_PartSystemAutomaticUpdate) {
    if (argc >= 2) ParticleSystem_SetAutomaticUpdate(I(args, 0), B(args, 1));
}
BUILTIN_ROUTINE(F_PartSystemAutomaticDraw) {
    if (argc >= 2) ParticleSystem_SetAutomaticDraw(I(args, 0), B(args, 1));
}
BUILTIN_ROUTINE(F_PartSystemUpdate) {
    // Passes the call straight on without looking at the automatic update setting;
    // F_PartSystemDrawit does the same for drawing.
    if (argc >= 1) ParticleSystem_Update(I(args, 0));
}
BUILTIN_ROUTINE(F_PartSystemDrawit) {
    if (argc >= 1) ParticleSystem_Draw(I(args, 0));
}

// --- particles, emitters, effects ------------------------------------------------------------------

BUILTIN_ROUTINE(F_PartParticlesCreate) {
    // The system id comes first, then the position as two floats, then two integers. The colour
    // variant below needs one integer more.
    if (argc >= 5) ParticleSystem_CreateParticles(I(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4));
}
BUILTIN_ROUTINE(F_PartParticlesCreateColor) {
    if (argc >= 6)
        ParticleSystem_CreateParticlesColor(I(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4), I(args, 5));
}
BUILTIN_ROUTINE(F_PartParticlesClear) {
    if (argc >= 1) ParticleSystem_ClearParticles(I(args, 0));
}
BUILTIN_ROUTINE(F_PartParticlesCount) {
    // A call without arguments counts as 0 particles, whereas F_PartEmitterCreate answers -1 in
    // that case.
    RValue_SetReal(result, argc >= 1 ? ParticleSystem_Count(I(args, 0)) : 0);
}
BUILTIN_ROUTINE(F_PartEmitterCreate) {
    RValue_SetReal(result, argc >= 1 ? ParticleEmitter_Create(I(args, 0)) : -1);
}
BUILTIN_ROUTINE(F_PartEmitterDestroy) {
    // An emitter is named by two values, the system id and then its own id, as in the other
    // routines for a single emitter. F_PartEmitterDestroyAll needs the system id only.
    if (argc >= 2) ParticleEmitter_Destroy(I(args, 0), I(args, 1));
}
BUILTIN_ROUTINE(F_PartEmitterDestroyAll) {
    if (argc >= 1) ParticleEmitter_DestroyAll(I(args, 0));
}
BUILTIN_ROUTINE(F_PartEmitterExists) {
    if (argc >= 2) SetBool(result, ParticleEmitter_Exists(I(args, 0), I(args, 1)));
}
BUILTIN_ROUTINE(F_PartEmitterClear) {
    if (argc >= 2) ParticleEmitter_Clear(I(args, 0), I(args, 1));
}
BUILTIN_ROUTINE(F_PartEmitterRegion) {
    // Two ids, four floats for the region and two integers make eight arguments; a call with fewer
    // leaves the region as it was.
    if (argc >= 8)
        ParticleEmitter_SetRegion(I(args, 0), I(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6),
                                  I(args, 7));
}
BUILTIN_ROUTINE(F_PartEmitterBurst) {
    // Takes the same four integers in the same order as F_PartEmitterStream; only the function
    // called differs.
    if (argc >= 4) ParticleEmitter_Burst(I(args, 0), I(args, 1), I(args, 2), I(args, 3));
}
BUILTIN_ROUTINE(F_PartEmitterStream) {
    if (argc >= 4) ParticleEmitter_SetStream(I(args, 0), I(args, 1), I(args, 2), I(args, 3));
}
BUILTIN_ROUTINE(F_EffectCreateBelow) {
    // Below and above share Effect_Create, and its first parameter tells them apart: true here,
    // false in F_EffectCreateAbove. The script's own arguments keep the same order in both.
    if (argc >= 5) Effect_Create(true, I(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4));
}
BUILTIN_ROUTINE(F_EffectCreateAbove) {
    if (argc >= 5) Effect_Create(false, I(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4));
}
BUILTIN_ROUTINE(F_EffectClear) {
    Effect_Clear();
}

// A routine can be reached from scripts only through a row here, since the routines are local to
// this unit. Both spellings, color and colour, lead to the same routine, so a new colour function
// needs two rows. The names without a number, part_type_color and part_type_alpha, lead to the
// three-value routines and therefore do nothing with fewer than four arguments.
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

// The one function here that other units can call. The array has static storage, so a list that
// refers to it stays valid while the program runs.
BuiltinImplList Particle_Builtins() {
    return MakeBuiltinImplList(kParticleBuiltins);
}
