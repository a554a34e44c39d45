// Global variables: the global object whose slots hold them, their reads and writes by id, the
// scope chain of script-object mode, the per-variable flag bytes, and saving and loading them.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>
#include <vector>

class IValueStream;
class ZOObjectBase;

// The global object (made by the game-file loader with one slot per global variable). The
// variable tables do not own it.
void Variable_SetGlobalObject(ZOObjectBase* object);
// Read directly by the inline slot accessors of compiled code; set only through the above.
extern ZOObjectBase* g_GlobalObject;
inline ZOObjectBase* Variable_GlobalObject() {
    return g_GlobalObject;
}
// Number of globals: the global object's slot count (0 without a global object).
int32_t Variable_GlobalCount();

// Reads global id (100000 + slot). Without a slot array but with a variable list, the list
// answers by id. A slot still unset is looked up by name in the variable list, then offered to
// the function-name hook. False for an id that is not a global slot.
bool Variable_Global_GetValue(int32_t id, int32_t index, RValue& out);
// Writes global id; a slot that was unset gets the flags enumerable, configurable, writable.
bool Variable_Global_SetValue(int32_t id, int32_t index, const RValue& value);

// Turns an unset global named like a built-in function into a callable object (installed by
// the script-object library); true when it did.
using GlobalFunctionHook = bool (*)(const char* name, RValue& out);

// Accessor objects met on the scope chain (accessor values, or object values of accessor
// pairs) are read and written through these (core's hook `scriptObjects.globalAccessors`,
// given by the script-object library). Set gets the variable that holds the pair: a pair without a setter makes it
// undefined.
struct GlobalAccessorHooks {
    bool (*Get)(const RValue& accessor, RValue& out);
    bool (*Set)(RValue& accessor, const RValue& value);
};

// The global scope chain (script-object mode): scopes pushed in front of the global object.
void Variable_Global_PushScope(ZOObjectBase* scope);
void Variable_Global_PopScope();
ZOObjectBase* Variable_Global_ScopeHead();
bool Variable_Global_GetScoped(int32_t id, int32_t index, RValue& out);
bool Variable_Global_SetScoped(int32_t id, int32_t index, const RValue& value);
// False when the variable is not configurable; true otherwise (also when nowhere set).
bool Variable_Global_Delete(int32_t id);

// Flag bytes, one per game-variable slot (a byte of 1 makes a scope -6 variable a global).
constexpr int32_t VARIABLE_FLAG_COUNT = 10000;
void Variable_InitFlags();
void Variable_FreeFlags();
// The byte of slot id - 100000; 0 outside the flag bytes.
uint8_t Variable_GetFlags(int32_t id);
// Sets it; ignored outside the flag bytes.
void Variable_SetFlags(int32_t id, uint8_t flags);
int32_t Variable_FlagCount();

// Saves the globals (count, each slot's value) and the flag bytes (length, each byte as s32).
bool Variable_Global_Serialise(IValueStream& stream);
// Loads what Variable_Global_Serialise wrote. A different count reports "Save game format has
// changed" and loads as many globals as both sides have. False on truncated input.
bool Variable_Global_DeSerialise(IValueStream& stream);

// The same in two steps, so that a saved game can be read whole before anything changes: the
// read keeps the values and flag bytes aside (false, with nothing changed, for damaged input;
// a different count is reported as above), the apply puts them in place and empties the record.
struct GlobalVariablesSaved {
    std::vector<RValue> values; // owned until applied or freed
    std::vector<uint8_t> flags;
};
bool Variable_Global_ReadSaved(IValueStream& stream, GlobalVariablesSaved& saved);
void Variable_Global_ApplySaved(GlobalVariablesSaved& saved);
void Variable_Global_FreeSaved(GlobalVariablesSaved& saved);
