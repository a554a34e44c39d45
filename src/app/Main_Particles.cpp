/*
 * Installs the per-frame particle update into the step hooks and the room-time particle calls into
 * the run services. Each table is read first, so its other entries keep their values.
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
    StepHooks hooks = Step_Hooks();
    hooks.particles = ParticleSystem_UpdateAll;
    Step_SetHooks(hooks);

    // The run calls these to clear effect particles and to attach or detach particle systems from
    // room layers.
    RunServices run = Run_Services();
    run.effectParticlesClear = Effect_Clear;
    run.particlesAttachToLayers = ParticleSystem_AttachToRoomLayers;
    run.particlesDetachFromLayers = ParticleSystem_DetachFromRoomLayers;
    Run_SetServices(run);
}
