// Shared helpers of the skeleton tests: the hand-written fixtures (hero.json, hero.atlas), page
// images written by the tests, texture hooks that only record, and the fixture skeleton loaded
// through the runtime's own readers.
#pragma once

#include "gfx/GR_Screen.h"
#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Draw.h"
#include "skeleton/Skeleton_Entries.h"
#include "skeleton/Skeleton_Sprite.h"
#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Platform.h"
#include "skeleton/Spine_Skeleton.h"
#include "skeleton/Spine_SkeletonData.h"
#include "skeleton/Spine_SkeletonJson.h"
#include "support/Child_Process.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"
#include "support/Scoped_Env.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace skeleton_test {

inline std::string FixturePath(const std::string& name) {
    return std::string(SKELETON_FIXTURE_DIR) + "/" + name;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string ReadFixture(const std::string& name) {
    return ReadFile(FixturePath(name));
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A PNG page of one colour (0xAARRGGBB), the right half a second colour.
inline std::string PagePng(int32_t width, int32_t height, uint32_t left = 0xFFFF0000u, uint32_t right = 0xFF00FF00u) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t colour = x < width / 2 ? left : right;
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(colour >> 16);
            p[1] = uint8_t(colour >> 8);
            p[2] = uint8_t(colour);
            p[3] = uint8_t(colour >> 24);
        }
    }
    std::string png;
    GR_EncodePNG(rgba.data(), width, height, &png);
    return png;
}

// A folder of its own under the system's temporary folder, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skeleton-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        path = made != nullptr ? made : "";
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    std::string path;
};

// The fixture files in a folder: hero.json, hero.atlas and the two pages written as PNG.
inline void WriteHeroFiles(const std::string& folder) {
    WriteFile(folder + "/hero.json", ReadFixture("hero.json"));
    WriteFile(folder + "/hero.atlas", ReadFixture("hero.atlas"));
    WriteFile(folder + "/hero.png", PagePng(64, 64));
    WriteFile(folder + "/hero2.png", PagePng(32, 32, 0xFF0000FFu, 0xFFFFFFFFu));
}

// The numeric locale switched to one whose decimal point is a comma for the lifetime of the
// object: an installed one, else one made with localedef in a folder of its own. `active` tells
// whether one could be had; the locale and LOCPATH are put back at the end.
class CommaLocaleScope {
public:
    CommaLocaleScope() {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = current != nullptr ? current : "C";
        active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                 std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
        if (!active && !folder_.path.empty()) {
            const test_support::ChildEnd made = test_support::RunProgram(
                {"/usr/bin/localedef", "-i", "de_DE", "-f", "ISO-8859-1", folder_.path + "/de_DE"});
            if (made.ExitCode() == 0) {
                setenv("LOCPATH", folder_.path.c_str(), 1);
                active = std::setlocale(LC_NUMERIC, "de_DE") != nullptr;
            }
        }
        if (active) active = std::strtod("2.5", nullptr) == 2.0;
    }
    ~CommaLocaleScope() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    CommaLocaleScope(const CommaLocaleScope&) = delete;
    CommaLocaleScope& operator=(const CommaLocaleScope&) = delete;
    bool active = false;

private:
    TemporaryFolder folder_;
    std::string saved_;
    ScopedEnv locPath_{"LOCPATH"};
};

// Texture hooks that record what they are asked: each page gets the next id from 1000 and the
// size of `sizes` by page name (unchanged for a name not listed).
class FakeTextures {
public:
    FakeTextures() {
        Current() = this;
        saved_ = spine::SpinePlatform_SetTextureHooks({Create, Free});
    }
    ~FakeTextures() {
        spine::SpinePlatform_SetTextureHooks(saved_);
        Current() = nullptr;
    }
    FakeTextures(const FakeTextures&) = delete;
    FakeTextures& operator=(const FakeTextures&) = delete;

    struct Size {
        std::string page;
        int32_t width, height;
    };
    std::vector<Size> sizes;
    std::vector<std::string> created; // the paths, in order
    std::vector<int32_t> freed;       // the ids, in order
    int32_t next = 1000;

private:
    static FakeTextures*& Current() {
        static FakeTextures* current = nullptr;
        return current;
    }
    static void Create(spine::AtlasPageEntry* page, const char* path) {
        FakeTextures* self = Current();
        self->created.push_back(path != nullptr ? path : "");
        page->textureId = self->next++;
        for (const Size& size : self->sizes) {
            if (size.page == page->name) {
                page->width = size.width;
                page->height = size.height;
            }
        }
    }
    static void Free(spine::AtlasPageEntry* page) { Current()->freed.push_back(page->textureId); }

    spine::SpineTextureHooks saved_;
};

// The fixture skeleton read through the atlas and JSON readers, with recording textures whose
// pages have the fixture's sizes.
struct HeroData {
    HeroData() {
        textures.sizes = {{"hero.png", 64, 64}, {"hero2.png", 32, 32}};
        const std::string atlasText = ReadFixture("hero.atlas");
        atlas = spine::Atlas_Create(atlasText.data(), atlasText.size(), "", 0);
        json = spine::SkeletonJson_Create(atlas);
        const std::string text = ReadFixture("hero.json");
        data = spine::SkeletonJson_ReadSkeletonData(json, text.data(), text.size());
    }
    ~HeroData() {
        spine::SkeletonData_Dispose(data);
        spine::SkeletonJson_Dispose(json);
        spine::Atlas_Dispose(atlas);
    }
    HeroData(const HeroData&) = delete;
    HeroData& operator=(const HeroData&) = delete;
    std::string Error() const { return json != nullptr && json->error ? *json->error : std::string(); }

    FakeTextures textures;
    spine::Atlas* atlas = nullptr;
    spine::SkeletonJson* json = nullptr;
    spine::SkeletonData* data = nullptr;
};

// A skeleton read from JSON text against an atlas text, by default one of one region "r" (8 x 8
// on an 8 x 8 page), on recording textures with the console captured; disposed with the object.
struct SkeletonTextRead {
    explicit SkeletonTextRead(const std::string& text, std::string atlasText = "") {
        if (atlasText.empty())
            atlasText = "p.png\nsize: 8,8\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                        "r\nrotate: false\nxy: 0, 0\nsize: 8, 8\norig: 8, 8\noffset: 0, 0\nindex: -1\n";
        atlas = spine::Atlas_Create(atlasText.data(), atlasText.size(), "", 0);
        json = spine::SkeletonJson_Create(atlas);
        data = spine::SkeletonJson_ReadSkeletonData(json, text.data(), text.size());
    }
    ~SkeletonTextRead() {
        spine::SkeletonData_Dispose(data);
        spine::SkeletonJson_Dispose(json);
        spine::Atlas_Dispose(atlas);
    }
    SkeletonTextRead(const SkeletonTextRead&) = delete;
    SkeletonTextRead& operator=(const SkeletonTextRead&) = delete;
    std::string Error() const { return json->error ? *json->error : std::string(); }

    FakeTextures textures;
    ConsoleCapture console;
    spine::Atlas* atlas = nullptr;
    spine::SkeletonJson* json = nullptr;
    spine::SkeletonData* data = nullptr;
};

// A skeleton of one bone and one slot s whose bounding box "box" has `floats` values of 0, deformed
// by animation "a" with `keys` empty keys: three bytes of text per key, each key a copy of all the
// box's values once read.
inline std::string DeformedBoxSkeleton(int32_t floats, int32_t keys) {
    std::string text =
        R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}], "skins": {"default": {"s": {"box": {"type": "boundingbox", "vertexCount": )" +
        std::to_string(floats / 2) + R"(, "vertices": [)";
    for (int32_t i = 0; i < floats; ++i) text += i > 0 ? ",0" : "0";
    text += R"(]}}}}, "animations": {"a": {"deform": {"default": {"s": {"box": [)";
    for (int32_t i = 0; i < keys; ++i) text += i > 0 ? ",{}" : "{}";
    return text + "]}}}}}}";
}

// The name of a parameterised case from its description: letters and digits kept, the rest "_".
inline std::string CaseName(const char* what) {
    std::string name;
    for (const char* c = what; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The skeleton code installed in the sprite and instance code, as the program installs it, for the
// lifetime of the object; the hooks that were installed come back at the end.
class SkeletonHooksScope {
public:
    SkeletonHooksScope() : resources_(Resources_Hooks()), instance_(World_Hooks().instances.skeletons) {
        ResourcesHooks resources = resources_;
        resources.skeletons = Skeleton_SpriteHooks();
        resources.spriteDraw.draw_skeleton = SkeletonSprite_DrawHook;
        Resources_SetHooks(resources);
        ReplaceWorldHooks(&WorldHooks::instances, &WorldHooks::Instances::skeletons, Skeleton_InstanceHooks());
    }
    ~SkeletonHooksScope() {
        Resources_SetHooks(resources_);
        ReplaceWorldHooks(&WorldHooks::instances, &WorldHooks::Instances::skeletons, instance_);
    }
    SkeletonHooksScope(const SkeletonHooksScope&) = delete;
    SkeletonHooksScope& operator=(const SkeletonHooksScope&) = delete;

private:
    ResourcesHooks resources_;
    Instance_SkeletonHooks instance_;
};

// A skeleton read from JSON text as a sprite's asset, against an atlas text (none: no atlas, so no
// regions or meshes); a failed read is a test failure and gives an asset without data.
inline std::shared_ptr<SkeletonAsset> AssetFromJson(const std::string& text, const std::string& atlasText = "") {
    auto asset = std::make_shared<SkeletonAsset>();
    if (!atlasText.empty()) asset->atlas = spine::Atlas_Create(atlasText.data(), atlasText.size(), "", 0);
    asset->json = spine::SkeletonJson_Create(asset->atlas);
    asset->data = spine::SkeletonJson_ReadSkeletonData(asset->json, text.data(), text.size());
    EXPECT_NE(asset->data, nullptr) << (asset->json->error ? *asset->json->error : "");
    return asset;
}

// Skeleton data built record by record; disposed with the object.
struct BuiltData {
    BuiltData() : data(spine::SkeletonData_Create()) {}
    ~BuiltData() { spine::SkeletonData_Dispose(data); }
    BuiltData(const BuiltData&) = delete;
    BuiltData& operator=(const BuiltData&) = delete;
    spine::BoneData* Bone(const char* name, const char* parent = nullptr) {
        spine::BoneData* bone =
            spine::BoneData_Create(int32_t(data->bones.size()), name,
                                   parent != nullptr ? spine::SkeletonData_FindBone(data, parent) : nullptr);
        data->bones.push_back(bone);
        return bone;
    }
    spine::SlotData* Slot(const char* name, const char* bone) {
        spine::SlotData* slot =
            spine::SlotData_Create(int32_t(data->slots.size()), name, spine::SkeletonData_FindBone(data, bone));
        data->slots.push_back(slot);
        return slot;
    }
    spine::SkeletonData* data;
};

struct SkeletonOf {
    explicit SkeletonOf(const spine::SkeletonData* data) : skeleton(spine::Skeleton_Create(data)) {}
    ~SkeletonOf() { spine::Skeleton_Dispose(skeleton); }
    SkeletonOf(const SkeletonOf&) = delete;
    SkeletonOf& operator=(const SkeletonOf&) = delete;
    spine::Skeleton* operator->() const { return skeleton; }
    spine::Skeleton* skeleton;
};

} // namespace skeleton_test
