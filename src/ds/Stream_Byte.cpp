/*
 * Keeps a byte block with a size and a position, and moves typed values, strings, hex text and
 * file contents in and out of it. The typed reads and writes go through ReadBytes and WriteBytes,
 * which hold the bounds checks and advance the position; WriteBytes calls Grow when the block is
 * too short. The view flag decides ownership: a view's memory is neither freed nor reallocated
 * here. The byte substitution works on two tables shared by the whole process, so a rebuild for
 * one seed replaces the tables of the seed before.
 */
#include "ds/Stream_Byte.h"

#include "core/Memory_Manager.h"
#include "ds/Stream_FileAccess.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int64_t kMaxStreamSize = 0x7FFFFFFF;

uint8_t s_forward[256];
uint8_t s_inverse[256];

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

CStream::CStream(int capacity) {
    if (capacity > 0) {
        m_pData = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(static_cast<size_t>(capacity)));
        if (m_pData != nullptr) m_Size = capacity;
    }
}

CStream::~CStream() {
    Free();
}

void CStream::Delete(CStream* stream) {
    if (stream == nullptr) return;
    stream->Free();
    delete stream;
}

// Drops the data pointer even for a view, whose memory stays with its owner. The view flag is left
// as it was, so callers that go on to allocate their own block must clear it, or that block would
// never be freed.
void CStream::ReleaseData() {
    if (!m_View) MEM_FREE(m_pData);
    m_pData = nullptr;
    m_Size = 0;
}

void CStream::Free() {
    if (m_View) return;
    ReleaseData();
}

void CStream::SetPosition(int position) {
    // The cast makes -1 the position 4294967295, far past the end, where reads give nothing.
    m_Position = static_cast<uint32_t>(position);
}

void CStream::Attach(void* memory, int64_t size) {
    // Attaching the block the stream already holds must not free it, as it is about to be used
    // again.
    if (!m_View && m_pData != memory) MEM_FREE(m_pData);
    m_pData = static_cast<uint8_t*>(memory);
    m_Size = memory == nullptr ? 0 : static_cast<uint32_t>(size) & 0x7FFFFFFF;
    m_Position = 0;
}

int CStream::Seek(int offset, int16_t origin) {
    switch (origin) {
    case 0:
        m_Position = static_cast<uint32_t>(offset);
        break;
    case 1:
        // Unlike origin 0, this can take the position below 0; reads and writes then return 0
        // until it is moved back.
        m_Position += offset;
        break;
    case 2:
        m_Position = m_Size + offset;
        break;
    default:
        break;
    }
    return static_cast<int>(m_Position);
}

int CStream::ReadBytes(void* destination, int count) {
    if (destination == nullptr || m_Position < 0) return 0;
    // The 64-bit difference goes negative when the position is past the end, and the next test
    // turns that into 0 bytes read.
    const int64_t n = std::min<int64_t>(count, m_Size - m_Position);
    if (n <= 0) return 0;
    std::memcpy(destination, m_pData + m_Position, static_cast<size_t>(n));
    m_Position += n;
    return static_cast<int>(n);
}

// Doubles the block, or takes exactly position + needed when that is larger.
bool CStream::Grow(int64_t needed) {
    if (m_View) return false;
    int64_t newSize = m_Size * 2;
    // A 16-byte block at position 10 that needs 8 more grows to 32, while one that needs 100 grows
    // to 110. An empty block has nothing to double and takes the exact size.
    if (m_Position + needed >= newSize) newSize = m_Position + needed;
    if (newSize > kMaxStreamSize) return false;
    void* grown = MEM_REALLOC(m_pData, static_cast<size_t>(newSize));
    if (grown == nullptr) return false;
    m_pData = static_cast<uint8_t*>(grown);
    // Clearing the new part means that a gap left by writing past the old end reads as zeros.
    std::memset(m_pData + m_Size, 0, static_cast<size_t>(newSize - m_Size));
    m_Size = newSize;
    return true;
}

int CStream::WriteBytes(const void* source, int count) {
    if (source == nullptr || count <= 0 || m_Position < 0) return 0;
    if (count > m_Size - m_Position && !Grow(count)) return 0;
    std::memmove(m_pData + m_Position, source, static_cast<size_t>(count));
    m_Position += count;
    return count;
}

namespace {
template <typename T>
T ReadLittleEndian(const uint8_t* bytes) {
    // Shifting the bytes together makes the result independent of the host's byte order: 78 56 34
    // 12 gives 0x12345678.
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    T value;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&value, &bits, 8);
    } else {
        const uint32_t low = static_cast<uint32_t>(bits);
        std::memcpy(&value, &low, sizeof(T));
    }
    return value;
}

template <typename T>
void StoreLittleEndian(T value, uint8_t* bytes) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}
} // namespace

int32_t CStream::ReadInt32() {
    uint8_t bytes[4];
    // Checked before ReadBytes, which would otherwise hand over the few bytes left and move the
    // position.
    if (m_Position < 0 || m_Size - m_Position < 4) return 0;
    ReadBytes(bytes, 4);
    return ReadLittleEndian<int32_t>(bytes);
}

int64_t CStream::ReadInt64() {
    uint8_t bytes[8];
    if (m_Position < 0 || m_Size - m_Position < 8) return 0;
    ReadBytes(bytes, 8);
    return ReadLittleEndian<int64_t>(bytes);
}

double CStream::ReadDouble() {
    uint8_t bytes[8];
    if (m_Position < 0 || m_Size - m_Position < 8) return 0.0;
    ReadBytes(bytes, 8);
    return ReadLittleEndian<double>(bytes);
}

void CStream::WriteInt32(int32_t value) {
    uint8_t bytes[4];
    StoreLittleEndian(value, bytes);
    WriteBytes(bytes, 4);
}

void CStream::WriteInt64(int64_t value) {
    uint8_t bytes[8];
    StoreLittleEndian(value, bytes);
    WriteBytes(bytes, 8);
}

void CStream::WriteDouble(double value) {
    uint8_t bytes[8];
    StoreLittleEndian(value, bytes);
    WriteBytes(bytes, 8);
}

void CStream::WriteString(const char* text) {
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    WriteInt32(static_cast<int32_t>(std::min<size_t>(length, kMaxStreamSize)));
    if (length > 0) WriteBytes(text, static_cast<int>(std::min<size_t>(length, kMaxStreamSize)));
}

char* CStream::ReadString() {
    uint8_t lengthBytes[4];
    // A partly read length still moves the position by the bytes that were there.
    if (ReadBytes(lengthBytes, 4) != 4) return nullptr;
    const int32_t length = ReadLittleEndian<int32_t>(lengthBytes);
    if (length <= 0) return nullptr;
    // A stored length past the end cannot give more bytes than the stream has, so the block
    // is sized to what can be read; the text comes out the same.
    const int64_t left = m_Position < 0 ? 0 : std::max<int64_t>(0, m_Size - m_Position);
    const int64_t take = std::min<int64_t>(length, left);
    // The extra zeroed byte is the terminator. A positive length with nothing left behind it gives
    // an empty text, not null.
    char* text = static_cast<char*>(MEM_ALLOC_CLEAR(static_cast<size_t>(take + 1)));
    if (text == nullptr) return nullptr;
    ReadBytes(text, static_cast<int>(take));
    return text;
}

char* CStream::ToHex() const {
    static const char kDigits[] = "0123456789ABCDEF";
    // The position may lie past the end, so the count is cut to the size; a negative one gives
    // null.
    const int64_t count = std::min(m_Position, m_Size);
    if (m_Position == 0 || count <= 0) return nullptr;
    char* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(count * 2 + 1)));
    if (text == nullptr) return nullptr;
    for (int64_t i = 0; i < count; ++i) {
        text[i * 2] = kDigits[m_pData[i] >> 4];
        text[i * 2 + 1] = kDigits[m_pData[i] & 15];
    }
    text[count * 2] = '\0';
    return text;
}

void CStream::FromHex(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    const size_t length = std::strlen(text);
    // Counts the valid pairs first so the block gets its exact size. Pairs sit at fixed even
    // offsets and a bad one does not shift the rest: "4G1A2" skips "4G", stores 0x1A and ignores
    // the final "2".
    int64_t pairs = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
        if (HexValue(text[i]) >= 0 && HexValue(text[i + 1]) >= 0) ++pairs;
    }
    pairs = std::min(pairs, kMaxStreamSize);
    ReleaseData();
    // From here the stream owns what it allocates, even if it was a view before.
    m_View = false;
    m_Position = 0;
    if (pairs == 0) return;
    m_pData = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(static_cast<size_t>(pairs)));
    if (m_pData == nullptr) return;
    m_Size = pairs;
    int64_t k = 0;
    for (size_t i = 0; i + 1 < length && k < pairs; i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high >= 0 && low >= 0) m_pData[k++] = static_cast<uint8_t>(high * 16 + low);
    }
}

int64_t CStream::InitFromStream(CStream* source, int64_t length, bool asView) {
    if (source == nullptr || source == this) return 0;
    if (length == 0) {
        source->m_Position = 0;
        // The copy goes in at this stream's position and keeps what lies before it; the source
        // ends at its own end.
        const int written = WriteBytes(source->m_pData, static_cast<int>(source->m_Size));
        source->m_Position = source->m_Size;
        return written;
    }
    const int64_t left = source->m_Position < 0 ? 0 : std::max<int64_t>(0, source->m_Size - source->m_Position);
    const int64_t n = std::clamp<int64_t>(length, 0, left);
    if (asView) {
        ReleaseData();
        // The view borrows the source's block, so it must not be used after the source frees that
        // block or grows it to another address.
        m_View = true;
        m_pData = n > 0 ? source->m_pData + source->m_Position : nullptr;
        m_Size = n;
        m_Position = n;
        source->m_Position += n;
        return n;
    }
    const int written = n > 0 ? WriteBytes(source->m_pData + source->m_Position, static_cast<int>(n)) : 0;
    // Advances by what was really written, so a failed write leaves the source where it was.
    source->m_Position += written;
    return written;
}

void CStream::LoadFile(const char* name, int skip) {
    ReleaseData();
    m_View = false;
    int length = 0;
    void* file = DsFiles_ReadSaveOrBundle(name, &length);
    if (file == nullptr) return;
    const int64_t start = std::max(skip, 0);
    const int64_t count = length - start;
    if (count > 0) {
        m_pData = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(static_cast<size_t>(count)));
        if (m_pData != nullptr) {
            std::memcpy(m_pData, static_cast<uint8_t*>(file) + start, static_cast<size_t>(count));
            m_Size = count;
        }
    }
    // The file block is a temporary copy and is freed even when skip leaves nothing to keep.
    MEM_FREE(file);
}

void CStream::Substitute(int seed, int start, int length) {
    // The tables are rebuilt even when the stream has no data to map.
    CStream_BuildSubstitution(seed);
    if (m_pData == nullptr) return;
    const int64_t first = std::clamp<int64_t>(start, 0, m_Size);
    // The end counts from the unclamped start: start -5 with length 10 maps bytes 0 to 4.
    const int64_t end = length <= 0 ? m_Size : std::min<int64_t>(m_Size, int64_t{start} + length);
    for (int64_t i = first; i < end; ++i) m_pData[i] = s_inverse[m_pData[i]];
}

void CStream_BuildSubstitution(int seed) {
    // Splits the seed into a start value and a step. Seed 1000 gives q = 4, r = 0, step 6 and
    // counter 10, so the first swap is of entries 11 and 12 and the next of 17 and 18.
    const int64_t q = seed / 250;
    const int64_t r = int64_t{seed} - 250 * q;
    int64_t step = r + 6;
    if (step < 0) step += 256;
    int64_t counter = (q < 0 ? q + 256 : q) + step;
    for (int i = 0; i < 256; ++i) s_forward[i] = s_inverse[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 10000; ++i) {
        // Very negative seeds leave the counter below 0; the positive remainder keeps the
        // swap inside the table.
        const int64_t k = ((counter % 254) + 254) % 254;
        // k is 0..253, so the swap touches entries 1 to 255 and entry 0 keeps mapping to itself.
        // Swapping keeps the table a permutation, which is what makes an inverse possible.
        std::swap(s_forward[k + 1], s_forward[k + 2]);
        counter += step;
    }
    for (int i = 1; i < 256; ++i) s_inverse[s_forward[i]] = static_cast<uint8_t>(i);
}

const uint8_t* CStream_SubstitutionForward() {
    return s_forward;
}

const uint8_t* CStream_SubstitutionInverse() {
    return s_inverse;
}
