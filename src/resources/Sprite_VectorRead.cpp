// The vector data reader. Every count and length is checked against the bytes left before
// anything is allocated, and every index the drawing or the collision test will follow (triangle
// and edge to point, mesh to fill and line colour, placement to item) is checked here, so that a
// bad one refuses the whole data rather than leading a later read outside an array.
#include "resources/Sprite_Vector.h"

#include "core/Byte_Reader.h"
#include "gfx/GR_ImageDecode.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Walks the data once, front to back, with a single cursor: header and JPEG tables, items, frames,
// masks. A method that hits a bad value records a message and returns false, and the chains of &&
// carry that up to Vector_Parse, which empties the output. Later stages lean on earlier ones: the
// version decides which fields exist, bitmap fills look among items already read, and placements
// are checked against the item count. Bitmap blocks, JPEG tables and masks are not copied but kept
// as spans into the caller's bytes.
constexpr uint32_t kLongHeaderBit = 0x80000000u;
// These sizes are the least one element can take up, and Count uses them to bound an allocation:
// an item count of 1000 is refused unless 8000 bytes are left.
constexpr size_t kItemHeaderBytes = 8;      // type, id
constexpr size_t kSubshapeHeaderBytes = 12; // fill, line and mesh counts
constexpr size_t kMeshCountWords = 8;       // before the edge counts of later versions
// Twelve integer words, four bounds and nine matrix floats; a change to what ReadFrames reads per
// placement must be matched here.
constexpr size_t kPlacementBytes = 25 * 4;
constexpr size_t kFrameHeaderBytes = 5 * 4; // placement count, bounds

// The outer remainder turns the 4 that an already aligned length would give into 0: 5 bytes need 3
// more, 8 need none.
size_t Padding4(size_t bytes) {
    return (4 - bytes % 4) % 4;
}

// Good for a single Read, since the cursor is never rewound. It writes straight into `out`, which
// it does not own and which may be half filled after a failure.
class VectorReader {
public:
    VectorReader(std::span<const uint8_t> data, Vector_Parsed* out) : m_cursor(ByteReader(data), 0), m_out(out) {}

    bool Read() { return ReadHeader() && ReadItems() && ReadFrames() && ReadMasks(); }
    const std::string& Error() const { return m_error; }

private:
    // Always returns false, so a caller can write `return Fail(...)` or `read || Fail(...)`.
    // Messages are cut at 255 characters. The format attribute counts the hidden `this` as
    // argument 1, hence 2 and 3.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buffer[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        m_error = buffer;
        return false;
    }
    bool Word(int32_t* value, const char* what) {
        return m_cursor.I32(value) || Fail("%s runs past the end of the data", what);
    }
    bool Float(float* value, const char* what) {
        return m_cursor.F32(value) || Fail("%s runs past the end of the data", what);
    }
    // A count of elements of at least `size` bytes each that must fit in what is left.
    bool Count(int32_t* count, size_t size, const char* what) {
        if (!Word(count, what)) return false;
        if (!m_cursor.Fits(*count, size)) return Fail("%s %d runs past the end of the data", what, *count);
        return true;
    }
    // All nine floats are consumed to keep the cursor in step, but the last three are dropped; the
    // first six are passed on in the order 0, 3, 1, 4, 2, 5.
    bool Matrix(Vector_Matrix* matrix, const char* what) {
        float m[9];
        for (float& value : m)
            if (!Float(&value, what)) return false;
        *matrix = Vector_Matrix{m[0], m[3], m[1], m[4], m[2], m[5]};
        return true;
    }
    // Swaps red and blue to give 0xAARRGGBB: the word 0xFF332211 becomes 0xFF112233.
    bool Colour(uint32_t* colour, const char* what) {
        uint32_t rgba = 0;
        if (!m_cursor.U32(&rgba)) return Fail("%s runs past the end of the data", what);
        // Stored red, green, blue, alpha: red is the word's low byte.
        *colour = (rgba & 0xFF000000u) | (rgba & 0xFFu) << 16 | (rgba & 0xFF00u) | (rgba >> 16 & 0xFFu);
        return true;
    }
    // Gives a view, not a copy, and steps over the bytes; the result lives only as long as the
    // data handed to Vector_Parse.
    bool Bytes(std::span<const uint8_t>* bytes, int32_t length, const char* what) {
        if (!m_cursor.Fits(length, 1)) return Fail("%s of %d bytes runs past the end of the data", what, length);
        *bytes = std::span<const uint8_t>(m_cursor.Here(), size_t(length));
        m_cursor.Skip(size_t(length));
        return true;
    }
    // `written` is the unpadded length of the block just read: after 10 bytes, 2 are skipped.
    bool Pad(size_t written, const char* what) {
        return m_cursor.Skip(Padding4(written)) || Fail("padding of %s runs past the end of the data", what);
    }

    bool ReadHeader() {
        uint32_t header = 0;
        if (!m_cursor.U32(&header)) return Fail("header runs past the end of the data");
        int32_t version = 4;
        uint32_t tables = header;
        // With the top bit clear the first word is just the length of the JPEG tables and the
        // version stays 4. With it set the low 31 bits are the length and a version word follows:
        // 0x80000010 then 8 means 16 bytes of tables in version 8.
        if (header & kLongHeaderBit) {
            tables = header & ~kLongHeaderBit;
            if (!Word(&version, "format version")) return false;
        }
        m_out->version = version;
        if (!Bytes(&m_out->jpeg_tables, tables > 0x7FFFFFFFu ? -1 : int32_t(tables), "JPEG tables")) return false;
        return Pad(tables, "the JPEG tables");
    }

    bool ReadItems() {
        int32_t count = 0;
        if (!Count(&count, kItemHeaderBytes, "item count")) return false;
        m_out->items.resize(size_t(count));
        // Kept the same length as the items, so that an item's pixel source is found under its own
        // index; the entries of shapes stay at their defaults.
        m_out->bitmaps.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            Vector_Item& item = m_out->items[size_t(i)];
            int32_t type = 0;
            if (!Word(&type, "item type") || !Word(&item.id, "item id")) return false;
            // Other types are not an error: the item keeps its id and default type, and reading
            // goes on right after the id, so such an item must have no further data.
            if (type == VECTOR_ITEM_SHAPE) {
                item.type = VECTOR_ITEM_SHAPE;
                if (!ReadShape(&item, i)) return false;
            } else if (type == VECTOR_ITEM_BITMAP) {
                item.type = VECTOR_ITEM_BITMAP;
                if (!ReadBitmap(&item, &m_out->bitmaps[size_t(i)])) return false;
            }
        }
        return true;
    }

    // The bounds and points of a shape stay in stored units, unlike those of frames and
    // placements, which are scaled by kVectorUnit while being read. `index` is the shape's own
    // place among the items and limits the bitmap search of its fills.
    bool ReadShape(Vector_Item* item, int32_t index) {
        for (float& bound : item->bounds)
            if (!Float(&bound, "shape bounds")) return false;
        int32_t subshapes = 0;
        if (!Count(&subshapes, kSubshapeHeaderBytes, "subshape count")) return false;
        item->subshapes.resize(size_t(subshapes));
        for (Vector_Subshape& subshape : item->subshapes) {
            int32_t fills = 0, lines = 0, meshes = 0;
            // The three counts stand together ahead of their data, and each is tested alone
            // against the bytes left. Together they may still ask for too much, which the element
            // reads then catch.
            if (!Count(&fills, 4, "fill count") || !Count(&lines, 4, "line count") ||
                !Count(&meshes, kMeshCountWords * 4, "mesh count"))
                return false;
            subshape.fills.resize(size_t(fills));
            for (Vector_Fill& fill : subshape.fills)
                if (!ReadFill(&fill, index)) return false;
            subshape.line_colours.resize(size_t(lines));
            for (uint32_t& colour : subshape.line_colours)
                if (!Colour(&colour, "line colour")) return false;
            subshape.meshes.resize(size_t(meshes));
            // Meshes come last because ReadMesh checks their indices against the fills and line
            // colours already sized above.
            for (Vector_Mesh& mesh : subshape.meshes)
                if (!ReadMesh(&mesh, subshape)) return false;
        }
        return true;
    }

    bool ReadFill(Vector_Fill* fill, int32_t item_index) {
        int32_t kind = 0;
        if (!Word(&kind, "fill kind")) return false;
        switch (kind) {
        case VECTOR_FILL_SOLID:
            fill->kind = VECTOR_FILL_SOLID;
            return Colour(&fill->colour, "solid fill colour");
        case VECTOR_FILL_GRADIENT: {
            fill->kind = VECTOR_FILL_GRADIENT;
            if (!Word(&fill->gradient_kind, "gradient kind")) return false;
            // Only version 8 and later store this word; reading it from older data would shift
            // everything after it by four bytes.
            if (m_out->version >= 8 && !Word(&fill->page_entry, "gradient page entry")) return false;
            if (!Matrix(&fill->matrix, "gradient matrix")) return false;
            int32_t stops = 0;
            // A stop is a ratio word and a colour word, 8 bytes.
            if (!Count(&stops, 8, "gradient stop count")) return false;
            fill->stops.resize(size_t(stops));
            for (Vector_GradientStop& stop : fill->stops)
                if (!Word(&stop.ratio, "gradient stop") || !Colour(&stop.colour, "gradient stop")) return false;
            return true;
        }
        case VECTOR_FILL_BITMAP:
            fill->kind = VECTOR_FILL_BITMAP;
            if (!Word(&fill->bitmap_kind, "bitmap fill kind") || !Word(&fill->bitmap_id, "bitmap fill id") ||
                !Matrix(&fill->matrix, "bitmap fill matrix"))
                return false;
            // The bitmap is looked for among the items read before this one.
            for (int32_t i = 0; i < item_index; ++i) {
                // The first match wins when ids repeat. Finding none is no failure: bitmap_item
                // keeps its default and the fill still loads.
                if (m_out->items[size_t(i)].id == fill->bitmap_id) {
                    fill->bitmap_item = i;
                    break;
                }
            }
            return true;
        default:
            // An unknown kind has no data and loads as a missing fill.
            return true;
        }
    }

    bool Points(std::vector<Vector_Point>* points, int32_t count, const char* what) {
        if (!m_cursor.Fits(count, 8)) return Fail("%d %s run past the end of the data", count, what);
        points->resize(size_t(count));
        for (Vector_Point& point : *points) {
            // The results need no test, because the check above has already made sure of 8 bytes
            // for each point.
            m_cursor.F32(&point.x);
            m_cursor.F32(&point.y);
        }
        return true;
    }
    // `count` groups of `per` index words, each below `limit` (the points they name).
    bool Indices(std::vector<uint16_t>* indices, int32_t count, int32_t per, int64_t limit, const char* what) {
        if (!m_cursor.Fits(count, size_t(per) * 4)) return Fail("%d %s run past the end of the data", count, what);
        indices->resize(size_t(count) * size_t(per));
        for (uint16_t& index : *indices) {
            uint32_t word = 0;
            m_cursor.U32(&word);
            // The second test matters when there are more points than 16 bits can name: with 70000
            // points, index 66000 is below the limit but would be cut to 464 by the narrowing. A
            // limit of 0 refuses every index.
            if (int64_t(word) >= limit || word > 0xFFFFu)
                return Fail("%s index %u names no point (%lld points)", what, word, static_cast<long long>(limit));
            index = uint16_t(word);
        }
        return true;
    }

    bool ReadMesh(Vector_Mesh* mesh, const Vector_Subshape& subshape) {
        // Starts at zero so that counts missing from older versions read as none: version 4 has 8
        // words and no edges, version 5 adds the fill edges and offsets, version 6 the stroke
        // ones.
        int32_t counts[12] = {};
        const int32_t words = m_out->version >= 6 ? 12 : m_out->version >= 5 ? 10 : 8;
        for (int32_t i = 0; i < words; ++i)
            if (!Word(&counts[i], "mesh header")) return false;
        mesh->header = counts[0];
        // A negative index is none; one past the subshape's fills or line colours names nothing.
        const int32_t fill = counts[1], line = counts[2];
        // With no fills at all any index from 0 up is refused, while a negative one passes and is
        // stored as -1.
        if (fill >= int32_t(subshape.fills.size())) return Fail("mesh fill index %d names no fill", fill);
        if (line >= int32_t(subshape.line_colours.size())) return Fail("mesh line index %d names no line colour", line);
        mesh->fill_index = fill < 0 ? -1 : fill;
        mesh->line_index = line < 0 ? -1 : line;
        // Starts at 3 because the first three words are the header and the two indices, where a
        // negative value is allowed.
        for (int32_t i = 3; i < words; ++i)
            if (counts[i] < 0) return Fail("negative count %d in a mesh header", counts[i]);
        const int32_t fill_points = counts[3], pairs = counts[4], fill_triangles = counts[5];
        const int32_t stroke_points = counts[6], stroke_triangles = counts[7];
        const int32_t fill_edges = counts[8], fill_offsets = counts[9];
        const int32_t stroke_edges = counts[10], stroke_offsets = counts[11];
        // Edges name a point and its fringe offset at once.
        const int64_t fill_edge_limit = std::min<int64_t>(fill_points, fill_offsets);
        const int64_t stroke_edge_limit = std::min<int64_t>(stroke_points, stroke_offsets);
        // The && runs these left to right, which is the order of the arrays in the data, so they
        // must not be rearranged. The index pairs are only held to 16 bits, not to the number of
        // points. If a later array is cut short the whole mesh fails, so no checked index outlives
        // the array it was checked for.
        return Points(&mesh->fill_points, fill_points, "fill points") &&
               Indices(&mesh->index_pairs, pairs, 2, 0x10000, "index pair") &&
               Indices(&mesh->fill_triangles, fill_triangles, 3, fill_points, "fill triangle") &&
               Points(&mesh->stroke_points, stroke_points, "stroke points") &&
               Indices(&mesh->stroke_triangles, stroke_triangles, 3, stroke_points, "stroke triangle") &&
               Indices(&mesh->fill_edges, fill_edges, 2, fill_edge_limit, "fill edge") &&
               Points(&mesh->fill_offsets, fill_offsets, "fill offsets") &&
               Indices(&mesh->stroke_edges, stroke_edges, 2, stroke_edge_limit, "stroke edge") &&
               Points(&mesh->stroke_offsets, stroke_offsets, "stroke offsets");
    }

    bool ReadBitmap(Vector_Item* item, Vector_BitmapSource* source) {
        if (!Word(&item->format, "bitmap format") || !Word(&item->width, "bitmap width") ||
            !Word(&item->height, "bitmap height"))
            return false;
        // From version 8 the item names a page entry and carries no pixels. `source` is left at
        // its defaults, which is how LoadVector knows not to decode anything.
        if (m_out->version >= 8) return Word(&item->page_entry, "bitmap page entry");
        int32_t lengths[3] = {};
        for (int32_t& length : lengths)
            if (!Word(&length, "bitmap block length")) return false;
        source->format = item->format;
        source->width = item->width;
        source->height = item->height;
        // The three blocks follow each other without gaps, and only their sum is padded: lengths
        // 5, 0 and 2 make 7 bytes and 1 of padding.
        if (!Bytes(&source->data, lengths[0], "bitmap data") || !Bytes(&source->alpha, lengths[1], "bitmap alpha") ||
            !Bytes(&source->palette, lengths[2], "bitmap palette"))
            return false;
        return Pad(size_t(lengths[0]) + size_t(lengths[1]) + size_t(lengths[2]), "a bitmap");
    }

    bool ReadFrames() {
        Vector_Frames& frames = m_out->frames;
        int32_t count = 0;
        if (!Word(&frames.header, "frames header") || !Count(&count, kFrameHeaderBytes, "frame count")) return false;
        float bounds[4];
        for (float& bound : bounds)
            if (!Float(&bound, "frame bounds")) return false;
        // The data gives left, right, top, bottom, not the corner order left, top, right, bottom.
        frames.left = bounds[0] * kVectorUnit;
        frames.right = bounds[1] * kVectorUnit;
        frames.top = bounds[2] * kVectorUnit;
        frames.bottom = bounds[3] * kVectorUnit;
        // The mask count stands here, but the masks themselves follow the last frame, so it is
        // held in m_maskCount until ReadMasks.
        if (!Word(&m_maskCount, "mask count") || !Word(&m_out->mask_width, "mask width") ||
            !Word(&m_out->mask_height, "mask height"))
            return false;
        frames.frames.resize(size_t(count));
        const int32_t items = int32_t(m_out->items.size());
        for (Vector_Frame& frame : frames.frames) {
            int32_t placements = 0;
            if (!Count(&placements, kPlacementBytes, "placement count")) return false;
            for (float& bound : frame.bounds) {
                if (!Float(&bound, "frame bounds")) return false;
                bound *= kVectorUnit;
            }
            frame.placements.resize(size_t(placements));
            for (Vector_Placement& placement : frame.placements) {
                // Four words of placement fields, then four of multiply and four of add.
                int32_t words[12];
                for (int32_t& word : words)
                    if (!Word(&word, "placement")) return false;
                placement.draw = words[0];
                placement.item = words[1];
                placement.depth = words[2];
                placement.clip_depth = words[3];
                // This is a position in the item array, not an item id, so it needs checking at
                // both ends before drawing can index with it.
                if (placement.item < 0 || placement.item >= items)
                    return Fail("placement item index %d names no item (%d items)", placement.item, items);
                // Stored red, green, blue, alpha; kept blue, green, red, alpha.
                const int32_t order[4] = {2, 1, 0, 3};
                // Blue, c = 0, takes words 6 and 10, the third of each group; alpha stays in
                // fourth place.
                for (int32_t c = 0; c < 4; ++c) {
                    placement.multiply[c] = words[4 + order[c]];
                    placement.add[c] = words[8 + order[c]];
                }
                placement.outer_add[VECTOR_BLUE] = 0;
                placement.outer_add[VECTOR_GREEN] = placement.add[VECTOR_GREEN];
                placement.outer_add[VECTOR_RED] = placement.add[VECTOR_RED];
                placement.outer_add[VECTOR_ALPHA] = placement.add[VECTOR_ALPHA];
                for (float& bound : placement.bounds) {
                    if (!Float(&bound, "placement bounds")) return false;
                    bound *= kVectorUnit;
                }
                // Kept as stored: the translation is not scaled by kVectorUnit, although the
                // bounds just above are.
                if (!Matrix(&placement.matrix, "placement matrix")) return false;
            }
        }
        return true;
    }

    bool ReadMasks() {
        if (m_maskCount < 0) return Fail("negative mask count %d", m_maskCount);
        // Without masks the mask width and height are not checked, so they mean something only
        // when `masks` is not empty.
        if (m_maskCount == 0) return true;
        if (!m_cursor.Fits(m_maskCount, 4)) return Fail("mask count %d runs past the end of the data", m_maskCount);
        // Each mask is unpacked at the header's size: the whole set must fit the image limits
        // before any of it is made.
        const int64_t width = m_out->mask_width, height = m_out->mask_height;
        // A single mask is tested first, so the product is formed only from sides the image limits
        // accept. A hundred masks of 640 by 480 count as 30720000 pixels together.
        if (!Image_SizeAllowed(width, height) || int64_t(m_maskCount) * width * height > Image_GetMaxPixels())
            return Fail("%d masks of %lld x %lld pixels are too large", m_maskCount, static_cast<long long>(width),
                        static_cast<long long>(height));
        m_out->masks.resize(size_t(m_maskCount));
        for (std::span<const uint8_t>& mask : m_out->masks) {
            int32_t length = 0;
            // The length is that of the packed bytes, not width times height, and each mask is
            // padded on its own.
            if (!Word(&length, "mask length") || !Bytes(&mask, length, "mask") || !Pad(size_t(length), "a mask"))
                return false;
        }
        return true;
    }

    ByteCursor m_cursor;
    Vector_Parsed* m_out;
    int32_t m_maskCount = 0;
    std::string m_error;
};

} // namespace

// `out` must not be null, but `error` may be. The output is reset before reading, so nothing from
// an earlier parse remains, and again on failure, so a caller never sees half-read items.
bool Vector_Parse(std::span<const uint8_t> data, Vector_Parsed* out, std::string* error) {
    *out = Vector_Parsed{};
    VectorReader reader(data, out);
    if (reader.Read()) return true;
    if (error) *error = reader.Error();
    *out = Vector_Parsed{};
    return false;
}
