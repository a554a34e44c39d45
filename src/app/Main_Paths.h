// Paths the main program hands out: the executable's own path, the folder of the game file
// and the save area of the running game.
#pragma once

#include <string>

// The running executable's path (UTF-8), or "" when it cannot be read.
std::string Main_GetExecutablePath();
// The folder part of `path`, up to and including its last "/" (or "\" when there is no "/"),
// written with "/"; "./" when the path has no separator.
std::string Main_GetGameDirectory(const std::string& path);
// `path` made absolute against the current folder, without requiring it to exist.
std::string Main_AbsolutePath(const std::string& path);
// The save area of a game: $XDG_DATA_HOME/<game>/, else $HOME/.local/share/<game>/; "" when
// the game's name is no plain folder name or neither variable gives a folder.
std::string Main_SaveAreaFor(const char* gameName);
// The running game's save area, computed once per game and logged as "SavePrePend = %s".
std::string Main_GetSavePrefix();
