// Collision masks, bounding boxes and the precise tests of a sprite.
//
// A room pixel is mapped into a placed frame by undoing the placement: subtract the instance
// position, turn back by the angle, divide by the scale and add the origin. The point,
// rectangle, ellipse and line tests take the floor of the mapped position; the sprite-against-
// sprite test truncates toward zero instead, so it reaches one mask pixel further left and up.
// Every mapped position is range-checked as a float before it becomes an index, so scales of
// 0 or non-finite results simply miss the frame.
#include "resources/Sprite_Class.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMaskPi = 3.1415927f;

// The inverse of one placement of a frame, with the sine and cosine computed once.
struct Placement {
    // Held in 64 bits so that subtracting a position from a 64-bit room coordinate cannot
    // overflow.
    int64_t x, y;
    float xscale, yscale;
    float origin_x, origin_y;
    float s, c;

    // The angle is negated to undo the turn. At 90 degrees s is -1 and c is 0, so a room pixel 10
    // above the instance, offset (0, -10), maps to 10 right of the origin in the frame at scale 1.
    Placement(int32_t px, int32_t py, float xs, float ys, float angle, int32_t ox, int32_t oy)
        : x(px), y(py), xscale(xs), yscale(ys), origin_x(static_cast<float>(ox)), origin_y(static_cast<float>(oy)) {
        float t = -angle * kMaskPi / 180.0f;
        s = std::sin(t);
        c = std::cos(t);
    }
    // Room offset (dx, dy) from the instance position into frame coordinates.
    void Rotated(float dx, float dy, float* u, float* v) const {
        *u = (dx * c + dy * s) / xscale + origin_x;
        *v = (dy * c - dx * s) / yscale + origin_y;
    }
    // The same mapping for an angle of about zero, without the sine and cosine terms and their
    // rounding.
    void Unrotated(float dx, float dy, float* u, float* v) const {
        *u = dx / xscale + origin_x;
        *v = dy / yscale + origin_y;
    }
};

// Subtracts as integers and converts afterwards. For 16777217 and 16777216 this gives 1;
// converting each to float first would give 0.
float Offset(int64_t a, int64_t b) {
    return static_cast<float>(a - b);
}

// Mask byte at an integer frame position; false outside the frame.
bool MaskAt(const std::vector<uint8_t>& mask, int32_t width, int32_t height, int64_t u, int64_t v) {
    if (u < 0 || v < 0 || u >= width || v >= height) return false;
    size_t at = static_cast<size_t>(v) * static_cast<size_t>(width) + static_cast<size_t>(u);
    // The size test covers a mask that was made for another width and height than the sprite has
    // now.
    return at < mask.size() && mask[at] != 0;
}

// Whether an already rounded float position lies in the frame; NaN never does.
bool InFrame(double u, double v, int32_t width, int32_t height) {
    // A comparison with NaN is false, so NaN is rejected without a test of its own. Callers must
    // ask this before casting to an integer, because casting a value out of range is undefined.
    return u >= 0.0 && v >= 0.0 && u < static_cast<double>(width) && v < static_cast<double>(height);
}

// Positions outside the bitmap read as 0, fully transparent, so a bitmap smaller than the sprite
// leaves the rest of its mask empty.
uint32_t PixelAt(const Sprite_FrameBitmap& bitmap, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height) return 0;
    size_t at = static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + static_cast<size_t>(x);
    return at < bitmap.pixels.size() ? bitmap.pixels[at] : 0;
}

// A width or height of zero or less gives 0, so such a sprite gets empty masks rather than a huge
// allocation from a negative cast.
size_t MaskSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// ((i - centre) / radius)^2 of an ellipse test. A radius of 0 (a box one or two pixels
// across) leaves only the centre line inside, rather than dividing by zero.
float EllipseTerm(float offset, float radius) {
    if (radius == 0.0f) return offset == 0.0f ? 0.0f : INFINITY;
    float ratio = offset / radius;
    return ratio * ratio;
}

} // namespace

// --- masks ------------------------------------------------------------------------------------

void CSprite::FreeMasks() {
    // Releases only the unpacked masks. The packed ones stay in place, so a later DecodeMasks can
    // unpack them again.
    if (!masks_ready) return;
    masks.clear();
    // clear keeps the capacity; this asks for the memory back as well.
    masks.shrink_to_fit();
    masks_ready = false;
}

// Unpacks the record's masks at the first collision test that needs them; each precise test calls
// it first. The frame number is ignored because all masks are unpacked together, and later calls
// return at once while masks_ready is set.
void CSprite::DecodeMasks(int32_t) {
    if (masks_ready || packed_mask_count <= 0 || packed_masks == nullptr) return;
    size_t row_bytes = (static_cast<size_t>(std::max(width, 0)) + 7) / 8;
    size_t packed_size = row_bytes * static_cast<size_t>(std::max(height, 0));
    // The record reader checked the packed size; a sprite reshaped since then keeps no masks.
    if (packed_size != 0 && static_cast<size_t>(packed_mask_count) > packed_mask_bytes / packed_size) return;
    separate_masks = packed_mask_count == frame_count;
    // Unpacked masks use one byte per pixel, 0 or 1, so the tests can index them directly.
    masks.assign(static_cast<size_t>(packed_mask_count), std::vector<uint8_t>(MaskSize(width, height), 0));
    const uint8_t* packed = packed_masks;
    for (auto& mask : masks) {
        for (int32_t y = 0; y < height && !mask.empty(); ++y) {
            uint8_t* row = mask.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
            // The leftmost pixel is the highest bit of its byte. Pixel 10 is in byte 10 >> 3 = 1
            // and is shifted down by 7 - 2 = 5.
            for (int32_t x = 0; x < width; ++x) row[x] = (packed[x >> 3] >> (7 - (x & 7))) & 1;
            // Steps over the padding bits too, since each packed row starts on a new byte.
            packed += row_bytes;
        }
        if (mask.empty()) packed += packed_size;
    }
    masks_ready = true;
}

// Rebuilds the masks from the sprite's own bitmaps. Where it stops early masks_ready stays false,
// and unless DecodeMasks finds packed masks the point, rectangle, ellipse and line tests then
// answer true without looking at pixels.
void CSprite::BuildMasks() {
    FreeMasks();
    if (!precise || !transparent) return;
    if (frame_count <= 0 || kind != SPRITE_KIND_BITMAP || HasSharedPageEntries() || bitmaps.empty()) return;
    masks.assign(static_cast<size_t>(frame_count), std::vector<uint8_t>(MaskSize(width, height), 0));
    // Frames beyond the last bitmap keep their all-zero mask and so never hit.
    for (size_t f = 0; f < masks.size() && f < bitmaps.size(); ++f) {
        std::vector<uint8_t>& mask = masks[f];
        // A pixel is solid when its ARGB word exceeds 0x00FFFFFF, which means an alpha of at least
        // 1, whatever its colour.
        for (int32_t y = 0; y < height && !mask.empty(); ++y)
            for (int32_t x = 0; x < width; ++x)
                mask[static_cast<size_t>(y) * width + x] = PixelAt(bitmaps[f], x, y) > 0x00FFFFFFu;
    }
    masks_ready = true;
}

// Takes run-length coded masks, one list of bytes per mask. The mask count need not match the
// frame count, because FrameMask wraps the frame over the masks there are.
void CSprite::SetMasks(const uint8_t* const* data, const int32_t* byte_counts, int32_t mask_count) {
    if (data == nullptr || byte_counts == nullptr) return;
    FreeMasks();
    // The old masks are already gone here, so a call on a sprite that is not precise, or with no
    // masks, still drops them.
    if (!precise || mask_count <= 0) return;
    masks.assign(static_cast<size_t>(mask_count), std::vector<uint8_t>(MaskSize(width, height), 0));
    for (int32_t m = 0; m < mask_count; ++m) {
        std::vector<uint8_t>& mask = masks[m];
        size_t position = 0;
        const uint8_t* runs = data[m];
        // Stops at the end of the data or of the mask, whichever comes first. Pixels that no run
        // reaches stay 0, and a null list leaves its mask empty.
        for (int32_t b = 0; runs != nullptr && b < byte_counts[m] && position < mask.size(); ++b) {
            // The low seven bits hold the length less one and the top bit the value: 0x85 is six
            // solid pixels and 0x05 six empty ones. Runs carry on across row ends, and the last is
            // cut to fit the mask.
            size_t length = std::min<size_t>((runs[b] & 0x7F) + 1, mask.size() - position);
            std::fill_n(mask.begin() + static_cast<ptrdiff_t>(position), length, static_cast<uint8_t>(runs[b] >> 7));
            position += length;
        }
    }
    masks_ready = true;
}

// Fills one frame's mask, from the bitmap's alpha for the precise shape and from bbox for the
// others, then adds the solid pixels of source when there is one. The box must be settled before
// the call.
void CSprite::BuildMaskFromBitmap(const std::vector<uint8_t>* source, std::vector<uint8_t>* target,
                                  const Sprite_FrameBitmap& bitmap, int32_t shape, uint32_t tolerance) const {
    target->assign(MaskSize(width, height), 0);
    if (target->empty()) return;
    auto set = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < width && y < height) (*target)[static_cast<size_t>(y) * width + x] = 1;
    };
    // A tolerance of 0x7F000000 makes alpha 128 and above solid, and a tolerance of 0 accepts
    // every alpha but zero.
    if (shape == SPRITE_MASK_PRECISE) {
        // The tolerance is compared with the alpha byte in its place in the ARGB word.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if ((PixelAt(bitmap, x, y) & 0xFF000000u) > tolerance) set(x, y);
    } else {
        // Only the part of the box inside the frame is visited; the shape keeps the box's centre.
        int64_t left = bbox.left, top = bbox.top, right = bbox.right, bottom = bbox.bottom;
        int64_t cx = (left + right) / 2, cy = (top + bottom) / 2;
        // The extra half pixel keeps the ends of the centre lines solid. For a box from 0 to 10
        // the centre is 5 and rx is 5.5, so column 0 gives 0.91; with rx at 5 it would give
        // exactly 1 and fail the test below.
        float rx = static_cast<float>(cx - left) + 0.5f;
        float ry = static_cast<float>(cy - top) + 0.5f;
        for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(bottom, height - 1); ++y) {
            for (int64_t x = std::max<int64_t>(left, 0); x <= std::min<int64_t>(right, width - 1); ++x) {
                float ex = static_cast<float>(x - cx) / rx;
                float ey = static_cast<float>(y - cy) / ry;
                // A shape that matches none of the cases leaves the pixel empty, so then only
                // source can make it solid.
                bool solid = false;
                if (shape == SPRITE_MASK_RECTANGLE)
                    solid = true;
                else if (shape == SPRITE_MASK_ELLIPSE)
                    solid = rx > 0 && ry > 0 && ex * ex + ey * ey < 1.0f;
                else if (shape == SPRITE_MASK_DIAMOND)
                    solid = rx > 0 && ry > 0 && std::fabs(ex) + std::fabs(ey) < 1.0f;
                if (solid) set(x, y);
            }
        }
    }
    // Merges by adding: a pixel that is solid in source becomes solid here, and none is cleared.
    if (source != nullptr) {
        size_t count = std::min(source->size(), target->size());
        for (size_t i = 0; i < count; ++i)
            if ((*source)[i] != 0) (*target)[i] = 1;
    }
}

// Sets the box first and then builds the masks, because the rectangle, ellipse and diamond shapes
// are drawn inside bbox. It works only on bitmap sprites that hold their own bitmaps.
void CSprite::SetCollisionMask(bool separate, int32_t mode, const Sprite_Rect& manual_box, int32_t shape,
                               uint32_t tolerance) {
    if (kind != SPRITE_KIND_BITMAP) return;
    FreeMasks();
    if (HasSharedPageEntries() || bitmaps.empty()) return;
    separate_masks = separate;
    masks.assign(static_cast<size_t>(std::max(frame_count, 0)), std::vector<uint8_t>());

    if (mode == SPRITE_BBOX_AUTOMATIC) {
        bool any = false;
        // Starts inside out so that the first solid pixel sets all four sides.
        Sprite_Rect box{width, height, -1, -1};
        for (const Sprite_FrameBitmap& bitmap : bitmaps) {
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    // The same threshold as the precise shape in BuildMaskFromBitmap, so the
                    // automatic box encloses every pixel which that shape marks from a bitmap.
                    if ((PixelAt(bitmap, x, y) & 0xFF000000u) <= tolerance) continue;
                    any = true;
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        }
        // With no solid pixel in any frame the inside-out box must not be kept, so a default one
        // takes its place.
        bbox = any ? box : Sprite_Rect{};
    } else if (mode == SPRITE_BBOX_FULL_IMAGE) {
        bbox = Sprite_Rect{0, 0, width - 1, height - 1};
    } else if (mode == SPRITE_BBOX_MANUAL) {
        // The sides are kept inside the frame: for a width of 32, a right side of 40 becomes 31.
        // The inner max keeps the upper limit from falling below 0, which std::clamp does not
        // allow. A mode other than the three leaves bbox as it was.
        bbox.left = std::clamp(manual_box.left, 0, std::max(width - 1, 0));
        bbox.right = std::clamp(manual_box.right, 0, std::max(width - 1, 0));
        bbox.top = std::clamp(manual_box.top, 0, std::max(height - 1, 0));
        bbox.bottom = std::clamp(manual_box.bottom, 0, std::max(height - 1, 0));
    }

    // Without separate masks each later frame is solid where it or frame 0 is solid, so one
    // mask per frame is kept either way and the tests always pick the frame's own.
    for (size_t f = 0; f < masks.size(); ++f) {
        // When there are more frames than bitmaps, the last bitmap serves the remaining frames.
        const Sprite_FrameBitmap& bitmap = bitmaps[std::min(f, bitmaps.size() - 1)];
        // Frame 0 is built first, so its mask is complete when later frames read it. The list got
        // its full size above and does not grow here, so the pointer stays valid.
        const std::vector<uint8_t>* source = (!separate && f > 0) ? &masks[0] : nullptr;
        BuildMaskFromBitmap(source, &masks[f], bitmap, shape, tolerance);
    }
    masks_ready = true;
}

// --- bounding box ---------------------------------------------------------------------------

void CSprite::ComputeBBox() {
    // The radius is refreshed even when the box itself is left alone below.
    bounding_radius = ComputeBoundingRadius();
    // A manual box belongs to the caller, and a skeleton sprite's box is not worked out here.
    if (bbox_mode == SPRITE_BBOX_MANUAL || kind == SPRITE_KIND_SKELETON) return;
    if (kind == SPRITE_KIND_VECTOR && vector_frames) {
        const Vector_Frames& frames = *vector_frames;
        bbox = Sprite_Rect{Vector_Truncate(frames.left), Vector_Truncate(frames.top), Vector_Truncate(frames.right),
                           Vector_Truncate(frames.bottom)};
        return;
    }
    if (frame_count <= 0) {
        bbox = Sprite_Rect{};
        return;
    }
    // Without transparency the whole image counts, so the pixels need not be scanned.
    if (bbox_mode == SPRITE_BBOX_FULL_IMAGE || !transparent) {
        bbox = Sprite_Rect{0, 0, width - 1, height - 1};
        return;
    }
    // A sprite without bitmaps of its own has no pixels to scan here and keeps the box it has.
    if (kind != SPRITE_KIND_BITMAP || bitmaps.empty()) return;
    // The box grows to the union of the frames' opaque bounds, and frames without opaque pixels
    // are skipped. If every frame is skipped it stays inside out: for 32 x 32, left is 31 and
    // right is 0.
    Sprite_Rect box{width - 1, height - 1, 0, 0};
    for (const Sprite_FrameBitmap& bitmap : bitmaps) {
        Sprite_Rect opaque;
        if (!bitmap.GetOpaqueBounds(&opaque)) continue;
        box.left = std::min(box.left, opaque.left);
        box.top = std::min(box.top, opaque.top);
        box.right = std::max(box.right, opaque.right);
        box.bottom = std::max(box.bottom, opaque.bottom);
    }
    bbox = box;
}

// Ignored unless the mode is manual, since the other modes derive the box themselves.
void CSprite::SetBBox(const Sprite_Rect& box) {
    if (bbox_mode == SPRITE_BBOX_MANUAL) bbox = box;
}

// An unknown or unchanged mode does nothing. A change to manual keeps the present box as the
// starting point, because ComputeBBox returns before touching it.
void CSprite::SetBBoxMode(int32_t mode) {
    if (mode < SPRITE_BBOX_AUTOMATIC || mode > SPRITE_BBOX_MANUAL || mode == bbox_mode) return;
    bbox_mode = mode;
    ComputeBBox();
}

// For a bitmap sprite the masks follow the flag: BuildMasks drops the old ones and makes new ones
// only if the sprite is now precise and also transparent.
void CSprite::SetPrecise(bool flag) {
    if (flag == precise) return;
    precise = flag;
    if (kind == SPRITE_KIND_BITMAP) BuildMasks();
}

// --- precise tests --------------------------------------------------------------------------

const std::vector<uint8_t>* CSprite::FrameMask(int32_t frame) const {
    // The frame wraps over the number of masks, not of frames, so a single shared mask answers for
    // every frame.
    if (masks.empty()) return nullptr;
    return &masks[static_cast<size_t>(Sprite_WrapFrame(frame, static_cast<int32_t>(masks.size())))];
}

// Rounds down before the range test. A u of -0.3 becomes -1 and misses, whereas a plain cast would
// turn it into column 0.
bool CSprite::MaskSolid(const std::vector<uint8_t>& mask, float u, float v) const {
    double column = std::floor(static_cast<double>(u));
    double row = std::floor(static_cast<double>(v));
    if (!InFrame(column, row, width, height)) return false;
    return MaskAt(mask, width, height, static_cast<int64_t>(column), static_cast<int64_t>(row));
}

// Looks up the one mask pixel under the room point. The box is not used, so a sprite without masks
// answers true wherever the point lies.
bool CSprite::CollidePoint(int32_t frame, const Sprite_Rect*, int32_t x, int32_t y, float xscale, float yscale,
                           float angle, int32_t px, int32_t py) {
    DecodeMasks(frame);
    // With no masks to consult the caller's box test has the last word. This comes before the
    // frame count test, so a sprite with neither masks nor frames also answers true.
    if (!masks_ready) return true;
    if (frame_count <= 0) return false;
    const std::vector<uint8_t>* mask = FrameMask(frame);
    if (mask == nullptr) return false;
    Placement placement(x, y, xscale, yscale, angle, origin_x, origin_y);
    float u, v;
    if (std::fabs(angle) < 0.0001f)
        placement.Unrotated(Offset(px, x), Offset(py, y), &u, &v);
    else
        placement.Rotated(Offset(px, x), Offset(py, y), &u, &v);
    return MaskSolid(*mask, u, v);
}

// Visits each room pixel in the overlap of box and rect, both with inclusive edges, and answers
// true at the first solid one. Boxes that do not overlap run no loop and give false, provided
// masks are ready.
bool CSprite::CollideRectangle(int32_t frame, const Sprite_Rect& box, int32_t x, int32_t y, float xscale, float yscale,
                               float angle, const Sprite_Rect& rect) {
    DecodeMasks(frame);
    if (!masks_ready) return true;
    if (frame_count <= 0) return false;
    const std::vector<uint8_t>* mask = FrameMask(frame);
    if (mask == nullptr) return false;
    // The loop bounds are 64-bit so that stepping past a right or bottom edge at the 32-bit limit
    // cannot overflow.
    int64_t left = std::max(box.left, rect.left), right = std::min(box.right, rect.right);
    int64_t top = std::max(box.top, rect.top), bottom = std::min(box.bottom, rect.bottom);
    // An unscaled, unturned frame needs only integer sums. With the instance at x 100 and origin
    // 16, room pixel 110 is mask column 16 + 110 - 100 = 26.
    if (xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < 0.0001f) {
        for (int64_t j = top; j <= bottom; ++j)
            for (int64_t i = left; i <= right; ++i)
                if (MaskAt(*mask, width, height, origin_x + i - x, origin_y + j - y)) return true;
        return false;
    }
    Placement placement(x, y, xscale, yscale, angle, origin_x, origin_y);
    for (int64_t j = top; j <= bottom; ++j) {
        for (int64_t i = left; i <= right; ++i) {
            float u, v;
            placement.Rotated(Offset(i, x), Offset(j, y), &u, &v);
            if (MaskSolid(*mask, u, v)) return true;
        }
    }
    return false;
}

// Works like CollideRectangle, but skips the room pixels that lie outside the ellipse inscribed in
// rect.
bool CSprite::CollideEllipse(int32_t frame, const Sprite_Rect& box, int32_t x, int32_t y, float xscale, float yscale,
                             float angle, const Sprite_Rect& rect) {
    DecodeMasks(frame);
    if (!masks_ready) return true;
    if (frame_count <= 0) return false;
    const std::vector<uint8_t>* mask = FrameMask(frame);
    if (mask == nullptr) return false;
    // Widened before adding, since the sum of two 32-bit edges may not fit in 32 bits.
    int64_t cx = (static_cast<int64_t>(rect.left) + rect.right) / 2;
    int64_t cy = (static_cast<int64_t>(rect.top) + rect.bottom) / 2;
    // Centre and radius are both halved as integers. For edges 10 and 21 the centre is 15 and the
    // radius 5, so column 20 gives exactly 1 and counts, while column 21 gives 1.44 and does not.
    float rx = static_cast<float>((static_cast<int64_t>(rect.right) - rect.left) / 2);
    float ry = static_cast<float>((static_cast<int64_t>(rect.bottom) - rect.top) / 2);
    int64_t left = std::max(box.left, rect.left), right = std::min(box.right, rect.right);
    int64_t top = std::max(box.top, rect.top), bottom = std::min(box.bottom, rect.bottom);
    bool simple = xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < 0.0001f;
    Placement placement(x, y, xscale, yscale, angle, origin_x, origin_y);
    for (int64_t j = top; j <= bottom; ++j) {
        for (int64_t i = left; i <= right; ++i) {
            if (EllipseTerm(static_cast<float>(i - cx), rx) + EllipseTerm(static_cast<float>(j - cy), ry) > 1.0f)
                continue;
            if (simple) {
                if (MaskAt(*mask, width, height, origin_x + i - x, origin_y + j - y)) return true;
                continue;
            }
            float u, v;
            placement.Rotated(Offset(i, x), Offset(j, y), &u, &v);
            if (MaskSolid(*mask, u, v)) return true;
        }
    }
    return false;
}

// Samples one point per step along the line's longer axis, so that the line has no gaps. Callers
// must pass x1 <= x2: only the steep case swaps the ends, and otherwise a reversed line gives an
// empty range.
bool CSprite::CollideLine(int32_t frame, const Sprite_Rect& box, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // A level or upright line is a rectangle one pixel thick. Taking it here also means that
    // neither slope below divides by zero.
    if (x1 == x2 || y1 == y2)
        return CollideRectangle(frame, box, x, y, xscale, yscale, angle,
                                Sprite_Rect{x1, std::min(y1, y2), x2, std::max(y1, y2)});
    DecodeMasks(frame);
    if (!masks_ready) return true;
    if (frame_count <= 0) return false;
    const std::vector<uint8_t>* mask = FrameMask(frame);
    if (mask == nullptr) return false;
    Placement placement(x, y, xscale, yscale, angle, origin_x, origin_y);
    int64_t width_span = static_cast<int64_t>(x2) - x1, height_span = static_cast<int64_t>(y2) - y1;
    float u, v;
    if (std::llabs(width_span) < std::llabs(height_span)) {
        int64_t ys = y1, xs = x1, ye = y2, xe = x2;
        // Both pairs are swapped together, so the loop runs downwards along the same line.
        if (y2 < y1) std::swap(ys, ye), std::swap(xs, xe);
        // This is the change in x per row. From (0, 0) to (5, 10) it is 0.5, so row 4 samples x =
        // 2.
        float k = static_cast<float>(xe - xs) / static_cast<float>(ye - ys);
        // Only the rows shared by box and line are visited. The x position is not held to the box;
        // MaskSolid rejects points outside the frame.
        for (int64_t j = std::max<int64_t>(box.top, ys); j <= std::min<int64_t>(box.bottom, ye); ++j) {
            float px = static_cast<float>(j - ys) * k + static_cast<float>(xs);
            placement.Rotated(px - static_cast<float>(x), Offset(j, y), &u, &v);
            if (MaskSolid(*mask, u, v)) return true;
        }
        return false;
    }
    // The shallow case, diagonals included, steps along x, and here the slope is the change in y
    // per column.
    float k = static_cast<float>(height_span) / static_cast<float>(width_span);
    for (int64_t i = std::max<int64_t>(box.left, x1); i <= std::min<int64_t>(box.right, x2); ++i) {
        float py = static_cast<float>(i - x1) * k + static_cast<float>(y1);
        placement.Rotated(Offset(i, x), py - static_cast<float>(y), &u, &v);
        if (MaskSolid(*mask, u, v)) return true;
    }
    return false;
}

// Maps each room pixel in the overlap of the two boxes into both frames and answers true at the
// first one solid in both. A sprite with no ready masks counts as solid over its whole frame, not
// over its whole box.
bool CSprite::CollideSprites(int32_t frame1, const Sprite_Rect& box1, int32_t x1, int32_t y1, float xscale1,
                             float yscale1, float angle1, CSprite* other, int32_t frame2, const Sprite_Rect& box2,
                             int32_t x2, int32_t y2, float xscale2, float yscale2, float angle2) {
    if (other == nullptr || frame_count <= 0 || other->frame_count <= 0) return false;
    DecodeMasks(frame1);
    other->DecodeMasks(frame2);
    // From here on a null mask stands for a fully solid frame. FrameMask also returns null for an
    // empty list, so the two tests that follow must remove that case first.
    const std::vector<uint8_t>* mask1 = masks_ready ? FrameMask(frame1) : nullptr;
    const std::vector<uint8_t>* mask2 = other->masks_ready ? other->FrameMask(frame2) : nullptr;
    // Ready masks that hold nothing cannot have a solid pixel.
    if (masks_ready && mask1 == nullptr) return false;
    if (other->masks_ready && mask2 == nullptr) return false;

    // The reciprocals are taken once for the whole scan. A scale of 0 gives infinity, and the
    // positions that result fail InFrame.
    const float inverse_x1 = 1.0f / xscale1, inverse_y1 = 1.0f / yscale1;
    const float inverse_x2 = 1.0f / xscale2, inverse_y2 = 1.0f / yscale2;
    // Picks the cheapest mapping that fits both sprites. The angles must be exactly 0 here, unlike
    // in the other tests, which accept anything below 0.0001.
    enum { kOffsets, kScaled, kRotated } mapping = kRotated;
    if (inverse_x1 == 1.0f && inverse_y1 == 1.0f && inverse_x2 == 1.0f && inverse_y2 == 1.0f && angle1 == 0.0f &&
        angle2 == 0.0f)
        mapping = kOffsets;
    else if (angle1 == 0.0f && angle2 == 0.0f)
        mapping = kScaled;
    Placement place1(x1, y1, xscale1, yscale1, angle1, origin_x, origin_y);
    Placement place2(x2, y2, xscale2, yscale2, angle2, other->origin_x, other->origin_y);

    // Frame position of room pixel (i, j) under one placement, truncated toward zero.
    auto map = [mapping](const Placement& p, float inverse_x, float inverse_y, int64_t i, int64_t j, double* u,
                         double* v) {
        // Both sprites are at scale 1 and unturned, so the position comes from whole-number sums
        // and needs no truncation.
        if (mapping == kOffsets) {
            *u = static_cast<double>(static_cast<int64_t>(p.origin_x) + i - p.x);
            *v = static_cast<double>(static_cast<int64_t>(p.origin_y) + j - p.y);
        } else if (mapping == kScaled) {
            *u = std::trunc(static_cast<double>(i - p.x) * inverse_x + p.origin_x);
            *v = std::trunc(static_cast<double>(j - p.y) * inverse_y + p.origin_y);
        } else {
            // The same turn as Placement::Rotated, but multiplied by the reciprocal scale instead
            // of divided by the scale.
            float di = static_cast<float>(i - p.x), dj = static_cast<float>(j - p.y);
            *u = std::trunc((dj * p.s + di * p.c) * inverse_x + p.origin_x);
            *v = std::trunc((dj * p.c - di * p.s) * inverse_y + p.origin_y);
        }
    };

    int64_t left = std::max(box1.left, box2.left), right = std::min(box1.right, box2.right);
    int64_t top = std::max(box1.top, box2.top), bottom = std::min(box1.bottom, box2.bottom);
    for (int64_t i = left; i <= right; ++i) {
        for (int64_t j = top; j <= bottom; ++j) {
            double u, v;
            map(place1, inverse_x1, inverse_y1, i, j, &u, &v);
            // This has to come before the casts to int64_t below, as u and v may be infinite or
            // NaN.
            if (!InFrame(u, v, width, height)) continue;
            if (mask1 != nullptr && !MaskAt(*mask1, width, height, static_cast<int64_t>(u), static_cast<int64_t>(v)))
                continue;
            map(place2, inverse_x2, inverse_y2, i, j, &u, &v);
            // The second position is checked against the other sprite's size, since the two frames
            // may differ.
            if (!InFrame(u, v, other->width, other->height)) continue;
            // The other sprite has no masks, so lying inside its frame is enough for a hit.
            if (mask2 == nullptr) return true;
            if (MaskAt(*mask2, other->width, other->height, static_cast<int64_t>(u), static_cast<int64_t>(v)))
                return true;
        }
    }
    return false;
}
