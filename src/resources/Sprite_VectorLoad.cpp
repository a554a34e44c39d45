// A vector sprite's data taken into the sprite: the items with their gradient and bitmap textures
// (made once, at load), the frames, the masks, and the size, box, origin and radius the data
// gives. Also the queries on the loaded data: finding an item and testing a point against a
// shape's fill triangles.
#include "resources/Sprite_Class.h"

#include "core/Console_Output.h"
#include "gfx/GR_TPage.h"
#include "gfx/Math_Geometry.h"
#include "resources/Resource_Files.h"
#include "resources/Sprite_VectorDraw.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Turns parsed vector data into the live state of a sprite. LoadFromFile reads the bytes and hands
// them to LoadVector, which frees the old data, parses into a temporary, moves the items and
// frames into the sprite and then makes the textures. Texture handles live in the items and fills,
// a negative one meaning none, and FreeVector gives them back before the items are cleared. The
// flag vector_from_game_file decides how much of the box, origin and mask settings the data may
// replace, so it must be right before LoadVector runs.
int32_t TextureFromPixels(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    if (pixels.empty() || width <= 0 || height <= 0) return -1;
    return GR_Texture_CreateFromPixels(width, height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                       pixels.size() * sizeof(uint32_t));
}

} // namespace

void CSprite::MakeGradientTexture(Vector_Fill* fill) {
    if (fill == nullptr) return;
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = Vector_GradientPixels(*fill, &width, &height);
    fill->texture = TextureFromPixels(pixels, width, height);
}

void CSprite::LoadVectorBitmap(Vector_Item* item, const Vector_BitmapSource& source,
                               std::span<const uint8_t> jpeg_tables) {
    // A format outside 0 to 9, or pixels that fail to decode, leaves the item as it was; loading
    // still goes on without that bitmap.
    if (item == nullptr || source.format < 0 || source.format > 9) return;
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = Vector_DecodeBitmap(source, jpeg_tables, &width, &height);
    if (pixels.empty()) return;
    item->texture = TextureFromPixels(pixels, width, height);
    // The decoded size replaces the one read from the data, so the item's size agrees with its
    // texture.
    item->width = width;
    item->height = height;
}

// The old vector data goes first, so a failed parse leaves the sprite without items or frames
// instead of with the previous ones.
bool CSprite::LoadVector(std::span<const uint8_t> data, int32_t x_origin, int32_t y_origin, std::string* error) {
    FreeVector();
    // Only a null pointer is caught here; an empty span with a valid pointer is refused by the
    // parser when it cannot read the header word.
    if (data.data() == nullptr) {
        if (error) *error = "no vector data";
        return false;
    }
    // The bitmaps, JPEG tables and masks in here are views into `data`, so they are good only
    // while the caller's bytes live.
    Vector_Parsed parsed;
    if (!Vector_Parse(data, &parsed, error)) return false;

    vector_items = std::move(parsed.items);
    for (size_t i = 0; i < vector_items.size(); ++i) {
        Vector_Item& item = vector_items[i];
        // `parsed.bitmaps` runs parallel to the items, so the same index pairs them. A negative
        // format marks an item with no pixel data of its own.
        if (item.type == VECTOR_ITEM_BITMAP && parsed.bitmaps[i].format >= 0)
            LoadVectorBitmap(&item, parsed.bitmaps[i], parsed.jpeg_tables);
        for (Vector_Subshape& subshape : item.subshapes)
            for (Vector_Fill& fill : subshape.fills)
                if (fill.kind == VECTOR_FILL_GRADIENT) MakeGradientTexture(&fill);
    }
    vector_frames = std::make_unique<Vector_Frames>(std::move(parsed.frames));
    frame_count = int32_t(vector_frames->frames.size());

    // Refers to the sprite's own copy; parsed.frames has been moved from and must not be read any
    // more.
    const Vector_Frames& frames = *vector_frames;
    const int32_t mask_count = int32_t(parsed.masks.size());
    if (mask_count > 0) {
        width = parsed.mask_width;
        height = parsed.mask_height;
        // A loose file takes its precision from whether it has masks, while a game-file sprite
        // keeps the setting it came with and takes the masks only if that is precise.
        if (!vector_from_game_file) precise = true;
        if (precise) {
            std::vector<const uint8_t*> runs;
            std::vector<int32_t> lengths;
            for (const std::span<const uint8_t>& mask : parsed.masks) {
                runs.push_back(mask.data());
                lengths.push_back(int32_t(mask.size()));
            }
            SetMasks(runs.data(), lengths.data(), mask_count);
        }
    } else {
        // Without masks the size is the right and bottom edge of the frames' box, not its extent:
        // edges 10 and 60 give a width of 60.
        width = Vector_Truncate(frames.right);
        height = Vector_Truncate(frames.bottom);
        if (!vector_from_game_file) precise = false;
        FreeMasks();
    }
    if (!vector_from_game_file) {
        bbox_mode = SPRITE_BBOX_AUTOMATIC;
        preload = true;
    }
    // A game-file sprite that is not precise keeps the box and origin it already had; the radius
    // below is then measured from those.
    if (!vector_from_game_file || precise) {
        bbox = Sprite_Rect{Vector_Truncate(frames.left), Vector_Truncate(frames.top), Vector_Truncate(frames.right),
                           Vector_Truncate(frames.bottom)};
        origin_x = x_origin;
        origin_y = y_origin;
    }
    transparent = true;
    // The largest distance from the origin to a corner of the box, truncated.
    float largest = 0.0f;
    for (int32_t corner_x : {bbox.left, bbox.right}) {
        for (int32_t corner_y : {bbox.top, bbox.bottom}) {
            // The subtraction is done in 64 bits, so a box and origin far apart cannot overflow.
            // With box 0, 0, 30, 40 and origin 10, 10 the farthest corner is 20, 30 away, giving
            // 36.05 and a radius of 36.
            const float dx = float(int64_t(corner_x) - origin_x), dy = float(int64_t(corner_y) - origin_y);
            largest = std::max(largest, std::sqrt(dx * dx + dy * dy));
        }
    }
    bounding_radius = Vector_Truncate(largest);
    return true;
}

// The file is read before anything is cleared, so an unreadable file leaves the sprite untouched,
// whereas unparsable data leaves it cleared.
bool CSprite::LoadFromFile(const char* file_name, int32_t x_origin, int32_t y_origin) {
    std::vector<uint8_t> data;
    if (file_name == nullptr || !Resource_ReadFile(file_name, &data)) return false;
    ClearContents();
    vector_from_game_file = false;
    std::string error;
    if (!LoadVector(data, x_origin, y_origin, &error)) {
        g_DebugConsole->Output("Vector sprite %s: %s; not loaded\n", file_name, error.c_str());
        ClearContents();
        return false;
    }
    kind = SPRITE_KIND_VECTOR;
    // A file has no page-entry list: items kept on texture pages have nothing to draw from.
    int32_t on_pages = 0;
    for (const Vector_Item& item : vector_items) {
        if (item.type == VECTOR_ITEM_BITMAP && item.page_entry >= 0) ++on_pages;
        for (const Vector_Subshape& subshape : item.subshapes)
            for (const Vector_Fill& fill : subshape.fills)
                if (fill.kind == VECTOR_FILL_GRADIENT && fill.page_entry >= 0) ++on_pages;
    }
    if (on_pages > 0)
        g_DebugConsole->Output("Vector sprite %s: %d bitmaps and gradients on texture pages are not drawn\n", file_name,
                               on_pages);
    return true;
}

void CSprite::FreeVector() {
    // Queued clips are dropped while the items still exist, since nothing may draw them once the
    // data is gone.
    Vector_ForgetClips(this);
    for (Vector_Item& item : vector_items) {
        if (item.texture >= 0) GR_Texture_Free(item.texture);
        for (Vector_Subshape& subshape : item.subshapes)
            for (Vector_Fill& fill : subshape.fills)
                if (fill.texture >= 0) GR_Texture_Free(fill.texture);
    }
    vector_items.clear();
    vector_frames.reset();
}

// With duplicate ids the first item wins. The pointer goes into vector_items and is dead after the
// next FreeVector or LoadVector.
const Vector_Item* CSprite::FindVectorItem(int32_t id) const {
    for (const Vector_Item& item : vector_items)
        if (item.id == id) return &item;
    return nullptr;
}

bool CSprite::CollisionShape(int32_t item_id, float x, float y, float angle, float xscale, float yscale, float px,
                             float py) const {
    // The triangles are moved to the point's space, in the order scale, rotate, translate, so no
    // inverse is needed even at scale zero. kVectorUnit is folded in because the points are kept
    // in stored units.
    const Vector_Matrix transform = Vector_Matrix::Multiply(
        Vector_Matrix::Multiply(Vector_Matrix::Scaling(kVectorUnit * xscale, kVectorUnit * yscale),
                                Vector_Matrix::RotationZ(angle)),
        Vector_Matrix::Translation(x, y));
    const Vector_Item* item = FindVectorItem(item_id);
    if (item == nullptr || item->type != VECTOR_ITEM_SHAPE || item->subshapes.empty()) return false;
    for (const Vector_Subshape& subshape : item->subshapes) {
        for (const Vector_Mesh& mesh : subshape.meshes) {
            // Only filled meshes count; a point that touches nothing but a stroke is a miss.
            if (mesh.fill_index < 0 || mesh.fill_triangles.empty()) continue;
            // Triangle indices are 16 bits, so only the first 65536 points are ever named.
            auto corner = [&](uint16_t index, float* cx, float* cy) {
                const Vector_Point& point = mesh.fill_points[index];
                *cx = transform.X(point.x, point.y);
                *cy = transform.Y(point.x, point.y);
            };
            for (size_t t = 0; t + 2 < mesh.fill_triangles.size(); t += 3) {
                float x1, y1, x2, y2, x3, y3;
                corner(mesh.fill_triangles[t], &x1, &y1);
                corner(mesh.fill_triangles[t + 1], &x2, &y2);
                corner(mesh.fill_triangles[t + 2], &x3, &y3);
                if (PointInTriangle(px, py, x1, y1, x2, y2, x3, y3)) return true;
            }
        }
    }
    return false;
}
