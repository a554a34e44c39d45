// Saving pixels as PNG files: 8 bits per channel RGBA, no interlacing, default compression. The
// file name of game code is mapped to its place (the save area) by the installed mapper, and
// missing folders are made.
#include "gfx/GR_Screen.h"

#include "core/Console_Output.h"
#include "gfx/Gfx_Hooks.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

void Log(const char* text) {
    // The console may not be installed, and a failed save must not depend on it.
    if (g_DebugConsole) g_DebugConsole->Output("%s", text);
}

void WriteToString(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer is the string handed to png_set_write_fn in Encode, so the encoded file
    // collects in memory.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void FlushNothing(png_structp) {}
// libpng requires that its error handler does not return. The jump lands at the setjmp in Encode,
// which logs the stage reached and frees the structures.
[[noreturn]] void ScreenPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void ScreenPngWarning(png_structp, png_const_charp) {}

// The stages of an encode, each with the line logged when it fails.
enum Stage { kStageInit, kStageHeader, kStageBytes, kStageEnd };
constexpr const char* kStageFailures[] = {
    "[write_png_file] Error during init_io\n",
    "[write_png_file] Error during writing header\n",
    "[write_png_file] Error during writing bytes",
    "[write_png_file] Error during end of write",
};

// No object with a destructor lives in this frame: libpng errors return here through longjmp.
bool Encode(const uint8_t* rgba, int32_t width, int32_t height, std::string* out, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ScreenPngError, ScreenPngWarning);
    if (!png) {
        Log("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        Log("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Volatile because it changes after setjmp and is read after the longjmp; an ordinary local
    // would have an indeterminate value there.
    volatile int stage = kStageInit;
    if (setjmp(png_jmpbuf(png))) {
        Log(kStageFailures[stage]);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, WriteToString, FlushNothing);
    stage = kStageHeader;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    stage = kStageBytes;
    // The row table belongs to the caller, since a vector in this frame would break the rule
    // above. Each entry points into `rgba`, top row first; for a width of 10, row 3 starts at byte
    // 120.
    for (int32_t row = 0; row < height; ++row)
        rows[row] = const_cast<png_bytep>(rgba + size_t(row) * size_t(width) * 4u);
    png_write_image(png, rows);
    stage = kStageEnd;
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// Holds the row table on behalf of Encode, so that its destructor runs after libpng has finished
// or failed. `out` is emptied before encoding and is meaningful only when the result is true.
bool GR_EncodePNG(const uint8_t* rgba, int32_t width, int32_t height, std::string* out) {
    if (!rgba || !out || width <= 0 || height <= 0) return false;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    out->clear();
    return Encode(rgba, width, height, out, rows.data());
}

bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height) {
    if (!name || !pixels || width <= 0 || height <= 0) return false;
    std::string path = name;
    const auto mapper = Gfx_Hooks().savePathMapper;
    // Without a mapper the name is used as the path unchanged; a mapper that returns false stops
    // the save before any folder or file is made.
    if (mapper != nullptr && !mapper(name, &path)) return false;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // The error code form does not throw, and its result is not looked at: if the folder could not
    // be made, the fopen below fails and reports it.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::string encoded;
    const bool made = GR_EncodePNG(pixels, width, height, &encoded);
    const bool written = made && std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    // fclose comes first in the test so that the file is closed even when encoding or writing
    // failed. Its result counts too, because buffered bytes may reach the disk only at that point.
    return std::fclose(file) == 0 && written;
}
