/*
 * Brings graphics up, brackets each frame and takes everything down again, with g_Display.device
 * as the gate: the frame calls and the state reset do nothing while it is null. Start-up installs
 * the hooks, creates the device, fills the state record with defaults and then pushes that state
 * out. Each frame opens the scene, closes it, waits, presents and advances the frame number.
 * Shutdown frees what depends on the device first and the device last.
 */
#include "gfx/GR_Frame.h"

#include "core/Profiler_Marker.h"
#include "core/Support_Timer.h"
#include "gfx/GR_FrameStats.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Model.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/GR_VertexBuffer.h"
#include "gfx/GR_VertexFormat.h"
#include "gfx/Gfx_Hooks.h"

#include <algorithm>

int32_t DebugOverlay_TextureSwaps = 0;
int32_t DebugOverlay_DrawCalls = 0;
int64_t GR_LastPresentTime = 0;

namespace {
// The runner's profiler markers of the frame's begin and end.
constexpr uint32_t kProfileStartFrame = 25;
constexpr uint32_t kProfileEndFrame = 26;

// Owned here: null until the first successful GR_D3D_Init and again after GR_Shutdown.
STexture* g_White = nullptr;
int32_t g_FrameNumber = 0;

// Works on a copy of the current hook table and replaces seven display entries, so hooks installed
// elsewhere, such as the overlay's or sceneEnded, survive.
void InstallHooks() {
    GfxHooks gfx = Gfx_Hooks();
    gfx.display.flushBatch = GR_Batch_Flush;
    gfx.display.batchEndFrame = GR_Batch_EndFrame;
    gfx.display.popAllTargets = GR_Target_PopAll;
    gfx.display.sceneEndTargets = GR_Target_SceneEnd;
    gfx.display.resetDeviceState = GR_ResetDeviceState;
    gfx.display.setScreenSize = GR_SetScreenSize;
    gfx.display.loseSurfaces = GR_Surface_LoseAll;
    Gfx_SetHooks(gfx);
}
} // namespace

STexture* GR_WhiteTexture() {
    return g_White;
}

int32_t GR_FrameNumber() {
    return g_FrameNumber;
}

void GR_AdvanceFrameNumber() {
    ++g_FrameNumber;
}

bool GR_D3D_Init(SDL_Window* window, int32_t width, int32_t height, uint32_t infoFlags, bool headless) {
    InstallHooks();
    GR_Transform_ResetState();
    // A client size of 0 or less sets no limit. Otherwise it caps the request: 1920 wanted with a
    // client width of 1280 gives 1280.
    if (g_Display.clientWidth > 0) width = std::min(width, g_Display.clientWidth);
    if (g_Display.clientHeight > 0) height = std::min(height, g_Display.clientHeight);
    bool created = GR_CreateDevice(window, width, height, infoFlags, headless);
    if (!created) return false;
    GR_Batch_SetFrameEndWorkaround(g_Display.frameEndQuirk);
    g_GRTransform.screenWidth = width;
    g_GRTransform.screenHeight = height;
    GR_Matrix_Set(kMatrixWorld, gfx::DeviceMatrix::Identity());
    // Has to precede GR_ResetDeviceState, which reads the fog, hidden and repeat choices that Init
    // sets.
    g_GPUState.Init();
    GR_ResetDeviceState();
    GR_SetViewport(0, 0, g_Display.backBufferWidth, g_Display.backBufferHeight);
    GR_SetViewProjection(0.0f, 0.0f, float(g_Display.backBufferWidth), float(g_Display.backBufferHeight), 0.0f);
    if (!g_White) {
        const uint8_t white[4] = {255, 255, 255, 255};
        g_White = GR_Tex_CreateFromPixels(white, 1, 1, nullptr);
    }
    return true;
}

// Rebuilds the wanted state from the remembered choices and then forces it out. Repeat is taken
// from stage 0 and spread over all stages.
void GR_ResetDeviceState() {
    if (!g_Display.device) return;
    GR_EnableNormalizeNormals();
    g_GPUState.SetRenderState(kGPUBlendEnable, 1);
    g_GPUState.SetRenderState(kGPUZTestEnable, g_GRTransform.mode3D && g_GPUSetters.hidden ? 1 : 0);
    GR_SetFog(g_GPUSetters.fog, 0, g_GPUSetters.fogStart, g_GPUSetters.fogEnd);
    GR_Tex_Bind(0, nullptr);
    GR_Texture_SetInterpolationAll(g_Display.interpolation);
    GR_Batch_Flush();
    GR_TexStage_SetBlending(true);
    GR_Texture_SetRepeatAll(g_GPUSetters.repeat[0]);
    GR_GPUState_ForceApply();
}

bool GR_BeginFrame() {
    if (!g_Display.device) return false;
    ProfilerMarkerScope marker(PROFILER_CATEGORY_RUNNER, kProfileStartFrame);
    return GR_BeginScene();
}

bool GR_EndFrame(bool present) {
    if (!g_Display.device) return false;
    ProfilerMarkerScope marker(PROFILER_CATEGORY_RUNNER, kProfileEndFrame);
    GR_EndScene();
    // Runs before the clock is read, so time spent in this hook does not count towards
    // GR_LastPresentTime.
    if (Gfx_Hooks().display.sceneEnded) Gfx_Hooks().display.sceneEnded();
    const int64_t waitStart = Timing_Time();
    GR_WaitForVBlank();
    // Without a present the frame still waits and still counts; the measured time is then the wait
    // alone.
    if (present) GR_Present();
    GR_LastPresentTime = Timing_Time() - waitStart;
    GR_AdvanceFrameNumber();
    return true;
}

void GR_Shutdown() {
    GR_Surface_FreeAll();
    if (g_White) GR_Tex_Free(g_White);
    g_White = nullptr;
    GR_Batch_Flush();
    // Device objects of scripts' vertex buffers, formats and model recorders go before the device.
    VertexBuffer_ReleaseDeviceAll();
    Model3D_ReleaseDeviceAll();
    VertexFormat_DeleteAll();
    GR_VB_FreeAll();
    GR_Target_PopAll();
    // Shader programs are device objects too; the records stay until the next load.
    Shader_ReleaseNative();
    // Records that still exist lose their device objects before the device goes.
    for (STexture* record = GR_Tex_ListHead(); record; record = record->next) {
        if (record->surface) record->surface->Release();
        if (record->depthSurface) record->depthSurface->Release();
        if (record->texture) record->texture->Release();
        record->surface = record->depthSurface = nullptr;
        record->texture = nullptr;
    }
    if (g_Display.device) {
        // Leaves no texture or vertex stream bound when the device is released.
        for (int32_t stage = 0; stage < 8; ++stage) g_Display.device->SetTexture(stage, nullptr);
        g_Display.device->SetStreamSource(nullptr, 0, 0);
    }
    GR_D3D_Release();
}
