/*
 * Keeps a record of the pipeline state that drawing wants beside the values last handed to the
 * device, so that only differences are sent. The GR_Set functions translate a request into
 * numbered render or sampler entries of g_GPUState, and a change marks its entry dirty. Nothing
 * recorded this way reaches the device until Apply passes the dirty entries to GR_ApplyRenderState
 * and GR_ApplySamplerState, which map the numbers to the device's own values. g_GPUSetters
 * remembers choices such as fog and hidden in their original form, because the entries derived
 * from them also depend on the projection, the 3D mode or the device.
 */
#include "gfx/GR_GPUState.h"

#include "core/Console_Output.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"

#include <cstring>

SGPUState g_GPUState;
SGPUSetterState g_GPUSetters;

namespace {

// Every entry is a 32-bit integer, so float settings are held as their IEEE 754 bit patterns.
constexpr int32_t kFloatOne = 0x3F800000;     // 1.0f
constexpr int32_t kFloatSixteen = 0x41800000; // 16.0f

struct RenderDefault {
    int32_t id, value;
};
// Ids not listed default to 0.
constexpr RenderDefault kRenderDefaults[] = {
    {kGPUFillMode, 3},       {kGPUShadeMode, 2},        {kGPUZWriteEnable, 1},
    {kGPUSrcBlend, 5},       {kGPUDestBlend, 6},        {kGPUZFunc, 4},
    {kGPUAlphaTestFunc, 5},  {kGPUBlendEnable, 1},      {kGPUFogTableMode, 1},
    {kGPUFogEnd, kFloatOne}, {kGPUFogVertexMode, 3},    {kGPUColourWriteEnable, 15},
    {kGPUStencilFail, 1},    {kGPUStencilDepthFail, 1}, {kGPUStencilPass, 1},
    {kGPUStencilFunc, 8},    {kGPUStencilReadMask, -1}, {kGPUStencilWriteMask, -1},
    {kGPUSrcBlendAlpha, 5},  {kGPUDestBlendAlpha, 6},
};
// One stage's defaults in order of setting number; Init repeats the row for each stage.
constexpr int32_t kSamplerDefaults[kGPUSamplerSettings] = {1, 1, 0, 0, 1, 0, kFloatSixteen, 0, 16, 2};

float FloatFromBits(int32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// Copies the bits instead of converting the number: 1.0f becomes 0x3F800000, not 1.
int32_t BitsFromFloat(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

void SGPUState::Init() {
    // Clears the object as raw bytes, so SGPUState must stay a plain struct without virtual
    // functions or members that own memory.
    std::memset(this, 0, sizeof *this);
    for (const RenderDefault& entry : kRenderDefaults) wantedRender[entry.id] = entry.value;
    for (int32_t i = 0; i < kGPUSamplerValues; ++i) wantedSampler[i] = kSamplerDefaults[i % kGPUSamplerSettings];
    // The sent copy starts equal to the wanted one although the device has received nothing; the
    // dirty marks set below are what make the first Apply send the defaults.
    std::memcpy(sentRender, wantedRender, sizeof sentRender);
    std::memcpy(sentSampler, wantedSampler, sizeof sentSampler);
    // Sets one bit for each render state: a count of 5 would give 32 - 1 = 31, five set bits. The
    // count must stay below 64, since shifting a 64-bit value by 64 is undefined.
    renderDirty = (uint64_t(1) << kGPURenderStates) - 1;
    for (bool& flag : samplerDirty) flag = true;
    anyDirty = true;
    stackCount = 0;

    // Written directly instead of through the setters, which would change the entries just filled.
    // The fog end of 1.0 matches the default of kGPUFogEnd.
    g_GPUSetters.fog = false;
    g_GPUSetters.fogColour = 0;
    g_GPUSetters.fogStart = 0.0f;
    g_GPUSetters.fogEnd = 1.0f;
    g_GPUSetters.hidden = true;
    g_GPUSetters.perspective = true;
    for (int32_t stage = 0; stage < kGPUSamplerStages; ++stage) {
        g_GPUSetters.interpolation[stage] = true;
        g_GPUSetters.repeat[stage] = false;
    }
}

// A full recount is needed because a setter can also clear a mark, and that may have been the last
// one. The sampler scan stops at the first dirty entry.
void SGPUState::RecomputeDirty() {
    bool any = renderDirty != 0;
    for (int32_t i = 0; !any && i < kGPUSamplerValues; ++i) any = samplerDirty[i];
    anyDirty = any;
}

// Compares with the sent value, so a change that is undone before Apply costs nothing: with 5
// sent, wanting 2 sets the bit and wanting 5 again clears it. An unchanged wanted value returns
// early and leaves its dirty mark alone, which preserves marks set by Init. Ids out of range are
// ignored.
void SGPUState::SetRenderState(int32_t id, int32_t value) {
    if (id < 0 || id >= kGPURenderStates || wantedRender[id] == value) return;
    uint64_t bit = uint64_t(1) << id;
    if (value != sentRender[id])
        renderDirty |= bit;
    else
        renderDirty &= ~bit;
    wantedRender[id] = value;
    RecomputeDirty();
}

void SGPUState::SetSamplerState(int32_t stage, int32_t setting, int32_t value) {
    if (stage < 0 || stage >= kGPUSamplerStages || setting < 0 || setting >= kGPUSamplerSettings) return;
    // Stages lie one after another in the flat array, each with its settings side by side; Pop and
    // Apply undo this with a division and a remainder.
    int32_t index = stage * kGPUSamplerSettings + setting;
    if (wantedSampler[index] == value) return;
    samplerDirty[index] = value != sentSampler[index];
    wantedSampler[index] = value;
    RecomputeDirty();
}

// Reports the wanted value, which the device may not have received yet. An id out of range gives
// 0, the same as a state that is 0.
int32_t SGPUState::GetRenderState(int32_t id) const {
    return id >= 0 && id < kGPURenderStates ? wantedRender[id] : 0;
}

int32_t SGPUState::GetSamplerState(int32_t stage, int32_t setting) const {
    if (stage < 0 || stage >= kGPUSamplerStages || setting < 0 || setting >= kGPUSamplerSettings) return 0;
    return wantedSampler[stage * kGPUSamplerSettings + setting];
}

// Saves only the wanted values, render states first and samplers after them. What the device holds
// is not part of a frame, and a full stack saves nothing.
void SGPUState::Push() {
    if (stackCount >= kGPUStackFrames) {
        if (g_DebugConsole) g_DebugConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    std::memcpy(stack[stackCount], wantedRender, sizeof wantedRender);
    std::memcpy(stack[stackCount] + kGPURenderStates, wantedSampler, sizeof wantedSampler);
    ++stackCount;
}

void SGPUState::Pop() {
    if (stackCount > 0) {
        --stackCount;
    } else if (g_DebugConsole) {
        g_DebugConsole->Output("Attempting to drop below bottom of GPU state stack\n");
    }
    const int32_t* frame = stack[stackCount];
    // Restoring through the setters marks only the entries that differ from what was sent; the
    // device sees them at the next Apply.
    for (int32_t id = 0; id < kGPURenderStates; ++id) SetRenderState(id, frame[id]);
    for (int32_t index = 0; index < kGPUSamplerValues; ++index)
        SetSamplerState(index / kGPUSamplerSettings, index % kGPUSamplerSettings, frame[kGPURenderStates + index]);
}

// Sends the wanted value of each dirty entry, then records it as sent and clears its mark. An
// entry counts as sent even when there is no device to take it, so a newly created device cannot
// rely on the record alone.
void SGPUState::Apply() {
    if (renderDirty) {
        for (int32_t id = 0; id < kGPURenderStates; ++id) {
            if (!(renderDirty & (uint64_t(1) << id))) continue;
            GR_ApplyRenderState(id, wantedRender[id]);
            sentRender[id] = wantedRender[id];
        }
        renderDirty = 0;
    }
    for (int32_t index = 0; index < kGPUSamplerValues; ++index) {
        if (!samplerDirty[index]) continue;
        GR_ApplySamplerState(index / kGPUSamplerSettings, index % kGPUSamplerSettings, wantedSampler[index]);
        sentSampler[index] = wantedSampler[index];
        samplerDirty[index] = false;
    }
    anyDirty = false;
}

// Writes the wanted values as four bytes each, lowest byte first, starting with id 1; id 0 is left
// out. The buffer needs (kGPURenderStates - 1) * 4 bytes. A value of 0x01020304 for id 2 fills
// bytes 4 to 7 with 04 03 02 01.
void SGPUState::WriteRenderStates(uint8_t* buffer) const {
    for (int32_t id = 1; id < kGPURenderStates; ++id) {
        uint32_t value = uint32_t(wantedRender[id]);
        for (int32_t byte = 0; byte < 4; ++byte) buffer[(id - 1) * 4 + byte] = uint8_t(value >> (8 * byte));
    }
}

// Marks the render states dirty without comparing them, because after a device reset the sent copy
// may no longer match what the device holds, and a plain Apply would skip them.
void GR_GPUState_ForceApply() {
    g_GPUState.renderDirty = (uint64_t(1) << kGPURenderStates) - 1;
    for (int32_t index = 0; index < kGPUSamplerSettings; ++index) g_GPUState.samplerDirty[index] = true;
    g_GPUState.anyDirty = true;
    g_GPUState.Apply();
}

// Translates one recorded entry into the device's render state. Values outside the known range
// fall back to a fixed choice instead of being passed on.
void GR_ApplyRenderState(int32_t id, int32_t value) {
    gfx::GfxDevice* device = g_Display.device;
    if (!device) return;
    using gfx::RenderState;
    uint32_t v = uint32_t(value);
    auto send = [device](RenderState state, uint32_t sent) { device->SetRenderState(state, sent); };
    // Out-of-range numbers become 1 for blend factors and stencil operations and 8 for
    // comparisons: blend(18) gives 1, compare(0) gives 8.
    auto blend = [](int32_t factor) { return uint32_t(factor >= 1 && factor <= 17 ? factor : 1); };
    auto compare = [](int32_t function) { return uint32_t(function >= 1 && function <= 7 ? function : 8); };
    auto stencil = [](int32_t operation) { return uint32_t(operation >= 1 && operation <= 8 ? operation : 1); };
    // Every number other than 0, 1 and 2 means linear fog, including the 3 that GR_SetFog writes.
    auto fogMode = [](int32_t mode) {
        return uint32_t(mode == 0   ? gfx::FogMode::None
                        : mode == 1 ? gfx::FogMode::Exponential
                        : mode == 2 ? gfx::FogMode::SquaredExponential
                                    : gfx::FogMode::Linear);
    };
    switch (id) {
    case kGPUZTestEnable:
        send(RenderState::DepthEnable, v != 0);
        break;
    case kGPUFillMode:
        send(RenderState::FillMode, uint32_t(value == 1   ? gfx::FillMode::Point
                                             : value == 2 ? gfx::FillMode::Wireframe
                                                          : gfx::FillMode::Solid));
        break;
    case kGPUShadeMode:
        send(RenderState::ShadeMode, uint32_t(value == 1 ? gfx::ShadeMode::Flat : gfx::ShadeMode::Gouraud));
        break;
    case kGPUZWriteEnable:
        send(RenderState::DepthWriteEnable, v != 0);
        break;
    case kGPUAlphaTestEnable:
        send(RenderState::AlphaTestEnable, v != 0);
        break;
    case kGPUSrcBlend:
        send(RenderState::SourceBlend, blend(value));
        break;
    case kGPUDestBlend:
        send(RenderState::DestinationBlend, blend(value));
        break;
    case kGPUCullMode:
        send(RenderState::CullMode, uint32_t(value == 1   ? gfx::CullMode::Clockwise
                                             : value == 2 ? gfx::CullMode::CounterClockwise
                                                          : gfx::CullMode::None));
        break;
    case kGPUZFunc:
        send(RenderState::DepthFunction, compare(value));
        break;
    case kGPUAlphaTestRef:
        send(RenderState::AlphaReference, v);
        break;
    case kGPUAlphaTestFunc:
        send(RenderState::AlphaFunction, compare(value));
        break;
    case kGPUBlendEnable:
        send(RenderState::AlphaBlendEnable, v != 0);
        break;
    case kGPUFogEnable:
        send(RenderState::FogEnable, v != 0);
        break;
    case kGPUFogColour:
        send(RenderState::FogColour, v);
        break;
    case kGPUFogTableMode:
        send(RenderState::FogTableMode, fogMode(value));
        break;
    case kGPUFogStart:
        // Already float bits from GR_Fog_UpdateRange, so they are passed on without conversion.
        send(RenderState::FogStart, v);
        break;
    case kGPUFogEnd:
        send(RenderState::FogEnd, v);
        break;
    case kGPURangeFog:
        send(RenderState::RangeFogEnable, v != 0);
        break;
    case kGPULighting:
        send(RenderState::Lighting, v != 0);
        break;
    case kGPUFogVertexMode:
        send(RenderState::FogVertexMode, fogMode(value));
        break;
    case kGPUColourWriteEnable:
        // Keeps the four channel bits that GR_SetColourWriteEnable packs.
        send(RenderState::ColourWriteEnable, v & 15);
        break;
    case kGPUStencilEnable:
        send(RenderState::StencilEnable, v != 0);
        break;
    case kGPUStencilFail:
        send(RenderState::StencilFail, stencil(value));
        break;
    case kGPUStencilDepthFail:
        send(RenderState::StencilDepthFail, stencil(value));
        break;
    case kGPUStencilPass:
        send(RenderState::StencilPass, stencil(value));
        break;
    case kGPUStencilFunc:
        send(RenderState::StencilFunction, compare(value));
        break;
    case kGPUStencilRef:
        send(RenderState::StencilReference, v);
        break;
    case kGPUStencilReadMask:
        send(RenderState::StencilMask, v);
        break;
    case kGPUStencilWriteMask:
        send(RenderState::StencilWriteMask, v);
        break;
    default:
        break; // unused ids and the separate alpha blend are not sent
    }
}

void GR_ApplySamplerState(int32_t stage, int32_t setting, int32_t value) {
    gfx::GfxDevice* device = g_Display.device;
    if (!device || stage < 0 || stage >= kGPUSamplerStages) return;
    using gfx::SamplerState;
    // Only 1 selects linear filtering and only 0 selects wrapping; other values mean point and
    // clamp.
    auto filter = [](int32_t v) { return uint32_t(v == 1 ? gfx::TextureFilter::Linear : gfx::TextureFilter::Point); };
    auto address = [](int32_t v) { return uint32_t(v == 0 ? gfx::TextureAddress::Wrap : gfx::TextureAddress::Clamp); };
    switch (setting) {
    case kGPUMagFilter:
        device->SetSamplerState(stage, SamplerState::MagFilter, filter(value));
        break;
    case kGPUMinFilter:
        device->SetSamplerState(stage, SamplerState::MinFilter, filter(value));
        break;
    case kGPUAddressU:
        device->SetSamplerState(stage, SamplerState::AddressU, address(value));
        break;
    case kGPUAddressV:
        device->SetSamplerState(stage, SamplerState::AddressV, address(value));
        break;
    // The remaining settings are recorded, saved and restored but not sent.
    default:
        break;
    }
}

// Goes straight to the device without an entry in g_GPUState, so Apply cannot repeat it and
// GR_ResetDeviceState has to call it.
void GR_EnableNormalizeNormals() {
    if (g_Display.device) g_Display.device->SetRenderState(gfx::RenderState::NormalizeNormals, 1);
}

// The separate alpha factors are only recorded: GR_ApplyRenderState does not send them, but Push
// and WriteRenderStates include them.
void GR_SetBlendModeExt(int32_t source, int32_t destination) {
    g_GPUState.SetRenderState(kGPUSrcBlend, source);
    g_GPUState.SetRenderState(kGPUDestBlend, destination);
    g_GPUState.SetRenderState(kGPUSrcBlendAlpha, source);
    g_GPUState.SetRenderState(kGPUDestBlendAlpha, destination);
}

void GR_SetBlendMode(int32_t mode) {
    switch (mode) {
    case 1:
        GR_SetBlendModeExt(5, 2);
        break; // add
    case 2:
        GR_SetBlendModeExt(5, 4);
        break; // max
    case 3:
        GR_SetBlendModeExt(1, 4);
        break; // subtract
    // Unknown modes give normal blending, the same 5 and 6 as in kRenderDefaults.
    default:
        GR_SetBlendModeExt(5, 6);
        break;
    }
}

// Packs one bit per channel: red and alpha alone give 1 + 8 = 9, all four give the default of 15.
void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha) {
    g_GPUState.SetRenderState(kGPUColourWriteEnable,
                              int32_t(red) + int32_t(green) * 2 + int32_t(blue) * 4 + int32_t(alpha) * 8);
}

void GR_SetCulling(bool on) {
    // Culling on uses 2, which GR_ApplyRenderState turns into CounterClockwise; 0 becomes None.
    g_GPUState.SetRenderState(kGPUCullMode, on ? 2 : 0);
}

// The depth test needs both this choice and 3D mode. The choice is remembered outside 3D mode too,
// so GR_ResetDeviceState can combine the two again.
void GR_SetHidden(bool on) {
    g_GPUSetters.hidden = on;
    g_GPUState.SetRenderState(kGPUZTestEnable, g_GRTransform.mode3D && on ? 1 : 0);
}

void GR_SetLighting(bool on) {
    g_GPUState.SetRenderState(kGPULighting, on ? 1 : 0);
}
void GR_SetShading(bool smooth) {
    g_GPUState.SetRenderState(kGPUShadeMode, smooth ? 2 : 1);
}
void GR_SetZWriteEnable(bool on) {
    g_GPUState.SetRenderState(kGPUZWriteEnable, on ? 1 : 0);
}
void GR_SetAlphaTestRef(int32_t value) {
    g_GPUState.SetRenderState(kGPUAlphaTestRef, value);
}
int32_t GR_GetAlphaTestRef() {
    return g_GPUState.GetRenderState(kGPUAlphaTestRef);
}
bool GR_GetAlphaTest() {
    return g_GPUState.GetRenderState(kGPUAlphaTestEnable) != 0;
}

void GR_SetAlphaTest(bool on) {
    // Ignored without a device, so GR_GetAlphaTest then keeps returning the earlier value.
    if (g_Display.device) g_GPUState.SetRenderState(kGPUAlphaTestEnable, on ? 1 : 0);
}

// Prefers table fog when the device offers both kinds; 0 means no device or no fog support.
int32_t GR_Fog_GetMode() {
    if (!g_Display.device) return 0;
    const gfx::DeviceCaps& caps = g_Display.device->Caps();
    return caps.tableFog ? 1 : caps.vertexFog ? 2 : 0;
}

void GR_SetFog(bool on, uint32_t colour, double start, double end) {
    g_GPUSetters.fog = on;
    // Swaps the lowest and third bytes and forces the top byte to 255: 0x112233 becomes
    // 0xFF332211.
    g_GPUSetters.fogColour = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    // Distances lose their fraction and pass through 16 bits: 350.75 is kept as 350, and only
    // whole values from -32768 to 32767 come through unchanged.
    g_GPUSetters.fogStart = float(int16_t(int32_t(start)));
    g_GPUSetters.fogEnd = float(int16_t(int32_t(end)));
    if (!on) {
        g_GPUState.SetRenderState(kGPUFogEnable, 0);
        return;
    }
    g_GPUState.SetRenderState(kGPUFogEnable, 1);
    int32_t mode = GR_Fog_GetMode();
    if (mode == 1) {
        g_GPUState.SetRenderState(kGPUFogTableMode, 3);
    } else if (mode == 2) {
        g_GPUState.SetRenderState(kGPUFogVertexMode, 3);
        g_GPUState.SetRenderState(kGPURangeFog, 1);
    } else {
        // With no fog support the remembered choice is dropped as well, so a later
        // GR_ResetDeviceState does not ask for fog again.
        g_GPUSetters.fog = false;
        g_GPUState.SetRenderState(kGPUFogEnable, 0);
        return;
    }
    g_GPUState.SetRenderState(kGPUFogColour, int32_t(g_GPUSetters.fogColour));
    GR_Fog_UpdateRange();
}

// Derives the device's fog range from the remembered distances, which it leaves untouched, so it
// can run again after the projection changes. In an orthographic view the distances become
// fractions of the depth range: near 0 and far 1000 turn 250 and 750 into 0.25 and 0.75. The two
// planes must differ there.
void GR_Fog_UpdateRange() {
    float start = g_GPUSetters.fogStart, end = g_GPUSetters.fogEnd;
    if (g_GRTransform.orthographic) {
        float n = g_GRTransform.nearPlane, f = g_GRTransform.farPlane;
        start = (start - n) / (f - n);
        end = (end - n) / (f - n);
    }
    g_GPUState.SetRenderState(kGPUFogStart, BitsFromFloat(start));
    g_GPUState.SetRenderState(kGPUFogEnd, BitsFromFloat(end));
    (void)FloatFromBits;
}

// Sets both filters together and remembers the choice for the getter; a stage out of range is
// ignored.
void GR_Texture_SetInterpolationStage(int32_t stage, bool on) {
    if (stage < 0 || stage >= kGPUSamplerStages) return;
    g_GPUSetters.interpolation[stage] = on;
    g_GPUState.SetSamplerState(stage, kGPUMagFilter, on ? 1 : 0);
    g_GPUState.SetSamplerState(stage, kGPUMinFilter, on ? 1 : 0);
}

void GR_Texture_SetInterpolationAll(bool on) {
    for (int32_t stage = 0; stage < kGPUSamplerStages; ++stage) GR_Texture_SetInterpolationStage(stage, on);
}

void GR_Texture_SetRepeatStage(int32_t stage, bool on) {
    if (stage < 0 || stage >= kGPUSamplerStages) return;
    g_GPUSetters.repeat[stage] = on;
    // Repeat maps to 0, which is sent as Wrap, and no repeat to 1, sent as Clamp, for both texture
    // axes.
    g_GPUState.SetSamplerState(stage, kGPUAddressU, on ? 0 : 1);
    g_GPUState.SetSamplerState(stage, kGPUAddressV, on ? 0 : 1);
}

void GR_Texture_SetRepeatAll(bool on) {
    for (int32_t stage = 0; stage < kGPUSamplerStages; ++stage) GR_Texture_SetRepeatStage(stage, on);
}

// Answers for stage 0 alone; other stages can differ after GR_Texture_SetRepeatStage.
bool GR_Texture_GetRepeat() {
    return g_GPUSetters.repeat[0];
}
bool GR_Texture_GetInterpolation() {
    return g_GPUSetters.interpolation[0];
}

void GR_Texture_SetBlending(bool on) {
    // Draws what the batch has collected before the blending of the texture stages changes under
    // it.
    GR_Batch_Flush();
    GR_TexStage_SetBlending(on);
}
