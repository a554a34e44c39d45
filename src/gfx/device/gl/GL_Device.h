// The OpenGL 3.3 core device, drawn in an SDL2 window. The fixed-function pipeline the graphics
// code relies on is emulated by one shader program: colour times texture (or texture alone),
// alpha test with every comparison, fog (linear, exponential, squared), per-vertex lighting by up
// to eight directional and point lights, and the old device's pixel-centre convention; blending,
// depth, stencil, culling and colour masks map to GL state.
// Vertices reach GL through one streaming buffer for caller memory and through the callers'
// own vertex buffers otherwise.
#pragma once

#include "gfx/device/Device_Interface.h"
#include "gfx/device/gl/GL_Program.h"
#include "gfx/device/gl/GL_Resources.h"
#include "gfx/device/gl/GL_Shader.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>

namespace gfx {

class GLDevice final : public GfxDevice {
public:
    // Sets the SDL attributes a window needs for this device; call before creating the window.
    static void PrepareWindowAttributes();
    // Makes a GL 3.3 core context on the window; null with a reason in `error` on failure.
    static GLDevice* Create(SDL_Window* window, const PresentParameters& parameters, std::string* error);
    ~GLDevice() override;

    // Whether drawing is flushed in parts while a target is drawn (on the software rasteriser),
    // and how many such flushes were made since the device was made.
    bool FlushesWhileDrawing() const { return m_flushWhileDrawing; }
    int64_t FlushesMadeWhileDrawing() const { return m_flushesWhileDrawing; }

    const char* Description() const override { return m_description.c_str(); }
    const DeviceCaps& Caps() const override { return m_caps; }
    int64_t VideoMemoryBytes() const override { return m_videoMemory; }
    DeviceStatus TestCooperativeLevel() override;
    bool Reset(const PresentParameters& parameters) override;
    const PresentParameters& Parameters() const override { return m_parameters; }
    bool WindowDrawableSize(int32_t* width, int32_t* height) override;
    bool BeginScene() override;
    bool EndScene() override;
    bool Present() override;
    // OpenGL has no raster-status query. It has no need of one either: whenever the program
    // paces vertical sync the swap interval is 1 (waitForVerticalSync), so Present itself waits
    // for the blank, and the poll before it ends at once instead of spinning.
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
    // Quads are drawn indexed, four of each quad's six vertices fetched and shaded.
    bool DrawQuadList(int32_t firstVertex, int32_t quadCount) override;
    bool DrawPrimitiveUp(PrimitiveKind kind, int32_t primitiveCount, const void* vertices, int32_t stride) override;
    DeviceShader* CreateShader(std::string_view vertexSource, std::string_view pixelSource,
                               ShaderFailure* failure) override;
    void SetShader(DeviceShader* shader) override;
    DeviceShader* GetShader() const override { return m_shader; }
    void SetShaderConstants(ShaderStage stage, ShaderRegisterSet set, int32_t firstRegister, const void* values,
                            int32_t count) override;

    // Resources tell the device when they go, so that it forgets them.
    void TextureDeleted(GLTexture* texture);
    void SurfaceDeleted(GLSurface* surface);
    // A texture's pixels are about to be written or read outside a draw: a clear of it that is
    // still held back is done first.
    void TextureTouched(const GLTexture* texture);

private:
    GLDevice(SDL_Window* window, SDL_GLContext context, const PresentParameters& parameters);
    bool Initialise(std::string* error);
    // The back buffer's size for the parameters: SDL's drawable size, which in full screen is
    // the size asked for; there the window system's own size wins.
    void BackBufferSizeFor(const PresentParameters& parameters, int* width, int* height);
    void ApplyDefaultStates();
    void ApplyRenderState(RenderState state, uint32_t value);
    void ApplyCulling();
    void ApplySampler(int32_t stage);
    void ApplyViewport();
    // Binds the framebuffer of the current targets; false when it cannot be drawn to.
    bool BindTargets();
    bool PrepareDraw();
    void ComputeLightingUniforms();
    void SetupAttributes(GLuint buffer, intptr_t base);
    // Binds the stream and sets its attributes; returns the vertices its offset skips (the first
    // vertex a draw from it adds to its own).
    int32_t BindStream();
    // Whether the bound stream can be drawn from (set, unlocked, with a stride) and holds
    // `vertices` vertices (more than none) from vertex `firstVertex` on.
    bool StreamHolds(int32_t firstVertex, int64_t vertices) const;
    bool DrawArrays(PrimitiveKind kind, int32_t firstVertex, int32_t primitiveCount);
    // Counts primitives drawn into the current target and flushes when they reach the amount
    // due (only where flushing while drawing helps: m_flushWhileDrawing).
    void NoteDrawn(int64_t primitives);
    bool TargetIsFramebufferObject() const;
    void BindFramebufferFor(GLenum target, GLSurface* surface, GLuint scratch);
    // The clear of a texture target is held back until that target is drawn to, read, sampled or
    // cleared again (or its depth buffer is used elsewhere), so that a target cleared and then
    // left for another one is not handed to the driver as a scene of its own: a software
    // rasteriser flushes its scene, waking its threads, at each target switch after drawing.
    // The pixels are the same as with the clear done at once.
    bool ClearNeedsPending(const GLSurface* target, GLuint depth) const;
    void ResolvePendingClear();
    void SupersedePendingDepth(GLbitfield mask, const GLint scissor[4]);
    void IssueClear(GLbitfield mask, const float colour[4], float depth, GLint stencil, const GLint scissor[4]);

    SDL_Window* m_window;
    SDL_GLContext m_context;
    PresentParameters m_parameters;
    std::string m_description;
    DeviceCaps m_caps;
    int64_t m_videoMemory = -1;
    bool m_sceneOpen = false;
    // Flushes made while a target is drawn (see NoteDrawn); only on the software rasteriser,
    // whose work waits for a flush.
    bool m_flushWhileDrawing = false;
    const GLSurface* m_drawnTarget = nullptr; // the target the count below is of
    int64_t m_drawnSinceFlush = 0;
    int64_t m_flushAfter = 0;
    int64_t m_flushesWhileDrawing = 0;

    uint32_t m_renderStates[kRenderStateCount] = {};
    uint32_t m_samplerStates[kSamplerStageCount][kSamplerStateCount] = {};
    TextureCombine m_combine = TextureCombine::Modulate;
    GLTexture* m_textures[kSamplerStageCount] = {};
    DeviceMatrix m_transforms[3];
    Viewport m_viewport;
    DeviceLight m_lights[kDeviceLights];
    bool m_lightEnabled[kDeviceLights] = {};
    DeviceMaterial m_material;

    GLSurface* m_backBuffer = nullptr;
    GLSurface* m_target = nullptr; // slot 0, referenced
    GLSurface* m_depth = nullptr;  // referenced, null for none
    bool m_targetsChanged = true;
    GLuint m_boundDepth = 0; // the depth-stencil renderbuffer attached by the last BindTargets

    struct PendingClear {
        GLSurface* target = nullptr; // null: no clear held back
        GLuint depth = 0;            // the renderbuffer attached with it
        GLbitfield mask = 0;
        float colour[4] = {};
        float depthValue = 1.0f;
        GLint stencil = 0;
        GLint scissor[4] = {};
    } m_pendingClear;

    uint32_t m_fvf = 0;
    GLVertexDeclaration* m_declaration = nullptr;
    GLVertexBuffer* m_stream = nullptr;
    int32_t m_streamOffset = 0;
    int32_t m_streamStride = 0;

    GLuint m_vertexArray = 0;
    GLuint m_streamBuffer = 0; // caller-memory draws stream through this buffer
    int32_t m_streamBufferSize = 0;
    int32_t m_streamBufferUsed = 0;
    GLuint m_quadIndexBuffer = 0; // DrawQuadList's indices, made on first use
    GLuint m_framebuffer = 0;     // the framebuffer object for texture targets
    GLuint m_readFramebuffer = 0;
    GLuint m_drawFramebuffer = 0;
    GLuint m_samplers[kSamplerStageCount] = {};
    GLProgram m_programs[kProgramVariants]; // built on first use
    GLProgram* m_currentProgram = nullptr;
    GLShaderProgram* m_shader = nullptr;       // a program of the game's, referenced; null: fixed function
    GLuint m_usedProgram = 0;                  // what glUseProgram was last given
    GLShaderRegisterFile m_shaderRegisters[2]; // by ShaderStage
    uint64_t m_shaderConstantVersion = 1;
    uint32_t m_extraAttributes = 0; // attribute locations above the fixed four that are enabled
    // What the vertex array's attributes were last set from. The declaration is referenced, so
    // that a new one cannot take its address while it is remembered; a buffer deleted while
    // attached is detached by GL, so buffers are remembered by a generation of all deletions.
    struct AttributeSetup {
        GLuint buffer = 0;
        intptr_t base = -1;
        int32_t stride = 0;
        uint32_t fvf = 0;
        GLVertexDeclaration* declaration = nullptr;
        uint64_t bufferDeletions = 0;
        bool Same(const AttributeSetup& other) const {
            return buffer == other.buffer && base == other.base && stride == other.stride && fvf == other.fvf &&
                   declaration == other.declaration && bufferDeletions == GLVertexBuffer::Deletions();
        }
        void Hold(const AttributeSetup& other) {
            HoldReference(declaration, other.declaration);
            buffer = other.buffer;
            base = other.base;
            stride = other.stride;
            fvf = other.fvf;
            bufferDeletions = GLVertexBuffer::Deletions();
        }
    } m_attributeSetup;
    bool m_uniformsDirty = true;
    uint64_t m_uniformVersion = 1;
    GLFixedFunction m_uniforms{};
    bool m_flipped = false; // drawing into a texture: clip y is mirrored
};

} // namespace gfx
