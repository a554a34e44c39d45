// The script compiler's internal functions, registered at the end of the platform family; their
// names are wrapped in "@@" so that no game name meets them. The rows come from the hooks' own
// list, so a hook and its registration cannot part.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"
#include "scriptobjects/JS_Internals.h"

#include <vector>

FamilyTable Family_ScriptInternals() {
    static const std::vector<FamilyRow> rows = [] {
        std::vector<FamilyRow> made;
        for (const JS_InternalFunction& function : JS_InternalFunctions())
            made.push_back({function.name, function.argCount, 1});
        return made;
    }();
    return {"ScriptInternals", rows.data(), rows.size()};
}
