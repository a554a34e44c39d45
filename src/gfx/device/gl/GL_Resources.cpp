/*
 * Implements the device's textures, surfaces and vertex buffers on GL objects. Creation empties
 * GL's error queue, makes the object and then asks glGetError whether that worked; a failure gives
 * a null pointer or, for a depth surface, an object that is not Valid. Texture pixels travel
 * through staging memory between Lock and Unlock, or directly through Upload, while vertex buffers
 * are mapped. Textures and surfaces report to the device when they are destroyed, before their GL
 * names are freed. The functions bind objects to work on them and leave 0 bound, so callers must
 * not count on an earlier binding of the same target.
 */
#include "gfx/device/gl/GL_Resources.h"

#include "gfx/device/gl/GL_Device.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {
// Uploads use a texture unit that no sampler stage uses, so stage bindings stay as they are.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;

// GL can hold several error flags and glGetError returns one at a time, hence the loop. Without
// it, an error left by an earlier call would be blamed on the object about to be created.
void ClearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}
} // namespace

// Leaves `out` untouched when it returns false. The _REV types read a pixel as one packed word
// with alpha in the top bits, which matches the device's layout: 0x80FF0000 in A8R8G8B8 is alpha
// 0x80 and red 0xFF.
bool GLFormatFor(PixelFormat format, GLFormat* out) {
    switch (format) {
    case PixelFormat::A8R8G8B8:
        *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
        return true;
    case PixelFormat::A4R4G4B4:
        *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        return true;
    case PixelFormat::R16F:
        *out = {GL_R16F, GL_RED, GL_HALF_FLOAT};
        return true;
    case PixelFormat::R32F:
        *out = {GL_R32F, GL_RED, GL_FLOAT};
        return true;
    case PixelFormat::D24S8:
        *out = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
        return true;
    case PixelFormat::D16:
        *out = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
        return true;
    case PixelFormat::D32:
        *out = {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
        return true;
    default:
        return false;
    }
}

// ---- textures ----

GLTexture::GLTexture(GLDevice* device, int32_t width, int32_t height, int32_t levels, bool renderTarget,
                     PixelFormat format, GLFormat glFormat, GLuint name)
    : m_device(device), m_width(width), m_height(height), m_levels(levels), m_renderTarget(renderTarget),
      m_format(format), m_glFormat(glFormat), m_name(name), m_locks(size_t(levels)) {}

GLTexture* GLTexture::Create(GLDevice* device, int32_t width, int32_t height, int32_t levels, bool renderTarget,
                             PixelFormat format) {
    GLFormat glFormat;
    if (width <= 0 || height <= 0 || !GLFormatFor(format, &glFormat)) return nullptr;
    // GLFormatFor accepts depth formats because GLSurface uses them for renderbuffers, so textures
    // have to refuse them separately.
    if (format == PixelFormat::D24S8 || format == PixelFormat::D16 || format == PixelFormat::D32) return nullptr;
    if (renderTarget || levels <= 0) {
        int32_t full = 1;
        // Counts the levels down to 1x1 by the larger side: 256x64 takes eight halvings, so it
        // gets 9 levels. A render target gets a single level whatever was asked for.
        for (int32_t w = width, h = height; w > 1 || h > 1; w >>= 1, h >>= 1) ++full;
        levels = renderTarget ? 1 : full;
    }
    ClearErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, name);
    // The null pointer reserves storage without filling it. The shorter side would shift down to 0
    // before the longer one reaches 1, so both are held at 1 or more.
    for (int32_t level = 0; level < levels; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, glFormat.internalFormat, std::max(width >> level, 1),
                     std::max(height >> level, 1), 0, glFormat.format, glFormat.type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL treats a texture as incomplete for mipmapped filters if levels up to the maximum are
    // missing. Lowering the maximum makes a partial chain usable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return nullptr;
    }
    return new GLTexture(device, width, height, levels, renderTarget, format, glFormat, name);
}

GLTexture::~GLTexture() {
    m_device->TextureDeleted(this);
    glDeleteTextures(1, &m_name);
}

// One lock per level can be open at a time, though different levels may be locked together. The
// staging memory is not filled from GL, and Unlock sends the entire locked area, so the caller has
// to write every pixel of it. An area must be non-empty and lie inside the level.
bool GLTexture::Lock(int32_t level, const Rect* area, LockedRect* out, uint32_t flags) {
    if (!out || level < 0 || level >= m_levels || m_renderTarget) return false;
    LevelLock& lock = m_locks[size_t(level)];
    if (lock.locked) return false;
    int32_t width = LevelWidth(level), height = LevelHeight(level);
    Rect whole{0, 0, width, height};
    if (area) {
        if (area->left < 0 || area->top < 0 || area->right > width || area->bottom > height ||
            area->left >= area->right || area->top >= area->bottom)
            return false;
        whole = *area;
    }
    // Rows are packed to the locked area, not to the full level: 16x8 pixels of 4 bytes give a
    // pitch of 64 and 512 bytes in total.
    const size_t pitch = size_t(whole.right - whole.left) * size_t(BytesPerPixel(m_format));
    const size_t bytes = pitch * size_t(whole.bottom - whole.top);
    uint8_t* bits = lock.staging.Allocate(bytes);
    if (!bits) return false;
    lock.locked = true;
    lock.readOnly = (flags & kLockReadOnly) != 0;
    lock.area = whole;
    out->pitch = int32_t(pitch);
    out->bits = bits;
    return true;
}

bool GLTexture::Unlock(int32_t level) {
    if (level < 0 || level >= m_levels) return false;
    LevelLock& lock = m_locks[size_t(level)];
    if (!lock.locked) return false;
    lock.locked = false;
    // A read-only lock skips the upload and only gives its staging memory back.
    if (!lock.readOnly) {
        m_device->TextureTouched(this);
        const Rect& r = lock.area;
        glActiveTexture(kScratchUnit);
        glBindTexture(GL_TEXTURE_2D, m_name);
        // Rows in staging have no padding. With GL's default alignment of 4, three 2-byte pixels
        // would be read as 8 bytes per row in place of 6, and the picture would skew.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, level, r.left, r.top, r.right - r.left, r.bottom - r.top, m_glFormat.format,
                        m_glFormat.type, lock.staging.Bits());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    lock.staging.Free();
    return true;
}

bool GLTexture::Upload(int32_t level, const uint8_t* pixels, int32_t pitch) {
    if (!pixels || level < 0 || level >= m_levels || m_renderTarget || m_locks[size_t(level)].locked) return false;
    const int32_t bytes = BytesPerPixel(m_format);
    const int32_t width = LevelWidth(level), height = LevelHeight(level);
    // GL takes the row length in pixels, so a pitch that is not a whole number of pixels cannot be
    // expressed and goes to the base class, as does one too short for a row.
    if (bytes <= 0 || pitch < width * bytes || pitch % bytes != 0) return DeviceTexture::Upload(level, pixels, pitch);
    m_device->TextureTouched(this);
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A 256-pixel row of 4-byte pixels with a pitch of 1088 gives a row length of 272, so GL steps
    // over the 16 unused pixels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / bytes);
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, m_glFormat.format, m_glFormat.type, pixels);
    // The row length is context state, and a leftover value would distort later uploads that
    // expect packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

DeviceSurface* GLTexture::GetSurfaceLevel(int32_t level) {
    if (level < 0 || level >= m_levels) return nullptr;
    return new GLSurface(m_device, this, level);
}

// ---- surfaces ----

GLSurface::GLSurface(GLDevice* device, Kind kind, int32_t width, int32_t height, PixelFormat format)
    : m_device(device), m_kind(kind), m_width(width), m_height(height), m_format(format) {
    // Only depth-stencil surfaces get storage here; the other kinds keep m_renderbuffer at 0.
    if (kind == Kind::DepthStencil) {
        GLFormat glFormat;
        if (!GLFormatFor(format, &glFormat)) glFormat.internalFormat = GL_DEPTH24_STENCIL8;
        ClearErrors();
        glGenRenderbuffers(1, &m_renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GLenum(glFormat.internalFormat), width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // A constructor cannot return null, so failure is recorded as a zero name, which Valid
        // reports.
        if (glGetError() != GL_NO_ERROR) {
            glDeleteRenderbuffers(1, &m_renderbuffer);
            m_renderbuffer = 0;
        }
    }
}

GLSurface::GLSurface(GLDevice* device, GLTexture* texture, int32_t level)
    : m_device(device), m_kind(Kind::TextureLevel), m_width(texture->LevelWidth(level)),
      m_height(texture->LevelHeight(level)), m_format(texture->Format()), m_texture(texture), m_ownerIsTexture(true),
      m_level(level) {
    // Balanced by the Release in the destructor, so the texture outlives its level surfaces.
    texture->AddRef();
}

// AdoptTexture takes no reference of its own, so the Release here gives up the one its caller
// handed over.
GLSurface::~GLSurface() {
    m_device->SurfaceDeleted(this);
    if (m_texture) m_texture->Release();
    if (m_renderbuffer) glDeleteRenderbuffers(1, &m_renderbuffer);
}

// A surface of kind TextureLevel made without a texture becomes valid only after AdoptTexture.
bool GLSurface::Valid() const {
    switch (m_kind) {
    case Kind::BackBuffer:
        return true;
    case Kind::TextureLevel:
        return m_texture != nullptr;
    case Kind::DepthStencil:
        return m_renderbuffer != 0;
    }
    return false;
}

// ---- vertex buffers ----

GLVertexBuffer* GLVertexBuffer::Create(int32_t bytes, bool dynamic, uint32_t fvf) {
    if (bytes <= 0) return nullptr;
    ClearErrors();
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &name);
        return nullptr;
    }
    return new GLVertexBuffer(bytes, dynamic, fvf, name);
}

// Counts the deletion so that code remembering a buffer by name can tell that the name may now
// belong to another buffer.
GLVertexBuffer::~GLVertexBuffer() {
    if (m_locked) {
        glBindBuffer(GL_ARRAY_BUFFER, m_name);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    glDeleteBuffers(1, &m_name);
    ++s_deletions;
}

// Maps part of the buffer. A size of 0 means the rest: in a 1000-byte buffer, offset 600 maps 400
// bytes, while offset 1000 leaves nothing and gives null. Sizes are compared with m_bytes - offset
// because offset + size could overflow. Discard takes precedence over no-overwrite, and that over
// read-only.
void* GLVertexBuffer::Lock(int32_t offset, int32_t size, uint32_t flags) {
    if (m_locked || offset < 0 || size < 0 || offset > m_bytes) return nullptr;
    if (size == 0) size = m_bytes - offset;
    if (size > m_bytes - offset || size == 0) return nullptr;
    glBindBuffer(GL_ARRAY_BUFFER, m_name);
    GLbitfield access = GL_MAP_WRITE_BIT;
    if (flags & kLockDiscard) {
        // Orphan the storage: the GPU keeps reading the old block while we fill a new one.
        glBufferData(GL_ARRAY_BUFFER, m_bytes, nullptr, m_dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        access |= GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    } else if (flags & kLockNoOverwrite) {
        // Skips GL's wait for pending draws, so the caller must write only to ranges that no
        // unfinished draw still reads.
        access |= GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    } else if (flags & kLockReadOnly) {
        access = GL_MAP_READ_BIT;
    }
    void* pointer = glMapBufferRange(GL_ARRAY_BUFFER, offset, size, access);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!pointer) return nullptr;
    m_locked = true;
    return pointer;
}

// glUnmapBuffer returns false when the contents were lost while mapped. The buffer counts as
// unlocked even then, and the caller has to fill it again.
bool GLVertexBuffer::Unlock() {
    if (!m_locked) return false;
    glBindBuffer(GL_ARRAY_BUFFER, m_name);
    GLboolean intact = glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_locked = false;
    return intact == GL_TRUE;
}

} // namespace gfx
