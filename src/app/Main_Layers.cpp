/*
 * Adapts the layer system to the plain function hooks that rooms, instances, variables, the step,
 * saved games and particles call. Hooks that receive a room work on that room; those that receive
 * only an instance or a layer id use Room_Current(). Layers are passed across as ids or as a
 * RoomLayerRef rather than as a CLayer. Particle systems enter a layer as pooled elements, whose
 * ids are handed back for later removal. Main_SetVersion2Mode sets the flag that AnimateLayers
 * checks.
 */
#include "app/Main_Layers.h"

#include "core/Console_Output.h"
#include "particles/Particle_Layers.h"
#include "particles/Particles_Hooks.h"
#include "render/Camera_Class.h"
#include "world/Game_Save.h"
#include "world/Instance_Class.h"
#include "world/Room_Chunk.h"
#include "world/Room_Class.h"
#include "world/Room_LayerSave.h"
#include "world/Room_Layers.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Instance_BuiltIn.h"

namespace {

// --- instances of the running room --------------------------------------------------------------

void InstanceCreated(CRunningRoom* room, CInstance* instance) {
    Layer_AddInstanceAuto(room, instance);
}

// The layer is the one whose element in the given room names this instance's id; it is not chosen
// automatically as in InstanceCreated.
void InstanceCopied(CRunningRoom* room, CInstance* instance) {
    Layer_AddInstance(room, Layer_FindById(room, Layer_GetInstanceLayerId(room, instance->id)), instance);
}

void InstanceRemoved(CRunningRoom* room, CInstance* instance) {
    Layer_RemoveInstance(room, instance);
}

void ActivationChanged(CInstance* instance) {
    Layer_ReorderInstanceElement(Room_Current(), instance);
}

void DepthChanged(CInstance* instance) {
    Layer_InstanceDepthChanged(Room_Current(), instance);
}

void LayerRemove(CInstance* instance) {
    Layer_RemoveInstance(Room_Current(), instance);
}

// False means that the current room has no layer with this id; nothing was changed and the
// instance was not added anywhere.
bool LayerAdd(CInstance* instance, int32_t id) {
    CLayer* layer = Layer_FindById(Room_Current(), id);
    if (layer == nullptr) return false;
    Layer_AddInstance(Room_Current(), layer, instance);
    return true;
}

// A dynamic layer answers false just like a missing one, although LayerAdd would accept the same
// id.
bool LayerSeen(int32_t id) {
    const CLayer* layer = Layer_FindById(Room_Current(), id);
    return layer != nullptr && !layer->dynamic;
}

// --- rooms -------------------------------------------------------------------------------------------

bool FillReference(const CLayer* layer, RoomLayerRef* out) {
    // On a null layer the reference is left unwritten, so callers must test the result before
    // reading it.
    if (layer == nullptr) return false;
    out->handle = const_cast<CLayer*>(layer);
    out->id = layer->id;
    out->depth = static_cast<float>(layer->depth);
    return true;
}

bool FindLayerById(CRunningRoom* room, int32_t id, RoomLayerRef* out) {
    return FillReference(Layer_FindById(room, id), out);
}

bool FindLayerByName(CRunningRoom* room, const char* name, RoomLayerRef* out) {
    return FillReference(Layer_FindByName(room, name), out);
}

void StartLayers() {
    Room_StartLayers(Room_Current());
}
void ResetLayerElements() {
    Room_ResetLayerElements(Room_Current());
}

void AnimateLayers() {
    // Skipped while version-2 mode is off; otherwise the current game speed is passed along in
    // frames per second.
    if (Layer_Globals().in_use) Room_AnimateLayers(Room_Current(), Run_GameSpeedTimer().GetFPS());
}

// --- saved games ----------------------------------------------------------------------------------

void WriteLayers(CRunningRoom* room, IBuffer* buffer) {
    Room_WriteLayersSave(room, buffer);
}
void ApplyLayers(CRunningRoom* room, void* staged) {
    Room_ApplyLayersSave(room, staged);
}
void AddLoadedInstance(CInstance* instance) {
    Layer_AddInstanceAuto(Room_Current(), instance);
}

// A kept room's instances were taken off its layers when it ended (their layer ids cleared), but
// its instance elements still name them: the record keeps the layer of that element, so that the
// room, loaded and entered again, puts each back on its own layer rather than by depth.
int32_t SavedInstanceLayer(CRunningRoom* room, const CInstance* instance) {
    // An instance that is on a layer knows its own layer id. Otherwise the element that still
    // names it decides: with on_layer 0 and its element on layer 7, 7 is saved whatever the field
    // holds. When no element is found (-1), the field is saved as it stands.
    if (instance->on_layer != 0) return instance->layer;
    const int32_t held = Layer_GetInstanceLayerId(room, instance->id);
    return held != -1 ? held : instance->layer;
}

// --- particle systems -----------------------------------------------------------------------------

int32_t AddParticleElement(CRunningRoom* room, CLayer* layer, int32_t system, bool at_depth, int32_t depth) {
    CLayerParticleElement* element = ElementPool_NewParticleSystem();
    element->system = system;
    const bool prepare = Layer_IsRunningRoom(room);
    const int32_t id = at_depth ? Layer_AddElementAtDepth(room, depth, element, prepare, true)
                                : Layer_AddElement(room, layer, element, prepare);
    // An id of -1 means that no layer took the element, so it still belongs to this function and
    // goes back to the pool. After a success it is part of the room and must not be freed here.
    if (id == -1) ElementPool_Free(element);
    return id;
}

int32_t ParticlesToLayer(CRunningRoom* room, const RoomLayerRef& layer, int32_t system) {
    // Only the reference's id is used, not its handle, so the layer is looked up afresh in the
    // given room.
    return AddParticleElement(room, Layer_FindById(room, layer.id), system, false, 0);
}

int32_t ParticlesAtDepth(CRunningRoom* room, int32_t depth, int32_t system) {
    // The layer may be null because at_depth is true: the element is then placed by depth alone
    // and the layer argument is not used.
    return AddParticleElement(room, nullptr, system, true, depth);
}

void ParticlesRemove(CRunningRoom* room, int32_t element) {
    Layer_RemoveElementById(room, element, true, false);
}

} // namespace

void Main_InstallLayerHooks() {
    // These part hooks are built new and replace the earlier set whole, unlike the world hooks
    // below, which start from the installed ones so that fields not assigned here survive.
    RoomPartHooks parts;
    parts.loadLayers = Room_LoadLayers;
    parts.copyLayers = Room_CopyLayers;
    parts.clearLayers = Room_ClearLayers;
    parts.cameraFromView = Camera_CreateFromView;
    parts.cameraClone = Camera_CloneById;
    parts.cameraDestroy = Camera_DestroyById;
    WorldHooks world = World_Hooks();
    world.rooms.parts = parts;
    world.rooms.instanceLayers = {InstanceCreated, InstanceCopied, InstanceRemoved};
    world.instances.activationChanged = ActivationChanged;
    world.rooms.layers = {FindLayerById, FindLayerByName};
    world.instanceVariables.depthChanged = DepthChanged;
    world.instanceVariables.layerRemove = LayerRemove;
    world.instanceVariables.layerAdd = LayerAdd;
    world.instanceVariables.layerSeen = LayerSeen;
    world.run.layersPrepare = StartLayers;
    world.run.layersResetElements = ResetLayerElements;
    world.step.animateLayers = AnimateLayers;
    // The staged data that ApplyLayers receives comes from the reading hook beside it, so these
    // four entries belong together and should be changed as a set.
    world.save.layers = {WriteLayers, Room_ReadLayersSaveStaged, ApplyLayers, Room_DiscardLayersSave};
    world.save.addInstanceToLayer = AddLoadedInstance;
    world.save.instanceLayer = SavedInstanceLayer;
    World_SetHooks(world);

    ParticlesHooks particles = Particles_Hooks();
    particles.layers = {ParticlesToLayer, ParticlesAtDepth, ParticlesRemove};
    Particles_SetHooks(particles);
}

void Main_SetVersion2Mode(bool on) {
    Instance_SetVersion2Mode(on);
    Layer_Globals().in_use = on;
    // The consoles echo line by line on standard output in this mode.
    Console_SetVersion2Mode(on);
}
