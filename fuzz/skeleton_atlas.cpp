// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_skeleton_atlas && mkdir -p
// build/fuzz/corpus_skeleton_atlas && build/fuzz/fuzz/fuzz_skeleton_atlas -max_total_time=600
// build/fuzz/corpus_skeleton_atlas fuzz/corpus/skeleton_atlas
//
// Feeds arbitrary bytes to the atlas reader as the text of an atlas, its pages on textures that
// only count (each texture made must be freed once: a failed atlas frees its own, a disposed one
// frees them under the sprite-release flag; pages over one image, or every page while an embedded
// image is set, share one texture). Every region of an atlas that reads is looked up by
// its name and by a name with a folder in front, each answer the region a walk of the list in
// file order finds, and its coordinates are read.
#include "Fuzz_Quiet.h"

#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int64_t g_liveTextures = 0;
int32_t g_nextTexture = 1;

void SkeletonAtlasFuzz_CreateTexture(spine::AtlasPageEntry* page, const char* path) {
    if (path == nullptr) std::abort();
    page->textureId = g_nextTexture++;
    page->width = (page->textureId % 3 == 0) ? 0 : 64; // some pages of no size
    ++g_liveTextures;
}

void SkeletonAtlasFuzz_FreeTexture(spine::AtlasPageEntry*) {
    --g_liveTextures;
}

// The region a walk of the list in file order finds: the first named the whole name or, for a
// name with a "/" not at its end, the part after the last "/" (names compared as C texts).
const spine::AtlasRegionEntry* SkeletonAtlasFuzz_ScanFor(const spine::Atlas* atlas, const char* name) {
    const std::string full(name);
    const size_t slash = full.rfind('/');
    const std::string part = slash != std::string::npos && slash + 1 < full.size() ? full.substr(slash + 1) : "";
    for (const spine::AtlasRegionEntry* region = atlas->regions; region != nullptr; region = region->next) {
        const std::string regionName(region->name.c_str());
        if (regionName == full || (!part.empty() && regionName == part)) return region;
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        spine::SpinePlatform_SetTextureHooks({SkeletonAtlasFuzz_CreateTexture, SkeletonAtlasFuzz_FreeTexture});
        return true;
    }();
    (void)ready;
    // Readers report to the debug console; a run keeps it quiet.
    Fuzz_QuietConsoles();
    // An exact-size copy, so that any read past the input is a read past the allocation.
    std::vector<char> text(data, data + size);
    // Every other input is read as a record's atlas, all its pages on the one embedded image.
    static const uint8_t kEmbeddedImage[1] = {0};
    if ((size & 2) != 0) spine::SpinePlatform_SetEmbeddedPage(kEmbeddedImage, sizeof kEmbeddedImage, 64, 64);
    spine::Atlas* atlas = spine::Atlas_Create(text.data(), text.size(), (size & 1) ? "folder" : "", 0);
    spine::SpinePlatform_ClearEmbeddedPage();
    if (atlas != nullptr) {
        float sum = 0;
        // Pages that share a texture share it with an earlier page of the same atlas.
        for (const spine::AtlasPageEntry* page = atlas->pages; page != nullptr; page = page->next) {
            if (!page->sharesTexture) continue;
            bool owned = false;
            for (const spine::AtlasPageEntry* first = atlas->pages; first != page; first = first->next)
                owned = owned || (!first->sharesTexture && first->textureId == page->textureId);
            if (!owned) std::abort();
        }
        for (const spine::AtlasRegionEntry* region = atlas->regions; region != nullptr; region = region->next) {
            const spine::AtlasRegionEntry* found = spine::Atlas_FindRegion(atlas, region->name.c_str());
            if (found == nullptr || found != SkeletonAtlasFuzz_ScanFor(atlas, region->name.c_str())) std::abort();
            const std::string inFolder = "parts/" + region->name;
            if (spine::Atlas_FindRegion(atlas, inFolder.c_str()) != SkeletonAtlasFuzz_ScanFor(atlas, inFolder.c_str()))
                std::abort();
            sum +=
                region->u + region->v2 + float(region->page->width) + float(region->splits[3]) + float(region->pads[0]);
        }
        (void)sum;
        spine::SpinePlatform_SetSpriteRelease(true);
        spine::Atlas_Dispose(atlas);
        spine::SpinePlatform_SetSpriteRelease(false);
    }
    // Every texture made went again.
    if (g_liveTextures != 0) std::abort();
    return 0;
}
