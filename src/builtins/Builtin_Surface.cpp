// Surface built-ins: the script face of the surface table and the surface stack, with the checks
// and reports scripts see. Ids, sizes, slots and pixel positions are 32-bit integers; drawing
// coordinates, scales, angles and alphas 32-bit floats; colours 32-bit script colours. Drawing,
// reading or copying a surface that does not exist is reported (once per call) as
// "Trying to use non-existing surface." and does nothing.
#include "builtins/Builtin_Direct_Draw.h"
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "render/AppSurface_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <utility>
#include <vector>

namespace {

constexpr uint32_t kSurfaceWhite = 0xFFFFFF;
constexpr int32_t kMaxSurfaceSide = 8192;
constexpr char kNoSurface[] = "Trying to use non-existing surface.";

// The application surface: the one the room drawing pass made, or, before it has made one, the
// id the `application_surface` variable reads then (a game may resize it in its Game Start).
bool IsApplicationSurface(int32_t id) {
    if (g_ApplicationSurface.id == kNoApplicationSurface) return id == Variable_GlobalState().application_surface;
    return id == g_ApplicationSurface.id;
}

bool SurfaceReady(int32_t id) {
    if (GR_Surface_Exists(id)) return true;
    Error_ReportRuntime(kNoSurface, false);
    return false;
}

BUILTIN_ROUTINE(F_SurfaceCreate) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, GR_Surface_Create(a.Int(0), a.Int(1), -1));
}

BUILTIN_ROUTINE(F_SurfaceCreateSpecial) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, GR_Surface_CreateSpecial(a.Int(0), a.Int(1), -1, a.Int(2)));
}

BUILTIN_ROUTINE(F_SurfaceCreateExt) {
    Error_ReportRuntime("surface_create_ext() not supported", false);
    RValue_SetReal(result, -1.0);
}

// Both sides must lie in 1..8192 (a side of 0 makes no texture); the application surface is
// only asked to change size, the room drawing pass does it before its next frame.
BUILTIN_ROUTINE(F_SurfaceResize) {
    const DrawArgs a(argc, args);
    const int32_t id = a.Int(0), width = a.Int(1), height = a.Int(2);
    RValue_SetReal(result, 0.0);
    if (width < 1 || width > kMaxSurfaceSide || height < 1 || height > kMaxSurfaceSide) {
        Error_ReportRuntime("Invalid surface dimensions", false);
        return;
    }
    if (IsApplicationSurface(id)) {
        // Only requested: the room drawing pass resizes it before its next frame.
        AppSurface_RequestResize(width, height);
        result.real = 1.0;
        return;
    }
    if (GR_Surface_Find(id) == nullptr) {
        Error_ReportRuntime("Surface does not exist", false);
        return;
    }
    result.real = GR_Surface_Resize(id, width, height) ? 1.0 : 0.0;
}

BUILTIN_ROUTINE(F_SurfaceExists) {
    RValue_SetReal(result, GR_Surface_Exists(DrawArgs(argc, args).Int(0)) ? 1.0 : 0.0);
}

BUILTIN_ROUTINE(F_SurfaceFree) {
    GR_Surface_Free(DrawArgs(argc, args).Int(0), false);
}

BUILTIN_ROUTINE(F_SurfaceGetWidth) {
    const int32_t id = DrawArgs(argc, args).Int(0);
    RValue_SetReal(result, GR_Surface_Exists(id) ? GR_Surface_GetWidth(id) : -1);
}

BUILTIN_ROUTINE(F_SurfaceGetHeight) {
    const int32_t id = DrawArgs(argc, args).Int(0);
    RValue_SetReal(result, GR_Surface_Exists(id) ? GR_Surface_GetHeight(id) : -1);
}

BUILTIN_ROUTINE(F_SurfaceGetTexture) {
    const int32_t id = DrawArgs(argc, args).Int(0);
    const int32_t texture = GR_Surface_Exists(id) ? GR_Surface_GetTexture(id) : -1;
    RValue_Free(result);
    result = make_ptr(reinterpret_cast<void*>(static_cast<intptr_t>(texture)));
}

BUILTIN_ROUTINE(F_SurfaceSetTarget) {
    RValue_SetReal(result, Direct_surface_set_target(DrawArgs(argc, args).Int(0)) ? 1.0 : 0.0);
}

BUILTIN_ROUTINE(F_SurfaceSetTargetExt) {
    const DrawArgs a(argc, args);
    const int32_t id = a.Int(1);
    RValue_SetReal(result, GR_Surface_Exists(id) && GR_Surface_SetTarget(a.Int(0), id) ? 1.0 : 0.0);
}

BUILTIN_ROUTINE(F_SurfaceResetTarget) {
    RValue_SetReal(result, GR_Surface_ResetTarget() ? 1.0 : 0.0);
}

// --- drawing ---------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_DrawSurface) {
    const DrawArgs a(argc, args);
    GR_Surface_Draw(a.Int(0), a.Float(1), a.Float(2));
}

BUILTIN_ROUTINE(F_DrawSurfaceExt) {
    const DrawArgs a(argc, args);
    GR_Surface_DrawExt(a.Int(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Colour(6), a.Float(7));
}

BUILTIN_ROUTINE(F_DrawSurfaceStretched) {
    const DrawArgs a(argc, args);
    GR_Surface_DrawStretched(a.Int(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), kSurfaceWhite,
                             GR_Draw_GetAlpha());
}

BUILTIN_ROUTINE(F_DrawSurfaceStretchedExt) {
    const DrawArgs a(argc, args);
    GR_Surface_DrawStretched(a.Int(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Colour(5), a.Float(6));
}

BUILTIN_ROUTINE(F_DrawSurfacePart) {
    const DrawArgs a(argc, args);
    GR_Surface_DrawPart(a.Int(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), 1.0f, 1.0f,
                        kSurfaceWhite, GR_Draw_GetAlpha());
}

BUILTIN_ROUTINE(F_DrawSurfacePartExt) {
    const DrawArgs a(argc, args);
    GR_Surface_DrawPart(a.Int(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7),
                        a.Float(8), a.Colour(9), a.Float(10));
}

BUILTIN_ROUTINE(F_DrawSurfaceGeneral) {
    const DrawArgs a(argc, args);
    GR_Surface_DrawGeneral(a.Int(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7),
                           a.Float(8), a.Float(9), a.Colour(10), a.Colour(11), a.Colour(12), a.Colour(13), a.Float(14));
}

BUILTIN_ROUTINE(F_DrawSurfaceTiled) {
    const DrawArgs a(argc, args);
    float width, height;
    Draw_RoomArea(&width, &height);
    GR_Surface_DrawTiled(a.Int(0), a.Float(1), a.Float(2), 1.0f, 1.0f, true, true, 0.0f, 0.0f, width, height,
                         kSurfaceWhite, GR_Draw_GetAlpha());
}

BUILTIN_ROUTINE(F_DrawSurfaceTiledExt) {
    const DrawArgs a(argc, args);
    float width, height;
    Draw_RoomArea(&width, &height);
    GR_Surface_DrawTiled(a.Int(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), true, true, 0.0f, 0.0f, width,
                         height, a.Colour(5), a.Float(6));
}

// --- reading and saving ------------------------------------------------------------------------------

// A block of surface pixels (bytes B, G, R, A) owned for the length of one call.
class Pixels {
public:
    explicit Pixels(uint8_t* block) : m_block(block) {}
    ~Pixels() {
        if (m_block != nullptr) MEM_FREE(m_block);
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    const uint8_t* Data() const { return m_block; }

private:
    uint8_t* m_block;
};

// Writes x, y, w, h of the surface as an RGBA PNG: the image keeps the size asked for, and the
// parts outside the surface are transparent black.
void SavePart(int32_t id, const char* name, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!SurfaceReady(id) || name == nullptr || width <= 0 || height <= 0) return;
    const int32_t surfaceWidth = GR_Surface_GetWidth(id), surfaceHeight = GR_Surface_GetHeight(id);
    if (int64_t(x) + width <= 0 || int64_t(y) + height <= 0 || x >= surfaceWidth || y >= surfaceHeight) return;
    const Pixels pixels(GR_Surface_GrabPixels(id, x, y, width, height));
    if (pixels.Data() == nullptr) return;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4u);
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            const size_t at = (size_t(row) * size_t(width) + size_t(column)) * 4u;
            const bool inside = int64_t(x) + column < surfaceWidth && int64_t(y) + row < surfaceHeight;
            for (int channel = 0; channel < 4; ++channel) rgba[at + size_t(channel)] = 0;
            if (!inside) continue;
            rgba[at + 0] = pixels.Data()[at + 2];
            rgba[at + 1] = pixels.Data()[at + 1];
            rgba[at + 2] = pixels.Data()[at + 0];
            rgba[at + 3] = pixels.Data()[at + 3];
        }
    }
    write_png_file(name, rgba.data(), width, height);
}

BUILTIN_ROUTINE(F_SurfaceSave) {
    const DrawArgs a(argc, args);
    const int32_t id = a.Int(0);
    if (!SurfaceReady(id)) return;
    SavePart(id, a.Text(1), 0, 0, GR_Surface_GetWidth(id), GR_Surface_GetHeight(id));
}

BUILTIN_ROUTINE(F_SurfaceSavePart) {
    const DrawArgs a(argc, args);
    SavePart(a.Int(0), a.Text(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
}

// The pixel as 0xAABBGGRR; 0 outside the surface or when it cannot be read.
double PixelExt(int32_t id, int32_t x, int32_t y) {
    if (!SurfaceReady(id)) return 0.0;
    if (x < 0 || y < 0 || x >= GR_Surface_GetWidth(id) || y >= GR_Surface_GetHeight(id)) return 0.0;
    const Pixels pixel(GR_Surface_GrabPixels(id, x, y, 1, 1));
    if (pixel.Data() == nullptr) return 0.0;
    const uint8_t* p = pixel.Data();
    return double(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]));
}

BUILTIN_ROUTINE(F_SurfaceGetPixelExt) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, PixelExt(a.Int(0), a.Int(1), a.Int(2)));
}

BUILTIN_ROUTINE(F_SurfaceGetPixel) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, double(int64_t(PixelExt(a.Int(0), a.Int(1), a.Int(2))) & 0xFFFFFF));
}

// Copies a source rectangle into the destination at x, y; the copy cuts what lies outside
// either surface (an overhang on one side moves the other side along).
void Copy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t sourceX, int32_t sourceY, int32_t width,
          int32_t height) {
    if (!GR_Surface_Exists(destination) || !GR_Surface_Exists(source)) {
        Error_ReportRuntime(kNoSurface, false);
        return;
    }
    GR_CopyTexture(GR_Texture_Get(GR_Surface_GetTexture(destination)), x, y,
                   GR_Texture_Get(GR_Surface_GetTexture(source)), sourceX, sourceY, width, height);
}

BUILTIN_ROUTINE(F_SurfaceCopy) {
    const DrawArgs a(argc, args);
    const int32_t source = a.Int(3);
    Copy(a.Int(0), a.Int(1), a.Int(2), source, 0, 0, GR_Surface_GetWidth(source), GR_Surface_GetHeight(source));
}

BUILTIN_ROUTINE(F_SurfaceCopyPart) {
    const DrawArgs a(argc, args);
    Copy(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7));
}

const BuiltinImpl kSurfaceBuiltins[] = {
    {"surface_create", F_SurfaceCreate},
    {"surface_create_special", F_SurfaceCreateSpecial},
    {"surface_create_ext", F_SurfaceCreateExt},
    {"surface_resize", F_SurfaceResize},
    {"surface_exists", F_SurfaceExists},
    {"surface_free", F_SurfaceFree},
    {"surface_get_width", F_SurfaceGetWidth},
    {"surface_get_height", F_SurfaceGetHeight},
    {"surface_get_texture", F_SurfaceGetTexture},
    {"surface_set_target", F_SurfaceSetTarget},
    {"surface_set_target_ext", F_SurfaceSetTargetExt},
    {"surface_reset_target", F_SurfaceResetTarget},
    {"draw_surface", F_DrawSurface},
    {"draw_surface_ext", F_DrawSurfaceExt},
    {"draw_surface_stretched", F_DrawSurfaceStretched},
    {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt},
    {"draw_surface_part", F_DrawSurfacePart},
    {"draw_surface_part_ext", F_DrawSurfacePartExt},
    {"draw_surface_general", F_DrawSurfaceGeneral},
    {"draw_surface_tiled", F_DrawSurfaceTiled},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt},
    {"surface_save", F_SurfaceSave},
    {"surface_save_part", F_SurfaceSavePart},
    {"surface_getpixel", F_SurfaceGetPixel},
    {"surface_getpixel_ext", F_SurfaceGetPixelExt},
    {"surface_copy", F_SurfaceCopy},
    {"surface_copy_part", F_SurfaceCopyPart},
};

} // namespace

// A surface that does not exist is refused quietly (false), as the built-in does.
bool Direct_surface_set_target(int32_t id) {
    return GR_Surface_Exists(id) && GR_Surface_SetTarget(0, id);
}

BuiltinImplList Surface_Builtins() {
    return MakeBuiltinImplList(kSurfaceBuiltins);
}
