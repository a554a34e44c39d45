// The table behind particle types and particle systems: slots of owned records named by their
// index. A new record takes the lowest empty slot; when no slot is empty the table grows by one
// slot at the end. Destroyed indices are therefore reused lowest first, and the table never
// shrinks until it is freed whole.
//
// The empty slots are kept in a min-heap, so creation costs O(log n) however large the table
// grows, instead of a scan from slot 0. Memory stays bounded by the peak number of live
// records: a slot is only added when none is empty, and the heap never holds more entries than
// there are empty slots.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

template <typename T>
class ParticleSlotTable {
public:
    // The index the next Create gives: the lowest empty slot, else the current length.
    int32_t NextIndex() const { return free_.empty() ? Length() : free_.front(); }

    // Puts a new default record into the slot NextIndex names and gives that index.
    int32_t Create() {
        int32_t index;
        if (free_.empty()) {
            index = Length();
            slots_.emplace_back();
        } else {
            std::pop_heap(free_.begin(), free_.end(), std::greater<int32_t>());
            index = free_.back();
            free_.pop_back();
        }
        slots_[static_cast<size_t>(index)] = std::make_unique<T>();
        return index;
    }

    // Frees the record of a used slot; anything else is ignored.
    void Destroy(int32_t index) {
        if (Get(index) == nullptr) return;
        slots_[static_cast<size_t>(index)].reset();
        free_.push_back(index);
        std::push_heap(free_.begin(), free_.end(), std::greater<int32_t>());
    }

    // The record of a used slot, or null for any other index (negative, past the table, empty).
    T* Get(int32_t index) const {
        if (index < 0 || index >= Length()) return nullptr;
        return slots_[static_cast<size_t>(index)].get();
    }

    int32_t Length() const { return static_cast<int32_t>(slots_.size()); }

    // Frees every record and the table itself; the length becomes 0.
    void FreeAll() {
        std::vector<std::unique_ptr<T>>().swap(slots_);
        std::vector<int32_t>().swap(free_);
    }

private:
    std::vector<std::unique_ptr<T>> slots_;
    std::vector<int32_t> free_; // min-heap of the empty slots' indices
};
