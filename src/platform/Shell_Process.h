// Starting other programs: execute_program, execute_shell, action_webpage and url_open.
//
// Programs start with fork and exec, never through a shell, so the texts of a script reach the
// program as its arguments and nothing else. A started program is not a child the runner must
// reap: unless the caller waits for it, it is handed to the system (started through an
// intermediate process that ends at once). Whether exec succeeded is known before the call
// returns (through a pipe that exec closes).
#pragma once

#include <string>
#include <vector>

// Splits a command line into arguments the way Windows programs read theirs: blanks separate,
// double quotes group (and are dropped), a backslash before a double quote keeps the quote.
std::vector<std::string> Shell_SplitCommandLine(const std::string& line);

// Starts argv[0] (searched in PATH) with the arguments, in `folder` when one is given. With
// `wait`, polls every 50 ms, pumping the window messages between polls, until the program ends,
// and stores its exit code (-1 when it did not exit normally). False when it could not start.
bool Process_Start(const std::vector<std::string>& argv, const char* folder, bool wait, int* exitCode = nullptr);

// The path of a program: itself when it names a folder and may be run, else the first match in
// PATH; "" when there is none.
std::string Process_Find(const char* program);
// Whether a program of that name is found in PATH.
bool Process_IsInPath(const char* program);

// The command line "program arguments" started in `folder` (the current folder when null or
// empty). False for a null program or when it could not start.
bool Shell_RunProgram(const char* program, const char* arguments, const char* folder, bool wait);
// Opens a file, folder or URL the way the desktop opens it (xdg-open); a plain file that may be
// executed is started itself with the parameters. True when the opener started.
bool Shell_Open(const char* file, const char* parameters, const char* folder);
