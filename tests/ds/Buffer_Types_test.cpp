/*
 * Checks how typed values become bytes and come back, through Write and Read at the current
 * position and through Poke and Peek at a given offset. A typical test writes, compares the raw
 * little-endian bytes, seeks back to 0 and reads into a BufferValueOut, whose kind tells whether
 * text, number or integer holds the result. Write and Read first step to the alignment and then
 * move the position, while Poke and Peek take the offset as it is and move nothing. The fast
 * buffer and the bare number conversions are tested last.
 */
#include "core/Memory_Manager.h"
#include "ds/Buffer_Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
std::vector<uint8_t> TypesBytes(const IBuffer& buffer) {
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(BufferTypes, Widths) {
    // Indexed by type number. A width of 0 marks types without a fixed size as well as numbers
    // that are no type.
    const int widths[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0, 0};
    for (int type = 0; type <= 14; ++type) EXPECT_EQ(Buffer_SizeOfType(type), widths[type]) << type;
    EXPECT_EQ(Buffer_SizeOfType(-1), 0);
}

TEST(BufferTypes, NumberRoundTripsWithConversions) {
    // Fractions are cut toward zero, then narrow integers keep their low bits: 300 becomes 300 -
    // 256 = 44 in a U8, 200 becomes -56 in an S8, and 70000 becomes 70000 - 65536 = 4464 in a U16.
    // S32 does not wrap: 3e9 gives the smallest 32-bit value. NaN and infinity are stored as 0,
    // for floats too. A bool is 1 above 0.5, so 0.5 itself is 0.
    const struct {
        int type;
        double written;
        double read;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {eBuffer_U8, 300, 44, {0x2C}},
        {eBuffer_U8, -1, 255, {0xFF}},
        {eBuffer_U8, 2.9, 2, {0x02}},
        {eBuffer_U8, kNaN, 0, {0x00}},
        {eBuffer_S8, 200, -56, {0xC8}},
        {eBuffer_S8, -2.9, -2, {0xFE}},
        {eBuffer_U16, 70000, 4464, {0x70, 0x11}},
        {eBuffer_S16, 40000, -25536, {0x40, 0x9C}},
        {eBuffer_U32, 3e9, 3e9, {0x00, 0x5E, 0xD0, 0xB2}},
        {eBuffer_U32, -1, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {eBuffer_S32, -123456, -123456, {0xC0, 0x1D, 0xFE, 0xFF}},
        {eBuffer_S32, 3e9, -2147483648.0, {0x00, 0x00, 0x00, 0x80}},
        {eBuffer_S32, kInf, 0, {0x00, 0x00, 0x00, 0x00}},
        {eBuffer_F32, 0.1, static_cast<double>(0.1f), {0xCD, 0xCC, 0xCC, 0x3D}},
        {eBuffer_F32, kNaN, 0, {0, 0, 0, 0}},
        {eBuffer_F64, 1.0, 1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {eBuffer_F64, -kInf, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {eBuffer_Bool, 0.6, 1, {0x01}},
        {eBuffer_Bool, 0.5, 0, {0x00}},
        {eBuffer_Bool, 7, 1, {0x01}},
    };
    for (const auto& c : cases) {
        // The buffer is exactly as wide as the type, so a write of too many bytes would not fit.
        Buffer_Standard buffer(static_cast<int>(c.bytes.size()), eBuffer_Fixed, 1);
        ASSERT_EQ(buffer.Write(c.type, BufferNumber(c.written)), kBufferOk) << c.type;
        EXPECT_EQ(TypesBytes(buffer), c.bytes) << "type " << c.type << " value " << c.written;
        buffer.Seek(0, 0);
        BufferValueOut out;
        ASSERT_EQ(buffer.Read(c.type, out), kBufferOk);
        EXPECT_EQ(out.kind, BufferValueOut::Kind::Number);
        EXPECT_EQ(out.number, c.read) << "type " << c.type << " value " << c.written;
        EXPECT_EQ(buffer.GetPosition(), static_cast<int>(c.bytes.size()));
    }
}

TEST(BufferTypes, U64IsASixtyFourBitInteger) {
    Buffer_Standard buffer(8, eBuffer_Fixed, 1);
    // Despite the U in its name the type carries signed values: -5 is stored as two's complement
    // and read back as an Int64, not as a double.
    ASSERT_EQ(buffer.Write(eBuffer_U64, BufferInteger64(-5)), kBufferOk);
    EXPECT_EQ(TypesBytes(buffer), (std::vector<uint8_t>{0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    buffer.Seek(0, 0);
    BufferValueOut out;
    ASSERT_EQ(buffer.Read(eBuffer_U64, out), kBufferOk);
    EXPECT_EQ(out.kind, BufferValueOut::Kind::Int64);
    EXPECT_EQ(out.integer, -5);
    // The read left the position at 8, the end of the fixed buffer, so the next write needs the
    // seek to have room.
    buffer.Seek(0, 0);
    // 1e19 is above the signed 64-bit maximum of about 9.22e18 and turns into the smallest value.
    ASSERT_EQ(buffer.Write(eBuffer_U64, BufferNumber(1e19)), kBufferOk);
    buffer.Peek(0, eBuffer_U64, out);
    EXPECT_EQ(out.integer, std::numeric_limits<int64_t>::min()) << "out of range";
}

TEST(BufferTypes, BoolReadsBackTheStoredByte) {
    Buffer_Standard buffer(1, eBuffer_Fixed, 1);
    // Set directly, because Write would store 1 for 7. Reading does not reduce the byte to 0 or 1.
    buffer.GetData()[0] = 7;
    BufferValueOut out;
    ASSERT_EQ(buffer.Read(eBuffer_Bool, out), kBufferOk);
    EXPECT_EQ(out.number, 7);
}

TEST(BufferTypes, StringsAndTexts) {
    Buffer_Standard buffer(1, eBuffer_Grow, 1);
    ASSERT_EQ(buffer.Write(eBuffer_String, BufferText("hello")), kBufferOk);
    EXPECT_EQ(buffer.GetPosition(), 6) << "five characters and a zero byte";
    ASSERT_EQ(buffer.Write(eBuffer_Text, BufferText("world")), kBufferOk);
    EXPECT_EQ(buffer.GetPosition(), 11) << "no terminator";
    // The two accented letters take two bytes each in UTF-8, so this adds five bytes and a
    // terminator: 11 + 6 = 17.
    ASSERT_EQ(buffer.Write(eBuffer_String, BufferText("\xC3\xA9t\xC3\xA9")), kBufferOk);
    EXPECT_EQ(buffer.Write(eBuffer_String, BufferNumber(3)), kBufferBadType) << "not a text";
    EXPECT_EQ(buffer.Write(eBuffer_Text, BufferText(nullptr)), kBufferBadType);

    buffer.Seek(0, 0);
    BufferValueOut out;
    ASSERT_EQ(buffer.Read(eBuffer_String, out), kBufferOk);
    EXPECT_EQ(out.kind, BufferValueOut::Kind::String);
    EXPECT_EQ(out.text, "hello");
    // A text stores neither length nor terminator, so nothing marks where "world" ended. The read
    // goes on through the string written after it, up to the zero at index 16, and stops at 17.
    ASSERT_EQ(buffer.Read(eBuffer_Text, out), kBufferOk);
    EXPECT_EQ(out.text, "world\xC3\xA9t\xC3\xA9") << "a text reads up to the next zero byte";
    EXPECT_EQ(buffer.GetPosition(), 17);
}

TEST(BufferTypes, TextWithoutZeroRunsToTheUsedSize) {
    Buffer_Standard buffer;
    ASSERT_EQ(buffer.WriteBytes("abc", 1, 3), 3);
    // Resizing makes the buffer 8 bytes long but leaves the used size at 3, and reading a string
    // stops at the used size.
    buffer.Resize(8);
    EXPECT_EQ(buffer.GetUsedSize(), 3);
    buffer.GetData()[5] = 'z'; // beyond the used size: not part of any text
    buffer.Seek(0, 0);
    BufferValueOut out;
    ASSERT_EQ(buffer.Read(eBuffer_String, out), kBufferOk);
    EXPECT_EQ(out.text, "abc");
    // The position moves as if a terminator had been read: 3 + 1 = 4. That is still inside the 8
    // bytes, so the next read succeeds with an empty text.
    EXPECT_EQ(buffer.GetPosition(), 4);
    ASSERT_EQ(buffer.Read(eBuffer_String, out), kBufferOk);
    EXPECT_EQ(out.text, "") << "past the used size the text is empty";

    Buffer_Standard full(4, eBuffer_Fixed, 1);
    full.Poke(0, eBuffer_Text, BufferText("abcd"));
    ASSERT_EQ(full.Read(eBuffer_String, out), kBufferOk);
    EXPECT_EQ(out.text, "abcd");
    EXPECT_EQ(full.GetPosition(), 5) << "one past the used size";
    // Position 5 lies beyond the four-byte buffer, so this time the read fails instead of giving
    // an empty text.
    EXPECT_EQ(full.Read(eBuffer_String, out), kBufferBadType);
    EXPECT_EQ(out.number, kBufferReadOutside);
}

TEST(BufferTypes, ReadOutsideTheBufferFailsWithoutMoving) {
    Buffer_Standard buffer(6, eBuffer_Fixed, 1);
    // Four bytes from position 4 would end at 8, past the size of 6. The return value is the
    // general bad-type code, and the number in the output tells that the read was outside.
    buffer.Seek(0, 4);
    BufferValueOut out;
    EXPECT_EQ(buffer.Read(eBuffer_U32, out), kBufferBadType);
    EXPECT_EQ(out.number, kBufferReadOutside);
    EXPECT_EQ(buffer.GetPosition(), 4);
    buffer.Seek(0, 6);
    EXPECT_EQ(buffer.Read(eBuffer_U8, out), kBufferBadType);
    EXPECT_EQ(out.number, kBufferReadOutside);
    buffer.Seek(0, 2000000000);
    EXPECT_EQ(buffer.Read(eBuffer_F64, out), kBufferBadType);
}

TEST(BufferTypes, HalfFloatHasNoConversion) {
    Buffer_Standard buffer(8, eBuffer_Fixed, 4);
    // With alignment 4, position 1 is rounded up to 4 before the type is looked at, so even a
    // refused write moves the position. The read then starts at 4 and steps over the type's two
    // bytes to 6.
    buffer.Seek(0, 1);
    EXPECT_EQ(buffer.Write(eBuffer_F16, BufferNumber(1.5)), kBufferBadType);
    EXPECT_EQ(buffer.GetPosition(), 4) << "only the alignment step happened";
    EXPECT_EQ(TypesBytes(buffer), std::vector<uint8_t>(8, 0));
    BufferValueOut out;
    EXPECT_EQ(buffer.Read(eBuffer_F16, out), kBufferBadType);
    EXPECT_EQ(out.number, 0);
    EXPECT_EQ(buffer.GetPosition(), 6) << "its two bytes are stepped over";
    // These types have width 0, so reading one gives 0 and leaves the position where it was.
    for (int type : {0, 14, -3}) {
        Buffer_Standard fresh(8, eBuffer_Fixed, 1);
        EXPECT_EQ(fresh.Write(type, BufferNumber(1)), kBufferBadType) << type;
        EXPECT_EQ(fresh.Read(type, out), kBufferBadType) << type;
        EXPECT_EQ(out.number, 0);
        EXPECT_EQ(fresh.GetPosition(), 0);
    }
}

TEST(BufferTypes, AlignedWritesAndReads) {
    // Each value starts at the next multiple of 8: the U8 at 0, the F64 at 8, the U16 at 16 and
    // the S32 at 24, which ends at 28. Reading has to repeat the same steps to find them.
    Buffer_Standard buffer(32, eBuffer_Fixed, 8);
    ASSERT_EQ(buffer.Write(eBuffer_U8, BufferNumber(1)), kBufferOk);
    ASSERT_EQ(buffer.Write(eBuffer_F64, BufferNumber(-0.5)), kBufferOk);
    ASSERT_EQ(buffer.Write(eBuffer_U16, BufferNumber(2)), kBufferOk);
    ASSERT_EQ(buffer.Write(eBuffer_S32, BufferNumber(-3)), kBufferOk);
    EXPECT_EQ(buffer.GetPosition(), 28);
    // The highest byte of the double -0.5, which holds its sign and comes last in little-endian
    // order.
    EXPECT_EQ(buffer.GetData()[8 + 7], 0xBF);
    EXPECT_EQ(buffer.GetData()[16], 2);
    EXPECT_EQ(buffer.GetData()[24], 0xFD);
    buffer.Seek(0, 0);
    BufferValueOut out;
    const double expected[] = {1, -0.5, 2, -3};
    const int types[] = {eBuffer_U8, eBuffer_F64, eBuffer_U16, eBuffer_S32};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(buffer.Read(types[i], out), kBufferOk);
        EXPECT_EQ(out.number, expected[i]);
    }
}

TEST(BufferTypes, PeekAndPoke) {
    Buffer_Standard buffer(6, eBuffer_Fixed, 4);
    buffer.Poke(1, eBuffer_U32, BufferNumber(3e9));
    BufferValueOut out;
    buffer.Peek(1, eBuffer_U32, out);
    EXPECT_EQ(out.number, 2147483648.0) << "Poke takes u32 through the signed conversion";
    EXPECT_EQ(buffer.GetPosition(), 0) << "no alignment step, no movement";
    // Bytes 3 to 6 would be needed and the buffer ends at 5. The poke is dropped as a whole, so
    // the part that would fit is not written either.
    buffer.Poke(3, eBuffer_U32, BufferNumber(1));
    buffer.Peek(1, eBuffer_U32, out);
    EXPECT_EQ(out.number, 2147483648.0) << "a value past the end is not poked";
    buffer.Poke(-1, eBuffer_U8, BufferNumber(1));
    buffer.Poke(0, eBuffer_F16, BufferNumber(1));
    buffer.Poke(0, 99, BufferNumber(1));
    EXPECT_EQ(buffer.GetData()[0], 0);

    // The earlier poke left 00 00 00 80 at offsets 1 to 4, so a U16 at offset 4 reads 0x0080,
    // which is 128. The other rows are out of range or of a type that Peek does not deliver, and
    // give 0.
    const struct {
        int offset, type;
        double number;
    } peeks[] = {
        {-1, eBuffer_U8, 0},    {5, eBuffer_U16, 0},  {6, eBuffer_U8, 0},  {4, eBuffer_U16, 128},
        {0, eBuffer_String, 0}, {0, eBuffer_Text, 0}, {0, eBuffer_F16, 0}, {0, 0, 0},
    };
    for (const auto& p : peeks) {
        // Puts a string in the output first, to show that a failed Peek replaces old content with
        // the number 0.
        out.SetString("x", 1);
        buffer.Peek(p.offset, p.type, out);
        EXPECT_EQ(out.kind, BufferValueOut::Kind::Number) << p.offset << " " << p.type;
        EXPECT_EQ(out.number, p.number) << p.offset << " " << p.type;
    }
}

TEST(BufferTypes, PokeStringsAndUsedSize) {
    Buffer_Standard buffer;
    buffer.Resize(8);
    EXPECT_EQ(buffer.GetUsedSize(), 0);
    // Two letters and the terminator fill offsets 2 to 4, so the used size becomes 5. The text
    // poked at 6 has no terminator and ends at 8.
    buffer.Poke(2, eBuffer_String, BufferText("ab"));
    EXPECT_EQ(buffer.GetUsedSize(), 5);
    buffer.Poke(6, eBuffer_Text, BufferText("ab"));
    EXPECT_EQ(buffer.GetUsedSize(), 8);
    EXPECT_EQ(TypesBytes(buffer), (std::vector<uint8_t>{0, 0, 'a', 'b', 0, 0, 'a', 'b'}));
    buffer.Poke(7, eBuffer_Text, BufferText("ab"));
    EXPECT_EQ(buffer.GetData()[7], 'b') << "a text past the end is not poked";
}

TEST(BufferTypes, WrapPeekAndPoke) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 1);
    // Offset 10 reduces to 4 in a six-byte ring, so the bytes 1, 2, 3, 4 go to 4, 5, 0 and 1.
    // Offset 16 reduces to the same place, and 7 reduces to 1, where the 4 is.
    buffer.Poke(10, eBuffer_U32, BufferNumber(0x04030201));
    EXPECT_EQ(TypesBytes(buffer), (std::vector<uint8_t>{3, 4, 0, 0, 1, 2}));
    BufferValueOut out;
    buffer.Peek(16, eBuffer_U32, out);
    EXPECT_EQ(out.number, 0x04030201);
    buffer.Peek(7, eBuffer_U8, out);
    EXPECT_EQ(out.number, 4);
}

TEST(BufferTypes, PeekAndPokeSixtyFourBitIntegers) {
    Buffer_Standard buffer(8, eBuffer_Fixed, 1);
    // This value needs 54 significant bits, one more than a double has, so passing through a
    // double on the way would change it.
    buffer.Poke(0, eBuffer_U64, BufferInteger64(0x0102030405060708));
    BufferValueOut out;
    buffer.Peek(0, eBuffer_U64, out);
    EXPECT_EQ(out.kind, BufferValueOut::Kind::Int64);
    EXPECT_EQ(out.integer, 0x0102030405060708);
}

TEST(BufferTypes, ValueStringsRoundTrip) {
    Buffer_Standard buffer;
    ASSERT_EQ(buffer.WriteString("saved"), kBufferOk);
    // A null text is accepted and stored as the byte 0x04 and a terminator, right after the six
    // bytes of "saved".
    ASSERT_EQ(buffer.WriteString(nullptr), kBufferOk);
    EXPECT_EQ(buffer.GetData()[6], 0x04);
    EXPECT_EQ(buffer.GetData()[7], 0x00);
    buffer.Seek(0, 0);
    // The returned text is a block of its own that the caller must release with MEM_FREE.
    char* text = buffer.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "saved");
    MEM_FREE(text);
    text = buffer.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "\x04") << "a null text comes back as the byte 0x04";
    MEM_FREE(text);
    EXPECT_EQ(buffer.ReadString(), nullptr) << "nothing left";
}

TEST(BufferTypes, FastBufferCarriesBytesOnly) {
    // Two bytes long with alignment 4; the alignment is ignored, or the second byte could not be
    // written at position 1.
    Buffer_Fast buffer(2, 4);
    EXPECT_EQ(buffer.GetType(), eBuffer_Fast);
    EXPECT_EQ(buffer.Write(eBuffer_U16, BufferNumber(1)), kBufferFastBadType);
    // Keeps the low eight bits: 257 - 256 = 1.
    EXPECT_EQ(buffer.Write(eBuffer_U8, BufferNumber(257)), kBufferOk);
    EXPECT_EQ(buffer.GetPosition(), 1) << "no alignment step";
    EXPECT_EQ(buffer.Write(eBuffer_U8, BufferNumber(2)), kBufferOk);
    EXPECT_EQ(buffer.Write(eBuffer_U8, BufferNumber(3)), kBufferNoRoom);
    EXPECT_EQ(buffer.GetData()[0], 1);

    BufferValueOut out;
    buffer.Seek(0, 0);
    // Refusing a type does not move the position, as the next read still gets the first byte.
    EXPECT_EQ(buffer.Read(eBuffer_S8, out), kBufferFastBadType);
    ASSERT_EQ(buffer.Read(eBuffer_U8, out), kBufferOk);
    EXPECT_EQ(out.number, 1);
    ASSERT_EQ(buffer.Read(eBuffer_U8, out), kBufferOk);
    EXPECT_EQ(buffer.Read(eBuffer_U8, out), kBufferNoRoom);
    EXPECT_EQ(out.number, 0);

    buffer.Poke(1, eBuffer_U8, BufferNumber(9));
    // Offset 2 is past the end, and U16 on the next line is not a type this buffer takes. Both
    // pokes are ignored, so byte 0 keeps its 1.
    buffer.Poke(2, eBuffer_U8, BufferNumber(9));
    buffer.Poke(0, eBuffer_U16, BufferNumber(9));
    buffer.Peek(1, eBuffer_U8, out);
    EXPECT_EQ(out.number, 9);
    buffer.Peek(0, eBuffer_U8, out);
    EXPECT_EQ(out.number, 1);
    buffer.Peek(2, eBuffer_U8, out);
    EXPECT_EQ(out.number, 0);
    buffer.Peek(0, eBuffer_U16, out);
    EXPECT_EQ(out.number, 0);
}

TEST(BufferTypes, NumberConversionsOfTheGetters) {
    // A value too large for the signed result gives that type's minimum. The unsigned column
    // matches the low 32 bits of the 64-bit one: -2 gives 0xFFFFFFFE, -2147483649 gives
    // 2147483647, and 1e300 gives 0 because the low half of INT64_MIN is zero. The range counts
    // after the fraction is cut, so 2147483647.9 still fits an int32.
    const struct {
        double value;
        int32_t int32;
        uint32_t uint32;
        int64_t int64;
    } cases[] = {
        {2.9, 2, 2, 2},
        {-2.9, -2, 0xFFFFFFFEu, -2},
        {2147483647.9, 2147483647, 2147483647u, 2147483647},
        {2147483648.0, INT32_MIN, 2147483648u, 2147483648LL},
        {-2147483649.0, INT32_MIN, 2147483647u, -2147483649LL},
        {kNaN, 0, 0, 0},
        {kInf, 0, 0, 0},
        {1e300, INT32_MIN, 0, INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Buffer_RealToInt32(c.value), c.int32) << c.value;
        EXPECT_EQ(Buffer_RealToUint32(c.value), c.uint32) << c.value;
        EXPECT_EQ(Buffer_RealToInt64(c.value), c.int64) << c.value;
    }
    // The number at the start of a text is used and the rest ignored.
    EXPECT_EQ(BufferText("12.5xyz").AsReal(), 12.5);
    EXPECT_EQ(BufferText(nullptr).AsInt32(), 0);
}
