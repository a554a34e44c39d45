// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_vector_data && build/fuzz/fuzz/fuzz_vector_data
// fuzz/corpus/vector_data -max_total_time=600
//
// Feeds arbitrary bytes to the vector data reader in both its forms. Bit 0 of the first byte
// chooses the form: clear, the rest is a vector sprite file's content (".zos"); set, the rest is
// the kind data of a kind-1 "SPRT" record (vector version, page-entry list, vector data), placed
// after a fixed record header in a chunk whose page entries resolve to any 22 bytes of it (bit 1
// chooses version-2 mode). Every sprite that loads is then drawn (every frame, plain, anti-aliased
// and tiled, with its clips), its shapes tested and drawn through draw_shape with clips, and its
// masks used, on the recording device: an index or count the reader let through unchecked shows
// up as a read outside an array.
//
// The seeds are written by tools/gamefile's vector_fuzz_seeds (fuzz/corpus/vector_data).
#include "Fuzz_PageEntries.h"
#include "Fuzz_Quiet.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "gfx/device/recording/Recording_Device.h"
#include "resources/Sprite_Load.h"
#include "resources/Sprite_Main.h"
#include "support/Chunk_Input_Fixture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool Setup() {
    Fuzz_QuietConsoles();
    // Keep each run small: bitmaps and masks past this many pixels are refused.
    Image_SetMaxPixels(1 << 16);
    GR_D3D_Init(nullptr, 64, 64, 0, true);
    GR_SetViewport(0, 0, 64, 64);
    GR_SetViewProjection(0, 0, 64, 64, 0);
    return true;
}

void Put32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(uint8_t(value >> shift));
}

// A chunk of one kind-1 record whose kind data is `kind_data`.
std::vector<uint8_t> RecordChunk(const uint8_t* kind_data, size_t size, bool version2) {
    std::vector<uint8_t> chunk;
    Put32(&chunk, 1); // one record
    Put32(&chunk, 8); // at offset 8
    // Name (none), 32 x 24, box, transparent, smooth, preload, bbox mode, precise, origin 4, 3.
    for (uint32_t word : {0u, 32u, 24u, 0u, 31u, 23u, 0u, 1u, 0u, 1u, 0u, 1u, 4u, 3u}) Put32(&chunk, word);
    Put32(&chunk, 0xFFFFFFFFu); // extended layout
    Put32(&chunk, 1);           // layout version
    Put32(&chunk, 1);           // kind 1
    if (version2) {
        Put32(&chunk, 0x41F00000u); // speed 30.0
        Put32(&chunk, 0);
    }
    chunk.insert(chunk.end(), kind_data, kind_data + size);
    return chunk;
}

void Exercise(CSprite* sprite) {
    const Vector_DrawOptions plain{}, smooth{true, 0.5f, false}, shaded{true, 1.0f, true};
    const int32_t frames = std::min(sprite->frame_count, 6);
    for (int32_t frame = -1; frame <= frames; ++frame) {
        sprite->DrawVector(frame, 1, 2, 20, 20, 1.5f, -0.5f, 30, 0xFFFFFF, 1, plain);
        sprite->DrawVector(frame, 0, 0, 5, 5, 2, 2, 0, 0x80FF40, 0.5f, smooth);
        sprite->DrawVector(frame, 0, 0, 5, 5, 1, 1, 0, 0xFFFFFF, 1, shaded);
    }
    sprite->DrawVectorTiled(0, 3, 4, -1, 1, true, true, 0, 0, 40, 40, 0xFFFFFF, 1, plain);
    const size_t items = std::min<size_t>(sprite->vector_items.size(), 8);
    sprite->DrawShape(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, plain);
    for (size_t i = 0; i < items; ++i) {
        const int32_t id = sprite->vector_items[i].id;
        (void)sprite->CollisionShape(id, 10, 10, 45, 1, 2, 12, 11);
        (void)sprite->CollisionShape(id, 0, 0, 0, -1, 1, -1, 1);
        sprite->DrawShape(id, int32_t(i), int32_t(i % 2) * 3, 8, 8, 1, 1, 10, 0xFFFFFF, 0x102030, 1, smooth);
    }
    sprite->DrawShape(-2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, plain);
    (void)sprite->DrawShapeString(0, "SCORE 10%", 1);
    sprite->DecodeMasks();
    (void)sprite->CollidePoint(0, nullptr, 0, 0, 1, 1, 0, 3, 3);
    (void)sprite->CollidePoint(-1, nullptr, 2, 2, 2, 1, 40, 5, 1);
    GR_Batch_Flush();
    if (auto* device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device)) device->ClearRecord();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size < 1) return 0;
    Sprite_Init();
    if ((data[0] & 1) == 0) {
        // An exact-size copy, so that any read past the input is a read past the allocation.
        const std::vector<uint8_t> file(data + 1, data + size);
        auto sprite = std::make_unique<CSprite>();
        if (sprite->LoadVector(file, 4, 3)) {
            sprite->kind = SPRITE_KIND_VECTOR;
            Exercise(sprite.get());
        }
    } else {
        const bool version2 = (data[0] & 2) != 0;
        std::vector<uint8_t> file = RecordChunk(data + 1, size - 1, version2);
        ChunkInput input = Chunk_InputOver(file, "SPRT", 0, file.size());
        input.version2 = version2;
        Fuzz_ListEveryPageEntry(file);
        std::string error;
        if (Sprite_Load(input, &error) && Sprite_Data(0) != nullptr) Exercise(Sprite_Data(0));
        GR_PageEntry_ClearTable();
    }
    Sprite_Shutdown();
    // The gradient and bitmap textures went with the sprite; their table entries go too.
    GR_Texture_FreeAll();
    return 0;
}
