// The start-up's side of the built-in families: registering them while the first chunk pass
// reads the game file's header, and the release-mode switch of the built-ins that have a
// checked and an unchecked form.
#pragma once

struct GameData;

// Registers every family in its order for the header just read (version-2 mode, format level);
// false when a registration failed (the first pass then fails the load).
bool Main_InitVTLFunctions(GameData& data);
// What the first chunk pass runs once it has read the header: the game's files (save area, high
// scores, achievements) are set up, the constants follow the game's mode, then the families
// are registered.
bool Main_RegisterForGame(GameData& data);
// Checked mode keeps the guarded grid accessors and vertex writers, release mode takes the
// unchecked ones.
void Main_ApplyReleaseModeToBuiltins(bool checked);
// Installs both for the running program, and the asynchronous result maps on the map table.
void Main_InstallBuiltins();
