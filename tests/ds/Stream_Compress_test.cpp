/*
 * Checks zlib packing and unpacking between streams, both on a bare zlib stream and on blocks that
 * carry a four-byte length in front. The bare form is judged by result code. The block form is
 * judged by round trips, by a null result for bad blocks, and by where the source position ends
 * up. The helpers hand over sources rewound to 0 and read a result back as the bytes before its
 * position, so a test whose result comes back rewound has to move the position to the expected
 * length first.
 */
#include "core/Memory_Manager.h"
#include "ds/Stream_Compress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// zlib stream of "hello hello hello stream".
const uint8_t kHelloZlib[] = {0x78, 0xda, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x57, 0xc8, 0x40, 0x22,
                              0x8b, 0x4b, 0x8a, 0x52, 0x13, 0x73, 0x01, 0x71, 0x95, 0x09, 0x29};
const char kHelloText[] = "hello hello hello stream";

CStream* StreamOf(const std::vector<uint8_t>& bytes) {
    CStream* stream = new CStream(0);
    stream->WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

// Takes the position, not the stream's size, as the length of the text, so spare room behind the
// written bytes stays out of the comparison.
std::string Written(const CStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), static_cast<size_t>(stream.GetPosition()));
}

// The fixed start value gives the same bytes in every run, letters 'a' to 'g'. The multiplication
// wraps modulo 2^32, which is well defined for uint32_t.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>((x >> 16) % 7 + 'a'); // compressible, not trivial
    }
    return bytes;
}
} // namespace

TEST(StreamInflate, FixtureWithTrailingBytes) {
    std::vector<uint8_t> bytes(std::begin(kHelloZlib), std::end(kHelloZlib));
    bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01});
    CStream* source = StreamOf(bytes);
    CStream destination(0);
    EXPECT_EQ(CStream_Inflate(source, &destination), kStreamInflateOk);
    EXPECT_EQ(Written(destination), kHelloText);
    // The fixture is 22 bytes and 6 follow it, so the expected position is 28, not the end of the
    // zlib data.
    EXPECT_EQ(source->GetPosition(), static_cast<int>(bytes.size())) << "trailing bytes consumed";
    CStream::Delete(source);
}

TEST(StreamInflate, BadInputFailsCleanly) {
    const std::vector<uint8_t> full(std::begin(kHelloZlib), std::end(kHelloZlib));
    std::vector<uint8_t> flipped = full;
    // Index 5 lies behind the two-byte zlib header, so the header still passes and the damage is
    // met in the compressed data.
    flipped[5] ^= 0xFF;
    std::vector<uint8_t> badChecksum = full;
    // The last byte belongs to the checksum at the end of a zlib stream: the data itself still
    // inflates, and only the final comparison can catch this.
    badChecksum.back() ^= 0x01;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int expected;
    };
    // The truncated case loses the four checksum bytes and two bytes of data. The dictionary case
    // has a well-formed header (0x78bb is a multiple of 31) whose 0x20 flag asks for a dictionary.
    const Case cases[] = {
        {"empty", {}, kStreamInflateCorrupt},
        {"header only", {0x78, 0xda}, kStreamInflateCorrupt},
        {"truncated", std::vector<uint8_t>(full.begin(), full.end() - 6), kStreamInflateCorrupt},
        {"bad header", {0x12, 0x34, 0x56, 0x78}, kStreamInflateCorrupt},
        {"corrupt body", flipped, kStreamInflateCorrupt},
        {"bad checksum", badChecksum, kStreamInflateCorrupt},
        {"preset dictionary", {0x78, 0xbb, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00}, kStreamInflateCorrupt},
    };
    for (const Case& c : cases) {
        CStream* source = StreamOf(c.bytes);
        CStream destination(0);
        EXPECT_EQ(CStream_Inflate(source, &destination), c.expected) << c.what;
        CStream::Delete(source);
    }
}

TEST(StreamInflate, DestinationThatCannotTakeTheOutput) {
    CStream* source = StreamOf(std::vector<uint8_t>(std::begin(kHelloZlib), std::end(kHelloZlib)));
    uint8_t small[4] = {};
    // A view over four bytes of the test's own array cannot hold the 24 characters, and the result
    // must tell this apart from corrupt input.
    CStream destination(0);
    destination.SetView(true);
    destination.Attach(small, sizeof(small));
    EXPECT_EQ(CStream_Inflate(source, &destination), kStreamInflateTooSmall);
    CStream::Delete(source);
}

TEST(StreamCompress, RoundTripAcrossChunkSizes) {
    // Covers no data, a single byte, both sides of 16384, and a size of more than four times that.
    for (size_t size : {size_t{0}, size_t{1}, size_t{16383}, size_t{16384}, size_t{70000}}) {
        const std::vector<uint8_t> original = Pattern(size);
        CStream* packed = ZCompressStream(original.data(), static_cast<int>(original.size()));
        ASSERT_NE(packed, nullptr);
        CStream* unpacked = ZDecompressStream(packed);
        ASSERT_NE(unpacked, nullptr) << size;
        EXPECT_EQ(unpacked->GetPosition(), 0);
        ASSERT_GE(unpacked->GetSize(), static_cast<int>(size));
        // The result may be larger than the original, so the position marks how much of it Written
        // compares.
        unpacked->SetPosition(static_cast<int>(size));
        EXPECT_EQ(Written(*unpacked), std::string(original.begin(), original.end())) << size;
        CStream::Delete(unpacked);
        CStream::Delete(packed);
    }
}

TEST(StreamCompress, DecompressLeavesTheSourceAfterTheBlock) {
    const std::vector<uint8_t> original = Pattern(500);
    CStream* packed = ZCompressStream(original.data(), 500);
    // Reading the prefix yields the packed length. Adding the prefix's own four bytes gives the
    // absolute end of the block: a length of 120 would end at 124.
    const int blockEnd = 4 + packed->ReadInt32();
    packed->SetPosition(blockEnd);
    packed->WriteInt32(77); // a record after the compressed block
    packed->SetPosition(0);
    CStream* unpacked = ZDecompressStream(packed);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(packed->GetPosition(), blockEnd);
    EXPECT_EQ(packed->ReadInt32(), 77);
    CStream::Delete(unpacked);
    CStream::Delete(packed);
}

TEST(StreamCompress, DecompressRejectsBadBlocks) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The prefix promises 22 bytes, but only 19 follow.
    std::vector<uint8_t> truncated = {22, 0, 0, 0};
    truncated.insert(truncated.end(), std::begin(kHelloZlib), std::end(kHelloZlib) - 3);
    // The prefix reads 65535 with 21 bytes behind it. The stream also lacks its last byte, so
    // cutting the length down to what is there would not make it valid.
    std::vector<uint8_t> lengthTooLong = {0xFF, 0xFF, 0x00, 0x00};
    lengthTooLong.insert(lengthTooLong.end(), std::begin(kHelloZlib), std::end(kHelloZlib) - 1);
    const Case cases[] = {
        {"empty source", {}},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0xda}},
        {"truncated block", truncated},
        {"length past the end", lengthTooLong},
        {"garbage", {4, 0, 0, 0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        CStream* source = StreamOf(c.bytes);
        EXPECT_EQ(ZDecompressStream(source), nullptr) << c.what;
        CStream::Delete(source);
    }
}

TEST(StreamCompress, ZeroLengthTakesTheRestOfTheSource) {
    std::vector<uint8_t> bytes = {0, 0, 0, 0};
    bytes.insert(bytes.end(), std::begin(kHelloZlib), std::end(kHelloZlib));
    CStream* source = StreamOf(bytes);
    CStream* unpacked = ZDecompressStream(source);
    ASSERT_NE(unpacked, nullptr);
    // sizeof counts the terminating zero, hence the - 1 to reach 24 characters.
    unpacked->SetPosition(static_cast<int>(sizeof(kHelloText) - 1));
    EXPECT_EQ(Written(*unpacked), kHelloText);
    CStream::Delete(unpacked);
    CStream::Delete(source);
}
