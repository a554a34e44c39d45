// Loading, freeing and querying skeleton sprites.
#include "skeleton/Skeleton_Sprite.h"

#include "core/Console_Output.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "resources/Sprite_Class.h"
#include "skeleton/Skeleton_Scramble.h"
#include "skeleton/Spine_Animation.h"
#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Platform.h"
#include "skeleton/Spine_SkeletonData.h"
#include "skeleton/Spine_SkeletonJson.h"

#include <mutex>
#include <vector>

// The data goes first because its attachments may refer to regions of the atlas, which goes last.
SkeletonAsset::~SkeletonAsset() {
    spine::SkeletonData_Dispose(data);
    spine::SkeletonJson_Dispose(json);
    // The pages of a sprite's own atlas take their textures with them.
    const bool releasing = spine::SpinePlatform_SpriteRelease();
    // The flag is shared by all atlas disposal, so it is raised for this one call and then put
    // back. The small atlases of run-time attachments rely on it being off, or they would take the
    // game's textures along.
    spine::SpinePlatform_SetSpriteRelease(true);
    spine::Atlas_Dispose(atlas);
    spine::SpinePlatform_SetSpriteRelease(releasing);
}

// Splits at the last slash of either kind, and the folder keeps that slash so that names can be
// appended directly.
void SkeletonSprite_SplitPath(const char* path, std::string* folder, std::string* baseName) {
    const std::string text = path != nullptr ? path : "";
    const size_t separator = text.find_last_of("/\\");
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = text.rfind('.');
    // Only a dot after the last slash ends the name: "spr/hero.v2.json" gives "hero.v2", while in
    // "a.b/hero" the dot belongs to the folder and the name stays "hero".
    const size_t end = dot != std::string::npos && dot >= start ? dot : text.size();
    *folder = text.substr(0, start);
    *baseName = text.substr(start, end - start);
}

CSkeletonSprite::~CSkeletonSprite() {
    Free();
}

// Drops this sprite's hold on the old asset before loading, so a failed load does not leave the
// earlier skeleton in place.
bool CSkeletonSprite::FromFile(const char* path) {
    asset_.reset();
    std::string folder, baseName;
    SkeletonSprite_SplitPath(path, &folder, &baseName);
    // Page images must come from the files here, not from a picture left registered by a record.
    spine::SpinePlatform_ClearEmbeddedPage();
    return LoadFiles(baseName, folder);
}

// Looks for the atlas and the skeleton text side by side under one base name. A missing atlas does
// not stop the reading; IsValid rejects the result later.
bool CSkeletonSprite::LoadFiles(const std::string& baseName, const std::string& folder) {
    auto asset = std::make_shared<SkeletonAsset>();
    const std::string stem = folder + baseName;
    asset->atlas = spine::Atlas_CreateFromFile((stem + ".atlas").c_str(), 0);
    if (asset->atlas != nullptr) {
        if (const spine::AtlasRegionEntry* region = asset->atlas->regions)
            g_DebugConsole->Output("First region name: %s, x: %d, y: %d\n", region->name.c_str(), region->x, region->y);
        if (const spine::AtlasPageEntry* page = asset->atlas->pages)
            g_DebugConsole->Output("First page name: %s, size: %d, %d\n", page->name.c_str(), page->width,
                                   page->height);
    }
    asset->json = spine::SkeletonJson_Create(asset->atlas);
    asset->data = spine::SkeletonJson_ReadSkeletonDataFile(asset->json, (stem + ".json").c_str());
    // Stored before the data is checked, so after a failure the asset exists without data and
    // IsValid is what tells the difference.
    asset_ = asset;
    if (asset->data == nullptr) {
        g_DebugConsole->Output("Error: %s\n", asset->json->error ? asset->json->error->c_str() : "");
        return false;
    }
    if (asset->data->defaultSkin != nullptr)
        g_DebugConsole->Output("Default skin name: %s\n", asset->data->defaultSkin->name.c_str());
    return true;
}

// The record holds the skeleton text, the atlas text and the page image back to back, and the
// three lengths give the borders between them.
bool CSkeletonSprite::FromChunk(const uint8_t* data, size_t available, int32_t jsonLength, int32_t atlasLength,
                                int32_t imageLength, int32_t pageWidth, int32_t pageHeight, const char* spriteName) {
    asset_.reset();
    auto asset = std::make_shared<SkeletonAsset>();
    // Set before the checks, so each failure below leaves an empty or partial asset that IsValid
    // refuses.
    asset_ = asset;
    // Negative lengths are refused before the conversion to size_t, where -1 would turn into a
    // huge number. Lengths of 100, 50 and 1000 need at least 1150 bytes.
    if (data == nullptr || jsonLength < 0 || atlasLength < 0 || imageLength < 0 ||
        size_t(jsonLength) + size_t(atlasLength) + size_t(imageLength) > available)
        return false;
    // Copies of the two texts, unscrambled: the game file image stays as it was read.
    std::vector<char> jsonText(data, data + jsonLength);
    std::vector<char> atlasText(data + jsonLength, data + jsonLength + atlasLength);
    // The key restarts at its seed for each text, so the two are decoded separately; one pass over
    // both would garble the second.
    skeleton_scramble::Descramble(reinterpret_cast<uint8_t*>(jsonText.data()), jsonText.size());
    skeleton_scramble::Descramble(reinterpret_cast<uint8_t*>(atlasText.data()), atlasText.size());
    if (jsonText.empty() || jsonText[0] != '{') {
        // The text is not a skeleton this runner can read (another tool's key, or damage).
        g_DebugConsole->Output("Skeleton sprite %s: its skeleton data could not be read\n",
                               spriteName != nullptr ? spriteName : "");
        return false;
    }
    // The image is registered just for the creation of the atlas, whose page is loaded from it.
    // Clearing it right after keeps other atlases from picking it up, and no pointer into the
    // record stays registered.
    spine::SpinePlatform_SetEmbeddedPage(data + jsonLength + atlasLength, size_t(imageLength), pageWidth, pageHeight);
    asset->atlas = spine::Atlas_Create(atlasText.data(), atlasText.size(), "", 0);
    spine::SpinePlatform_ClearEmbeddedPage();
    asset->json = spine::SkeletonJson_Create(asset->atlas);
    asset->data = spine::SkeletonJson_ReadSkeletonData(asset->json, jsonText.data(), jsonText.size());
    return asset->data != nullptr;
}

// Gives up only this sprite's share. Skeleton instances hold the asset too, so data and textures
// remain until the last of them is gone.
void CSkeletonSprite::Free() {
    asset_.reset();
}

// All three parts are needed, so a skeleton that was read without an atlas counts as not loaded.
bool CSkeletonSprite::IsValid() const {
    return asset_ != nullptr && asset_->json != nullptr && asset_->data != nullptr && asset_->atlas != nullptr;
}

const spine::SkeletonData* CSkeletonSprite::Data() const {
    return asset_ != nullptr ? asset_->data : nullptr;
}

// Appends to the list without clearing it, and leaves it untouched when there is no data. The lock
// is held for the whole loop, so the names go in as one block.
void CSkeletonSprite::AnimationList(CDS_List* list) const {
    const spine::SkeletonData* data = Data();
    if (list == nullptr || data == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    for (const spine::Animation* animation : data->animations) {
        RValue name = make_string(animation->name.c_str());
        list->Add(name);
        RValue_Free(name);
    }
}

void CSkeletonSprite::SkinList(CDS_List* list) const {
    const spine::SkeletonData* data = Data();
    if (list == nullptr || data == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    for (const spine::Skin* skin : data->skins) {
        RValue name = make_string(skin->name.c_str());
        list->Add(name);
        RValue_Free(name);
    }
}

// Adds one map per slot and puts its number in the list. The maps are not destroyed here, so
// whoever takes the list has to free them as well.
void CSkeletonSprite::SlotData(CDS_List* list) const {
    const spine::SkeletonData* data = Data();
    if (list == nullptr || data == nullptr) return;
    for (const spine::SlotData* slot : data->slots) {
        const char* bone = slot->boneData != nullptr ? slot->boneData->name.c_str() : "";
        // A slot may have no attachment in its setup; the placeholder text keeps the key present
        // in the map.
        const char* attachment = slot->attachmentName ? slot->attachmentName->c_str() : "(none)";
        const int32_t map =
            CreateDsMap(3, "name", 0.0, slot->name.c_str(), "bone", 0.0, bone, "attachment", 0.0, attachment);
        std::lock_guard<std::recursive_mutex> lock(DsMutex());
        list->Add(make_real(map));
    }
}

// Returns an object even when the record could not be read, so callers must ask IsValid; null
// means there was no record. The five values are the three lengths, then the page's width and
// height.
CSkeletonSprite* SkeletonSprite_FromChunk(CSprite* sprite) {
    if (sprite == nullptr || sprite->skeleton_data == nullptr) return nullptr;
    auto* skeleton = new CSkeletonSprite;
    const int32_t* values = sprite->skeleton_values;
    skeleton->FromChunk(sprite->skeleton_data, sprite->skeleton_data_bytes, values[0], values[1], values[2], values[3],
                        values[4], sprite->name);
    return skeleton;
}

// Unlike the record path, a failed load leaves no object behind: the caller gets either a valid
// skeleton, which it owns, or null.
CSkeletonSprite* SkeletonSprite_FromFile(const char* path) {
    auto* skeleton = new CSkeletonSprite;
    if (!skeleton->FromFile(path) || !skeleton->IsValid()) {
        delete skeleton;
        return nullptr;
    }
    return skeleton;
}

void SkeletonSprite_Free(CSkeletonSprite* skeleton) {
    delete skeleton;
}
