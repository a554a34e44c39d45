// Buffers: blocks of raw bytes with a kind, an alignment, a read/write position and a
// high-water mark (the used size), into which typed values are written and read back.
//
// IBuffer holds all state and implements every operation; Buffer_Standard is the class of
// ordinary buffers; Buffer_Fast carries bytes only. Every offset, size and count that comes
// from outside is clamped or refused before memory is touched: a bad call reports its
// status (or does nothing) and never reads or writes outside the block.
//
// Alignment is counted over the whole stream written so far: in a wrap buffer the alignment
// origin keeps the phase across wraps, so values stay on multiples of the alignment of the
// total byte count, not of the offset in the block.
#pragma once

#include "ds/Buffer_Value.h"

#include <cstdint>

enum BufferKind : int32_t {
    eBuffer_Fixed = 0,
    eBuffer_Grow = 1,
    eBuffer_Wrap = 2,
    eBuffer_Fast = 3,
    eBuffer_VBuffer = 4,
};

enum BufferDataType : int32_t {
    eBuffer_U8 = 1,
    eBuffer_S8 = 2,
    eBuffer_U16 = 3,
    eBuffer_S16 = 4,
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F16 = 7, // has no conversion: writes fail, reads step over it
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_Bool = 10,
    eBuffer_String = 11, // text and a terminating zero byte
    eBuffer_U64 = 12,
    eBuffer_Text = 13, // text without terminator
};

// Write and Read statuses.
constexpr int kBufferOk = 0;
constexpr int kBufferBadType = -1;     // unsupported type, f16, null text; failed read
constexpr int kBufferNoRoom = -2;      // fixed-size buffer full; fast buffer at its end
constexpr int kBufferFastBadType = -4; // a fast buffer takes u8 only
// The number a failed Read leaves in its out value when the value lies outside the buffer.
constexpr double kBufferReadOutside = -3.0;

// Largest data size: the raw block also holds up to 1024 alignment bytes in 31 bits.
constexpr int32_t kBufferMaxSize = 0x7FFFFFFF - 1024;

class IBuffer {
public:
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Typed values at the position, after the alignment step.
    virtual int Write(int type, const BufferValueIn& value);
    virtual int Read(int type, BufferValueOut& out);
    // Base 0 start, 1 relative, 2 back from the end; returns the new position.
    virtual int Seek(int base, int offset);
    // Typed values at an offset: no alignment step, the position does not move.
    virtual void Peek(int offset, int type, BufferValueOut& out);
    virtual void Poke(int offset, int type, const BufferValueIn& value);
    // The clamped region (as CopyRegion) to a save-area file; false when it cannot be written.
    virtual bool Save(const char* name, int offset, int size);
    // A whole file (save area first, then the game folder) put in with CopyIn.
    virtual bool Load(const char* name, int sourceOffset, int count, int destinationOffset);
    // Base64 of the clamped region; leaves `out` as it is when no codec is installed.
    virtual void Base64Encode(BufferValueOut& out, int offset, int size);
    // Decodes into (length * 3) / 4 + 4 bytes and puts them all in with CopyIn. False for a
    // null text or when no codec is installed.
    virtual bool Base64Decode(const char* text, int destinationOffset, int count);
    // 32 lower-case hex digits of the MD5 of the region (wrapping past the end); leaves
    // `out` as it is for an empty buffer.
    virtual void MD5(BufferValueOut& out, int offset, int size);
    // 40 lower-case hex digits of the SHA-1 of the region (wrapping past the end).
    virtual void SHA1(BufferValueOut& out, int offset, int size);
    virtual void Resize(int newSize);
    virtual void CopyTo(int sourceOffset, int count, IBuffer* destination, int destinationOffset);
    // Stride above 0 places values every stride bytes; otherwise on alignment multiples.
    virtual void Fill(int offset, int size, int type, const BufferValueIn& value, int stride, bool zeroGaps);
    // Rows of the surface's pixels (4 bytes each) into the buffer from the offset, each row
    // followed by `rowGap` skipped bytes; nothing unless the buffer holds every row.
    virtual void GetSurface(int surface, int ignored, int offset, int rowGap);
    // Packed rows of pixels from the offset into the surface; nothing unless they all lie in
    // the buffer.
    virtual void SetSurface(int surface, int offset, int ignored);

    // Buffer over memory the caller supplies (not aligned); freed only when `ownsMemory`.
    void InitOverMemory(void* data, int size, int type, int alignment, bool ownsMemory);

    uint8_t* GetData() const { return m_pData; }
    int GetSize() const { return m_Size; }
    int GetType() const { return m_Type; }
    int GetAlignment() const { return m_Alignment; }
    int GetPosition() const { return m_Position; }
    int GetUsedSize() const { return m_UsedSize; }
    int GetAlignOrigin() const { return m_AlignOrigin; }
    bool OwnsMemory() const { return m_OwnsMemory; }
    // Holders that forbid deletion (buffer sounds made from this buffer).
    int GetUseCount() const { return m_UseCount; }
    void AddUse() { ++m_UseCount; }
    void ReleaseUse() {
        if (m_UseCount > 0) --m_UseCount;
    }

    // Raw bytes at the position: no alignment step, no conversion. Grow buffers grow to
    // exactly what is needed; wrap buffers go around; others cut the count at the end.
    int WriteBytes(const void* source, int elementSize, int elementCount);
    int ReadBytes(void* destination, int elementSize, int elementCount);
    // Buffer_CopyMemoryIn into this buffer (growth when grow or empty, wrapping when wrap).
    int CopyIn(const void* source, int length, int sourceOffset, int count, int destinationOffset);
    // A new cleared memory-manager block with a copy of the clamped region; the caller frees
    // it. Returns 0 when an out pointer is null.
    int CopyRegion(uint8_t** block, int* length, int offset, int count) const;

    // Texts as the value serialiser stores them (type 11); a null text is stored as "\x04".
    int WriteString(const char* text);
    // A new memory-manager text (caller frees), or null when the read failed.
    char* ReadString();

    // Calls `feed` with the pieces of `size` bytes from `offset`, going on from the data
    // start at the end (offsets clamped as the digests clamp them). Returns false and feeds
    // nothing for an empty buffer. Digests and checksums of a region are built on it.
    using RegionFeed = void (*)(void* context, const uint8_t* bytes, int count);
    bool ForEachRegionPiece(int offset, int size, RegionFeed feed, void* context) const;

protected:
    IBuffer();
    IBuffer(int size, int type, int alignment);

    // Rounds the position up to the alignment (over the whole stream) and wraps it.
    void AlignPosition();
    // Reduces the position of a wrap buffer below the size, advancing the alignment origin.
    void WrapPosition();
    bool IsWrap() const { return m_Type == eBuffer_Wrap; }
    void RaiseUsedSize(int64_t end);
    // Byte access through the wrap rule (offset reduced into the block).
    void StoreWrapped(int64_t offset, const uint8_t* bytes, int64_t count);
    void LoadWrapped(int64_t offset, uint8_t* bytes, int64_t count) const;

    uint8_t* m_pRawData = nullptr; // the memory-manager block; null when empty
    int32_t m_AllocSize = 0;       // size + alignment
    uint8_t* m_pData = nullptr;    // first data byte, aligned inside the raw block
    int32_t m_Size = 0;
    int32_t m_Alignment = 1; // a power of two, 1 to 1024
    int32_t m_Type = eBuffer_Grow;
    int32_t m_Position = 0;
    int32_t m_UsedSize = 0; // high-water mark, never above the size
    int32_t m_AlignOrigin = 0;
    int32_t m_UseCount = 0;
    bool m_OwnsMemory = true;

    friend int Buffer_CopyMemoryIn(IBuffer*, const void*, int, int, int, int, bool, bool, bool);
};

class Buffer_Standard final : public IBuffer {
public:
    // Empty grow buffer, alignment 1: filled by a load or a base64 decode.
    Buffer_Standard() = default;
    // A cleared block; the alignment is raised to a power of two (1 .. 1024).
    Buffer_Standard(int size, int type, int alignment) : IBuffer(size, type, alignment) {}
};

// Bytes only: u8 values, no alignment step, no used-size update.
class Buffer_Fast final : public IBuffer {
public:
    Buffer_Fast(int size, int alignment) : IBuffer(size, eBuffer_Fast, alignment) {}
    int Write(int type, const BufferValueIn& value) override;
    int Read(int type, BufferValueOut& out) override;
    void Peek(int offset, int type, BufferValueOut& out) override;
    void Poke(int offset, int type, const BufferValueIn& value) override;
};

// Width of a data type: 0 for the texts and every code outside 1..13.
int Buffer_SizeOfType(int type);

// The smallest power of two not below the request, 1 .. 1024 (0 or below gives 1).
int Buffer_AlignmentFor(int requested);

// Copies `count` bytes (negative: the source length) from the source offset into the
// destination. Returns the destination offset after the last byte (reduced into the block
// when the destination wraps), or -1 for a null or empty source, an empty destination that
// may not grow, or an offset at or past a non-wrapping destination's end.
int Buffer_CopyMemoryIn(IBuffer* destination, const void* source, int sourceLength, int sourceOffset, int count,
                        int destinationOffset, bool allowGrowth, bool destinationWraps, bool sourceWraps);
// The same rules between two plain blocks, without growth.
int Memory_CopyWrapped(void* destination, int destinationLength, const void* source, int sourceLength, int sourceOffset,
                       int count, int destinationOffset, bool destinationWraps, bool sourceWraps);

// Text codecs of the runtime core, installed at start-up; until then the base64 operations
// of buffers do nothing. Encode writes (count + 2) / 3 * 4 characters and a NUL; decode
// writes at most `capacity` bytes and stops at '=' or a character outside the alphabet.
struct BufferCodecs {
    void (*Base64Encode)(const uint8_t* bytes, int count, char* text);
    void (*Base64Decode)(const char* text, int capacity, uint8_t* bytes, bool terminate);
};
void Buffer_InstallCodecs(const BufferCodecs* codecs);
// The runtime core's base64 routines in the codec form.
const BufferCodecs* Buffer_RuntimeCodecs();

// zlib compression of a buffer region (clamped as CopyRegion): a new grow buffer holding
// the zlib stream, position 0; null when the region is empty or compression fails.
IBuffer* Buffer_Compress(const IBuffer* source, int offset, int size);
// Inflates the zlib stream at the start of the buffer's data (bytes after its end are
// ignored): a new grow buffer, position 0; null for empty, corrupt or truncated data.
IBuffer* Buffer_Decompress(const IBuffer* source);
