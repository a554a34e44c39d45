// The action library's particle, CD, cursor, web-page, full-screen, snapshot and effect actions.
//
// The particle actions share one particle system and sixteen numbered type and emitter slots,
// made on first use. Numbers outside 0..15 name no slot: such a type or emitter is never made,
// and reading one gives -1 (an emitter action on it reports that the emitter must be created).
#include "builtins/Builtin_Action_Internal.h"
#include "builtins/Builtins_Hooks.h"
#include "gfx/GR_ScreenSave.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "particles/Particle_Effects.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"
#include "world/Run_Main.h"
#include "world/Variable_Global_BuiltIn.h"

namespace {

// Carries the drag-and-drop particle, CD, window and effect actions from their script arguments to
// the particle functions and to services installed as hooks. A particle action turns a small slot
// number from the game into the number of a real type or emitter kept in the arrays below, and
// passes that on. The system and the types come into being on demand, but an emitter has to be
// created before it can burst or stream. An action given too few arguments returns without a
// report. The table near the end ties the script names to the routines.
constexpr int32_t ACTION_SLOTS = 16;

// The shared system's number, -1 for none. EnsureSystem fills it.
int32_t g_system = -1;
// Slot number to particle type number, -1 for an empty slot. Each entry is spelled out because
// {-1} would set just the first and leave the others 0, which EnsureType would take for a type
// already made.
int32_t g_types[ACTION_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t g_emitters[ACTION_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Has to come before a slot number is used as an array index, since the number comes straight from
// script arguments and may be negative or huge.
bool InSlots(int32_t slot) {
    return slot >= 0 && slot < ACTION_SLOTS;
}

// Forgets the numbers; no type or emitter is destroyed here.
void EmptySlots() {
    for (int32_t i = 0; i < ACTION_SLOTS; ++i) g_types[i] = g_emitters[i] = -1;
}

// May be called repeatedly: the system is made on the first call, and again on the first call
// after F_PartsystDestroy or Action_ResetParticles has put g_system back to -1.
int32_t EnsureSystem() {
    if (g_system == -1) g_system = ParticleSystem_Create(-1, true);
    return g_system;
}

// The type of a slot, made when the slot is empty; -1 for a number outside the slots.
int32_t EnsureType(int32_t slot) {
    // Comes before the slot check, so even a type action on slot 16 makes the shared system.
    EnsureSystem();
    if (!InSlots(slot)) return -1;
    // A filled slot keeps its type, so a second create action on slot 3 changes the settings of
    // the type already there.
    if (g_types[slot] == -1) g_types[slot] = ParticleType_Create();
    return g_types[slot];
}

// Works on a system that already exists too: it keeps its number, is cleared and takes the new
// depth.
BUILTIN_ROUTINE(F_PartsystCreate) {
    if (argc < 1) return;
    const int32_t system = EnsureSystem();
    ParticleSystem_Clear(system);
    ParticleSystem_SetDepth(system, ZOGetFloat(args, 0));
    // With the slots emptied, the next type action on slot 0 makes a new type even if the slot was
    // in use before.
    EmptySlots();
}

BUILTIN_ROUTINE(F_PartsystDestroy) {
    if (g_system != -1) ParticleSystem_Destroy(g_system);
    g_system = -1;
}

// Leaves the system and the slots in place, and does not make a system just to clear it.
BUILTIN_ROUTINE(F_PartsystClear) {
    if (g_system != -1) ParticleSystem_ClearParticles(g_system);
}

BUILTIN_ROUTINE(F_ParttypeCreateOld) {
    if (argc < 6) return;
    const int32_t type = EnsureType(ZOGetInt32(args, 0));
    // EnsureType answers -1 for a slot outside 0..15, and the action then ends without a report.
    if (type < 0) return;
    ParticleType_SetShape(type, ZOGetInt32(args, 1));
    // This form takes no third size value, so it passes 0 where F_ParttypeCreate passes argument
    // 5.
    ParticleType_SetSize(type, ZOGetFloat(args, 2), ZOGetFloat(args, 3), 0.0f, 0.0f);
    ParticleType_SetColor2(type, ZOGetInt32(args, 4), ZOGetInt32(args, 5));
}

BUILTIN_ROUTINE(F_ParttypeCreate) {
    if (argc < 6) return;
    const int32_t type = EnsureType(ZOGetInt32(args, 0));
    if (type < 0) return;
    ParticleType_SetShape(type, ZOGetInt32(args, 1));
    ParticleType_SetSprite(type, ZOGetInt32(args, 2), true, false, false);
    ParticleType_SetSize(type, ZOGetFloat(args, 3), ZOGetFloat(args, 4), ZOGetFloat(args, 5), 0.0f);
}

BUILTIN_ROUTINE(F_ParttypeColour) {
    if (argc < 6) return;
    const int32_t type = EnsureType(ZOGetInt32(args, 0));
    if (type < 0) return;
    const int32_t c1 = ZOGetInt32(args, 2), c2 = ZOGetInt32(args, 3);
    // Argument 1 picks how the two colours are used: nonzero goes to SetColor2, 0 to SetColorMix.
    // The alpha pair is set in both cases.
    if (ZOGetInt32(args, 1) != 0) {
        ParticleType_SetColor2(type, c1, c2);
    } else {
        ParticleType_SetColorMix(type, c1, c2);
    }
    ParticleType_SetAlpha2(type, ZOGetFloat(args, 4), ZOGetFloat(args, 5));
}

BUILTIN_ROUTINE(F_ParttypeLife) {
    if (argc < 3) return;
    const int32_t type = EnsureType(ZOGetInt32(args, 0));
    if (type >= 0) ParticleType_SetLife(type, ZOGetInt32(args, 1), ZOGetInt32(args, 2));
}

BUILTIN_ROUTINE(F_ParttypeSpeed) {
    if (argc < 6) return;
    const int32_t type = EnsureType(ZOGetInt32(args, 0));
    if (type < 0) return;
    // Argument 5 is handed on negated as the third value, so 0.1 from the action arrives as -0.1.
    ParticleType_SetSpeed(type, ZOGetFloat(args, 1), ZOGetFloat(args, 2), -ZOGetFloat(args, 5), 0.0f);
    ParticleType_SetDirection(type, ZOGetFloat(args, 3), ZOGetFloat(args, 4), 0.0f, 0.0f);
}

BUILTIN_ROUTINE(F_ParttypeGravity) {
    if (argc < 3) return;
    const int32_t type = EnsureType(ZOGetInt32(args, 0));
    if (type >= 0) ParticleType_SetGravity(type, ZOGetFloat(args, 1), ZOGetFloat(args, 2));
}

// Step and death types name slots as they are: an empty slot passes -1.
BUILTIN_ROUTINE(F_ParttypeSecondary) {
    if (argc < 5) return;
    const int32_t type = EnsureType(ZOGetInt32(args, 0));
    if (type < 0) return;
    // The action gives slot then count, while the setters take count then type, hence the crossed
    // indices. The slot is looked up now: a type made in it later is not picked up until this
    // action runs again. Since EnsureType has already run, a type may name its own slot.
    ParticleType_SetStep(type, ZOGetInt32(args, 2), Action_ParticleTypeSlot(ZOGetInt32(args, 1)));
    ParticleType_SetDeath(type, ZOGetInt32(args, 4), Action_ParticleTypeSlot(ZOGetInt32(args, 3)));
}

BUILTIN_ROUTINE(F_PartemitCreate) {
    if (argc < 6) return;
    const int32_t system = EnsureSystem();
    const int32_t slot = ZOGetInt32(args, 0);
    if (!InSlots(slot)) return;
    // Repeating the action on a filled slot moves the existing emitter's region and makes no
    // second emitter.
    if (g_emitters[slot] == -1) g_emitters[slot] = ParticleEmitter_Create(system);
    // The four region values are arguments 2 to 5 in order; argument 1 follows them although the
    // action gives it earlier.
    ParticleEmitter_SetRegion(system, g_emitters[slot], ZOGetFloat(args, 2), ZOGetFloat(args, 3), ZOGetFloat(args, 4),
                              ZOGetFloat(args, 5), ZOGetInt32(args, 1), 0);
}

BUILTIN_ROUTINE(F_PartemitDestroy) {
    if (argc < 1) return;
    const int32_t system = EnsureSystem();
    const int32_t slot = ZOGetInt32(args, 0);
    // An empty slot is passed over quietly, so destroying twice is harmless.
    if (!InSlots(slot) || g_emitters[slot] == -1) return;
    ParticleEmitter_Destroy(system, g_emitters[slot]);
    // Without this the slot would go on naming a destroyed emitter, and F_PartemitEmit would use
    // it instead of reporting.
    g_emitters[slot] = -1;
}

// partemit_burst and partemit_stream: (emitter, type, number).
template <void (*Emit)(int32_t, int32_t, int32_t, int32_t)>
BUILTIN_ROUTINE(F_PartemitEmit) {
    if (argc < 3) return;
    const int32_t system = EnsureSystem();
    const int32_t emitter = Action_EmitterSlot(ZOGetInt32(args, 0));
    // Covers both an empty slot and a number outside 0..15, because Action_EmitterSlot gives -1
    // for either. Emitters are not made on demand here: a new one would have no region yet.
    if (emitter == -1) {
        Error_ReportRuntime("The particle emitter must first be created.", false);
        return;
    }
    // The type slot is read without making a type, so an empty one passes -1 to Emit.
    Emit(system, emitter, Action_ParticleTypeSlot(ZOGetInt32(args, 1)), ZOGetInt32(args, 2));
}

// ---- CD audio: without a back end there is no drive --------------------------------------------------

BUILTIN_ROUTINE(F_CdPlay) {
    // The service is tested on each call, so a back end may be installed at any time before it is
    // used.
    if (argc >= 2 && Builtins_Hooks().actions.cdPlay != nullptr)
        Builtins_Hooks().actions.cdPlay(ZOGetInt32(args, 0), ZOGetInt32(args, 1));
}
BUILTIN_ROUTINE(F_CdStop) {
    if (Builtins_Hooks().actions.cdStop != nullptr) Builtins_Hooks().actions.cdStop();
}
BUILTIN_ROUTINE(F_CdPause) {
    if (Builtins_Hooks().actions.cdPause != nullptr) Builtins_Hooks().actions.cdPause();
}
BUILTIN_ROUTINE(F_CdResume) {
    if (Builtins_Hooks().actions.cdResume != nullptr) Builtins_Hooks().actions.cdResume();
}
BUILTIN_ROUTINE(F_CdPresent) {
    // The && binds tighter than the ?:, so a missing service gives 0 without being called.
    RValue_SetReal(result,
                   Builtins_Hooks().actions.cdPresent != nullptr && Builtins_Hooks().actions.cdPresent() ? 1.0 : 0.0);
}
BUILTIN_ROUTINE(F_CdPlaying) {
    RValue_SetReal(
        result, Builtins_Hooks().actions.cdIsPlaying != nullptr && Builtins_Hooks().actions.cdIsPlaying() ? 1.0 : 0.0);
}

// ---- window, web page, snapshot, effects -----------------------------------------------------------

BUILTIN_ROUTINE(F_SetCursor) {
    if (argc < 2) return;
    // The sprite is stored even when no setCursor hook is installed; only the system cursor
    // depends on the hook.
    Variable_GlobalState().cursor_sprite = ZOGetInt32(args, 0);
    const bool show = ZOGetReal(args, 1) > 0.0;
    if (World_Hooks().run.setCursor != nullptr)
        World_Hooks().run.setCursor(show ? RUN_CURSOR_DEFAULT : RUN_CURSOR_NONE);
}

BUILTIN_ROUTINE(F_Webpage) {
    if (argc < 1) return;
    if (Builtins_Hooks().actions.openWebPage == nullptr) return Action_NotImplemented();
    const char* address = ZOGetString(args, 0);
    // A null address takes the same report as a failed open and never reaches the service.
    if (address == nullptr || !Builtins_Hooks().actions.openWebPage(address))
        Error_ReportRuntime("Failed to open the webpage.", false);
}

// 1 windowed, 2 full screen, anything else toggles.
BUILTIN_ROUTINE(F_Fullscreen) {
    if (argc < 1) return;
    // Both services are required up front, though getFullscreen is needed only for the toggle, so
    // the action is either wholly available or not at all.
    if (Builtins_Hooks().actions.setFullscreen == nullptr || Builtins_Hooks().actions.getFullscreen == nullptr)
        return Action_NotImplemented();
    const int32_t mode = ZOGetInt32(args, 0);
    if (mode == 1) {
        Builtins_Hooks().actions.setFullscreen(false);
    } else if (mode == 2) {
        Builtins_Hooks().actions.setFullscreen(true);
    } else {
        Builtins_Hooks().actions.setFullscreen(!Builtins_Hooks().actions.getFullscreen());
    }
}

BUILTIN_ROUTINE(F_Snapshot) {
    if (argc >= 1) Command_ScreenSave(ZOGetString(args, 0));
}

// The sixth argument asks for the effect above the instances; the effect system takes "below".
BUILTIN_ROUTINE(F_Effect) {
    if (argc < 6) return;
    const int32_t kind = ZOGetInt32(args, 0);
    // With the relative flag set the position is offset by self's place: 10 for an instance at x
    // 100 gives 110.
    const float x = Action_RelativeX(self, ZOGetFloat(args, 1)), y = Action_RelativeY(self, ZOGetFloat(args, 2));
    const int32_t size = ZOGetInt32(args, 3), colour = ZOGetInt32(args, 4);
    const bool above = ZOGetBool(args, 5);
    Effect_Create(!above, kind, x, y, size, colour);
}

// Both spellings of colour lead to one routine, and burst and stream are two instances of
// F_PartemitEmit that differ in the function they call.
const BuiltinImpl kActionEffectBuiltins[] = {
    {"action_partsyst_create", F_PartsystCreate},
    {"action_partsyst_destroy", F_PartsystDestroy},
    {"action_partsyst_clear", F_PartsystClear},
    {"action_parttype_create_old", F_ParttypeCreateOld},
    {"action_parttype_create", F_ParttypeCreate},
    {"action_parttype_color", F_ParttypeColour},
    {"action_parttype_colour", F_ParttypeColour},
    {"action_parttype_life", F_ParttypeLife},
    {"action_parttype_speed", F_ParttypeSpeed},
    {"action_parttype_gravity", F_ParttypeGravity},
    {"action_parttype_secondary", F_ParttypeSecondary},
    {"action_partemit_create", F_PartemitCreate},
    {"action_partemit_destroy", F_PartemitDestroy},
    {"action_partemit_burst", F_PartemitEmit<ParticleEmitter_Burst>},
    {"action_partemit_stream", F_PartemitEmit<ParticleEmitter_SetStream>},
    {"action_cd_play", F_CdPlay},
    {"action_cd_stop", F_CdStop},
    {"action_cd_pause", F_CdPause},
    {"action_cd_resume", F_CdResume},
    {"action_cd_present", F_CdPresent},
    {"action_cd_playing", F_CdPlaying},
    {"action_set_cursor", F_SetCursor},
    {"action_webpage", F_Webpage},
    {"action_fullscreen", F_Fullscreen},
    {"action_snapshot", F_Snapshot},
    {"action_effect", F_Effect},
};

} // namespace

BuiltinImplList ActionEffect_Builtins() {
    return MakeBuiltinImplList(kActionEffectBuiltins);
}

// Puts the numbers back to -1 and makes no particle call, unlike F_PartsystDestroy.
void Action_ResetParticles() {
    g_system = -1;
    EmptySlots();
}

int32_t Action_ParticleSystem() {
    return g_system;
}
// Lookup only: unlike EnsureType it never makes a type, so callers must be ready for -1.
int32_t Action_ParticleTypeSlot(int32_t slot) {
    return InSlots(slot) ? g_types[slot] : -1;
}
int32_t Action_EmitterSlot(int32_t slot) {
    return InSlots(slot) ? g_emitters[slot] : -1;
}
