// Calling the platform, window and external built-ins by name from their {name, function} lists,
// with the record of the built-in running (so argument errors name it) and the real getters.
#pragma once

#include "builtins/Builtin_Platform.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "support/Builtin_ListCaller.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include "support/Test_Values.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<BuiltinImplList> PlatformBuiltinLists() {
    return {PlatformDevice_Builtins(), PlatformService_Builtins(), PlatformApp_Builtins(), Window_Builtins(),
            External_Builtins()};
}

// Calls `name` with the values (released afterwards). The result starts as `start` (the number 0
// every call of these families starts with, unless a test asks for another) and is the caller's.
inline RValue CallPlatform(const char* name, std::vector<RValue> args = {}, RValue start = make_real(0)) {
    return CallFromLists(PlatformBuiltinLists(), name, std::move(args), {.start = start});
}

inline double CallNumber(const char* name, std::vector<RValue> args = {}) {
    ScopedValue result(CallPlatform(name, std::move(args)));
    EXPECT_EQ(RValue_Kind(result.v), VALUE_REAL) << name;
    return result.v.real;
}

inline std::string CallText(const char* name, std::vector<RValue> args = {}) {
    ScopedValue result(CallPlatform(name, std::move(args)));
    EXPECT_EQ(RValue_Kind(result.v), VALUE_STRING) << name;
    const char* text = RValue_GetText(result.v);
    return text != nullptr ? text : "<no text>";
}

// Reports collected, consoles captured, error state clean.
class PlatformBuiltinTest : public ::testing::Test {
protected:
    void SetUp() override {
        Error_ResetState();
        Error_SetLastText("");
        g_ErrorState.headless = true;
    }
    void TearDown() override {
        Error_ResetState();
        g_ErrorState.headless = false;
    }
    // The non-fatal reports so far (Error_ReportRuntime keeps the last text).
    std::string LastReport() const { return Error_LastText(); }

    ConsoleCapture console;
    ErrorCapture errors;
};
