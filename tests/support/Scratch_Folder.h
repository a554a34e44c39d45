// A fresh temporary folder, removed with everything in it when the object goes: as a function's
// static, the scratch folder of a whole process; as a local, of one test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class ScratchFolder {
public:
    // A folder named `prefix` and six random characters, in $TMPDIR when that names a folder by
    // its full path, else in /tmp. Where it cannot be made, that folder itself (never removed).
    explicit ScratchFolder(const std::string& prefix) {
        const char* shared = std::getenv("TMPDIR");
        std::string base = shared != nullptr && shared[0] == '/' ? shared : "/tmp";
        std::string pattern = base + "/" + prefix + "XXXXXX";
        made_ = ::mkdtemp(pattern.data()) != nullptr;
        path_ = made_ ? pattern : base;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (made_) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool made_ = false;
};
