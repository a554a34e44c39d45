// The script compiler's internal functions, registered at the end of the platform family; their
// names are wrapped in "@@" so that no game name meets them.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
const FamilyRow kScriptInternalsRows[] = {
    {"$ERROR", 1, 1},
    {"ERROR", 1, 1},
    {"testFailed", 1, 1},
    {"@@typeof@@", 1, 1},
    {"@@new@@", 1, 1},
    {"@@delete@@", 1, 1},
    {"@@try_hook@@", 2, 1},
    {"@@try_unhook@@", 0, 1},
    {"@@throw@@", 1, 1},
    {"@@finish_catch@@", 0, 1},
    {"@@finish_finally@@", 0, 1},
    {"@@script_ref@@", 0, 1},
    {"@@instanceof@@", 2, 1},
    {"@@This@@", 0, 1},
    {"@@Null@@", 0, 1},
    {"@@Other@@", 0, 1},
    {"@@GlobalScope@@", 0, 1},
    {"@@NewVTLArray@@", 0, 1},
    {"@@NewArray@@", 0, 1},
    {"@@NewObject@@", 0, 1},
    {"@@NewProperty@@", 0, 1},
    {"@@ForInIterator@@", 0, 1},
    {"@@ForInIteratorGetNext@@", 0, 1},
    {"@@ForInIteratorDelete@@", 0, 1},
};
} // namespace

FamilyTable Family_ScriptInternals() {
    return MakeFamilyTable("ScriptInternals", kScriptInternalsRows);
}
