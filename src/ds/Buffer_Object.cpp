/*
 * Holds a block of bytes with a read and write position, and moves bytes in and out by the rules
 * of the buffer's type. A write past the end makes a grow buffer reallocate through Resize and a
 * wrap buffer carry on from its start, while other types are cut at the end. m_pRawData is the
 * pointer that gets freed and m_pData the one that data goes through, so both must change
 * together. m_Size bounds the data and m_UsedSize is kept within it. m_AlignOrigin carries the
 * alignment phase across wraps, so it has to be updated or reset along with the position.
 */
#include "ds/Buffer_Object.h"

#include "core/Memory_Manager.h"

#include <algorithm>
#include <cstring>

namespace {
// Remainder in 0 .. modulus-1 for any sign of the value; the modulus is positive.
int64_t BufferPositiveMod(int64_t value, int64_t modulus) {
    const int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// Works only for powers of two, which Buffer_AlignmentFor provides. With alignment 16, address
// 0x1005 becomes 0x1010, and an aligned address stays put.
uint8_t* AlignUp(uint8_t* address, int alignment) {
    const uintptr_t a = static_cast<uintptr_t>(alignment);
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(address) + a - 1) & ~(a - 1));
}
} // namespace

// Rounds up to a power of two between 1 and 1024: 5 gives 8, 0 or a negative gives 1, and 3000
// gives 1024. The masks in AlignUp and AlignPosition depend on this.
int Buffer_AlignmentFor(int requested) {
    int alignment = 1;
    while (alignment < requested && alignment < 1024) alignment *= 2;
    return alignment;
}

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int size, int type, int alignment) {
    m_Alignment = Buffer_AlignmentFor(alignment);
    m_Type = type;
    const int32_t dataSize = std::clamp(size, 0, kBufferMaxSize);
    // Aligning moves the start by at most m_Alignment - 1 bytes, so the extra m_Alignment bytes
    // always leave room for the data. They also keep the request above zero for an empty buffer.
    m_pRawData = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(static_cast<size_t>(dataSize) + m_Alignment));
    if (m_pRawData != nullptr) {
        m_AllocSize = dataSize + m_Alignment;
        m_pData = AlignUp(m_pRawData, m_Alignment);
        m_Size = dataSize;
        m_UsedSize = dataSize;
    }
}

IBuffer::~IBuffer() {
    if (m_OwnsMemory) MEM_FREE(m_pRawData);
    m_pRawData = nullptr;
    m_pData = nullptr;
}

void IBuffer::InitOverMemory(void* data, int size, int type, int alignment, bool ownsMemory) {
    // The old block is kept when the same pointer is handed in again, as freeing it would leave
    // the buffer on released memory.
    if (m_OwnsMemory && m_pRawData != data) MEM_FREE(m_pRawData);
    m_pRawData = static_cast<uint8_t*>(data);
    // The given memory is used from its first byte without aligning it, so alignment counts from
    // the data start and not from the machine address.
    m_pData = m_pRawData;
    m_Size = data == nullptr ? 0 : std::clamp(size, 0, kBufferMaxSize);
    m_AllocSize = m_Size;
    m_Type = type;
    m_Alignment = Buffer_AlignmentFor(alignment);
    m_Position = 0;
    m_UsedSize = m_Size;
    m_AlignOrigin = 0;
    m_OwnsMemory = ownsMemory;
}

void IBuffer::RaiseUsedSize(int64_t end) {
    // Only ever raises the mark, and caps it at the size, so callers may pass an end that lies
    // beyond the block.
    const int64_t used = std::min<int64_t>(std::max<int64_t>(m_UsedSize, end), m_Size);
    m_UsedSize = static_cast<int32_t>(used);
}

void IBuffer::WrapPosition() {
    if (!IsWrap() || m_Size <= 0 || m_Position < m_Size) return;
    // Each pass around the block moves the alignment phase on by the size.
    const int64_t laps = m_Position / m_Size;
    m_Position = static_cast<int32_t>(m_Position - laps * m_Size);
    // With size 10 and alignment 4, position 13 becomes 3 and the origin becomes 2. 3 + 2 leaves
    // the same remainder by 4 as 13 did, so later alignment steps land where they would have
    // without the wrap.
    m_AlignOrigin = static_cast<int32_t>((m_AlignOrigin + (laps % m_Alignment) * (m_Size % m_Alignment)) % m_Alignment);
}

void IBuffer::AlignPosition() {
    const int64_t a = m_Alignment;
    // Rounds up position plus origin, then takes the origin off again. Position 5 with origin 2
    // and alignment 4 gives 8 - 2 = 6.
    const int64_t aligned = ((int64_t{m_Position} + m_AlignOrigin + a - 1) & ~(a - 1)) - m_AlignOrigin;
    m_Position = static_cast<int32_t>(std::min<int64_t>(aligned, INT32_MAX));
    WrapPosition();
}

// With size 8, five bytes at offset 6 go to 6 and 7, then to 0, 1 and 2. A count above the size
// goes round again and overwrites what was stored earlier.
void IBuffer::StoreWrapped(int64_t offset, const uint8_t* bytes, int64_t count) {
    if (m_Size <= 0) return;
    int64_t at = BufferPositiveMod(offset, m_Size);
    while (count > 0) {
        const int64_t piece = std::min(count, m_Size - at);
        std::memmove(m_pData + at, bytes, static_cast<size_t>(piece));
        bytes += piece;
        count -= piece;
        at = 0;
    }
}

void IBuffer::LoadWrapped(int64_t offset, uint8_t* bytes, int64_t count) const {
    // An empty buffer leaves the destination untouched, and also avoids a remainder by zero below.
    if (m_Size <= 0) return;
    int64_t at = BufferPositiveMod(offset, m_Size);
    while (count > 0) {
        const int64_t piece = std::min(count, m_Size - at);
        std::memcpy(bytes, m_pData + at, static_cast<size_t>(piece));
        bytes += piece;
        count -= piece;
        at = 0;
    }
}

// Base 0 counts from the start, 1 from the current position and 2 back from the end; another base
// changes nothing. The absolute bases clear the alignment origin because no wrap lies behind the
// new position.
int IBuffer::Seek(int base, int offset) {
    switch (base) {
    case 0:
        m_Position = std::max(offset, 0);
        m_AlignOrigin = 0;
        break;
    case 1: {
        int64_t moved = int64_t{m_Position} + offset;
        if (IsWrap() && m_Size > 0) {
            if (moved < 0) {
                // Each lap backwards takes the size off the alignment phase.
                const int64_t laps = (-moved + m_Size - 1) / m_Size;
                moved += laps * m_Size;
                m_AlignOrigin = static_cast<int32_t>(
                    BufferPositiveMod(m_AlignOrigin - (laps % m_Alignment) * (m_Size % m_Alignment), m_Alignment));
            }
            m_Position = static_cast<int32_t>(std::min<int64_t>(moved, INT32_MAX));
            WrapPosition();
        } else {
            m_Position = static_cast<int32_t>(std::clamp<int64_t>(moved, 0, INT32_MAX));
        }
        break;
    }
    case 2:
        // Size 10 and offset 3 give position 7. Negative offsets count as 0, and offsets beyond
        // the size stop at the start.
        m_Position = m_Size - std::min(std::max(offset, 0), m_Size);
        m_AlignOrigin = 0;
        break;
    default:
        break;
    }
    return m_Position;
}

void IBuffer::Resize(int newSize) {
    const int32_t size = std::clamp(newSize, 0, kBufferMaxSize);
    auto* raw = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(static_cast<size_t>(size) + m_Alignment));
    // Failure is silent and leaves the old block in place, so callers compare m_Size with what
    // they asked for.
    if (raw == nullptr) return;
    uint8_t* data = AlignUp(raw, m_Alignment);
    // Must come before the old block is freed. Bytes beyond the copied part are already zero from
    // the cleared allocation.
    if (m_pData != nullptr) std::memcpy(data, m_pData, static_cast<size_t>(std::min(m_Size, size)));
    if (m_OwnsMemory) MEM_FREE(m_pRawData);
    m_pRawData = raw;
    m_pData = data;
    m_AllocSize = size + m_Alignment;
    m_Size = size;
    // The new block belongs to this object even if the previous one was borrowed.
    m_OwnsMemory = true;
    if (m_Position >= size) {
        m_Position = 0;
        m_AlignOrigin = 0;
    }
    // Growing keeps the old mark unless the position lies further on; shrinking cuts it to the new
    // size.
    m_UsedSize = std::min(std::max(m_UsedSize, m_Position), size);
}

// Returns the number of bytes taken, not elements, and advances the position past them.
int IBuffer::WriteBytes(const void* source, int elementSize, int elementCount) {
    const int64_t n = int64_t{elementSize} * elementCount;
    if (source == nullptr || n <= 0 || n > kBufferMaxSize) return 0;
    const auto* bytes = static_cast<const uint8_t*>(source);
    if (m_Type == eBuffer_Grow) {
        const int64_t at = std::max(m_Position, 0);
        if (at + n > m_Size) {
            if (at + n > kBufferMaxSize) return 0;
            // Grows to exactly the end of this write, so each further write past the end
            // reallocates again.
            Resize(static_cast<int>(at + n));
            if (m_Size < at + n) return 0;
        }
        std::memmove(m_pData + at, bytes, static_cast<size_t>(n));
        m_Position = static_cast<int32_t>(at + n);
        RaiseUsedSize(m_Position);
        return static_cast<int>(n);
    }
    if (IsWrap()) {
        if (m_Size <= 0) return 0;
        const int64_t at = BufferPositiveMod(m_Position, m_Size);
        StoreWrapped(at, bytes, n);
        m_Position = static_cast<int32_t>(BufferPositiveMod(at + n, m_Size));
        RaiseUsedSize(m_Position);
        return static_cast<int>(n);
    }
    if (m_Size <= 0 || m_Position >= m_Size) return 0;
    // With size 10 and position 8, a 4-byte write stores 2 bytes and returns 2.
    const int64_t count = std::min<int64_t>(n, m_Size - m_Position);
    std::memmove(m_pData + m_Position, bytes, static_cast<size_t>(count));
    m_Position = static_cast<int32_t>(m_Position + count);
    RaiseUsedSize(m_Position);
    return static_cast<int>(count);
}

int IBuffer::ReadBytes(void* destination, int elementSize, int elementCount) {
    const int64_t n = int64_t{elementSize} * elementCount;
    if (destination == nullptr || n <= 0 || n > kBufferMaxSize) return 0;
    auto* bytes = static_cast<uint8_t*>(destination);
    // Wrapping reads return the full count, however small the block. With size 8 and position 6,
    // reading 5 bytes ends at position 3.
    if (IsWrap()) {
        if (m_Size <= 0) return 0;
        const int64_t at = BufferPositiveMod(m_Position, m_Size);
        LoadWrapped(at, bytes, n);
        m_Position = static_cast<int32_t>(BufferPositiveMod(at + n, m_Size));
        return static_cast<int>(n);
    }
    if (m_Size <= 0 || m_Position < 0 || m_Position >= m_Size) return 0;
    // Limited by m_Size and not by the used size. A grow buffer also comes this way, since reading
    // does not enlarge it.
    const int64_t count = std::min<int64_t>(n, m_Size - m_Position);
    std::memcpy(bytes, m_pData + m_Position, static_cast<size_t>(count));
    m_Position = static_cast<int32_t>(m_Position + count);
    return static_cast<int>(count);
}

int IBuffer::CopyIn(const void* source, int length, int sourceOffset, int count, int destinationOffset) {
    if (source == nullptr) return 0;
    // The result of the copy is not passed on, so a return of 1 says only that a source was given.
    Buffer_CopyMemoryIn(this, source, length, sourceOffset, count, destinationOffset,
                        m_Type == eBuffer_Grow || m_Size == 0, IsWrap(), false);
    return 1;
}

int IBuffer::CopyRegion(uint8_t** block, int* length, int offset, int count) const {
    if (block == nullptr || length == nullptr) return 0;
    // Clamped to the last byte, or to 0 when the buffer is empty. With size 10, offset 8 and count
    // 5 give 2 bytes, while offset 50 gives only the last one.
    const int64_t start = std::clamp<int64_t>(offset, 0, std::max(m_Size - 1, 0));
    int64_t n = count < 0 ? m_Size : count;
    n = std::clamp<int64_t>(n, 0, m_Size - start);
    *length = static_cast<int>(n);
    *block = nullptr;
    if (n > 0) {
        *block = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(static_cast<size_t>(n)));
        if (*block == nullptr) {
            *length = 0;
        } else {
            std::memcpy(*block, m_pData + start, static_cast<size_t>(n));
        }
    }
    // An empty region and a failed allocation both return 1 with a null block and length 0. A
    // block that is handed out belongs to the caller.
    return 1;
}

int IBuffer::WriteString(const char* text) {
    // A null text is stored as the one-byte text 0x04, which the reader gets back as it is.
    static const char kNullText[] = "\x04";
    return Write(eBuffer_String, BufferText(text == nullptr ? kNullText : text));
}

char* IBuffer::ReadString() {
    BufferValueOut out;
    if (Read(eBuffer_String, out) != kBufferOk || out.kind != BufferValueOut::Kind::String) {
        return nullptr;
    }
    // Copied because out.text is destroyed on return. The caller owns the new block, which comes
    // from MEM_ALLOC and so goes back through MEM_FREE.
    char* text = static_cast<char*>(MEM_ALLOC(out.text.size() + 1));
    if (text == nullptr) return nullptr;
    std::memcpy(text, out.text.data(), out.text.size());
    text[out.text.size()] = '\0';
    return text;
}
