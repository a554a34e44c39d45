// Calling built-ins in tests as the call table would: by name from their {name, function}
// lists, with the record of the built-in running (so argument errors name it), a result that
// starts undefined as through compiled code, and the real argument getters.
#pragma once

#include "builtins/Builtin_Math.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "core/Value_TestSupport.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"

#include <gtest/gtest.h>

#include "support/Test_Values.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<BuiltinImplList> MathFamilyLists() {
    return {MathArrays_Builtins(), Random_Builtins(),     MathNumbers_Builtins(), MathVectors_Builtins(),
            String_Builtins(),     StringEdit_Builtins(), Geometry_Builtins()};
}

// The Math family's lists first, then whatever the test registered in the function table.
inline TRoutine FindMathBuiltin(const char* name) {
    if (TRoutine listed = FindInLists(MathFamilyLists(), name)) return listed;
    int32_t id = -1;
    TRoutine routine = nullptr;
    if (Function_Find(name, &id) && Function_GetInfo(id, nullptr, &routine, nullptr, nullptr)) return routine;
    return nullptr;
}

// Adds the rows of implementation lists to the function table (any argument count, flag 1),
// once per name, so that the callers here find them.
inline void RegisterBuiltinLists(std::initializer_list<BuiltinImplList> lists) {
    for (const BuiltinImplList& list : lists)
        for (size_t i = 0; i < list.count; ++i) {
            int32_t id = -1;
            if (!Function_Find(list.rows[i].name, &id)) Function_Add(list.rows[i].name, list.rows[i].function, -1, 1);
        }
}

// Runs one built-in on the given values; the values stay the caller's.
inline void CallInto(RValue& result, const char* name, int argc, RValue* args) {
    TRoutine routine = FindMathBuiltin(name);
    ASSERT_NE(routine, nullptr) << name;
    RunBuiltinNamed(routine, name, result, argc, args);
}

// Calls with shallow copies of values the test keeps, as the call table passes them (no
// references taken, nothing released).
inline void CallShallow(RValue& result, const char* name, std::initializer_list<const RValue*> values) {
    std::vector<RValue> args;
    for (const RValue* v : values) {
        RValue copy;
        RValue_CopyBits(copy, *v);
        args.push_back(copy);
    }
    CallInto(result, name, static_cast<int>(args.size()), args.data());
}

// Owns the argument values and the result of one call at a time.
class BuiltinCaller {
public:
    ~BuiltinCaller() {
        Clear();
        RValue_Free(result_);
    }
    // Calls `name` with the values (taken over by the caller object) and gives the result.
    RValue& operator()(const char* name, std::vector<RValue> args = {}) {
        Clear();
        args_ = std::move(args);
        RValue_Free(result_);
        CallInto(result_, name, static_cast<int>(args_.size()), args_.data());
        return result_;
    }
    double Number(const char* name, std::vector<RValue> args = {}) {
        const RValue& r = (*this)(name, std::move(args));
        EXPECT_EQ(r.kind, VALUE_REAL) << name;
        return r.real;
    }
    std::string Text(const char* name, std::vector<RValue> args = {}) {
        const RValue& r = (*this)(name, std::move(args));
        EXPECT_EQ(r.kind, VALUE_STRING) << name;
        const char* text = RValue_GetText(r);
        return text != nullptr ? text : "<null>";
    }
    RValue& Result() { return result_; }

private:
    void Clear() {
        for (RValue& v : args_) RValue_Free(v);
        args_.clear();
    }
    std::vector<RValue> args_;
    RValue result_ = make_undefined();
};

// Cleared error state, fatal errors collected, one caller.
class BuiltinTest : public ::testing::Test {
protected:
    void SetUp() override {
        Error_ResetState();
        Error_SetLastText("");
    }
    ErrorCapture errors;
    BuiltinCaller call;
};

// A built-in of numbers giving a number.
struct NumberCase {
    const char* name;
    std::vector<double> args;
    double expected;
};

inline void ExpectNumbers(BuiltinCaller& call, std::initializer_list<NumberCase> cases) {
    for (const NumberCase& c : cases) {
        std::vector<RValue> args;
        std::string shown;
        for (double a : c.args) {
            args.push_back(make_real(a));
            shown += (shown.empty() ? "" : ", ") + std::to_string(a);
        }
        EXPECT_EQ(call.Number(c.name, args), c.expected) << c.name << "(" << shown << ")";
    }
}

// A built-in of any values giving a text or a number.
struct TextCase {
    const char* name;
    std::vector<RValue> args;
    std::string expected;
};
struct ValueCase {
    const char* name;
    std::vector<RValue> args;
    double expected;
};

// The last non-fatal report contains the text.
inline bool LastReportHas(const char* text) {
    return std::string(Error_LastText()).find(text) != std::string::npos;
}

// Calls `name` of `list` with the arguments (which it frees afterwards) on `self`; the result.
inline RValue CallBuiltin(const BuiltinImplList& list, const char* name, std::vector<RValue> args,
                          CInstance* self = nullptr, CInstance* other = nullptr) {
    return CallFromList(list, name, std::move(args), {.self = self, .other = other});
}

inline double CallReal(const BuiltinImplList& list, const char* name, std::vector<RValue> args,
                       CInstance* self = nullptr, CInstance* other = nullptr) {
    return TakeNumber(CallBuiltin(list, name, std::move(args), self, other));
}

inline std::string CallText(const BuiltinImplList& list, const char* name, std::vector<RValue> args) {
    return TakeText(CallBuiltin(list, name, std::move(args)));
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
