// The tests' own process helpers: a program run from a test gives its exit and its output whole,
// and one that outlives the bound its test states is ended, with whatever it started, and the
// test is told the bound and the output so far.
#include "Runner_Process.h"
#include "support/Child_Process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

using test_support::ChildEnd;
using test_support::RunProgram;

// Long enough for a shell to start and say it has, on a busy machine.
constexpr std::chrono::seconds kStartedBound{3};

// Whether the process ends within ten seconds (it may be another's child: its pid descriptor
// becomes readable when it has ended).
bool EndsSoon(pid_t pid) {
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (descriptor < 0) return true; // already gone
    pollfd ended{descriptor, POLLIN, 0};
    const bool gone = poll(&ended, 1, 10000) == 1;
    close(descriptor);
    return gone;
}

// The number on the output's first line.
pid_t FirstLinePid(const std::string& output) {
    return static_cast<pid_t>(std::atol(output.substr(0, output.find('\n')).c_str()));
}

// The process a program started (named on its output's first line) ends with it; one that is
// left is ended here.
void ExpectEndsSoon(pid_t started, const std::string& output) {
    ASSERT_GT(started, 0) << output;
    if (EndsSoon(started)) return;
    ADD_FAILURE() << "the program's own child outlived it";
    kill(started, SIGKILL);
}

TEST(ChildProcess, AProgramThatEndsGivesItsExitAndItsOutputWhole) {
    struct Case {
        const char* script;
        std::vector<std::string> environment;
        std::string output;
        std::string described;
        int exitCode;
    };
    const Case cases[] = {
        {"echo out; echo err >&2; exit 3", {}, "out\nerr\n", "exit code 3", 3},
        {"echo \"$RUNNER_PROCESS_A-${HOME-none}\"", {"RUNNER_PROCESS_A=set", "HOME"}, "set-none\n", "exit code 0", 0},
        {"echo before; kill -SEGV $$", {}, "before\n", "killed by signal 11 (Segmentation fault)", -1},
        // Nothing comes on standard input, even where the test runs at a terminal.
        {"cat; echo read", {}, "read\n", "exit code 0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ChildEnd end = RunProgram({"/bin/sh", "-c", c.script}, c.environment);
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.output, c.output);
        EXPECT_EQ(end.Describe(), c.described);
        EXPECT_EQ(end.ExitCode(), c.exitCode);
    }
    EXPECT_EQ(RunProgram({"/bin/pwd"}, {}, test_support::kChildBound, "/tmp").output, "/tmp\n");
}

TEST(ChildProcess, AProcessTheProgramLeftHoldingItsOutputDoesNotHoldTheWait) {
    const ChildEnd end = RunProgram({"/bin/sh", "-c", "sleep 600 & echo $!; echo done"});
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.ExitCode(), 0);
    EXPECT_NE(end.output.find("\ndone\n"), std::string::npos) << end.output;
    const pid_t left = FirstLinePid(end.output);
    ASSERT_GT(left, 0) << end.output;
    kill(left, SIGKILL);
}

TEST(ChildProcess, AProgramPastItsBoundIsEndedWithWhatItStartedAndTheTestToldWhy) {
    ChildEnd end;
    EXPECT_NONFATAL_FAILURE(
        end = RunProgram({"/bin/sh", "-c", "sleep 600 & echo $!; echo started; wait"}, {}, kStartedBound),
        "sh did not end within its bound of 3 s and was ended with SIGTERM; its output so far:\n");
    EXPECT_FALSE(end.ended);
    EXPECT_EQ(end.ExitCode(), -1);
    EXPECT_EQ(end.Describe(), "ended at its bound");
    EXPECT_NE(end.output.find("\nstarted\n"), std::string::npos) << end.output;
    ExpectEndsSoon(FirstLinePid(end.output), end.output);
}

// A program in a modal box may not answer SIGTERM: SIGKILL ends it.
TEST(ChildProcess, ARunThatDoesNotAnswerSigtermIsKilled) {
    runner_process::RunResult result;
    EXPECT_NONFATAL_FAILURE(
        result = runner_process::RunRunner("/bin/sh", "/tmp",
                                           {"-c", "trap '' TERM; sleep 600 & echo $!; echo started; wait; wait"}, {},
                                           kStartedBound.count()),
        "sh did not end within its bound of 3 s and was ended with SIGKILL (SIGTERM did not end it);");
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_NE(result.output.find("\nstarted\n"), std::string::npos) << result.output;
    ExpectEndsSoon(FirstLinePid(result.output), result.output);
}

TEST(ChildProcess, APartOfTheTestRunInAChildIsEndedAtItsBound) {
    EXPECT_NONFATAL_FAILURE(test_support::RunInChildProcess(
                                [] {
                                    for (;;) pause();
                                    return 0;
                                },
                                "", "the pausing child", std::chrono::seconds(1)),
                            "the pausing child did not end within its bound of 1 s and was ended with SIGTERM");
}

} // namespace
