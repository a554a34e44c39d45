/*
 * Derives the debug file's name from the game file's, records in GameData where three of that
 * file's chunks lie, and answers name lookups from those records. The lookup works on the image
 * and ranges that DebugFile_Load stores, so the load has to come first.
 */
#include "gamefile/Game_DebugFile.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "gamefile/Chunk_Readers.h"

#include <cstring>

namespace {

size_t LastDebugFileSeparator(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash != std::string::npos ? slash : name.rfind('\\');
}

} // namespace

std::string Game_DebugFileName(const std::string& game_file_name) {
    size_t separator = LastDebugFileSeparator(game_file_name);
    size_t dot = game_file_name.rfind('.');
    // A dot before the separator belongs to a folder: in "a.b/game" the dot is at 1 and the
    // separator at 3, so the suffix is appended.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return game_file_name + ".zodebug";
    }
    return game_file_name.substr(0, dot) + ".zodebug";
}

// Takes ownership of `image` on both paths: a refused image is freed here, an accepted one stays
// in `data`.
bool DebugFile_Load(GameData& data, uint8_t* image, size_t size) {
    std::string error;
    if (!Game_CheckContainer(image, size, &error)) {
        MEM_FREE(image);
        return false;
    }
    // The earlier image is released only after the new one has passed its check, so a refused file
    // leaves the current debug data in place.
    MEM_FREE(data.debug_image);
    data.debug_image = image;
    data.debug_size = size;
    GameImage debug(image, size);
    uint64_t at = 8;
    while (debug.Contains(at, 8)) {
        ChunkRange chunk;
        std::memcpy(chunk.tag, image + at, 4);
        debug.U32(at + 4, &chunk.length);
        // A chunk that runs past the image ends the walk; the ranges found before it stay and the
        // load still succeeds.
        if (!debug.Contains(at + 8, chunk.length)) break;
        chunk.offset = static_cast<uint32_t>(at + 8);
        g_StartupConsole->Output("Process Chunk: %s   %d\n", chunk.tag, static_cast<int>(chunk.length));
        // Each chunk's body after its first word is what the debugger's readers use.
        if (chunk.length >= 4) {
            ChunkRange body = chunk;
            body.offset += 4;
            body.length -= 4;
            if (std::memcmp(chunk.tag, "DBGI", 4) == 0) data.debug_info = body;
            if (std::memcmp(chunk.tag, "SCPT", 4) == 0) data.debug_scripts = body;
            if (std::memcmp(chunk.tag, "INST", 4) == 0) {
                data.debug_instances = body;
                debug.U32(chunk.offset, &data.debug_instance_count);
            }
        }
        at += 8ull + chunk.length;
    }
    return true;
}

const char* DebugFile_InstanceName(const GameData& data, uint32_t k) {
    if (data.debug_image == nullptr || k >= data.debug_instance_count) return nullptr;
    // The count comes from the file, so the slot is also checked against the body: with length 8,
    // k = 1 needs bytes 4 to 7 and fits, while k = 2 gives null.
    const uint64_t slot = 4ull * k;
    if (slot + 4 > data.debug_instances.length) return nullptr;
    const GameImage debug(data.debug_image, data.debug_size);
    uint32_t at = 0;
    const char* name = nullptr;
    if (!debug.U32(data.debug_instances.offset + slot, &at) || at == 0 || !debug.Text(at, &name)) return nullptr;
    return name;
}
