// Running the built runner programs as separate processes in the tests: finding them beside the
// test executables, running one in a folder with arguments and environment, and an X server of
// the test's own for runs that open a window.
#pragma once

#include "support/Child_Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace runner_process {

// The runner (and the runner with the end-to-end game) are built into the build folder's root,
// above the test executables.
inline std::string FindProgram(const char* name) {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::string();
    std::string folder(buffer, static_cast<size_t>(length));
    for (int up = 0; up < 4; ++up) {
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) break;
        folder.resize(slash);
        const std::string candidate = folder + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

inline std::string FindRunner() {
    return FindProgram("runner");
}

struct RunResult {
    int exitCode = -1;
    std::string output; // standard output and error together
};

// A file's whole contents ("" when it cannot be read).
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// With RUNNER_KEEP_GAME_FILES naming a folder, the game file a run is given with -game is copied
// there (as "<program>.<hash>.win", its arguments a line each beside it in ".args"), so that
// tools/damaged-games.py can run damaged copies of the tests' games.
inline void KeepGameFile(const std::string& runner, const std::string& folder,
                         const std::vector<std::string>& arguments) {
    const char* keep = std::getenv("RUNNER_KEEP_GAME_FILES");
    if (keep == nullptr || *keep == '\0') return;
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "-game") continue;
        const std::string bytes = ReadWholeFile((std::filesystem::path(folder) / arguments[i + 1]).string());
        if (bytes.empty()) return;
        const std::string name =
            std::filesystem::path(runner).filename().string() + "." + std::to_string(std::hash<std::string>{}(bytes));
        std::ofstream(std::filesystem::path(keep) / (name + ".win"), std::ios::binary) << bytes;
        std::ofstream list(std::filesystem::path(keep) / (name + ".args"));
        for (const std::string& argument : arguments) list << argument << '\n';
        return;
    }
}

// The environment changes of a run with a window on SDL's offscreen driver and no sound device,
// its save area below `folder`.
inline std::vector<std::string> OffscreenRunEnvironment(const std::string& folder) {
    return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
            "XDG_DATA_HOME=" + folder + "/data",
            // The graphics driver's libraries keep blocks until exit.
            "ASAN_OPTIONS=detect_leaks=0"};
}

using test_support::ChangedEnvironment;

// Runs the runner in `folder` with `arguments` and the extra `environment` ("NAME=value"; a
// bare "NAME" removes that variable); a run that hangs is killed after `timeoutSeconds` (a
// minute unless given). The arguments and the environment are made before the fork: a test may
// have threads of its own running, and the child of a process with threads may only call what
// is safe in a signal handler until it starts the program (an allocation could wait forever on
// a lock another thread held at the fork). While the program runs, `onReadable` is called each
// time `watched` (a file descriptor of the test's, -1 for none) has something to read. The
// program runs in a process group of its own: once it has ended and its output is read, what is
// left of the group and still holds the output open (a dialog's process that outlived it) is
// ended too, so the wait ends with the program.
inline RunResult RunRunnerWatched(const std::string& runner, const std::string& folder,
                                  const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment, unsigned timeoutSeconds, int watched,
                                  const std::function<void()>& onReadable) {
    KeepGameFile(runner, folder, arguments);
    RunResult result;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(runner.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> variables = ChangedEnvironment(environment);
    std::vector<char*> envp;
    for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(127);
        setpgid(0, 0);
        alarm(timeoutSeconds);
        execve(runner.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    // Readable once the program has ended (its alarm ends a program that hangs); -1 where the
    // system cannot tell, and then the output's end is the program's.
    int ended = child > 0 ? static_cast<int>(syscall(SYS_pidfd_open, child, 0)) : -1;
    bool programEnded = false, outputEnded = false;
    char block[4096];
    for (;;) {
        pollfd ends[3] = {{pipeEnds[0], POLLIN, 0}, {ended, POLLIN, 0}, {watched, POLLIN, 0}};
        // Once the program has ended, only what its output already holds is read.
        const int ready = poll(ends, 3, programEnded ? 0 : -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        if ((ends[2].revents & POLLIN) != 0) onReadable();
        if ((ends[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) watched = -1;
        if ((ends[1].revents & POLLIN) != 0) {
            programEnded = true;
            close(ended);
            ended = -1;
        }
        if (ends[0].revents == 0) continue;
        const ssize_t got = read(pipeEnds[0], block, sizeof block);
        if (got <= 0) {
            outputEnded = true;
            break;
        }
        result.output.append(block, static_cast<size_t>(got));
    }
    if (ended >= 0) close(ended);
    if (programEnded && !outputEnded) kill(-child, SIGKILL);
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

// bare "NAME" removes that variable). A run still going after `timeoutSeconds` is ended, and the
// test fails naming the bound and giving the run's output so far (test_support::RunProgram); a
// run ended by a signal has it named after its output.
inline RunResult RunRunner(const std::string& runner, const std::string& folder,
                           const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                           unsigned timeoutSeconds = test_support::kChildBound.count()) {
    KeepGameFile(runner, folder, arguments);
    std::vector<std::string> command = {runner};
    command.insert(command.end(), arguments.begin(), arguments.end());
    test_support::ChildEnd end =
        test_support::RunProgram(command, environment, std::chrono::seconds(timeoutSeconds), folder);
    // A run that did not exit by itself says how it ended after its output.
    if (end.ended && !WIFEXITED(end.status)) end.output += "\n[the run was " + end.Describe() + "]\n";
    return {end.ExitCode(), std::move(end.output)};
}

// The one file of that name below the folder (a save area may lie there), or "" when there is
// none or more than one.
inline std::string FindFileBelow(const std::string& folder, const std::string& name) {
    std::string found;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (entry->path().filename() != name) continue;
        if (!found.empty()) return {};
        found = entry->path().string();
    }
    return found;
}

// A test that runs a built program in a scratch folder of its own, removed after the test however
// it ends. The fixture names the program (found beside the tests) and the folder's prefix; files
// are named relative to the folder. The folder is made in /tmp, or beside the test executable
// (the build's file system, where the program can be linked in) when asked.
class ProgramInFolderTest : public ::testing::Test {
protected:
    ProgramInFolderTest(std::string programName, std::string folderPrefix, bool besideTests = false)
        : programName_(std::move(programName)), folderPrefix_(std::move(folderPrefix)), besideTests_(besideTests) {}

    void SetUp() override {
        program = FindProgram(programName_.c_str());
        ASSERT_FALSE(program.empty()) << programName_ << " was not found beside the tests";
        const std::string parent =
            besideTests_ ? std::filesystem::read_symlink("/proc/self/exe").parent_path().string() : "/tmp";
        std::string pattern = parent + "/" + folderPrefix_ + "_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        if (folder.empty()) return;
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        EXPECT_FALSE(error) << "could not remove " << folder;
    }

    void Write(const std::string& name, std::string_view bytes) const {
        std::ofstream(folder + "/" + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    std::string Read(const std::string& name) const { return ReadWholeFile(folder + "/" + name); }

    std::string program;
    std::string folder;

private:
    std::string programName_, folderPrefix_;
    bool besideTests_;
};

// An X server of our own on a free display, for as long as the object lives (and never longer
// than the test's process); stopped when the object goes.
class XvfbServer {
public:
    // How long the server may take to start accepting clients.
    static constexpr std::chrono::seconds kStartBound{60};

    // `screen` is the screen's width x height x depth.
    explicit XvfbServer(const std::string& screen = "800x600x24") {
        if (!Installed()) return;
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
        // -displayfd names a descriptor the server inherits: that end stays open across the exec.
        const int announce = dup(pipeEnds[1]);
        close(pipeEnds[1]);
        const std::string fd = std::to_string(announce);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            test_support::BecomeTestChild(parent);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(announce);
        // The server writes its display number once it accepts clients; a server that fails
        // closes the pipe.
        std::string number;
        bool told = false;
        const auto deadline = std::chrono::steady_clock::now() + kStartBound;
        while (pid_ > 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ADD_FAILURE() << "Xvfb did not report a display within " << kStartBound.count() << " s";
                break;
            }
            pollfd waiting{pipeEnds[0], POLLIN, 0};
            if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
            char c = 0;
            if (read(pipeEnds[0], &c, 1) != 1) break;
            if (c == '\n') {
                told = true;
                break;
            }
            number += c;
        }
        close(pipeEnds[0]);
        if (told && !number.empty()) display_ = ":" + number;
    }
    ~XvfbServer() {
        if (pid_ > 0) test_support::StopChild(pid_);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool Installed() { return access("/usr/bin/Xvfb", X_OK) == 0; }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A display for a program's window: DISPLAY's when it is set, else that of an X server started
// into `own` (which must outlive its use), DISPLAY then naming it. False when there is neither.
inline bool EnsureDisplay(std::unique_ptr<XvfbServer>* own) {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return true;
    *own = std::make_unique<XvfbServer>();
    if ((*own)->Display().empty()) return false;
    setenv("DISPLAY", (*own)->Display().c_str(), 1);
    return true;
}

} // namespace runner_process
