// Dialog programs: what a dialog's process is given and gives back, and when none is started.
#include "platform/Dialog_Process.h"

#include "support/Scoped_Env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs sh through Dialog_RunProcess and judges the input, environment and process group it was
// given by what the script prints and its exit code. The second test covers the calls that leave
// started false.
TEST(DialogProcess, TheProgramReadsItsInputAndItsOutputAndExitCodeComeBack) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        std::string output;
        int exitCode;
    };
    // 200000 bytes exceed a Linux pipe's default 64 KiB, so output has to be read while input is
    // still being written, or cat and the caller would block each other. Field 5 of /proc/PID/stat
    // is the process group, which equals $$ only for a group leader.
    const Case cases[] = {
        {"input to output", {"-c", "cat; echo end"}, std::string(200000, 'x'), std::string(200000, 'x') + "end\n", 0},
        {"the environment added", {"-c", "echo \"$DIALOG_PROCESS_WORD\"; exit 3"}, "", "added\n", 3},
        {"its own process group",
         {"-c", "test \"$(cut -d' ' -f5 /proc/$$/stat)\" -eq $$ && echo leader"},
         "",
         "leader\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DialogProcessRun run = Dialog_RunProcess("sh", c.arguments, {"DIALOG_PROCESS_WORD=added"}, c.input);
        EXPECT_TRUE(run.started);
        // A program that exits by itself leaves ended false, even with a nonzero code such as 3.
        EXPECT_FALSE(run.ended);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
}

TEST(DialogProcess, NothingStartsWhenDialogsAreTurnedOffOrTheProgramIsMissing) {
    EXPECT_FALSE(Dialog_RunProcess("no-such-dialog-program", {}, {}, "").started);
    EXPECT_FALSE(Dialog_RunProcess("/nowhere/dialog", {}, {}, "").started);
    {
        // The same command starts below with "0", so only the variable can be what stops it here.
        ScopedEnv off("RUNNER_NO_DIALOGS", "1");
        EXPECT_FALSE(Dialog_RunProcess("sh", {"-c", "true"}, {}, "").started);
    }
    // The value decides, not the variable's mere presence: "0" leaves dialogs on.
    ScopedEnv on("RUNNER_NO_DIALOGS", "0");
    EXPECT_TRUE(Dialog_RunProcess("sh", {"-c", "true"}, {}, "").started);
}

} // namespace
