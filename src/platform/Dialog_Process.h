// Dialog programs: every dialog of the desktop runs as a process of its own (zenity, or the
// runner started once more to show one SDL message box, Dialog_Box.h), never inside the runner's
// own loop, so that the runner can always end while one is open.
//
// The dialog's process leads a process group of its own. On the main thread the wait for it
// looks at the window's events as it goes: a quit asked meanwhile (SIGTERM or SIGINT, which SDL
// turns into a quit event, or the window system closing the game) ends the group at once, and
// the quit stays queued for the main loop, which then ends the game. The group also ends when
// the runner dies (the dialog's process is told by the kernel, and takes its own children with
// it), so no dialog outlives the game that opened it.
#pragma once

#include <string>
#include <vector>

struct DialogProcessRun {
    bool started = false; // false: nothing was started (see Dialog_RunProcess)
    bool ended = false;   // the runner was asked to quit and ended the dialog
    int exitCode = -1;    // when it exited by itself
    std::string output;   // its standard output
};

// Runs `program` (a path, or a name searched in PATH) with `arguments`, the `environment`
// entries ("NAME=value") added to the runner's, and `input` on its standard input, and waits for
// it. Nothing is started when dialogs are turned off (RUNNER_NO_DIALOGS set to anything but 0 or
// empty: unattended runs such as tests), when a quit is already asked, or when the program cannot
// be started.
DialogProcessRun Dialog_RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment, const std::string& input);
