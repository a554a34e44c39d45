/*
 * Keeps buffers in a table indexed by the ids scripts use, beside a serial table that tells a kept
 * id's buffer from a later one in the same slot. Buffer_Create and Buffer_CreateFromMemory build a
 * buffer and pass it to Buffer_Adopt. Adopt takes the lowest empty slot from Buffer_AllocIndex and
 * stamps it with the next serial. Buffer_Get is the range-checked lookup the other calls go
 * through, and Buffer_Delete clears both tables before destroying the buffer.
 */
#include "ds/Buffer_Table.h"

#include "core/Error_Runtime.h"
#include "core/Static_Defaults.h"
#include "ds/Buffer_Async.h"

#include <vector>

namespace {
// Tag types only: each gives its kept-until-exit static a distinct identity.
struct BufferTable;
struct BufferSerials;

std::vector<IBuffer*>& Table() {
    return Static_KeptUntilExit<std::vector<IBuffer*>, BufferTable>();
}

// The serial of each slot's buffer (0 for an empty slot), beside the table, and the last serial
// given.
struct SerialTable {
    // Only Buffer_Adopt grows this, to the table's length, so every slot holding a buffer has a
    // serial entry.
    std::vector<uint64_t> serials;
    uint64_t last = 0;
};

SerialTable& Serials() {
    return Static_KeptUntilExit<SerialTable, BufferSerials>();
}
} // namespace

void Buffer_ReportError(const char* message) {
    Error_ReportRuntime(message, false);
}

int Buffer_AllocIndex() {
    std::vector<IBuffer*>& table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == nullptr) return static_cast<int>(i);
    }
    const size_t oldLength = table.size();
    // Example: a full table of 32 grows to 64 and slot 32 is returned. The new slots start null.
    table.resize(oldLength == 0 ? 32 : oldLength * 2, nullptr);
    return static_cast<int>(oldLength);
}

int Buffer_Create(int size, int kind, int alignment) {
    // Compared unsigned, so negative kinds are refused too.
    if (static_cast<unsigned>(kind) > static_cast<unsigned>(eBuffer_VBuffer)) {
        Error_Runtime("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
                      "buffer_fast, buffer_vbuffer");
        return -1;
    }
    IBuffer* buffer = kind == eBuffer_Fast ? static_cast<IBuffer*>(new Buffer_Fast(size, alignment))
                                           : new Buffer_Standard(size, kind, alignment);
    return Buffer_Adopt(buffer);
}

int Buffer_CreateFromMemory(void* data, int size, bool ownsMemory) {
    auto* buffer = new Buffer_Standard();
    buffer->InitOverMemory(data, size, eBuffer_Fixed, 1, ownsMemory);
    return Buffer_Adopt(buffer);
}

int Buffer_Adopt(IBuffer* buffer) {
    if (buffer == nullptr) return -1;
    const int id = Buffer_AllocIndex();
    Table()[static_cast<size_t>(id)] = buffer;
    SerialTable& serials = Serials();
    if (serials.serials.size() < Table().size()) serials.serials.resize(Table().size(), 0);
    // Serials start at 1, which leaves 0 free to mean an empty slot.
    serials.serials[static_cast<size_t>(id)] = ++serials.last;
    return id;
}

IBuffer* Buffer_Get(int id) {
    const std::vector<IBuffer*>& table = Table();
    if (id < 0 || static_cast<size_t>(id) >= table.size()) return nullptr;
    return table[static_cast<size_t>(id)];
}

void Buffer_Delete(int id) {
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr) return;
    // Queued asynchronous loads must not write into a buffer that is gone.
    BufferAsync_ForgetBuffer(buffer);
    Table()[static_cast<size_t>(id)] = nullptr;
    Serials().serials[static_cast<size_t>(id)] = 0;
    delete buffer;
}

uint64_t Buffer_Serial(int id) {
    if (Buffer_Get(id) == nullptr) return 0;
    return Serials().serials[static_cast<size_t>(id)];
}

int Buffer_WriteValue(int id, int type, const BufferValueIn& value) {
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr) {
        Buffer_ReportError("Illegal Buffer Index");
        return -1;
    }
    return buffer->Write(type, value);
}

int Buffer_TableLength() {
    return static_cast<int>(Table().size());
}

void Buffer_FreeTable() {
    std::vector<IBuffer*>& table = Table();
    // Going through Buffer_Delete tells the asynchronous loads about each buffer; empty slots
    // return early there.
    for (size_t i = 0; i < table.size(); ++i) Buffer_Delete(static_cast<int>(i));
    table.clear();
    table.shrink_to_fit();
    // The last serial is kept, so serials given out after the table is freed are still new.
    Serials().serials.clear();
}
