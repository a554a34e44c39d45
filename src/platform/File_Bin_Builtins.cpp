// Binary files on slots 1 to 31 (slot 0 is never handed out). A file is loaded whole at open
// and written back at close, rewrite or shutdown when it was opened for writing. The replay
// files of the game are written and read byte by byte through these built-ins.
#include "platform/File_Builtins.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"
#include "platform/MemFile.h"

#include <string>

namespace {

constexpr int kModeRead = 0;
constexpr int kModeWrite = 1;
constexpr int kModeReadWrite = 2;

struct BinarySlot {
    bool open = false;
    std::string name; // the resolved path
    int32_t mode = 0;
    MemFile* file = nullptr;
};

BinarySlot s_slots[FILE_SLOTS];

void Release(BinarySlot& slot) {
    if (slot.file != nullptr) MemFile_Close(slot.file);
    slot.file = nullptr;
    slot.name.clear();
    slot.open = false;
}

// The open slot of argument 0, or null after reporting `message`.
BinarySlot* OpenSlot(int argc, const RValue* args, const char* message) {
    if (argc < 1) return nullptr;
    const int32_t id = ZOGetInt32(args, 0);
    if (id < 1 || id >= FILE_SLOTS || !s_slots[id].open || s_slots[id].file == nullptr) {
        Error_ReportRuntime(message, false);
        return nullptr;
    }
    return &s_slots[id];
}

constexpr const char kNotOpened[] = "File is not opened.";

// The path a binary file opens on: where it exists (save area first), else where it will be
// written. "" for a refused name.
std::string ResolveForOpen(const char* name) {
    const std::string existing = LoadSave_ResolveExisting(name);
    return existing.empty() ? LoadSave_SavePath(name) : existing;
}

BUILTIN_ROUTINE(F_FileBinOpen) {
    RValue_SetReal(result, -1);
    if (argc < 2) return;
    int id = 1;
    while (id < FILE_SLOTS && s_slots[id].open) ++id;
    if (id == FILE_SLOTS) {
        Error_ReportRuntime("Cannot open another file (maximum exceeded).", false);
        return;
    }
    BinarySlot& slot = s_slots[id];
    Release(slot);
    const char* name = ZOGetString(args, 0);
    const int32_t mode = ZOGetInt32(args, 1);
    slot.name = ResolveForOpen(name);
    MemFile* file = nullptr;
    // A refused name opens nothing: writing it would go nowhere.
    if (!slot.name.empty()) {
        if (mode != kModeRead) File_CreateParentFolders(slot.name.c_str());
        file = MemFile_Open(slot.name.c_str(), mode == kModeRead ? "rb" : mode == kModeWrite ? "wb" : "rw");
    }
    if (file == nullptr) {
        g_DebugConsole->Output("Error opening binary file %s\n", name != nullptr ? name : "");
        return;
    }
    slot.file = file;
    slot.mode = mode;
    slot.open = true;
    RValue_SetReal(result, id);
}

BUILTIN_ROUTINE(F_FileBinRewrite) {
    BinarySlot* slot = OpenSlot(argc, args, "Trying to rewrite unopened file.");
    if (slot == nullptr) return;
    MemFile_Close(slot->file);
    slot->file = MemFile_Open(slot->name.c_str(), "wb+");
    slot->mode = kModeWrite;
}

BUILTIN_ROUTINE(F_FileBinClose) {
    BinarySlot* slot = OpenSlot(argc, args, "Trying to close unopened file.");
    if (slot != nullptr) Release(*slot);
}

BUILTIN_ROUTINE(F_FileBinPosition) {
    BinarySlot* slot = OpenSlot(argc, args, kNotOpened);
    if (slot != nullptr) RValue_SetReal(result, MemFile_Tell(slot->file));
}

BUILTIN_ROUTINE(F_FileBinSize) {
    BinarySlot* slot = OpenSlot(argc, args, kNotOpened);
    if (slot == nullptr) return;
    const int32_t position = MemFile_Tell(slot->file);
    const int32_t size = MemFile_Seek(slot->file, 0, 2);
    MemFile_Seek(slot->file, position, 0);
    RValue_SetReal(result, size);
}

BUILTIN_ROUTINE(F_FileBinSeek) {
    BinarySlot* slot = OpenSlot(argc, args, kNotOpened);
    if (slot != nullptr && argc >= 2) MemFile_Seek(slot->file, ZOGetInt32(args, 1), 0);
}

// Any mode but write-only reads (modes above 2 open for reading and writing).
BUILTIN_ROUTINE(F_FileBinReadByte) {
    BinarySlot* slot = OpenSlot(argc, args, kNotOpened);
    if (slot == nullptr) return;
    uint8_t byte = 0;
    if (slot->mode == kModeWrite || MemFile_Read(&byte, 1, 1, slot->file) != 1) {
        Error_ReportRuntime("Error reading byte.", false);
        byte = 0;
    }
    RValue_SetReal(result, byte);
}

BUILTIN_ROUTINE(F_FileBinWriteByte) {
    BinarySlot* slot = OpenSlot(argc, args, kNotOpened);
    if (slot == nullptr || argc < 2) return;
    if (slot->mode != kModeWrite && slot->mode != kModeReadWrite) return;
    const uint8_t byte = static_cast<uint8_t>(ZOGetInt32(args, 1));
    MemFile_Write(&byte, 1, 1, slot->file);
}

const BuiltinImpl kFileBinBuiltins[] = {
    {"file_bin_open", F_FileBinOpen},          {"file_bin_rewrite", F_FileBinRewrite},
    {"file_bin_close", F_FileBinClose},        {"file_bin_position", F_FileBinPosition},
    {"file_bin_size", F_FileBinSize},          {"file_bin_seek", F_FileBinSeek},
    {"file_bin_read_byte", F_FileBinReadByte}, {"file_bin_write_byte", F_FileBinWriteByte},
};

} // namespace

BuiltinImplList FileBin_Builtins() {
    return MakeBuiltinImplList(kFileBinBuiltins);
}

void FileBin_CloseAll() {
    for (BinarySlot& slot : s_slots) Release(slot);
}

void FileBin_ResetTable() {
    for (BinarySlot& slot : s_slots) {
        delete slot.file;
        slot = BinarySlot{};
    }
}

bool FileBin_IsOpen(int id) {
    return id >= 0 && id < FILE_SLOTS && s_slots[id].open;
}
