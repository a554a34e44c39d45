// Calls a built-in by name from one {name, function} list, as the call table would: with the
// record of the built-in running (so argument errors name it) and a result that starts
// undefined. The arguments are taken over and released; the result is the caller's.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

inline RValue CallFromList(const BuiltinImplList& list, const char* name, std::vector<RValue> args) {
    RValue result = make_undefined();
    bool found = false;
    for (size_t i = 0; i < list.count && !found; ++i) {
        if (std::strcmp(list.rows[i].name, name) != 0) continue;
        found = true;
        RFunction record{};
        std::snprintf(record.name, sizeof record.name, "%s", name);
        CurrentBuiltinScope running(&record);
        list.rows[i].function(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    }
    EXPECT_TRUE(found) << name;
    for (RValue& arg : args) RValue_Free(arg);
    return result;
}

// The number a call gives (a failure when it gives no number).
inline double NumberFromList(const BuiltinImplList& list, const char* name, std::vector<RValue> args) {
    RValue result = CallFromList(list, name, std::move(args));
    EXPECT_EQ(result.kind, VALUE_REAL) << name;
    const double value = result.kind == VALUE_REAL ? result.real : -999999;
    RValue_Free(result);
    return value;
}
