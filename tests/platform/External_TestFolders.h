// A temporary save area and game folder (with error reports logged, not shown), and copies of the project's test
// library placed in them (tests/platform/programs/External_TestLibrary.c). The copy renames the placeholder exports
// "_Sub1a16" and "_Botga16" to the decorated names "_Sub2@16" and "_Both@16", which the toolchain
// cannot produce itself; each pair has the same GNU hash, so the library's symbol table stays valid.
#pragma once

#include "core/Error_Runtime.h"
#include "platform/External_Library.h"
#include "platform/File_SaveArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#ifndef RUNNER_EXTERNAL_TEST_LIBRARY
#error "RUNNER_EXTERNAL_TEST_LIBRARY names the built test library"
#endif

// The file name scripts use for the test library.
inline constexpr const char* kTestLibrary = "libexternal_test.so";

// Writes the test library to `path` with the decorated exports renamed; false when the built
// library cannot be read or does not hold a placeholder.
inline bool External_CopyTestLibrary(const std::string& path) {
    std::ifstream in(RUNNER_EXTERNAL_TEST_LIBRARY, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each placeholder differs from its name in two characters whose GNU hash contributions cancel.
    static const std::pair<std::string, std::string> kRenames[] = {
        {std::string("_Sub1a16\0", 9), std::string("_Sub2@16\0", 9)},
        {std::string("_Botga16\0", 9), std::string("_Both@16\0", 9)},
    };
    for (const auto& [placeholder, decorated] : kRenames) {
        int replaced = 0;
        for (auto at = std::search(bytes.begin(), bytes.end(), placeholder.begin(), placeholder.end());
             at != bytes.end(); at = std::search(at + 1, bytes.end(), placeholder.begin(), placeholder.end())) {
            std::copy(decorated.begin(), decorated.end(), at);
            ++replaced;
        }
        // The dynamic symbol table holds the name; the static one and debug data may hold it again.
        if (replaced < 1) return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

class ExternalFolders : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/external_XXXXXX";
        root_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(SaveFolder());
        std::filesystem::create_directories(GameFolder());
        LoadSave_SetFolders(SaveFolder().c_str(), GameFolder().c_str(), nullptr);
        External_SetCallsDisabled(false);
        // Reports are kept and logged, never shown in a dialog.
        Error_ResetState();
        g_ErrorState.headless = true;
    }
    void TearDown() override {
        Error_ResetState();
        g_ErrorState.headless = false;
        External_FreeAll();
        External_SetCallsDisabled(false);
        LoadSave_SetFolders(nullptr, nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::string SaveFolder() const { return root_ + "/save"; }
    std::string GameFolder() const { return root_ + "/game"; }
    // Copies the test library into the game folder (or the save area) under `name`.
    void InstallInGame(const char* name = kTestLibrary) {
        ASSERT_TRUE(External_CopyTestLibrary(GameFolder() + "/" + name));
    }
    void InstallInSave(const char* name = kTestLibrary) {
        ASSERT_TRUE(External_CopyTestLibrary(SaveFolder() + "/" + name));
    }

    std::string root_;
};
