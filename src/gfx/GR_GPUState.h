// All render and sampler state of the device goes through one record: callers set wanted values
// by engine state id, a value that differs from what the device last received is marked dirty,
// and the batch flush sends the dirty ones in one pass. A value set and set back between two
// flushes costs nothing. The record also keeps a 32-frame stack of saved state sets.
#pragma once

#include <cstdint>

constexpr int32_t kGPURenderStates = 36;
constexpr int32_t kGPUSamplerStages = 8;
constexpr int32_t kGPUSamplerSettings = 10;
constexpr int32_t kGPUSamplerValues = kGPUSamplerStages * kGPUSamplerSettings;
constexpr int32_t kGPUStackFrames = 32;

// Engine render state ids.
enum GPURenderStateId : int32_t {
    kGPUZTestEnable = 1,
    kGPUFillMode = 2,
    kGPUShadeMode = 3,
    kGPUZWriteEnable = 4,
    kGPUAlphaTestEnable = 5,
    kGPUSrcBlend = 6,
    kGPUDestBlend = 7,
    kGPUCullMode = 8,
    kGPUZFunc = 9,
    kGPUAlphaTestRef = 10,
    kGPUAlphaTestFunc = 11,
    kGPUBlendEnable = 12,
    kGPUFogEnable = 13,
    kGPUFogColour = 15,
    kGPUFogTableMode = 16,
    kGPUFogStart = 17,
    kGPUFogEnd = 18,
    kGPURangeFog = 20,
    kGPULighting = 21,
    kGPUFogVertexMode = 23,
    kGPUColourWriteEnable = 24,
    kGPUStencilEnable = 25,
    kGPUStencilFail = 26,
    kGPUStencilDepthFail = 27,
    kGPUStencilPass = 28,
    kGPUStencilFunc = 29,
    kGPUStencilRef = 30,
    kGPUStencilReadMask = 31,
    kGPUStencilWriteMask = 32,
    kGPUSeparateAlphaEnable = 33,
    kGPUSrcBlendAlpha = 34,
    kGPUDestBlendAlpha = 35,
};

// Sampler settings per stage.
enum GPUSamplerSetting : int32_t {
    kGPUMagFilter = 0,
    kGPUMinFilter = 1,
    kGPUAddressU = 2,
    kGPUAddressV = 3,
    kGPUMipFilter = 4,
    kGPUMinMip = 5,
    kGPUMaxMip = 6,
    kGPUMipBias = 7,
    kGPUMaxAniso = 8,
    kGPUMipEnable = 9,
};

struct SGPUState {
    uint64_t renderDirty;
    bool samplerDirty[kGPUSamplerValues];
    int32_t sentRender[kGPURenderStates];
    int32_t sentSampler[kGPUSamplerValues];
    int32_t wantedRender[kGPURenderStates];
    int32_t wantedSampler[kGPUSamplerValues];
    bool anyDirty;
    int32_t stack[kGPUStackFrames][kGPURenderStates + kGPUSamplerValues];
    int32_t stackCount;

    void Init();
    void SetRenderState(int32_t id, int32_t value);
    void SetSamplerState(int32_t stage, int32_t setting, int32_t value);
    int32_t GetRenderState(int32_t id) const;
    int32_t GetSamplerState(int32_t stage, int32_t setting) const;
    void Push();
    void Pop();
    void Apply();
    // The 35 wanted values of ids 1..35 as little-endian 4-byte values (140 bytes).
    void WriteRenderStates(uint8_t* buffer) const;

private:
    void RecomputeDirty();
};
extern SGPUState g_GPUState;

void GR_GPUState_ForceApply();
void GR_ApplyRenderState(int32_t id, int32_t value);
void GR_ApplySamplerState(int32_t stage, int32_t setting, int32_t value);
void GR_EnableNormalizeNormals();

// Globals kept by the setters.
struct SGPUSetterState {
    bool fog = false;
    uint32_t fogColour = 0; // device colour 0xAARRGGBB
    float fogStart = 0.0f, fogEnd = 1.0f;
    bool hidden = true;
    bool perspective = true;
    bool interpolation[kGPUSamplerStages];
    bool repeat[kGPUSamplerStages];
};
extern SGPUSetterState g_GPUSetters;

void GR_SetBlendModeExt(int32_t source, int32_t destination);
void GR_SetBlendMode(int32_t mode);
void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
void GR_SetCulling(bool on);
void GR_SetHidden(bool on);
void GR_SetLighting(bool on);
void GR_SetShading(bool smooth);
// Fog colour is a script colour 0x00BBGGRR; start and end are taken as signed 16-bit values.
void GR_SetFog(bool on, uint32_t colour, double start, double end);
void GR_Fog_UpdateRange();
// 1 table fog, 2 vertex fog, 0 neither.
int32_t GR_Fog_GetMode();
void GR_SetZWriteEnable(bool on);
void GR_SetAlphaTest(bool on);
bool GR_GetAlphaTest();
void GR_SetAlphaTestRef(int32_t value);
int32_t GR_GetAlphaTestRef();
void GR_Texture_SetInterpolationAll(bool on);
void GR_Texture_SetInterpolationStage(int32_t stage, bool on);
void GR_Texture_SetRepeatAll(bool on);
void GR_Texture_SetRepeatStage(int32_t stage, bool on);
bool GR_Texture_GetRepeat();
bool GR_Texture_GetInterpolation();
void GR_Texture_SetBlending(bool on);
