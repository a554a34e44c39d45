/*
 * Connects physics to the room hooks, the step, the instance variables and the world hash.
 */
#include "app/Main_Physics.h"

#include "physics/Physics_Instance.h"
#include "physics/Physics_Variables.h"
#include "world/Step_Main.h"
#include "world/Variable_Instance_BuiltIn.h"
#include "world/World_Hash.h"

void Main_InstallPhysicsHooks() {
    Physics_InstallRoomHooks();

    // Copied after Physics_InstallRoomHooks, so that any world hooks set by that call are not
    // overwritten.
    WorldHooks world = World_Hooks();
    world.step.physicsStep = Physics_StepRoom;
    world.instanceVariables.physicsGet = Physics_GetVariable;
    world.instanceVariables.physicsSet = Physics_SetVariable;
    world.hashExtension = Physics_StateHash;
    World_SetHooks(world);
}
