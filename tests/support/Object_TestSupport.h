// Shared helpers of the object, room and timeline table tests: a writer-built game with a code
// chunk (so that handlers have code) loaded through both passes, and the tables freed after.
#pragma once

#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"
#include "world/Event_Lists.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Timeline_Table.h"

#include <memory>
#include <string>
#include <vector>

namespace object_test {

// `count` code entries, each a single word of bytecode.
inline std::vector<gamefile::CodeDef> CodeEntries(int count) {
    std::vector<gamefile::CodeDef> entries;
    for (int i = 0; i < count; ++i) {
        entries.push_back({.name = "code" + std::to_string(i), .bytecode = Bytecode({0})});
    }
    return entries;
}

// A game file with a header, `code_entries` code entries (none: no code chunk) and whatever
// `fill` adds; loaded through both passes with the consoles captured.
class TableGame {
public:
    template <typename Fill>
    explicit TableGame(Fill&& fill, int code_entries = 16, gamefile::HeaderDef header = {.version = 16}) {
        gamefile::Writer writer;
        writer.Header(header);
        if (code_entries > 0) writer.Code(CodeEntries(code_entries));
        fill(writer);
        game = std::make_unique<LoadedGame>(writer.Build());
        loaded = game->Load();
    }
    ~TableGame() {
        ObjectLists_Free();
        Object_Free();
        Room_FreeAll();
        TimeLine_Free();
    }
    TableGame(const TableGame&) = delete;
    TableGame& operator=(const TableGame&) = delete;

    const std::string& Error() const { return game->data.error; }

    ConsoleCapture console;
    std::unique_ptr<LoadedGame> game;
    bool loaded = false;
};

} // namespace object_test
