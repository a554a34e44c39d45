#include "ds/Buffer_Async.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "ds/Async_Requests.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "ds/Stream_FileAccess.h"

#include <cstring>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
// One file of a request. Saves keep a copy of the bytes taken at the call; loads keep the
// destination buffer (null once that buffer is deleted).
struct FileEntry {
    std::string name;
    IBuffer* buffer = nullptr;
    std::vector<uint8_t> data;
    int size = 0;   // saves: bytes copied; loads: the count (negative: the whole file)
    int offset = 0; // saves: where the bytes came from; loads: the destination offset
};

struct Request {
    int id = 0;
    std::string groupName;
    bool isSave = false;
    bool fromGroupEnd = false;
    int status = 1; // 1 until a file fails
    int error = 0;
    unsigned pass = 0; // the completion pass during which it was queued
    std::vector<FileEntry> files;
};

struct State {
    std::optional<std::string> group; // the open group's name
    // The group's entries (or the single entry of a call outside a group), in call order.
    std::vector<FileEntry> saves;
    std::vector<FileEntry> loads;
    // Newest first, as requests are linked at the head of the pending list.
    std::list<std::unique_ptr<Request>> pending;
    unsigned pass = 0;
    std::optional<std::string> subtitle;
    std::optional<std::string> slotTitle;
    bool showDialog = false;
    int savePadIndex = 0;
    int saveSlotSize = 0;
};

State& S() {
    static State state;
    return state;
}

bool IsGroupNameBreak(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\\' || c == '/';
}

// Takes the group's entries into a new pending request; -1 (no request) when a load group
// mixes files of the game folder with files of the save area.
int StartRequest(bool isSave, const std::string& groupName, bool fromGroupEnd) {
    State& s = S();
    std::vector<FileEntry> files = std::move(isSave ? s.saves : s.loads);
    s.saves.clear();
    s.loads.clear();
    if (!isSave) {
        int inBundle = 0;
        for (const FileEntry& file : files) {
            g_DebugConsole->Output("LOAD: checking file %s\n", file.name.c_str());
            if (DsFiles_BundleFileExists(file.name.c_str())) ++inBundle;
        }
        g_DebugConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", static_cast<int>(files.size()), inBundle);
        if (inBundle != 0 && inBundle != static_cast<int>(files.size())) {
            Error_Runtime("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    auto request = std::make_unique<Request>();
    request->id = Async_TakeRequestId();
    request->groupName = groupName;
    request->isSave = isSave;
    request->fromGroupEnd = fromGroupEnd;
    request->pass = s.pass;
    request->files = std::move(files);
    const int id = request->id;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    s.pending.push_front(std::move(request));
    return id;
}

// The whole file of a load: "<group>/<name>" from the save area (else the game folder),
// then the plain name in the same way.
void* ReadLoadFile(const Request& request, const FileEntry& file, int* length) {
    const std::string inGroup = request.groupName + "/" + file.name;
    void* bytes = DsFiles_ReadSaveOrBundle(inGroup.c_str(), length);
    if (bytes == nullptr) bytes = DsFiles_ReadSaveOrBundle(file.name.c_str(), length);
    return bytes;
}

// All the file work of a request. A file that cannot be written or read makes the status 0;
// the other files are still done.
void RunWorker(Request& request) {
    for (FileEntry& file : request.files) {
        if (request.isSave) {
            const std::string path = request.groupName + "/" + file.name;
            static const uint8_t kNothing = 0;
            const void* bytes = file.data.empty() ? &kNothing : file.data.data();
            if (!DsFiles_WriteSave(path.c_str(), bytes, static_cast<int>(file.data.size()))) request.status = 0;
            continue;
        }
        int length = 0;
        void* bytes = ReadLoadFile(request, file, &length);
        if (bytes == nullptr || file.buffer == nullptr) {
            // Nothing to read, or the buffer it was meant for has been deleted.
            request.status = 0;
        } else if (length > 0) {
            Buffer_CopyMemoryIn(file.buffer, bytes, length, 0, file.size, file.offset, true, false, false);
        }
        MEM_FREE(bytes);
    }
}

// Queues one entry; outside a group the request starts at once under "default".
void QueueEntry(RValue& result, FileEntry&& entry, bool isSave) {
    State& s = S();
    (isSave ? s.saves : s.loads).push_back(std::move(entry));
    if (s.group) {
        RValue_SetReal(result, -1);
        return;
    }
    RValue_SetReal(result, StartRequest(isSave, "default", false));
}

bool HaveArguments(int argc, int needed) {
    return argc >= needed;
}
} // namespace

std::recursive_mutex& DsMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

int BufferAsync_ProcessCompletions(BufferAsyncCompletion completion, void* context) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    State& s = S();
    // Requests queued from here on (by the events the completions raise) carry the new pass
    // number and wait for the next call.
    const unsigned pass = s.pass++;
    int completed = 0;
    for (;;) {
        auto it = s.pending.begin();
        while (it != s.pending.end() && (*it)->pass > pass) ++it;
        if (it == s.pending.end()) break;
        std::unique_ptr<Request> request = std::move(*it);
        s.pending.erase(it);
        RunWorker(*request);
        const AsyncResultEntry entries[] = {
            {"id", static_cast<double>(request->id)},
            {"status", static_cast<double>(request->status)},
            {"error", static_cast<double>(request->error)},
        };
        if (completion != nullptr) completion(kAsyncEventSaveLoad, entries, 3, context);
        ++completed;
    }
    return completed;
}

int BufferAsync_PendingCount() {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    return static_cast<int>(S().pending.size());
}

void BufferAsync_ForgetBuffer(IBuffer* buffer) {
    if (buffer == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    State& s = S();
    for (FileEntry& file : s.loads) {
        if (file.buffer == buffer) file.buffer = nullptr;
    }
    for (auto& request : s.pending) {
        for (FileEntry& file : request->files) {
            if (file.buffer == buffer) file.buffer = nullptr;
        }
    }
}

BufferAsyncOptions BufferAsync_Options() {
    const State& s = S();
    return {s.subtitle ? s.subtitle->c_str() : nullptr, s.slotTitle ? s.slotTitle->c_str() : nullptr, s.showDialog,
            s.savePadIndex, s.saveSlotSize};
}

void BufferAsync_Reset() {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    S() = State();
}

BUILTIN_ROUTINE(F_BUFFER_Async_Group_Begin) {
    RValue_SetReal(result, 0);
    if (!HaveArguments(argc, 1)) return;
    State& s = S();
    if (s.group) {
        Error_Runtime("only one buffer group at a time");
        return;
    }
    const char* name = ZOGetString(args, 0);
    if (name == nullptr) return;
    for (const char* c = name; *c != '\0'; ++c) {
        if (IsGroupNameBreak(*c)) {
            Error_Runtime("Group name should not contain whitespace or slash characters.");
            return;
        }
    }
    s.group = name;
}

BUILTIN_ROUTINE(F_BUFFER_Async_Group_Option) {
    RValue_SetReal(result, 0);
    if (!HaveArguments(argc, 2)) return;
    const char* option = ZOGetString(args, 0);
    if (option == nullptr) return;
    State& s = S();
    if (std::strcmp(option, "subtitle") == 0 || std::strcmp(option, "slottitle") == 0) {
        const char* text = ZOGetString(args, 1);
        std::optional<std::string>& kept = option[1] == 'u' ? s.subtitle : s.slotTitle;
        if (text != nullptr)
            kept = text;
        else
            kept.reset();
        RValue_SetReal(result, 1);
    } else if (std::strcmp(option, "showdialog") == 0) {
        s.showDialog = ZOGetBool(args, 1);
        RValue_SetReal(result, 1);
    } else if (std::strcmp(option, "temprloc") == 0) {
        DsFiles_AcceptSavePrefix(ZOGetString(args, 1));
    } else if (std::strcmp(option, "savepadindex") == 0) {
        s.savePadIndex = ZOGetInt32(args, 1);
    } else if (std::strcmp(option, "saveslotsize") == 0) {
        s.saveSlotSize = ZOGetInt32(args, 1);
    } else {
        g_DebugConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
}

namespace {

// The arguments shared by the asynchronous save and load built-ins (buffer, file name, offset,
// size), read in position order. False (result left at -1) when the call cannot be queued: too
// few arguments, saves and loads mixed in one group, a bad buffer id or a name that is no string.
struct AsyncFileArguments {
    IBuffer* buffer = nullptr;
    const char* name = nullptr;
    int offset = 0;
    int size = 0;
};

bool ReadAsyncFileArguments(RValue& result, int argc, RValue* args, bool save, AsyncFileArguments& out) {
    RValue_SetReal(result, -1);
    if (!HaveArguments(argc, 4)) return false;
    if (save ? !S().loads.empty() : !S().saves.empty()) {
        Error_Runtime("mixing async save and loads in the same group");
        return false;
    }
    out.buffer = Buffer_Get(ZOGetInt32(args, 0));
    out.name = ZOGetString(args, 1);
    out.offset = ZOGetInt32(args, 2);
    out.size = ZOGetInt32(args, 3);
    if (out.buffer == nullptr) {
        Buffer_ReportError("Illegal Buffer Index");
        return false;
    }
    return out.name != nullptr;
}

} // namespace

BUILTIN_ROUTINE(F_BUFFER_Save_Async) {
    AsyncFileArguments call;
    if (!ReadAsyncFileArguments(result, argc, args, true, call)) return;
    FileEntry entry;
    entry.name = call.name;
    entry.offset = call.offset;
    // The region is clamped to the buffer as every region copy is.
    uint8_t* block = nullptr;
    int length = 0;
    call.buffer->CopyRegion(&block, &length, call.offset, call.size);
    if (block != nullptr) entry.data.assign(block, block + length);
    entry.size = static_cast<int>(entry.data.size());
    MEM_FREE(block);
    QueueEntry(result, std::move(entry), true);
}

BUILTIN_ROUTINE(F_BUFFER_Load_Async) {
    AsyncFileArguments call;
    if (!ReadAsyncFileArguments(result, argc, args, false, call)) return;
    FileEntry entry;
    entry.name = call.name;
    entry.buffer = call.buffer;
    entry.offset = call.offset;
    entry.size = call.size;
    QueueEntry(result, std::move(entry), false);
}

BUILTIN_ROUTINE(F_BUFFER_Async_Group_End) {
    RValue_SetReal(result, -1);
    State& s = S();
    if (!s.group) {
        Error_Runtime("no matching buffer_group_begin");
        return;
    }
    const std::string name = *s.group;
    if (!s.loads.empty()) {
        RValue_SetReal(result, StartRequest(false, name, true));
    } else if (!s.saves.empty()) {
        RValue_SetReal(result, StartRequest(true, name, true));
    } else {
        Error_Runtime("no content in group to save");
    }
    s.group.reset();
}
