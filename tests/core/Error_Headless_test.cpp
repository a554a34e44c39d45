// A headless run: a fatal runtime error is logged without a dialog and ends the process
// through the main program's headless hook, naming the innermost compiled function.
#include "core/Error_Runtime.h"
#include "core/VM_StackTrace.h"
#include "app/Main_Startup.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(ErrorHeadless, AFatalErrorLogsTheReportAndExitsWithOne) {
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            Main_InstallHeadlessHooks();
            StackTraceScope frame("vtl_Script_scr_fire", 9);
            Error_Runtime("unable to add a number to string");
        },
        ::testing::ExitedWithCode(MAIN_EXIT_FAILURE),
        "unable to add a number to string\n#+\n-+\ncalled from - vtl_Script_scr_fire \\(line 9\\)\n"
        "(.|\n)*Error type 1 at vtl_Script_scr_fire line 9 in vtl_Script_scr_fire");
}
