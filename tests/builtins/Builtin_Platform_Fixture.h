// Calls the platform's built-ins by name through the function table (their lists are added to
// it, as the family registration would), in a temporary save area and game folder, and collects
// the error reports they make.
#pragma once

#include "builtins/Builtin_Dialog.h"
#include "builtins/Builtin_HighScore.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "platform/File_Builtins.h"
#include "platform/File_TestFolders.h"
#include "support/Builtin_Reports.h"
#include "support/Builtin_Results.h"
#include "support/Console_Capture.h"

#include "support/Test_Values.h"
#include <optional>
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
        reports_.emplace();
    }
    void TearDown() override {
        File_ResetTables();
        Ini_CloseCurrent();
        reports_.reset();
        FileFolders::TearDown();
    }

public:
    // The result of the built-in called as compiled code calls it, so it starts as undefined
    // (the caller releases it); the arguments are released.
    RValue CallValue(const char* name, std::vector<RValue> args = {}) {
        return CallAsCompiledCode(name, std::move(args));
    }
    // Calls for the effect; the result is released.
    void Call(const char* name, std::vector<RValue> args = {}) { DiscardResult(CallValue(name, std::move(args))); }
    // A number result (NaN when the result is not a number).
    double Number(const char* name, std::vector<RValue> args = {}) {
        return TakeNumber(CallValue(name, std::move(args)));
    }
    // A string result ("<not a string>" otherwise).
    std::string Text(const char* name, std::vector<RValue> args = {}) {
        return TakeText(CallValue(name, std::move(args)));
    }
    // Whether the built-in left its result undefined.
    bool NoResult(const char* name, std::vector<RValue> args = {}) {
        return TakeUndefined(CallValue(name, std::move(args)));
    }

    std::vector<std::string> Reports() const { return reports_->Reports(); }
    // True when exactly one report was made and it carries the message; the reports are cleared.
    bool ReportedOnly(const std::string& message) {
        const bool only = reports_->ReportedOnly(message);
        reports_->Consoles().error.text.clear();
        return only;
    }
    bool NoReports() {
        const bool none = Reports().empty();
        reports_->Consoles().error.text.clear();
        return none;
    }
    std::string& DebugText() { return reports_->Consoles().debug.text; }

    std::optional<BuiltinReports> reports_;
};
