// cARRAY_CLASS: the runner's growable array of object pointers {capacity, used length,
// growth step, items}, stored through the memory manager.
//
// `cARRAY_CLASS<T>` owns its elements: setting the length to 0 (and destroying the array)
// deletes each element first. `cARRAY_CLASS_NO_DELETE<T>` only drops the pointers.
#pragma once

#include "core/Memory_Manager.h"

#include <cstdint>
#include <cstring>

// Whether an element slot or the object it points to reads as the freed-memory fill
// 0xFEEEFEEE (such elements were already freed and are not deleted again).
bool Array_HoldsFreedPattern(const void* item);

template <typename T, bool OwnsElements>
class cARRAY_CLASS_BASE {
public:
    explicit cARRAY_CLASS_BASE(int growthStep = kDefaultGrowthStep)
        : m_capacity(0), m_length(0), m_growth(growthStep > 0 ? growthStep : 1), m_items(nullptr) {}
    ~cARRAY_CLASS_BASE() { SetLength(0); }
    cARRAY_CLASS_BASE(const cARRAY_CLASS_BASE&) = delete;
    cARRAY_CLASS_BASE& operator=(const cARRAY_CLASS_BASE&) = delete;

    // n == capacity: nothing. n == 0: (owning arrays delete the elements) frees the items.
    // Otherwise the items are resized to n entries; entries beyond the old capacity are null.
    void SetLength(int n) {
        if (n < 0 || n == m_capacity) return;
        if (n == 0) {
            if constexpr (OwnsElements) DeleteElements();
            MemoryManager::Free(m_items);
            m_items = nullptr;
            m_capacity = m_length = 0;
            return;
        }
        const int oldCapacity = m_capacity;
        if (n > oldCapacity) {
            T** grown = static_cast<T**>(MemoryManager::ReAlloc(m_items, size_t(n) * sizeof(T*), __FILE__, __LINE__));
            if (grown == nullptr) return;
            m_items = grown;
            // The block may have been larger than the old capacity (blocks never shrink), or new.
            std::memset(static_cast<void*>(m_items + oldCapacity), 0, size_t(n - oldCapacity) * sizeof(T*));
        } else {
            // The block keeps its size; clear the dropped entries so that growing again finds nulls.
            std::memset(static_cast<void*>(m_items + n), 0, size_t(oldCapacity - n) * sizeof(T*));
        }
        m_capacity = n;
        if (m_length > n) m_length = n;
    }

    // Stores the item in the first empty slot below the used length, else at the used length
    // (growing by the growth step when full); returns the index.
    int Add(T* item) {
        for (int i = 0; i < m_length; ++i) {
            if (m_items[i] == nullptr) {
                m_items[i] = item;
                return i;
            }
        }
        if (m_length >= m_capacity) {
            SetLength(m_capacity + m_growth);
            if (m_length >= m_capacity) return -1;
        }
        m_items[m_length] = item;
        return m_length++;
    }

    // Stores at i (growing the capacity when i is beyond it) and raises the used length to
    // i + 1 when needed. A negative index is ignored.
    void SetItem(int i, T* item) {
        if (i < 0) return;
        if (i >= m_capacity) {
            SetLength(i + 1 > m_capacity + m_growth ? i + 1 : m_capacity + m_growth);
            if (i >= m_capacity) return;
        }
        m_items[i] = item;
        if (i >= m_length) m_length = i + 1;
    }

    // The item at i, or null when i is outside the capacity.
    T* GetItem(int i) const { return i >= 0 && i < m_capacity ? m_items[i] : nullptr; }

    // Grows the used length by one, moves the entries from i up and stores the item at i.
    void Insert(int i, T* item) {
        if (i < 0 || i > m_length) return;
        if (m_length >= m_capacity) {
            SetLength(m_capacity + m_growth);
            if (m_length >= m_capacity) return;
        }
        std::memmove(static_cast<void*>(m_items + i + 1), m_items + i, size_t(m_length - i) * sizeof(T*));
        m_items[i] = item;
        ++m_length;
    }

    int Capacity() const { return m_capacity; }
    int Length() const { return m_length; }
    int GrowthStep() const { return m_growth; }

    static constexpr int kDefaultGrowthStep = 8;

private:
    void DeleteElements() {
        for (int i = 0; i < m_capacity; ++i) {
            T* item = m_items[i];
            if (item == nullptr || Array_HoldsFreedPattern(item)) continue;
            delete item;
        }
    }

    int m_capacity;
    int m_length;
    int m_growth;
    T** m_items;
};

template <typename T>
using cARRAY_CLASS = cARRAY_CLASS_BASE<T, true>;
template <typename T>
using cARRAY_CLASS_NO_DELETE = cARRAY_CLASS_BASE<T, false>;
