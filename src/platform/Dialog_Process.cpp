#include "platform/Dialog_Process.h"

#include "platform/File_System.h"
#include "platform/Shell_Process.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// How often the main thread looks for a quit while a dialog is open.
constexpr int kDialogQuitLookMilliseconds = 20;
// More output than a dialog gives is not kept.
constexpr size_t kDialogOutputLimit = 1 << 20;

bool DialogProcess_OnMainThread() {
    return ::gettid() == ::getpid();
}

// Whether RUNNER_NO_DIALOGS turns dialogs off.
bool DialogProcess_TurnedOff() {
    std::string value;
    return Platform_GetEnv("RUNNER_NO_DIALOGS", &value) && !value.empty() && value != "0";
}

// Whether the runner was asked to quit: SDL's queue holds a quit event, which is left there for
// the main loop. Only the main thread looks (other threads always get false); the keyboard, mouse
// and touch events that came meanwhile are dropped, as a dialog's end clears the input anyway.
bool DialogProcess_QuitAsked() {
    if (!DialogProcess_OnMainThread() || SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

// The input as a file in memory, read from its start: the dialog reads it at its own pace, and
// a dialog that ends early cannot leave the runner writing into a closed pipe.
int DialogProcess_InputFile(const std::string& input) {
    const int file = ::memfd_create("dialog-input", MFD_CLOEXEC);
    if (file < 0) return -1;
    for (size_t written = 0; written < input.size();) {
        const ssize_t wrote = ::write(file, input.data() + written, input.size() - written);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            ::close(file);
            return -1;
        }
        written += size_t(wrote);
    }
    if (::lseek(file, 0, SEEK_SET) != 0) {
        ::close(file);
        return -1;
    }
    return file;
}

std::vector<char*> DialogProcess_Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

DialogProcessRun Dialog_RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment, const std::string& input) {
    DialogProcessRun run;
    if (DialogProcess_TurnedOff() || DialogProcess_QuitAsked()) return run;
    const std::string path = Process_Find(program.c_str());
    if (path.empty()) return run;
    // Everything the child needs is made before the fork: the runner has threads, and the child
    // of such a process may only make system calls until it starts the program.
    std::vector<std::string> argumentTexts = {program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
    variables.insert(variables.end(), environment.begin(), environment.end());
    const std::vector<char*> argv = DialogProcess_Pointers(argumentTexts);
    const std::vector<char*> envp = DialogProcess_Pointers(variables);
    const int in = DialogProcess_InputFile(input);
    if (in < 0) return run;
    int out[2];
    int report[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in);
        return run;
    }
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(in);
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    const pid_t runner = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // A group of its own, which the runner can end whole, and an end of its own when the
        // runner dies.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != runner) ::_exit(127);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::execve(path.c_str(), argv.data(), envp.data());
        const int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(in);
    ::close(out[1]);
    ::close(report[1]);
    if (child < 0) {
        ::close(out[0]);
        ::close(report[0]);
        return run;
    }
    ::setpgid(child, child); // the group exists whichever of the two runs first
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    run.started = got == 0;
    const bool look = DialogProcess_OnMainThread();
    while (run.started) {
        pollfd ready{out[0], POLLIN, 0};
        const int count = ::poll(&ready, 1, look ? kDialogQuitLookMilliseconds : -1);
        if (count < 0 && errno != EINTR) break;
        if (count > 0) {
            char block[4096];
            got = ::read(out[0], block, sizeof block);
            if (got == 0 || (got < 0 && errno != EINTR)) break;
            if (got > 0 && run.output.size() < kDialogOutputLimit)
                run.output.append(block, std::min(size_t(got), kDialogOutputLimit - run.output.size()));
        }
        if (look && DialogProcess_QuitAsked()) {
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL); // should its group not have been made
            run.ended = true;
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (run.started && !run.ended && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}
