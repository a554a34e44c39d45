// Saving the screen as a PNG file (see GR_ScreenSave.h).
#include "gfx/GR_ScreenSave.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "gfx/Colour_Pixels.h"
#include "gfx/Gfx_Hooks.h"

namespace {

const ScreenSaveBackEnd& BackEnd() {
    return Gfx_Hooks().screenSave;
}

bool Ready() {
    return BackEnd().targetSize != nullptr && BackEnd().readPixels != nullptr && BackEnd().freePixels != nullptr &&
           BackEnd().writePng != nullptr;
}

// Reads a rectangle of the target and writes it, red and blue swapped into file order; with
// `opaque` every alpha byte becomes 255.
void SaveRectangle(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, bool opaque) {
    if (!Ready()) return;
    // The rectangle goes in as the size asked for and comes back cut to the target.
    int32_t limit_width = 0, limit_height = 0;
    BackEnd().targetSize(&limit_width, &limit_height);
    int32_t read_width = width, read_height = height;
    uint8_t* pixels = BackEnd().readPixels(limit_width, limit_height, x, y, &read_width, &read_height);
    if (pixels == nullptr) return;
    Pixels_SwapRedBlue(pixels, read_width, read_height);
    if (opaque) Pixels_SetOpaque(pixels, read_width, read_height);
    BackEnd().writePng(name, pixels, read_width, read_height);
    BackEnd().freePixels(pixels);
}

BUILTIN_ROUTINE(F_ScreenSave) {
    if (argc < 1 || !Ready()) return;
    const char* name = ZOGetString(args, 0);
    if (name == nullptr) return;
    ScreenSave_AsShown(name);
}

// The rectangle is cut to the target first; nothing is written when nothing is left.
BUILTIN_ROUTINE(F_ScreenSavePart) {
    if (argc < 5 || !Ready()) return;
    const char* name = ZOGetString(args, 0);
    int64_t x = ZOGetInt32(args, 1), y = ZOGetInt32(args, 2), w = ZOGetInt32(args, 3), h = ZOGetInt32(args, 4);
    if (name == nullptr) return;
    int32_t width = 0, height = 0;
    BackEnd().targetSize(&width, &height);
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (w > width - x) w = width - x;
    if (h > height - y) h = height - y;
    if (w <= 0 || h <= 0) return;
    SaveRectangle(name, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                  static_cast<int32_t>(h), true);
}

const BuiltinImpl kScreenBuiltins[] = {
    {"screen_save", F_ScreenSave},
    {"screen_save_part", F_ScreenSavePart},
};

} // namespace

void Command_ScreenSave(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        Error_ReportRuntime("Trying to save screen to empty image file name.", false);
        return;
    }
    if (!Ready()) return;
    int32_t width = 0, height = 0;
    BackEnd().targetSize(&width, &height);
    SaveRectangle(name, 0, 0, width, height, false);
}

void ScreenSave_AsShown(const char* name) {
    if (name == nullptr || !Ready()) return;
    int32_t width = 0, height = 0;
    BackEnd().targetSize(&width, &height);
    SaveRectangle(name, 0, 0, width, height, true);
}

BuiltinImplList ScreenSave_Builtins() {
    return MakeBuiltinImplList(kScreenBuiltins);
}
