#include "support/Child_Process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// How long a child has after SIGTERM before SIGKILL.
constexpr std::chrono::seconds kTermGrace{5};

// A descriptor that becomes readable when the child ends; -1 where the kernel has none.
int OpenPidFd(pid_t child) {
    return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
}

// Sends `signal` to the child's process group, or to the child alone while it leads none yet.
void SignalChild(pid_t child, int signal) {
    if (kill(-child, signal) != 0) kill(child, signal);
}

// Appends what one read of `*output` gives; closes it (-1) at its end.
void ReadSome(int* output, std::string* text) {
    char block[4096];
    const ssize_t got = read(*output, block, sizeof block);
    if (got > 0) {
        text->append(block, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(*output);
        *output = -1;
    }
}

// Waits until the child ends or the deadline passes, reading its output meanwhile; true (and its
// status) when it ended. Once it has ended, what it left in the pipe is read; a process it started
// may still hold the pipe open, so the end of the pipe is not waited for.
bool WaitUntil(pid_t child, int pidfd, Clock::time_point deadline, int* output, std::string* text, int* status) {
    for (;;) {
        const pid_t reaped = waitpid(child, status, WNOHANG);
        if (reaped == child || (reaped < 0 && errno == ECHILD)) break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd waiting[2];
        nfds_t count = 0;
        if (pidfd >= 0) waiting[count++] = {pidfd, POLLIN, 0};
        if (*output >= 0) waiting[count++] = {*output, POLLIN, 0};
        // Without a pid descriptor (an old kernel) the child's end is looked for every 10 ms.
        const int timeout = static_cast<int>(pidfd >= 0 ? left : std::min<long long>(left, 10));
        if (poll(waiting, count, timeout) <= 0) continue;
        if (*output >= 0 && waiting[count - 1].revents != 0) ReadSome(output, text);
    }
    while (*output >= 0) {
        pollfd waiting{*output, POLLIN, 0};
        if (poll(&waiting, 1, 0) <= 0) break;
        ReadSome(output, text);
    }
    return true;
}

} // namespace

int ChildEnd::ExitCode() const {
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ChildEnd::Describe() const {
    if (!ended) return "ended at its bound";
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    }
    return "status " + std::to_string(status);
}

void BecomeTestChild(pid_t parent) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the line above took effect.
    if (getppid() != parent) _exit(127);
}

ChildEnd WaitForChild(pid_t child, int output, std::chrono::seconds bound, const std::string& what) {
    ChildEnd end;
    const int pidfd = OpenPidFd(child);
    end.ended = WaitUntil(child, pidfd, Clock::now() + bound, &output, &end.output, &end.status);
    if (!end.ended) {
        SignalChild(child, SIGTERM);
        const bool answered = WaitUntil(child, pidfd, Clock::now() + kTermGrace, &output, &end.output, &end.status);
        if (!answered) {
            SignalChild(child, SIGKILL);
            waitpid(child, &end.status, 0);
        }
        ADD_FAILURE() << what << " did not end within its bound of " << bound.count() << " s and was ended with "
                      << (answered ? "SIGTERM" : "SIGKILL (SIGTERM did not end it)") << "; its output so far:\n"
                      << end.output;
    }
    if (pidfd >= 0) close(pidfd);
    if (output >= 0) close(output);
    return end;
}

void StopChild(pid_t child) {
    SignalChild(child, SIGTERM);
    const int pidfd = OpenPidFd(child);
    int none = -1;
    std::string ignored;
    int status = 0;
    if (!WaitUntil(child, pidfd, Clock::now() + kTermGrace, &none, &ignored, &status)) {
        SignalChild(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    if (pidfd >= 0) close(pidfd);
}

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(variables, [&name](const std::string& variable) {
            return variable.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (change.find('=') != std::string::npos) variables.push_back(change);
    }
    return variables;
}

ChildEnd RunProgram(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                    std::chrono::seconds bound, const std::string& folder) {
    ChildEnd end;
    if (command.empty()) {
        ADD_FAILURE() << "no program to run";
        return end;
    }
    // Everything the child needs is made before the fork: in the child of a process with threads
    // an allocation could wait forever on a lock another thread held at the fork.
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> variables = ChangedEnvironment(environment);
    std::vector<char*> envp;
    for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    const std::string what = command[0].substr(command[0].rfind('/') + 1);
    // Close-on-exec, so that no other child started meanwhile holds the pipe open.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for " << what << ": " << std::strerror(errno);
        return end;
    }
    const pid_t parent = getpid();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        BecomeTestChild(parent);
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0) _exit(127);
        if (dup2(ends[1], STDOUT_FILENO) < 0 || dup2(ends[1], STDERR_FILENO) < 0) _exit(127);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        ADD_FAILURE() << "could not start " << what << ": " << std::strerror(errno);
        return end;
    }
    setpgid(child, child);
    return WaitForChild(child, ends[0], bound, what);
}

void RunInChildProcess(const std::function<int()>& body, const char* skipReason, const char* what,
                       std::chrono::seconds bound) {
    const pid_t parent = getpid();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BecomeTestChild(parent);
        const int status = body();
        std::fflush(nullptr);
        _exit(status);
    }
    setpgid(child, child);
    const ChildEnd end = WaitForChild(child, -1, bound, what);
    if (!end.ended) return;
    ASSERT_TRUE(WIFEXITED(end.status)) << what << " ended abnormally: " << end.Describe();
    if (end.ExitCode() == kChildSkipped) GTEST_SKIP() << skipReason;
    EXPECT_EQ(end.ExitCode(), 0) << "see the failures of " << what << " above";
}

} // namespace test_support
