// What the data-structure containers and their built-ins share: the id tables (one per
// container kind), the comparison precision, the look-up error, the lock, and the value
// records of the containers' text form.
//
// Scripts hold a container by its id, an index into the table of its kind. Ids are handed out
// lowest-free-first; a table only grows (16 slots at a time) and its used count never falls,
// so a destroyed container's id goes to the next container of that kind.
#pragma once

#include "core/Static_Defaults.h"
#include "core/Value_RValue.h"
#include "ds/Buffer_Async.h"

#include <cstdint>
#include <vector>

class CStream;

// Container kinds as scripts name them (ds_exists).
constexpr int32_t DS_TYPE_MAP = 1;
constexpr int32_t DS_TYPE_LIST = 2;
constexpr int32_t DS_TYPE_STACK = 3;
constexpr int32_t DS_TYPE_QUEUE = 4;
constexpr int32_t DS_TYPE_GRID = 5;
constexpr int32_t DS_TYPE_PRIORITY = 6;

// The non-fatal report of a look-up that finds no container.
constexpr const char DS_MISSING_MESSAGE[] = "Data structure with index does not exist.";

// One id table: slot i holds the container with id i, or null when the id is free.
template <typename T>
class DsTable {
public:
    DsTable() = default;
    DsTable(const DsTable&) = delete;
    DsTable& operator=(const DsTable&) = delete;

    // Reserves the lowest free id and leaves its slot empty (the caller stores the container).
    // The walk starts at the lowest slot that may be free, so that taking ids one after
    // another costs no pass over every slot in use.
    int32_t AllocIndex() {
        for (int32_t i = firstFree_; i < used_; ++i) {
            ++visits_;
            if (slots_[static_cast<size_t>(i)] == nullptr) return firstFree_ = i;
        }
        if (used_ >= Capacity()) slots_.resize(static_cast<size_t>(used_) + 16, nullptr);
        firstFree_ = used_;
        return used_++;
    }
    // Reserves an id and stores `container` there.
    int32_t Add(T* container) {
        const int32_t id = AllocIndex();
        Set(id, container);
        return id;
    }
    // The container under `id`, or null for an id outside 0 .. used - 1 or a free slot.
    T* Get(int32_t id) const { return InRange(id) ? slots_[static_cast<size_t>(id)] : nullptr; }
    bool InRange(int32_t id) const { return id >= 0 && id < used_; }
    // Stores `container` in a reserved slot (out-of-range ids are ignored).
    void Set(int32_t id, T* container) {
        if (!InRange(id)) return;
        slots_[static_cast<size_t>(id)] = container;
        if (container == nullptr && id < firstFree_) firstFree_ = id;
        if (container != nullptr && id == firstFree_) ++firstFree_;
    }
    // Deletes the container under `id` and frees the id; nothing for a free or unknown id.
    void Destroy(int32_t id) {
        if (!InRange(id)) return;
        T* container = slots_[static_cast<size_t>(id)];
        Set(id, nullptr);
        delete container;
    }
    int32_t Used() const { return used_; }
    int32_t Capacity() const { return static_cast<int32_t>(slots_.size()); }
    // The slot array (used entries first); for the garbage pass and the debugger.
    T* const* Slots() const { return slots_.data(); }
    // Deletes every container and forgets every id (tests; the running program never does).
    void Reset() {
        for (T*& slot : slots_) {
            delete slot;
            slot = nullptr;
        }
        slots_.clear();
        used_ = 0;
        firstFree_ = 0;
    }
    // Slots AllocIndex has looked at since the table was made (tests check that it stays linear).
    int64_t Visits() const { return visits_; }

private:
    std::vector<T*> slots_;
    int32_t used_ = 0;
    int32_t firstFree_ = 0; // every slot below it holds a container
    int64_t visits_ = 0;
};

// The table of one container kind, made on first use and kept until the process has ended.
template <typename T>
DsTable<T>& DS_ProcessTable() {
    return Static_KeptUntilExit<DsTable<T>, T>();
}

// The precision containers compare stored values with (RValue_Compare's tolerance): 1e-08 at
// start, never negative.
double DS_Precision();
void DS_SetPrecision(double precision); // stores the absolute value

// Reports DS_MISSING_MESSAGE as a non-fatal runtime error.
void DS_ReportMissing();

// Sets a built-in's result to a copy of a stored value with both container marks cleared.
inline void DS_SetUnmarkedCopy(RValue& result, const RValue& value) {
    RValue_Assign(result, value);
    result.kind &= KIND_MASK;
}

// ---- value records of the text form -------------------------------------------------------

// The three encodings a reader accepts: the current one, the legacy one (kind word, double and
// text in every record) and the previous one.
enum class DsValueEncoding : int32_t {
    Current = 0,
    Legacy = 1,
    Previous = 2,
};

// Deepest array nesting the value records follow: a deeper array is written without rows, and
// reading one ends the record (the rest of the stream reads as if the text had ended).
constexpr int DS_VALUE_MAX_DEPTH = 256;

// Appends one value record in the current encoding: the kind word (marks included), then the
// payload of its kind. Kinds without a payload of their own are written as the bare kind word
// with a message on the debug console.
void DS_WriteValue(CStream* stream, const RValue& value);
// Releases what `value` holds and reads one record in `encoding` into it (flags 0).
void DS_ReadValue(RValue& value, CStream* stream, DsValueEncoding encoding);
