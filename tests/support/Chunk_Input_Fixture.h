// Chunk inputs over the bytes of a test or fuzz image, for calling one reader directly.
#pragma once

#include "gamefile/Chunk_Input.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// The chunk `tag` whose body lies at `offset` (`length` bytes) of `image`. The header and
// option fields keep their defaults (set them on the result); no game data.
inline ChunkInput Chunk_InputOver(std::span<uint8_t> image, const char* tag, size_t offset, size_t length) {
    ChunkInput input;
    input.image = GameImage(image.data(), image.size());
    std::memcpy(input.chunk.tag, tag, 4);
    input.chunk.offset = static_cast<uint32_t>(offset);
    input.chunk.length = static_cast<uint32_t>(length);
    return input;
}
