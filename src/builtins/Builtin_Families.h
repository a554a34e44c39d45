// The built-in families of the runner and the master list that registers them at start-up.
//
// `InitVTLFunctions` runs while the first chunk pass reads the game file's header (the mode is
// known then) and registers every family in the fixed order below, so the function ids of all
// built-ins follow it. The camera family registers earlier, in the start-up initialisation.
#pragma once

#include "builtins/Builtin_Family.h"

// Order tables, one per family (Family_*.cpp).
FamilyTable Family_Game();
FamilyTable Family_Math();
FamilyTable Family_Graphic();
FamilyTable Family_Action();
FamilyTable Family_File();
FamilyTable Family_Resource();
FamilyTable Family_Interaction();
FamilyTable Family_Gesture();
FamilyTable Family_3D();
FamilyTable Family_Particle();
FamilyTable Family_Misc();
FamilyTable Family_DS();
FamilyTable Family_Sound();
FamilyTable Family_Physics();
FamilyTable Family_Gamepad();
FamilyTable Family_Buffer();
FamilyTable Family_Vertex();
FamilyTable Family_Networking();
FamilyTable Family_Shaders();
FamilyTable Family_VertexFormat();
FamilyTable Family_Steam();
FamilyTable Family_Push();
FamilyTable Family_Ruvo();
FamilyTable Family_ScriptInternals();
FamilyTable Family_Win8();
FamilyTable Family_Layer();
FamilyTable Family_Camera();

// Registers every family in order, writing each family's label on the start-up console
// ("HighScore..", "Game..", ... "Ruvo..", then "Fini\n"). False when a registration failed: the
// failure is on the error console and the start-up must not go on.
bool InitVTLFunctions(const BuiltinContext& context);

// The data-structure family, or the buffer family, registered alone as its step of the
// master list does (the buffer step installs the buffers' runtime services first), in the
// context of the last registration. False when a name could not be registered.
bool InitDSFunctions();
bool InitBufferFunctions();

// The context of the last registration: what the built-ins read of the header while they run.
const BuiltinContext& Builtin_Context();

// The camera and view built-ins, registered by the start-up initialisation before the game file
// is read. False when a registration failed.
bool Camera_InitFunctions();
