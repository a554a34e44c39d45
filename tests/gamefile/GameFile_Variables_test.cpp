// The variable and function chunks and their occurrence chains through the bytecode.
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using gamefile::Writer;

// Two code entries; variable operands carry flag bits in their top nibble.
std::vector<gamefile::CodeDef> VariablesTwoEntries() {
    // Each use in the tests is the byte offset of an instruction word, and its operand is the word
    // after it. In "a" the instructions lie at 0, 8, 16 and 24, with operands at 4, 12, 20 and 28.
    // The 0xD9 words are the function calls, whose operands start as 0. Adding or removing a word
    // shifts the offsets used below.
    return {
        {.name = "a",
         .bytecode = Bytecode({0xC0050000, 0xA0000000, 0x45550000, 0xB0000000, 0xD9020000, 0, 0xC0050000, 0xC0000000})},
        {.name = "b", .bytecode = Bytecode({0xC0050000, 0xA0000000, 0xD9020000, 0, 0x9D000000})}};
}

// Versions above 14 use the new format. The suite runs one version from each side of that border.
struct ChainCase {
    uint8_t version;
};

class GameFileChains : public testing::TestWithParam<ChainCase> {};

TEST_P(GameFileChains, ParsedRecordsFollowTheirChainsAndPatchThem) {
    const uint8_t version = GetParam().version;
    Writer writer;
    writer.Header({.version = version});
    writer.Code(VariablesTwoEntries());
    // "hp" is used three times across the entries; "score" once.
    writer.Variables({.globals = 3,
                      .instances = 4,
                      .locals = 5,
                      .variables = {{.name = "hp", .scope = -6, .id = 7, .uses = {{0, 0}, {0, 8}, {1, 0}}},
                                    {.name = "score", .scope = -5, .id = 1, .uses = {{0, 24}}},
                                    {.name = "unused", .uses = {}}}});
    // These uses name the two 0xD9 instructions, at byte 16 of "a" and byte 8 of "b".
    writer.Functions({.functions = {{.name = "show", .uses = {{0, 16}, {1, 8}}}}, .local_tables = {1, 0, 0, 0}});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    const bool new_format = version > 14;

    ASSERT_EQ(game.data.variables.size(), 3u);
    const VariableRecord& hp = game.data.variables[0];
    EXPECT_STREQ(hp.name, "hp");
    EXPECT_EQ(hp.occurrences, 3u);
    // The first occurrence is the offset of the instruction word, not of the operand 4 bytes
    // later.
    EXPECT_EQ(hp.first, writer.BytecodeOffset(0));
    // Old-format records carry no scope or id, so both load as 0 although the definition sets
    // them.
    EXPECT_EQ(hp.scope, new_format ? -6 : 0);
    EXPECT_EQ(hp.id, new_format ? 7 : 0);
    if (new_format) {
        EXPECT_EQ(game.data.global_count, 3);
        EXPECT_EQ(game.data.instance_count, 4);
        EXPECT_EQ(game.data.local_count, 5);
        EXPECT_EQ(game.data.code_locals.length, 4u) << "the local tables after the records are kept";
    }
    ASSERT_EQ(game.data.functions.size(), 1u);
    EXPECT_STREQ(game.data.functions[0].name, "show");
    EXPECT_EQ(game.data.functions[0].first, writer.BytecodeOffset(0) + 16);

    // The walk has to come before the patching, because a patch overwrites the distances in the
    // operands with the id and the chain can't be followed afterwards. The last step here crosses
    // from the first code entry into the second.
    std::vector<uint32_t> sites;
    std::string error;
    ChainKind kind = new_format ? ChainKind::VariableNew : ChainKind::VariableOld;
    ASSERT_TRUE(OccurrenceChain_Walk(game.data.Image(), hp.first, hp.occurrences, kind, &sites, &error)) << error;
    EXPECT_EQ(sites, (std::vector<uint32_t>{writer.BytecodeOffset(0), writer.BytecodeOffset(0) + 8,
                                            writer.BytecodeOffset(1)}));

    // The lookups below use at(), which throws for a name not listed here, so a record added to
    // the writer calls needs an entry too. The function id uses the top four bits as well, to show
    // that a function operand is replaced whole.
    std::map<std::string, int32_t> ids = {{"hp", 0x0ABCDEF}, {"score", 12}, {"unused", 13}, {"show", 0x12345678}};
    ASSERT_TRUE(VARI_PatchChains(game.data, [&ids](const VariableRecord& r, int32_t* id) {
        *id = ids.at(r.name);
        return true;
    }));
    ASSERT_TRUE(FUNC_PatchChains(game.data, [&ids](const FunctionRecord& r, int32_t* id) {
        *id = ids.at(r.name);
        return true;
    }));
    const std::vector<uint8_t>& image = game.image;
    uint32_t a = writer.BytecodeOffset(0), b = writer.BytecodeOffset(1);
    EXPECT_EQ(ImageU32(image, b + 4), 0xA0ABCDEFu) << "top bits kept, id in the low 28 bits";
    EXPECT_EQ(ImageU32(image, a + 4), 0xA0ABCDEFu);
    // The operand began with 0xB, binary 1011. The new format keeps all four top bits, while the
    // old one keeps three, 101, and clears bit 28 with the id, which gives 0xA.
    EXPECT_EQ(ImageU32(image, a + 12), new_format ? 0xB0ABCDEFu : 0xA0ABCDEFu)
        << "bit 28 is a flag in the new format but part of the distance in the old";
    // The id 12 is 0xC in the low bits, under the kept flag nibble 0xC.
    EXPECT_EQ(ImageU32(image, a + 28), 0xC000000Cu) << "score";
    EXPECT_EQ(ImageU32(image, a + 20), 0x12345678u) << "a function operand becomes the id";
    EXPECT_EQ(ImageU32(image, b + 12), 0x12345678u);
    // Chains leave instruction words alone; an old-format file's words are converted to the
    // runner's numbering when it loads (its 0xD9 is the older numbering's bf).
    EXPECT_EQ(ImageU32(image, a + 16), new_format ? 0xD9020000u : 0xD8020000u) << "instruction words are left alone";
}

INSTANTIATE_TEST_SUITE_P(Formats, GameFileChains, testing::Values(ChainCase{14}, ChainCase{16}),
                         [](const testing::TestParamInfo<ChainCase>& info) {
                             // The version is promoted to int, so the suffix is the number, as in
                             // Version14, and not a character.
                             return "Version" + std::to_string(info.param.version);
                         });

TEST(GameFileChains, DistanceWidthDependsOnTheFormat) {
    // Bit 28 of the operand belongs to the distance in the old format and to the flags in the new.
    std::vector<uint8_t> bytes(64, 0);
    // Stored at byte 4, this is the operand of the instruction at 0. Read as 28 bits the distance
    // is 16, and as 29 bits it is 0x10000010, far beyond the 64 bytes.
    uint32_t operand = 0x10000000u | 16;
    std::memcpy(bytes.data() + 4, &operand, 4);
    // The image refers to the vector's memory, so the operand written further down is seen without
    // building a new one. The vector must not be resized while it is in use.
    GameImage image(bytes.data(), bytes.size());
    std::vector<uint32_t> sites;
    std::string error;
    EXPECT_FALSE(OccurrenceChain_Walk(image, 0, 2, ChainKind::VariableOld, &sites, &error))
        << "old format: a distance of 0x10000010 leaves the image";
    sites.clear();
    ASSERT_TRUE(OccurrenceChain_Walk(image, 0, 2, ChainKind::VariableNew, &sites, &error)) << error;
    EXPECT_EQ(sites, (std::vector<uint32_t>{0, 16}));
    sites.clear();
    uint32_t negative = 0x1FFFFFF8u; // -8 in 29 bits
    // Byte 20 is the operand of the instruction at 16. Distances are signed, so the chain steps
    // back from 16 to 8.
    std::memcpy(bytes.data() + 20, &negative, 4);
    ASSERT_TRUE(OccurrenceChain_Walk(image, 16, 2, ChainKind::VariableOld, &sites, &error)) << error;
    EXPECT_EQ(sites, (std::vector<uint32_t>{16, 8}));
}

TEST(GameFileChains, BadChainIsNotPatchedAtAll) {
    std::vector<uint8_t> bytes(32, 0);
    uint32_t operand = 8;
    // The chain runs from 0 to 8, and from there by 100 to 108, outside the 32 bytes. The first
    // two sites are good, so comparing with the saved copy shows that the whole chain is checked
    // before the first write.
    std::memcpy(bytes.data() + 4, &operand, 4);
    operand = 100; // second use points past the image
    std::memcpy(bytes.data() + 12, &operand, 4);
    std::vector<uint8_t> before = bytes;
    GameImage image(bytes.data(), bytes.size());
    std::string error;
    EXPECT_FALSE(OccurrenceChain_Patch(image, 0, 3, ChainKind::Function, 5, &error));
    EXPECT_EQ(bytes, before);
    EXPECT_NE(error.find("outside the image"), std::string::npos) << error;
}

TEST(GameFileChains, RefusedNameStopsThePatching) {
    Writer writer;
    writer.Header({});
    writer.Code(VariablesTwoEntries());
    writer.Variables({.variables = {{.name = "known", .uses = {{0, 0}}}, {.name = "missing", .uses = {{1, 0}}}}});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    std::vector<std::string> asked;
    // Returning false refuses the name, and that makes the whole call fail even though "known" was
    // accepted before it.
    EXPECT_FALSE(VARI_PatchChains(game.data, [&asked](const VariableRecord& r, int32_t* id) {
        asked.emplace_back(r.name);
        *id = 1;
        return std::string(r.name) != "missing";
    }));
    EXPECT_EQ(asked, (std::vector<std::string>{"known", "missing"}));
}

TEST(GameFileVariables, NewFormatInstanceCountZeroCountsAsTwo) {
    Writer writer;
    writer.Header({.version = 15});
    writer.Variables({.globals = 0, .instances = 0, .locals = 0});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    EXPECT_EQ(game.data.instance_count, 2);
    // The console reports the adjusted count, not the 0 stored in the file. The capture is made
    // before Load so that it receives this text.
    EXPECT_NE(console.startup.text.find("got 2 instance variables\n"), std::string::npos);
}

TEST(GameFileVariables, OldFormatTakesAsManyRecordsAsFit) {
    Writer writer;
    writer.Header({.version = 14});
    writer.Code(VariablesTwoEntries());
    // The strings are written here so that the variable chunk comes last. Bytes appended to the
    // file can then become part of it.
    writer.Strings();
    int variables = writer.Variables({.variables = {{.name = "a", .uses = {{0, 0}}}, {.name = "b", .uses = {{1, 0}}}}});
    std::vector<uint8_t> bytes = writer.Build();
    // Eight stray bytes at the end of the last chunk, too few for a third record.
    bytes.resize(bytes.size() + 8, 0xEE);
    // Both lengths that cover the new bytes must grow by 8: the one for the whole file at byte 4,
    // and the chunk's own, 4 bytes after its start. The old format stores no record count, so the
    // loader works it out from the chunk length and has to ignore the remainder.
    SetImageU32(bytes, 4, ImageU32(bytes, 4) + 8);
    SetImageU32(bytes, writer.ChunkOffset(variables) + 4, ImageU32(bytes, writer.ChunkOffset(variables) + 4) + 8);
    LoadedGame game(std::move(bytes));
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    ASSERT_EQ(game.data.variables.size(), 2u);
    EXPECT_STREQ(game.data.variables[1].name, "b");
    EXPECT_EQ(console.startup.text.find("got "), std::string::npos) << "the old format has no counts";
}

} // namespace
