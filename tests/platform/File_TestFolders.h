// A save area and a game folder in a fresh temporary folder, for the length of a test. The
// current folder is the game folder (as when the game is started from its own folder) and the
// working directory is the game folder too; both are put back afterwards.
#pragma once

#include "core/Memory_Manager.h"
#include "ds/Ds_Hooks.h"
#include "ds/Stream_FileAccess.h"
#include "platform/File_SaveArea.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

class FileFolders : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/file_folders_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/game");
        char current[4096];
        ASSERT_NE(::getcwd(current, sizeof current), nullptr);
        previous = current;
        ASSERT_EQ(::chdir((root + "/game").c_str()), 0);
        ASSERT_TRUE(LoadSave_SetUp((root + "/save/").c_str(), (root + "/game/").c_str(), (root + "/game/").c_str()));
        LoadSave_InstallDsFiles();
    }
    void TearDown() override {
        DsHooks ds = Ds_Hooks();
        ds.files = nullptr;
        ds.acceptSavePrefix = nullptr;
        Ds_SetHooks(ds);
        LoadSave_SetFolders(nullptr, nullptr, nullptr);
        PickedPaths_Clear();
        EXPECT_EQ(::chdir(previous.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string Save(const std::string& name) const { return root + "/save/" + name; }
    std::string Game(const std::string& name) const { return root + "/game/" + name; }
    static void Put(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Get(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    std::string root;
    std::string previous;
};

// A memory-manager block as a text, freed. The size is read after the block was made.
inline std::string TakeBlock(void* block, const int& size) {
    if (block == nullptr) return "<null>";
    std::string text(static_cast<const char*>(block), static_cast<size_t>(size));
    MEM_FREE(block);
    return text;
}
