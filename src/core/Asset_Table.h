// The table of every kind of asset (sprites, sounds, objects, backgrounds, paths, fonts,
// timelines, scripts, rooms, shaders): slots by index, each holding an asset or nothing, a name
// per slot and a name index.
//
// Indices are never renumbered or reused: deleting empties the slot and frees its name, and the
// table only grows (an add that failed may give its own last slot back). An empty slot has no
// name. A missing asset's name reads as "<undefined>"; a live slot without a name reads as ""
// and no name finds it.
//
// Several slots may hold the same name (the game file may repeat one, and the names a table
// makes up, "__newsprite%d" and the like, may be a game file's names too). The name index keeps,
// for each name, every slot that holds it, so that deleting one leaves the name to the others.
// Which of them a name answers is the one rule in which the kinds differ, and each kind says
// which it keeps where it makes its table: the first slot in index order, or the last. Names are
// only given when a slot is made, in index order, so the last slot is the one that took the
// name last.
//
// Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Which of the slots that share a name the name answers.
enum class AssetNameOrder {
    First, // the lowest index
    Last,  // the highest index: the slot that took the name last
};

template <typename T>
class AssetTable {
public:
    explicit AssetTable(AssetNameOrder order) : m_order(order) {}

    int32_t Count() const { return int32_t(m_items.size()); }
    bool InRange(int32_t index) const { return index >= 0 && size_t(index) < m_items.size(); }
    bool Exists(int32_t index) const { return InRange(index) && m_items[size_t(index)] != nullptr; }
    // Null for an index out of range or an empty slot.
    T* Data(int32_t index) const { return Exists(index) ? m_items[size_t(index)].get() : nullptr; }

    // "<undefined>" for an index out of range or an empty slot; "" for a live slot without a name.
    const char* Name(int32_t index) const {
        if (!Exists(index)) return "<undefined>";
        const char* name = NameText(index);
        return name != nullptr ? name : "";
    }
    // The slot's own name text, null when it has none. The text stays where it is until the
    // slot's name goes (a delete, a clear), so a record may keep the pointer.
    const char* NameText(int32_t index) const {
        if (!InRange(index) || !m_names[size_t(index)]) return nullptr;
        return m_names[size_t(index)]->c_str();
    }
    // The slot the name answers (byte for byte, case-sensitive), or -1.
    int32_t Find(const char* name) const {
        if (name == nullptr) return -1;
        const auto found = m_index.find(std::string_view(name));
        if (found == m_index.end()) return -1;
        return m_order == AssetNameOrder::First ? found->second.front() : found->second.back();
    }

    // Empties the table.
    void Clear() {
        m_items.clear();
        m_names.clear();
        m_index.clear();
    }
    // Grows the table with empty slots, or drops the slots from `count` on.
    void Resize(int32_t count) {
        const size_t size = count > 0 ? size_t(count) : 0;
        while (m_items.size() > size) RemoveLast();
        m_items.resize(size);
        m_names.resize(size);
    }
    // Puts an asset (and a name, null for none) into a slot in range; the old ones go.
    void Place(int32_t index, std::unique_ptr<T> item, const char* name) {
        Unname(index);
        m_items[size_t(index)] = std::move(item);
        if (m_items[size_t(index)] != nullptr && name != nullptr) Name(index, name);
    }
    // Swaps the asset of a slot in range for another, keeping the slot's name.
    void Replace(int32_t index, std::unique_ptr<T> item) {
        if (item == nullptr) Unname(index);
        m_items[size_t(index)] = std::move(item);
    }
    // Appends a slot holding the asset and the name (null for none); returns its index.
    int32_t Append(std::unique_ptr<T> item, const char* name) {
        const int32_t index = Count();
        m_items.emplace_back();
        m_names.emplace_back();
        Place(index, std::move(item), name);
        return index;
    }
    // Appends a slot named by `pattern` with its index ("__newfont%d").
    int32_t AppendNumbered(std::unique_ptr<T> item, const char* pattern) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, int(Count()));
        return Append(std::move(item), name);
    }
    // Deletes the asset and name of a live slot; false when there is none.
    bool Delete(int32_t index) {
        if (!Exists(index)) return false;
        Place(index, nullptr, nullptr);
        return true;
    }
    // Gives the last slot back (an add that failed): its asset and name go.
    void RemoveLast() {
        if (m_items.empty()) return;
        Unname(Count() - 1);
        m_items.pop_back();
        m_names.pop_back();
    }

    // Every asset in index order, with its index.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]) visit(int32_t(i), *m_items[i]);
    }

private:
    // Heterogeneous look-up: a name is found without making a string of it.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using NameIndex = std::unordered_map<std::string, std::vector<int32_t>, NameHash, std::equal_to<>>;

    void Name(int32_t index, const char* name) {
        m_names[size_t(index)] = std::make_unique<std::string>(name);
        std::vector<int32_t>& slots = m_index[*m_names[size_t(index)]];
        slots.insert(std::upper_bound(slots.begin(), slots.end(), index), index);
    }
    void Unname(int32_t index) {
        std::unique_ptr<std::string>& name = m_names[size_t(index)];
        if (!name) return;
        const auto found = m_index.find(std::string_view(*name));
        if (found != m_index.end()) {
            std::vector<int32_t>& slots = found->second;
            slots.erase(std::remove(slots.begin(), slots.end(), index), slots.end());
            if (slots.empty()) m_index.erase(found);
        }
        name.reset();
    }

    AssetNameOrder m_order;
    std::vector<std::unique_ptr<T>> m_items;
    std::vector<std::unique_ptr<std::string>> m_names; // null for a slot without a name
    NameIndex m_index;                                 // name -> the slots holding it, ascending
};
