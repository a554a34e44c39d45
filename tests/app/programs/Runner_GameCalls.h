// What the compiled functions of the test games call: a built-in by name, as compiled game code
// calls one.
#pragma once

#include "core/Function_Table.h"
#include "core/vm/VM_Call.h"

#include <initializer_list>
#include <vector>

namespace runner_game_calls {

// The built-in's result as a number (-1 when there is no such built-in or it gives no number).
// The arguments are freed after the call.
inline double CallBuiltin(CInstance* self, CInstance* other, const char* name, std::initializer_list<RValue> args) {
    int32_t id = -1;
    if (!Function_Find(name, &id)) return -1;
    std::vector<RValue> values(args);
    std::vector<RValue*> pointers;
    for (RValue& value : values) pointers.push_back(&value);
    RValue result = make_undefined();
    VM_CallBuiltin(self, other, result, int(pointers.size()), id, pointers.data());
    const double number = result.kind == VALUE_REAL ? result.real : -1;
    RValue_Free(result);
    for (RValue& value : values) RValue_Free(value);
    return number;
}

} // namespace runner_game_calls
