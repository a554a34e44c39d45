/*
 * Creates, fills, binds and frees texture records, which stay on one list from Init until they are
 * freed. A record describes its pixels by a source in memory, by a system copy, or by neither,
 * which marks a render target. SetupD3DTexture turns that description into device objects, at
 * creation or, with deferred creation, when a bind, a prefetch or an upload first needs them.
 * GR_Tex_Evict drops the device objects but keeps the description, so the next need can rebuild
 * them. Pixel uploads go to the system copy first and from there to the device. The list, the last
 * bound texture and the change count are shared without locking.
 */
#include "gfx/GR_Texture.h"

#include "gfx/GR_FrameStats.h"

#include "core/Byte_Reader.h"
#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Target.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/device/Pixel_Block.h"

#include <algorithm>
#include <cstring>

// Choose `deferred` before the first texture is made: an image record created with it off gives up
// its source and has nothing to be rebuilt from after an eviction.
STextureOptions g_TextureOptions;

namespace {

// Newest record first, chained through STexture::next.
STexture* g_TextureList = nullptr;
// Holds no reference and is only compared. It is cleared when its texture is released, so a new
// texture at the same address still counts as a change.
gfx::DeviceTexture* g_LastBound = nullptr;
int32_t g_TextureChanges = 0;

void LogError(const char* format, uint32_t code) {
    if (g_ErrorConsole) g_ErrorConsole->Output(format, code);
}

gfx::PixelFormat FormatForKind(int32_t kind) {
    switch (kind) {
    case kTexKindARGB16:
        return gfx::PixelFormat::A4R4G4B4;
    case kTexKindR16F:
        return gfx::PixelFormat::R16F;
    case kTexKindR32F:
        return gfx::PixelFormat::R32F;
    case kTexKindD32:
        return gfx::PixelFormat::D32;
    case kTexKindD24S8:
        return gfx::PixelFormat::D24S8;
    default:
        return gfx::PixelFormat::A8R8G8B8; // compressed kinds are decoded to 32-bit here
    }
}

// Gives the row pitch of an upload: a row of 100 pixels is 200 bytes for the 16-bit kind and 400
// for the others.
int32_t BytesForKind(int32_t kind) {
    return kind == kTexKindARGB16 ? 2 : 4;
}

gfx::MemoryPool PoolOf(const STexture* record) {
    return (record->flags & kTexPoolManaged) ? gfx::MemoryPool::Managed : gfx::MemoryPool::Default;
}

// Walks the links rather than the records, so the head needs no case of its own. A record that is
// not on the list changes nothing, and the record itself is not freed.
void Unlink(STexture* record) {
    for (STexture** link = &g_TextureList; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            return;
        }
    }
}

// Nulls each pointer after its release, so a second call does nothing and GR_Tex_EnsureCreated
// sees that the texture has to be made again.
void ReleaseDeviceObjects(STexture* record) {
    if (record->surface) record->surface->Release();
    if (record->depthSurface) record->depthSurface->Release();
    if (record->texture) {
        if (g_LastBound == record->texture) g_LastBound = nullptr;
        record->texture->Release();
    }
    record->surface = record->depthSurface = nullptr;
    record->texture = nullptr;
}

// Reserves 4 bytes a pixel whatever the kind; a 16-bit record uses the first half. Free
// systemBlock, not systemPixels, which may point up to 15 bytes into it.
bool AllocateSystemCopy(STexture* record) {
    size_t bytes = size_t(record->width) * size_t(record->height) * 4u + 16u;
    record->systemBlock = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(bytes));
    if (!record->systemBlock) return false;
    // Rounds up to a multiple of 16: a block at address 0x1008 gives 0x1017, masked to 0x1010. The
    // 16 spare bytes cover the 8 skipped here.
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(record->systemBlock) + 15u) & ~uintptr_t(15);
    record->systemPixels = reinterpret_cast<uint8_t*>(aligned);
    return true;
}

// A PNG image file as a device texture: decoded into a block of its own size, handed to the
// device from there, and the block given back before this returns. Null when the file does not
// decode (no device texture is made then) or the device refuses the texture.
gfx::DeviceTexture* CreatePngTexture(gfx::GfxDevice* device, const uint8_t* data, size_t size, gfx::MemoryPool pool) {
    SDecodedImage info;
    if (!GR_ReadImageInfo(data, size, &info)) return nullptr;
    const size_t pitch = size_t(info.width) * 4u;
    gfx::PixelBlock pixels;
    const uint8_t* bits = nullptr;
    // A true result with null bits means the file is known not to decode. It then ends at the null
    // check below instead of being decoded a second time.
    const bool ahead = Gfx_Hooks().texturePixelsAhead.find != nullptr &&
                       Gfx_Hooks().texturePixelsAhead.find(data, size, info.width, info.height, &bits);
    if (!ahead) {
        uint8_t* block = pixels.Allocate(pitch * size_t(info.height));
        if (!block || !GR_PNG_ReadInto(data, size, info.width, info.height, block, pitch)) return nullptr;
        bits = block;
    }
    if (!bits) return nullptr;
    gfx::DeviceTexture* texture =
        device->CreateTexture(info.width, info.height, 1, false, gfx::PixelFormat::A8R8G8B8, pool);
    if (texture && !texture->Upload(0, bits, int32_t(pitch))) {
        texture->Release();
        texture = nullptr;
    }
    // These rows belong to the hook, so they go back only after the upload has read them, and also
    // when the texture could not be made.
    if (ahead && Gfx_Hooks().texturePixelsAhead.release != nullptr) Gfx_Hooks().texturePixelsAhead.release(bits);
    return texture;
}

} // namespace

// Wipes the whole record, so call it before setting any other field. It also puts the record on
// the list: a second call on the head record would make it its own successor and the list endless.
// The record must keep its address while it is listed.
void STexture::Init(int32_t w, int32_t h, int32_t mipLevels) {
    std::memset(this, 0, sizeof *this);
    width = w;
    height = h;
    levels = mipLevels;
    next = g_TextureList;
    g_TextureList = this;
}

// Takes over the caller's reference without adding one; it is released with the record. With no
// system copy, GR_Tex_UploadPixels and GR_Tex_UpdateRegion return false for such a record.
void STexture::InitWrap(gfx::DeviceTexture* deviceTexture, int32_t w, int32_t h, int32_t mipLevels, int32_t k) {
    Init(w, h, mipLevels);
    texture = deviceTexture;
    kind = k;
}

STexture* GR_Tex_ListHead() {
    return g_TextureList;
}
int32_t GR_Tex_ChangeCount() {
    return g_TextureChanges;
}

int32_t GR_Tex_MaxSize() {
    if (!g_Display.device) return 8192;
    const gfx::DeviceCaps& caps = g_Display.device->Caps();
    int32_t limit = std::min(caps.maxTextureWidth, caps.maxTextureHeight);
    return limit > 0 ? limit : 8192;
}

// Doubles from 1 until the size or the limit is reached: 300 gives 512, and 9000 under a limit of
// 8192 gives 8192. Zero and negative sizes give 1.
int32_t GR_Tex_RoundSize(int32_t size) {
    int32_t limit = GR_Tex_MaxSize();
    int32_t rounded = 1;
    while (rounded < size && rounded < limit) rounded <<= 1;
    return std::min(rounded, limit);
}

// Clears both pool bits first so that exactly one is set. The choice is read when the device
// texture is made; an existing texture stays where it is.
void GR_Tex_SetPool(STexture* record, int32_t pool) {
    if (!record) return;
    record->flags &= ~uint32_t(kTexPoolDefault | kTexPoolManaged);
    record->flags |= pool == 1 ? kTexPoolManaged : kTexPoolDefault;
}

// Call it only for a record without a texture: it stores new pointers over the old ones without
// releasing them. On failure the record is left as it was, so a later call can try again.
bool SetupD3DTexture(STexture* record) {
    gfx::GfxDevice* device = g_Display.device;
    if (!record || !device) return false;
    gfx::DeviceTexture* texture = nullptr;
    // The 16-byte header must be complete before its pixels can be used. They are uploaded as they
    // stand, so GR_Tex_ConvertRawBlock must already have run on the block.
    bool rawSource = record->source && record->sourceSize >= 16 && std::memcmp(record->source, "RAW ", 4) == 0;
    if (!record->source && !record->systemPixels) {
        // A render target: its texture, a drawing surface and a depth-stencil surface.
        texture = device->CreateTexture(record->width, record->height, 1, true, FormatForKind(record->kind),
                                        gfx::MemoryPool::Default);
        gfx::DeviceSurface* surface = texture ? texture->GetSurfaceLevel(0) : nullptr;
        gfx::DeviceSurface* depth =
            texture ? device->CreateDepthStencilSurface(record->width, record->height,
                                                        g_Display.parameters.depthStencilFormat, g_Display.multisample)
                    : nullptr;
        // A target needs its three objects together; if one is missing, those that were made are
        // released and none is stored.
        if (!texture || !surface || !depth) {
            LogError("SetupD3DTexture failed - %08x\n", 0x8876017Cu);
            if (surface) surface->Release();
            if (depth) depth->Release();
            if (texture) texture->Release();
            return false;
        }
        record->texture = texture;
        record->surface = surface;
        record->depthSurface = depth;
        return true;
    }
    if (record->source && GR_IsPNG(record->source, record->sourceSize)) {
        texture = CreatePngTexture(device, record->source, record->sourceSize, PoolOf(record));
        if (!texture) return false;
    } else if (record->source && !rawSource) {
        // The device texture takes the size of the decoded image, not the width and height stored
        // in the record.
        SDecodedImage image;
        if (!GR_DecodeImage(record->source, record->sourceSize, &image)) return false;
        texture =
            device->CreateTexture(image.width, image.height, 1, false, gfx::PixelFormat::A8R8G8B8, PoolOf(record));
        if (!texture || !texture->Upload(0, image.bgra.data(), image.width * 4)) {
            if (texture) texture->Release();
            return false;
        }
    } else {
        const uint8_t* pixels = rawSource ? record->source + 16 : record->systemPixels;
        int32_t bytes = BytesForKind(record->kind);
        texture = device->CreateTexture(record->width, record->height, record->levels, false,
                                        FormatForKind(record->kind), PoolOf(record));
        if (!texture) {
            LogError("SetupD3DTexture failed - %08x\n", 0x8876017Cu);
            return false;
        }
        if (!texture->Upload(0, pixels, record->width * bytes)) {
            texture->Release();
            return false;
        }
    }
    record->texture = texture;
    // The surface obtained here holds its own reference, which ReleaseDeviceObjects gives back
    // before the texture's.
    if (!record->surface) record->surface = texture->GetSurfaceLevel(0);
    return true;
}

// Returns a listed record, or null with everything undone. A plain texture gets a system copy and
// the managed pool; a render target gets neither, and its missing copy is what makes
// SetupD3DTexture build it as a target. With deferred creation no device object is made here.
STexture* GR_Tex_Create(int32_t width, int32_t height, uint32_t options, int32_t kind) {
    bool target = (options & kTexOptionRenderTarget) != 0;
    // Only a deferred plain texture keeps the exact size asked for. Rounding yields at least 1, so
    // the check for zero or negative sizes below matters for that case.
    if (!g_TextureOptions.deferred || target) {
        width = GR_Tex_RoundSize(width);
        height = GR_Tex_RoundSize(height);
    }
    if (width <= 0 || height <= 0) return nullptr;
    auto* record = new STexture;
    record->Init(width, height, 1);
    record->kind = kind;
    GR_Tex_SetPool(record, target ? 0 : 1);
    if (!target || !g_TextureOptions.deferred) {
        if (!target && !AllocateSystemCopy(record)) {
            Unlink(record);
            delete record;
            return nullptr;
        }
    }
    if (!g_TextureOptions.deferred && !SetupD3DTexture(record)) {
        LogError("CreateTexture failed - %08x\n", 0x8876017Cu);
        // The record never had device objects: take it off the list again rather than leak it.
        Unlink(record);
        MEM_FREE(record->systemBlock);
        delete record;
        return nullptr;
    }
    return record;
}

// Checks the header against the block before touching a pixel, and writes the outputs only on
// success. Run it once per block: both conversions are their own inverse, so a second run would
// restore the old order.
bool GR_Tex_ConvertRawBlock(uint8_t* data, size_t size, int32_t* width, int32_t* height, int32_t* pixelKind) {
    if (!data || size < 16 || std::memcmp(data, "RAW ", 4) != 0) return false;
    const ByteReader header(data, 16);
    uint32_t w = 0, h = 0, kind = 0;
    if (!header.U32(4, &w) || !header.U32(8, &h) || !header.U32(12, &kind)) return false;
    if (kind > 1 || w == 0 || h == 0 || w > uint32_t(kImageMaxSide) || h > uint32_t(kImageMaxSide)) return false;
    size_t bytes = size_t(w) * size_t(h) * (kind == 0 ? 4u : 2u);
    // The size is at least 16 here, so the subtraction cannot wrap. A 64 x 32 block of kind 1 has
    // 4096 pixel bytes and needs a size of 4112 or more.
    if (bytes > size - 16) return false;
    uint8_t* pixels = data + 16;
    if (kind == 0) {
        for (size_t i = 0; i < bytes; i += 4) std::swap(pixels[i], pixels[i + 2]);
    } else {
        for (size_t i = 0; i < bytes; i += 2) {
            uint16_t v = uint16_t(pixels[i] | pixels[i + 1] << 8);
            // Reverses the four 4-bit fields: 0x1234 becomes 0x4321.
            uint16_t r = uint16_t((v & 0xF) << 12 | (v & 0xF0) << 4 | (v & 0xF00) >> 4 | (v & 0xF000) >> 12);
            pixels[i] = uint8_t(r);
            pixels[i + 1] = uint8_t(r >> 8);
        }
    }
    *width = int32_t(w);
    *height = int32_t(h);
    *pixelKind = int32_t(kind);
    return true;
}

// Expects tightly packed rows of 4 bytes a pixel. The info reports the record's size, which may be
// rounded: without deferred creation, 100 x 50 is reported as 128 x 64 and the image fills the top
// left corner. The upload result is not passed on.
STexture* GR_Tex_CreateFromPixels(const uint8_t* pixels, int32_t width, int32_t height, STextureInfo* info) {
    STexture* record = GR_Tex_Create(width, height, 0, kTexKindARGB32);
    if (!record) return nullptr;
    GR_Tex_UploadPixels(record, 0, width, height, pixels);
    if (info) {
        *info = STextureInfo{};
        info->width = record->width;
        info->height = record->height;
        info->bitsPerPixel = 32;
        info->kind = kTexKindARGB32;
    }
    return record;
}

// Without deferred creation the data is not kept, so the caller may free it afterwards. With it,
// the record points into the data, and sourceOwned stays false until someone sets it, so
// GR_Tex_Free leaves the data alone.
STexture* GR_Tex_CreateFromMemory(uint8_t* data, size_t size, STextureInfo* info, int32_t kind) {
    STextureInfo local;
    if (!info) info = &local;
    *info = STextureInfo{};
    if (data && size >= 4 && std::memcmp(data, "RAW ", 4) == 0) {
        int32_t width = 0, height = 0, pixelKind = 0;
        // The conversion happens once, here; a deferred record later uploads these same bytes
        // without looking at their order again.
        if (!GR_Tex_ConvertRawBlock(data, size, &width, &height, &pixelKind)) return nullptr;
        int32_t blockKind = pixelKind == 1 ? kTexKindARGB16 : kTexKindARGB32;
        info->width = width;
        info->height = height;
        info->bitsPerPixel = pixelKind == 1 ? 16 : 32;
        info->kind = blockKind;
        if (g_TextureOptions.deferred) {
            auto* record = new STexture;
            record->Init(width, height, 1);
            record->kind = blockKind;
            record->source = data;
            record->sourceSize = size;
            GR_Tex_SetPool(record, 1);
            return record;
        }
        STexture* record = GR_Tex_Create(width, height, 0, blockKind);
        if (record) GR_Tex_UploadPixels(record, 0, width, height, data + 16);
        return record;
    }
    SDecodedImage image;
    if (!GR_ReadImageInfo(data, size, &image)) return nullptr;
    info->mipLevels = image.mipLevels;
    info->fileFormat = image.fileFormat;
    info->resourceType = 3; // a texture
    info->kind = kind;
    info->bitsPerPixel = 32;
    auto* record = new STexture;
    record->Init(image.width, image.height, 1);
    record->kind = kind == kTexKindDefault ? kTexKindARGB32 : kind;
    record->source = data;
    record->sourceSize = size;
    GR_Tex_SetPool(record, 1);
    info->width = image.width;
    info->height = image.height;
    if (!g_TextureOptions.deferred) {
        // Loaded at once; the record no longer needs its source.
        bool made = SetupD3DTexture(record);
        record->source = nullptr;
        record->sourceSize = 0;
        if (!made) LogError("CreateTexture failed - %08x\n", 0x8876017Cu);
    }
    return record;
}

// The result is dropped, so callers that need the texture must look at record->texture. After a
// failure the next call tries again.
void GR_Tex_EnsureCreated(STexture* record) {
    if (record && !record->texture) SetupD3DTexture(record);
}

void GR_Tex_Prefetch(STexture* record) {
    if (g_TextureOptions.deferred) GR_Tex_EnsureCreated(record);
}

// Does nothing without deferred creation, where nothing would rebuild the texture on its next
// bind. The batch and the target code are told first, before the objects they may refer to are
// released.
void GR_Tex_Evict(STexture* record) {
    if (!record || !g_TextureOptions.deferred) return;
    GR_Batch_ForgetTexture(record);
    GR_Target_Forget(record);
    ReleaseDeviceObjects(record);
}

void GR_Tex_ReadImageSize(STexture* record) {
    SDecodedImage image;
    if (!record || !GR_IsPNG(record->source, record->sourceSize) ||
        !GR_ReadImageInfo(record->source, record->sourceSize, &image)) {
        if (g_ErrorConsole) g_ErrorConsole->Output("an error occured");
        return;
    }
    // A scale of zero or less counts as 1. The division drops the remainder: a width of 101 at
    // scale 2 becomes 50.
    int32_t scale = g_TextureOptions.scale > 0 ? g_TextureOptions.scale : 1;
    record->width = image.width / scale;
    record->height = image.height / scale;
    record->kind = kTexKindARGB32;
}

// Copies the caller's pixels into the system copy, then sends the whole copy to the device. A
// record without a system copy returns false, though with deferred creation its texture may have
// been made by then.
bool GR_Tex_UploadPixels(STexture* record, int32_t level, int32_t width, int32_t height, const uint8_t* pixels) {
    if (!record || !pixels || width <= 0 || height <= 0) return false;
    if (record->systemPixels) {
        if (record->kind == kTexKindARGB16) {
            size_t bytes =
                std::min(size_t(width) * size_t(height) * 2u, size_t(record->width) * size_t(record->height) * 4u);
            std::memcpy(record->systemPixels, pixels, bytes);
        } else {
            // Source rows are `width` pixels apart and system rows record->width apart. A
            // 100-pixel image in a 128-pixel record copies 400 bytes to the start of each 512-byte
            // row and leaves the other 28 pixels as they were.
            int32_t rows = std::min(height, record->height), columns = std::min(width, record->width);
            for (int32_t y = 0; y < rows; ++y)
                std::memcpy(record->systemPixels + size_t(y) * size_t(record->width) * 4u,
                            pixels + size_t(y) * size_t(width) * 4u, size_t(columns) * 4u);
        }
    }
    if (g_TextureOptions.deferred && !record->texture) SetupD3DTexture(record);
    if (!record->texture || !record->systemPixels) return false;
    if (level < 0 || level >= record->texture->Levels()) return false;
    return record->texture->Upload(level, record->systemPixels, record->width * BytesForKind(record->kind));
}

// Sends a rectangle of the system copy to the device; the caller has already changed the copy.
// Without a device texture that is enough, because the whole copy is uploaded when the texture is
// made.
bool GR_Tex_UpdateRegion(STexture* record, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!record || !record->systemPixels) return false;
    if (!record->texture) return true;
    // Clips to the record: x = -4 with width 10 covers columns 0 to 5. A rectangle wholly outside
    // counts as done.
    int32_t left = std::max(x, 0), top = std::max(y, 0);
    int32_t right = std::min(x + width, record->width), bottom = std::min(y + height, record->height);
    if (left >= right || top >= bottom) return true;
    gfx::Rect area{left, top, right, bottom};
    gfx::LockedRect locked;
    if (!record->texture->Lock(0, &area, &locked, gfx::kLockNone)) return false;
    int32_t bytes = BytesForKind(record->kind);
    // The locked bits start at the area's corner, hence row - top, while the system copy is
    // addressed from its own first row. The two pitches can differ.
    for (int32_t row = top; row < bottom; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(row - top) * size_t(locked.pitch),
                    record->systemPixels + (size_t(row) * size_t(record->width) + size_t(left)) * size_t(bytes),
                    size_t(right - left) * size_t(bytes));
    return record->texture->Unlock(0);
}

void GR_Tex_ResolveTarget(STexture* record) {
    if (!record || !record->texture || !g_Display.device) return;
    record->flags &= ~uint32_t(kTexDirtyTarget);
    gfx::DeviceSurface* level = record->texture->GetSurfaceLevel(0);
    // The drawing surface is level 0 of the texture itself: nothing to copy.
    if (level && record->surface && level != record->surface && record->surface->OwnerTexture() != record->texture)
        g_Display.device->StretchRect(record->surface, level);
    if (level) level->Release();
}

void GR_Tex_Bind(int32_t stage, STexture* record) {
    if (stage < 0 || stage > 8 || !g_Display.device) return;
    if (!record) {
        g_Display.device->SetTexture(stage, nullptr);
        return;
    }
    if (g_TextureOptions.deferred) GR_Tex_EnsureCreated(record);
    // Must come before the texture is set, so that drawing still held by the target's surface is
    // in the texture when it is sampled.
    if (record->flags & kTexDirtyTarget) GR_Tex_ResolveTarget(record);
    g_Display.device->SetTexture(stage, record->texture);
    if (record->texture != g_LastBound) {
        g_LastBound = record->texture;
        ++g_TextureChanges;
        ++DebugOverlay_TextureSwaps;
    }
}

void GR_TexStage_SetBlending(bool on) {
    if (g_Display.device)
        g_Display.device->SetTextureCombine(0, on ? gfx::TextureCombine::Modulate : gfx::TextureCombine::SelectTexture);
}

// Returns true for null, as there is nothing to free. A saved target is refused before anything is
// changed, so the record stays usable. Otherwise the pointers held by the batch, the targets and
// the device stages are cleared before the objects go.
bool GR_Tex_Free(STexture* record) {
    if (!record) return true;
    if (GR_Target_IsSaved(record)) {
        if (g_ErrorConsole)
            g_ErrorConsole->Output(
                "Cannot free this surface - call surface_reset_target before calling surface_free\n");
        return false;
    }
    GR_Batch_ForgetTexture(record);
    GR_Target_Forget(record);
    if (g_Display.device)
        for (int32_t stage = 0; stage < 8; ++stage)
            if (record->texture && g_Display.device->GetTexture(stage) == record->texture)
                g_Display.device->SetTexture(stage, nullptr);
    ReleaseDeviceObjects(record);
    if (record->sourceOwned) MEM_FREE(const_cast<uint8_t*>(record->source));
    MEM_FREE(record->systemBlock);
    // Has to precede the delete, because it reads the record's `next` to close the gap.
    Unlink(record);
    delete record;
    return true;
}
