// Writes the seed corpora of the image fuzz targets: small valid files of every colour type and
// layout the decoders take, so that fuzzing starts past the format checks.
//
//     image_fuzz_seeds <corpus folder>
// writes <folder>/image_png, image_jpeg, image_gif and bitmap_bmp.
#include "imageseeds/ImageSeeds_Encoders.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace image_encoders;

// A deterministic pattern of `count` bytes.
Bytes Pattern(size_t count, uint32_t seed) {
    Bytes bytes(count);
    // Unsigned arithmetic wraps, so a seed gives the same bytes in every build. The multiplier is
    // odd, so two different seeds never start from the same state.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The lowest bit of this kind of generator merely alternates, so the byte comes from bits
        // 16 to 23, which repeat far later.
        byte = uint8_t(state >> 16);
    }
    return bytes;
}

// EncodePNG and EncodeGIF return an empty vector when their library reports an error, so empty
// data counts as a failed encode and creates no file.
bool Write(const std::filesystem::path& folder, const std::string& name, const Bytes& data) {
    if (data.empty()) {
        std::fprintf(stderr, "could not encode %s\n", name.c_str());
        return false;
    }
    std::FILE* file = std::fopen((folder / name).c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose writes out what is still buffered and can fail itself; calling it first also closes
    // the file after a short write.
    return std::fclose(file) == 0 && written;
}

// Packed rows of a PNG: (width x channels x depth) bits per row, rounded up to whole bytes.
PNGImage Png(int width, int height, int colourType, int depth, bool interlaced, uint32_t seed) {
    const int channels = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_PALETTE ? 1
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA                                 ? 2
                         : colourType == PNG_COLOR_TYPE_RGB                                        ? 3
                                                                                                   : 4;
    // Five 1-bit grey pixels take (5 + 7) / 8 = 1 byte, five 16-bit RGBA pixels 40. EncodePNG
    // recovers the stride by dividing the buffer size by the height, so the buffer must hold
    // exactly `height` rows of this length.
    const size_t rowBytes = (size_t(width) * size_t(channels) * size_t(depth) + 7) / 8;
    PNGImage image{width, height, colourType, depth, interlaced, Pattern(rowBytes * size_t(height), seed), {}, {}};
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        const int entries = 1 << depth;
        for (int i = 0; i < entries; ++i)
            image.palette.push_back(png_color{uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5)});
        // Indices must stay inside the palette: every value a depth can hold is an entry.
    }
    return image;
}

bool WritePngSeeds(const std::filesystem::path& folder) {
    // One colour type with the bit depths PNG allows for it; a zero fills an unused slot and the
    // loop skips it.
    struct Kind {
        const char* name;
        int colourType;
        int depths[5];
    };
    const Kind kinds[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
        {"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16, 0, 0, 0}},
        {"rgb", PNG_COLOR_TYPE_RGB, {8, 16, 0, 0, 0}},
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, {8, 16, 0, 0, 0}},
        {"palette", PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8, 0}},
    };
    bool ok = true;
    uint32_t seed = 1;
    for (const Kind& kind : kinds) {
        for (int depth : kind.depths) {
            if (depth == 0) continue;
            for (bool interlaced : {false, true}) {
                // Five columns leave unused bits at the end of each row at depths below 8, and
                // three rows leave the third Adam7 pass empty, as it starts at row 4.
                PNGImage image = Png(5, 3, kind.colourType, depth, interlaced, seed++);
                std::string name = std::string(kind.name) + "_" + std::to_string(depth) + (interlaced ? "_adam7" : "");
                // Write stands left of && so that it runs even after an earlier failure: the other
                // seeds still get written, but the result stays false.
                ok = Write(folder, name + ".png", EncodePNG(image)) && ok;
                if (kind.colourType == PNG_COLOR_TYPE_PALETTE && !interlaced) {
                    // A transparency chunk shorter than the palette.
                    image.paletteAlpha = {0, 128};
                    // Palette entries past these two stay opaque. At depth 1 the palette has just
                    // two entries, so there the chunk covers it all.
                    ok = Write(folder, name + "_trns.png", EncodePNG(image)) && ok;
                }
            }
        }
    }
    // A wider image, so that filters and longer rows are met.
    ok = Write(folder, "rgba_wide.png", EncodePNG(Png(33, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 99))) && ok;
    return ok;
}

bool WriteJpegSeeds(const std::filesystem::path& folder) {
    bool ok = true;
    uint32_t seed = 100;
    for (int components : {1, 3, 4})
        for (bool progressive : {false, true})
            for (int size : {8, 17}) {
                const std::string name = "c" + std::to_string(components) + "_" + std::to_string(size) +
                                         (progressive ? "_progressive" : "") + ".jpg";
                // The images are 8 x 5 and 17 x 9: the first fits one 8 x 8 block, the second runs
                // one pixel past a block edge in both directions.
                ok = Write(folder, name,
                           EncodeJPEG(size, size / 2 + 1, components,
                                      Pattern(size_t(size) * size_t(size / 2 + 1) * size_t(components), seed++),
                                      progressive)) &&
                     ok;
            }
    return ok;
}

bool WriteGifSeeds(const std::filesystem::path& folder) {
    std::vector<GifColorType> colours;
    for (int i = 0; i < 4; ++i)
        colours.push_back(GifColorType{uint8_t(i * 80), uint8_t(255 - i * 60), uint8_t(i * 30)});
    GIFImage plain{4, 3, colours, {}, 0, 0, 4, 3, false, {}, Bytes{0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1}};
    GIFImage transparent = plain;
    // A graphic control block: flag bit 0 turns transparency on, the two middle bytes are a zero
    // delay, and colour index 2 is the transparent one.
    transparent.extensions = {Bytes{1, 0, 0, 2}};
    GIFImage interlaced = plain;
    // Nine rows give all four interlace passes something to store: rows 0 and 8, then 4, then 2
    // and 6, then the odd ones. With three rows the second pass would be empty.
    interlaced.height = interlaced.screenHeight = 9;
    interlaced.interlaced = true;
    interlaced.indices = Pattern(4 * 9, 7);
    // Keeps each index inside the four-entry colour table.
    for (uint8_t& index : interlaced.indices) index &= 3;
    GIFImage inset = plain;
    // The 4 x 3 frame covers columns 1 to 4 and rows 2 to 4 of a 6 x 5 screen, so it touches the
    // bottom edge and leaves the other sides uncovered.
    inset.screenWidth = 6;
    inset.screenHeight = 5;
    inset.left = 1;
    inset.top = 2;
    GIFImage local = plain;
    local.globalColours.clear();
    local.localColours = colours;
    bool ok = Write(folder, "plain.gif", EncodeGIF(plain));
    ok = Write(folder, "transparent.gif", EncodeGIF(transparent)) && ok;
    ok = Write(folder, "interlaced.gif", EncodeGIF(interlaced)) && ok;
    ok = Write(folder, "inset_frame.gif", EncodeGIF(inset)) && ok;
    ok = Write(folder, "local_colours.gif", EncodeGIF(local)) && ok;
    return ok;
}

// Rows of a BMP of `bits` per pixel, each padded to four bytes.
Bytes BmpRows(int width, int height, int bits, uint32_t seed) {
    // Five 1-bit pixels round up to 4 bytes, five 24-bit pixels (120 bits) to 16.
    const size_t stride = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
    return Pattern(stride * size_t(height < 0 ? -height : height), seed);
}

bool WriteBmpSeeds(const std::filesystem::path& folder) {
    bool ok = true;
    uint32_t seed = 200;
    for (int bits : {1, 4, 8}) {
        const int entries = 1 << bits;
        // Braced initialisers run left to right, so the table takes the first seed and the rows
        // the next. The table has an entry for every index the depth can hold.
        BMPImage bmp{
            5, 3, bits, 0, 40, uint32_t(entries), Pattern(size_t(entries) * 4, seed++), BmpRows(5, 3, bits, seed++)};
        ok = Write(folder, "palette_" + std::to_string(bits) + ".bmp", EncodeBMP(bmp)) && ok;
    }
    for (int bits : {16, 24, 32}) {
        BMPImage bmp{5, 3, bits, 0, 40, 0, {}, BmpRows(5, 3, bits, seed++)};
        ok = Write(folder, "direct_" + std::to_string(bits) + ".bmp", EncodeBMP(bmp)) && ok;
        // Only the sign in the header changes; the same three rows are now read from the top down.
        bmp.height = -3;
        ok = Write(folder, "top_down_" + std::to_string(bits) + ".bmp", EncodeBMP(bmp)) && ok;
    }
    // Bit fields: three masks after the header.
    Bytes masks16, masks32;
    for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) PutU32(masks16, mask);
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) PutU32(masks32, mask);
    // Compression 3 means bit fields. The masks travel as the colour table, which EncodeBMP puts
    // right after the header, so the pixels start at 14 + 40 + 12 = 66.
    ok = Write(folder, "bitfields_16.bmp",
               EncodeBMP(BMPImage{4, 2, 16, 3, 40, 0, masks16, BmpRows(4, 2, 16, seed++)})) &&
         ok;
    ok = Write(folder, "bitfields_32.bmp",
               EncodeBMP(BMPImage{4, 2, 32, 3, 40, 0, masks32, BmpRows(4, 2, 32, seed++)})) &&
         ok;
    // A version-5 information header (124 bytes).
    ok = Write(folder, "v5_header_32.bmp", EncodeBMP(BMPImage{3, 3, 32, 0, 124, 0, {}, BmpRows(3, 3, 32, seed++)})) &&
         ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    struct Target {
        const char* folder;
        bool (*write)(const std::filesystem::path&);
    };
    const Target targets[] = {{"image_png", WritePngSeeds},
                              {"image_jpeg", WriteJpegSeeds},
                              {"image_gif", WriteGifSeeds},
                              {"bitmap_bmp", WriteBmpSeeds}};
    bool ok = true;
    for (const Target& target : targets) {
        // The error is not examined here: if the folder is missing, fopen fails in Write and the
        // target reports false.
        std::error_code error;
        std::filesystem::create_directories(root / target.folder, error);
        ok = target.write(root / target.folder) && ok;
    }
    return ok ? 0 : 1;
}
