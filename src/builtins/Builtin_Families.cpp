// The master list: every family's registration in the fixed start-up order. Each registration
// function has the name the rest of the runner knows it by; families that keep their own
// functions (data structures, buffers) register themselves, the others register their order
// table with the functions the implementation lists give.
#include "builtins/Builtin_Families.h"

#include "builtins/Builtin_Action.h"
#include "builtins/Builtin_Lists.h"
#include "core/Console_Output.h"
#include "ds/Buffer_Builtins.h"
#include "ds/DS_Family.h"
#include "steam/Steam_Binding.h"

namespace {

void (*s_highScoreLoader)() = nullptr;
BuiltinContext s_context;

bool Register(FamilyTable (*family)(), const BuiltinContext& context) {
    return Builtin_RegisterTable(family(), context, Builtin_RunnerBinder());
}

// The registration's first step loads the high-score table through the platform's loader.
bool LoadHighScores(const BuiltinContext&) {
    if (s_highScoreLoader != nullptr) s_highScoreLoader();
    return true;
}

bool InitGameFunctions(const BuiltinContext& context) {
    return Register(Family_Game, context);
}
bool InitMathFunctions(const BuiltinContext& context) {
    return Register(Family_Math, context);
}
bool InitGraphicFunctions(const BuiltinContext& context) {
    return Register(Family_Graphic, context);
}
bool InitActionFunctions(const BuiltinContext& context) {
    // A new registration starts with no action particle system, types or emitters.
    Action_ResetParticles();
    return Register(Family_Action, context);
}
bool InitFileFunctions(const BuiltinContext& context) {
    return Register(Family_File, context);
}
bool Resource_InitFunctions(const BuiltinContext& context) {
    return Register(Family_Resource, context);
}
bool Gesture_InitFunctions(const BuiltinContext& context) {
    return Register(Family_Gesture, context);
}
// The gesture names follow the Interaction family's own in version-2 mode.
bool InitInteractionFunctions(const BuiltinContext& context) {
    return Register(Family_Interaction, context) && (!context.version2 || Gesture_InitFunctions(context));
}
bool InitD3DFunctions(const BuiltinContext& context) {
    return Register(Family_3D, context);
}
bool Particle_RegisterFunctions(const BuiltinContext& context) {
    return Register(Family_Particle, context);
}
bool InitMiscFunctions(const BuiltinContext& context) {
    return Register(Family_Misc, context);
}
bool InitDataStructureFunctions(const BuiltinContext&) {
    return InitDSFunctions();
}
bool InitSoundFunctions(const BuiltinContext& context) {
    return Register(Family_Sound, context);
}
bool Physics_RegisterFunctions(const BuiltinContext& context) {
    return Register(Family_Physics, context);
}
bool Gamepad_InitFunctions(const BuiltinContext& context) {
    return Register(Family_Gamepad, context);
}
bool InitBufferFamily(const BuiltinContext&) {
    return InitBufferFunctions();
}
bool InitVertexFunctions(const BuiltinContext& context) {
    return Register(Family_Vertex, context);
}
bool InitNetworkingFunctions(const BuiltinContext& context) {
    return Register(Family_Networking, context);
}
bool InitShaderFunctions(const BuiltinContext& context) {
    return Register(Family_Shaders, context);
}
bool InitVertexFormatFunctions(const BuiltinContext& context) {
    return Register(Family_VertexFormat, context);
}
// Steam is started (or known to be off) before any script can call it.
bool InitSteamFunctions(const BuiltinContext& context) {
    Steam_Init(context.steamAppId);
    return Register(Family_Steam, context);
}
bool InitPushFunctions(const BuiltinContext& context) {
    g_DebugConsole->Output("InitPushFunctions...");
    return Register(Family_Push, context);
}
bool JS_RegisterInternals(const BuiltinContext& context) {
    return Register(Family_ScriptInternals, context);
}
bool Ruvo_Functions_Init(const BuiltinContext& context) {
    return Register(Family_Ruvo, context) && JS_RegisterInternals(context);
}
bool InitWin8Functions(const BuiltinContext& context) {
    return Register(Family_Win8, context);
}
bool Layer_InitFunctions(const BuiltinContext& context) {
    return Register(Family_Layer, context);
}

// One step of the list: the label written before it (none for a registration that shares the
// label before it), and the registration.
struct RegistrationStep {
    const char* label;
    bool (*run)(const BuiltinContext& context);
};

const RegistrationStep kRegistrationOrder[] = {
    {"HighScore..", LoadHighScores},
    {"Game..", InitGameFunctions},
    {"Math..", InitMathFunctions},
    {"Graphic..", InitGraphicFunctions},
    {"Action..", InitActionFunctions},
    {"File..", InitFileFunctions},
    {"Resource..", Resource_InitFunctions},
    {"Interaction..", InitInteractionFunctions},
    {"3D..", InitD3DFunctions},
    {"Particle..", Particle_RegisterFunctions},
    {"Misc..", InitMiscFunctions},
    {"DS..", InitDataStructureFunctions},
    {"Sound..", InitSoundFunctions},
    {"Physics..", Physics_RegisterFunctions},
    {"Gamepad..", Gamepad_InitFunctions},
    {"Buffers..", InitBufferFamily},
    {nullptr, InitVertexFunctions},
    {"Networking..", InitNetworkingFunctions},
    {"Shaders..", InitShaderFunctions},
    {nullptr, InitVertexFormatFunctions},
    {nullptr, InitSteamFunctions},
    {nullptr, InitPushFunctions},
    {"Ruvo..", Ruvo_Functions_Init},
    {nullptr, InitWin8Functions},
    {nullptr, Layer_InitFunctions},
};

} // namespace

bool InitVTLFunctions(const BuiltinContext& context) {
    s_context = context;
    for (const RegistrationStep& step : kRegistrationOrder) {
        if (step.label != nullptr) g_StartupConsole->Output("%s", step.label);
        if (!step.run(context)) {
            g_ErrorConsole->Output("The built-in functions could not be registered\n");
            return false;
        }
    }
    g_StartupConsole->Output("Fini\n");
    return true;
}

bool Camera_InitFunctions() {
    return Builtin_RegisterTable(Family_Camera(), BuiltinContext{}, Builtin_RunnerBinder());
}

const BuiltinContext& Builtin_Context() {
    return s_context;
}

void Builtin_SetHighScoreLoader(void (*load)()) {
    s_highScoreLoader = load;
}

BuiltinHighScoreLoader Builtin_HighScoreLoader() {
    return s_highScoreLoader;
}
