// The folder of `temp_directory`. The shared temporary folder holds other programs' files, so
// the runner makes a folder of its own inside it ($TMPDIR, else /tmp) at start-up and hands that
// out; at shutdown it deletes that folder and nothing else.
#pragma once

#include <string>

// Makes the folder (a previous one of this run is deleted first); `temp_directory` reads it.
// When no folder can be made, the shared folder itself is handed out and nothing is deleted.
void TempDirectory_Init();
// The folder with a trailing "/" ("" before TempDirectory_Init).
const std::string& TempDirectory_Get();
// Deletes the folder the runner made, with everything in it.
void TempDirectory_Delete();
