// The one place that lists every implementation list of the runner. A subsystem that owns
// built-ins ends its files in {name, function} tables and hands them out through an
// Xxx_Builtins() function; adding that function here binds its names in every family.
#include "builtins/Builtin_Lists.h"

#include "builtins/Builtin_Dates.h"
#include "builtins/Builtin_Debug.h"
#include "builtins/Builtin_Events.h"
#include "builtins/Builtin_Stubs.h"
#include "builtins/Builtin_Variables.h"
#include "core/VM_CallStack.h"
#include "ds/DS_Json.h"

std::span<const BuiltinImplList> Builtin_ImplementationLists() {
    static const BuiltinImplList lists[] = {
        Sleep_Builtins(),     // Game
        Json_Builtins(),      // File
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
