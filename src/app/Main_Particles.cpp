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

void Main_DrawEventsAndParticles() {
    ParticleDepthMerge merge;
    const InstanceList* active = Instance_RoomLists().active;
    if (active != nullptr) {
        // The room list runs from the smallest depth to the greatest; drawing starts deepest.
        const uint64_t stage = Instance_BeginStage();
        for (CInstance* instance = active->last; instance != nullptr;) {
            CInstance* previous = instance->previous;
            if (!instance->marked && !instance->deactivated && Instance_InStage(instance, stage)) {
                merge.DrawDeeperThan(instance->depth);
                Event_Perform(instance, instance, 8, 0);
            }
            instance = previous;
        }
    }
    merge.DrawRest();
}

void Main_InstallParticleHooks() {
    StepHooks hooks = Step_Hooks();
    hooks.particles = ParticleSystem_UpdateAll;
    hooks.drawRoom = Main_DrawEventsAndParticles;
    Step_SetHooks(hooks);

    RunServices run = Run_Services();
    run.effectParticlesClear = Effect_Clear;
    run.particlesAttachToLayers = ParticleSystem_AttachToRoomLayers;
    run.particlesDetachFromLayers = ParticleSystem_DetachFromRoomLayers;
    Run_SetServices(run);
}
