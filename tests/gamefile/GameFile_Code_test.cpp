// The code chunk's bytecode as the loader hands it on: code of the older numbering (bytecode
// version 14 and older) is converted to the runner's numbering in place, once; newer code is
// left as it is.
#include "gamefile/GameFile_Bytecode.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kProgram = R"(
    push.d 4.5
    push.e 2
    set.i.d gt
    bt yes
    exit.i
yes:
    push.d 1
    conv.d.v
    ret.v
)";

std::vector<uint8_t> CodeOf(const LoadedGame& game, size_t entry) {
    const CodeEntry& code = game.data.code[entry];
    return std::vector<uint8_t>(game.image.begin() + code.bytecode, game.image.begin() + code.bytecode + code.length);
}

} // namespace

TEST(GameFileCode, OlderNumberingIsConvertedWhenTheFileLoads) {
    gamefile::BytecodeSymbols old;
    old.oldNumbering = true;
    const std::vector<uint8_t> runner = gamefile::Assemble(kProgram).bytes;
    for (uint8_t version : {uint8_t{13}, uint8_t{14}, uint8_t{15}, uint8_t{16}}) {
        SCOPED_TRACE(static_cast<int>(version));
        const bool oldFormat = version <= 14;
        gamefile::Writer writer;
        writer.Header({.version = version});
        const std::vector<uint8_t> written =
            gamefile::Assemble(kProgram, oldFormat ? old : gamefile::BytecodeSymbols{}).bytes;
        writer.Code({{.name = "first", .bytecode = written}, {.name = "second", .bytecode = written}});
        LoadedGame game(writer.Build());
        ConsoleCapture console;
        ASSERT_TRUE(game.Load()) << game.data.error;
        EXPECT_EQ(CodeOf(game, 0), runner);
        EXPECT_EQ(CodeOf(game, 1), runner);
    }
}
