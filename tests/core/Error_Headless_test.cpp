// A headless run: a fatal runtime error is logged without a dialog and ends the process with the
// error's own exit code (1 for compiled code, -1 for the interpreter); the C++ run-time's report
// of an uncaught exception prints the headless hook's "Error type" line and exits with 1.
#include "app/Main_Startup.h"
#include "core/Error_Runtime.h"
#include "core/vm/VM_StackTrace.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <unistd.h>

namespace {

// The program's end of a fatal error and the headless hooks, as a headless run has them.
void ErrorHeadless_Install() {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    ErrorRunHooks hooks{};
    hooks.exitProcess = Main_ExitAfterFatalError;
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.run = hooks; });
    Main_InstallHeadlessHooks();
}

TEST(ErrorHeadless, AFatalErrorOfCompiledCodeLogsTheReportAndExitsWithOne) {
    EXPECT_EXIT(
        {
            ErrorHeadless_Install();
            StackTraceScope frame("vtl_Script_scr_fire", 9);
            Error_Runtime("unable to add a number to string");
        },
        ::testing::ExitedWithCode(1),
        "unable to add a number to string\n#+\n-+\ncalled from - vtl_Script_scr_fire \\(line 9\\)\n");
}

// (That nothing else is printed is checked end to end: a headless runner prints nothing.)
TEST(ErrorHeadless, AFatalErrorOfTheInterpreterExitsWithMinusOne) {
    EXPECT_EXIT(
        {
            ErrorHeadless_Install();
            Error_RuntimeVM(nullptr, "Variable %s not set before reading it.", "global.never");
        },
        ::testing::ExitedWithCode(255), "FATAL ERROR in(.|\n)*Variable global.never not set before reading it.\n");
}

void ErrorHeadless_Throw() {
    throw std::runtime_error("table full");
}
// An exception that leaves a function that may not throw ends in std::terminate.
void ErrorHeadless_ThrowThroughNoexcept() noexcept {
    ErrorHeadless_Throw();
}

TEST(ErrorHeadless, AnExceptionNobodyCatchesIsTheRunTimesReport) {
    EXPECT_EXIT(
        {
            ErrorHeadless_Install();
            ErrorHeadless_ThrowThroughNoexcept();
        },
        ::testing::ExitedWithCode(1), "Error type 1 at table full line 0 in std::terminate");
}

} // namespace
