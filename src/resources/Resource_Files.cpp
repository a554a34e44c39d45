/*
 * Reads a whole named file into a byte vector, through the readFile hook when one is installed and
 * straight from disk otherwise.
 */
#include "resources/Resource_Files.h"

#include "resources/Resources_Hooks.h"
#include <cstdio>

namespace {

// Files larger than this are not read for a resource.
constexpr long kMaxResourceFile = 512L * 1024 * 1024;

bool ReadPath(const char* name, std::vector<uint8_t>* data) {
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return false;
    bool read = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0 && size <= kMaxResourceFile && std::fseek(file, 0, SEEK_SET) == 0) {
            data->resize(size_t(size));
            // An empty file counts as read, since 0 bytes equal 0. A short read fails but leaves
            // the resized buffer, so go by the return value.
            read = std::fread(data->data(), 1, data->size(), file) == data->size();
        }
    }
    std::fclose(file);
    return read;
}

} // namespace

bool Resource_ReadFile(const char* name, std::vector<uint8_t>* data) {
    data->clear();
    if (!name || !*name) return false;
    const auto readFile = Resources_Hooks().readFile;
    return readFile != nullptr ? readFile(name, data) : ReadPath(name, data);
}
