// Part of a test run in a child process that leaves with _exit. The graphics driver's worker
// threads would make the leak checker's tracer crash at the end of the process; the child takes
// them with it, so the rest of the suite keeps its leak checks. The child's expectations print
// their failures as they happen; the parent judges the child by its exit status.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// What a child's body gives when this machine cannot run it (no OpenGL 3.3 context, say).
constexpr int kChildSkipped = 77;

// Runs `body` in a child process. The test fails when the child ends abnormally or its body gives
// anything but 0 or kChildSkipped, and is skipped with `skipReason` on kChildSkipped. `what` names
// the child in the messages ("the drawing process").
inline void RunInChildProcess(const std::function<int()>& body, const char* skipReason, const char* what) {
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int status = body();
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << what << " ended abnormally";
    if (WEXITSTATUS(status) == kChildSkipped) GTEST_SKIP() << skipReason;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the failures of " << what << " above";
}

} // namespace test_support
