// The master list: every family's registration in the fixed start-up order. Each step names
// the label written before it, the family's order table (registered with the functions the
// implementation lists give) and what must happen before that family registers.
#include "builtins/Builtin_Families.h"

#include "builtins/Builtin_Action.h"
#include "builtins/Builtin_Lists.h"
#include "builtins/Builtins_Hooks.h"
#include "core/Console_Output.h"
#include "ds/Buffer_Builtins.h"
#include "steam/Steam_Binding.h"

namespace {

BuiltinContext s_context;

// The registration's first step loads the high-score table through the platform's loader.
void LoadHighScores(const BuiltinContext&) {
    if (Builtins_Hooks().loadHighScores != nullptr) Builtins_Hooks().loadHighScores();
}

// A new registration starts with no action particle system, types or emitters.
void ResetActionParticles(const BuiltinContext&) {
    Action_ResetParticles();
}

// The buffer objects encode base64 with the runtime core's routines.
void InstallBufferServices(const BuiltinContext&) {
    Buffer_InstallRuntimeServices();
}

// Steam is started (or known to be off) before any script can call it.
void StartSteam(const BuiltinContext& context) {
    Steam_Init(context.steamAppId);
}

// The push family's registration is named on the debug console.
void AnnouncePush(const BuiltinContext&) {
    g_DebugConsole->Output("InitPushFunctions...");
}

// One step of the list: the label written before it (none for a step that shares the label
// before it), the family it registers (none: only the work before it runs), what runs before
// the family registers (none: nothing), and whether only a version-2 start-up runs the step.
struct RegistrationStep {
    const char* label;
    FamilyTable (*family)();
    void (*before)(const BuiltinContext& context) = nullptr;
    bool version2Only = false;
};

const RegistrationStep kRegistrationOrder[] = {
    {"HighScore..", nullptr, LoadHighScores},
    {"Game..", Family_Game},
    {"Math..", Family_Math},
    {"Graphic..", Family_Graphic},
    {"Action..", Family_Action, ResetActionParticles},
    {"File..", Family_File},
    {"Resource..", Family_Resource},
    {"Interaction..", Family_Interaction},
    // The gesture names follow the Interaction family's own in version-2 mode.
    {nullptr, Family_Gesture, nullptr, true},
    {"3D..", Family_3D},
    {"Particle..", Family_Particle},
    {"Misc..", Family_Misc},
    {"DS..", Family_DS},
    {"Sound..", Family_Sound},
    {"Physics..", Family_Physics},
    {"Gamepad..", Family_Gamepad},
    {"Buffers..", Family_Buffer, InstallBufferServices},
    {nullptr, Family_Vertex},
    {"Networking..", Family_Networking},
    {"Shaders..", Family_Shaders},
    {nullptr, Family_VertexFormat},
    {nullptr, Family_Steam, StartSteam},
    {nullptr, Family_Push, AnnouncePush},
    {"Ruvo..", Family_Ruvo},
    {nullptr, Family_ScriptInternals},
    {nullptr, Family_Win8},
    {nullptr, Family_Layer},
};

// Runs one step's work (its label aside). False when the family could not be registered.
bool RunStep(const RegistrationStep& step, const BuiltinContext& context) {
    if (step.version2Only && !context.version2) return true;
    if (step.before != nullptr) step.before(context);
    return step.family == nullptr || Builtin_RegisterTable(step.family(), context, Builtin_RunnerBinder());
}

// Registers the family of that order table alone, as its step of the master list does.
bool RunStepOf(FamilyTable (*family)()) {
    for (const RegistrationStep& step : kRegistrationOrder)
        if (step.family == family) return RunStep(step, Builtin_Context());
    return false;
}

} // namespace

bool InitVTLFunctions(const BuiltinContext& context) {
    s_context = context;
    for (const RegistrationStep& step : kRegistrationOrder) {
        if (step.label != nullptr) g_StartupConsole->Output("%s", step.label);
        if (!RunStep(step, context)) {
            g_ErrorConsole->Output("The built-in functions could not be registered\n");
            return false;
        }
    }
    g_StartupConsole->Output("Fini\n");
    return true;
}

bool InitDSFunctions() {
    return RunStepOf(Family_DS);
}

bool InitBufferFunctions() {
    return RunStepOf(Family_Buffer);
}

bool Camera_InitFunctions() {
    return Builtin_RegisterTable(Family_Camera(), BuiltinContext{}, Builtin_RunnerBinder());
}

const BuiltinContext& Builtin_Context() {
    return s_context;
}
