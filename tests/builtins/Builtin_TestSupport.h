// Calling the built-ins of an implementation list directly, as the call table would: the
// built-in's record is the running one, so argument errors name it.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The function of `name` in the list, or null (the test then fails).
inline TRoutine FindIn(const BuiltinImplList& list, const char* name) {
    for (size_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.rows[i].name, name) == 0) return list.rows[i].function;
    ADD_FAILURE() << "no built-in " << name;
    return nullptr;
}

// Calls `name` of `list` with the arguments (which it frees afterwards) on `self`; the result.
inline RValue CallBuiltin(const BuiltinImplList& list, const char* name, std::vector<RValue> args,
                          CInstance* self = nullptr, CInstance* other = nullptr) {
    RFunction record{};
    std::strncpy(record.name, name, sizeof record.name - 1);
    record.reserved = -1;
    RValue result = make_undefined();
    if (TRoutine routine = FindIn(list, name)) {
        CurrentBuiltinScope scope(&record);
        record.function = routine;
        routine(result, self, other, static_cast<int>(args.size()), args.data());
    }
    for (RValue& arg : args)
        RValue_Free(arg);
    return result;
}

inline double CallReal(const BuiltinImplList& list, const char* name, std::vector<RValue> args,
                       CInstance* self = nullptr, CInstance* other = nullptr) {
    RValue result = CallBuiltin(list, name, std::move(args), self, other);
    const double number = result.kind == VALUE_REAL ? result.real : -9999.5;
    RValue_Free(result);
    return number;
}

inline std::string CallText(const BuiltinImplList& list, const char* name, std::vector<RValue> args) {
    RValue result = CallBuiltin(list, name, std::move(args));
    const char* text = RValue_GetText(result);
    std::string copy = text != nullptr ? text : "(not a string)";
    RValue_Free(result);
    return copy;
}

inline RValue Text(const char* text) {
    RValue value = make_undefined();
    RValue_SetString(value, text);
    return value;
}

// Collects the runtime errors raised while it lives.
class ErrorCollector {
public:
    ErrorCollector() : previous_(Error_SetReporter(&Collect)) { Messages().clear(); }
    ~ErrorCollector() { Error_SetReporter(previous_); }
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    static void Collect(const char* message) { Messages().emplace_back(message); }
    ErrorReporter previous_;
};
