// TBitmap: a bitmap kept as one device-independent block, a BMP-style header (the BMP file
// header less its two-byte magic, then the 40-byte information header) followed by the rows.
// It is the exchange format between the decoders, screen grabs, the gradient maker, the
// conversion to CBitmap32 and PNG saving. Rows are unpadded for blocks made in memory; a
// block read from a BMP file keeps the file's rows (padded to four bytes, as BMP stores them).
#pragma once

#include <cstddef>
#include <cstdint>

// Size of the block header; a block made in memory has its rows right after it.
constexpr int kBitmapHeaderSize = 52;

// Format codes and the bit counts they stand for.
enum BitmapFormat : uint32_t {
    kBitmapFormat1 = 1,  // 1 bit per pixel
    kBitmapFormat4 = 2,  // 4 bits
    kBitmapFormat8 = 3,  // 8 bits
    kBitmapFormat15 = 4, // 15 bits
    kBitmapFormat16 = 5, // 16 bits
    kBitmapFormat24 = 6, // 24 bits: blue, green, red bytes
    kBitmapFormat32 = 7, // 32 bits: blue, green, red, alpha bytes
};

// Bit count -> format code (any other count gives the 32-bit code).
uint32_t Bitmap_FormatFromBits(int bits);
// Format code -> bit count (an unknown code counts as 32).
int Bitmap_BitsFromFormat(uint32_t format);
// Unpadded row size of a format: the 1- and 4-bit sizes truncate; an unknown code gives 4 x width.
int Bitmap_StrideOf(uint32_t format, int width);
// Writes a header made in memory (pixel offset 52, planes 1, compression 0) at the block start.
void Bitmap_WriteHeader(uint8_t* block, int width, int height, int bits);

// The bitmap interface, slot order fixed: destructor, LoadFromStream, SetWidth, GetWidth,
// SetHeight, GetHeight, SetFormat, GetFormat, GetScanline, Unlock, Assign, FreeData, GetTag, Attach.
class IBitmap {
public:
    virtual ~IBitmap() = default;
    // Reads a BMP from the bytes of a stream (the whole stream, whatever its position); data that
    // are not a sound BMP leave the bitmap empty and give false. Nothing is read when the
    // position is at the end.
    virtual bool LoadFromStream(const uint8_t* data, size_t size, size_t position) = 0;
    virtual void SetWidth(int width) = 0;
    virtual int GetWidth() const = 0;
    virtual void SetHeight(int height) = 0;
    virtual int GetHeight() const = 0;
    virtual void SetFormat(uint32_t format) = 0;
    virtual uint32_t GetFormat() const = 0;
    // The start of the rows (allocating a zero-filled block on first use), the start of `row`
    // and the row size. Null when the bitmap has no sensible size or `row` is outside it.
    virtual uint8_t* GetScanline(int row, uint8_t** rowPointer, int* stride) = 0;
    virtual void Unlock(uint8_t* pointer) = 0;
    virtual void Assign(const IBitmap* other) = 0;
    virtual void FreeData() = 0;
    virtual uint32_t GetTag() const = 0;
    // Takes ownership of a memory-manager block holding a 32-bit image made in memory. A block
    // whose header does not match its size is freed and the bitmap stays empty (false).
    virtual bool Attach(uint8_t* block, int size) = 0;
};

class TBitmap final : public IBitmap {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    bool LoadFromStream(const uint8_t* data, size_t size, size_t position) override;
    void SetWidth(int width) override;
    int GetWidth() const override { return m_width; }
    void SetHeight(int height) override;
    int GetHeight() const override { return m_height; }
    void SetFormat(uint32_t format) override;
    uint32_t GetFormat() const override { return m_format; }
    uint8_t* GetScanline(int row, uint8_t** rowPointer, int* stride) override;
    void Unlock(uint8_t*) override {}
    void Assign(const IBitmap* other) override;
    void FreeData() override;
    uint32_t GetTag() const override { return m_tag; }
    bool Attach(uint8_t* block, int size) override;

    // Read-only views for copying and tests.
    const uint8_t* GetBlock() const { return m_block; }
    int GetBlockSize() const { return m_blockSize; }
    int GetStride() const { return m_stride; }
    int GetChangeCounter() const { return m_changeCounter; }

private:
    bool ReadBMP(const uint8_t* data, size_t size);
    bool ConvertPaletteToRGBA(int bits, const uint8_t* table, int tableEntries);

    uint8_t* m_block = nullptr;
    uint32_t m_tag = 0;
    uint8_t* m_pixels = nullptr;
    int m_blockSize = 0;
    uint32_t m_format = kBitmapFormat32;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    [[maybe_unused]] int m_reserved = -1;
    int m_changeCounter = -1;
};

// A new empty bitmap: no block, tag 0, size 0 x 0, format 7.
TBitmap* TBitmap_New();
