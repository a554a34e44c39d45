/*
 * Checks the copy and fill operations of the buffer class against byte-exact results. The free
 * functions come first: a wrapping copy between raw blocks, then a copy from raw memory into a
 * buffer that may grow. Copies between buffers, within one buffer and from loaded bytes follow,
 * and Fill is checked last. The table-driven tests start from a block of known bytes, so a byte
 * touched outside the expected range shows up in the comparison.
 */
#include "ds/Buffer_Object.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Takes the full size of the buffer, not its used size, so untouched and padding bytes are
// compared too. An empty buffer gives an empty vector.
std::vector<uint8_t> Bytes(const IBuffer& buffer) {
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Returns a heap buffer exactly as large as the given bytes; the caller must delete it.
Buffer_Standard* Filled(int kind, std::vector<uint8_t> bytes, int alignment = 1) {
    auto* buffer = new Buffer_Standard(static_cast<int>(bytes.size()), kind, alignment);
    buffer->Poke(0, eBuffer_U8, BufferNumber(0));
    for (size_t i = 0; i < bytes.size(); ++i) buffer->GetData()[i] = bytes[i];
    return buffer;
}
} // namespace

TEST(BufferCopy, MemoryCopyWrappedRules) {
    const uint8_t source[4] = {1, 2, 3, 4};
    const struct {
        const char* what;
        int sourceOffset, count, destinationOffset;
        bool destinationWraps, sourceWraps;
        // The destination index just after the last byte written, or -1 when nothing can be
        // copied. With wrapping it is taken modulo the destination size of 6: four bytes from
        // index 4 end at 8, which gives 2. A copy cut off at the end gives 6, the size itself.
        int result;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"plain", 1, 2, 3, false, false, 5, {0, 0, 0, 2, 3, 0}},
        {"negative count: all", 0, -1, 1, false, false, 5, {0, 1, 2, 3, 4, 0}},
        {"destination wraps", 0, 4, 4, true, false, 2, {3, 4, 0, 0, 1, 2}},
        {"destination offset below 0 wraps", 0, 2, -1, true, false, 1, {2, 0, 0, 0, 0, 1}},
        {"destination offset past the end", 0, 2, 6, false, false, -1, {0, 0, 0, 0, 0, 0}},
        {"destination offset below 0", 0, 2, -5, false, false, 2, {1, 2, 0, 0, 0, 0}},
        {"cut at the destination end", 0, 4, 5, false, false, 6, {0, 0, 0, 0, 0, 1}},
        {"source wraps", 3, 3, 0, false, true, 3, {4, 1, 2, 0, 0, 0}},
        {"source offset below 0 wraps", -1, 3, 0, false, true, 3, {4, 1, 2, 0, 0, 0}},
        {"source offset past the end is cut", 10, 4, 0, false, false, 1, {4, 0, 0, 0, 0, 0}},
        {"both wrap", 2, 5, 4, true, true, 3, {1, 2, 3, 0, 3, 4}},
        {"source around more than once", 0, 9, 0, true, true, 3, {3, 4, 1, 4, 1, 2}},
    };
    for (const auto& c : cases) {
        // A fresh zeroed destination for each row, so bytes left by one case can't hide a miss in
        // the next. In the last row nine bytes go into six places: the first six land as 1 2 3 4 1
        // 2, then 3 4 1 overwrite the front.
        std::vector<uint8_t> destination(6, 0);
        EXPECT_EQ(Memory_CopyWrapped(destination.data(), 6, source, 4, c.sourceOffset, c.count, c.destinationOffset,
                                     c.destinationWraps, c.sourceWraps),
                  c.result)
            << c.what;
        EXPECT_EQ(destination, c.bytes) << c.what;
    }
    // A null pointer or a zero size on either side gives -1, even with wrapping on, where a zero
    // size would leave nothing to take the index modulo of.
    uint8_t destination[4] = {};
    EXPECT_EQ(Memory_CopyWrapped(destination, 4, nullptr, 4, 0, 1, 0, false, false), -1);
    EXPECT_EQ(Memory_CopyWrapped(destination, 4, source, 0, 0, 1, 0, false, false), -1);
    EXPECT_EQ(Memory_CopyWrapped(destination, 0, source, 4, 0, 1, 0, true, false), -1);
    EXPECT_EQ(Memory_CopyWrapped(nullptr, 4, source, 4, 0, 1, 0, false, false), -1);
}

TEST(BufferCopy, CopyMemoryInGrowsAndRaisesUsedSize) {
    const uint8_t source[4] = {1, 2, 3, 4};
    Buffer_Standard grow;
    // The count of -1 takes all four source bytes. They start at offset 2, so the empty buffer
    // must grow to 2 + 4 = 6, and the two skipped bytes read as zero.
    EXPECT_EQ(Buffer_CopyMemoryIn(&grow, source, 4, 0, -1, 2, true, false, false), 6);
    EXPECT_EQ(Bytes(grow), (std::vector<uint8_t>{0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(grow.GetUsedSize(), 6);
    // A negative destination offset is treated as 0 here, so the two bytes end at 2.
    EXPECT_EQ(Buffer_CopyMemoryIn(&grow, source, 4, 0, 2, -3, true, false, false), 2);
    EXPECT_EQ(grow.GetSize(), 6) << "no growth needed";

    Buffer_Standard fixed;
    // Resize gives the buffer room but leaves its used size at 0, so the 5 seen after the copy
    // comes from the copy: offset 2 plus 3 bytes.
    fixed.Resize(8);
    ASSERT_EQ(fixed.GetUsedSize(), 0);
    EXPECT_EQ(Buffer_CopyMemoryIn(&fixed, source, 4, 1, 3, 2, false, false, false), 5);
    EXPECT_EQ(fixed.GetUsedSize(), 5);
    // Offset 8 is already the end of the 8-byte buffer, and growth is switched off, so there is no
    // place for even one byte.
    EXPECT_EQ(Buffer_CopyMemoryIn(&fixed, source, 4, 0, 4, 8, false, false, false), -1);
    Buffer_Standard empty;
    EXPECT_EQ(Buffer_CopyMemoryIn(&empty, source, 4, 0, 4, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyMemoryIn(nullptr, source, 4, 0, 4, 0, true, false, false), -1);
}

TEST(BufferCopy, CopyToAnotherBuffer) {
    Buffer_Standard* wrap = Filled(eBuffer_Wrap, {1, 2, 3, 4, 5, 6});
    Buffer_Standard* fixed = Filled(eBuffer_Fixed, {0, 0, 0, 0});
    wrap->CopyTo(4, 4, fixed, 0);
    EXPECT_EQ(Bytes(*fixed), (std::vector<uint8_t>{5, 6, 1, 2})) << "a wrap source goes around";
    // The bytes 5 6 1 2 go to indexes 5, 0, 1 and 2, so the indexes 3 and 4 keep their old 4 and
    // 5.
    fixed->CopyTo(0, -1, wrap, 5);
    EXPECT_EQ(Bytes(*wrap), (std::vector<uint8_t>{6, 1, 2, 4, 5, 5})) << "into a wrap destination";
    // A null destination must be accepted and ignored.
    fixed->CopyTo(0, -1, nullptr, 0);

    Buffer_Standard emptyFixed(0, eBuffer_Fixed, 1);
    // Even a fixed buffer grows when its size is 0: offset 3 plus two bytes makes 5, with zeros in
    // front.
    fixed->CopyTo(1, 2, &emptyFixed, 3);
    EXPECT_EQ(Bytes(emptyFixed), (std::vector<uint8_t>{0, 0, 0, 6, 1})) << "an empty one grows";
    delete wrap;
    delete fixed;
}

TEST(BufferCopy, CopyWithinOneGrowingBuffer) {
    Buffer_Standard* buffer = Filled(eBuffer_Grow, {1, 2, 3, 4});
    // Source and destination are the same buffer, which has to grow from 4 to 6 during the copy,
    // and the ranges overlap. The source bytes must survive both: a plain front-to-back copy would
    // read back bytes it had just written and end in 1 2 1 2 1 2.
    buffer->CopyTo(0, 4, buffer, 2);
    EXPECT_EQ(Bytes(*buffer), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4}));
    buffer->CopyTo(2, 3, buffer, 0);
    EXPECT_EQ(Bytes(*buffer), (std::vector<uint8_t>{1, 2, 3, 2, 3, 4})) << "overlapping";
    delete buffer;
}

TEST(BufferCopy, CopyInOfLoadedBytes) {
    Buffer_Standard buffer;
    const uint8_t file[5] = {9, 8, 7, 6, 5};
    // Here the result is a success flag, not an end position: 1 for a copy, and also for a source
    // of size 0, but 0 for a null source.
    EXPECT_EQ(buffer.CopyIn(file, 5, 1, 3, 0), 1);
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{8, 7, 6}));
    EXPECT_EQ(buffer.CopyIn(nullptr, 5, 0, -1, 0), 0);
    EXPECT_EQ(buffer.CopyIn(file, 0, 0, -1, 0), 1) << "an empty file changes nothing";
    EXPECT_EQ(buffer.GetSize(), 3);
}

TEST(BufferCopy, Fill) {
    const uint8_t X = 0xAA;
    // A fillSize of -1 fills to the end of the buffer, and a stride of -1 spaces the values by
    // their own size and the alignment. For a u16 on alignment 4 in ten bytes, the values start at
    // 0, 4 and 8. With zeroGaps the bytes between values, and a tail too short for a whole value,
    // become 0; otherwise gaps keep their content.
    const struct {
        const char* what;
        int kind, size, alignment, offset, fillSize, type;
        double number;
        const char* text;
        int stride;
        bool zeroGaps;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"u8 everywhere", eBuffer_Fixed, 4, 1, 0, -1, eBuffer_U8, 7, nullptr, -1, true, {7, 7, 7, 7}},
        {"u16 on alignment 4",
         eBuffer_Fixed,
         10,
         4,
         0,
         -1,
         eBuffer_U16,
         0x0102,
         nullptr,
         -1,
         true,
         {2, 1, 0, 0, 2, 1, 0, 0, 2, 1}},
        {"start between points",
         eBuffer_Fixed,
         10,
         4,
         1,
         -1,
         eBuffer_U16,
         0x0102,
         nullptr,
         -1,
         true,
         {X, 0, 0, 0, 2, 1, 0, 0, 2, 1}},
        {"gaps kept", eBuffer_Fixed, 8, 4, 0, -1, eBuffer_U16, 0x0102, nullptr, -1, false, {2, 1, X, X, 2, 1, X, X}},
        {"short tail zeroed",
         eBuffer_Fixed,
         6,
         4,
         0,
         -1,
         eBuffer_U32,
         0x01020304,
         nullptr,
         -1,
         true,
         {4, 3, 2, 1, 0, 0}},
        {"region size", eBuffer_Fixed, 6, 1, 1, 3, eBuffer_U8, 5, nullptr, -1, true, {X, 5, 5, 5, X, X}},
        {"stride", eBuffer_Fixed, 10, 1, 0, 10, eBuffer_U16, 0x0102, nullptr, 3, true, {2, 1, 0, 2, 1, 0, 2, 1, 0, 0}},
        {"value cut to the stride",
         eBuffer_Fixed,
         6,
         1,
         0,
         -1,
         eBuffer_U32,
         0x01020304,
         nullptr,
         2,
         true,
         {4, 3, 4, 3, 4, 3}},
        {"wraps around", eBuffer_Wrap, 6, 1, 4, 4, eBuffer_U8, 9, nullptr, -1, true, {9, 9, X, X, 9, 9}},
        {"strings with their zero byte",
         eBuffer_Fixed,
         8,
         1,
         0,
         -1,
         eBuffer_String,
         0,
         "ab",
         -1,
         true,
         {'a', 'b', 0, 'a', 'b', 0, 0, 0}},
        {"u32 through the signed conversion",
         eBuffer_Fixed,
         4,
         1,
         0,
         -1,
         eBuffer_U32,
         3e9,
         nullptr,
         -1,
         true,
         {0, 0, 0, 0x80}},
        {"negative offset", eBuffer_Fixed, 2, 1, -1, -1, eBuffer_U8, 1, nullptr, -1, true, {X, X}},
        {"offset at the end", eBuffer_Fixed, 2, 1, 2, -1, eBuffer_U8, 1, nullptr, -1, true, {X, X}},
        {"f16", eBuffer_Fixed, 2, 1, 0, -1, eBuffer_F16, 1, nullptr, -1, true, {X, X}},
        {"unknown type", eBuffer_Fixed, 2, 1, 0, -1, 20, 1, nullptr, -1, true, {X, X}},
    };
    for (const auto& c : cases) {
        Buffer_Standard buffer(c.size, c.kind, c.alignment);
        // The marker byte differs from zero, so a byte Fill left alone can be told from one it
        // zeroed. The rows with a bad offset or type must leave nothing but markers.
        for (int i = 0; i < c.size; ++i) buffer.GetData()[i] = X;
        const BufferNumber number(c.number);
        const BufferText text(c.text);
        // The cast gives both branches the common base type; without it the two value classes have
        // no shared type and the expression doesn't compile. Both objects are named locals, so the
        // reference stays valid during the call.
        buffer.Fill(c.offset, c.fillSize, c.type, c.text ? static_cast<const BufferValueIn&>(text) : number, c.stride,
                    c.zeroGaps);
        EXPECT_EQ(Bytes(buffer), c.bytes) << c.what;
        // Fill works by offset and must leave the read and write position where it was.
        EXPECT_EQ(buffer.GetPosition(), 0) << c.what;
    }
}

TEST(BufferCopy, FillRaisesUsedSize) {
    Buffer_Standard buffer;
    buffer.Fill(0, -1, eBuffer_U8, BufferNumber(1), -1, true);
    EXPECT_EQ(buffer.GetSize(), 0) << "an empty buffer is left alone";
    buffer.Resize(8);
    // The used size rises to the end of the filled region, 2 + 3 = 5, not to the buffer size of 8.
    buffer.Fill(2, 3, eBuffer_U8, BufferNumber(1), -1, true);
    EXPECT_EQ(buffer.GetUsedSize(), 5);
}
