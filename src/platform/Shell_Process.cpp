/*
 * Starts other programs and finds them in PATH. A text command line is first split into an
 * argument list, and every start then goes through one function that forks, lets the new process
 * change folder and exec, and learns the outcome from a close-on-exec pipe. A caller that waits
 * keeps the window messages pumped meanwhile; otherwise an intermediate process stands between the
 * runner and the program, and only that one is reaped here.
 */
#include "platform/Shell_Process.h"

#include "platform/File_System.h"
#include "platform/Platform_Hooks.h"
#include "platform/Thread_Main.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWaitPollMilliseconds = 50;

// In the process that execs: goes to the folder and replaces itself by the program; on failure
// reports errno through the pipe and ends.
[[noreturn]] void ExecOrReport(const std::vector<char*>& argv, const char* folder, int reportEnd) {
    // The folder changes in the forked process only, so the runner's own current folder stays as
    // it was. A relative program path is then resolved from the new folder.
    if (folder != nullptr && folder[0] != '\0' && ::chdir(folder) != 0) {
        const int error = errno;
        (void)!::write(reportEnd, &error, sizeof error);
        ::_exit(127);
    }
    ::execvp(argv[0], argv.data());
    const int error = errno;
    (void)!::write(reportEnd, &error, sizeof error);
    ::_exit(127);
}

// Whether exec succeeded: the pipe closes without a word when it did.
bool ReadExecReport(int readEnd) {
    int error = 0;
    ssize_t got;
    do {
        got = ::read(readEnd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(readEnd);
    return got == 0;
}

int WaitFor(pid_t child, bool pump) {
    int status = 0;
    for (;;) {
        // With WNOHANG the call gives 0 while the child still runs, which leads to the pump and
        // sleep below; without it the call blocks and 0 does not occur.
        const pid_t done = ::waitpid(child, &status, pump ? WNOHANG : 0);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return -1;
        if (done == 0) {
            Platform_PumpMessages();
            Thread_Sleep(kWaitPollMilliseconds);
        }
    }
    // A program ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The regular-file test matters because folders usually carry the execute bit too and would pass
// access alone.
bool IsExecutableFile(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode) && ::access(path, X_OK) == 0;
}

} // namespace

std::vector<std::string> Shell_SplitCommandLine(const std::string& line) {
    std::vector<std::string> parts;
    std::string current;
    bool inQuotes = false;
    // Tells an empty quoted argument from no argument at all: a "" b gives three parts, the second
    // empty, while a run of blanks adds none.
    bool hasPart = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
            current.push_back('"');
            hasPart = true;
            ++i;
        } else if (c == '"') {
            // A quote only switches the mode and does not end the part, so "a b"c becomes the
            // single argument a bc. An unclosed quote runs to the end of the line.
            inQuotes = !inQuotes;
            hasPart = true;
        } else if (!inQuotes && (c == ' ' || c == '\t')) {
            if (hasPart) parts.push_back(current);
            current.clear();
            hasPart = false;
        } else {
            current.push_back(c);
            hasPart = true;
        }
    }
    if (hasPart) parts.push_back(current);
    return parts;
}

bool Process_Start(const std::vector<std::string>& argv, const char* folder, bool wait, int* exitCode) {
    // Set first, so each early return and a failed start leave -1 behind.
    if (exitCode != nullptr) *exitCode = -1;
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> pointers;
    // These pointers borrow the strings of argv, which must stay unchanged until the fork; execvp
    // needs the null at the end.
    for (const std::string& part : argv) pointers.push_back(const_cast<char*>(part.c_str()));
    pointers.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        if (!wait) {
            // The program runs in a grandchild, which the system adopts once this process ends.
            const pid_t grandchild = ::fork();
            if (grandchild != 0) ::_exit(grandchild < 0 ? 127 : 0);
        }
        ExecOrReport(pointers, folder, report[1]);
    }
    ::close(report[1]);
    // The parent has to close its own write end before this read, or the pipe would never report
    // its end.
    const bool started = ReadExecReport(report[0]);
    if (!wait) {
        // Reaps the intermediate process, which would otherwise stay as a zombie; the wait is
        // short because it exits right after its fork.
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return started;
    }
    // After a failed exec the child is already ending, so it is reaped by a blocking wait without
    // pumping.
    const int code = WaitFor(child, started);
    if (exitCode != nullptr && started) *exitCode = code;
    return started;
}

std::string Process_Find(const char* program) {
    if (program == nullptr || program[0] == '\0') return "";
    if (std::strchr(program, '/') != nullptr) return IsExecutableFile(program) ? program : "";
    std::string path;
    if (!Platform_GetEnv("PATH", &path)) return "";
    size_t start = 0;
    // The bound includes size() so that an empty last entry is still tried. Empty entries mean the
    // current folder: "/bin:" tries /bin and then ".".
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string candidate = (end > start ? path.substr(start, end - start) : ".") + "/" + program;
        if (IsExecutableFile(candidate.c_str())) return candidate;
        start = end + 1;
    }
    return "";
}

bool Process_IsInPath(const char* program) {
    return program != nullptr && std::strchr(program, '/') == nullptr && !Process_Find(program).empty();
}

// Program and arguments are joined before splitting, so a program path with blanks needs its own
// double quotes.
bool Shell_RunProgram(const char* program, const char* arguments, const char* folder, bool wait) {
    if (program == nullptr) return false;
    std::string line = program;
    line += " ";
    if (arguments != nullptr) line += arguments;
    return Process_Start(Shell_SplitCommandLine(line), folder, wait);
}

bool Shell_Open(const char* file, const char* parameters, const char* folder) {
    if (file == nullptr || file[0] == '\0') return false;
    if (IsExecutableFile(file)) {
        std::vector<std::string> argv = {file};
        if (parameters != nullptr) {
            for (std::string& part : Shell_SplitCommandLine(parameters)) argv.push_back(std::move(part));
        }
        return Process_Start(argv, folder, false);
    }
    // The parameters are not passed on here; the opener gets the file or URL alone.
    return Process_Start({"xdg-open", file}, folder, false);
}
