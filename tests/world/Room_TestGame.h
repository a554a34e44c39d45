// What the writer-built room games of the drawing and layer tests share: the test code their
// events run (an action per code entry and a log of what ran), a 64 x 32 texture page of four
// 16 x 16 colour blocks (red, green, blue, yellow) on its top row over a grey checker, 16 x 16
// block sprites cut from it, and a game loaded with its first room started, then ended and freed.
#pragma once

#include "gamefile/GameFile_Writer.h"
#include "gamefile/Gamefile_Hooks.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "load/Game_Load.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Main.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"
#include "support/Object_TestSupport.h"
#include "world/Event_Dispatch.h"
#include "world/Event_Lists.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Timeline_Table.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace room_test {

// The test's action for a code entry, run when an event runs that entry.
inline std::map<int32_t, std::function<void(CInstance*)>>& Actions() {
    static std::map<int32_t, std::function<void(CInstance*)>> actions;
    return actions;
}
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// What a game's event code runner does for one of its code entries: logs the line, then runs
// the entry's action.
inline bool LogAndAct(int32_t code, CInstance* self, std::string line) {
    Log().push_back(std::move(line));
    auto action = Actions().find(code);
    if (action != Actions().end()) action->second(self);
    return true;
}

// The page's pixels; with corner marks, a white 4 x 4 mark in each block's top-left corner shows
// how a tile is turned.
inline std::vector<uint32_t> PagePixels(bool cornerMarks) {
    constexpr uint32_t blocks[4] = {0xFFE02020u, 0xFF20C020u, 0xFF2040E0u, 0xFFE0E020u};
    std::vector<uint32_t> pixels(64 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint32_t colour = blocks[x / 16];
            if (cornerMarks && y < 4 && (x % 16) < 4) colour = 0xFFFFFFFFu;
            if (y >= 16) colour = ((x / 8 + y / 8) % 2) != 0 ? 0xFF909090u : 0xFF606060u;
            pixels[size_t(y * 64 + x)] = colour;
        }
    }
    return pixels;
}

// An untrimmed page entry of page 0.
inline gamefile::PageEntryDef PageEntry(int16_t x, int16_t y, int16_t w, int16_t h) {
    return gamefile::PageEntryDef{.x = x,
                                  .y = y,
                                  .width = w,
                                  .height = h,
                                  .target_width = w,
                                  .target_height = h,
                                  .full_width = w,
                                  .full_height = h,
                                  .page = 0};
}

// A 16 x 16 sprite of the page entries given, its origin at (origin, origin).
inline gamefile::SpriteDef BlockSprite(const char* name, std::vector<int> entries, int origin) {
    gamefile::SpriteDef sprite;
    sprite.name = name;
    sprite.width = 16;
    sprite.height = 16;
    sprite.bbox_right = 15;
    sprite.bbox_bottom = 15;
    sprite.origin_x = origin;
    sprite.origin_y = origin;
    sprite.entries = std::move(entries);
    return sprite;
}

// The chunks every such game begins with: the header, the options (default ones unless given),
// one code entry for each name, and the block page.
template <size_t N>
void WriteGameStart(gamefile::Writer& writer, const gamefile::HeaderDef& header, const char* const (&codeNames)[N],
                    bool cornerMarks, const gamefile::OptionsDef& options = {}) {
    writer.Header(header);
    writer.Options(options);
    std::vector<gamefile::CodeDef> code = object_test::CodeEntries(int(N));
    for (size_t i = 0; i < N; ++i) code[i].name = codeNames[i];
    writer.Code(code);
    writer.TexturePages({{.png = gamefile::RawTexturePage(64, 32, PagePixels(cornerMarks))}});
}

// A built game loaded (textures on the current device) with its first room started, and ended
// and freed again by Stop.
class RunningGame {
public:
    explicit RunningGame(std::vector<uint8_t> bytes) : image(std::move(bytes)) {}
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    // Loads the game with `runner` as the event code runner and starts its first room.
    // `loaded` runs once the image is read, before the load's second pass; `reset` once the run
    // is reset, before the room starts. False when the game does not load.
    bool Start(EventCodeRunner runner, const std::function<void(GameData&)>& loaded = {},
               const std::function<void()>& reset = {}) {
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = nullptr;
        Gamefile_SetHooks(hooks);
        if (!Code_Load(data, image.data(), image.size())) return false;
        if (loaded) loaded(data);
        if (!LoadGameData(data)) return false;
        saved_runner = World_Hooks().events.codeRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, runner);
        Log().clear();
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::step, {});
        if (reset) reset();
        Run_Start();
        return true;
    }

    // Ends the run and frees the game's tables, textures and data, whether or not it started;
    // `ended` runs once the run is reset, before the tables go.
    void Stop(const std::function<void()>& ended = {}) {
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Reset();
        if (ended) ended();
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, saved_runner);
        Actions().clear();
        Log().clear();
        ObjectLists_Free();
        Object_Free();
        Room_FreeAll();
        TimeLine_Free();
        GR_Batch_Flush();
        Sprite_Shutdown();
        Background_Shutdown();
        GR_PageEntry_ClearTable();
        GR_Surface_FreeAll();
        GR_Texture_FreeAll();
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = nullptr;
        Gamefile_SetHooks(hooks);
        GameData_Free(data);
    }

    ConsoleCapture console;
    std::vector<uint8_t> image;
    GameData data;
    EventCodeRunner saved_runner = nullptr;
};

} // namespace room_test
