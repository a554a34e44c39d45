#include "app/Main_Graphics.h"

#include "builtins/Builtin_Display.h"
#include "core/Memory_Manager.h"
#include "ds/Ds_Hooks.h"
#include "gfx/GR_ScreenSave.h"

#include "app/Main_CommandLine.h"
#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "devtools/Debug_Overlay.h"
#include "ds/Buffer_Graphics.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_VertexBuffer.h"
#include "gfx/GR_VertexFormat.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/Image_Table.h"
#include "gfx/Window_Helpers.h"
#include "gfx/Window_Main.h"
#include "load/Game_Load.h"
#include "physics/MotionPlanning_Grid.h"
#include "physics/Physics_Hooks.h"
#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Draw.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include <cstring>
// The drawing back ends, backgrounds and fonts the start-up and shutdown steps run.
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Text.h"
#include "platform/File_SaveArea.h"
#include "platform/Game_OptionsIni.h"
#include "render/AppSurface_Main.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Resource_Files.h"

namespace {

bool Headless() {
    return Main_Settings().headless;
}

} // namespace

bool Graphics_CreateMainWindow() {
    const GameData& game = Game_Data();
    // The header's display name is the window's caption; the window takes it as its title.
    Window_SetCaption(game.header.display_name);
    return Window_Create(game.header.width, game.header.height, game.header.info_flags, Headless());
}

bool Graphics_Init() {
    const GameData& game = Game_Data();
    // options.ini's "CreateTexturesOnDemand": the game file's pages (and the run's images) get
    // their device textures when first used, not at load.
    g_TextureOptions.deferred = Options_Windows().create_textures_on_demand;
    g_StartupConsole->Output("GR_D3D_Init()\n");
    if (!GR_D3D_Init(g_Window.window, game.header.width, game.header.height, game.header.info_flags,
                     Headless() || g_Window.window == nullptr)) {
        return false;
    }
    DebugOverlay_Reset();
    // The application surface takes the game's size; GUI space starts over.
    AppSurface_ResetForGame(game.header.width, game.header.height);
    g_StartupConsole->Output("Background_InitTextures()\n");
    Background_InitTextures();
    g_StartupConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    g_StartupConsole->Output("Font_InitTextures()\n");
    Font_InitTextures();
    return true;
}

void Graphics_BeginFrame() {
    // A game that freezes while inactive asks the step whether the window has the focus.
    Step_SetMainWindowActive(g_Display.windowActive);
    GR_BeginFrame();
}

void Graphics_EndFrame(bool present) {
    GR_EndFrame(present);
}

void Graphics_ResetDisplay() {
    // A reset that fails after its retries has logged why on the error console.
    GR_Display_Reset();
}

void Graphics_Clear(uint32_t colour) {
    GR_Clear(colour, 1.0f, gfx::kClearTarget);
}

void Graphics_BackBufferSize(int* width, int* height) {
    *width = g_Display.backBufferWidth;
    *height = g_Display.backBufferHeight;
}

// The compiled-in images (particle shapes, debug font) the texture steps read.
bool Graphics_InitBuiltInImages() {
    GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize);
    return true;
}

void Graphics_FreeTextures() {
    GR_Texture_Shutdown();
}

void Graphics_FinishDevice() {
    GR_Shutdown();
}

// The game's end puts the text state back to its start (through the run's services).
void Graphics_EndGame() {
    Run_EndGame();
}

bool Graphics_InitCirclePrecision() {
    GR_Draw_InitCirclePrecision();
    return true;
}

bool Graphics_InitViewPort() {
    GR_ViewPort_Init();
    return true;
}

namespace {

// Files game code names: the save area first, then the game's folder.
bool ReadResourceFile(const char* name, std::vector<uint8_t>* data) {
    int size = 0;
    void* bytes =
        LoadSave_SaveFileExists(name) ? LoadSave_ReadSaveFile(name, &size) : LoadSave_ReadBundleFile(name, &size);
    if (!bytes) return false;
    data->assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    MEM_FREE(bytes);
    return true;
}

// Files written by drawing code (write_png_file, surface_save) go to the save area only.
bool MapSavePath(const char* name, std::string* path) {
    *path = LoadSave_SavePath(name);
    return !path->empty();
}

// The buffer built-ins read scripts' vertex buffers and formats through these.
bool VertexBufferForBuffers(int id, BufferVertexSource* out) {
    const SUserVertexBuffer* buffer = VertexBuffer_Get(id);
    if (!buffer) return false;
    out->data = buffer->data;
    out->vertexCount = int(buffer->vertexCount);
    out->frozen = buffer->frozen;
    out->formatId = buffer->format;
    return true;
}

int VertexSizeForBuffers(int formatId) {
    const SVertexFormat* format = VertexFormat_Find(formatId);
    return format ? format->stride : -1;
}

const BufferVertexAccess kVertexAccess = {VertexBufferForBuffers, VertexSizeForBuffers};

// buffer_get_surface and buffer_set_surface move a surface's pixels, as the device keeps them,
// through its texture.
bool SurfaceSizeForBuffers(int surface, int* width, int* height) {
    if (!GR_Surface_Exists(surface)) return false;
    *width = GR_Surface_GetWidth(surface);
    *height = GR_Surface_GetHeight(surface);
    return *width > 0 && *height > 0;
}

bool SurfaceReadForBuffers(int surface, uint8_t* pixels) {
    const int32_t width = GR_Surface_GetWidth(surface), height = GR_Surface_GetHeight(surface);
    uint8_t* block = GR_Surface_GrabPixels(surface, 0, 0, width, height);
    if (block == nullptr) return false;
    std::memcpy(pixels, block, size_t(width) * size_t(height) * 4u);
    MEM_FREE(block);
    return true;
}

void SurfaceWriteForBuffers(int surface, const uint8_t* pixels) {
    const SSurface* record = GR_Surface_Find(surface);
    STexture* texture = record != nullptr ? GR_Texture_Get(record->texture) : nullptr;
    if (texture == nullptr) return;
    GR_WriteTexture(pixels, texture, 0, 0, GR_Surface_GetWidth(surface), GR_Surface_GetHeight(surface));
}

const BufferSurfaceAccess kSurfaceAccess = {SurfaceSizeForBuffers, SurfaceReadForBuffers, SurfaceWriteForBuffers};

// The game's start and end: the cursor, the textures' interpolation from the game's option, the
// version-2 start colour, and the GPU state back to its start (the device's too).
void ApplyGameInterpolation() {
    GR_Texture_SetInterpolationAll(g_Display.interpolation);
}
void ResetGpuState() {
    g_GPUState.Init();
    GR_ResetDeviceState();
}

// mp_grid_draw fills each cell with one colour at the draw alpha.
void DrawGridCell(float x1, float y1, float x2, float y2, uint32_t colour) {
    GR_Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, 0);
}

// Vector sprites draw with the display built-ins' antialias switch and level.
void DrawVectorSprite(CSprite* sprite, int32_t frame, float x_origin, float y_origin, float x, float y, float xscale,
                      float yscale, float angle, uint32_t colour, float alpha) {
    sprite->DrawVector(frame, x_origin, y_origin, x, y, xscale, yscale, angle, colour, alpha,
                       Display_VectorDrawOptions());
}
void DrawVectorSpriteTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool tile_x,
                           bool tile_y, float area_left, float area_top, float area_width, float area_height,
                           uint32_t colour, float alpha) {
    sprite->DrawVectorTiled(frame, x, y, xscale, yscale, tile_x, tile_y, area_left, area_top, area_width, area_height,
                            colour, alpha, Display_VectorDrawOptions());
}

} // namespace

void Main_InstallGraphicsRunHooks() {
    ResourcesHooks resources = Resources_Hooks();
    resources.readFile = ReadResourceFile;
    resources.spriteDraw.draw_vector = DrawVectorSprite;
    resources.spriteDraw.draw_vector_tiled = DrawVectorSpriteTiled;
    Resources_SetHooks(resources);
    // screen_save and action_snapshot read the render target back and write it as PNG.
    ScreenSaveBackEnd screenSave;
    screenSave.targetSize = [](int32_t* width, int32_t* height) {
        *width = Window_GetWidth();
        *height = Window_GetHeight();
    };
    screenSave.readPixels = GR_ReadBackBuffer;
    screenSave.freePixels = [](uint8_t* pixels) { MEM_FREE(pixels); };
    screenSave.writePng = write_png_file;
    GfxHooks gfx = Gfx_Hooks();
    gfx.screenSave = screenSave;
    gfx.savePathMapper = MapSavePath;
    Gfx_SetHooks(gfx);
    DsHooks ds = Ds_Hooks();
    ds.vertices = &kVertexAccess;
    ds.surfaces = &kSurfaceAccess;
    Ds_SetHooks(ds);
    PhysicsHooks physics = Physics_Hooks();
    physics.drawRectangle = DrawGridCell;
    Physics_SetHooks(physics);
    // Each step starts by sending the whole wanted GPU state to the device again, so a state the
    // device lost or a script changed behind the record's back cannot outlive one step.
    WorldHooks world = World_Hooks();
    world.step.reapplyGraphicsState = GR_GPUState_ForceApply;
    world.frame = {Graphics_BeginFrame, Graphics_EndFrame};
    world.run.pumpMessages = Window_PumpEvents;
    // Window size requests, full-screen switches and display_reset take effect through the
    // display's countdown, which each frame counts down before it begins.
    world.run.deviceResetCountdown = &g_Display.resizeCountdown;
    world.run.displayCheckResize = GR_Display_CheckResize;
    world.run.displayReset = Graphics_ResetDisplay;
    world.run.setCursor = Window_SetCursorKind;
    world.run.textureApplyInterpolation = ApplyGameInterpolation;
    world.run.setDrawColour = GR_Draw_SetColour;
    world.run.textReset = Text_ResetDrawState;
    world.run.gpuReset = ResetGpuState;
    World_SetHooks(world);
}
