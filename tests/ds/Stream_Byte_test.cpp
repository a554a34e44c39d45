/*
 * Exercises a growable byte block with a read and write position: typed and raw access, hex
 * conversion, seeking, views onto another stream, file loading and byte substitution. Writes
 * extend the block as needed, while GetSize reports the whole block and ToHex shows the bytes
 * before the position. Many checks therefore move the position before reading or converting. File
 * loading goes through the global hooks and substitution through global tables, so those tests set
 * them up first.
 */
#include "core/Memory_Manager.h"
#include "ds/Ds_Hooks.h"
#include "ds/Stream_Byte.h"
#include "ds/Stream_FileAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {
// Turns a null result into "(null)" so that a test can tell it from an empty text.
std::string StreamHexOf(const CStream& stream) {
    char* text = stream.ToHex();
    std::string result = text == nullptr ? "(null)" : text;
    MEM_FREE(text);
    return result;
}
} // namespace

// The block starts empty, so the first write takes exactly 4 bytes. After that the size doubles: 4
// to 8, then 8 to 16, although the third write needs just 12. The size can thus be larger than
// what was written.
TEST(Stream, GrowthDoublesFromZeroAndHexShowsWrittenBytes) {
    CStream stream(0);
    stream.WriteInt32(102);
    EXPECT_EQ(stream.GetSize(), 4);
    stream.WriteInt32(3);
    EXPECT_EQ(stream.GetSize(), 8);
    EXPECT_EQ(stream.GetPosition(), 8);
    EXPECT_EQ(StreamHexOf(stream), "6600000003000000");
    stream.WriteInt32(-1);
    EXPECT_EQ(stream.GetSize(), 16);
    EXPECT_EQ(StreamHexOf(stream), "6600000003000000FFFFFFFF") << "only bytes before the position";
}

TEST(Stream, WriteLargerThanDoubleTakesExactSize) {
    CStream stream(4);
    uint8_t bytes[20] = {};
    // Doubling 4 gives 8, too little for 20 bytes, so the block takes the needed size instead.
    EXPECT_EQ(stream.WriteBytes(bytes, 20), 20);
    EXPECT_EQ(stream.GetSize(), 20);
}

TEST(Stream, ToHexIsNullAtPositionZero) {
    CStream stream(16);
    EXPECT_EQ(StreamHexOf(stream), "(null)");
}

// The position may lie beyond the block. ToHex then stops at the size, giving the two bytes of the
// new block, which are zero.
TEST(Stream, ToHexPastTheEndStopsAtSize) {
    CStream stream(2);
    stream.Seek(100, 0);
    EXPECT_EQ(StreamHexOf(stream), "0000");
}

TEST(Stream, FromHexThenTypedReads) {
    CStream stream(0);
    stream.FromHex("6600000003000000");
    EXPECT_EQ(stream.GetSize(), 8);
    EXPECT_EQ(stream.ReadInt32(), 102);
    EXPECT_EQ(stream.ReadInt32(), 3);
    EXPECT_EQ(stream.ReadInt32(), 0);
    EXPECT_EQ(stream.GetPosition(), 8);
}

TEST(Stream, FromHexCases) {
    struct Case {
        const char* text;
        std::string bytes; // as upper-case hex after the call
    };
    const Case cases[] = {
        {"abc", "AB"},      // a last single character is ignored
        {"aBcD", "ABCD"},   // case does not matter
        {"zz01", "01"},     // an invalid pair is skipped
        {"0g1f2E", "1F2E"}, // "0g" is skipped
        {"zz", "(null)"},   // no valid pair leaves an empty stream
    };
    for (const Case& c : cases) {
        CStream stream(0);
        stream.FromHex(c.text);
        // FromHex leaves the position at 0, where ToHex gives null, so the position is moved to
        // the end first. For "zz" the end is 0 as well, hence "(null)".
        stream.Seek(0, 2);
        EXPECT_EQ(StreamHexOf(stream), c.bytes) << c.text;
    }
}

// An empty text leaves block and position as they were, unlike "zz" above, which has characters
// but no valid pair and empties the stream.
TEST(Stream, FromHexEmptyChangesNothing) {
    CStream stream(0);
    stream.WriteInt32(7);
    stream.FromHex("");
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(stream.GetPosition(), 4);
}

TEST(Stream, TypedRoundTrip) {
    CStream stream(0);
    stream.WriteInt32(-123456);
    stream.WriteInt64(-0x123456789ABLL);
    stream.WriteDouble(0.1);
    stream.WriteString("hello");
    stream.WriteString(nullptr);
    stream.WriteString("");
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadInt32(), -123456);
    EXPECT_EQ(stream.ReadInt64(), -0x123456789ABLL);
    EXPECT_EQ(stream.ReadDouble(), 0.1);
    char* text = stream.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "hello");
    MEM_FREE(text);
    EXPECT_EQ(stream.ReadString(), nullptr) << "null text";
    EXPECT_EQ(stream.ReadString(), nullptr) << "empty text is stored as length 0 too";
}

// The double 1.0 is 0x3FF0000000000000, so its bytes end in F03F. A string is its length and its
// characters, with no terminating zero stored.
TEST(Stream, LittleEndianLayout) {
    CStream stream(0);
    stream.WriteDouble(1.0);
    stream.WriteString("ab");
    EXPECT_EQ(StreamHexOf(stream), "000000000000F03F020000006162");
}

TEST(Stream, NullStringIsOnlyTheLength) {
    CStream stream(0);
    stream.WriteString(nullptr);
    EXPECT_EQ(StreamHexOf(stream), "00000000");
}

// A failed read returns the same 0 as a stored zero; the unmoved position is what tells them
// apart.
TEST(Stream, ShortTypedReadsGiveZeroWithoutMoving) {
    CStream stream(0);
    stream.FromHex("010203");
    EXPECT_EQ(stream.ReadInt32(), 0);
    EXPECT_EQ(stream.ReadInt64(), 0);
    EXPECT_EQ(stream.ReadDouble(), 0.0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.ReadString(), nullptr) << "fewer than 4 bytes for the length";
}

TEST(Stream, StringLengthPastTheEndReadsWhatIsThere) {
    CStream stream(0);
    stream.FromHex("FFFFFF7F414243"); // length 0x7FFFFFFF, then "ABC"
    // The claimed length is cut to the three bytes that remain, and the returned block is still
    // terminated. The caller frees it.
    char* text = stream.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ABC");
    MEM_FREE(text);
    stream.FromHex("FFFFFFFF4142"); // negative length
    EXPECT_EQ(stream.ReadString(), nullptr);
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end. In the block of
// 16, -4 from the end is 12, and -2 from there is 10.
TEST(Stream, SeekOrigins) {
    CStream stream(16);
    EXPECT_EQ(stream.Seek(-4, 2), 12);
    EXPECT_EQ(stream.Seek(5, 7), 12) << "unknown origin changes nothing";
    EXPECT_EQ(stream.Seek(-2, 1), 10);
    EXPECT_EQ(stream.Seek(3, 0), 3);
}

TEST(Stream, PositionsOutsideTheBlockNeverTouchMemory) {
    CStream stream(0);
    stream.FromHex("0102030405");
    uint8_t bytes[8] = {};
    stream.Seek(-3, 1); // below 0
    EXPECT_EQ(stream.ReadBytes(bytes, 2), 0);
    EXPECT_EQ(stream.ReadInt32(), 0);
    EXPECT_EQ(stream.WriteBytes(bytes, 2), 0);
    // This seek counts from the start, so the negative position left by the earlier one has no
    // part in it. As an unsigned 32-bit value, -1 is 4294967295.
    stream.Seek(-1, 0); // taken unsigned: far past the end
    EXPECT_EQ(stream.ReadBytes(bytes, 2), 0);
    EXPECT_EQ(stream.WriteBytes(bytes, 2), 0) << "cannot grow to 4 GiB";
    EXPECT_EQ(stream.GetSize(), 5);
}

TEST(Stream, ReadBytesCopiesWhatRemains) {
    CStream stream(0);
    stream.FromHex("00010203040506070809");
    uint8_t bytes[100];
    EXPECT_EQ(stream.ReadBytes(bytes, 100), 10);
    EXPECT_EQ(stream.GetPosition(), 10);
    EXPECT_EQ(bytes[9], 9);
    EXPECT_EQ(stream.ReadBytes(bytes, 100), 0);
    EXPECT_EQ(stream.ReadBytes(nullptr, 1), 0);
}

TEST(Stream, WriteBytesRejects) {
    CStream stream(0);
    uint8_t byte = 1;
    EXPECT_EQ(stream.WriteBytes(nullptr, 1), 0);
    EXPECT_EQ(stream.WriteBytes(&byte, 0), 0);
    EXPECT_EQ(stream.WriteBytes(&byte, -1), 0);
    EXPECT_EQ(stream.GetSize(), 0);
}

// The bytes are taken from the source's current position, which moves on by the number taken. The
// last argument chooses between a copy and a view that points into the source's block. The new
// stream ends up positioned after its content, so ToHex shows all of it.
TEST(Stream, InitFromStreamCopyAndView) {
    CStream source(0);
    source.FromHex("0102030405060708");
    source.SetPosition(2);

    CStream copy(0);
    EXPECT_EQ(copy.InitFromStream(&source, 3, false), 3);
    EXPECT_EQ(source.GetPosition(), 5);
    EXPECT_EQ(StreamHexOf(copy), "030405");

    CStream view(0);
    EXPECT_EQ(view.InitFromStream(&source, 100, true), 3) << "cut to what the source has left";
    EXPECT_TRUE(view.IsView());
    EXPECT_EQ(view.GetBuffer(), source.GetBuffer() + 5);
    EXPECT_EQ(StreamHexOf(view), "060708");
    EXPECT_EQ(source.GetPosition(), 8);

    CStream whole(0);
    source.SetPosition(6);
    // A count of 0 asks for the whole source. It starts at the first byte despite the position 6,
    // and leaves the source at its end.
    EXPECT_EQ(whole.InitFromStream(&source, 0, false), 8);
    EXPECT_EQ(source.GetPosition(), 8);
    EXPECT_EQ(StreamHexOf(whole), "0102030405060708");
}

TEST(Stream, ViewIsNotFreedAndCannotGrow) {
    CStream source(0);
    source.FromHex("0102");
    CStream* view = new CStream(0);
    view->InitFromStream(&source, 2, true);
    // InitFromStream leaves the view at its end, where any write would have to grow it. Going back
    // to 0 makes room for the one-byte write.
    view->SetPosition(0);
    uint8_t bytes[4] = {9, 9, 9, 9};
    EXPECT_EQ(view->WriteBytes(bytes, 1), 1) << "writing inside a view is allowed";
    // Four bytes at position 1 would need a size of 5, and the view has 2. The write is refused as
    // a whole, not cut short.
    EXPECT_EQ(view->WriteBytes(bytes, 4), 0) << "growing would take memory it does not own";
    CStream::Delete(view);
    // The block is still there after the view is deleted, and it holds the 9 written through the
    // view. The source has to outlive its views.
    EXPECT_EQ(source.GetBuffer()[0], 9);
    CStream::Delete(nullptr);
}

namespace {
// The functions of the fake file table are lambdas without captures, so the file contents have to
// be reachable as globals.
std::map<std::string, std::string> g_streamByteSaveFiles;
std::map<std::string, std::string> g_streamByteBundleFiles;

// Empty content asks for a one-byte block instead of a zero-byte one, while the size still says 0.
void* StreamCopyToBlock(const std::string& bytes, int* size) {
    *size = static_cast<int>(bytes.size());
    void* block = MEM_ALLOC(bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The entries are matched to the members by position: save area test and read, bundle test and
// read, then write. The reads use operator[], which would add an empty file under an unknown name,
// so the existence test has to come first.
const DsFileAccess kStreamFakeFiles = {
    [](const char* name) { return g_streamByteSaveFiles.count(name) > 0; },
    [](const char* name, int* size) { return StreamCopyToBlock(g_streamByteSaveFiles[name], size); },
    [](const char* name) { return g_streamByteBundleFiles.count(name) > 0; },
    [](const char* name, int* size) { return StreamCopyToBlock(g_streamByteBundleFiles[name], size); },
    [](const char* name, const void* bytes, int length) {
        g_streamByteSaveFiles[name] = std::string(static_cast<const char*>(bytes), length);
        return true;
    },
};
} // namespace

TEST(Stream, LoadFilePrefersSaveAreaAndSkips) {
    g_streamByteSaveFiles = {{"both.bin", "SAVEDATA"}};
    g_streamByteBundleFiles = {{"both.bin", "BUNDLE"}, {"game.bin", "GAMEFILE"}};
    // The current hooks are copied and just the file table is changed, so the other hooks stay as
    // they are.
    DsHooks ds = Ds_Hooks();
    ds.files = &kStreamFakeFiles;
    Ds_SetHooks(ds);
    struct Case {
        const char* name;
        int skip;
        std::string content;
    };
    const Case cases[] = {
        {"both.bin", 0, "SAVEDATA"}, {"both.bin", 4, "DATA"}, {"game.bin", 0, "GAMEFILE"},
        {"game.bin", 8, ""},         {"game.bin", 99, ""},    {"missing.bin", 0, ""},
    };
    for (const Case& c : cases) {
        CStream stream(0);
        // The stream starts with two bytes, so the size check also shows that a missing file, or a
        // skip at or past the end, empties it and does not leave the old bytes.
        stream.FromHex("FFFF");
        stream.LoadFile(c.name, c.skip);
        ASSERT_EQ(stream.GetSize(), static_cast<int>(c.content.size())) << c.name << c.skip;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.GetBuffer()), c.content.size()), c.content);
    }
    // The hooks are global, so the fake table is taken out again before other tests run.
    ds = Ds_Hooks();
    ds.files = nullptr;
    Ds_SetHooks(ds);
}

TEST(Stream, SubstitutionTablesAreInversePermutations) {
    // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
    // minus sign applies.
    for (int seed : {0, 1, 249, 250, 123456, -5, -1000000, 2147483647, -2147483647 - 1}) {
        CStream_BuildSubstitution(seed);
        const uint8_t* forward = CStream_SubstitutionForward();
        const uint8_t* inverse = CStream_SubstitutionInverse();
        EXPECT_EQ(forward[0], 0);
        EXPECT_EQ(inverse[0], 0);
        // If the inverse gives back each of the 256 values, no two of them share a forward entry,
        // so both tables are permutations.
        for (int i = 0; i < 256; ++i) ASSERT_EQ(inverse[forward[i]], i) << seed;
    }
}

TEST(Stream, SubstituteMapsThroughInverseWithinRange) {
    CStream_BuildSubstitution(1234);
    uint8_t forward[256];
    // The expected bytes come from a private copy, so they do not depend on what Substitute does
    // to the global tables.
    std::memcpy(forward, CStream_SubstitutionForward(), 256);
    CStream stream(0);
    stream.FromHex("0102030405");
    uint8_t* data = stream.GetBuffer();
    // Stores the encoded forms of 1 to 5. Start 1 and length 3 then decode indexes 1 to 3 into 2,
    // 3 and 4, while the bytes on either side keep their encoded form.
    for (int i = 0; i < 5; ++i) data[i] = forward[i + 1];
    stream.Substitute(1234, 1, 3);
    EXPECT_EQ(data[0], forward[1]) << "before the start";
    EXPECT_EQ(data[1], 2);
    EXPECT_EQ(data[2], 3);
    EXPECT_EQ(data[3], 4);
    EXPECT_EQ(data[4], forward[5]) << "after the range";
    stream.Substitute(1234, 4, 0);
    EXPECT_EQ(data[4], 5) << "length 0 runs to the end";
    stream.Substitute(1234, 3, 1000); // a range past the end is cut
}
