// Resources of the OpenGL back end: textures (locked through write-only staging memory), surfaces
// (the back buffer, texture levels, render-target and depth-stencil surfaces), vertex buffers
// and vertex declarations.
//
// Orientation: the device's images have their top row first. Textures are stored with row 0 at
// GL's t = 0, and drawing into a texture flips clip-space y so that the top of the picture lands
// in row 0 too; only the back buffer keeps GL's bottom-up rows, and reads and copies that touch
// it flip.
#pragma once

#include "gfx/device/Device_Interface.h"
#include "gfx/device/Pixel_Block.h"

#include <epoxy/gl.h>

#include <vector>

namespace gfx {

class GLDevice;

// Format triple for glTexImage2D; false for formats the back end cannot hold.
struct GLFormat {
    GLint internalFormat;
    GLenum format;
    GLenum type;
};
bool GLFormatFor(PixelFormat format, GLFormat* out);

class GLTexture final : public DeviceTexture {
public:
    // Null when the GL texture cannot be made (size, format or out of memory).
    static GLTexture* Create(GLDevice* device, int32_t width, int32_t height, int32_t levels, bool renderTarget,
                             PixelFormat format);
    ~GLTexture() override;

    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    int32_t Levels() const override { return m_levels; }
    PixelFormat Format() const override { return m_format; }
    bool IsRenderTarget() const override { return m_renderTarget; }
    bool Lock(int32_t level, const Rect* area, LockedRect* out, uint32_t flags) override;
    bool Unlock(int32_t level) override;
    // Straight from the caller's rows, with no staging copy.
    bool Upload(int32_t level, const uint8_t* pixels, int32_t pitch) override;
    DeviceSurface* GetSurfaceLevel(int32_t level) override;

    GLuint Name() const { return m_name; }
    int32_t LevelWidth(int32_t level) const { return m_width >> level > 0 ? m_width >> level : 1; }
    int32_t LevelHeight(int32_t level) const { return m_height >> level > 0 ? m_height >> level : 1; }

private:
    GLTexture(GLDevice* device, int32_t width, int32_t height, int32_t levels, bool renderTarget, PixelFormat format,
              GLFormat glFormat, GLuint name);

    // A lock hands out staging memory of the locked area's size, whose rows are uploaded at the
    // unlock and which is freed then: GL holds the pixels, so no copy of a level outlives its lock.
    struct LevelLock {
        PixelBlock staging;
        bool locked = false;
        bool readOnly = false;
        Rect area;
    };

    GLDevice* m_device;
    int32_t m_width, m_height, m_levels;
    bool m_renderTarget;
    PixelFormat m_format;
    GLFormat m_glFormat;
    GLuint m_name;
    std::vector<LevelLock> m_locks;
};

class GLSurface final : public DeviceSurface {
public:
    enum class Kind { BackBuffer, TextureLevel, DepthStencil };

    GLSurface(GLDevice* device, Kind kind, int32_t width, int32_t height, PixelFormat format);
    // A level of a texture; keeps the texture alive.
    GLSurface(GLDevice* device, GLTexture* texture, int32_t level);
    ~GLSurface() override;

    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    PixelFormat Format() const override { return m_format; }
    bool IsDepthStencil() const override { return m_kind == Kind::DepthStencil; }
    DeviceTexture* OwnerTexture() const override { return m_ownerIsTexture ? m_texture : nullptr; }

    Kind SurfaceKind() const { return m_kind; }
    GLTexture* Texture() const { return m_texture; }
    int32_t Level() const { return m_level; }
    GLuint Renderbuffer() const { return m_renderbuffer; }
    void SetSize(int32_t width, int32_t height) {
        m_width = width;
        m_height = height;
    }
    // A render-target surface owns a texture of its own that callers never see.
    void AdoptTexture(GLTexture* texture) { m_texture = texture; }
    bool Valid() const;

private:
    GLDevice* m_device;
    Kind m_kind;
    int32_t m_width, m_height;
    PixelFormat m_format;
    GLTexture* m_texture = nullptr;
    bool m_ownerIsTexture = false;
    int32_t m_level = 0;
    GLuint m_renderbuffer = 0;
};

class GLVertexBuffer final : public DeviceVertexBuffer {
public:
    static GLVertexBuffer* Create(int32_t bytes, bool dynamic, uint32_t fvf);
    ~GLVertexBuffer() override;
    int32_t Length() const override { return m_bytes; }
    bool IsDynamic() const override { return m_dynamic; }
    uint32_t Fvf() const override { return m_fvf; }
    void* Lock(int32_t offset, int32_t size, uint32_t flags) override;
    bool Unlock() override;
    GLuint Name() const { return m_name; }
    bool Locked() const { return m_locked; }
    // How many vertex buffers were deleted so far (GL may hand a deleted name out again).
    static uint64_t Deletions() { return s_deletions; }

private:
    static inline uint64_t s_deletions = 0;
    GLVertexBuffer(int32_t bytes, bool dynamic, uint32_t fvf, GLuint name)
        : m_bytes(bytes), m_dynamic(dynamic), m_fvf(fvf), m_name(name) {}
    int32_t m_bytes;
    bool m_dynamic;
    uint32_t m_fvf;
    GLuint m_name;
    bool m_locked = false;
};

class GLVertexDeclaration final : public DeviceVertexDeclaration {
public:
    GLVertexDeclaration(const VertexElement* elements, int32_t count) : m_elements(elements, elements + count) {}
    int32_t ElementCount() const override { return int32_t(m_elements.size()); }
    const VertexElement& Element(int32_t index) const override { return m_elements[size_t(index)]; }

private:
    std::vector<VertexElement> m_elements;
};

} // namespace gfx
