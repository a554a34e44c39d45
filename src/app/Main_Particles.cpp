/*
 * Hooks the particle system into the world: its update in the step, the clearing of effects, and
 * the attaching of systems to room layers and their detaching. The table is read first, so other
 * subsystems' entries survive.
 */
#include "app/Main_Particles.h"

#include "particles/Particle_Draw.h"
#include "particles/Particle_Effects.h"
#include "particles/Particle_Layers.h"
#include "particles/Particle_Shapes.h"
#include "particles/Particle_System.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"

void Main_InstallParticleHooks() {
    WorldHooks world = World_Hooks();
    world.step.particles = ParticleSystem_UpdateAll;
    world.run.effectParticlesClear = Effect_Clear;
    world.run.particlesAttachToLayers = ParticleSystem_AttachToRoomLayers;
    world.run.particlesDetachFromLayers = ParticleSystem_DetachFromRoomLayers;
    World_SetHooks(world);
}
