// The graphics device every drawing operation goes through. It is shaped like the classic
// fixed-function device the graphics code was designed around: states by id, textures that are
// locked and unlocked, surfaces as render targets, streams of vertices drawn by primitive kind,
// and a scene begun, ended and presented once per frame.
//
// Resources are reference counted: a creation hands the caller one reference, `AddRef` adds
// one, `Release` drops one and deletes the object at zero. A getter that returns a resource the
// device holds (`GetRenderTarget`, `GetDepthStencilSurface`, `GetSurfaceLevel`) adds a reference
// the caller must release. Every resource must be released before its device is deleted.
#pragma once

#include "gfx/device/Device_Shader.h"
#include "gfx/device/Device_Types.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace gfx {

class DeviceObject {
public:
    void AddRef() { ++m_references; }
    // Drops one reference; deletes the object when none remains. Returns the references left.
    int32_t Release() {
        int32_t left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    int32_t References() const { return m_references; }

protected:
    DeviceObject() = default;
    virtual ~DeviceObject() = default;
    DeviceObject(const DeviceObject&) = delete;
    DeviceObject& operator=(const DeviceObject&) = delete;

private:
    int32_t m_references = 1;
};

// Replaces the reference a device keeps in `slot` by one to `object` (either may be null).
template <typename T>
void HoldReference(T*& slot, T* object) {
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

class DeviceTexture;

// A two-dimensional image the device can draw into or copy: the back buffer, a level of a
// texture, a render-target surface or a depth-stencil surface.
class DeviceSurface : public DeviceObject {
public:
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual PixelFormat Format() const = 0;
    virtual bool IsDepthStencil() const = 0;
    // The texture this surface is a level of, or null (not referenced).
    virtual DeviceTexture* OwnerTexture() const = 0;
};

class DeviceTexture : public DeviceObject {
public:
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual int32_t Levels() const = 0;
    virtual PixelFormat Format() const = 0;
    virtual bool IsRenderTarget() const = 0;
    // Maps a level (or a rectangle of it) for writing; false when the level is out of range or
    // the texture cannot be locked. Rows of the locked memory are `pitch` bytes apart.
    virtual bool Lock(int32_t level, const Rect* area, LockedRect* out, uint32_t flags) = 0;
    virtual bool Unlock(int32_t level) = 0;
    // Fills a whole level from the caller's rows, `pitch` bytes apart (at least a row's bytes);
    // false when the level is out of range or cannot be written. Through a lock unless the back
    // end can take the rows as they are.
    virtual bool Upload(int32_t level, const uint8_t* pixels, int32_t pitch) {
        LockedRect locked;
        if (!pixels || !Lock(level, nullptr, &locked, kLockDiscard)) return false;
        const int32_t width = Width() >> level > 0 ? Width() >> level : 1;
        const int32_t height = Height() >> level > 0 ? Height() >> level : 1;
        const size_t rowBytes = size_t(width) * size_t(BytesPerPixel(Format()));
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                        pixels + size_t(y) * size_t(pitch), std::min(rowBytes, size_t(pitch)));
        return Unlock(level);
    }
    // A referenced surface for one level; null for a level out of range.
    virtual DeviceSurface* GetSurfaceLevel(int32_t level) = 0;
    // The whole texture needs uploading at the next update (staging copies).
    virtual void AddDirtyRect(const Rect*) {}
};

class DeviceVertexBuffer : public DeviceObject {
public:
    virtual int32_t Length() const = 0; // bytes
    virtual bool IsDynamic() const = 0;
    virtual uint32_t Fvf() const = 0;
    // Maps `size` bytes from `offset` (size 0: to the end); null on failure or out of range.
    virtual void* Lock(int32_t offset, int32_t size, uint32_t flags) = 0;
    virtual bool Unlock() = 0;
};

class DeviceVertexDeclaration : public DeviceObject {
public:
    virtual int32_t ElementCount() const = 0;
    virtual const VertexElement& Element(int32_t index) const = 0;
};

// A linked vertex and pixel program.
class DeviceShader : public DeviceObject {
public:
    // Every constant of the vertex program, then of the pixel program, samplers included.
    virtual const std::vector<ShaderConstant>& Constants() const = 0;
};

class GfxDevice {
public:
    virtual ~GfxDevice() = default;

    // Identity and capabilities.
    virtual const char* Description() const = 0;
    virtual const DeviceCaps& Caps() const = 0;
    // Video memory in bytes, or -1 when unknown.
    virtual int64_t VideoMemoryBytes() const { return -1; }

    // Lifetime of the presentation: lost-device test, reset with new parameters.
    virtual DeviceStatus TestCooperativeLevel() = 0;
    // A reset in full screen (parameters not windowed) sizes the back buffer to the window's
    // drawable as the window system has it, which may not be the size asked for.
    virtual bool Reset(const PresentParameters& parameters) = 0;
    virtual const PresentParameters& Parameters() const = 0;
    // The window's drawable as the window system has it now, when it can be asked; false when
    // it cannot (no window, or a back end that draws into no window).
    virtual bool WindowDrawableSize(int32_t* width, int32_t* height) {
        (void)width;
        (void)height;
        return false;
    }

    // Frame.
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    virtual bool Present() = 0;
    // True while the display is in its vertical blank; false when the query fails.
    virtual bool InVerticalBlank() = 0;
    virtual bool Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) = 0;

    // States. Values are raw 32-bit integers (float states carry the float's bits).
    virtual void SetRenderState(RenderState state, uint32_t value) = 0;
    virtual uint32_t GetRenderState(RenderState state) const = 0;
    virtual void SetSamplerState(int32_t stage, SamplerState state, uint32_t value) = 0;
    virtual uint32_t GetSamplerState(int32_t stage, SamplerState state) const = 0;
    virtual void SetTextureCombine(int32_t stage, TextureCombine combine) = 0;
    virtual void SetTexture(int32_t stage, DeviceTexture* texture) = 0;
    virtual DeviceTexture* GetTexture(int32_t stage) const = 0; // not referenced

    virtual void SetTransform(TransformKind kind, const DeviceMatrix& matrix) = 0;
    virtual const DeviceMatrix& GetTransform(TransformKind kind) const = 0;
    virtual void SetViewport(const Viewport& viewport) = 0;
    virtual const Viewport& GetViewport() const = 0;

    // Fixed-function lighting (used while the Lighting state is on); indices 0..kDeviceLights-1,
    // others are ignored.
    virtual void SetLight(int32_t index, const DeviceLight& light) = 0;
    virtual void LightEnable(int32_t index, bool on) = 0;
    virtual void SetMaterial(const DeviceMaterial& material) = 0;

    // Resources; null on failure.
    virtual DeviceTexture* CreateTexture(int32_t width, int32_t height, int32_t levels, bool renderTarget,
                                         PixelFormat format, MemoryPool pool) = 0;
    virtual DeviceSurface* CreateRenderTargetSurface(int32_t width, int32_t height, PixelFormat format,
                                                     int32_t multisample) = 0;
    virtual DeviceSurface* CreateDepthStencilSurface(int32_t width, int32_t height, PixelFormat format,
                                                     int32_t multisample) = 0;
    virtual DeviceVertexBuffer* CreateVertexBuffer(int32_t bytes, bool dynamic, uint32_t fvf, MemoryPool pool) = 0;
    virtual DeviceVertexDeclaration* CreateVertexDeclaration(const VertexElement* elements, int32_t count) = 0;

    // Render targets: slot 0 .. caps.simultaneousRenderTargets - 1. Null unsets a slot above 0.
    virtual bool SetRenderTarget(int32_t slot, DeviceSurface* surface) = 0;
    virtual DeviceSurface* GetRenderTarget(int32_t slot) = 0; // referenced, null when none
    virtual bool SetDepthStencilSurface(DeviceSurface* surface) = 0;
    virtual DeviceSurface* GetDepthStencilSurface() = 0; // referenced, null when none
    virtual DeviceSurface* GetBackBuffer() = 0;          // referenced
    // Copies (stretching, linear filter) a rectangle of the source over a rectangle of the
    // destination; a null rectangle stands for the whole surface. False when a rectangle is empty
    // or leaves its surface.
    virtual bool StretchRect(DeviceSurface* source, const Rect* sourceArea, DeviceSurface* destination,
                             const Rect* destinationArea) = 0;
    bool StretchRect(DeviceSurface* source, DeviceSurface* destination) {
        return StretchRect(source, nullptr, destination, nullptr);
    }
    // Reads a rectangle of a colour surface as rows of B, G, R, A bytes, top row first.
    virtual bool ReadPixels(DeviceSurface* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                            uint8_t* outBgra) = 0;

    // Vertex input.
    virtual void SetFvf(uint32_t fvf) = 0;
    virtual void SetVertexDeclaration(DeviceVertexDeclaration* declaration) = 0;
    virtual void SetStreamSource(DeviceVertexBuffer* buffer, int32_t offset, int32_t stride) = 0;
    // Draws from the bound stream, starting at vertex `firstVertex`.
    virtual bool DrawPrimitive(PrimitiveKind kind, int32_t firstVertex, int32_t primitiveCount) = 0;
    // Draws `quadCount` quads from the bound stream, starting at vertex `firstVertex`: a triangle
    // list whose every six vertices are the corners 0, 1, 2, 2, 3, 0 of one quad (the fourth
    // vertex repeats the third, the sixth the first). What is drawn is what DrawPrimitive draws
    // for the same list; a back end may shade each quad's four corners once instead of six times.
    virtual bool DrawQuadList(int32_t firstVertex, int32_t quadCount) {
        return DrawPrimitive(PrimitiveKind::TriangleList, firstVertex, 2 * quadCount);
    }
    // Draws from caller memory with the current format or declaration.
    virtual bool DrawPrimitiveUp(PrimitiveKind kind, int32_t primitiveCount, const void* vertices, int32_t stride) = 0;

    // Programmable shaders. A program is made from HLSL vertex and pixel sources whose entry
    // points are "main"; null on failure, with the failing stage and the messages in `failure`.
    virtual DeviceShader* CreateShader(std::string_view vertexSource, std::string_view pixelSource,
                                       ShaderFailure* failure) = 0;
    // Draws go through the program from now on; null returns to the fixed-function pipeline.
    virtual void SetShader(DeviceShader* shader) = 0;
    virtual DeviceShader* GetShader() const = 0; // not referenced
    // Writes `count` registers of four 32-bit values (floats for the float set, integers for the
    // others) into a stage's constant file from `firstRegister`. The file belongs to the device,
    // not to a program: values stay for whatever program reads those registers next. Registers
    // outside the file are dropped.
    virtual void SetShaderConstants(ShaderStage stage, ShaderRegisterSet set, int32_t firstRegister, const void* values,
                                    int32_t count) = 0;
};

} // namespace gfx
