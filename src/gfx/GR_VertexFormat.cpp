/*
 * Builds vertex formats element by element and keeps the finished ones in a hash table by id. The
 * calls run VertexFormat_Begin, VertexFormat_Add for the elements, then VertexFormat_End, which
 * gives the id, files the format and creates its device declaration; only one format can be under
 * construction at a time. VertexFormat_Find serves other code and the batch's lookup through a
 * one-entry cache, which creation and deletion must keep in step with the table. The table owns
 * its formats, and they own their declarations.
 */
#include "gfx/GR_VertexFormat.h"

#include "core/Console_Output.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t kBuckets = 128;

struct FormatTable {
    std::vector<SVertexFormat*> buckets[kBuckets];
    SVertexFormat* cached = nullptr;
    // Misses are cached too. The value -1 goes with a null format, so looking up -1, the id of a
    // buffer without a format, gives null at once.
    int32_t cachedId = -1; // the id the cache answers for (its format may be null)
    int32_t serial = 0;
    SVertexFormat* building = nullptr;
    // A single set bit for the next element. After 32 elements the shift makes it 0, which
    // VertexFormat_Add reports as TooMany.
    uint32_t nextBit = 0;
} g_Formats;

// The mask works because kBuckets is a power of two, and it keeps even a negative id in range: -1
// gives bucket 127.
std::vector<SVertexFormat*>& BucketOf(int32_t id) {
    return g_Formats.buckets[id & (kBuckets - 1)];
}

gfx::VertexElementType DeclarationType(int32_t type) {
    static constexpr gfx::VertexElementType kTypes[] = {gfx::VertexElementType::Float1, gfx::VertexElementType::Float2,
                                                        gfx::VertexElementType::Float3, gfx::VertexElementType::Float4,
                                                        gfx::VertexElementType::Colour, gfx::VertexElementType::UByte4};
    // An out-of-range type takes the nearest entry, so 0 becomes Float1 and 9 becomes UByte4.
    return kTypes[std::clamp(type, 1, 6) - 1];
}

// Usages 1..14 in the device's terms.
gfx::VertexUsage DeclarationUsage(int32_t usage) {
    static constexpr gfx::VertexUsage kUsages[] = {gfx::VertexUsage::Position,
                                                   gfx::VertexUsage::Colour,
                                                   gfx::VertexUsage::Normal,
                                                   gfx::VertexUsage::TextureCoordinate,
                                                   gfx::VertexUsage::BlendWeight,
                                                   gfx::VertexUsage::BlendIndices,
                                                   gfx::VertexUsage::PointSize,
                                                   gfx::VertexUsage::Tangent,
                                                   gfx::VertexUsage::Binormal,
                                                   gfx::VertexUsage::TessellationFactor,
                                                   gfx::VertexUsage::TransformedPosition,
                                                   gfx::VertexUsage::Fog,
                                                   gfx::VertexUsage::Depth,
                                                   gfx::VertexUsage::Sample};
    return kUsages[std::clamp(usage, 1, 14) - 1];
}

// The declaration is lent without an added reference here and may be null if its creation failed.
// On false, out is left untouched.
bool LookupForBatch(uint32_t formatId, SUserVertexFormat* out) {
    const SVertexFormat* format = VertexFormat_Find(int32_t(formatId));
    if (!format) return false;
    out->stride = format->stride;
    out->declaration = format->native;
    return true;
}

void Destroy(SVertexFormat* format) {
    format->ReleaseNative();
    delete format;
}

} // namespace

int32_t VertexElement_Size(int32_t type) {
    static constexpr int32_t kSizes[] = {4, 8, 12, 16, 4, 4};
    return type >= 1 && type <= 6 ? kSizes[type - 1] : 0;
}

// Components are units of 4 bytes. Types 5 and 6 count as one, so ByteSwap reverses their four
// bytes as a single word.
int32_t VertexElement_Components(int32_t type) {
    static constexpr int32_t kComponents[] = {1, 2, 3, 4, 1, 1};
    return type >= 1 && type <= 6 ? kComponents[type - 1] : 0;
}

// Elements are packed without padding: types 3, 5 and 2 get offsets 0, 12 and 16 and a stride of
// 24. The collected bits form the mask that marks a complete vertex in VertexBuffer_LocateElement.
void SVertexFormat::AddElement(int32_t type, int32_t usage, uint32_t bit) {
    int32_t offset = stride;
    elements.push_back(SVertexElement{offset, type, usage, bit});
    bits |= bit;
    stride = offset + VertexElement_Size(type);
    usageMask |= 1u << (usage & 31);
}

void SVertexFormat::CreateNative() {
    // Releasing the old declaration first lets this be called again on the same format without a
    // leak.
    ReleaseNative();
    gfx::GfxDevice* device = g_Display.device;
    std::vector<gfx::VertexElement> declaration;
    for (size_t i = 0; i < elements.size(); ++i) {
        const SVertexElement& element = elements[i];
        // Elements that share a usage are numbered in order of addition, so the second texture
        // coordinate gets index 1.
        int32_t usageIndex = 0;
        for (size_t j = 0; j < i; ++j)
            if (elements[j].usage == element.usage) ++usageIndex;
        declaration.push_back(gfx::VertexElement{element.offset, DeclarationType(element.type),
                                                 DeclarationUsage(element.usage), usageIndex});
    }
    native = device && !declaration.empty()
                 ? device->CreateVertexDeclaration(declaration.data(), int32_t(declaration.size()))
                 : nullptr;
    if (!native && g_DebugConsole) g_DebugConsole->Output("Could not create native vertex format\n");
}

void SVertexFormat::ReleaseNative() {
    if (native) native->Release();
    native = nullptr;
}

// Reverses the bytes of every 4-byte component in place. A negative size means no limit is known,
// so count and offset are taken as given; with wrap the data is treated as a ring of size bytes.
void SVertexFormat::ByteSwap(uint8_t* data, int32_t count, int32_t offset, int32_t size, bool wrap) const {
    if (!data || stride <= 0 || count <= 0 || (size < 0 && wrap)) return;
    int64_t start = offset;
    if (size >= 0) {
        if (wrap) {
            // At most one pass round the ring, since a second would swap the same bytes back. Size
            // 0 must return before the modulo below.
            count = std::min<int64_t>(count, size / stride);
            if (size == 0) return;
            start %= size;
            // The remainder keeps the sign of the offset in C++: with size 64, offset -4 stays -4
            // and becomes 60 here.
            if (start < 0) start += size;
        } else {
            if (start < 0 || start > size) return;
            // Only whole vertices that fit are kept: size 100, start 10 and stride 24 leave 90 /
            // 24 = 3.
            if (start + int64_t(count) * stride > size) count = int32_t((size - start) / stride);
        }
    }
    // Each byte wraps by itself, so a component may straddle the end: in a ring of 64, one at 62
    // uses bytes 62, 63, 0 and 1.
    auto at = [&](int64_t position) -> uint8_t& { return data[wrap ? size_t(position % size) : size_t(position)]; };
    for (int32_t vertex = 0; vertex < count; ++vertex) {
        for (const SVertexElement& element : elements)
            for (int32_t component = 0; component < VertexElement_Components(element.type); ++component) {
                int64_t position = start + element.offset + int64_t(component) * 4;
                std::swap(at(position), at(position + 3));
                std::swap(at(position + 1), at(position + 2));
            }
        start += stride;
        if (wrap) start %= size;
    }
}

SVertexFormat* VertexFormat_Find(int32_t id) {
    if (id == g_Formats.cachedId) return g_Formats.cached;
    SVertexFormat* found = nullptr;
    for (SVertexFormat* format : BucketOf(id))
        if (format->id == id) {
            found = format;
            break;
        }
    g_Formats.cached = found;
    g_Formats.cachedId = id;
    return found;
}

bool VertexFormat_IsBuilding() {
    return g_Formats.building != nullptr;
}

void VertexFormat_Begin() {
    // A second begin keeps the format under construction and its elements.
    if (g_Formats.building) return;
    g_Formats.building = new SVertexFormat;
    g_Formats.nextBit = 1;
}

VertexFormatAdd VertexFormat_Add(int32_t type, int32_t usage) {
    if (!g_Formats.building) return VertexFormatAdd::NotBuilding;
    if (g_Formats.nextBit == 0) return VertexFormatAdd::TooMany;
    g_Formats.building->AddElement(type, usage, g_Formats.nextBit);
    g_Formats.nextBit <<= 1;
    return VertexFormatAdd::Added;
}

int32_t VertexFormat_End() {
    SVertexFormat* format = g_Formats.building;
    if (!format) return -1;
    // The batch learns strides and declarations of user formats from this table.
    GR_Batch_SetUserFormatLookup(LookupForBatch);
    // The serial keeps counting after deletions, so a buffer that still holds a deleted format's
    // id does not pick up a newer format.
    format->id = kVertexFormatIdBit | g_Formats.serial++;
    BucketOf(format->id).push_back(format);
    // The id may have been looked up before it existed; without this the cached miss would hide
    // the new format.
    if (g_Formats.cachedId == format->id) g_Formats.cachedId = -1;
    // The format stays registered even when no declaration can be created; native is then null.
    format->CreateNative();
    g_Formats.building = nullptr;
    g_Formats.nextBit = 0;
    return format->id;
}

void VertexFormat_Delete(int32_t id) {
    // The batch may hold a declaration lent by LookupForBatch, so it is flushed before the format
    // goes.
    GR_Batch_Flush();
    std::vector<SVertexFormat*>& bucket = BucketOf(id);
    auto found = std::find_if(bucket.begin(), bucket.end(), [id](const SVertexFormat* f) { return f->id == id; });
    if (found == bucket.end()) return;
    // The cache must let go before the format is destroyed, or VertexFormat_Find would return a
    // dangling pointer.
    if (g_Formats.cached == *found || g_Formats.cachedId == id) {
        g_Formats.cached = nullptr;
        g_Formats.cachedId = -1;
    }
    Destroy(*found);
    bucket.erase(found);
}

void VertexFormat_DeleteAll() {
    GR_Batch_Flush();
    for (auto& bucket : g_Formats.buckets) {
        for (SVertexFormat* format : bucket) Destroy(format);
        bucket.clear();
    }
    g_Formats.cached = nullptr;
    g_Formats.cachedId = -1;
    // The unfinished format is in no bucket, so it is deleted separately; its declaration would
    // only have been created by VertexFormat_End.
    delete g_Formats.building;
    g_Formats.building = nullptr;
    g_Formats.nextBit = 0;
}
