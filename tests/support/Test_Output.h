// Where a test leaves a file for a developer to look at (a drawing that does not match its golden
// image, a dump of what it read): test-output/ in the build folder, whichever folder the test
// executable runs in, so that a test run from the source tree leaves nothing there.
#pragma once

#include <filesystem>
#include <string>

// <build folder>/test-output/<name>, with its folder made.
std::filesystem::path TestOutput_Path(const std::string& name);
