// Unpacking a zip archive into a folder of the save area.
#pragma once

#include <string>
#include <vector>

// Writes every entry of non-zero size of the archive (a path already resolved) to
// "<destination>/<entry name>" through the save-area rules, creating missing folders. Gives the
// number of entries of the archive (folders and refused entries included), 0 when it does not
// open ("Unable to open %s for decompression\n" on the debug console). Each entry's target path
// is added to `written` when one is given.
int Command_Unzip(const char* archivePath, const char* destination, std::vector<std::string>* written);
