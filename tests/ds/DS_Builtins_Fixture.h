// Calls list and map built-ins by name from their implementation lists and counts the non-fatal
// reports they make. Each test starts with empty list and map tables.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"
#include "support/Console_Capture.h"
#include "support/Text_Count.h"

#include <gtest/gtest.h>

#include "support/Test_Values.h"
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

    // The result of the built-in (the caller releases it), starting from `initial`; the
    // argument values are released.
    RValue Call(const char* name, std::vector<RValue> args, RValue initial = make_undefined()) {
        return CallFromLists({DsList_Builtins(), DsMap_Builtins()}, name, std::move(args), {.start = initial});
    }
    // Runs the built-in for its effect only.
    void Run(const char* name, std::vector<RValue> args) { DiscardResult(Call(name, std::move(args))); }
    // A number result (NaN when the result is not a number; marks must be clear).
    double Number(const char* name, std::vector<RValue> args) { return TakeNumber(Call(name, std::move(args))); }
    std::string Text(const char* name, std::vector<RValue> args) { return TakeText(Call(name, std::move(args))); }

    // How many times the message was reported.
    int Reported(const std::string& message) const { return TextCount(console_->error.text, message); }
    int Missing() const { return Reported(DS_MISSING_MESSAGE); }
    bool NoReports() const { return console_->error.text.empty(); }
    const std::string& DebugText() const { return console_->debug.text; }

private:
    std::unique_ptr<ConsoleCapture> console_;
};
