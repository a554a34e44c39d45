// Truncated and corrupt game files: every offset, count and length is checked, and the load
// ends with a message naming the chunk instead of reading past the image.
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using gamefile::Writer;

// A file that reaches every reader of the walker.
struct FullGame {
    // Kept after Build, because the cases ask it where each section ended up in the image.
    Writer writer;
    // The writer's handles for its sections, to be passed to BodyOffset or ChunkOffset; they
    // aren't offsets themselves.
    int header, options, code, variables, functions, pages, entries, strings;
    std::vector<uint8_t> bytes;

    FullGame() {
        header = writer.Header({.version = 16, .major = 2, .room_order = {0, 1, 2}});
        options = writer.Options({.constants = {{"A", "1"}, {"B", "2"}}});
        // The uses declared below point into this bytecode: hp at byte 0 and f at byte 8, so both
        // chain readers have a real use to visit.
        code = writer.Code(
            {{.name = "main", .bytecode = Bytecode({0xC0050000, 0xA0000000, 0xD9020000, 0, 0x9D000000, 0})}});
        variables = writer.Variables({.globals = 1, .variables = {{.name = "hp", .uses = {{0, 0}}}}});
        functions = writer.Functions({.functions = {{.name = "f", .uses = {{0, 8}}}}});
        entries = writer.PageEntries({{.page = 0}});
        pages = writer.TexturePages({{.png = gamefile::FakePng(2, 2)}});
        strings = writer.Strings();
        bytes = writer.Build();
    }
    // Gives where the chunk's data starts. ChunkOffset instead gives the start of the chunk
    // itself, whose length field is 4 bytes in.
    uint32_t Body(int section) const { return writer.BodyOffset(section); }
};

struct CorruptCase {
    const char* what;
    const char* chunk; // the chunk the message must name
    // Edits the built bytes in place without changing their size, so the writer's offsets stay
    // right.
    std::function<void(FullGame&)> corrupt;
};

// The baseline for the cases below: without it they could pass because the file was already
// broken.
TEST(GameFileCorrupt, TheUncorruptedFileLoads) {
    FullGame game;
    LoadedGame loaded(game.bytes);
    ConsoleCapture console;
    ASSERT_TRUE(loaded.Load()) << loaded.data.error;
    EXPECT_EQ(console.error.text, "");
}

TEST(GameFileCorrupt, BadOffsetsCountsAndLengthsNameTheirChunk) {
    // Far past the end of this small image, yet still positive as a signed 32-bit number. It is 15
    // below the largest one, so a check that adds a length to it could overflow.
    const uint32_t far = 0x7FFFFFF0;
    // Offsets stored in the file count from the start of the image. To damage a record, a case
    // therefore reads its offset from the chunk with ImageU32 and writes relative to that. For the
    // bytecode length, the first record's offset stands 4 bytes into the CODE body, after the
    // count, and the length is 4 bytes into that record.
    const CorruptCase cases[] = {
        {"chunk length past the end", "OPTN",
         [](FullGame& g) { SetImageU32(g.bytes, g.writer.ChunkOffset(g.options) + 4, 100000); }},
        {"room order count", "GEN8", [](FullGame& g) { SetImageU32(g.bytes, g.Body(g.header) + 4 * 32, 1000); }},
        {"game name outside", "GEN8", [far](FullGame& g) { SetImageU32(g.bytes, g.Body(g.header) + 40, far); }},
        {"constant count", "OPTN", [](FullGame& g) { SetImageU32(g.bytes, g.Body(g.options) + 60, 0x40000000); }},
        {"constant text outside", "OPTN", [far](FullGame& g) { SetImageU32(g.bytes, g.Body(g.options) + 64, far); }},
        {"code count", "CODE", [](FullGame& g) { SetImageU32(g.bytes, g.Body(g.code), 0xFFFFFFFF); }},
        {"code record outside", "CODE", [far](FullGame& g) { SetImageU32(g.bytes, g.Body(g.code) + 4, far); }},
        {"bytecode length", "CODE",
         [](FullGame& g) { SetImageU32(g.bytes, ImageU32(g.bytes, g.Body(g.code) + 4) + 4, 0x10000000); }},
        {"bytecode before the image", "CODE",
         [](FullGame& g) { SetImageU32(g.bytes, ImageU32(g.bytes, g.Body(g.code) + 4) + 12, 0x80000000); }},
        {"variable name outside", "VARI", [far](FullGame& g) { SetImageU32(g.bytes, g.Body(g.variables) + 12, far); }},
        {"variable chain outside", "VARI", [far](FullGame& g) { SetImageU32(g.bytes, g.Body(g.variables) + 28, far); }},
        {"variable chain count", "VARI",
         [](FullGame& g) { SetImageU32(g.bytes, g.Body(g.variables) + 24, 0x7FFFFFFF); }},
        {"variable chain that loops", "VARI",
         [](FullGame& g) {
             // Both edits are needed: hp has a single use, so the count must be 2 before the
             // reader has a reason to follow the link that the second edit changes.
             SetImageU32(g.bytes, g.Body(g.variables) + 24, 2);
             SetImageU32(g.bytes, g.writer.BytecodeOffset(0) + 4, 0xA0000000);
         }},
        {"function count", "FUNC", [](FullGame& g) { SetImageU32(g.bytes, g.Body(g.functions), 1000); }},
        {"function chain outside", "FUNC", [far](FullGame& g) { SetImageU32(g.bytes, g.Body(g.functions) + 12, far); }},
        {"strings count", "STRG", [](FullGame& g) { SetImageU32(g.bytes, g.Body(g.strings), 0x20000000); }},
        {"string length", "STRG",
         [](FullGame& g) { SetImageU32(g.bytes, ImageU32(g.bytes, g.Body(g.strings) + 4), 0xFFFFFFF0); }},
        {"page entry outside", "TPAG",
         [](FullGame& g) { SetImageU32(g.bytes, g.Body(g.entries) + 4, static_cast<uint32_t>(g.bytes.size()) - 10); }},
        {"texture data outside", "TXTR",
         [far](FullGame& g) { SetImageU32(g.bytes, ImageU32(g.bytes, g.Body(g.pages) + 4) + 8, far); }},
        {"texture record outside", "TXTR", [far](FullGame& g) { SetImageU32(g.bytes, g.Body(g.pages) + 4, far); }},
    };
    for (const CorruptCase& c : cases) {
        // Built anew for each case, so that one case's damage doesn't carry over to the next.
        FullGame game;
        c.corrupt(game);
        LoadedGame loaded(game.bytes);
        ConsoleCapture console;
        EXPECT_FALSE(loaded.Load()) << c.what;
        // Searching backwards from position 0 can match just at the start, so this checks that the
        // error begins with, say, "CODE chunk: ".
        EXPECT_EQ(loaded.data.error.rfind(std::string(c.chunk) + " chunk: ", 0), 0u)
            << c.what << ": " << loaded.data.error;
        EXPECT_NE(console.error.text.find(std::string("Game file error in chunk ") + c.chunk + ": "), std::string::npos)
            << c.what << ": " << console.error.text;
    }
}

TEST(GameFileCorrupt, LengthFieldThatDoesNotMatchLoadsNothingAndFails) {
    for (int delta : {-1, 1, 1000}) {
        FullGame game;
        // The field counts what follows the 8 bytes of tag and length: a 1000-byte file holds 992,
        // and the three deltas make it 991, 993 and 1992. The -1 wraps as an unsigned number, but
        // the sum still comes out one lower.
        SetImageU32(game.bytes, 4, static_cast<uint32_t>(game.bytes.size() - 8 + delta));
        LoadedGame loaded(game.bytes);
        ConsoleCapture console;
        EXPECT_FALSE(loaded.Load());
        // The header chunk itself is intact, so this shows that the length is checked before the
        // chunks are read.
        EXPECT_FALSE(loaded.data.has_header) << "no chunk is read";
        EXPECT_TRUE(loaded.data.strings.empty());
        EXPECT_NE(console.error.text.find("chunk FORM"), std::string::npos) << console.error.text;
    }
}

TEST(GameFileCorrupt, NotAGameFile) {
    // Nothing at all, a cut tag, a tag with an incomplete length, and a full 8 bytes with the
    // wrong tag.
    const std::vector<std::vector<uint8_t>> files = {
        {}, {'F', 'O', 'R'}, {'F', 'O', 'R', 'M', 0, 0, 0}, {'R', 'I', 'F', 'F', 0, 0, 0, 0}};
    for (const auto& bytes : files) {
        LoadedGame loaded(bytes);
        ConsoleCapture console;
        EXPECT_FALSE(loaded.Load()) << bytes.size();
        EXPECT_FALSE(loaded.data.error.empty());
    }
    LoadedGame empty_form(std::vector<uint8_t>{'F', 'O', 'R', 'M', 0, 0, 0, 0});
    ConsoleCapture console;
    EXPECT_TRUE(empty_form.Load()) << "a container without chunks is well formed";
}

// Cutting the file anywhere (with its length field made to match) either still loads or fails
// with a message; nothing is read past the cut.
TEST(GameFileCorrupt, EveryTruncationFailsCleanly) {
    FullGame game;
    // Starts at 8, the size of the tag and length; shorter input is covered by the test above.
    for (size_t size = 8; size < game.bytes.size(); ++size) {
        std::vector<uint8_t> cut(game.bytes.begin(), game.bytes.begin() + static_cast<long>(size));
        // Without this, each cut would be turned away for its length and the chunk readers would
        // not be tried.
        SetImageU32(cut, 4, static_cast<uint32_t>(size - 8));
        // Asks for no spare capacity, so that a read past the cut leaves the allocation, where a
        // memory checker can notice it.
        cut.shrink_to_fit();
        LoadedGame loaded(std::move(cut));
        ConsoleCapture console;
        // A load that succeeds is accepted, since a cut can leave a well-formed file.
        if (!loaded.Load()) {
            EXPECT_FALSE(loaded.data.error.empty()) << size;
        }
    }
}

// Every single byte replaced by 0xFF and by 0x80: the load succeeds or ends with a message.
TEST(GameFileCorrupt, EveryByteFlipFailsCleanly) {
    FullGame game;
    for (size_t at = 8; at < game.bytes.size(); ++at) {
        // In the top byte of a little-endian word, either value sets the sign bit: 0x00000010
        // becomes 0xFF000010 or 0x80000010. In lower bytes they make wrong but smaller numbers.
        for (uint8_t value : {uint8_t{0xFF}, uint8_t{0x80}}) {
            std::vector<uint8_t> bytes = game.bytes;
            bytes[at] = value;
            LoadedGame loaded(std::move(bytes));
            ConsoleCapture console;
            if (!loaded.Load()) {
                EXPECT_FALSE(loaded.data.error.empty()) << at;
            }
        }
    }
}

} // namespace
