// The built-in families the runner registers while the game file's header is read (the
// InitVTLFunctions step of the first chunk pass), in their fixed order, and the release-mode
// switch of the built-ins that have a checked and an unchecked form.
#pragma once

struct GameData;

// Registers every family the runner has, in order; a name already taken is reported and
// nothing is registered (the table is emptied at the end of each pass).
void Main_InitVTLFunctions(GameData& data);
// Checked mode keeps the guarded grid accessors and vertex writers, release mode takes the
// unchecked ones.
void Main_ApplyReleaseModeToBuiltins(bool checked);
// Installs both for the running program, and the asynchronous result maps on the map table.
void Main_InstallBuiltins();
