// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_sprite_chunk && build/fuzz/fuzz/fuzz_sprite_chunk
// -max_total_time=300
//
// Feeds arbitrary bytes to the "SPRT" chunk reader. The first byte chooses version-2 mode;
// the rest is both the game file image and the chunk body. Page entries resolve to any
// 22-byte range at an even offset of the image. Every sprite that loads then has its masks unpacked and
// each precise test run over a small area, so a mask whose size was not checked shows up as
// a read past the input. Kind-2 records build their skeletons (hidden texts, atlas and JSON
// readers) with page textures that only count.
#include "Fuzz_PageEntries.h"
#include "Fuzz_Quiet.h"

#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Load.h"
#include "resources/Sprite_Main.h"
#include "skeleton/Skeleton_Entries.h"
#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Platform.h"
#include "support/Chunk_Input_Fixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Page textures of kind-2 records that only count.
int32_t g_spriteChunkTextures = 1;
void SpriteChunkFuzz_CreateTexture(spine::AtlasPageEntry* page, const char*) {
    page->textureId = g_spriteChunkTextures++;
}
void SpriteChunkFuzz_FreeTexture(spine::AtlasPageEntry*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kind-2 records build their skeletons as the program builds them.
    static const bool ready = [] {
        ResourcesHooks resources = Resources_Hooks();
        resources.skeletons = Skeleton_SpriteHooks();
        Resources_SetHooks(resources);
        spine::SpinePlatform_SetTextureHooks({SpriteChunkFuzz_CreateTexture, SpriteChunkFuzz_FreeTexture});
        return true;
    }();
    (void)ready;
    // Readers report to the debug console; a run keeps it quiet.
    Fuzz_QuietConsoles();
    if (size < 1) return 0;
    // An exact-size copy, so that any read past the input is a read past the allocation.
    std::vector<uint8_t> file(data + 1, data + size);
    ChunkInput input = Chunk_InputOver(file, "SPRT", 0, file.size());
    input.version2 = (data[0] & 1) != 0;
    Fuzz_ListEveryPageEntry(file);

    Sprite_Init();
    std::string error;
    if (Sprite_Load(input, &error)) {
        const Sprite_Rect box{-4, -4, 20, 20};
        for (int32_t i = 0; i < Sprite_Count(); ++i) {
            CSprite* sprite = Sprite_Data(i);
            if (sprite == nullptr) continue;
            (void)Sprite_GetName(i);
            (void)sprite->GetTexture(-1);
            sprite->DecodeMasks();
            (void)sprite->CollidePoint(1, nullptr, 2, 3, 1.0f, 1.0f, 0.0f, 4, 5);
            (void)sprite->CollideRectangle(-1, box, 0, 0, 2.0f, 0.5f, 30.0f, Sprite_Rect{0, 0, 12, 12});
            (void)sprite->CollideEllipse(2, box, 0, 0, 1.0f, 1.0f, 0.0f, Sprite_Rect{-2, -2, 14, 9});
            (void)sprite->CollideLine(0, box, 0, 0, -1.0f, 1.0f, 200.0f, -3, 17, 15, -2);
            (void)sprite->CollideSprites(0, box, 0, 0, 1.0f, 1.0f, 0.0f, sprite, 1, box, 3, 1, 1.0f, 1.0f, 0.0f);
            (void)sprite->CollideSprites(0, box, 0, 0, 1.5f, -1.0f, 0.0f, sprite, 1, box, 3, 1, 1.0f, 1.0f, 45.0f);
            sprite->SetBBoxMode(sprite->bbox_mode == 1 ? 0 : 1);
        }
        if (Sprite_Count() > 0) Sprite_Delete(0);
        (void)Sprite_Duplicate(Sprite_Count() - 1);
    }
    Sprite_Shutdown();
    GR_PageEntry_ClearTable();
    return 0;
}
