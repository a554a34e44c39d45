// Calls list and map built-ins by name from their implementation lists and counts the non-fatal
// reports they make. Each test starts with empty list and map tables.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "support/Builtin_ListCaller.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include "support/Test_Values.h"
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A string value without text.
inline RValue NoText() {
    RValue value = make_undefined();
    value.kind = VALUE_STRING;
    value.str = nullptr;
    return value;
}

class DsBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DS_ListTable().Reset();
        DS_MapTable().Reset();
        DS_SetPrecision(1e-08);
        Error_ResetState();
        g_ErrorState.headless = true;
        console_ = std::make_unique<ConsoleCapture>();
    }
    void TearDown() override {
        DS_ListTable().Reset();
        DS_MapTable().Reset();
        console_.reset();
        Error_ResetState();
    }

    static TRoutine Find(const char* name) {
        const TRoutine routine = FindInLists({DsList_Builtins(), DsMap_Builtins()}, name);
        EXPECT_NE(routine, nullptr) << "no built-in " << name;
        return routine;
    }

    // The result of the built-in (the caller releases it), starting from `initial`; the
    // argument values are released.
    RValue Call(const char* name, std::vector<RValue> args, RValue initial = make_undefined()) {
        RValue result = initial;
        TRoutine routine = Find(name);
        if (routine != nullptr)
            routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
        for (RValue& arg : args) RValue_Free(arg);
        return result;
    }
    // Runs the built-in for its effect only.
    void Run(const char* name, std::vector<RValue> args) {
        RValue result = Call(name, std::move(args));
        RValue_Free(result);
    }
    // A number result (NaN when the result is not a number; marks must be clear).
    double Number(const char* name, std::vector<RValue> args) {
        RValue result = Call(name, std::move(args));
        const double number = result.kind == VALUE_REAL ? result.real : __builtin_nan("");
        RValue_Free(result);
        return number;
    }
    std::string Text(const char* name, std::vector<RValue> args) {
        RValue result = Call(name, std::move(args));
        const char* text = RValue_GetText(result);
        std::string kept = is_string(result) && text != nullptr ? text : "<not a string>";
        RValue_Free(result);
        return kept;
    }

    // How many times the message was reported.
    int Reported(const std::string& message) const {
        int count = 0;
        const std::string& text = console_->error.text;
        for (size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) ++count;
        return count;
    }
    int Missing() const { return Reported(DS_MISSING_MESSAGE); }
    bool NoReports() const { return console_->error.text.empty(); }
    const std::string& DebugText() const { return console_->debug.text; }

private:
    std::unique_ptr<ConsoleCapture> console_;
};
