/*
 * Runs a program as a child process and watches an X server's top-level windows, each wait bounded
 * by a deadline on the steady clock. The process side turns the child's end into a readable
 * descriptor, which a caller can hand to the window side, so that waiting for a window also stops
 * when the program ends. The window waits take a snapshot of the mapped windows, then sleep until
 * an event arrives and take another; events serve only as wake-ups and their contents are dropped.
 * The constructor and each snapshot select the events that later sleeps depend on.
 */
#include "Runner_Boxes.h"

#include "Runner_Process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace runner_boxes {

namespace {

constexpr unsigned kBackgroundRunnerAlarmSeconds = 120;

Display* X(void* display) {
    return static_cast<Display*>(display);
}

int RemainingMilliseconds(std::chrono::steady_clock::time_point deadline) {
    // Clamped at 0 because poll takes a negative timeout as no limit. The cast drops fractions, so
    // 0.9 ms left already counts as expired.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// The window's title: its _NET_WM_NAME, else its WM_NAME.
std::string WindowTitle(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::string title;
    // The length is in 32-bit units, so at most 4096 bytes of the title are read.
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &value) ==
            Success &&
        value != nullptr && type == utf8 && format == 8)
        title.assign(reinterpret_cast<const char*>(value), count);
    if (value != nullptr) XFree(value);
    if (!title.empty()) return title;
    char* plain = nullptr;
    if (XFetchName(display, window, &plain) != 0 && plain != nullptr) {
        title = plain;
        XFree(plain);
    }
    return title;
}

// Windows that go away while they are looked at give errors, which are not fatal here.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

BackgroundRunner::BackgroundRunner(const std::string& runner, const std::string& folder,
                                   const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment, const std::string& console) {
    // The vectors hold borrowed pointers: the strings behind them, `variables` included, must live
    // until execve.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(runner.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> variables = runner_process::ChangedEnvironment(environment);
    std::vector<char*> envp;
    for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    const std::string consolePath = folder + "/" + console;
    // Made before the fork: the child of a process with threads only makes system calls.
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit skips the exit handlers and stdio buffers copied from the parent. A failure here
        // shows as exit code 127, since Started() only tells that the fork worked.
        if (out < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        // A pending alarm outlives execve, so the limit holds even if the test process dies before
        // its destructor runs.
        alarm(kBackgroundRunnerAlarmSeconds);
        execve(runner.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The child is not reaped yet, so its pid cannot have passed to another process. If the call
    // fails the descriptor stays -1 and WaitForExit answers false at once.
    if (pid_ > 0) pidfd_ = int(syscall(SYS_pidfd_open, pid_, 0));
}

BackgroundRunner::~BackgroundRunner() {
    // Once exited_ is set the child has been reaped and its pid may be reused, so it must not be
    // signalled.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) close(pidfd_);
}

void BackgroundRunner::Signal(int signal) const {
    if (pid_ > 0 && !exited_) kill(pid_, signal);
}

bool BackgroundRunner::WaitForExit(int milliseconds) {
    if (exited_) return true;
    if (pid_ <= 0 || pidfd_ < 0) return false;
    pollfd ended{pidfd_, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int ready;
    do {
        // An interrupted poll resumes with only the time left: cut short after 300 of 1000 ms, it
        // waits at most 700 more.
        ready = poll(&ended, 1, RemainingMilliseconds(deadline));
    } while (ready < 0 && errno == EINTR);
    int status = 0;
    if (ready <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exited_ = true;
    if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) exitSignal_ = WTERMSIG(status);
    return true;
}

XWindows::XWindows(const std::string& display) {
    // The handler is process-wide, so the former one is kept for the destructor to put back.
    previousErrorHandler_ = reinterpret_cast<void*>(XSetErrorHandler(IgnoreXError));
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) return;
    // Reports top-level windows being created, mapped, unmapped or destroyed. The XSync makes sure
    // the server has taken the request before the constructor returns.
    XSelectInput(X(display_), DefaultRootWindow(X(display_)), SubstructureNotifyMask);
    XSync(X(display_), False);
}

XWindows::~XWindows() {
    // Closed before the handler is restored, so late errors still meet the ignoring one.
    if (display_ != nullptr) XCloseDisplay(X(display_));
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousErrorHandler_));
}

std::vector<std::pair<unsigned long, std::string>> XWindows::Mapped() {
    std::vector<std::pair<unsigned long, std::string>> found;
    if (display_ == nullptr) return found;
    Display* display = X(display_);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return found;
    for (unsigned int i = 0; i < count; ++i) {
        // Selected before the title is read: a title set after the reading then raises an event,
        // where the opposite order could miss it.
        XSelectInput(display, children[i], PropertyChangeMask);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        found.emplace_back(children[i], WindowTitle(display, children[i]));
    }
    if (children != nullptr) XFree(children);
    XSync(display, False);
    return found;
}

bool XWindows::WaitForEvent(int milliseconds, int stopDescriptor) {
    Display* display = X(display_);
    // Events already in Xlib's queue no longer make the socket readable, so poll could sleep
    // through them.
    if (XPending(display) == 0) {
        pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {stopDescriptor, POLLIN, 0}};
        const int count = poll(ready, stopDescriptor >= 0 ? 2 : 1, milliseconds);
        // The stop descriptor wins over events that are ready too. A timeout returns true, leaving
        // the caller's deadline to end the loop.
        if (count > 0 && stopDescriptor >= 0 && (ready[1].revents & POLLIN) != 0) return false;
    }
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
    return true;
}

unsigned long XWindows::WaitForWindow(const std::string& title, int milliseconds, int stopDescriptor) {
    if (display_ == nullptr) return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Looks before checking the time, so even 0 milliseconds gives one look.
        for (const auto& [window, name] : Mapped())
            if (name == title) return window;
        const int left = RemainingMilliseconds(deadline);
        if (left == 0 || !WaitForEvent(left, stopDescriptor)) return 0;
    }
}

bool XWindows::WaitUntilGone(const std::string& title, int milliseconds) {
    if (display_ == nullptr) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        bool shown = false;
        for (const auto& [window, name] : Mapped()) shown = shown || name == title;
        if (!shown) return true;
        const int left = RemainingMilliseconds(deadline);
        if (left == 0) return false;
        WaitForEvent(left, -1);
    }
}

// Also empty without a connection, so check Connected() before reading it as no other windows.
std::vector<unsigned long> XWindows::OtherWindows(const std::string& title) {
    std::vector<unsigned long> others;
    for (const auto& [window, name] : Mapped())
        if (name != title) others.push_back(window);
    return others;
}

void XWindows::Close(unsigned long window) {
    if (display_ == nullptr) return;
    Display* display = X(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window. The flush sends
    // it now, but nothing here waits for the window to close; WaitUntilGone does.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace runner_boxes
