// The one place that lists every implementation list of the runner. A subsystem that owns
// built-ins ends its files in {name, function} tables and hands them out through an
// Xxx_Builtins() function; adding that function here binds its names in every family.
#include "builtins/Builtin_Lists.h"

#include "audio/Audio_Builtins.h"
#include "builtins/Builtin_Dates.h"
#include "builtins/Builtin_Debug.h"
#include "builtins/Builtin_Events.h"
#include "builtins/Builtin_Math.h"
#include "builtins/Builtin_Stubs.h"
#include "builtins/Builtin_Variables.h"
#include "core/VM_CallStack.h"
#include "ds/DS_Json.h"
#include "particles/Particle_Builtins.h"
#include "platform/Dialog_Builtins.h"
#include "platform/File_Builtins.h"
#include "platform/Gamepad_Builtins.h"
#include "platform/Gesture_Main.h"
#include "platform/HighScore_Builtins.h"
#include "platform/Input_Builtins.h"
#include "platform/Joystick_System.h"

std::span<const BuiltinImplList> Builtin_ImplementationLists() {
    static const BuiltinImplList lists[] = {
        Sleep_Builtins(),         // Game
        Geometry_Builtins(),      // Game
        MathArrays_Builtins(),    // Math
        Random_Builtins(),        // Math
        MathNumbers_Builtins(),   // Math
        MathVectors_Builtins(),   // Math
        String_Builtins(),        // Math
        StringEdit_Builtins(),    // Math
        FileBin_Builtins(),       // File
        FileText_Builtins(),      // File
        FileSystem_Builtins(),    // File
        Ini_Builtins(),           // File
        FileArchive_Builtins(),   // File
        Json_Builtins(),          // File
        Input_Builtins(),         // Interaction
        Joystick_Builtins(),      // Interaction
        Dialog_Builtins(),        // Interaction
        HighScore_Builtins(),     // Interaction
        Splash_Builtins(),        // Interaction
        Gesture_Builtins(),       // Gesture
        Particle_Builtins(),      // Particle
        Sound_Builtins(),         // Sound
        Audio_Builtins(),         // Sound
        AudioBuffer_Builtins(),   // Sound
        Gamepad_Builtins(),       // Gamepad
        Url_Builtins(),           // Ruvo
        Event_Builtins(),     // Misc
        Variable_Builtins(),  // Misc
        Date_Builtins(),      // Misc
        Debug_Builtins(),     // Misc
        CallStack_Builtins(), // Misc
        Push_Builtins(),      // Push
        Win8_Builtins(),      // Win8
    };
    return lists;
}

const BuiltinBinder& Builtin_RunnerBinder() {
    static const BuiltinBinder binder(Builtin_ImplementationLists());
    return binder;
}
