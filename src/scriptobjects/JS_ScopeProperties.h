// The interpreter's object scopes as the script-object library answers them: scope -9 reads and
// writes variable `id` of an object value (a.b), scope -10 the member of a container by key
// (a[k]), and the delete operator either way. A primitive operand goes through ToObject first,
// made only when the operation needs it. Each gives the interpreter's codes: VM_CONVERTED done,
// VM_CONVERSION_FAILED no object could be made, VM_EXCEPTION_PENDING an exception travels.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

// Scope -9: by name in the variable list, else the slot of the id, up the prototype chain while
// unset; an accessor pair is read through its getter. With an index, that element of the value.
int JS_Scope_GetProperty(const RValue& objectValue, int32_t id, int32_t index, RValue& out);
// Scope -9 writes: the library's put (setters called), or an element of the property's array.
int JS_Scope_PutProperty(const RValue& objectValue, int32_t id, int32_t index, const RValue& value);
// Scope -10: Arrays by element, other objects by the key's text with accessors resolved.
int JS_Scope_GetMember(const RValue& container, const RValue& key, RValue& out);
int JS_Scope_PutMember(const RValue& container, const RValue& key, const RValue& value);
// Deletes variable `id` (key null) or the member the key names: the [[Delete]] of the object
// (the first one up the chain), else the ordinary one; *deleted as the delete answered.
int JS_Scope_DeleteProperty(const RValue& objectValue, int32_t id, const RValue* key, bool* deleted);
// True when the object value (an object) has the property, own or inherited.
bool JS_Scope_HasProperty(const RValue& objectValue, const char* name);
