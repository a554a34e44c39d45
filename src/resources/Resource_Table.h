// A resource table: slots by index, each holding a resource or nothing, with a name per slot.
// Indices are never renumbered or reused: deleting leaves the slot empty, and the table only
// grows. A missing resource or name reads as "<undefined>". Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

template <typename T>
class ResourceTable {
public:
    int32_t Count() const { return int32_t(m_items.size()); }
    bool InRange(int32_t index) const { return index >= 0 && size_t(index) < m_items.size(); }
    bool Exists(int32_t index) const { return InRange(index) && m_items[size_t(index)] != nullptr; }
    T* Data(int32_t index) const { return Exists(index) ? m_items[size_t(index)].get() : nullptr; }

    const char* Name(int32_t index) const {
        if (!Exists(index) || !m_names[size_t(index)]) return "<undefined>";
        return m_names[size_t(index)]->c_str();
    }
    // The first used slot whose name equals the text byte for byte, else -1.
    int32_t Find(const char* name) const {
        if (!name) return -1;
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] && m_names[i] && std::strcmp(m_names[i]->c_str(), name) == 0) return int32_t(i);
        return -1;
    }

    // Empties the table.
    void Clear() {
        m_items.clear();
        m_names.clear();
    }
    // Empty slots up to `count`.
    void Resize(int32_t count) {
        m_items.resize(size_t(count));
        m_names.resize(size_t(count));
    }
    // Puts a resource (and a name, null for none) into a slot in range; the old ones go.
    void Place(int32_t index, std::unique_ptr<T> item, const char* name) {
        m_items[size_t(index)] = std::move(item);
        m_names[size_t(index)] = name ? std::make_unique<std::string>(name) : nullptr;
    }
    // Swaps the resource of a slot in range, keeping its name.
    void Replace(int32_t index, std::unique_ptr<T> item) { m_items[size_t(index)] = std::move(item); }
    // Appends a slot holding the resource, named by `pattern` with its index ("__newfont%d").
    int32_t Append(std::unique_ptr<T> item, const char* pattern) {
        const int32_t index = Count();
        char name[64];
        std::snprintf(name, sizeof name, pattern, index);
        m_items.push_back(std::move(item));
        m_names.push_back(std::make_unique<std::string>(name));
        return index;
    }
    // Deletes the resource and name of a used slot; false when there is none.
    bool Delete(int32_t index) {
        if (!Exists(index)) return false;
        m_items[size_t(index)].reset();
        m_names[size_t(index)].reset();
        return true;
    }

    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const auto& item : m_items)
            if (item) visit(*item);
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
    std::vector<std::unique_ptr<std::string>> m_names;
};
