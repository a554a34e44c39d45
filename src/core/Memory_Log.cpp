// The allocation log of "-memlog", the context labels it names, and the manager's start-up.
//
// The file is a sequence of records {tag: 4 characters, length: u32, payload}, all integers
// 32-bit little-endian. Records collect in a 1 MB write buffer that is appended to the file
// whenever a record would reach its end, on FlushLog/CloseLog, and at process exit. A label
// or script name is numbered from 0 in order of first use; its "NAME" record is written just
// before the first record that uses the number. The name table is keyed by the text's
// address (texts are not copied) together with the MurmurHash3 of the text, and placed by that
// hash with Robin Hood displacement: an address that has come to hold another text (the code
// names of a game loaded after another one was freed) gets a number and a "NAME" record of its
// own rather than the old text's number.
#include "core/Console_Output.h"
#include "core/Hash_Murmur.h"
#include "core/Memory_Internal.h"
#include "core/Memory_Manager.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace memory_internal {
constinit std::atomic<bool> g_logActive = false;
bool g_logBusy = false;
} // namespace memory_internal

using namespace memory_internal;

namespace {

constexpr size_t kWriteBufferBytes = 1 << 20;
constexpr size_t kRecordBufferBytes = 16384;
constexpr size_t kRecordHeaderBytes = 8;
constexpr int kMaxLabels = 31;
constexpr size_t kMaxEventChars = 511;
// ALLC payload: six words, then {name number, line} per frame.
constexpr size_t kAllocFixedWords = 6;
constexpr int kMaxFrames = static_cast<int>((kRecordBufferBytes / 4 - kAllocFixedWords) / 2);

unsigned char s_writeBuffer[kWriteBufferBytes];
size_t s_writeFill = 0;
uint32_t s_recordBuffer[kRecordBufferBytes / 4];
char s_path[4096];
bool s_exitFlushRegistered = false;

const char* s_labels[kMaxLabels];
int s_labelDepth = 0;
constinit thread_local const char* t_fixedLabel = nullptr;
MemoryManager::CallStackProvider s_callStack = nullptr;
const char* s_frameNames[kMaxFrames];
int s_frameLines[kMaxFrames];

// ---- name table ------------------------------------------------------------------------

struct NameEntry {
    const char* text; // null: empty slot
    int32_t number;
    uint32_t hash; // MurmurHash3 of the text with bit 31 cleared
};
constexpr size_t kFirstNameCapacity = 8;
NameEntry* s_logNames = nullptr;
size_t s_nameCapacity = 0;
size_t s_nameCount = 0;

void Names_Place(NameEntry* table, size_t capacity, NameEntry carried) {
    const size_t mask = capacity - 1;
    size_t i = carried.hash & mask;
    size_t distance = 0;
    while (table[i].text != nullptr) {
        const size_t residentDistance = (i - (table[i].hash & mask)) & mask;
        if (residentDistance < distance) {
            std::swap(table[i], carried);
            distance = residentDistance;
        }
        i = (i + 1) & mask;
        ++distance;
    }
    table[i] = carried;
}

bool Names_Reset(size_t capacity) {
    MemoryManager::Free(s_logNames);
    s_logNames = static_cast<NameEntry*>(MemoryManager::Alloc(capacity * sizeof(NameEntry), __FILE__, __LINE__, true));
    s_nameCapacity = s_logNames != nullptr ? capacity : 0;
    s_nameCount = 0;
    return s_logNames != nullptr;
}

void Names_Grow() {
    const size_t capacity = s_nameCapacity * 2;
    auto* table = static_cast<NameEntry*>(MemoryManager::Alloc(capacity * sizeof(NameEntry), __FILE__, __LINE__, true));
    if (table == nullptr) return; // stays fuller than wanted, still correct
    for (size_t i = 0; i < s_nameCapacity; ++i)
        if (s_logNames[i].text != nullptr) Names_Place(table, capacity, s_logNames[i]);
    MemoryManager::Free(s_logNames);
    s_logNames = table;
    s_nameCapacity = capacity;
}

// ---- records ---------------------------------------------------------------------------

void FlushBuffer() {
    if (s_writeFill == 0) return;
    if (FILE* file = std::fopen(s_path, "ab")) {
        std::fwrite(s_writeBuffer, 1, s_writeFill, file);
        std::fclose(file);
    }
    s_writeFill = 0;
}

void PutWord(uint32_t value) {
    // The buffer holds the file's little-endian bytes (x86_64 is little-endian).
    std::memcpy(s_writeBuffer + s_writeFill, &value, 4);
    s_writeFill += 4;
}

// Appends one record; false (with the message) when its payload exceeds the record buffer.
bool WriteRecord(const char tag[4], const void* payload, size_t length) {
    if (length > kRecordBufferBytes) {
        g_DebugConsole->Output("block too big (> 16384 bytes)\n");
        return false;
    }
    if (s_writeFill + kRecordHeaderBytes + length >= kWriteBufferBytes) FlushBuffer();
    std::memcpy(s_writeBuffer + s_writeFill, tag, 4);
    s_writeFill += 4;
    PutWord(static_cast<uint32_t>(length));
    std::memcpy(s_writeBuffer + s_writeFill, payload, length);
    s_writeFill += length;
    return true;
}

// The number of a label or script name, writing its "NAME" record on first use; -1 for null
// and for a name too long for a record.
int32_t NameNumber(const char* text) {
    if (text == nullptr || s_logNames == nullptr) return -1;
    const uint32_t hash = String_Hash(text) & 0x7FFFFFFFu;
    const size_t mask = s_nameCapacity - 1;
    size_t i = hash & mask;
    for (size_t distance = 0; s_logNames[i].text != nullptr; ++distance) {
        if (s_logNames[i].text == text && s_logNames[i].hash == hash) return s_logNames[i].number;
        if (((i - (s_logNames[i].hash & mask)) & mask) < distance) break;
        i = (i + 1) & mask;
    }
    if (!WriteRecord("NAME", text, std::strlen(text))) return -1;
    const auto number = static_cast<int32_t>(s_nameCount);
    Names_Place(s_logNames, s_nameCapacity, {text, number, hash});
    ++s_nameCount;
    if (s_nameCount * 5 > s_nameCapacity * 4) Names_Grow();
    return number;
}

// The addresses in the records are 32-bit: a 64-bit address is written as its low 32 bits.
uint32_t AddressWord(const void* block) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
}

const char* CurrentLabel() {
    if (!t_threadSlot) return nullptr;
    if (t_fixedLabel != nullptr) return t_fixedLabel;
    if (s_labelDepth <= 0) return nullptr;
    // Beyond depth 31 the innermost stored label names the allocation.
    return s_labels[(s_labelDepth < kMaxLabels ? s_labelDepth : kMaxLabels) - 1];
}

struct BusyScope {
    BusyScope() { g_logBusy = true; }
    ~BusyScope() { g_logBusy = false; }
};

} // namespace

// ---- writers used by the pools ---------------------------------------------------------

void memory_internal::Log_Alloc(const void* block, size_t size) {
    BusyScope busy;
    const int32_t label = NameNumber(CurrentLabel());
    int frames = 0;
    if (t_threadSlot && s_callStack != nullptr) {
        frames = s_callStack(s_frameNames, s_frameLines, kMaxFrames);
        if (frames < 0) frames = 0;
        if (frames > kMaxFrames) frames = kMaxFrames;
    }
    // Name numbers first: their NAME records must precede this record.
    for (int f = 0; f < frames; ++f) {
        s_recordBuffer[kAllocFixedWords + 2 * f] = static_cast<uint32_t>(NameNumber(s_frameNames[f]));
        s_recordBuffer[kAllocFixedWords + 2 * f + 1] = static_cast<uint32_t>(s_frameLines[f]);
    }
    s_recordBuffer[0] = 0;
    s_recordBuffer[1] = AddressWord(block);
    s_recordBuffer[2] = static_cast<uint32_t>(size);
    s_recordBuffer[3] = 0;
    s_recordBuffer[4] = static_cast<uint32_t>(label);
    s_recordBuffer[5] = static_cast<uint32_t>(frames);
    WriteRecord("ALLC", s_recordBuffer, (kAllocFixedWords + 2 * size_t(frames)) * 4);
}

void memory_internal::Log_Free(const void* block) {
    BusyScope busy;
    const uint32_t payload[2] = {0, AddressWord(block)};
    WriteRecord("FREE", payload, sizeof(payload));
}

// ---- public operations -----------------------------------------------------------------

namespace {
void FlushAtExit() {
    MemoryManager::FlushLog();
}

void RegisterExitFlush() {
    if (s_exitFlushRegistered) return;
    s_exitFlushRegistered = true;
    std::atexit(FlushAtExit);
}
} // namespace

bool MemoryManager::OpenLog(const char* path) {
    ManagerGuard guard;
    if (g_logActive) CloseLog();
    if (path == nullptr || std::strlen(path) >= sizeof(s_path)) return false;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::fclose(file);
    std::strcpy(s_path, path);
    s_writeFill = 0;
    {
        BusyScope busy;
        if (!Names_Reset(kFirstNameCapacity)) return false;
    }
    g_logActive = true;
    RegisterExitFlush();
    return true;
}

void MemoryManager::FlushLog() {
    ManagerGuard guard;
    if (g_logActive) FlushBuffer();
}

void MemoryManager::CloseLog() {
    ManagerGuard guard;
    if (!g_logActive) return;
    FlushBuffer();
    g_logActive = false;
    MemoryManager::Free(s_logNames);
    s_logNames = nullptr;
    s_nameCapacity = s_nameCount = 0;
}

bool MemoryManager::LogOpen() {
    ManagerGuard guard;
    return g_logActive;
}

void MemoryManager::LogEvent(const char* format, ...) {
    if (format == nullptr) return;
    ManagerGuard guard;
    if (!g_logActive || g_logBusy) return;
    char text[kMaxEventChars + 1];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length < 0) return;
    if (static_cast<size_t>(length) > kMaxEventChars) length = kMaxEventChars;
    BusyScope busy;
    WriteRecord("EVNT", text, static_cast<size_t>(length));
}

int MemoryManager::PushContext(const char* label) {
    if (!t_threadSlot) return 0;
    ++s_labelDepth;
    if (s_labelDepth <= kMaxLabels) s_labels[s_labelDepth - 1] = label;
    return s_labelDepth;
}

void MemoryManager::PopContext() {
    if (!t_threadSlot || s_labelDepth == 0) return;
    --s_labelDepth;
}

const char* MemoryManager::SetFixedLabel(const char* label) {
    // Per thread and read by its own thread only: no lock (the interpreter sets it on every run).
    const char* previous = t_fixedLabel;
    t_fixedLabel = label;
    return previous;
}

void MemoryManager::SetCallStackProvider(CallStackProvider provider) {
    ManagerGuard guard;
    s_callStack = provider;
}

MemoryManager::CallStackProvider MemoryManager::GetCallStackProvider() {
    ManagerGuard guard;
    return s_callStack;
}

namespace {
// The file name after "-memlog" in the process's command line (/proc/self/cmdline, whose
// arguments are separated by NUL bytes), or null. An argument "-memlog <file>" in one piece
// (a command line passed on as one quoted text) is accepted too.
const char* FindMemlogPath(char* commandLine, size_t length) {
    static constexpr char kOption[] = "-memlog";
    constexpr size_t kOptionLength = sizeof(kOption) - 1;
    char* end = commandLine + length;
    for (char* arg = commandLine; arg < end; arg += std::strlen(arg) + 1) {
        if (std::strncmp(arg, kOption, kOptionLength) != 0) continue;
        if (arg[kOptionLength] == ' ' && arg[kOptionLength + 1] != '\0') return arg + kOptionLength + 1;
        if (arg[kOptionLength] == '\0') {
            char* next = arg + kOptionLength + 1;
            if (next < end && *next != '\0') return next;
        }
    }
    return nullptr;
}
} // namespace

void MemoryManager::Init() {
    ManagerGuard guard;
    RegisterExitFlush();
    static char commandLine[32768];
    std::FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (file == nullptr) return;
    const size_t length = std::fread(commandLine, 1, sizeof(commandLine) - 1, file);
    std::fclose(file);
    commandLine[length] = '\0';
    if (const char* path = FindMemlogPath(commandLine, length)) OpenLog(path);
}
