// The texture pages of the real game file as the program decodes them (GR_PNG_ReadInto, the rows
// of 8-bit B, G, R, A the device takes), page by page:
// - DecodePage/<page>/0: the page as the game builder writes it (unfiltered rows, deflate level 9);
// - DecodePage/<page>/1: the same pixels encoded as the builder wrote them before (libpng's
//   adaptive row filters, deflate level 6), for comparison;
// - DecodePageIntoNewMemory/<page>: as the program does it, into a new block of the program's
//   own kind each time (mapped from the system from a megabyte on: its first touch is part of
//   the cost), then given back.
// The game file is the one embedded in the program, read through the program's own loading (the
// game harness, headless). Reported per page decode, with the page's PNG size.
#include "game/Game_Harness.h"

#include "gamefile/Game_Data.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/device/Pixel_Block.h"
#include "load/Game_Load.h"

#include <benchmark/benchmark.h>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Page {
    std::vector<uint8_t> built;    // as stored in the game file
    std::vector<uint8_t> adaptive; // the same pixels with adaptive filters at level 6
    int32_t width = 0, height = 0;
};

void Append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// B, G, R, A rows back to an RGBA PNG with libpng's default (adaptive) filtering at level 6.
std::vector<uint8_t> EncodeAdaptive(const std::vector<uint8_t>& bgra, int32_t width, int32_t height) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(width) * 4u);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = &bgra[size_t(y) * row.size()];
        for (size_t x = 0; x < row.size(); x += 4) {
            row[x] = from[x + 2];
            row[x + 1] = from[x + 1];
            row[x + 2] = from[x];
            row[x + 3] = from[x + 3];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The length of the PNG file at the start of `data` (its chunks up to IEND); `size` when cut short.
size_t PngLength(const uint8_t* data, size_t size) {
    size_t at = 8;
    while (at + 12 <= size) {
        const size_t length =
            size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 | data[at + 3];
        const bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += 12 + length;
        if (end) return std::min(at, size);
    }
    return size;
}

// The game's pages, read once.
const std::vector<Page>& Pages() {
    static std::vector<Page> pages = [] {
        std::vector<Page> read;
        GameHarness game;
        if (!game.Start()) return read;
        const GameData& data = Game_Data();
        for (const TexturePageRecord& record : data.pages) {
            Page page;
            const uint8_t* at = data.image + record.data;
            page.built.assign(at, at + PngLength(at, record.limit));
            SDecodedImage image;
            if (!GR_DecodePNG(page.built.data(), page.built.size(), &image)) continue;
            page.width = image.width;
            page.height = image.height;
            page.adaptive = EncodeAdaptive(image.bgra, image.width, image.height);
            read.push_back(std::move(page));
        }
        return read;
    }();
    return pages;
}

// The page the benchmark's first argument names; null (the run skipped) when there is none.
const Page* PageOf(benchmark::State& state) {
    const std::vector<Page>& pages = Pages();
    if (size_t(state.range(0)) < pages.size()) return &pages[size_t(state.range(0))];
    state.SkipWithError("the game has no such page");
    return nullptr;
}

void BM_DecodePage(benchmark::State& state) {
    const Page* found = PageOf(state);
    if (!found) return;
    const Page& page = *found;
    const std::vector<uint8_t>& file = state.range(1) == 0 ? page.built : page.adaptive;
    std::vector<uint8_t> rows(size_t(page.width) * size_t(page.height) * 4u);
    for (auto _ : state) {
        if (!GR_PNG_ReadInto(file.data(), file.size(), page.width, page.height, rows.data(), size_t(page.width) * 4u)) {
            state.SkipWithError("the page did not decode");
            return;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["png_KB"] = double(file.size()) / 1024.0;
    state.SetLabel(std::to_string(page.width) + "x" + std::to_string(page.height) +
                   (state.range(1) == 0 ? " as built" : " adaptive, level 6"));
}
BENCHMARK(BM_DecodePage)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_DecodePageIntoNewMemory(benchmark::State& state) {
    const Page* found = PageOf(state);
    if (!found) return;
    const Page& page = *found;
    const size_t bytes = size_t(page.width) * size_t(page.height) * 4u;
    for (auto _ : state) {
        gfx::PixelBlock block;
        uint8_t* bits = block.Allocate(bytes);
        if (!bits) {
            state.SkipWithError("no memory");
            return;
        }
        if (!GR_PNG_ReadInto(page.built.data(), page.built.size(), page.width, page.height, bits,
                             size_t(page.width) * 4u)) {
            state.SkipWithError("the page did not decode");
            return;
        }
    }
    state.SetLabel(std::to_string(page.width) + "x" + std::to_string(page.height));
}
BENCHMARK(BM_DecodePageIntoNewMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
