// Calls the platform's built-ins by name through the function table (their lists are added to
// it, as the family registration would), in a temporary save area and game folder, and collects
// the error reports they make.
#pragma once

#include "builtins/Builtin_Dialog.h"
#include "builtins/Builtin_HighScore.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "core/vm/VM_Call.h"
#include "platform/File_Builtins.h"
#include "platform/File_TestFolders.h"
#include "support/Console_Capture.h"

#include "support/Test_Values.h"
#include <cmath>
#include <memory>
#include <vector>

class PlatformBuiltins : public FileFolders {
protected:
    static void SetUpTestSuite() {
        Function_Free();
        for (const BuiltinImplList list :
             {FileBin_Builtins(), FileText_Builtins(), FileSystem_Builtins(), Ini_Builtins(), FileArchive_Builtins(),
              HighScore_Builtins(), Splash_Builtins(), Dialog_Builtins(), Url_Builtins()}) {
            for (size_t i = 0; i < list.count; ++i) {
                ASSERT_TRUE(Function_Add(list.rows[i].name, list.rows[i].function, FUNCTION_ANY_ARGS, 0));
            }
        }
    }
    static void TearDownTestSuite() { Function_Free(); }

    void SetUp() override {
        FileFolders::SetUp();
        File_ResetTables();
        Ini_CloseCurrent();
        Error_ResetState();
        g_ErrorState.headless = true;
        console_ = std::make_unique<ConsoleCapture>();
        errors_ = std::make_unique<ErrorCapture>();
    }
    void TearDown() override {
        File_ResetTables();
        Ini_CloseCurrent();
        errors_.reset();
        console_.reset();
        Error_ResetState();
        FileFolders::TearDown();
    }

public:
    // The result of the built-in called as compiled code calls it, so it starts as undefined
    // (the caller releases it); the arguments are released.
    RValue CallValue(const char* name, std::vector<RValue> args = {}) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        RValue result = make_undefined();
        std::vector<RValue*> pointers;
        for (RValue& arg : args) pointers.push_back(&arg);
        if (index >= 0) {
            VM_CallBuiltin(nullptr, nullptr, result, static_cast<int>(args.size()), index,
                           pointers.empty() ? nullptr : pointers.data());
        }
        for (RValue& arg : args) RValue_Free(arg);
        return result;
    }
    // Calls for the effect; the result is released.
    void Call(const char* name, std::vector<RValue> args = {}) {
        RValue result = CallValue(name, std::move(args));
        RValue_Free(result);
    }
    // A number result (NaN when the result is not a number).
    double Number(const char* name, std::vector<RValue> args = {}) {
        RValue result = CallValue(name, std::move(args));
        const double number = RValue_Kind(result) == VALUE_REAL ? result.real : std::nan("");
        RValue_Free(result);
        return number;
    }
    // A string result ("<not a string>" otherwise).
    std::string Text(const char* name, std::vector<RValue> args = {}) {
        RValue result = CallValue(name, std::move(args));
        const char* text = RValue_GetText(result);
        std::string kept = is_string(result) && text != nullptr ? text : "<not a string>";
        RValue_Free(result);
        return kept;
    }
    // Whether the built-in left its result undefined.
    bool NoResult(const char* name, std::vector<RValue> args = {}) {
        RValue result = CallValue(name, std::move(args));
        const bool none = is_undefined(result);
        RValue_Free(result);
        return none;
    }

    std::vector<std::string> Reports() const { return ConsoleErrorReports(console_->error.text); }
    // True when exactly one report was made and it carries the message; the reports are cleared.
    bool ReportedOnly(const std::string& message) {
        const std::vector<std::string> reports = Reports();
        console_->error.text.clear();
        return reports.size() == 1 && reports[0].find(message) != std::string::npos;
    }
    bool NoReports() {
        const bool none = Reports().empty();
        console_->error.text.clear();
        return none;
    }
    std::string& DebugText() { return console_->debug.text; }

    std::unique_ptr<ConsoleCapture> console_;
    std::unique_ptr<ErrorCapture> errors_;
};
