// Name indexes behind the skeleton runtime's finders. A finder answers exactly what a scan of its
// records in order would (the first record of a name; for a skin, the newest entry of a slot and
// name) through a hash table that takes in the records appended since its last lookup, so a file
// that names thousands of records thousands of times is read in time proportional to its size.
//
// The arrays indexed only grow while they are looked up (the readers append, nothing removes or
// renames a record); one found shorter than what was indexed is indexed afresh. A copy of an index
// starts empty and indexes its own array on its first lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace spine {

// How many name probes and records taken into an index (or compared by a scan) the finders have
// made since the process started: tests read it to see that lookups stay in proportion to a file.
uint64_t NameIndex_Visits();
void NameIndex_CountVisits(uint64_t visits);

// Positions of the first record of each name in an array of pointers to records with a `name`.
// The records are separate blocks, so the index keeps views of their names.
class NameIndex {
public:
    NameIndex() = default;
    NameIndex(const NameIndex&) {}
    NameIndex& operator=(const NameIndex&) {
        Reset();
        return *this;
    }

    // The position of the first record named `name` (compared as a C text), or -1.
    template <typename Record>
    int32_t Find(const std::vector<Record*>& records, const char* name) {
        if (name == nullptr) return -1;
        if (records.size() < indexed_) Reset();
        NameIndex_CountVisits(records.size() - indexed_ + 1);
        for (; indexed_ < records.size(); ++indexed_)
            first_.try_emplace(std::string_view(records[indexed_]->name), int32_t(indexed_));
        const auto found = first_.find(std::string_view(name));
        return found != first_.end() ? found->second : -1;
    }

private:
    void Reset() {
        first_.clear();
        indexed_ = 0;
    }

    std::unordered_map<std::string_view, int32_t> first_;
    size_t indexed_ = 0;
};

// The key of a skin entry: its slot index and a copy of its name (entries live in their array
// and move when it grows), found by a view of a name.
struct SlotNameKey {
    int32_t slotIndex;
    std::string name;
};
struct SlotNameView {
    int32_t slotIndex;
    std::string_view name;
};
struct SlotNameHash {
    using is_transparent = void;
    size_t operator()(const SlotNameKey& key) const { return Of(key.slotIndex, key.name); }
    size_t operator()(const SlotNameView& key) const { return Of(key.slotIndex, key.name); }
    static size_t Of(int32_t slotIndex, std::string_view name) {
        return std::hash<std::string_view>()(name) ^ (size_t(uint32_t(slotIndex)) * 0x9E3779B97F4A7C15ull);
    }
};
struct SlotNameEqual {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        return a.slotIndex == b.slotIndex && std::string_view(a.name) == std::string_view(b.name);
    }
};
template <typename Value>
using SlotNameMap = std::unordered_map<SlotNameKey, Value, SlotNameHash, SlotNameEqual>;

// Positions of the newest entry of each slot index and name in an array of entries with a
// `slotIndex` and a `name`.
class SlotNameIndex {
public:
    SlotNameIndex() = default;
    SlotNameIndex(const SlotNameIndex&) {}
    SlotNameIndex& operator=(const SlotNameIndex&) {
        Reset();
        return *this;
    }

    // The position of the newest entry of the slot index named `name`, or -1.
    template <typename Entry>
    int32_t Find(const std::vector<Entry>& entries, int32_t slotIndex, const char* name) {
        if (name == nullptr) return -1;
        if (entries.size() < indexed_) Reset();
        NameIndex_CountVisits(entries.size() - indexed_ + 1);
        for (; indexed_ < entries.size(); ++indexed_) {
            const Entry& entry = entries[indexed_];
            newest_.insert_or_assign(SlotNameKey{entry.slotIndex, entry.name}, int32_t(indexed_));
        }
        const auto found = newest_.find(SlotNameView{slotIndex, std::string_view(name)});
        return found != newest_.end() ? found->second : -1;
    }

private:
    void Reset() {
        newest_.clear();
        indexed_ = 0;
    }

    SlotNameMap<int32_t> newest_;
    size_t indexed_ = 0;
};

// For each slot index and name, the positions (in array order, each once) of the owners (records
// with `entries`, such as skins) that have an entry of it. Built whole on the first
// lookup and again when the number of owners changes: the owners' entries must be complete by
// then, as a skin's are once its data is read.
class SlotNameOwnerIndex {
public:
    SlotNameOwnerIndex() = default;
    SlotNameOwnerIndex(const SlotNameOwnerIndex&) {}
    SlotNameOwnerIndex& operator=(const SlotNameOwnerIndex&) {
        owners_.clear();
        indexed_ = 0;
        built_ = false;
        return *this;
    }

    template <typename Owner>
    const std::vector<int32_t>& Find(const std::vector<Owner*>& owners, int32_t slotIndex, const char* name) {
        static const std::vector<int32_t> kNone;
        if (name == nullptr) return kNone;
        if (!built_ || owners.size() != indexed_) Build(owners);
        NameIndex_CountVisits(1);
        const auto found = owners_.find(SlotNameView{slotIndex, std::string_view(name)});
        return found != owners_.end() ? found->second : kNone;
    }

private:
    template <typename Owner>
    void Build(const std::vector<Owner*>& owners) {
        owners_.clear();
        built_ = true;
        indexed_ = owners.size();
        for (size_t at = 0; at < owners.size(); ++at) {
            NameIndex_CountVisits(owners[at]->entries.size() + 1);
            for (const auto& entry : owners[at]->entries) {
                std::vector<int32_t>& positions = owners_[SlotNameKey{entry.slotIndex, entry.name}];
                if (positions.empty() || positions.back() != int32_t(at)) positions.push_back(int32_t(at));
            }
        }
    }

    SlotNameMap<std::vector<int32_t>> owners_;
    size_t indexed_ = 0;
    bool built_ = false;
};

} // namespace spine
