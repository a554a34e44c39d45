/*
 * Installs physics: the room hooks, the step's physics stage, phy_ variable reads and writes, and
 * the physics state as an extension of the world hash. The hook tables are read and written back.
 */
#include "app/Main_Physics.h"

#include "physics/Physics_Instance.h"
#include "physics/Physics_Variables.h"
#include "world/Step_Main.h"
#include "world/Variable_Instance_BuiltIn.h"
#include "world/World_Hash.h"

void Main_InstallPhysicsHooks() {
    Physics_InstallRoomHooks();

    StepHooks step = Step_Hooks();
    step.physicsStep = Physics_StepRoom;
    Step_SetHooks(step);

    InstanceVariableHooks variables = Variable_Instance_Hooks();
    variables.physicsGet = Physics_GetVariable;
    variables.physicsSet = Physics_SetVariable;
    Variable_Instance_SetHooks(variables);

    World_SetHashExtension(Physics_StateHash);
}
