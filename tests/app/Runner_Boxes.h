// For the tests that meet the runner's message boxes on an X server of their own: a runner started
// in the background, which the test signals and waits for within a bound it states, and the X
// server's top-level windows, found by their titles as they are mapped (the Xlib calls stay in
// Runner_Boxes.cpp, out of the unity batches).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace runner_boxes {

// The runner started in `folder` with `arguments` and the `environment` changes (as
// runner_process::ChangedEnvironment takes them), its standard output and error going to the
// file `console` in the folder. Whatever happens, it is killed by its alarm after two minutes, and
// killed and reaped when the object goes.
class BackgroundRunner {
public:
    BackgroundRunner(const std::string& runner, const std::string& folder, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment, const std::string& console);
    ~BackgroundRunner();
    BackgroundRunner(const BackgroundRunner&) = delete;
    BackgroundRunner& operator=(const BackgroundRunner&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int signal) const;
    // Waits at most `milliseconds` for the runner to end: true when it has, its exit code (or the
    // signal that ended it) then kept.
    bool WaitForExit(int milliseconds);
    bool Exited() const { return exited_; }
    int ExitCode() const { return exitCode_; }     // -1 unless it exited
    int ExitSignal() const { return exitSignal_; } // 0 unless a signal ended it
    // Readable once the runner has ended (for waits on more than one thing).
    int EndDescriptor() const { return pidfd_; }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    int exitSignal_ = 0;
};

// A connection to an X server that watches its top-level windows.
class XWindows {
public:
    explicit XWindows(const std::string& display);
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool Connected() const { return display_ != nullptr; }
    // Waits at most `milliseconds` for a mapped top-level window titled `title`, or until
    // `stopDescriptor` (-1: none) becomes readable: the window, or 0.
    unsigned long WaitForWindow(const std::string& title, int milliseconds, int stopDescriptor = -1);
    // Waits at most `milliseconds` until no mapped top-level window is titled `title`.
    bool WaitUntilGone(const std::string& title, int milliseconds);
    // The mapped top-level windows not titled `title`.
    std::vector<unsigned long> OtherWindows(const std::string& title);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void Close(unsigned long window);

private:
    // The mapped top-level windows and their titles; every one of them reports its property changes.
    std::vector<std::pair<unsigned long, std::string>> Mapped();
    // Waits at most `milliseconds` for an event or for `stopDescriptor`; false when it stopped.
    bool WaitForEvent(int milliseconds, int stopDescriptor);

    void* display_ = nullptr;
    void* previousErrorHandler_ = nullptr;
};

} // namespace runner_boxes
