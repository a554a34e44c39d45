// A small map table standing in for the ds_map table in tests of the asynchronous machinery:
// ids from 0 in creation order (never reused), string and number values kept as text, and a
// record of which maps were destroyed.
#pragma once

#include "ds/Async_Requests.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace async_test {

struct FakeMaps {
    std::vector<std::map<std::string, std::string>> maps; // by id
    std::vector<bool> alive;                              // by id
    std::vector<int32_t> destroyed;                       // ids, in destruction order
    std::vector<std::vector<std::string>> order;          // by id: the keys in the order added

    static FakeMaps*& Current() {
        static FakeMaps* current = nullptr;
        return current;
    }
    static bool Valid(int32_t id) {
        FakeMaps* m = Current();
        return m != nullptr && id >= 0 && id < static_cast<int32_t>(m->alive.size()) &&
               m->alive[static_cast<size_t>(id)];
    }
    static bool Add(int32_t id, const char* key, const std::string& value) {
        if (!Valid(id)) return false;
        // Like the ds_map add: a key already present keeps its first value.
        if (!Current()->maps[static_cast<size_t>(id)].emplace(key, value).second) return false;
        Current()->order[static_cast<size_t>(id)].push_back(key);
        return true;
    }

    static const AsyncMapService* Service() {
        static const AsyncMapService service = {
            [] {
                FakeMaps* m = Current();
                m->maps.emplace_back();
                m->order.emplace_back();
                m->alive.push_back(true);
                return static_cast<int32_t>(m->maps.size() - 1);
            },
            [](int32_t id) {
                if (!Valid(id)) return;
                Current()->alive[static_cast<size_t>(id)] = false;
                Current()->destroyed.push_back(id);
            },
            [](int32_t id) { return Valid(id); },
            [](int32_t id, const char* key, double value) {
                char text[64];
                std::snprintf(text, sizeof(text), "%g", value);
                return Add(id, key, text);
            },
            [](int32_t id, const char* key, const char* value) { return Add(id, key, value); },
            [](int32_t id) {
                if (!Valid(id)) return;
                Current()->maps[static_cast<size_t>(id)].clear();
                Current()->order[static_cast<size_t>(id)].clear();
            },
        };
        return &service;
    }

    FakeMaps() {
        Current() = this;
        Async_SetMapService(Service());
    }
    ~FakeMaps() {
        Async_SetMapService(nullptr);
        Current() = nullptr;
    }
    FakeMaps(const FakeMaps&) = delete;
    FakeMaps& operator=(const FakeMaps&) = delete;

    // A map made by the test itself, filled with one entry.
    int32_t Make(const std::string& key, const std::string& value) {
        const int32_t id = Service()->create();
        Add(id, key.c_str(), value);
        return id;
    }
    bool Alive(int32_t id) const { return Valid(id); }
};

} // namespace async_test
