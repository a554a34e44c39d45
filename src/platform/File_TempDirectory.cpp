/*
 * Gives the run one private folder: Init makes a fresh runner_XXXXXX folder with mkdtemp under an
 * absolute $TMPDIR or /tmp, Get returns its path ending in "/", and Delete removes it only when
 * mkdtemp made it, as s_ours records.
 */
#include "platform/File_TempDirectory.h"

#include "platform/File_System.h"

#include <cstdlib>
#include <vector>

namespace {

std::string s_folder;
bool s_ours = false;

std::string SharedTemporaryFolder() {
    std::string shared;
    if (!Platform_GetEnv("TMPDIR", &shared) || shared.empty() || shared[0] != '/') shared = "/tmp";
    // One trailing slash is dropped, so "/tmp/" gives "/tmp/runner_XXXXXX".
    if (shared.size() > 1 && shared.back() == '/') shared.pop_back();
    return shared;
}

} // namespace

void TempDirectory_Init() {
    TempDirectory_Delete();
    const std::string shared = SharedTemporaryFolder();
    std::string pattern = shared + "/runner_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) {
        s_folder = std::string(buffer.data()) + "/";
        s_ours = true;
    } else {
        s_folder = shared + "/";
        s_ours = false;
    }
}

const std::string& TempDirectory_Get() {
    return s_folder;
}

void TempDirectory_Delete() {
    if (s_ours) Directory_Delete(s_folder.c_str());
    s_ours = false;
    s_folder.clear();
}
