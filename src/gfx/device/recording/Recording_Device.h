// A device that draws nothing and keeps everything it is told: every call in order, the state
// in force at each draw, and copies of the vertices drawn. Tests inspect it; headless runs use
// it as a device that always succeeds. Textures, surfaces and vertex buffers are real memory,
// so locks, uploads, clears of colour surfaces and pixel reads behave as on a real device.
// Failures can be injected to exercise the callers' error paths.
#pragma once

#include "gfx/device/Device_Interface.h"

#include <string>
#include <vector>

namespace gfx {

enum class RecordedCallKind : int32_t {
    BeginScene,
    EndScene,
    Present,
    Clear,
    Reset,
    SetRenderState,
    SetSamplerState,
    SetTextureCombine,
    SetTexture,
    SetTransform,
    SetViewport,
    SetRenderTarget,
    SetDepthStencilSurface,
    StretchRect,
    SetFvf,
    SetVertexDeclaration,
    SetStreamSource,
    DrawPrimitive,
    DrawPrimitiveUp,
    SetLight,
    LightEnable,
    SetMaterial,
    SetShader,
    SetShaderConstants,
};

// One call: what it was and its arguments (their meaning depends on the kind: a state id and
// value, a stage and texture, clear flags and colour, a slot and surface...).
struct RecordedCall {
    RecordedCallKind kind;
    int32_t first = 0;
    uint32_t second = 0;
    float number = 0.0f;
    const void* object = nullptr;
};

// The device as a draw call found it.
struct RecordedDraw {
    PrimitiveKind kind;
    int32_t primitiveCount;
    int32_t vertexCount;
    int32_t firstVertex;
    bool fromUserMemory;
    DeviceTexture* texture; // stage 0, not referenced
    uint32_t fvf;
    DeviceVertexDeclaration* declaration;
    int32_t stride;
    std::vector<uint8_t> vertices; // vertexCount x stride bytes as drawn
    uint32_t renderStates[kRenderStateCount];
    uint32_t samplerStates[kSamplerStageCount][kSamplerStateCount];
    TextureCombine combine;
    DeviceMatrix transforms[3];
    DeviceSurface* target; // slot 0, not referenced
    Viewport viewport;
    DeviceShader* shader;                        // not referenced; null for the fixed-function pipeline
    DeviceTexture* textures[kSamplerStageCount]; // every stage, not referenced
};

// One write into a stage's constant registers.
struct RecordedConstants {
    ShaderStage stage;
    ShaderRegisterSet set;
    int32_t firstRegister;
    int32_t count;
    std::vector<uint32_t> words; // count x 4
    // Word `component` of register `firstRegister + index` as a float or an integer.
    float Float(int32_t index, int32_t component) const;
    int32_t Int(int32_t index, int32_t component) const;
};

class RecordingDevice final : public GfxDevice {
public:
    explicit RecordingDevice(const PresentParameters& parameters = {}, const DeviceCaps* caps = nullptr);
    ~RecordingDevice() override;

    // Inspection. The record holds what was done since the last ClearRecord; a scene that begins
    // when it holds more than these many calls or draws clears it first, so that a run of many
    // thousand frames keeps only its latest ones.
    static constexpr size_t kRecordCallLimit = 1u << 18;
    static constexpr size_t kRecordDrawLimit = 1u << 12;
    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    const std::vector<RecordedDraw>& Draws() const { return m_draws; }
    const std::vector<RecordedConstants>& ConstantWrites() const { return m_constantWrites; }
    int32_t CountCalls(RecordedCallKind kind) const;
    void ClearRecord();
    int32_t LiveObjects() const { return m_liveObjects; }

    // Failure injection: the next `count` creations of that kind fail; locks fail while set.
    void FailTextureCreations(int32_t count) { m_failTextures = count; }
    void FailVertexBufferCreations(int32_t count) { m_failVertexBuffers = count; }
    void FailVertexBufferLocks(bool fail) { m_failVertexBufferLocks = fail; }
    void SetStatus(DeviceStatus status) { m_status = status; }
    bool SceneOpen() const { return m_sceneOpen; }
    // The lighting the device holds (index 0..kDeviceLights-1).
    const DeviceLight& Light(int32_t index) const { return m_lights[index]; }
    bool LightEnabled(int32_t index) const { return m_lightEnabled[index]; }
    const DeviceMaterial& Material() const { return m_material; }
    // A register of a stage's constant file as the last write left it (zero before any).
    const uint32_t* ShaderRegister(ShaderStage stage, int32_t index) const;
    // The next `count` program creations fail at the pixel stage with these messages.
    void FailShaderCreations(int32_t count) { m_failShaders = count; }

    // GfxDevice.
    const char* Description() const override { return m_description.c_str(); }
    const DeviceCaps& Caps() const override { return m_caps; }
    DeviceStatus TestCooperativeLevel() override { return m_status; }
    bool Reset(const PresentParameters& parameters) override;
    const PresentParameters& Parameters() const override { return m_parameters; }
    bool BeginScene() override;
    bool EndScene() override;
    bool Present() override;
    // No display, so no blank to wait for: the poll ends at once and recorded runs are not paced.
    bool InVerticalBlank() override { return true; }
    bool Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) override;
    void SetRenderState(RenderState state, uint32_t value) override;
    uint32_t GetRenderState(RenderState state) const override;
    void SetSamplerState(int32_t stage, SamplerState state, uint32_t value) override;
    uint32_t GetSamplerState(int32_t stage, SamplerState state) const override;
    void SetTextureCombine(int32_t stage, TextureCombine combine) override;
    void SetTexture(int32_t stage, DeviceTexture* texture) override;
    DeviceTexture* GetTexture(int32_t stage) const override;
    void SetTransform(TransformKind kind, const DeviceMatrix& matrix) override;
    const DeviceMatrix& GetTransform(TransformKind kind) const override;
    void SetViewport(const Viewport& viewport) override;
    const Viewport& GetViewport() const override { return m_viewport; }
    void SetLight(int32_t index, const DeviceLight& light) override;
    void LightEnable(int32_t index, bool on) override;
    void SetMaterial(const DeviceMaterial& material) override;
    DeviceTexture* CreateTexture(int32_t width, int32_t height, int32_t levels, bool renderTarget, PixelFormat format,
                                 MemoryPool pool) override;
    DeviceSurface* CreateRenderTargetSurface(int32_t width, int32_t height, PixelFormat format,
                                             int32_t multisample) override;
    DeviceSurface* CreateDepthStencilSurface(int32_t width, int32_t height, PixelFormat format,
                                             int32_t multisample) override;
    DeviceVertexBuffer* CreateVertexBuffer(int32_t bytes, bool dynamic, uint32_t fvf, MemoryPool pool) override;
    DeviceVertexDeclaration* CreateVertexDeclaration(const VertexElement* elements, int32_t count) override;
    bool SetRenderTarget(int32_t slot, DeviceSurface* surface) override;
    DeviceSurface* GetRenderTarget(int32_t slot) override;
    bool SetDepthStencilSurface(DeviceSurface* surface) override;
    DeviceSurface* GetDepthStencilSurface() override;
    DeviceSurface* GetBackBuffer() override;
    using GfxDevice::StretchRect;
    bool StretchRect(DeviceSurface* source, const Rect* sourceArea, DeviceSurface* destination,
                     const Rect* destinationArea) override;
    bool ReadPixels(DeviceSurface* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint8_t* outBgra) override;
    void SetFvf(uint32_t fvf) override;
    void SetVertexDeclaration(DeviceVertexDeclaration* declaration) override;
    void SetStreamSource(DeviceVertexBuffer* buffer, int32_t offset, int32_t stride) override;
    bool DrawPrimitive(PrimitiveKind kind, int32_t firstVertex, int32_t primitiveCount) override;
    bool DrawPrimitiveUp(PrimitiveKind kind, int32_t primitiveCount, const void* vertices, int32_t stride) override;
    DeviceShader* CreateShader(std::string_view vertexSource, std::string_view pixelSource,
                               ShaderFailure* failure) override;
    void SetShader(DeviceShader* shader) override;
    DeviceShader* GetShader() const override { return m_shader; }
    void SetShaderConstants(ShaderStage stage, ShaderRegisterSet set, int32_t firstRegister, const void* values,
                            int32_t count) override;

    // Used by the resource classes.
    void ObjectCreated() { ++m_liveObjects; }
    void ObjectDeleted() { --m_liveObjects; }
    bool VertexBufferLocksFail() const { return m_failVertexBufferLocks; }

private:
    void Record(RecordedCallKind kind, int32_t first = 0, uint32_t second = 0, float number = 0.0f,
                const void* object = nullptr);
    void RecordDraw(PrimitiveKind kind, int32_t primitiveCount, int32_t firstVertex, const uint8_t* vertices,
                    int32_t stride, bool fromUserMemory);
    void SetDefaultStates();

    std::string m_description;
    DeviceCaps m_caps;
    PresentParameters m_parameters;
    DeviceStatus m_status = DeviceStatus::Ok;
    bool m_sceneOpen = false;
    std::vector<RecordedCall> m_calls;
    std::vector<RecordedDraw> m_draws;
    std::vector<RecordedConstants> m_constantWrites;
    DeviceShader* m_shader = nullptr; // referenced
    uint32_t m_shaderRegisters[2][kShaderRegisters][4] = {};
    int32_t m_failShaders = 0;
    uint32_t m_renderStates[kRenderStateCount] = {};
    uint32_t m_samplerStates[kSamplerStageCount][kSamplerStateCount] = {};
    TextureCombine m_combine[kSamplerStageCount] = {};
    DeviceTexture* m_textures[kSamplerStageCount] = {};
    DeviceMatrix m_transforms[3];
    Viewport m_viewport;
    DeviceLight m_lights[kDeviceLights];
    bool m_lightEnabled[kDeviceLights] = {};
    DeviceMaterial m_material;
    DeviceSurface* m_backBuffer = nullptr;
    DeviceSurface* m_defaultDepth = nullptr;
    DeviceSurface* m_targets[4] = {};
    DeviceSurface* m_depth = nullptr;
    uint32_t m_fvf = 0;
    DeviceVertexDeclaration* m_declaration = nullptr;
    DeviceVertexBuffer* m_stream = nullptr;
    int32_t m_streamOffset = 0;
    int32_t m_streamStride = 0;
    int32_t m_failTextures = 0;
    int32_t m_failVertexBuffers = 0;
    bool m_failVertexBufferLocks = false;
    int32_t m_liveObjects = 0;
};

} // namespace gfx
