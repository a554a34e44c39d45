/*
 * Keeps a bitmap as one owned memory block, header first and rows after it, and fills it from a
 * BMP file, a ready 32-bit block, another bitmap, or with zeros on demand. LoadFromStream checks
 * the magic and passes the data to ReadBMP, which copies it, puts the rows in top-down order and
 * sends 1-, 4- and 8-bit images on to ConvertPaletteToRGBA. Loading, attaching and assigning first
 * drop the old block through FreeData. The setters leave the block alone, so GetScanline checks
 * that size and stride still fit it before giving out a pointer.
 */
#include "resources/Bitmap_TBitmap.h"

#include "core/Byte_Reader.h"
#include "core/Memory_Manager.h"
#include "resources/Image_Decode.h"

#include <cstring>
#include <new>

namespace {

// Header fields of a block, by offset (the BMP file header less its magic, then the
// information header).
constexpr int kOffPixelOffset = 8;
constexpr int kOffInfoSize = 12;
constexpr int kOffWidth = 16;
constexpr int kOffHeight = 20;
constexpr int kOffPlanes = 24;
constexpr int kOffBits = 26;
constexpr int kOffCompression = 28;
constexpr int kOffColoursUsed = 44;
constexpr int kInfoHeaderSize = 40;
constexpr int kMagicSize = 2;

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

// Stores the low byte first, as BMP fields are laid out, whatever the byte order or alignment
// rules of the machine.
void WriteU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

struct FormatInfo {
    uint32_t code;
    int bits;
};
constexpr FormatInfo kFormats[] = {
    {kBitmapFormat1, 1},   {kBitmapFormat4, 4},   {kBitmapFormat8, 8},   {kBitmapFormat15, 15},
    {kBitmapFormat16, 16}, {kBitmapFormat24, 24}, {kBitmapFormat32, 32},
};

// BMP rows are stored padded to a multiple of four bytes.
int64_t PaddedStride(int bits, int width) {
    // Rounds the row's bits up to whole 32-bit words. Three pixels of 24 bits are 72 bits, (72 +
    // 31) / 32 = 3 words, so 12 bytes for 9 bytes of pixels. The 64-bit product keeps a large
    // width from overflowing.
    return ((int64_t(width) * bits + 31) / 32) * 4;
}

} // namespace

uint32_t Bitmap_FormatFromBits(int bits) {
    for (const FormatInfo& f : kFormats)
        if (f.bits == bits) return f.code;
    return kBitmapFormat32;
}

int Bitmap_BitsFromFormat(uint32_t format) {
    for (const FormatInfo& f : kFormats)
        if (f.code == format) return f.bits;
    return 32;
}

int Bitmap_StrideOf(uint32_t format, int width) {
    switch (format) {
    case kBitmapFormat1:
        return width / 8;
    case kBitmapFormat4:
        return width / 2;
    case kBitmapFormat8:
        return width;
    case kBitmapFormat15:
    case kBitmapFormat16:
        return 2 * width;
    case kBitmapFormat24:
        return 3 * width;
    default:
        return 4 * width;
    }
}

// The pixel offset written here counts from the block start, which is how Attach reads it. In a
// block copied by ReadBMP the field still holds the file's value, two higher because it counts the
// magic.
void Bitmap_WriteHeader(uint8_t* block, int width, int height, int bits) {
    std::memset(block, 0, kBitmapHeaderSize);
    WriteU32(block + kOffPixelOffset, kBitmapHeaderSize);
    WriteU32(block + kOffInfoSize, kInfoHeaderSize);
    WriteU32(block + kOffWidth, uint32_t(width));
    WriteU32(block + kOffHeight, uint32_t(height));
    WriteU16(block + kOffPlanes, 1);
    WriteU16(block + kOffBits, uint16_t(bits));
    WriteU32(block + kOffCompression, kCompressionNone);
}

TBitmap* TBitmap_New() {
    // The nothrow form makes a failed allocation come back as null instead of an exception, so the
    // caller has to test the result.
    return new (std::nothrow) TBitmap();
}

// The bitmap is the sole owner of its block; copying is deleted in the class so that two objects
// cannot free the same one.
TBitmap::~TBitmap() {
    MEM_FREE(m_block);
}

// Changes the description only: an existing block is neither resized nor freed. The stride has to
// follow at once because GetScanline uses it both to size a new block and to test an old one.
void TBitmap::SetWidth(int width) {
    m_width = width;
    ++m_changeCounter;
    m_stride = Bitmap_StrideOf(m_format, m_width);
}

void TBitmap::SetHeight(int height) {
    m_height = height;
    ++m_changeCounter;
    m_stride = Bitmap_StrideOf(m_format, m_width);
}

void TBitmap::SetFormat(uint32_t format) {
    m_format = format;
    ++m_changeCounter;
    m_stride = Bitmap_StrideOf(m_format, m_width);
}

// Drops the block but keeps width, height, format and stride, so a later GetScanline can allocate
// a fresh zeroed block of the same size. Attach and LoadFromStream rely on the count made here to
// show that the content changed.
void TBitmap::FreeData() {
    MEM_FREE(m_block);
    m_block = nullptr;
    m_pixels = nullptr;
    m_blockSize = 0;
    ++m_changeCounter;
}

// Returns the start of all rows, while the requested row goes out through rowPointer. Both outputs
// are written before the first check, so on failure the row pointer is null and the stride is
// still reported.
uint8_t* TBitmap::GetScanline(int row, uint8_t** rowPointer, int* stride) {
    if (rowPointer != nullptr) *rowPointer = nullptr;
    if (stride != nullptr) *stride = m_stride;
    if (m_width <= 0 || m_height <= 0 || m_stride <= 0) return nullptr;
    if (m_block == nullptr) {
        if (!Image_SizeAllowed(m_width, m_height)) return nullptr;
        // Widened to 64 bits before multiplying, so the product cannot wrap in int.
        int64_t size = int64_t(m_stride) * m_height + kBitmapHeaderSize;
        m_block = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(size_t(size)));
        if (m_block == nullptr) return nullptr;
        m_blockSize = int(size);
        // Just the pixel offset is filled in; the other header fields stay zero from the cleared
        // allocation.
        WriteU32(m_block + kOffPixelOffset, kBitmapHeaderSize);
        m_pixels = m_block + kBitmapHeaderSize;
    }
    // The size may have changed since the block was made: never hand out rows past its end.
    if ((m_pixels - m_block) + int64_t(m_stride) * m_height > m_blockSize) return nullptr;
    // Tested after the allocation, so a call with a row out of range still creates the block.
    if (row < 0 || row >= m_height) return nullptr;
    if (rowPointer != nullptr) *rowPointer = m_pixels + int64_t(row) * m_stride;
    return m_pixels;
}

// Size and format come through the interface, but pixels are copied just from another TBitmap that
// has a block. In the other cases the result has dimensions and no block, and GetScanline makes a
// zeroed one when asked.
void TBitmap::Assign(const IBitmap* other) {
    FreeData();
    ++m_changeCounter;
    if (other == nullptr) {
        m_width = m_height = 0;
        m_stride = Bitmap_StrideOf(m_format, 0);
        return;
    }
    m_width = other->GetWidth();
    m_height = other->GetHeight();
    m_format = other->GetFormat();
    m_stride = Bitmap_StrideOf(m_format, m_width);
    const auto* source = dynamic_cast<const TBitmap*>(other);
    if (source == nullptr || source->m_block == nullptr) return;
    m_block = static_cast<uint8_t*>(MEM_ALLOC(size_t(source->m_blockSize)));
    if (m_block == nullptr) return;
    std::memcpy(m_block, source->m_block, size_t(source->m_blockSize));
    m_blockSize = source->m_blockSize;
    // Replaces the unpadded stride computed above, since a source read from a file may have padded
    // rows.
    m_stride = source->m_stride;
    // Carries over the distance from block start to rows, which need not be 52 for a block read
    // from a file.
    m_pixels = m_block + (source->m_pixels - source->m_block);
}

bool TBitmap::Attach(uint8_t* block, int size) {
    FreeData();
    if (block == nullptr) return false;
    // A size below the header becomes a zero-length view, so the field reads below fail instead of
    // touching the block.
    const ByteReader bytes(block, size >= kBitmapHeaderSize ? size_t(size) : 0);
    int32_t width = 0, height = 0;
    uint32_t pixelOffset = 0;
    uint16_t bits = 0;
    // The reads come first so that the tests after them see real values. The rows must end inside
    // the block: a 2 x 2 image with offset 52 needs 52 + 2 * 2 * 4 = 68 bytes.
    const bool sound =
        bytes.I32(kOffWidth, &width) && bytes.I32(kOffHeight, &height) && bytes.U32(kOffPixelOffset, &pixelOffset) &&
        bytes.U16(kOffBits, &bits) && bits == 32 && width > 0 && height > 0 && Image_SizeAllowed(width, height) &&
        pixelOffset >= uint32_t(kBitmapHeaderSize) && int64_t(pixelOffset) + int64_t(width) * height * 4 <= size;
    if (!sound) {
        // Ownership passed to this call, so a refused block is freed here and the caller must not
        // use it again.
        MEM_FREE(block);
        return false;
    }
    m_block = block;
    m_blockSize = size;
    m_width = width;
    m_height = height;
    m_format = kBitmapFormat32;
    m_stride = 4 * width;
    m_pixels = block + pixelOffset;
    return true;
}

bool TBitmap::LoadFromStream(const uint8_t* data, size_t size, size_t position) {
    FreeData();
    if (data == nullptr || position >= size) return false;
    if (size < kMagicSize || data[0] != 'B' || data[1] != 'M') return false;
    if (ReadBMP(data, size)) return true;
    // ReadBMP may already have stored a block when the palette conversion fails, so it is released
    // here.
    FreeData();
    m_width = m_height = 0;
    m_stride = 0;
    return false;
}

// Reads a whole BMP file. Every header field is checked against the data before use: the
// rows (padded as BMP stores them) and the colour table must lie inside the file.
bool TBitmap::ReadBMP(const uint8_t* data, size_t size) {
    // The upper limit lets the block size fit an int.
    if (size < size_t(kMagicSize + kBitmapHeaderSize) || size - kMagicSize > 0x7FFFFFF0u) return false;
    const int blockSize = int(size - kMagicSize);
    const uint8_t* header = data + kMagicSize;
    const ByteReader fields(header, size_t(blockSize));

    uint32_t infoSize = 0, compression = 0, pixelOffset = 0, used = 0;
    int32_t width = 0, rawHeight = 0;
    uint16_t bits = 0;
    if (!fields.U32(kOffInfoSize, &infoSize) || !fields.I32(kOffWidth, &width) || !fields.I32(kOffHeight, &rawHeight) ||
        !fields.U16(kOffBits, &bits) || !fields.U32(kOffCompression, &compression) ||
        !fields.U32(kOffPixelOffset, &pixelOffset) || !fields.U32(kOffColoursUsed, &used))
        return false;
    // Longer information headers are accepted; the colour table is then looked for after their
    // full length.
    if (infoSize < uint32_t(kInfoHeaderSize) || int64_t(kOffInfoSize) + infoSize > blockSize) return false;
    // INT32_MIN is refused because its negation below does not fit an int.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    if (!Image_SizeAllowed(width, height)) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    const bool bitFields = compression == kCompressionBitFields && (bits == 16 || bits == 32);
    if (compression != kCompressionNone && !bitFields) return false;

    // Rows start at the file's pixel offset, which counts the two magic bytes.
    const int64_t rowsStart = int64_t(pixelOffset) - kMagicSize;
    const int64_t tableStart = int64_t(kOffInfoSize) + infoSize;
    const int64_t stride = PaddedStride(bits, width);
    // For a 2 x 2 image of 24 bits with file offset 54, rows start at 52, the stride is 8, and 52
    // + 16 = 68 bytes must be present after the magic.
    if (rowsStart < tableStart || rowsStart + stride * height > blockSize) return false;

    m_block = static_cast<uint8_t*>(MEM_ALLOC(size_t(blockSize)));
    if (m_block == nullptr) return false;
    std::memcpy(m_block, header, size_t(blockSize));
    m_blockSize = blockSize;
    m_width = width;
    m_height = height;
    m_format = Bitmap_FormatFromBits(bits);
    m_stride = int(stride);
    m_pixels = m_block + rowsStart;

    // BMP rows run bottom-up unless the height is negative.
    if (!topDown) {
        // Swaps rows from both ends towards the middle; with height 5 it swaps 0 with 4 and 1 with
        // 3, and row 2 stays.
        for (int j = 0; j < height / 2; ++j) {
            uint8_t* a = m_pixels + int64_t(j) * stride;
            uint8_t* b = m_pixels + int64_t(height - 1 - j) * stride;
            for (int64_t k = 0; k < stride; ++k) {
                uint8_t t = a[k];
                a[k] = b[k];
                b[k] = t;
            }
        }
    }

    if (bits <= 8) {
        // The colour table lies between the information header and the rows.
        int64_t entries = (rowsStart - tableStart) / 4;
        const int64_t maxEntries = int64_t(1) << bits;
        int64_t declared = (used == 0 || used > uint32_t(maxEntries)) ? maxEntries : int64_t(used);
        if (entries > declared) entries = declared;
        return ConvertPaletteToRGBA(bits, m_block + tableStart, int(entries));
    }
    return true;
}

// Replaces a 1-, 4- or 8-bit block by a 32-bit block made in memory: each pixel becomes the
// opaque colour-table entry of its index; an index past the table gives opaque black.
bool TBitmap::ConvertPaletteToRGBA(int bits, const uint8_t* table, int tableEntries) {
    const int64_t size = kBitmapHeaderSize + int64_t(m_width) * m_height * 4;
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(size_t(size)));
    if (block == nullptr) return false;
    Bitmap_WriteHeader(block, m_width, m_height, 32);
    auto* out = reinterpret_cast<uint32_t*>(block + kBitmapHeaderSize);
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    const ByteReader palette(table, size_t(tableEntries) * 4);
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* row = m_pixels + int64_t(y) * m_stride;
        for (int x = 0; x < m_width; ++x) {
            // The leftmost pixel sits in the highest bits. With 4 bits, x = 0 gives shift 4 and x
            // = 1 gives shift 0; with 1 bit, x = 0 gives shift 7.
            const int shift = 8 - bits * (x % perByte + 1);
            const unsigned index = (row[x / perByte] >> shift) & mask;
            // Reset for each pixel, so an index the table does not hold leaves zero, which becomes
            // black once the alpha is added.
            uint32_t colour = 0;
            palette.U32(uint64_t(index) * 4, &colour);
            *out++ = 0xFF000000u | (colour & 0x00FFFFFFu);
        }
    }
    // Freed only now because both the source rows and the colour table point into the old block.
    MEM_FREE(m_block);
    m_block = block;
    m_blockSize = int(size);
    m_pixels = block + kBitmapHeaderSize;
    m_format = kBitmapFormat32;
    m_stride = 4 * m_width;
    return true;
}
