/*
 * Writes a file by creating a temporary file beside the target, filling it from a piece source,
 * syncing and closing it, and then renaming it over the target. File_WriteReplacing turns one
 * buffer into a source that yields it once. If any step fails, the temporary file is unlinked and
 * the write returns false. The temporary name joins the process id with a serial counter that all
 * threads share, so two writers in one process, or in two processes, never pick the same name.
 */
#include "platform/File_Replace.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<unsigned> s_serial{0};

// A name beside the target that no other writer (thread or process) picks at the same time.
std::string TemporaryNameFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // For "/s/a.ini" with pid 42 and serial 0 this gives "/s/.a.ini.42.0.tmp"; a name without a
    // slash gives ".a.ini.42.0.tmp" in the current folder.
    return folder + "." + base + "." + std::to_string(static_cast<long>(getpid())) + "." +
           std::to_string(s_serial.fetch_add(1)) + ".tmp";
}

bool WriteAll(int descriptor, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was written; an
        // interrupted call is retried.
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool File_WriteReplacingPieces(const char* path, const FilePieceSource& next) {
    if (path == nullptr || path[0] == '\0' || !next) return false;
    const std::string target = path;
    std::string temporary;
    int descriptor = -1;
    // A leftover of an earlier run may hold the name: take the next one.
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        temporary = TemporaryNameFor(target);
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Any error other than an existing name, such as a missing folder, ends the write at once;
        // after 16 taken names the write fails at 499.
        if (descriptor < 0 && errno != EEXIST) return false;
    }
    if (descriptor < 0) return false;
    // A file that is replaced keeps its permissions.
    struct stat old {};
    // The permission bits are copied only from an existing regular file. A new file keeps 0666
    // less the umask.
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(descriptor, old.st_mode & 07777);
    bool written = true;
    for (;;) {
        std::span<const unsigned char> piece;
        if (!next(&piece)) {
            written = false;
            break;
        }
        if (piece.empty()) break;
        if (!WriteAll(descriptor, piece.data(), piece.size())) {
            written = false;
            break;
        }
    }
    // The bytes must be on the disk before the name points at them.
    written = ::fsync(descriptor) == 0 && written;
    // close is evaluated before `written`, so the descriptor is closed after a failed write too.
    written = ::close(descriptor) == 0 && written;
    // The temporary file lies in the target's folder, so the rename replaces the target in one
    // step.
    if (written && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

bool File_WriteReplacing(const char* path, const void* bytes, size_t size) {
    if (bytes == nullptr && size > 0) return false;
    bool given = false;
    return File_WriteReplacingPieces(path, [&](std::span<const unsigned char>* piece) {
        *piece = given || size == 0 ? std::span<const unsigned char>()
                                    : std::span<const unsigned char>(static_cast<const unsigned char*>(bytes), size);
        given = true;
        return true;
    });
}
