/*
 * Pins down how a buffer stores typed values and raw bytes, and how its position, used size and
 * alignment origin move along. Reads and writes start at the current position and advance it,
 * while Seek moves it directly. What happens at the end depends on the kind: a growing buffer
 * enlarges its block, a wrapping one continues at the front, and the fixed kinds refuse a value
 * that doesn't fit. Later tests cover resizing, blocks supplied by the caller and copies handed
 * out to the caller.
 */
#include "core/Memory_Manager.h"
#include "ds/Buffer_Object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {
std::vector<uint8_t> ObjectBytes(const IBuffer& buffer) {
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Hands back the status of the write, so callers can check for kBufferOk or kBufferNoRoom.
int WriteU8(IBuffer& buffer, double value) {
    return buffer.Write(eBuffer_U8, BufferNumber(value));
}
} // namespace

// Requests are rounded up to a power of two and held between 1 and 1024: 300 gives 512, 3 gives 4,
// 2000 gives 1024, and zero or a negative number gives 1.
TEST(BufferObject, AlignmentRequests) {
    const struct {
        int requested;
        int alignment;
    } cases[] = {{300, 512}, {512, 512}, {1024, 1024}, {3, 4}, {1, 1}, {0, 1}, {-7, 1}, {2000, 1024}};
    for (const auto& c : cases) {
        EXPECT_EQ(Buffer_AlignmentFor(c.requested), c.alignment) << c.requested;
        Buffer_Standard buffer(10, eBuffer_Fixed, c.requested);
        EXPECT_EQ(buffer.GetAlignment(), c.alignment);
        // The address itself must be a multiple of the alignment, not merely the offsets inside
        // the block.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % c.alignment, 0u) << "data lies on the alignment";
    }
}

TEST(BufferObject, NewBufferState) {
    Buffer_Standard sized(16, eBuffer_Wrap, 8);
    EXPECT_EQ(sized.GetSize(), 16);
    EXPECT_EQ(sized.GetUsedSize(), 16) << "a buffer made with a size is used to its end";
    EXPECT_EQ(sized.GetPosition(), 0);
    EXPECT_EQ(ObjectBytes(sized), std::vector<uint8_t>(16, 0));

    // A buffer made without a size has no block at all, so its data pointer is null until
    // something makes it grow.
    Buffer_Standard empty;
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.GetType(), eBuffer_Grow);
    EXPECT_EQ(empty.GetAlignment(), 1);
    EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(BufferObject, GrowDoublesAndKeepsContents) {
    Buffer_Standard buffer(4, eBuffer_Grow, 1);
    // The fifth byte finds the 4-byte block full and doubles it to 8. The used size follows the
    // bytes written, so it is 5, and the new space behind them is zero.
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(WriteU8(buffer, i), kBufferOk);
    EXPECT_EQ(buffer.GetSize(), 8);
    EXPECT_EQ(buffer.GetPosition(), 5);
    EXPECT_EQ(buffer.GetUsedSize(), 5);
    EXPECT_EQ(ObjectBytes(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(BufferObject, GrowAfterSeekPastTheEnd) {
    Buffer_Standard buffer(4, eBuffer_Grow, 1);
    // Seek may go past the end without growing anything; the next write makes the room. It needs
    // 101 bytes, and doubling from 4 passes 64 and stops at 128.
    buffer.Seek(0, 100);
    ASSERT_EQ(WriteU8(buffer, 9), kBufferOk);
    EXPECT_EQ(buffer.GetSize(), 128);
    EXPECT_EQ(buffer.GetData()[100], 9);
    EXPECT_EQ(buffer.GetPosition(), 101);
}

// Doubling a size of 0 would stay at 0, so growth from an empty buffer needs a starting size of
// its own. The test asks for at least the 8 bytes of an f64 and leaves the exact size open.
TEST(BufferObject, GrowFromEmpty) {
    Buffer_Standard buffer;
    ASSERT_EQ(buffer.Write(eBuffer_F64, BufferNumber(2.5)), kBufferOk);
    EXPECT_GE(buffer.GetSize(), 8);
    buffer.Seek(0, 0);
    BufferValueOut out;
    ASSERT_EQ(buffer.Read(eBuffer_F64, out), kBufferOk);
    EXPECT_EQ(out.number, 2.5);
}

TEST(BufferObject, FixedAlignedWriteAtTheEndFails) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 4);
    ASSERT_EQ(WriteU8(buffer, 1), kBufferOk);
    // The u16 must start on a multiple of 4, so its start moves from 1 to 4, which is the end. The
    // write fails, yet the position stays at the aligned 4 and the skipped bytes remain zero.
    EXPECT_EQ(buffer.Write(eBuffer_U16, BufferNumber(2)), kBufferNoRoom);
    EXPECT_EQ(buffer.GetPosition(), 4);
    EXPECT_EQ(ObjectBytes(buffer), (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST(BufferObject, NonGrowingKindsRefuseValuesThatDoNotFit) {
    for (int kind : {eBuffer_Fixed, eBuffer_VBuffer}) {
        Buffer_Standard buffer(6, kind, 1);
        ASSERT_EQ(buffer.Write(eBuffer_U32, BufferNumber(0x01020304)), kBufferOk);
        // Two bytes are left and four are needed. The value is refused as a whole, with no partial
        // write and no change of position, so a smaller value can still use the room.
        EXPECT_EQ(buffer.Write(eBuffer_U32, BufferNumber(-1)), kBufferNoRoom) << kind;
        EXPECT_EQ(buffer.GetPosition(), 4);
        EXPECT_EQ(ObjectBytes(buffer), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0})) << "nothing written";
        // The text takes its letter plus a zero byte, which fills the buffer exactly.
        EXPECT_EQ(buffer.Write(eBuffer_String, BufferText("a")), kBufferOk) << "two bytes fit";
        EXPECT_EQ(WriteU8(buffer, 1), kBufferNoRoom);
    }
}

TEST(BufferObject, WrapKeepsAlignmentAcrossTheEnd) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 4);
    ASSERT_EQ(buffer.Write(eBuffer_U32, BufferNumber(0x11111111)), kBufferOk);
    ASSERT_EQ(buffer.Write(eBuffer_U16, BufferNumber(0x2222)), kBufferOk);
    EXPECT_EQ(buffer.GetPosition(), 0);
    // Alignment is counted along the endless stream of bytes, not from the front of the block.
    // After one lap of 6 bytes, index 0 stands for stream offset 6, which is 2 modulo 4, and the
    // origin keeps that remainder.
    EXPECT_EQ(buffer.GetAlignOrigin(), 2);
    // Stream offset 6 rounds up to 8, which is index 2 in the block, so the value covers indexes 2
    // to 5. It ends at stream offset 12, a multiple of 4, which brings the origin back to 0.
    ASSERT_EQ(buffer.Write(eBuffer_U32, BufferNumber(0x33333333)), kBufferOk);
    EXPECT_EQ(ObjectBytes(buffer), (std::vector<uint8_t>{0x11, 0x11, 0x33, 0x33, 0x33, 0x33}));
    EXPECT_EQ(buffer.GetPosition(), 0);
    EXPECT_EQ(buffer.GetAlignOrigin(), 0);

    // Reading the same sequence back follows the same alignment phase.
    BufferValueOut out;
    // Reading must begin at the same phase as writing did. The first two values have been partly
    // overwritten by the third, so their reads just advance the position and only the last number
    // is compared.
    buffer.Seek(0, 0);
    ASSERT_EQ(buffer.Read(eBuffer_U32, out), kBufferOk);
    ASSERT_EQ(buffer.Read(eBuffer_U16, out), kBufferOk);
    EXPECT_EQ(buffer.GetAlignOrigin(), 2);
    ASSERT_EQ(buffer.Read(eBuffer_U32, out), kBufferOk);
    EXPECT_EQ(out.number, 0x33333333);
}

TEST(BufferObject, WrapWritesAndReadsAroundTheEnd) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 1);
    buffer.Seek(0, 4);
    // The low byte goes first: 0D and 0C fill indexes 4 and 5, then 0B and 0A continue at 0 and 1,
    // which leaves the position at 2.
    ASSERT_EQ(buffer.Write(eBuffer_U32, BufferNumber(0x0A0B0C0D)), kBufferOk);
    EXPECT_EQ(ObjectBytes(buffer), (std::vector<uint8_t>{0x0B, 0x0A, 0, 0, 0x0D, 0x0C}));
    EXPECT_EQ(buffer.GetPosition(), 2);
    buffer.Seek(0, 4);
    BufferValueOut out;
    ASSERT_EQ(buffer.Read(eBuffer_U32, out), kBufferOk);
    EXPECT_EQ(out.number, 0x0A0B0C0D);
    // A value wider than the whole buffer goes around more than once; the last bytes win.
    Buffer_Standard tiny(3, eBuffer_Wrap, 1);
    // Eight bytes go into three places, so index 0 receives 1, 4 and 7, index 1 receives 2, 5 and
    // 8, and index 2 receives 3 and 6. The position ends at 8 modulo 3, which is 2.
    ASSERT_EQ(tiny.Write(eBuffer_U64, BufferInteger64(0x0807060504030201)), kBufferOk);
    EXPECT_EQ(ObjectBytes(tiny), (std::vector<uint8_t>{7, 8, 6}));
    EXPECT_EQ(tiny.GetPosition(), 2);
}

TEST(BufferObject, SeekBases) {
    // Base 0 counts from the start, 1 from the current position and 2 backwards from the end, so
    // offset 4 in 16 bytes gives 12. An unknown base leaves the position alone. In a wrapping
    // buffer a relative seek also shifts the origin by whole laps: from 2, an offset of 31 reaches
    // 33, which is index 3 after five laps, and 30 modulo 4 makes the origin 2.
    const struct {
        int kind, size, alignment, start, base, offset, position, origin;
    } cases[] = {
        {eBuffer_Fixed, 16, 1, 5, 0, -3, 0, 0},       {eBuffer_Fixed, 16, 1, 5, 0, 1000, 1000, 0}, // no upper bound
        {eBuffer_Fixed, 16, 1, 5, 1, -9, 0, 0}, // below the start becomes 0
        {eBuffer_Fixed, 16, 1, 5, 1, 4, 9, 0},        {eBuffer_Fixed, 16, 1, 5, 2, 4, 12, 0}, // back from the end
        {eBuffer_Fixed, 16, 1, 5, 2, 40, 0, 0},       {eBuffer_Fixed, 16, 1, 5, 2, -4, 16, 0},
        {eBuffer_Fixed, 16, 1, 5, 7, 4, 5, 0},        // unknown base
        {eBuffer_Wrap, 6, 4, 2, 1, 5, 1, 2},          // one lap forward: origin + 6
        {eBuffer_Wrap, 6, 4, 2, 1, -3, 5, 2},         // one lap back: origin - 6
        {eBuffer_Wrap, 6, 4, 2, 1, 6 * 5 + 1, 3, 2},  // five laps: origin + 30
        {eBuffer_Wrap, 6, 4, 2, 1, -6 * 4 - 1, 1, 0}, // four laps back: origin - 24
        {eBuffer_Wrap, 6, 1, 0, 1, 2147483647, 1, 0},
    };
    for (const auto& c : cases) {
        Buffer_Standard buffer(c.size, c.kind, c.alignment);
        buffer.Seek(0, c.start);
        EXPECT_EQ(buffer.Seek(c.base, c.offset), c.position) << c.base << " " << c.offset;
        EXPECT_EQ(buffer.GetPosition(), c.position);
        EXPECT_EQ(buffer.GetAlignOrigin(), c.origin) << c.base << " " << c.offset;
    }
}

TEST(BufferObject, SeekThenWriteInWrapBufferWrapsThePosition) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 1);
    // An absolute seek may name a place far past the end. The write has to bring it into range
    // first: 1000000 modulo 6 is 4, so the byte lands at index 4.
    buffer.Seek(0, 1000000);
    ASSERT_EQ(WriteU8(buffer, 7), kBufferOk);
    EXPECT_EQ(buffer.GetData()[1000000 % 6], 7);
}

TEST(BufferObject, ResizeKeepsBytesAndMovesPositionBack) {
    Buffer_Standard buffer(16, eBuffer_Fixed, 8);
    const uint8_t source[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(buffer.WriteBytes(source, 1, 10), 10);
    ASSERT_EQ(buffer.GetPosition(), 10);
    buffer.Resize(8);
    // Position 10 no longer exists in 8 bytes, so it goes back to the start rather than to the new
    // end.
    EXPECT_EQ(buffer.GetPosition(), 0);
    EXPECT_EQ(buffer.GetSize(), 8);
    EXPECT_EQ(buffer.GetUsedSize(), 8);
    EXPECT_EQ(ObjectBytes(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 8, 0u);
    // Enlarging again must show zeros in the added space, not the 9 and 10 that were cut off
    // before.
    buffer.Resize(12);
    EXPECT_EQ(ObjectBytes(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}));
    buffer.Resize(-5);
    EXPECT_EQ(buffer.GetSize(), 0) << "a negative size empties the buffer";
    EXPECT_EQ(WriteU8(buffer, 1), kBufferNoRoom);
}

TEST(BufferObject, WrapBufferOfSizeZeroNeverLoops) {
    Buffer_Standard buffer(4, eBuffer_Wrap, 4);
    // With size 0 there is nothing to take an index modulo of, and a loop that steps by the size
    // would never finish. All the calls below must return at once.
    buffer.Resize(0);
    BufferValueOut out;
    EXPECT_EQ(WriteU8(buffer, 1), kBufferNoRoom);
    // Read reports failure twice, through its status and through the marker number in the result,
    // whereas Peek on the same empty buffer gives plain 0.
    EXPECT_EQ(buffer.Read(eBuffer_U8, out), kBufferBadType);
    EXPECT_EQ(out.number, kBufferReadOutside);
    buffer.Peek(5, eBuffer_U8, out);
    EXPECT_EQ(out.number, 0);
    buffer.Poke(5, eBuffer_U8, BufferNumber(1));
    buffer.Seek(1, -7);
    uint8_t byte = 1;
    EXPECT_EQ(buffer.WriteBytes(&byte, 1, 1), 0);
    EXPECT_EQ(buffer.ReadBytes(&byte, 1, 1), 0);
}

TEST(BufferObject, RawBytesByKind) {
    const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    const struct {
        // The expected count is in bytes, not elements: two elements of three bytes make 6. The
        // fixed buffer accepts the part that fits, 2 of 6. The wrapping one takes all 6 from index
        // 3, so 5 and 6 overwrite the 1 and 2 written first, and the position ends at 9 modulo 4,
        // which is 1.
        int kind, size, start, written, position, used;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {eBuffer_Fixed, 4, 2, 2, 4, 4, {0, 0, 1, 2}},
        {eBuffer_Fixed, 4, 4, 0, 4, 4, {0, 0, 0, 0}},
        {eBuffer_Wrap, 4, 3, 6, 1, 4, {6, 3, 4, 5}},             // the last bytes win
        {eBuffer_Grow, 4, 2, 6, 8, 8, {0, 0, 1, 2, 3, 4, 5, 6}}, // grows to exactly the end
    };
    for (const auto& c : cases) {
        Buffer_Standard buffer(c.size, c.kind, 1);
        buffer.Seek(0, c.start);
        EXPECT_EQ(buffer.WriteBytes(source, 2, 3), c.written) << c.kind;
        EXPECT_EQ(buffer.GetPosition(), c.position) << c.kind;
        EXPECT_EQ(buffer.GetUsedSize(), c.used) << c.kind;
        EXPECT_EQ(ObjectBytes(buffer), c.bytes) << c.kind;
    }
}

TEST(BufferObject, RawReadsStopAtTheSize) {
    Buffer_Standard buffer;
    const uint8_t source[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(buffer.WriteBytes(source, 1, 5), 5);
    buffer.Seek(0, 3);
    uint8_t bytes[8] = {};
    // Eight bytes are asked for at position 3 but two remain, so the call delivers 4 and 5 and
    // returns the short count. At the end the count is 0.
    EXPECT_EQ(buffer.ReadBytes(bytes, 1, 8), 2);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(buffer.ReadBytes(bytes, 1, 8), 0);
    EXPECT_EQ(buffer.ReadBytes(nullptr, 1, 8), 0);
    EXPECT_EQ(buffer.WriteBytes(nullptr, 1, 8), 0);
    // Null pointers, negative element sizes and products too large for an int are turned down with
    // 0. The product 65536 times 65536 is 2 to the 32nd, which would become 0 in 32 bits.
    EXPECT_EQ(buffer.WriteBytes(source, -1, 8), 0);
    EXPECT_EQ(buffer.WriteBytes(source, 65536, 65536), 0) << "product past 31 bits";
}

TEST(BufferObject, OverGivenMemory) {
    auto* block = new uint8_t[8]{1, 2, 3, 4, 5, 6, 7, 8};
    {
        // The inner scope destroys the buffer before block is looked at again, so the test covers
        // the destructor as well.
        Buffer_Standard buffer;
        // The last argument says that the buffer does not own the block. The memory is used in
        // place and counts as fully used; the requested alignment 3 becomes 4 as for any other
        // buffer.
        buffer.InitOverMemory(block, 8, eBuffer_Fixed, 3, false);
        EXPECT_EQ(buffer.GetData(), block);
        EXPECT_EQ(buffer.GetAlignment(), 4);
        EXPECT_EQ(buffer.GetUsedSize(), 8);
        BufferValueOut out;
        buffer.Peek(4, eBuffer_U32, out);
        EXPECT_EQ(out.number, 0x08070605);
        EXPECT_FALSE(buffer.OwnsMemory());
        // Growing the borrowed block isn't possible, so the buffer moves to memory of its own with
        // the old eight bytes copied over. From here on it has to free what it holds, while block
        // remains the test's to delete.
        buffer.Resize(10);
        EXPECT_TRUE(buffer.OwnsMemory()) << "a resize takes ownership of its new block";
        EXPECT_EQ(buffer.GetData()[7], 8);
    }
    EXPECT_EQ(block[0], 1) << "given memory is not freed";
    delete[] block;
}

TEST(BufferObject, CopyRegionClamps) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 1);
    const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    buffer.WriteBytes(source, 1, 6);
    // The offset is moved into the buffer and the count is then cut at the end, without wrapping
    // even for this wrapping kind. Offset 99 becomes 5, which gives just the last byte; offset -3
    // becomes 0 and the count of 2 stays whole; a count of -1 takes everything up to the end.
    const struct {
        int offset, count;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {2, 3, {3, 4, 5}}, {4, 10, {5, 6}}, {-3, 2, {1, 2}}, {99, -1, {6}}, {0, -1, {1, 2, 3, 4, 5, 6}}, {1, 0, {}},
    };
    for (const auto& c : cases) {
        uint8_t* block = nullptr;
        // Starts at -1 so that the row with count 0 proves the length was really set to 0.
        int length = -1;
        ASSERT_EQ(buffer.CopyRegion(&block, &length, c.offset, c.count), 1);
        EXPECT_EQ(std::vector<uint8_t>(block, block + length), c.bytes) << c.offset << " " << c.count;
        // The copy belongs to the caller and comes from the memory manager, so it has to go back
        // through MEM_FREE and not through delete.
        MEM_FREE(block);
    }
    EXPECT_EQ(buffer.CopyRegion(nullptr, nullptr, 0, 1), 0);
}
