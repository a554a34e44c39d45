// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_background_chunk &&
// build/fuzz/fuzz/fuzz_background_chunk -max_total_time=300
//
// Feeds arbitrary bytes to the "BGND" chunk reader. The first byte chooses version-2 mode (tile
// sets); the rest is both the game file image and the chunk body. Every background that loads
// then has its tile-frame table read whole, so that a table whose size was not checked shows up
// as a read past the input, and is copied and assigned.
#include "resources/Background_Main.h"
#include "support/Chunk_Input_Fixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    ChunkInput input = Chunk_InputOver(file, "BGND", 0, file.size());
    input.version2 = (data[0] & 1) != 0;
    std::string error;
    if (Background_LoadChunk(input, &error)) {
        for (int32_t i = 0; i < Background_Count(); ++i) {
            CBackground* background = Background_Data(i);
            if (!background) continue;
            (void)Background_GetName(i);
            const SBackgroundRecord& set = background->TileSet();
            // Every entry of the table, whose size was checked against the chunk (a count with no
            // frames per tile has no entries at all).
            uint64_t sum = 0;
            if (set.framesPerTile > 0)
                for (int32_t tile = 0; tile < set.tileCount; ++tile)
                    for (int32_t frame = 0; frame < set.framesPerTile; ++frame)
                        sum += background->TileFrame(tile, frame);
            sum += background->TileFrame(set.tileCount, 0) + background->TileFrame(0, set.framesPerTile);
            (void)sum;
            (void)background->GetTexture();
        }
        if (Background_Count() > 0) {
            (void)Background_Duplicate(0);
            (void)Background_Assign(Background_Count() - 1, 0);
            Background_Delete(0);
        }
    }
    Background_Shutdown();
    return 0;
}
