// Text files. The file_text_* built-ins work on slots 1 to 31, each a file held whole in memory;
// the older file_* built-ins work on one live stream kept in slot 0. Line feeds are written as
// CR LF by both; the old stream reads CR LF back as one line feed, as a text-mode stream does.
//
// The old stream follows the save-area rules like every other file: it reads the save area's
// file, else the game folder's, and writes into the save area.
#include "platform/File_Builtins.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"
#include "platform/MemFile.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kFree = 0;
constexpr int kReading = 1;
constexpr int kWriting = 2;
// The old built-ins read at most this many characters per call.
constexpr int kOldReadLimit = 1024;

struct FileTextSlot {
    int state = kFree;
    std::string name;
    MemFile* file = nullptr;     // slots 1 to 31
    std::FILE* stream = nullptr; // slot 0
};

FileTextSlot s_textSlots[FILE_SLOTS];

void Release(FileTextSlot& slot) {
    if (slot.file != nullptr) MemFile_Close(slot.file);
    if (slot.stream != nullptr) std::fclose(slot.stream);
    slot = FileTextSlot{};
}

// ---- numbered files ----------------------------------------------------------------------

// A free numbered slot, or -1 after reporting that none is left.
int FreeSlot() {
    for (int id = 1; id < FILE_SLOTS; ++id) {
        if (s_textSlots[id].state == kFree) return id;
    }
    Error_ReportRuntime("Cannot open another file (maximum exceeded).", false);
    return -1;
}

// The numbered slot of argument 0 in `state`, or null after reporting `message`.
FileTextSlot* SlotIn(int argc, const RValue* args, int state, const char* message) {
    if (argc < 1) return nullptr;
    const int32_t id = ZOGetInt32(args, 0);
    if (id < 1 || id >= FILE_SLOTS || s_textSlots[id].state != state || s_textSlots[id].file == nullptr) {
        Error_ReportRuntime(message, false);
        return nullptr;
    }
    return &s_textSlots[id];
}

constexpr const char kNotForReading[] = "File is not opened for reading.";
constexpr const char kNotForWriting[] = "File not opened for writing.";

void FailedToOpen(const char* what) {
    g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", what != nullptr ? what : "");
}

// Opens the slot on `path` with `mode`; the slot's index, or -1 with the console line.
int OpenSlot(int id, const std::string& path, const char* mode, int state, const char* shownName) {
    FileTextSlot& slot = s_textSlots[id];
    slot = FileTextSlot{};
    MemFile* file = path.empty() ? nullptr : MemFile_Open(path.c_str(), mode);
    if (file == nullptr) {
        FailedToOpen(path.empty() ? shownName : path.c_str());
        return -1;
    }
    slot.name = path;
    slot.file = file;
    slot.state = state;
    return id;
}

// The start of the four opens: the result -1, the name (argument 0) read, a free slot taken.
// False when there is no argument or no free slot.
bool BeginOpen(RValue& result, int argc, const RValue* args, const char** name, int* id) {
    RValue_SetReal(result, -1);
    if (argc < 1) return false;
    *name = ZOGetString(args, 0);
    *id = FreeSlot();
    return *id >= 0;
}

BUILTIN_ROUTINE(F_FileTextOpenFromString) {
    const char* text = nullptr;
    int id = -1;
    if (!BeginOpen(result, argc, args, &text, &id)) return;
    if (RValue_Kind(args[0]) != VALUE_STRING) {
        g_DebugConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    FileTextSlot& slot = s_textSlots[id];
    slot = FileTextSlot{};
    slot.file = MemFile_FromBytes(text, text != nullptr ? std::char_traits<char>::length(text) : 0);
    if (slot.file == nullptr) return;
    slot.name = "FileFromString";
    slot.state = kReading;
    RValue_SetReal(result, id);
}

BUILTIN_ROUTINE(F_FileTextOpenRead) {
    const char* name = nullptr;
    int id = -1;
    if (!BeginOpen(result, argc, args, &name, &id)) return;
    const std::string path = LoadSave_ResolveExisting(name);
    if (path.empty()) {
        FailedToOpen(name);
        return;
    }
    RValue_SetReal(result, OpenSlot(id, path, "rt", kReading, name));
}

BUILTIN_ROUTINE(F_FileTextOpenWrite) {
    const char* name = nullptr;
    int id = -1;
    if (!BeginOpen(result, argc, args, &name, &id)) return;
    const std::string path = LoadSave_SavePath(name);
    if (!path.empty()) File_CreateParentFolders(path.c_str());
    RValue_SetReal(result, OpenSlot(id, path, "w", kWriting, name));
}

BUILTIN_ROUTINE(F_FileTextOpenAppend) {
    const char* name = nullptr;
    int id = -1;
    if (!BeginOpen(result, argc, args, &name, &id)) return;
    const std::string path = LoadSave_SavePath(name);
    if (!path.empty()) {
        File_CreateParentFolders(path.c_str());
        // A file only the game folder has is first copied into the save area, where the whole
        // result is written.
        if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) {
            int size = 0;
            void* block = LoadSave_ReadBundleFile(name, &size);
            if (block != nullptr) LoadSave_WriteSaveFile(name, block, size);
            MEM_FREE(block);
        }
    }
    RValue_SetReal(result, OpenSlot(id, path, "a+", kWriting, name));
}

BUILTIN_ROUTINE(F_FileTextClose) {
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    if (id < 1 || id >= FILE_SLOTS) {
        Error_ReportRuntime("Trying to close text file that has not been opened.", false);
        return;
    }
    if (s_textSlots[id].state != kFree) Release(s_textSlots[id]);
}

BUILTIN_ROUTINE(F_FileTextReadString) {
    FileTextSlot* slot = SlotIn(argc, args, kReading, kNotForReading);
    if (slot == nullptr) return;
    std::string text;
    while (!MemFile_Eof(slot->file)) {
        const int c = MemFile_GetChar(slot->file);
        if (c == '\r' || c == '\n') {
            // The line end stays to be read by file_text_readln.
            MemFile_Seek(slot->file, -1, 1);
            break;
        }
        if (c >= 0 && c != 255) text.push_back(static_cast<char>(c));
    }
    RValue_SetString(result, text.c_str());
}

BUILTIN_ROUTINE(F_FileTextReadReal) {
    FileTextSlot* slot = SlotIn(argc, args, kReading, kNotForReading);
    if (slot == nullptr) return;
    double value = 0;
    MemFile_ReadReal(slot->file, &value);
    RValue_SetReal(result, value);
}

BUILTIN_ROUTINE(F_FileTextReadln) {
    FileTextSlot* slot = SlotIn(argc, args, kReading, kNotForReading);
    if (slot == nullptr) return;
    std::string text;
    while (!MemFile_Eof(slot->file)) {
        const int c = MemFile_GetChar(slot->file);
        text.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    RValue_SetString(result, text.c_str());
}

BUILTIN_ROUTINE(F_FileTextEof) {
    FileTextSlot* slot = SlotIn(argc, args, kReading, kNotForReading);
    if (slot != nullptr) RValue_SetReal(result, MemFile_Eof(slot->file) ? 1 : 0);
}

BUILTIN_ROUTINE(F_FileTextEoln) {
    FileTextSlot* slot = SlotIn(argc, args, kReading, kNotForReading);
    if (slot != nullptr) RValue_SetReal(result, MemFile_IsAtLineEnd(slot->file) ? 1 : 0);
}

BUILTIN_ROUTINE(F_FileTextWriteString) {
    FileTextSlot* slot = SlotIn(argc, args, kWriting, kNotForWriting);
    if (slot != nullptr && argc >= 2) MemFile_PutString(slot->file, ZOGetString(args, 1));
}

BUILTIN_ROUTINE(F_FileTextWriteReal) {
    FileTextSlot* slot = SlotIn(argc, args, kWriting, kNotForWriting);
    if (slot == nullptr || argc < 2) return;
    char text[1024];
    std::snprintf(text, sizeof text, "%g ", ZOGetReal(args, 1));
    MemFile_PutString(slot->file, text);
}

BUILTIN_ROUTINE(F_FileTextWriteln) {
    FileTextSlot* slot = SlotIn(argc, args, kWriting, kNotForWriting);
    if (slot != nullptr) MemFile_PutString(slot->file, "\n");
}

// ---- the old single file, slot 0 ----------------------------------------------------------

FileTextSlot& Old() {
    return s_textSlots[0];
}

void CloseOld() {
    Release(Old());
}

// The next character of the stream with CR LF read as one line feed; EOF at the end.
int OldGetChar(std::FILE* stream) {
    const int c = std::fgetc(stream);
    if (c != '\r') return c;
    const int next = std::fgetc(stream);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, stream);
    return c;
}

void OldPut(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') std::fputc('\r', Old().stream);
        std::fputc(*c, Old().stream);
    }
}

BUILTIN_ROUTINE(F_FileOpenRead) {
    if (argc < 1) return;
    const char* name = ZOGetString(args, 0);
    CloseOld();
    const std::string path = LoadSave_ResolveExisting(name);
    if (path.empty() || !File_Exists(path.c_str())) return;
    Old().stream = std::fopen(path.c_str(), "rb");
    if (Old().stream == nullptr) return;
    Old().name = path;
    Old().state = kReading;
}

// A name that cannot be opened leaves no file open and reports the error: nothing is written
// elsewhere and later writes report that no file is open.
void OpenOldForWriting(int argc, const RValue* args, const char* mode, const char* message) {
    if (argc < 1) return;
    const char* name = ZOGetString(args, 0);
    if (name == nullptr) {
        Error_ReportRuntime(message, false);
        return;
    }
    CloseOld();
    const std::string path = LoadSave_SavePath(name);
    if (!path.empty()) File_CreateParentFolders(path.c_str());
    std::FILE* stream = path.empty() ? nullptr : std::fopen(path.c_str(), mode);
    if (stream == nullptr) {
        Error_ReportRuntime(message, false);
        return;
    }
    Old().stream = stream;
    Old().name = path;
    Old().state = kWriting;
}

BUILTIN_ROUTINE(F_FileOpenWrite) {
    OpenOldForWriting(argc, args, "wb+", "Error opening file for writing.");
}

BUILTIN_ROUTINE(F_FileOpenAppend) {
    OpenOldForWriting(argc, args, "ab+", "Error opening file for appending.");
}

BUILTIN_ROUTINE(F_FileClose) {
    if (Old().state != kFree) CloseOld();
}

std::FILE* OldIn(int state, const char* message) {
    if (Old().state != state || Old().stream == nullptr) {
        Error_ReportRuntime(message, false);
        return nullptr;
    }
    return Old().stream;
}

constexpr const char kOldNotForReading[] = "File not opened for reading.";

// Characters up to a line end (dropped, or kept with `keepLineEnd`), the end or the limit.
std::string OldReadLine(std::FILE* stream, bool keepLineEnd) {
    std::string text;
    while (static_cast<int>(text.size()) < kOldReadLimit) {
        const int c = OldGetChar(stream);
        if (c == EOF) break;
        if (c == '\n' || c == '\r') {
            if (keepLineEnd) text.push_back(static_cast<char>(c));
            if (c == '\n' || !keepLineEnd) break;
            continue;
        }
        text.push_back(static_cast<char>(c));
    }
    return text;
}

BUILTIN_ROUTINE(F_FileReadString) {
    if (std::FILE* stream = OldIn(kReading, kOldNotForReading))
        RValue_SetString(result, OldReadLine(stream, false).c_str());
}

BUILTIN_ROUTINE(F_FileReadln) {
    if (std::FILE* stream = OldIn(kReading, kOldNotForReading))
        RValue_SetString(result, OldReadLine(stream, true).c_str());
}

BUILTIN_ROUTINE(F_FileReadReal) {
    std::FILE* stream = OldIn(kReading, kOldNotForReading);
    double value = 0;
    if (stream == nullptr) return;
    if (std::fscanf(stream, "%lf", &value) != 1) value = 0;
    RValue_SetReal(result, value);
}

BUILTIN_ROUTINE(F_FileEof) {
    if (std::FILE* stream = OldIn(kReading, kNotForReading)) RValue_SetReal(result, std::feof(stream) ? 1 : 0);
}

BUILTIN_ROUTINE(F_FileWriteString) {
    if (OldIn(kWriting, kNotForWriting) == nullptr || argc < 1) return;
    if (const char* text = ZOGetString(args, 0)) OldPut(text);
}

BUILTIN_ROUTINE(F_FileWriteReal) {
    std::FILE* stream = OldIn(kWriting, kNotForWriting);
    if (stream != nullptr && argc >= 1) std::fprintf(stream, "%10.4f", ZOGetReal(args, 0));
}

BUILTIN_ROUTINE(F_FileWriteln) {
    if (OldIn(kWriting, kNotForWriting) != nullptr) OldPut("\n");
}

const BuiltinImpl kFileTextBuiltins[] = {
    {"file_text_open_from_string", F_FileTextOpenFromString},
    {"file_text_open_read", F_FileTextOpenRead},
    {"file_text_open_write", F_FileTextOpenWrite},
    {"file_text_open_append", F_FileTextOpenAppend},
    {"file_text_close", F_FileTextClose},
    {"file_text_read_string", F_FileTextReadString},
    {"file_text_read_real", F_FileTextReadReal},
    {"file_text_readln", F_FileTextReadln},
    {"file_text_eof", F_FileTextEof},
    {"file_text_eoln", F_FileTextEoln},
    {"file_text_write_string", F_FileTextWriteString},
    {"file_text_write_real", F_FileTextWriteReal},
    {"file_text_writeln", F_FileTextWriteln},
    {"file_open_read", F_FileOpenRead},
    {"file_open_write", F_FileOpenWrite},
    {"file_open_append", F_FileOpenAppend},
    {"file_close", F_FileClose},
    {"file_read_string", F_FileReadString},
    {"file_read_real", F_FileReadReal},
    {"file_readln", F_FileReadln},
    {"file_eof", F_FileEof},
    {"file_write_string", F_FileWriteString},
    {"file_write_real", F_FileWriteReal},
    {"file_writeln", F_FileWriteln},
};

} // namespace

BuiltinImplList FileText_Builtins() {
    return MakeBuiltinImplList(kFileTextBuiltins);
}

void FileText_CloseAll() {
    for (FileTextSlot& slot : s_textSlots) Release(slot);
}

void FileText_ResetTable() {
    for (FileTextSlot& slot : s_textSlots) {
        delete slot.file;
        if (slot.stream != nullptr) std::fclose(slot.stream);
        slot = FileTextSlot{};
    }
}

int FileText_State(int id) {
    return id >= 0 && id < FILE_SLOTS ? s_textSlots[id].state : 0;
}
