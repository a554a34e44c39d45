// The one place that lists every implementation list of the runner. A subsystem that owns
// built-ins ends its files in {name, function} tables and hands them out through an
// Xxx_Builtins() function; adding that function here binds its names in every family.
#include "builtins/Builtin_Lists.h"

#include "audio/Audio_Builtins.h"
#include "builtins/Builtin_Action.h"
#include "builtins/Builtin_Colour.h"
#include "builtins/Builtin_D3D.h"
#include "builtins/Builtin_Dates.h"
#include "builtins/Builtin_Debug.h"
#include "builtins/Builtin_Dialog.h"
#include "builtins/Builtin_Display.h"
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Events.h"
#include "builtins/Builtin_HighScore.h"
#include "builtins/Builtin_Math.h"
#include "builtins/Builtin_Platform.h"
#include "builtins/Builtin_Resource.h"
#include "builtins/Builtin_Stubs.h"
#include "builtins/Builtin_Variables.h"
#include "builtins/Builtin_Vertex.h"
#include "builtins/Builtin_World.h"
#include "core/vm/VM_CallStack.h"
#include "ds/Buffer_Builtins.h"
#include "ds/DS_Family.h"
#include "ds/DS_Grid_Builtins.h"
#include "ds/DS_Json.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "ds/DS_MapSecure.h"
#include "ds/DS_Priority.h"
#include "ds/DS_Queue.h"
#include "ds/DS_Stack.h"
#include "gfx/GR_ScreenSave.h"
#include "input/Gamepad_Builtins.h"
#include "input/Gesture_Main.h"
#include "input/Input_Builtins.h"
#include "input/Joystick_System.h"
#include "net/Net_Builtins.h"
#include "particles/Particle_Builtins.h"
#include "physics/Physics_Builtins.h"
#include "platform/File_Builtins.h"
#include "render/Camera_Builtins.h"
#include "render/Tilemap_DrawBuiltins.h"
#include "scriptobjects/JS_Internals.h"
#include "skeleton/Skeleton_Builtins.h"
#include "steam/Steam_Builtins.h"
#include "world/Layer_Builtins.h"

std::span<const BuiltinImplList> Builtin_ImplementationLists() {
    static const BuiltinImplList lists[] = {
        Sleep_Builtins(),              // Game
        Geometry_Builtins(),           // Game
        Motion_Builtins(),             // Game
        MotionPlanning_Builtins(),     // Game
        Collision_Builtins(),          // Game
        Instance_Builtins(),           // Game
        Room_Builtins(),               // Game
        ScreenSave_Builtins(),         // Graphic
        ActionMotion_Builtins(),       // Action
        ActionInstance_Builtins(),     // Action
        ActionScore_Builtins(),        // Action
        ActionEffect_Builtins(),       // Action
        PathResource_Builtins(),       // Resource
        TimelineResource_Builtins(),   // Resource
        ScriptResource_Builtins(),     // Resource
        AssetResource_Builtins(),      // Resource
        MathArrays_Builtins(),         // Math
        Random_Builtins(),             // Math
        MathNumbers_Builtins(),        // Math
        MathVectors_Builtins(),        // Math
        DrawShapes_Builtins(),         // Graphic
        Texture_Builtins(),            // Graphic
        Shader_Builtins(),             // Shaders
        Text_Builtins(),               // Graphic
        SpriteDraw_Builtins(),         // Graphic
        Tile_Builtins(),               // Graphic
        Surface_Builtins(),            // Graphic
        ResourceSprite_Builtins(),     // Resource
        ResourceSpriteMake_Builtins(), // Resource
        ResourceBackground_Builtins(), // Resource
        ResourceMembers_Builtins(),    // Resource
        ResourceSound_Builtins(),      // Resource
        String_Builtins(),             // Math
        StringEdit_Builtins(),         // Math
        Display_Builtins(),            // Graphic
        Colour_Builtins(),             // Graphic
        Skeleton_Builtins(),           // Graphic
        FileBin_Builtins(),            // File
        FileText_Builtins(),           // File
        FileSystem_Builtins(),         // File
        Ini_Builtins(),                // File
        FileArchive_Builtins(),        // File
        Json_Builtins(),               // File
        Http_Builtins(),               // File
        Input_Builtins(),              // Interaction
        Joystick_Builtins(),           // Interaction
        Dialog_Builtins(),             // Interaction
        HighScore_Builtins(),          // Interaction
        Splash_Builtins(),             // Interaction
        Gesture_Builtins(),            // Gesture
        Particle_Builtins(),           // Particle
        PhysicsWorld_Builtins(),       // Physics
        PhysicsJoint_Builtins(),       // Physics
        PhysicsParticle_Builtins(),    // Physics
        Sound_Builtins(),              // Sound
        Audio_Builtins(),              // Sound
        AudioBuffer_Builtins(),        // Sound
        Gamepad_Builtins(),            // Gamepad
        DsShared_Builtins(),           // DS
        DsStack_Builtins(),            // DS
        DsQueue_Builtins(),            // DS
        DsList_Builtins(),             // DS
        DsMap_Builtins(),              // DS
        DsMapSecure_Builtins(),        // DS
        DsPriority_Builtins(),         // DS
        DsGrid_Builtins(),             // DS
        Buffer_Builtins(),             // Buffers
        Network_Builtins(),            // Networking
        Camera_Builtins(),             // Camera
        Url_Builtins(),                // Ruvo
        PlatformDevice_Builtins(),     // Ruvo
        PlatformService_Builtins(),    // Ruvo
        PlatformApp_Builtins(),        // Ruvo
        JS_Internals_Builtins(),       // ScriptInternals
        Window_Builtins(),             // Misc
        External_Builtins(),           // Misc
        Event_Builtins(),              // Misc
        Variable_Builtins(),           // Misc
        Date_Builtins(),               // Misc
        Debug_Builtins(),              // Misc
        CallStack_Builtins(),          // Misc
        Push_Builtins(),               // Push
        Win8_Builtins(),               // Win8
        D3D_Builtins(),                // 3D
        D3DLight_Builtins(),           // 3D
        D3DModel_Builtins(),           // 3D
        Matrix_Builtins(),             // 3D
        GPUSetter_Builtins(),          // 3D
        GPUGetter_Builtins(),          // 3D
        GPUState_Builtins(),           // 3D
        Vertex_Builtins(),             // Vertex
        VertexFormat_Builtins(),       // VertexFormat
        Steam_Builtins(),              // Steam
        SteamUGC_Builtins(),           // Steam
        Layer_Builtins(),              // Layer
        LayerElement_Builtins(),       // Layer
        Tilemap_Builtins(),            // Layer
        TilemapDraw_Builtins(),        // Layer
    };
    return lists;
}

const BuiltinBinder& Builtin_RunnerBinder() {
    static const BuiltinBinder binder(Builtin_ImplementationLists());
    return binder;
}
