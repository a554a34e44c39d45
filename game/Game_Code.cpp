/*
 * Gives compiled scripts and events their text comparison, array element access and access to
 * built-in variables by name. The built-in accessors look the name up on each call and then work
 * through the id; a name with a negative id leaves a read's fresh Local untouched and drops a
 * write. The forms without an index forward to the indexed ones with ARRAY_INDEX_NONE, so both
 * share one path.
 */
#include "Game_Code.h"

#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Ids.h"

#include <cstring>

namespace game {

bool EqualsText(const RValue& value, const char* text) {
    if (!is_string(value) || text == nullptr) return false;
    const char* held = RValue_GetText(value);
    // A string value whose text pointer is null compares as empty, so it equals "" and strcmp
    // never receives null.
    return std::strcmp(held != nullptr ? held : "", text) == 0;
}

Local ElementOf(RValue& array, int32_t index) {
    const RValue* element = RValue_ArrayElement(array, index);
    // Not an array: the value model has reported it and hands back the value itself.
    if (element == nullptr || element == &array) return Local();
    return Local::Copy(*element);
}

void SetElementOf(RValue& array, int32_t index, const Local& value) {
    RValue* element = RValue_ArrayGetRef(array, index);
    // With no element to refer to, the value is dropped.
    if (element != nullptr) RValue_Assign(*element, value.rv());
}

Local ScopeVariable(int32_t scope, const char* builtinName) {
    Local value;
    const int32_t id = Variable_BuiltIn_Find(builtinName);
    if (id >= 0) Variable_GetValue(scope, id, ARRAY_INDEX_NONE, value.rv());
    return value;
}

Local BuiltinVariable(CInstance* self, const char* name) {
    return BuiltinVariableAt(self, name, ARRAY_INDEX_NONE);
}

void SetBuiltinVariable(CInstance* self, const char* name, const Local& value) {
    SetBuiltinVariableAt(self, name, ARRAY_INDEX_NONE, value);
}

Local BuiltinVariableAt(CInstance* self, const char* name, int32_t index) {
    Local value;
    const int32_t id = Variable_BuiltIn_Find(name);
    if (id >= 0) Variable_GetValue_Direct(self, id, index, value.rv());
    return value;
}

void SetBuiltinVariableAt(CInstance* self, const char* name, int32_t index, const Local& value) {
    const int32_t id = Variable_BuiltIn_Find(name);
    if (id >= 0) Variable_SetValue_Direct(self, id, index, value.rv());
}

} // namespace game
