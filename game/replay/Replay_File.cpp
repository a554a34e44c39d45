/*
 * Converts a run between lists of numbers and replay bytes, and moves those bytes to and from the
 * save area. Going out, ReplayFile_Build makes the bytes that ReplayFile_Save writes. Coming in,
 * ReplayFile_Load passes the raw file to ReplayFile_Parse, and a refusal travels back as text in
 * `problem`. Both directions apply the same size limit.
 */
#include "replay/Replay_File.h"

#include "core/Memory_Manager.h"
#include "platform/File_SaveArea.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace game {

uint8_t ReplayFile_Byte(double value) {
    if (!std::isfinite(value)) return 0;
    const double truncated = std::trunc(value);
    // Wider than 32 bits wraps as the 32-bit integer would; only the low byte is kept.
    const int64_t whole = truncated >= 9.2e18 || truncated <= -9.2e18 ? 0 : static_cast<int64_t>(truncated);
    return static_cast<uint8_t>(static_cast<uint32_t>(whole) & 0xFF);
}

double ReplayFile_Seed(const uint8_t bytes[4]) {
    return bytes[0] + 256.0 * bytes[1] + bytes[2] + 65536.0 + 16777216.0 * bytes[3];
}

std::vector<uint8_t> ReplayFile_Build(const std::vector<double>& header, const std::vector<double>& inputs) {
    // Sized up front, so a short header is padded and a long one cut, and inputs start at offset
    // 61. Two frames give 61 + 2 + 2 = 65 bytes.
    std::vector<uint8_t> bytes(kReplayHeaderSize, 0);
    for (size_t i = 0; i < bytes.size() && i < header.size(); ++i) bytes[i] = ReplayFile_Byte(header[i]);
    for (double input : inputs) bytes.push_back(ReplayFile_Byte(input));
    bytes.push_back(0);
    bytes.push_back(kReplayEndMarker);
    return bytes;
}

ReplayFile_Read ReplayFile_Parse(const uint8_t* bytes, size_t size) {
    ReplayFile_Read read;
    if (bytes == nullptr || size < static_cast<size_t>(kReplayHeaderSize)) {
        read.problem = "the file is shorter than a replay header";
        return read;
    }
    if (size > static_cast<size_t>(kReplayMostBytes)) {
        read.problem = "the file is longer than any replay";
        return read;
    }
    read.contents.header.assign(bytes, bytes + kReplayHeaderSize);
    read.contents.inputs.assign(bytes + kReplayHeaderSize, bytes + size);
    // Only bytes after the header are searched, since a header value may itself be 255. The
    // contents stay filled on failure, so callers must test `problem`.
    if (std::find(read.contents.inputs.begin(), read.contents.inputs.end(), kReplayEndMarker) ==
        read.contents.inputs.end()) {
        read.problem = "the file has no end marker";
    }
    return read;
}

ReplayFile_Read ReplayFile_Load(const char* name) {
    ReplayFile_Read read;
    const std::string path = LoadSave_ResolveExisting(name != nullptr ? name : "");
    // A file too long to be a replay is not read at all.
    std::error_code error;
    // On failure file_size reports through `error` and returns the largest value, hence the error
    // test before the comparison.
    const uintmax_t length = path.empty() ? 0 : std::filesystem::file_size(path, error);
    if (!error && length > static_cast<uintmax_t>(kReplayMostBytes)) {
        read.problem = "the file is longer than any replay";
        return read;
    }
    int size = 0;
    void* data = path.empty() ? nullptr : LoadSave_ReadFile(path.c_str(), &size);
    if (data == nullptr) {
        read.problem = "the file cannot be opened";
        return read;
    }
    // A negative size becomes 0, which is refused as too short. Parsing copies the bytes, so the
    // buffer can be freed right after.
    read = ReplayFile_Parse(static_cast<const uint8_t*>(data), static_cast<size_t>(std::max(size, 0)));
    MemoryManager::Free(data);
    return read;
}

bool ReplayFile_Save(const char* name, const std::vector<uint8_t>& bytes) {
    // The limit, 5184063 bytes, also keeps the cast to int in range.
    if (bytes.size() > static_cast<size_t>(kReplayMostBytes)) return false;
    return LoadSave_WriteSaveFile(name != nullptr ? name : "", bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace game
