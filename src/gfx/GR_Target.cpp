/*
 * Keeps the device's render targets and the table of texture records drawn into in step, so the
 * record in a slot can be looked up without querying the device. Setting a target updates both; a
 * push copies both into a frame of a fixed stack, and a pop puts them back. Batched primitives are
 * flushed before a target is set, popped or cleared, since they belong to the target that was
 * current when they were issued. A clear goes straight to the device or through a drawn quad that
 * saves and restores the state it disturbs.
 */
#include "gfx/GR_Target.h"

#include "core/Memory_Manager.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"

#include <cstring>

namespace {

// One saved target set. The surfaces carry device references that ReleaseFrame gives back; the
// records are plain pointers that hold nothing alive.
struct TargetFrame {
    gfx::DeviceSurface* surfaces[kTargetSlots];
    STexture* records[kTargetSlots];
    gfx::DeviceSurface* depth;
};

TargetFrame g_TargetStack[kTargetStackFrames];
int32_t g_Top = 0;
STexture* g_TargetTextures[kTargetSlots] = {};

int32_t Slots() {
    // A reported count of 0 still yields one slot, so slot 0 is always covered.
    return g_Display.renderTargetSlots > 0 ? g_Display.renderTargetSlots : 1;
}

void ReleaseFrame(TargetFrame& frame) {
    for (auto*& surface : frame.surfaces) {
        if (surface) surface->Release();
        surface = nullptr;
    }
    if (frame.depth) frame.depth->Release();
    frame.depth = nullptr;
}

// Swaps red and blue of a colour word, keeping green and alpha.
uint32_t SwapRedBlue(uint32_t colour) {
    // For example 0x80112233 becomes 0x80332211: 0x80 and 0x22 stay, 0x33 moves up and 0x11 moves
    // down.
    return (colour & 0xFF00FF00u) | (colour & 0xFF) << 16 | ((colour >> 16) & 0xFF);
}

// Position then colour, matching kFvfPositionColour; its size is passed as the vertex stride, so
// the two must change together.
struct ClearVertex {
    float x, y, z;
    uint32_t colour;
};

// The manual clear: a quad over the whole target, drawn with states that write exactly what
// the flags ask for.
void DrawnClear(uint32_t argb, float depth, uint32_t flags) {
    gfx::GfxDevice* device = g_Display.device;
    gfx::DeviceMatrix saved[3];
    for (int32_t i = 0; i < 3; ++i) saved[i] = device->GetTransform(gfx::TransformKind(i));
    g_GPUState.Push();
    SShader* shader = Shader_Suspend();
    g_GPUState.SetRenderState(kGPUZTestEnable, 1);
    g_GPUState.SetRenderState(kGPUZFunc, 8);
    g_GPUState.SetRenderState(kGPUBlendEnable, 0);
    g_GPUState.SetRenderState(kGPUAlphaTestEnable, 0);
    g_GPUState.SetRenderState(kGPULighting, 0);
    g_GPUState.SetRenderState(kGPUCullMode, 0);
    // Flags 1 writes colour only, 2 depth only, 3 both.
    g_GPUState.SetRenderState(kGPUColourWriteEnable, (flags & 1) ? 15 : 0);
    g_GPUState.SetRenderState(kGPUZWriteEnable, (flags & 2) ? 1 : 0);
    g_GPUState.Apply();
    gfx::DeviceMatrix identity = gfx::DeviceMatrix::Identity();
    // With identity transforms the corners at -1 and 1 land on the edges of the target, whatever
    // view was set.
    for (int32_t i = 0; i < 3; ++i) device->SetTransform(gfx::TransformKind(i), identity);
    const ClearVertex quad[4] = {
        {-1, -1, depth, argb}, {-1, 1, depth, argb}, {1, -1, depth, argb}, {1, 1, depth, argb}};
    gfx::DeviceTexture* texture = device->GetTexture(0);
    // The extra reference keeps the bound texture alive while slot 0 is empty; it is dropped once
    // the texture is bound again.
    if (texture) texture->AddRef();
    device->SetTexture(0, nullptr);
    device->SetFvf(gfx::kFvfPositionColour);
    device->DrawPrimitiveUp(gfx::PrimitiveKind::TriangleStrip, 2, quad, sizeof(ClearVertex));
    device->SetTexture(0, texture);
    if (texture) texture->Release();
    g_GPUState.Pop();
    g_GPUState.Apply();
    for (int32_t i = 0; i < 3; ++i) device->SetTransform(gfx::TransformKind(i), saved[i]);
    Shader_Resume(shader);
}

} // namespace

bool GR_Target_Push() {
    // With eight frames saved a push fails and changes nothing, so the caller must not pair it
    // with a pop.
    if (g_Top >= kTargetStackFrames || !g_Display.device) return false;
    TargetFrame& frame = g_TargetStack[g_Top];
    for (int32_t slot = 0; slot < kTargetSlots; ++slot) {
        frame.surfaces[slot] = slot < Slots() ? g_Display.device->GetRenderTarget(slot) : nullptr;
        frame.records[slot] = g_TargetTextures[slot];
    }
    frame.depth = g_Display.device->GetDepthStencilSurface();
    ++g_Top;
    return true;
}

bool GR_Target_Pop() {
    if (!g_Display.device || g_Top == 0) return false;
    GR_Batch_Flush();
    TargetFrame& frame = g_TargetStack[--g_Top];
    bool ok = true;
    for (int32_t slot = 0; slot < Slots() && slot < kTargetSlots; ++slot) {
        // A null surface unbinds a higher slot but is skipped for slot 0. After the first failure
        // no more device targets are set, yet the loop goes on restoring records and the frame is
        // still released.
        if (ok && (frame.surfaces[slot] || slot > 0) && !g_Display.device->SetRenderTarget(slot, frame.surfaces[slot]))
            ok = false;
        STexture* record = frame.records[slot];
        g_TargetTextures[slot] = record;
        if (record) {
            if (g_TextureOptions.deferred) GR_Tex_EnsureCreated(record);
            record->flags |= kTexDirtyTarget;
        }
    }
    if (ok && !g_Display.device->SetDepthStencilSurface(frame.depth)) ok = false;
    ReleaseFrame(frame);
    return ok;
}

void GR_Target_PopAll() {
    while (g_Top > 0) GR_Target_Pop();
}

bool GR_Target_Set(int32_t slot, STexture* record) {
    if (!g_Display.device || !record) return false;
    GR_Batch_Flush();
    // A deferred record may have no device texture yet, and its surface is tested on the next
    // line.
    if (g_TextureOptions.deferred && !record->texture) SetupD3DTexture(record);
    if (slot < 0 || slot >= Slots() || !record->surface) return false;
    bool ok = g_Display.device->SetRenderTarget(slot, record->surface);
    // Slot 0 also brings its own depth surface. The call stands before `&& ok` so that it runs
    // even when setting the colour target failed.
    if (slot == 0) ok = g_Display.device->SetDepthStencilSurface(record->depthSurface) && ok;
    g_TargetTextures[slot] = record;
    record->flags |= kTexDirtyTarget;
    return ok;
}

STexture* GR_Target_Current(int32_t slot) {
    return slot >= 0 && slot < kTargetSlots ? g_TargetTextures[slot] : nullptr;
}
int32_t GR_Target_Depth() {
    return g_Top;
}

// GR_Target_Pop writes to the saved records, and GR_Target_Forget leaves them in place, so a
// record must stay alive while this is true.
bool GR_Target_IsSaved(const STexture* record) {
    for (int32_t frame = 0; frame < g_Top; ++frame)
        for (STexture* saved : g_TargetStack[frame].records)
            if (saved == record) return true;
    return false;
}

void GR_Target_Forget(const STexture* record) {
    for (auto*& current : g_TargetTextures)
        if (current == record) current = nullptr;
}

void GR_Target_SceneEnd() {
    if (g_Top == 1) {
        GR_Target_Pop();
        return;
    }
    // More than one frame: the stack is emptied without restoring; the saved references go.
    while (g_Top > 0) ReleaseFrame(g_TargetStack[--g_Top]);
}

void GR_Clear(uint32_t colour, float depth, uint32_t flags) {
    if (!g_Display.device || !g_Display.sceneOpen || flags == 0) return;
    // Without the flush, primitives issued before the clear would be drawn over the cleared
    // target.
    GR_Batch_Flush();
    uint32_t argb = SwapRedBlue(colour);
    if (!g_Display.manualClears) {
        g_Display.device->Clear(flags, argb, 1.0f, 0);
        return;
    }
    DrawnClear(argb, depth, flags);
}

uint32_t GR_ScreenGetPixel(int32_t x, int32_t y) {
    if (!g_Display.device || x < 0 || y < 0) return 0;
    // The current render target: a surface set as the target (the application surface while
    // the views draw), else the back buffer over the screen.
    const STexture* target = GR_Target_Current(0);
    const int32_t limitWidth = target ? target->width : g_GRTransform.screenWidth;
    const int32_t limitHeight = target ? target->height : g_GRTransform.screenHeight;
    int32_t width = 1, height = 1;
    // Only negative coordinates are rejected above; the upper limits go along with the request.
    // The returned buffer belongs to this function and is freed below.
    uint8_t* pixel = GR_ReadBackBuffer(limitWidth, limitHeight, x, y, &width, &height);
    if (!pixel) return 0;
    // Bytes B, G, R, A to a script colour 0xAABBGGRR.
    const uint32_t colour =
        uint32_t(pixel[2]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[0]) << 16 | uint32_t(pixel[3]) << 24;
    MEM_FREE(pixel);
    return colour;
}
