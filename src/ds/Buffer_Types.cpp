// The data types of buffers: how each type's bytes are built from a value and turned back
// into one, and the typed operations Write, Read, Peek and Poke.
#include "ds/Buffer_Object.h"

#include "ds/Buffer_Encode.h"

#include <algorithm>
#include <cstring>

namespace {
// Puts the lowest byte first: the 16-bit value 0x1234 is stored as 34 12. The data pointer refers
// to the bytes inside the same struct, so a plain copy of that struct would still point into the
// first one.
template <typename T>
void StoreLittleEndian(T value, BufferEncodedValue& out) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) out.bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    out.data = out.bytes;
    out.width = sizeof(T);
}

// Collects the bytes into an integer, narrows it to the width of T and copies the bits over, which
// also works for float and double. T decides the sign: the byte FF gives 255 as uint8_t and -1 as
// int8_t.
template <typename T>
T LoadLittleEndian(const uint8_t* bytes) {
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    T value;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&value, &bits, 8);
    } else if constexpr (sizeof(T) == 4) {
        const uint32_t word = static_cast<uint32_t>(bits);
        std::memcpy(&value, &word, 4);
    } else if constexpr (sizeof(T) == 2) {
        const uint16_t half = static_cast<uint16_t>(bits);
        std::memcpy(&value, &half, 2);
    } else {
        const uint8_t byte = static_cast<uint8_t>(bits);
        std::memcpy(&value, &byte, 1);
    }
    return value;
}

} // namespace

// Shared by Write and Poke. On success the encoded value says where the bytes are and how many
// there are; numbers lie in its own small array, texts stay where the value keeps them.
bool Buffer_EncodeValue(int type, const BufferValueIn& value, bool unsignedU32, BufferEncodedValue& out) {
    switch (type) {
    case eBuffer_U8:
    case eBuffer_S8:
        // Signed and unsigned types share one path since only the low bits are kept: -1 and 255
        // both store FF, and 300 stores 44.
        StoreLittleEndian(static_cast<uint8_t>(value.AsInt32()), out);
        return true;
    case eBuffer_U16:
    case eBuffer_S16:
        StoreLittleEndian(static_cast<uint16_t>(value.AsInt32()), out);
        return true;
    case eBuffer_U32:
        // Write asks for the unsigned getter and Poke for the signed one, so the conversion of the
        // script value differs while the stored width is the same.
        StoreLittleEndian(unsignedU32 ? value.AsUint32() : static_cast<uint32_t>(value.AsInt32()), out);
        return true;
    case eBuffer_S32:
        StoreLittleEndian(value.AsInt32(), out);
        return true;
    case eBuffer_F32:
        StoreLittleEndian(value.AsFloat(), out);
        return true;
    case eBuffer_F64:
        StoreLittleEndian(value.AsReal(), out);
        return true;
    case eBuffer_Bool:
        StoreLittleEndian(static_cast<uint8_t>(value.AsBool() ? 1 : 0), out);
        return true;
    case eBuffer_U64:
        StoreLittleEndian(value.AsInt64(), out);
        return true;
    case eBuffer_String:
    case eBuffer_Text: {
        const char* text = value.AsText();
        if (text == nullptr) return false;
        // Borrowed, not copied: the text must stay valid until the caller has stored the bytes.
        out.data = reinterpret_cast<const uint8_t*>(text);
        // "ab" takes 3 bytes as a string and 2 as plain text, so an empty plain text has width 0.
        out.width = static_cast<int64_t>(std::strlen(text)) + (type == eBuffer_String ? 1 : 0);
        return true;
    }
    default:
        return false; // f16 and unknown codes
    }
}

namespace {

// Turns the bytes of a fixed-width type into the value a read gives. False for types that
// have no conversion (f16, the texts, unknown codes).
bool DecodeValue(int type, const uint8_t* bytes, BufferValueOut& out) {
    switch (type) {
    case eBuffer_U8:
        out.SetNumber(LoadLittleEndian<uint8_t>(bytes));
        return true;
    case eBuffer_S8:
        out.SetNumber(LoadLittleEndian<int8_t>(bytes));
        return true;
    case eBuffer_U16:
        out.SetNumber(LoadLittleEndian<uint16_t>(bytes));
        return true;
    case eBuffer_S16:
        out.SetNumber(LoadLittleEndian<int16_t>(bytes));
        return true;
    case eBuffer_U32:
        out.SetNumber(LoadLittleEndian<uint32_t>(bytes));
        return true;
    case eBuffer_S32:
        out.SetNumber(LoadLittleEndian<int32_t>(bytes));
        return true;
    case eBuffer_F32:
        out.SetNumber(LoadLittleEndian<float>(bytes));
        return true;
    case eBuffer_F64:
        out.SetNumber(LoadLittleEndian<double>(bytes));
        return true;
    case eBuffer_Bool:
        out.SetNumber(bytes[0]);
        return true;
    case eBuffer_U64:
        // Kept as a 64-bit integer because a double holds whole numbers exactly only up to 2^53.
        // The value is signed, so a set top bit reads as negative.
        out.SetInt64(LoadLittleEndian<int64_t>(bytes));
        return true;
    default:
        return false;
    }
}

bool IsText(int type) {
    return type == eBuffer_String || type == eBuffer_Text;
}
} // namespace

int Buffer_SizeOfType(int type) {
    // Indexed by the type code; entry 0 is no type, and the two texts have 0 because their length
    // depends on the content.
    static constexpr int kWidths[14] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0};
    return type >= 1 && type <= 13 ? kWidths[type] : 0;
}

int IBuffer::Write(int type, const BufferValueIn& value) {
    // Aligning comes first, so the tests below see the place the value will really take.
    AlignPosition();
    // Also stops an empty wrap buffer, whose size of 0 would otherwise be a divisor below.
    if (m_Position >= m_Size && m_Type != eBuffer_Grow) return kBufferNoRoom;
    BufferEncodedValue encoded;
    // Encoded before any growth, so a refused type or a null text leaves the size alone.
    if (!Buffer_EncodeValue(type, value, true, encoded)) return kBufferBadType;

    const int64_t end = int64_t{m_Position} + encoded.width;
    if (end > m_Size) {
        if (m_Type == eBuffer_Grow) {
            if (end > kBufferMaxSize) return kBufferNoRoom;
            // Doubling from the current size (from 1 for an empty buffer) until the value fits.
            int64_t newSize = m_Size > 0 ? int64_t{m_Size} * 2 : 1;
            while (newSize < end) newSize *= 2;
            Resize(static_cast<int>(std::min<int64_t>(newSize, kBufferMaxSize)));
            // Resize returns nothing, so the size itself shows whether the growth succeeded;
            // without this test the copy could run past the block.
            if (m_Size < end) return kBufferNoRoom;
        } else if (!IsWrap()) {
            return kBufferNoRoom;
        }
    }
    if (IsWrap()) {
        StoreWrapped(m_Position, encoded.data, encoded.width);
        const int64_t moved = m_Position + encoded.width;
        // Whole laps are taken off before the position narrows back to 32 bits.
        const int64_t laps = moved / m_Size;
        m_Position = static_cast<int32_t>(moved - laps * m_Size);
        // The origin takes up the bytes of the finished laps, modulo the alignment. With size 10,
        // alignment 4, position 8 and 4 bytes written, the position becomes 2 and the origin 10 %
        // 4 = 2; their sum, 4, has the same phase as the 12 bytes of the stream.
        m_AlignOrigin =
            static_cast<int32_t>((m_AlignOrigin + (laps % m_Alignment) * (m_Size % m_Alignment)) % m_Alignment);
    } else {
        std::memcpy(m_pData + m_Position, encoded.data, static_cast<size_t>(encoded.width));
        m_Position = static_cast<int32_t>(end);
    }
    RaiseUsedSize(m_Position);
    return kBufferOk;
}

int IBuffer::Read(int type, BufferValueOut& out) {
    // Set at once, so a type without conversion leaves 0 in the result.
    out.SetNumber(0.0);
    AlignPosition();
    if (m_Position >= m_Size) {
        out.SetNumber(kBufferReadOutside);
        return kBufferBadType;
    }
    if (IsText(type)) {
        // Up to the first zero byte before the used size, else up to the used size; texts
        // never wrap around.
        const int64_t limit = std::max(m_UsedSize, m_Position);
        const uint8_t* start = m_pData + m_Position;
        const void* zero = std::memchr(start, 0, static_cast<size_t>(limit - m_Position));
        const int64_t length = zero != nullptr ? static_cast<const uint8_t*>(zero) - start : limit - m_Position;
        out.SetString(reinterpret_cast<const char*>(start), static_cast<size_t>(length));
        // The extra 1 steps over the terminating zero: "abc" read at position 0 leaves the
        // position at 4.
        m_Position = static_cast<int32_t>(std::min<int64_t>(m_Position + length + 1, INT32_MAX));
        return kBufferOk;
    }
    const int width = Buffer_SizeOfType(type);
    // Added in 64 bits, so a position near the upper limit cannot overflow the test.
    if (int64_t{m_Position} + width > m_Size && !IsWrap()) {
        out.SetNumber(kBufferReadOutside);
        return kBufferBadType;
    }
    uint8_t bytes[8] = {};
    if (IsWrap()) {
        LoadWrapped(m_Position, bytes, width);
        m_Position += width;
        // Brings the position back below the size and keeps the alignment phase, as Write does by
        // hand for texts of any length.
        WrapPosition();
    } else {
        std::memcpy(bytes, m_pData + m_Position, static_cast<size_t>(width));
        m_Position += width;
    }
    // f16 and unknown codes have been stepped over (width 2 and 0) and give 0.
    return DecodeValue(type, bytes, out) ? kBufferOk : kBufferBadType;
}

void IBuffer::Peek(int offset, int type, BufferValueOut& out) {
    out.SetNumber(0.0);
    if (offset < 0) return;
    const int width = Buffer_SizeOfType(type);
    int64_t at = offset;
    if (IsWrap()) {
        if (m_Size <= 0) return;
        // With 10 bytes, offset 23 reads at 3. Negative offsets were turned away above, so no sign
        // correction is needed.
        at %= m_Size;
    } else if (at + width > m_Size) {
        // Leaves 0 in the result, unlike Read, which gives kBufferReadOutside.
        return;
    }
    // Texts and unknown codes have width 0, so a peek at them gives 0.
    if (width == 0 || type == eBuffer_F16) return;
    uint8_t bytes[8] = {};
    LoadWrapped(at, bytes, width);
    DecodeValue(type, bytes, out);
}

void IBuffer::Poke(int offset, int type, const BufferValueIn& value) {
    if (offset < 0 || type < 1 || type > 13) return;
    BufferEncodedValue encoded;
    // Encoding comes before the range test because the width of a text is known only afterwards.
    if (!Buffer_EncodeValue(type, value, false, encoded) || encoded.width == 0) return;
    int64_t at = offset;
    if (IsWrap()) {
        if (m_Size <= 0) return;
        at %= m_Size;
    } else if (at + encoded.width > m_Size) {
        return;
    }
    StoreWrapped(at, encoded.data, encoded.width);
    // The position stays, but the used size must follow, since Read ends texts at it.
    RaiseUsedSize(at + encoded.width);
}

int Buffer_Fast::Write(int type, const BufferValueIn& value) {
    // The type is tested before the room, so a wrong type gives its own status even at the end.
    if (type != eBuffer_U8) return kBufferFastBadType;
    if (m_Position >= m_Size) return kBufferNoRoom;
    // Keeps the low 8 bits: 256 stores 0.
    m_pData[m_Position++] = static_cast<uint8_t>(value.AsInt32());
    return kBufferOk;
}

int Buffer_Fast::Read(int type, BufferValueOut& out) {
    out.SetNumber(0.0);
    if (type != eBuffer_U8) return kBufferFastBadType;
    // At the end the result stays 0 and only the status tells this from a stored zero.
    if (m_Position >= m_Size) return kBufferNoRoom;
    out.SetNumber(m_pData[m_Position++]);
    return kBufferOk;
}

void Buffer_Fast::Peek(int offset, int type, BufferValueOut& out) {
    out.SetNumber(0.0);
    // Offsets never wrap here; a wrong type or an offset outside the block leaves 0.
    if (type == eBuffer_U8 && offset >= 0 && offset < m_Size) out.SetNumber(m_pData[offset]);
}

void Buffer_Fast::Poke(int offset, int type, const BufferValueIn& value) {
    // Poke has no status, so a wrong type or offset is ignored silently.
    if (type == eBuffer_U8 && offset >= 0 && offset < m_Size) {
        m_pData[offset] = static_cast<uint8_t>(value.AsInt32());
    }
}
