/*
 * Exercises the buffer calls that work on a range of bytes: hashing, base64, saving, loading and
 * compression. A test fills a buffer, passes an offset and a size that may be clamped or wrapped,
 * and compares the bytes, text or file that comes out. Size -1 stands for everything from the
 * offset to the end. Base64 and file access run through process-wide hooks, so small fakes are
 * installed for a test and taken out again before it ends; one left behind would change what later
 * tests see.
 */
#include "core/Memory_Manager.h"
#include "ds/Buffer_Object.h"
#include "ds/Ds_Hooks.h"
#include "ds/Stream_FileAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
std::vector<uint8_t> RegionBytes(const IBuffer& buffer) {
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Copies the bytes straight into the storage instead of writing them, so the position is not
// advanced. The caller owns the buffer and must delete it. Empty input skips the copy, since
// memcpy must not be given a null pointer even for zero bytes.
Buffer_Standard* BufferOf(int kind, const std::string& bytes) {
    auto* buffer = new Buffer_Standard(static_cast<int>(bytes.size()), kind, 1);
    if (!bytes.empty()) std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    return buffer;
}

const char kEmptySha1[] = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
const char kAbcSha1[] = "a9993e364706816aba3e25717850c26c9cd0d89d";
} // namespace

TEST(BufferRegion, Sha1OfRegions) {
    // A fixed buffer cuts the range to its bounds: offset 2 with size 50 on "xxabc" leaves "abc",
    // and offset -4 becomes 0 without shortening the size of 3. A wrap buffer takes offsets modulo
    // its size instead: "bca" from offset 2 visits indexes 2, 0, 1 and gives "abc", and offset -1
    // reduces to the same 2. The last case goes round a one-byte buffer a million times, which
    // hashes the well-known message of a million letters "a".
    const struct {
        const char* what;
        int kind;
        std::string bytes;
        int offset, size;
        const char* digest;
    } cases[] = {
        {"whole", eBuffer_Fixed, "abc", 0, -1, kAbcSha1},
        {"inner region", eBuffer_Fixed, "xabcx", 1, 3, kAbcSha1},
        {"size cut at the end", eBuffer_Fixed, "xxabc", 2, 50, kAbcSha1},
        {"offset clamped to the start", eBuffer_Fixed, "abc", -4, 3, kAbcSha1},
        {"across the end of a wrap buffer", eBuffer_Wrap, "bca", 2, 3, kAbcSha1},
        {"wrap offset reduced", eBuffer_Wrap, "bca", -1, 3, kAbcSha1},
        {"empty buffer", eBuffer_Fixed, "", 0, -1, kEmptySha1},
        {"empty range", eBuffer_Fixed, "abc", 1, 0, kEmptySha1},
        {"a wrap buffer hashed many times over", eBuffer_Wrap, "a", 0, 1000000,
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases) {
        Buffer_Standard* buffer = BufferOf(c.kind, c.bytes);
        BufferValueOut out;
        buffer->SHA1(out, c.offset, c.size);
        EXPECT_EQ(out.kind, BufferValueOut::Kind::String) << c.what;
        EXPECT_EQ(out.text, c.digest) << c.what;
        delete buffer;
    }
}

TEST(BufferRegion, RegionPiecesOfAnEmptyBuffer) {
    Buffer_Standard buffer;
    int calls = 0;
    // The callback captures nothing, so the counter reaches it through the untyped context
    // pointer. An empty buffer must return false without calling it even once.
    EXPECT_FALSE(buffer.ForEachRegionPiece(
        0, -1, [](void* count, const uint8_t*, int) { ++*static_cast<int*>(count); }, &calls));
    EXPECT_EQ(calls, 0);
}

namespace {
// Stands in for the runtime's base64 routines with the one fixture these tests use.
void FakeEncode(const uint8_t* bytes, int count, char* text) {
    // The length is tested first, so memcmp never reads past a shorter input. Other input encodes
    // to an empty text. The target needs room for five bytes, the four characters and the
    // terminator.
    const bool abc = count == 3 && std::memcmp(bytes, "ABC", 3) == 0;
    std::strcpy(text, abc ? "QUJD" : "");
}
// Leaves the output untouched for other texts or when fewer than three bytes fit.
void FakeDecode(const char* text, int capacity, uint8_t* bytes, bool) {
    if (std::strcmp(text, "QUJD") == 0 && capacity >= 3) std::memcpy(bytes, "ABC", 3);
}
const BufferCodecs kFakeCodecs = {FakeEncode, FakeDecode};
} // namespace

TEST(BufferRegion, Base64DecodeTakesDecodedBytesAndPadding) {
    Buffer_InstallCodecs(&kFakeCodecs);
    Buffer_Standard buffer;
    EXPECT_TRUE(buffer.Base64Decode("QUJD", 0, -1));
    // The buffer grows to seven bytes: the three decoded ones and four zeros after them.
    EXPECT_EQ(RegionBytes(buffer), (std::vector<uint8_t>{'A', 'B', 'C', 0, 0, 0, 0}));
    EXPECT_FALSE(buffer.Base64Decode(nullptr, 0, -1));

    Buffer_Standard into(4, eBuffer_Fixed, 1);
    // Just two bytes are free from offset 2, yet the fake decodes nothing unless offered three.
    // The expected A and B therefore show that the decoder is given more room than the region has,
    // and that the result is cut afterwards.
    EXPECT_TRUE(into.Base64Decode("QUJD", 2, 2));
    EXPECT_EQ(RegionBytes(into), (std::vector<uint8_t>{0, 0, 'A', 'B'}));

    BufferValueOut out;
    buffer.Base64Encode(out, 0, 3);
    EXPECT_EQ(out.text, "QUJD");
    Buffer_InstallCodecs(nullptr);
    // The 5 is a marker: it survives if encoding without a codec leaves the output value alone.
    out.SetNumber(5);
    buffer.Base64Encode(out, 0, 3);
    EXPECT_EQ(out.number, 5) << "without a codec nothing is produced";
    EXPECT_FALSE(buffer.Base64Decode("QUJD", 0, -1));
}

namespace {
std::map<std::string, std::string> g_saveFiles;
std::map<std::string, std::string> g_bundleFiles;

// The block comes from MEM_ALLOC and passes to the caller. An empty file reports size 0 but still
// gets a one-byte block, so the allocator is not asked for zero bytes.
void* CopyToBlock(const std::string& bytes, int* size) {
    *size = static_cast<int>(bytes.size());
    void* block = MEM_ALLOC(bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The entries are, in order, exists and read for the save area, exists and read for the game
// folder, and write to the save area. The reads index the map directly, which would add an empty
// file for an unknown name, so existence has to be asked first.
const DsFileAccess kFakeFiles = {
    [](const char* name) { return g_saveFiles.count(name) > 0; },
    [](const char* name, int* size) { return CopyToBlock(g_saveFiles[name], size); },
    [](const char* name) { return g_bundleFiles.count(name) > 0; },
    [](const char* name, int* size) { return CopyToBlock(g_bundleFiles[name], size); },
    [](const char* name, const void* bytes, int length) {
        // A question mark in the name makes the write fail, which gives the tests a save that is
        // refused.
        if (std::strchr(name, '?') != nullptr) return false;
        g_saveFiles[name] = std::string(static_cast<const char*>(bytes), length);
        return true;
    },
};

// Changes just the files entry and keeps the other hooks as they were. The destructor sets it to
// null rather than to an earlier value, so two of these scopes must not be nested.
struct FakeFilesScope {
    FakeFilesScope() {
        g_saveFiles.clear();
        g_bundleFiles.clear();
        DsHooks ds = Ds_Hooks();
        ds.files = &kFakeFiles;
        Ds_SetHooks(ds);
    }
    ~FakeFilesScope() {
        DsHooks ds = Ds_Hooks();
        ds.files = nullptr;
        Ds_SetHooks(ds);
    }
};
} // namespace

TEST(BufferRegion, SaveWritesTheClampedRegion) {
    FakeFilesScope files;
    Buffer_Standard* buffer = BufferOf(eBuffer_Fixed, "0123456789");
    EXPECT_TRUE(buffer->Save("all.bin", 0, -1));
    // Two bytes remain from offset 8 of 10, so the size of 5 is cut to 2 and "89" is written. A
    // size of 0 still counts as a successful save.
    EXPECT_TRUE(buffer->Save("part.bin", 8, 5));
    EXPECT_TRUE(buffer->Save("none.bin", 3, 0));
    EXPECT_FALSE(buffer->Save("bad?.bin", 0, -1));
    EXPECT_EQ(g_saveFiles["all.bin"], "0123456789");
    EXPECT_EQ(g_saveFiles["part.bin"], "89");
    EXPECT_EQ(g_saveFiles["none.bin"], "");
    delete buffer;
}

TEST(BufferRegion, LoadFromSaveAreaThenGameFolder) {
    FakeFilesScope files;
    g_saveFiles["both.bin"] = "save";
    g_bundleFiles["both.bin"] = "bundle";
    g_bundleFiles["game.bin"] = "game";
    g_bundleFiles["empty.bin"] = "";
    // The save area wins when both places hold the name. For "game.bin" with source offset 1,
    // count 2 and destination offset 3, the bytes "am" land at 3 and 4, and the gap before them is
    // zero, giving five bytes. An empty file loads successfully, unlike a missing one.
    const struct {
        const char* name;
        int sourceOffset, count, destinationOffset;
        bool loaded;
        std::string bytes;
    } cases[] = {
        {"both.bin", 0, -1, 0, true, "save"},
        {"game.bin", 0, -1, 0, true, "game"},
        {"game.bin", 1, 2, 3, true, std::string("\0\0\0am", 5)},
        {"empty.bin", 0, -1, 0, true, ""},
        {"missing.bin", 0, -1, 0, false, ""},
        {"http://host/game.bin", 0, -1, 0, false, ""},
        {"https://host/game.bin", 0, -1, 0, false, ""},
    };
    for (const auto& c : cases) {
        Buffer_Standard buffer;
        EXPECT_EQ(buffer.Load(c.name, c.sourceOffset, c.count, c.destinationOffset), c.loaded) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), buffer.GetSize()), c.bytes) << c.name;
    }
    Buffer_Standard buffer;
    EXPECT_FALSE(buffer.Load(nullptr, 0, -1, 0));
}

TEST(BufferRegion, FilesFailWithoutAFileLayer) {
    Buffer_Standard* buffer = BufferOf(eBuffer_Fixed, "abc");
    EXPECT_FALSE(buffer->Save("a.bin", 0, -1));
    EXPECT_FALSE(buffer->Load("a.bin", 0, -1, 0));
    delete buffer;
}

TEST(BufferRegion, CompressionRoundTrip) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i % 17) + "\n";
    Buffer_Standard* original = BufferOf(eBuffer_Fixed, "xx" + text + "yy");
    // Offset 2 and the text's length leave out the "xx" and "yy" around it, so a range error would
    // show up in the unpacked text.
    IBuffer* packed = Buffer_Compress(original, 2, static_cast<int>(text.size()));
    ASSERT_NE(packed, nullptr);
    EXPECT_LT(packed->GetSize(), static_cast<int>(text.size()) / 4);
    EXPECT_EQ(packed->GetType(), eBuffer_Grow);
    IBuffer* unpacked = Buffer_Decompress(packed);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(unpacked->GetData()), unpacked->GetSize()), text);
    // The result starts at position 0, ready to be read without a seek.
    EXPECT_EQ(unpacked->GetPosition(), 0);
    delete unpacked;
    delete packed;
    delete original;
}

TEST(BufferRegion, DecompressRejectsBadData) {
    Buffer_Standard* original = BufferOf(eBuffer_Fixed, "some text to pack, some text to pack");
    IBuffer* packed = Buffer_Compress(original, 0, -1);
    ASSERT_NE(packed, nullptr);
    const std::string good(reinterpret_cast<char*>(packed->GetData()), packed->GetSize());
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55;
    // Bytes after the end of the stream are ignored, but a stream that stops early is refused.
    // Cutting five bytes removes the four-byte checksum that ends a zlib stream and one byte
    // before it.
    const struct {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"good", good, true},
        {"trailing bytes", good + "TRAILER", true},
        {"truncated", good.substr(0, good.size() - 5), false},
        {"one byte", good.substr(0, 1), false},
        {"corrupt", flipped, false},
        {"not zlib", "plain text, not compressed", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        Buffer_Standard* source = BufferOf(eBuffer_Fixed, c.bytes);
        IBuffer* unpacked = Buffer_Decompress(source);
        EXPECT_EQ(unpacked != nullptr, c.ok) << c.what;
        if (unpacked != nullptr) {
            EXPECT_EQ(RegionBytes(*unpacked), RegionBytes(*original)) << c.what;
        }
        delete unpacked;
        delete source;
    }
    EXPECT_EQ(Buffer_Compress(original, 3, 0), nullptr) << "an empty region";
    delete packed;
    delete original;
}
