// The processes a test starts, each waited for within a bound the test states: a program run with
// its output caught, a part of the test run in a forked child, and the wait itself for any child.
// A child leads a process group of its own and dies with the test's process; one that outlives
// its bound is ended (SIGTERM to its group, then SIGKILL) and the test fails naming the bound and
// giving the output so far.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

// What a child's body gives when this machine cannot run it (no OpenGL 3.3 context, say).
constexpr int kChildSkipped = 77;

// The bound a test gives a child unless it states its own: generous, as a sanitizer build on a
// busy two-core machine runs many times slower than alone; it only ends a child that hangs.
constexpr std::chrono::seconds kChildBound{120};

// How a child ended.
struct ChildEnd {
    bool ended = false; // by itself within its bound (false: it was killed at the bound)
    int status = 0;     // waitpid's status
    std::string output; // what it wrote on its output pipe, standard output and error together

    // Its exit code; -1 when it did not exit by itself (a signal, the bound).
    int ExitCode() const;
    // "exit code 3", "killed by signal 11 (Segmentation fault)", "ended at its bound".
    std::string Describe() const;
};

// The first call in the child of a fork (it makes only calls that are safe there, as the child of
// a process with threads must until it starts a program): the child leads a process group of its
// own, which the kill at its bound ends whole, and is killed when `parent` (the test's process,
// as getpid() gave it before the fork) ends, so a test that is itself killed leaves nothing behind.
void BecomeTestChild(pid_t parent);

// Waits until `child` ends, at most `bound`, reading what it writes on `output` (the read end of
// its output pipe, closed here; -1 when there is none) into the result meanwhile. A child still
// running at the bound is ended and the test fails with a message naming `what`, the bound and
// the output so far.
ChildEnd WaitForChild(pid_t child, int output, std::chrono::seconds bound, const std::string& what);

// Ends a child now: SIGTERM to its process group, SIGKILL a few seconds later if it is still
// there (a program in a modal box may not answer SIGTERM), and reaps it.
void StopChild(pid_t child);

// This process's environment with `changes` applied ("NAME=value" sets, a bare "NAME" removes).
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes);

// Runs the program `command[0]` (a path) with the arguments after it in `folder` (this process's
// own when empty), its environment changed by `environment` as ChangedEnvironment reads it, its
// standard output and error caught together; waited for as WaitForChild does.
ChildEnd RunProgram(const std::vector<std::string>& command, const std::vector<std::string>& environment = {},
                    std::chrono::seconds bound = kChildBound, const std::string& folder = {});

// Runs `body` in a child process, waited for within `bound`. The test fails when the child ends
// abnormally or its body gives anything but 0 or kChildSkipped, and is skipped with `skipReason`
// on kChildSkipped. `what` names the child in the messages ("the drawing process"). The child's
// expectations print their failures as they happen; the parent judges it by its exit status.
// The child leaves with _exit: the graphics driver's worker threads would make the leak checker's
// tracer crash at the end of the process, and the child takes them with it.
void RunInChildProcess(const std::function<int()>& body, const char* skipReason, const char* what,
                       std::chrono::seconds bound = kChildBound);

} // namespace test_support
