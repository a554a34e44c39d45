#include "load/Game_Load.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "gamefile/Gamefile_Hooks.h"
#include "gfx/GR_TPage.h"
#include "load/Chunk_Walker.h"
#include "load/Game_PageDecode.h"
#include "load/Game_Prepare.h"
#include "load/Game_Resolve.h"
#include "load/Game_ResourceObject.h"
#include "load/Load_Hooks.h"
#include "platform/File_System.h"
#include "platform/Game_OptionsIni.h"
#include "platform/Main_Settings.h"
#include "resources/Sprite_Main.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Reads a whole file into a memory-manager block. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& name, uint8_t** out, size_t* size) {
    FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long length = ok ? std::ftell(file) : -1;
    ok = ok && length > 0 && std::fseek(file, 0, SEEK_SET) == 0;
    uint8_t* block = nullptr;
    if (ok) {
        block = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(length)));
        ok = block != nullptr && std::fread(block, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    }
    std::fclose(file);
    if (!ok) {
        MEM_FREE(block);
        return false;
    }
    *out = block;
    *size = static_cast<size_t>(length);
    return true;
}

bool FileExists(const std::string& name) {
    return !name.empty() && access(name.c_str(), R_OK) == 0;
}

} // namespace

bool RunnerLoadGame(GameData& data, const GameLoadSettings& settings) {
    g_StartupConsole->Output("RunnerLoadGame: %s\n", settings.game_file_name.c_str());
    data.in_a_window = settings.in_a_window;
    data.link = static_cast<CodeLinkRecord*>(MEM_ALLOC_CLEAR(sizeof(CodeLinkRecord)));
    if (Load_Hooks().gameCodeFillLink != nullptr) Load_Hooks().gameCodeFillLink(data.link);
    const bool embedded = data.link->image != nullptr && data.link->image_size > 0;

    if (embedded) {
        data.file_name = File_ExecutablePath();
    } else if (!settings.game_file_name.empty()) {
        data.file_name = settings.game_file_name;
    } else {
        // No file and no open-file dialog on this platform.
        g_ErrorConsole->Output("Unable to find game!!: %s\n", "");
        return false;
    }
    if (!embedded) g_StartupConsole->Output("RunnerLoadGame() - %s\n", data.file_name.c_str());

    Options_LoadBeside(data.file_name, Main_Settings());

    std::string debug_name = Game_DebugFileName(data.file_name);
    if (FileExists(debug_name)) {
        uint8_t* debug_image;
        size_t debug_size;
        if (ReadWholeFile(debug_name, &debug_image, &debug_size)) DebugFile_Load(data, debug_image, debug_size);
    }

    g_StartupConsole->Output("Reading File %s\n", data.file_name.c_str());
    uint8_t* image = nullptr;
    size_t size = 0;
    if (embedded) {
        // The embedded image may lie in read-only memory; loaders patch the image in place.
        size = data.link->image_size;
        image = static_cast<uint8_t*>(MEM_ALLOC(size));
        std::memcpy(image, data.link->image, size);
    } else {
        // The allocation log names the game file's block.
        MemoryManager::PushContext("WAD file");
        const bool read = ReadWholeFile(data.file_name, &image, &size);
        MemoryManager::PopContext();
        if (read) {
            g_StartupConsole->Output("Loaded File %s(%d)\n", data.file_name.c_str(), static_cast<int>(size));
        } else {
            g_ErrorConsole->Output("FAILED to load File %s\n", data.file_name.c_str());
        }
    }
    if (image == nullptr) {
        g_ErrorConsole->Output("Unable to find game!!: %s\n", data.file_name.c_str());
        return false;
    }
    data.image = image;
    data.size = size;
    data.owns_image = true;
    if (size >= 4 && (std::memcmp(image, "FORM", 4) == 0 || std::memcmp(image, "MROF", 4) == 0)) {
        g_StartupConsole->Output("IFF wad found\n");
    }
    return true;
}

namespace {

// TXTR pages become textures of the texture table. The game image is the loader's own memory,
// so a "RAW " page may be converted in place.
int32_t CreateTexturePage(const uint8_t* data, uint32_t limit, const TexturePageRecord&) {
    return GR_Texture_CreateFromPage(const_cast<uint8_t*>(data), limit);
}

} // namespace

bool Game_LoadPageResources(GameData& data) {
    GR_PageEntry_SetTable(data.image, data.size, data.page_entries);
    // A damaged embedded-image table keeps no images; the game loads without them.
    std::string damage;
    if (const ChunkRange* embedded = data.FindKept("EMBI")) {
        if (!EmbeddedImage_Load(data.Input(*embedded), &damage)) g_DebugConsole->Output("EMBI: %s\n", damage.c_str());
    }
    // The sprites' frames name entries of the table listed above.
    if (const ChunkRange* sprites = data.FindKept("SPRT")) {
        std::string error;
        if (!Sprite_Load(data.Input(*sprites), &error)) return Chunk_Fail(data, "SPRT", error);
    }
    return true;
}

bool LoadGameData(GameData& data) {
    g_StartupConsole->Output("LoadGameData()\n");
    if (Gamefile_Hooks().createTexturePage == nullptr) {
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = CreateTexturePage;
        Gamefile_SetHooks(hooks);
    }
    PrepareGame_SetGame(&data);
    if (!Code_PrepareCompiledCode(data) || !Code_LoadChunks(data) || !Code_ResolveAll(data) ||
        !Game_LoadPageResources(data))
        return false;
    // Every asset table is filled (scripts and sprites are built from their kept chunks after the
    // walk): script-object mode's "resource" object names them.
    if (data.header.ScriptObjects()) JS_CreateResourceObject();
    return true;
}

void GameData_Free(GameData& data) {
    PageDecode_Finish();
    GameCode_Free();
    if (PrepareGame_Game() == &data) PrepareGame_SetGame(nullptr);
    if (data.owns_image) MEM_FREE(data.image);
    MEM_FREE(data.debug_image);
    MEM_FREE(data.link);
    bool in_a_window = data.in_a_window;
    data = GameData();
    data.in_a_window = in_a_window;
}
