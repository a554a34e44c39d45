// The push-notification family: stubs on this platform.
#include "builtins/Builtin_Families.h"

#include "core/Function_Table.h"

namespace {
const FamilyRow kPushRows[] = {
    {"push_local_notification", 4, 0},
    {"push_get_first_local_notification", 1, 0},
    {"push_get_next_local_notification", 1, 0},
    {"push_cancel_local_notification", 1, 0},
};
} // namespace

FamilyTable Family_Push() {
    return MakeFamilyTable("Push", kPushRows);
}
