// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_font_file && build/fuzz/fuzz/fuzz_font_file
// -max_total_time=300 fuzz/corpus/font_file (DejaVu Sans can join the seeds with
// -seed_inputs=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
//
// Feeds arbitrary bytes to the dynamic fonts as the content of a font file, at a size the first
// byte chooses, on the recording device with a small glyph texture. Every character of a few
// ranges is measured and drawn, so that glyph images are rendered into the cache: a bitmap larger
// than its cell, odd pixel modes or pitches, and cache reuse within one frame are all met.
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_TPage.h"
#include "gfx/device/recording/Recording_Device.h"
#include "resources/Font_FreeType.h"
#include "resources/Font_Main.h"
#include "resources/Resource_Files.h"
#include "resources/Resources_Hooks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const uint8_t* g_Data = nullptr;
size_t g_Size = 0;

bool ReadInput(const char*, std::vector<uint8_t>* data) {
    data->assign(g_Data, g_Data + g_Size);
    return true;
}

bool Start() {
    g_Display = SDisplayState{};
    if (!GR_D3D_Init(nullptr, 64, 64, 0, true)) return false;
    ResourcesHooks resources = Resources_Hooks();
    resources.readFile = ReadInput;
    Resources_SetHooks(resources);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started || size < 2) return 0;
    g_Data = data + 1;
    g_Size = size - 1;
    // Small textures give few cells, so glyphs are evicted within a frame.
    Font_SetDynamicTextureSize(data[0] & 0x80 ? 64 : 256);
    Font_Init(); // an empty table and a fresh library for every input
    const int32_t index = Font_Add("input.ttf", 4 + (data[0] & 0x3F), false, false, 32, 128);
    if (CFontVT* font = Font_Data(index)) {
        uint16_t text[97];
        for (uint16_t c = 0; c < 96; ++c) text[c] = uint16_t(32 + c);
        text[96] = 0;
        (void)font->TextWidth(text);
        font->DrawText(0, 0, text, 0xFFFFFF, 1);
        const uint16_t others[] = {0x25AF, 0x3A9, 0x4E00, 0xFFFD, 0};
        font->DrawTextTransformed(10, 10, others, 2, 2, 30, 0xFFFFFF, 1);
        (void)font->KerningPairs('V');
        GR_Batch_Flush();
        if (auto* device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device)) device->ClearRecord();
    }
    Font_DeleteAll();
    // The fonts freed their textures; the texture table's entries go too.
    GR_Texture_DeleteAll();
    return 0;
}
