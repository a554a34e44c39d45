// The sprite object: construction, reset, frame lookup and copying.
#include "resources/Sprite_Class.h"

#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Skeleton.h"

#include <cmath>

// The remainder takes the sign of the dividend, so negative frames need one more step: frame -5 of
// 4 gives -1, then 3, while frame 6 gives 2 directly. A count of zero or less gives 0 and avoids
// dividing by zero.
int32_t Sprite_WrapFrame(int32_t frame, int32_t count) {
    if (count <= 0) return 0;
    int32_t wrapped = frame % count;
    if (wrapped < 0) wrapped += count;
    return wrapped;
}

bool Sprite_FrameBitmap::GetOpaqueBounds(Sprite_Rect* bounds) const {
    bool any = false;
    // The box starts inside out, so the first opaque pixel sets all four edges. In a 4x4 image
    // whose only opaque pixel is (2, 1), left falls from 4 to 2 and right rises from -1 to 2.
    Sprite_Rect box{width, height, -1, -1};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // A pixel array shorter than the stated size counts as transparent beyond its end.
            size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            // The size test has to come first, because it guards the read of the pixel beside it.
            // Any alpha above zero counts as opaque.
            if (at >= pixels.size() || (pixels[at] & 0xFF000000u) == 0) continue;
            any = true;
            if (x < box.left) box.left = x;
            if (x > box.right) box.right = x;
            if (y < box.top) box.top = y;
            if (y > box.bottom) box.bottom = y;
        }
    }
    if (any) *bounds = box;
    return any;
}

CSprite::CSprite() {
    // The fields start at their declared defaults; Clear sets the ones it owns again.
    Clear();
}

CSprite::~CSprite() {
    Clear();
}

// Also run by the constructor and the destructor, so it has to work on a sprite that holds
// nothing. The lists are emptied and the pointers set to null, which lets it run twice in a row.
void CSprite::Clear() {
    FreeVector();
    vector_from_game_file = false;
    // The skeleton object belongs to the skeletal-animation code, which frees it.
    if (skeleton != nullptr && Resources_Hooks().skeletons.free != nullptr) Resources_Hooks().skeletons.free(skeleton);
    skeleton = nullptr;
    skeleton_data = nullptr;
    skeleton_data_bytes = 0;
    for (int32_t& value : skeleton_values) value = 0;

    page_entries_owned = false;
    page_entries.clear();
    owned_entries.clear();
    bitmaps.clear();
    // The ids have to be freed while the list still holds them; emptying the list alone would leak
    // the textures.
    FreeTextures();
    textures.clear();
    frame_count = 0;

    bbox = Sprite_Rect{};
    width = 1;
    height = 1;
    transparent = true;
    smooth = false;
    preload = true;
    bbox_mode = SPRITE_BBOX_AUTOMATIC;
    precise = true;
    origin_x = 0;
    origin_y = 0;
    FreeMasks();
    packed_mask_count = 0;
    packed_masks = nullptr;
    packed_mask_bytes = 0;
    name = nullptr;
    index = 0;
    kind = SPRITE_KIND_BITMAP;
}

// Clear sets the name to null and the index to 0, so both are saved first and put back. Only the
// name pointer is kept, not a copy of its text.
void CSprite::ClearContents() {
    const char* own_name = name;
    const int32_t own_index = index;
    Clear();
    name = own_name;
    index = own_index;
}

Sprite_TextureRef CSprite::GetTexture(int32_t frame) const {
    Sprite_TextureRef ref;
    if (kind != SPRITE_KIND_BITMAP || frame_count <= 0) return ref;
    int32_t wrapped = Sprite_WrapFrame(frame, frame_count);
    // Only shared entries are handed out. A sprite with owned entries answers with its texture id
    // although page_entries is filled, unlike the drawing code, which prefers any entry.
    if (HasSharedPageEntries()) {
        if (static_cast<size_t>(wrapped) < page_entries.size()) ref.entry = page_entries[wrapped];
        return ref;
    }
    if (static_cast<size_t>(wrapped) < textures.size()) ref.texture_id = textures[wrapped];
    return ref;
}

// Takes the images by value and moves them in. With an empty list the frame count becomes 0 while
// width and height keep their earlier values. Origin, box and masks are not touched here.
void CSprite::SetBitmapFrames(std::vector<Sprite_FrameBitmap> frames) {
    kind = SPRITE_KIND_BITMAP;
    page_entries.clear();
    owned_entries.clear();
    page_entries_owned = false;
    FreeTextures();
    bitmaps = std::move(frames);
    frame_count = static_cast<int32_t>(bitmaps.size());
    // The -1 ids keep one slot per frame and mark them as having no texture until CreateTextures
    // fills them.
    textures.assign(bitmaps.size(), -1);
    if (!bitmaps.empty()) {
        width = bitmaps[0].width;
        height = bitmaps[0].height;
    }
    // Comes last because the radius depends on the width and height set just above.
    bounding_radius = ComputeBoundingRadius();
}

void CSprite::Assign(const CSprite& source) {
    // The self test is needed because ClearContents would wipe the source before anything was read
    // from it.
    if (source.kind != SPRITE_KIND_BITMAP || &source == this) return;
    ClearContents();
    width = source.width;
    height = source.height;
    bbox = source.bbox;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    bbox_mode = source.bbox_mode;
    precise = source.precise;
    origin_x = source.origin_x;
    origin_y = source.origin_y;
    frame_count = source.frame_count;
    bounding_radius = source.bounding_radius;
    // Entries on the game file's pages are shared; anything the source made for itself (textures,
    // owned entries) the copy makes again, so that either sprite can go without the other.
    const bool shared = source.HasSharedPageEntries();
    // ClearContents has left page_entries_owned false, so the copied pointers count as shared here
    // too, and CreateTextures below then makes no textures.
    if (shared) page_entries = source.page_entries;
    bitmaps = source.bitmaps;
    CreateTextures();
    // Needs the ids that CreateTextures has just made, since each owned entry stores its frame's
    // texture id.
    if (!shared) MakePageEntries();
    BuildMasks();
}

// Tries the four corners as pairs of horizontal and vertical distance from the origin. A 32x32
// frame with origin (16, 16) has every corner 22.63 away, giving 23; a 30x40 frame with origin (0,
// 0) gives 50. Whoever changes the size or origin has to compute it again, as Draw and DrawSimple
// cull with the stored value.
int32_t CSprite::ComputeBoundingRadius() const {
    // Computed from 64-bit differences so that no width or origin can overflow.
    const float dxs[2] = {static_cast<float>(static_cast<int64_t>(origin_x)),
                          static_cast<float>(static_cast<int64_t>(width) - origin_x)};
    const float dys[2] = {static_cast<float>(static_cast<int64_t>(origin_y)),
                          static_cast<float>(static_cast<int64_t>(height) - origin_y)};
    float largest = 0.0f;
    for (float dx : dxs) {
        for (float dy : dys) {
            float distance = std::ceil(std::sqrt(dx * dx + dy * dy));
            if (distance > largest) largest = distance;
        }
    }
    // As a float the literal rounds up to 2147483648, so whatever passes the test fits the cast;
    // larger values are clamped to the highest int32_t.
    if (!(largest < 2147483647.0f)) return 0x7FFFFFFF;
    return static_cast<int32_t>(largest);
}
