#include "ds/DS_Family.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "ds/DS_Core.h"
#include "ds/DS_Grid.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "ds/DS_Priority.h"
#include "ds/DS_Queue.h"
#include "ds/DS_Stack.h"

#include <mutex>

namespace {

// ds_set_precision (precision): the precision becomes the argument's absolute value; the
// result is left as it is.
BUILTIN_ROUTINE(F_DsSetPrecision) {
    if (argc < 1) return;
    DS_SetPrecision(ZOGetReal(args, 0));
}

template <typename T>
bool Holds(const DsTable<T>& table, int32_t id) {
    return table.Get(id) != nullptr;
}

// ds_exists (id, kind): whether the table of that kind holds a structure under that id. An
// unknown kind or id answers 0 without a report.
BUILTIN_ROUTINE(F_DsExists) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    RValue_SetReal(result, 1);
    bool exists = false;
    if (argc >= 2) {
        const int32_t id = ZOGetInt32(args, 0);
        switch (ZOGetInt32(args, 1)) {
        case DS_TYPE_MAP:
            exists = Holds(DS_MapTable(), id);
            break;
        case DS_TYPE_LIST:
            exists = Holds(DS_ListTable(), id);
            break;
        case DS_TYPE_STACK:
            exists = Holds(DS_StackTable(), id);
            break;
        case DS_TYPE_QUEUE:
            exists = Holds(DS_QueueTable(), id);
            break;
        case DS_TYPE_GRID:
            exists = Holds(DS_GridTable(), id);
            break;
        case DS_TYPE_PRIORITY:
            exists = Holds(DS_PriorityTable(), id);
            break;
        default:
            break;
        }
    }
    if (!exists) RValue_SetReal(result, 0);
}

const BuiltinImpl kShared[] = {
    {"ds_set_precision", F_DsSetPrecision},
    {"ds_exists", F_DsExists},
};

} // namespace

BuiltinImplList DsShared_Builtins() {
    return MakeBuiltinImplList(kShared);
}
