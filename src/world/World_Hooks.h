// What a higher folder gives world at run time, in one table: the step's stages, the run's services,
// the frame's begin and end, the built-in variables' hooks, the instances' script-object set-up,
// activation and skeletons, the saved game's sections, the profiler's and overlay's calls, the
// event code and the collision pairs, the rooms' parts, layers and physics, the saved-game load and
// the world hash's extension. app/ fills every entry at start-up (Main_InstallProcessWiring and the
// Main_Install... functions it calls); a null entry does nothing, a check answers its neutral
// value and a getter its default (each entry says which).
//
// A filler reads, changes and writes back: `WorldHooks hooks = World_Hooks(); hooks.step.x = X;
// World_SetHooks(hooks);`. Entries set or switched later: `step.garbagePass` by the start-up step
// VM_Init (app/Main_Garbage.cpp); `instances.scriptObjectSetUp` by the script-object library
// (scriptobjects/JS_Library.cpp) when a load turns script-object mode on or off; `frame.end` and
// `step.input` wrapped by input/Input_Script.cpp when an input script or a frame-hash file is named.
#pragma once

#include "core/Code_Entry.h"

#include <cstdint>
#include <ctime>
#include <string>

class CInstance;
class CPhysicsWorld;
class CRoom;
class CRunningRoom;
class CSprite;
class GameImage;
class IBuffer;
class ZOObjectBase;
struct RoomLayerRef;
struct RoomView;
struct RValue;
struct Sprite_Rect;
enum class ViewVariable : int32_t;
enum class PhysicsVariable : int32_t;

// The corners of a view's region in room coordinates, in order around the region.
struct StepViewCorners {
    float x[4];
    float y[4];
};

// The hooks of the stages owned by other subsystems. Every entry may be null (nothing runs).
struct StepHooks {
    void (*garbagePass)();          // the garbage pass, inside the "Garbage Collector" bar
    void (*reapplyGraphicsState)(); // re-applies the whole GPU state
    void (*loadQueuedGame)();       // applies a saved game queued for loading
    void (*input)();                // input update and the platform services' tick
    void (*network)();              // network processing
    void (*steamTick)();            // the Steam tick, right after the network processing
    void (*keyboard)();             // keyboard events
    void (*joystick)();             // joystick events
    void (*mouse)();                // mouse events
    // Steps the room's physics world with `speed` steps per second and the path flag; false
    // when the room has no physics world (the instances then move themselves).
    bool (*physicsStep)(CRunningRoom* room, double speed, bool any_path);
    void (*crossThreadCalls)(); // queued cross-thread script calls (asynchronous stage)
    void (*httpTick)();         // reaps finished HTTP threads (asynchronous stage)
    void (*particles)();        // particle systems
    // Draws the room; when null, the drawing stage performs the draw events alone.
    void (*drawRoom)();
    void (*updateViews)();   // views follow their targets (before background scrolling)
    void (*animateLayers)(); // the room's layer elements (after background scrolling)
    // Version-2 mode: the region of view `view` from its camera; false when the view has no
    // camera (the region then comes from the view's own rectangle).
    bool (*cameraViewRegion)(int32_t view, StepViewCorners* corners);
};

// What the run calls of the subsystems around it (the profiler and the overlay's timing bars
// are reached through `diagnostics`): the debugger link, sound,
// input, display and extensions, and the room's layers, particles and camera. The run only
// sequences these calls; each owner installs its entries. A null entry does nothing (a check
// answers its neutral value), so the table starts empty and tests install a recording one.
struct RunServices {
    // The window's message pump (entering the main loop).
    void (*pumpMessages)();
    // A switch to another game is pending: the frame ends the run with RUN_CODE_END_FATAL.
    bool (*switchPending)();
    // Debugger link.
    bool (*debuggerAwaited)(); // null: no connection is awaited
    void (*debuggerTick)();
    void (*debuggerAddTag)(int32_t kind, const char* text);
    // Sound.
    void (*soundTick)();
    void (*soundStopAll)();
    // Display and drawing state.
    void (*displayCheckResize)(); // a frame of the device-reset countdown
    void (*displayReset)();       // reset the device for the new display mode
    // The display's device-reset countdown, which the window and display built-ins set and each
    // frame counts down (null: the run counts a countdown of its own, which only
    // Run_SetDeviceResetCountdown sets).
    int32_t* deviceResetCountdown;
    void (*windowSizeToRoom)();
    void (*setCursor)(int32_t cursor);
    void (*textureApplyInterpolation)();
    void (*setDrawColour)(uint32_t colour);
    void (*textReset)();
    void (*gpuReset)();
    // Input.
    void (*inputClear)();
    void (*virtualButtonsDraw)();
    void (*virtualButtonsClearAll)();
    void (*gamepadPostDiscovered)();
    // Extensions: false when a function is missing.
    bool (*extensionsInitialise)();
    bool (*extensionsFinalise)();
    // The room's parts.
    void (*effectParticlesClear)();
    void (*cameraCreateScriptInstance)();
    void (*cameraFreeScriptInstance)();
    void (*layersPrepare)();
    void (*layersResetElements)();
    void (*particlesAttachToLayers)();
    void (*particlesDetachFromLayers)();
};

struct GlobalVariableHooks {
    // The view variables (null: they read 0 and take writes without effect).
    bool (*viewGet)(ViewVariable which, int32_t index, RValue& out);
    bool (*viewSet)(ViewVariable which, int32_t index, const RValue& value);
    // Mouse position in the room through the views (null: 0).
    double (*mouseX)();
    double (*mouseY)();
    // Input state of mouse device 0 and the keyboard (null getters: 0; null setters: nothing).
    int32_t (*mouseButton)();
    int32_t (*mouseLastButton)();
    void (*setMouseButton)(int32_t button);
    void (*setMouseLastButton)(int32_t button);
    int32_t (*key)();
    int32_t (*lastKey)();
    void (*setKey)(int32_t key);
    void (*setLastKey)(int32_t key);
    uint16_t (*lastChar)();
    void (*setLastChar)(int32_t byte);
    const char* (*keyboardString)();             // UTF-8; null result: ""
    void (*setKeyboardString)(const char* text); // null text: no text
    // The calendar time the current_ variables read (null: the local time of the system clock).
    void (*currentTime)(std::tm* out);
    // Registers the platform's os_ and browser_ variables after the globals (null: none).
    void (*registerPlatform)();
    // The running game's save area, which game_save_id reads (null: "").
    std::string (*saveId)();
};

struct InstanceVariableHooks {
    // Tells the current room's layers that the instance's depth changed (null: nothing).
    void (*depthChanged)(CInstance* instance);
    // Takes the instance off its layer in the current room (null: nothing).
    void (*layerRemove)(CInstance* instance);
    // Puts the instance on the current room's layer `layerId`; false when there is no such
    // layer (null: there is none).
    bool (*layerAdd)(CInstance* instance, int32_t layerId);
    // True when `layerId` names a layer of the current room that scripts see: it exists and
    // was not made by the runtime for a depth (null: no layer is seen).
    bool (*layerSeen)(int32_t layerId);
    // The physics variables: a getter answers false when there is no value to read; a setter
    // false when refused (null: no value, every write refused).
    bool (*physicsGet)(CInstance* instance, PhysicsVariable which, int32_t index, RValue& out);
    bool (*physicsSet)(CInstance* instance, PhysicsVariable which, const RValue& value);
};

// A section of another subsystem: written at its place, read into a staged record (null with
// *ok false for damaged data), then applied or discarded.
struct GameSaveSection {
    void (*write)(IBuffer* buffer) = nullptr;
    void* (*read)(IBuffer* buffer, bool* ok) = nullptr;
    void (*apply)(void* staged) = nullptr;
    void (*discard)(void* staged) = nullptr;
};
// A room's layers, by room.
struct GameSaveLayers {
    void (*write)(CRunningRoom* room, IBuffer* buffer) = nullptr;
    void* (*read)(IBuffer* buffer, bool* ok) = nullptr;
    void (*apply)(CRunningRoom* room, void* staged) = nullptr;
    void (*discard)(void* staged) = nullptr;
};
struct GameSaveHooks {
    GameSaveSection cameras;
    GameSaveSection virtualButtons;
    GameSaveLayers layers;
    // Puts a loaded instance of the current room on its layer (version-2 rooms).
    void (*addInstanceToLayer)(CInstance* instance) = nullptr;
    // The layer id an instance's record holds (version-2 rooms): its own, or for an instance off
    // its layers (one of a persistent room kept while another room runs) the layer whose element
    // holds it in `room`. Without the hook the instance's own layer id is written.
    int32_t (*instanceLayer)(CRunningRoom* room, const CInstance* instance) = nullptr;
};

struct FrameDiagnostics {
    // Set up once the game runs (dump file or null, seconds between reports).
    void (*profilerInit)(const char* dumpFile, int32_t seconds);
    void (*profilerBeginFrame)();
    void (*profilerEndFrame)();
    // Around the step, only while Profiler_Active is set.
    void (*profilerBeginStep)();
    void (*profilerEndStep)();
    // The debug overlay's timing bars.
    void (*barBegin)(uint32_t colour, const char* name);
    void (*barEnd)();
    // The debugger link's per-frame list of tagged texts.
    void (*addTag)(const char* text, int32_t kind);
};

struct EventCollisionHooks {
    // Entries of the collision pair table, in table order.
    int32_t (*pairCount)();
    // The pair's two object indices and its enabled byte; false when the entry is missing.
    bool (*pairAt)(int32_t index, int32_t* first, int32_t* second, bool* enabled);
    // Whether two instances overlap (precise where their masks ask for it).
    bool (*collide)(CInstance* a, CInstance* b);
};

// What the room records ask of the layer system and the cameras (installed by the program; a
// null entry does nothing). The camera entries are used in version-2 mode only.
struct RoomPartHooks {
    // Builds the room's layers from the layer list at `list` in the room chunk `image`.
    void (*loadLayers)(CRoom* room, const GameImage& image, uint32_t list) = nullptr;
    // Replaces the destination's layers by copies of the source's.
    void (*copyLayers)(CRoom* destination, const CRoom* source) = nullptr;
    // Removes every layer and element (instances on them are taken off, not destroyed).
    void (*clearLayers)(CRoom* room) = nullptr;
    // A camera made from a view record; its id, -1 for none.
    int32_t (*cameraFromView)(const RoomView& view) = nullptr;
    // A copy of a camera; its id, -1 when the camera does not exist.
    int32_t (*cameraClone)(int32_t camera) = nullptr;
    void (*cameraDestroy)(int32_t camera) = nullptr;
};

// What a running room tells the layer system of its instances (installed by the program; a null
// entry does nothing).
struct RoomInstanceLayerHooks {
    // A new instance of the room: onto the layer it records, else onto the layer of its depth.
    void (*created)(CRunningRoom* room, CInstance* instance) = nullptr;
    // An instance made from a definition or copied with a room: onto the layer that holds its
    // element.
    void (*copied)(CRunningRoom* room, CInstance* instance) = nullptr;
    // An instance about to be deleted: off its layer.
    void (*removed)(CRunningRoom* room, CInstance* instance) = nullptr;
};

// The look-up the layer system installs: a room's layer by id, and its first layer whose name
// equals the text ignoring case. Each fills `out` and answers true when the layer exists.
struct RoomLayerLookup {
    bool (*find_by_id)(CRunningRoom* room, int32_t id, RoomLayerRef* out) = nullptr;
    bool (*find_by_name)(CRunningRoom* room, const char* name, RoomLayerRef* out) = nullptr;
};

struct RoomPhysicsHooks {
    // The world of a room made from a resource whose physics is on (null: none).
    CPhysicsWorld* (*createWorld)(const CRoom& settings);
    // A new world with the settings of a running room's world (no bodies, joints or particles).
    CPhysicsWorld* (*copyWorld)(const CPhysicsWorld* source);
    // Destroys a world: the instances whose bodies it holds lose their physics first.
    void (*destroyWorld)(CPhysicsWorld* world);
    // Gives a new instance of `room` its body when its object uses physics.
    void (*createBody)(CRunningRoom* room, CInstance* instance);
    // The instance's object changed: its body is destroyed and made again for the new object.
    void (*rebuildBody)(CInstance* instance);
    // The instance is being deleted: its physics object goes with it.
    void (*destroyBody)(CInstance* instance);
};

struct Instance_SkeletonHooks {
    // A new state for the sprite's skeleton, or null when it has none.
    void* (*create)(CSprite* sprite) = nullptr;
    void (*free)(void* state) = nullptr;
    void* (*clone)(const void* state) = nullptr;
    // The frame count of the state's track-0 animation (image_number).
    int32_t (*frameCount)(void* state) = nullptr;

    // The box around the posed bounding polygons; false when there are none.
    bool (*box)(CInstance* instance, Sprite_Rect* box) = nullptr;
    bool (*point)(CInstance* instance, float px, float py) = nullptr;
    bool (*rectangle)(CInstance* instance, float x1, float y1, float x2, float y2) = nullptr;
    bool (*ellipse)(CInstance* instance, const Sprite_Rect& rectangle) = nullptr;
    bool (*line)(CInstance* instance, float x1, float y1, float x2, float y2) = nullptr;
    // Both instances have skeleton states.
    bool (*skeletons)(CInstance* instance, CInstance* other) = nullptr;
    // The other instance is drawn with an ordinary sprite: its mask sprite at its own frame, box,
    // position, scales and angle.
    bool (*sprite)(CInstance* instance, CInstance* other) = nullptr;
};

// Runs a code entry for (self, other). True on success.
using EventCodeRunner = bool (*)(int32_t code_index, CInstance* self, CInstance* other);
// Finds the compiled event function through which `functionRunner` runs a code entry (null: that
// runner runs it some other way). While `codeRunner` is that runner, the dispatcher keeps the
// function with its handler answer and calls it (Code_RunEventFunction) in place of the runner.
// Kept answers last until g_ObjectEventsGeneration moves: the code table moves it when the
// functions behind its entries may change.
using EventFunctionFinder = CompiledEvent (*)(int32_t code_index);

// A digest of state other subsystems keep (the physics world's bodies and particles), mixed into
// the world hash unless it is 0 (nothing kept).
using WorldHashExtension = uint64_t (*)();

using RunFrameBegin = void (*)();
using RunFrameEnd = void (*)(bool present);

struct WorldHooks {
    StepHooks step;
    RunServices run;
    // Frame begin and end around each step (the graphics layer's).
    struct Frame {
        RunFrameBegin begin;
        RunFrameEnd end;
    } frame;
    GlobalVariableHooks globals;
    InstanceVariableHooks instanceVariables;
    struct Instances {
        // Makes a new instance a script object (its built-in variables as accessor properties)
        // while script-object mode is on (null: none).
        void (*scriptObjectSetUp)(ZOObjectBase* instance);
        // Told of every CInstance::SetDeactivated (the layer system keeps the elements of
        // deactivated instances behind the active ones); null: none.
        void (*activationChanged)(CInstance* instance);
        // Without these, instances keep no skeleton state.
        Instance_SkeletonHooks skeletons;
    } instances;
    GameSaveHooks save;
    FrameDiagnostics diagnostics;
    struct Events {
        // The code table's runner of event code (null: no handler has code).
        EventCodeRunner codeRunner;
        EventFunctionFinder functionFinder;
        EventCodeRunner functionRunner;
        // The collision stage in list mode (null: no pairs).
        EventCollisionHooks collisions;
    } events;
    struct Rooms {
        RoomPartHooks parts;
        RoomInstanceLayerHooks instanceLayers;
        // Until one is installed no room has any layer: every look-up answers false.
        RoomLayerLookup layers;
        // A running room holds a pointer to its physics world, which the physics subsystem owns:
        // a room asks for one when it is made from a resource with physics on or copied from a
        // room that has one, and gives it back when it is reset; instances get their bodies as
        // they join a room with a world, lose them when deleted and have them rebuilt when they
        // change object. Every entry may be null: nothing happens and no room has a world.
        RoomPhysicsHooks physics;
    } rooms;
    // Mixed into World_Hash (null: nothing more).
    WorldHashExtension hashExtension;
};

namespace world_hooks_detail {
// The one table, read through World_Hooks() (inline: some entries are read on hot paths).
inline constinit WorldHooks g_table{};
} // namespace world_hooks_detail

inline const WorldHooks& World_Hooks() {
    return world_hooks_detail::g_table;
}
void World_SetHooks(const WorldHooks& hooks);
