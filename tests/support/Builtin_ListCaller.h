// Calls a built-in by name from {name, function} lists, as the call table would: with the
// record of the built-in running (so argument errors name it) and a result that starts
// undefined unless the caller presets it. The arguments are taken over and released; the
// result is the caller's. Or adds the lists to the function table, for tests that call through
// it.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

// The function of `name` in the first of the lists that has it, or null.
inline TRoutine FindInLists(std::span<const BuiltinImplList> lists, const char* name) {
    for (const BuiltinImplList& list : lists)
        for (size_t i = 0; i < list.count; ++i)
            if (std::strcmp(list.rows[i].name, name) == 0) return list.rows[i].function;
    return nullptr;
}
inline TRoutine FindInLists(std::initializer_list<BuiltinImplList> lists, const char* name) {
    return FindInLists(std::span<const BuiltinImplList>(lists.begin(), lists.size()), name);
}
inline TRoutine FindInList(const BuiltinImplList& list, const char* name) {
    return FindInLists(std::span<const BuiltinImplList>(&list, 1), name);
}

// Adds every row of the lists to the function table, in list order, as the start-up's
// registration would: a name already in the table keeps its first record. Each is registered
// for any number of arguments with flag 0 (the families' order tables in builtins/ give the real
// counts and flags, checked there). False, after a test failure, when the table refuses a name.
inline bool AddListsToFunctionTable(std::initializer_list<BuiltinImplList> lists) {
    for (const BuiltinImplList& list : lists)
        for (size_t i = 0; i < list.count; ++i) {
            if (Function_IsRegistered(list.rows[i].name)) continue;
            if (!Function_Add(list.rows[i].name, list.rows[i].function, FUNCTION_ANY_ARGS, 0)) {
                ADD_FAILURE() << "the function table refused " << list.rows[i].name;
                return false;
            }
        }
    return true;
}

// The instances a call runs on, and what the result holds when the built-in receives it (the
// interpreter's call path presets the number 0; a preset shows a result the built-in leaves alone).
struct BuiltinCallOn {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    RValue start = make_undefined();
};

// Runs `routine` into `result` with the record of `name` running; the arguments stay the caller's.
inline void RunBuiltinNamed(TRoutine routine, const char* name, RValue& result, int argc, RValue* args,
                            CInstance* self = nullptr, CInstance* other = nullptr) {
    RFunction record{};
    std::snprintf(record.name, sizeof record.name, "%s", name);
    record.function = routine;
    record.reserved = -1;
    CurrentBuiltinScope running(&record);
    routine(result, self, other, argc, args);
}

// Calls `name` from the first of the lists that has it (a failure when none has it).
inline RValue CallFromLists(std::span<const BuiltinImplList> lists, const char* name, std::vector<RValue> args,
                            const BuiltinCallOn& on = {}) {
    RValue result = on.start;
    const TRoutine routine = FindInLists(lists, name);
    EXPECT_NE(routine, nullptr) << "no built-in " << name;
    if (routine != nullptr)
        RunBuiltinNamed(routine, name, result, static_cast<int>(args.size()), args.empty() ? nullptr : args.data(),
                        on.self, on.other);
    for (RValue& arg : args) RValue_Free(arg);
    return result;
}
inline RValue CallFromLists(std::initializer_list<BuiltinImplList> lists, const char* name, std::vector<RValue> args,
                            const BuiltinCallOn& on = {}) {
    return CallFromLists(std::span<const BuiltinImplList>(lists.begin(), lists.size()), name, std::move(args), on);
}
inline RValue CallFromList(const BuiltinImplList& list, const char* name, std::vector<RValue> args,
                           const BuiltinCallOn& on = {}) {
    return CallFromLists(std::span<const BuiltinImplList>(&list, 1), name, std::move(args), on);
}

// The number a call gives (a failure when it gives no number).
inline double NumberFromList(const BuiltinImplList& list, const char* name, std::vector<RValue> args) {
    RValue result = CallFromList(list, name, std::move(args));
    EXPECT_EQ(result.kind, VALUE_REAL) << name;
    const double value = result.kind == VALUE_REAL ? result.real : -999999;
    RValue_Free(result);
    return value;
}
