// Prefetching and flushing the textures of sprites and backgrounds.
#include "builtins/Builtin_Resource_Prefetch.h"

#include "core/Console_Output.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"

#include <vector>

namespace {

// Turns a resource id into texture ids through the callback its caller supplies, then prefetches
// or evicts each texture found for those ids. Apply handles one id, Prefetch_One wraps it, and
// Prefetch_Array repeats it for the numbers in an array. A missing id is logged but counts as
// handled, so only an unsupported resource makes Apply return false and the members answer -1.
constexpr int32_t kMaxImages = 4096;

// Acts on one resource; false when it is not supported (the text is written).
bool Apply(int32_t id, PrefetchTextures textures, const PrefetchTexts& texts, bool release, bool* found) {
    // The size matches the capacity given to the callback, which must write no more than 4096 ids.
    std::vector<int32_t> ids(kMaxImages);
    int32_t count = 0;
    bool supported = true;
    *found = textures(id, &supported, ids.data(), &count, kMaxImages);
    if (!*found) {
        g_DebugConsole->Output(texts.notFound, id);
        return true;
    }
    if (!supported) {
        if (texts.unsupported != nullptr) g_DebugConsole->Output(texts.unsupported, id);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        STexture* texture = GR_Texture_Get(ids[size_t(i)]);
        // An id without a texture is passed over, and the remaining images are still handled.
        if (texture == nullptr) continue;
        if (release)
            GR_Tex_Evict(texture);
        else
            GR_Tex_Prefetch(texture);
    }
    return true;
}

} // namespace

double Prefetch_One(int32_t id, PrefetchTextures textures, const PrefetchTexts& texts, bool release) {
    bool found = false;
    // A missing id also ends in 0 here, because Apply returns true once the text is written.
    if (!Apply(id, textures, texts, release, &found)) return -1.0;
    return 0.0;
}

double Prefetch_Array(const RValue& value, PrefetchTextures textures, const PrefetchTexts& texts, bool release) {
    if (RValue_Kind(value) != VALUE_ARRAY) {
        g_DebugConsole->Output("%s", texts.badParameter);
        return -1.0;
    }
    // The null test comes first, so rows are counted only for an array that has storage. Exactly
    // one row is accepted; an empty row gives 0 without any work.
    if (value.arr == nullptr || RValue_ArrayRowCount(value) != 1) {
        g_DebugConsole->Output("%s", texts.invalidArray);
        return -1.0;
    }
    const int32_t length = RValue_ArrayRowLength(value, 0);
    for (int32_t i = 0; i < length; ++i) {
        const RValue* entry = RefArray_ElementPtr(value, i);
        if (entry == nullptr || RValue_Kind(*entry) != VALUE_REAL) {
            g_DebugConsole->Output(texts.wrongType, i);
            continue;
        }
        bool found = false;
        // The cast drops the fraction, so 3.7 acts on id 3. Entries handled before an unsupported
        // one keep their effect.
        if (!Apply(int32_t(entry->real), textures, texts, release, &found)) return -1.0;
    }
    return 0.0;
}
