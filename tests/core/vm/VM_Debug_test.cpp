// Debug tables, source lines with "#line" markers, and the code dump.
#include "core/vm/VM_Buffer.h"
#include "core/vm/VM_Debug.h"
#include "core/vm/VM_Opcodes.h"

#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "gamefile/GameFile_Bytecode.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a debug table in its byte form: two 32-bit words per pair, lowest byte first. The pair
// {8, 20} becomes 08 00 00 00 14 00 00 00. The shifts make the result independent of the machine's
// own byte order.
std::vector<uint8_t> Pairs(std::initializer_list<std::pair<uint32_t, uint32_t>> pairs) {
    std::vector<uint8_t> bytes;
    for (auto [offset, position] : pairs) {
        for (uint32_t word : {offset, position})
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    return bytes;
}

} // namespace

TEST(VMDebug, TheLastPairAtOrBeforeTheOffsetIsFound) {
    // Offset 8 appears twice on purpose: the later pair, with position 21, has to win.
    const std::vector<uint8_t> bytes = Pairs({{0, 5}, {8, 20}, {8, 21}, {24, 40}});
    VMBuffer table(bytes.data(), static_cast<int32_t>(bytes.size()), 0, 0);
    struct Case {
        uint32_t offset;
        bool found;
        uint32_t position;
    };
    // An offset between two pairs belongs to the earlier one, so 4 gives position 5 and 23 gives
    // 21. Past the last pair, 100 still gives 40.
    const Case cases[] = {{0, true, 5}, {4, true, 5}, {8, true, 21}, {23, true, 21}, {100, true, 40}};
    for (const Case& c : cases) {
        DebugPair pair{};
        EXPECT_EQ(DebugInfo_FindEntry(&table, c.offset, &pair), c.found) << c.offset;
        EXPECT_EQ(pair.position, c.position) << c.offset;
    }
    DebugPair pair{};
    // Without a table the lookup fails instead of following the pointer.
    EXPECT_FALSE(DebugInfo_FindEntry(nullptr, 0, &pair));
    const std::vector<uint8_t> late = Pairs({{16, 3}});
    VMBuffer lateTable(late.data(), 8, 0, 0);
    // The only pair starts at 16, so nothing lies at or before 12 and the lookup must say so, not
    // fall back on the first pair.
    EXPECT_FALSE(DebugInfo_FindEntry(&lateTable, 12, &pair));
}

TEST(VMDebug, LineNumbersCountFromTheStartOrTheLastLineMarker) {
    const std::string plain = "a = 1;\nb = 2;\nc = 3;\n";
    const std::string marked = "one\ntwo\nthree\n#line x 40\nfive\nsix six\nseven";
    // Points at the last letter of the first "six", a position inside a line and not at its start.
    const size_t sixth = marked.find("six") + 2;
    struct Case {
        const std::string* text;
        uint32_t position;
        int32_t line;
    };
    const Case cases[] = {
        {&plain, 0, 1},
        {&plain, 7, 2}, // the first character of the second line
        {&plain, 6, 1}, // the newline itself still belongs to the first line
        {&plain, 15, 3},
        {&plain, 1000, 3}, // beyond the text: the last character
        {&marked, static_cast<uint32_t>(sixth), 41},
        {&marked, static_cast<uint32_t>(marked.find("five")), 40},
        {&marked, static_cast<uint32_t>(marked.find("three")), 3},
    };
    for (const Case& c : cases) {
        DebugPair pair{0, c.position};
        EXPECT_EQ(DebugInfo_GetLineNumber(&pair, c.text->c_str(), nullptr), c.line) << c.position;
    }
    DebugPair pair{0, static_cast<uint32_t>(sixth)};
    std::string file;
    DebugInfo_GetLineNumber(&pair, marked.c_str(), &file);
    // The name in the nearest marker above the position is handed out through the optional string;
    // the calls above pass null when they need only the number.
    EXPECT_EQ(file, "x");
    EXPECT_EQ(DebugInfo_GetLineNumber(nullptr, marked.c_str(), nullptr), -1);
    DebugPair empty{0, 3};
    // Empty text has no last character to fall back on, so the answer is -1, the same as for a
    // null pair.
    EXPECT_EQ(DebugInfo_GetLineNumber(&empty, "", nullptr), -1);
}

TEST(VMDebug, SourceLinesAreCutTo255BytesAtACharacterBoundary) {
    DebugPair second{0, 9};
    // "first" and its newline take positions 0 to 5, so 9 is inside the second line; the whole
    // line is returned, from its start and without the newline.
    EXPECT_EQ(DebugInfo_GetSourceLine(&second, "first\nsecond line\nthird"), "second line");
    DebugPair beyond{0, 999};
    EXPECT_EQ(DebugInfo_GetSourceLine(&beyond, "first\nlast"), "last");
    EXPECT_EQ(DebugInfo_GetSourceLine(nullptr, "text"), "<unknown source line>");
    // Positions count characters: "é" is one.
    DebugPair accented{0, 3};
    EXPECT_EQ(DebugInfo_GetSourceLine(&accented, "\xC3\xA9\nxy\nz"), "xy");
    // The line is built from two-byte characters only, up to 300 bytes. Because 255 is odd, a cut
    // at exactly 255 would split a character; an even length shows that the cut was moved back to
    // a whole one.
    std::string longLine = "\xC3\xA9";
    while (longLine.size() < 300) longLine += "\xC3\xA9";
    DebugPair start{0, 0};
    const std::string cut = DebugInfo_GetSourceLine(&start, longLine.c_str());
    EXPECT_LE(cut.size(), 255u);
    EXPECT_EQ(cut.size() % 2, 0u);
}

TEST(VMDebug, TheDumpShowsOffsetsBytesNamesAndOperands) {
    ConsoleCapture console;
    Function_Free();
    // A null routine is enough because the dump only needs the name: call.i 0 is printed as
    // show_debug_message by looking up index 0.
    ASSERT_TRUE(Function_Add("show_debug_message", nullptr, 1, 0));
    gamefile::Bytecode code = gamefile::Assemble(R"(
        push.d 2.5
        push.i 7
        push.b true
        call.i 0 1
        set.d.v eq
        bf end
    end:
        popz.v
    )");
    VMBuffer buffer(code.bytes.data(), static_cast<int32_t>(code.bytes.size()), 0, 0);
    VM_DumpCode("vtl_test", buffer, &console.debug);
    Function_Free();
    // Each row has the byte offset, the instruction's bytes in memory order, and the text. Offsets
    // grow by the instruction's size: push.d takes 12 bytes, so the next row is 0000000c. The
    // branch shows its target as a byte position: bf at 0x28 plus one word of 4 bytes is 0x2c.
    const std::string expected = "00000000 : 000000c00000000000000440 push.d    2.500000\n"
                                 "0000000c : 000002c007000000         push.i    7\n"
                                 "00000014 : 000004c001000000         push.b    true\n"
                                 "0000001c : 010002d900000000         call.i    show_debug_message\n"
                                 "00000024 : 00035015                 set.d.v   \n"
                                 "00000028 : 010000b8                 bf        0x0000002c\n"
                                 "0000002c : 0000059e                 popz.v    \n";
    EXPECT_EQ(console.debug.text, expected);
}
