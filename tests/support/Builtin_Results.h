// Calls a built-in by name through the function table, in each of the ways the program calls
// one, and reads a result as a number, a text or a kind. Every call takes the argument values
// over and releases them; a call's result is the caller's, and each reader releases the result
// it is handed.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "core/vm/VM_Call.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Releases a result the caller has no use for.
inline void DiscardResult(RValue result) {
    RValue_Free(result);
}

// The number the result holds; NaN when it is not a number or its kind word carries marks.
inline double TakeNumber(RValue result) {
    const double number = result.kind == VALUE_REAL ? result.real : __builtin_nan("");
    RValue_Free(result);
    return number;
}

// The text the result holds; "<not a string>" when it holds no text.
inline std::string TakeText(RValue result) {
    const char* text = RValue_GetText(result);
    std::string kept = is_string(result) && text != nullptr ? text : "<not a string>";
    RValue_Free(result);
    return kept;
}

// The result's whole kind word (marks included).
inline uint32_t TakeKind(RValue result) {
    const uint32_t kind = result.kind;
    RValue_Free(result);
    return kind;
}

// Whether the result is undefined.
inline bool TakeUndefined(RValue result) {
    const bool undefined = is_undefined(result);
    RValue_Free(result);
    return undefined;
}

// Calls the routine of `name`'s record straight, with the record running and the result
// starting as `start`. The program's call paths preset the result; passing it as it is lets a
// test see a result the built-in leaves alone. A name the table lacks is a failure.
inline RValue CallFromTable(const char* name, std::vector<RValue> args, RValue start = make_undefined()) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    RValue result = start;
    const RFunction* record = Function_Record(index);
    if (record != nullptr) {
        CurrentBuiltinScope running(record);
        record->function(result, nullptr, nullptr, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
    }
    for (RValue& arg : args) RValue_Free(arg);
    return result;
}

// Calls `name` as bytecode does (the result starts as the number 0).
inline RValue CallAsBytecode(const char* name, std::vector<RValue> args) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    RValue result = make_undefined();
    VM_CallBuiltinFromBytecode(nullptr, nullptr, result, static_cast<int>(args.size()), index,
                               args.empty() ? nullptr : args.data());
    for (RValue& arg : args) RValue_Free(arg);
    return result;
}

// Calls `name` as compiled code does (arguments by pointer; the result starts undefined).
inline RValue CallAsCompiledCode(const char* name, std::vector<RValue> args) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    RValue result = make_undefined();
    if (index >= 0)
        VM_CallBuiltin(nullptr, nullptr, result, static_cast<int>(args.size()), index,
                       pointers.empty() ? nullptr : pointers.data());
    for (RValue& arg : args) RValue_Free(arg);
    return result;
}
