/*
 * Packs pictures onto texture pages and turns a page into PNG bytes. Add stores a pointer to the
 * picture and hands out its number; Pack then places and copies everything added so far, so
 * placements and pages are read after it. EncodePng works on one canvas alone and collects
 * libpng's output in memory.
 */
#include "Build_Pages.h"

#include "Build_Fail.h"

#include <png.h>

#include <algorithm>
#include <numeric>

namespace gamebuild {
namespace {

constexpr int kPadding = 2;

// libpng hands over the file in pieces, so they are appended; the vector is the one EncodePng gave
// to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

} // namespace

// The canvas is kept by address, so it must stay alive and in place until Pack has copied its
// pixels.
int PagePacker::Add(const Canvas& picture, bool own_page) {
    pictures_.push_back(&picture);
    own_page_.push_back(own_page);
    return static_cast<int>(pictures_.size()) - 1;
}

void PagePacker::Pack() {
    placements_.assign(pictures_.size(), {});
    pages_.clear();
    std::vector<size_t> order(pictures_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // With falling heights the first picture of a shelf sets the shelf's height, and the later
    // ones waste little room.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return pictures_[a]->Height() > pictures_[b]->Height(); });

    // Shelf state of the page being filled.
    int page = -1, shelf_x = 0, shelf_y = 0, shelf_height = 0;
    auto new_page = [&] {
        pages_.emplace_back(page_size_, page_size_);
        page = static_cast<int>(pages_.size()) - 1;
        shelf_x = shelf_y = shelf_height = 0;
    };
    for (size_t picture : order) {
        if (own_page_[picture]) continue;
        const int width = pictures_[picture]->Width() + 2 * kPadding;
        const int height = pictures_[picture]->Height() + 2 * kPadding;
        if (width > page_size_ || height > page_size_) Fail("a picture is larger than a texture page");
        if (page < 0) new_page();
        // With 256-pixel pages, pictures of 100x50, 100x40 and 100x30 take 104 columns each: the
        // first two land at (2, 2) and (106, 2), the third would end at 312, so it opens a shelf
        // at row 54 and lands at (2, 56).
        if (shelf_x + width > page_size_) {
            shelf_y += shelf_height;
            shelf_x = shelf_height = 0;
        }
        if (shelf_y + height > page_size_) new_page();
        placements_[picture] = {page, shelf_x + kPadding, shelf_y + kPadding};
        shelf_x += width;
        shelf_height = std::max(shelf_height, height);
    }
    // Own pages are numbered after the shared ones and need no padding, as nothing lies beside the
    // picture.
    for (size_t picture = 0; picture < pictures_.size(); ++picture) {
        if (!own_page_[picture]) continue;
        pages_.emplace_back(pictures_[picture]->Width(), pictures_[picture]->Height());
        placements_[picture] = {static_cast<int>(pages_.size()) - 1, 0, 0};
    }
    for (size_t picture = 0; picture < pictures_.size(); ++picture) {
        const Placement& at = placements_[picture];
        const Canvas& source = *pictures_[picture];
        Canvas& target = pages_[static_cast<size_t>(at.page)];
        for (int y = 0; y < source.Height(); ++y) {
            for (int x = 0; x < source.Width(); ++x) target.At(at.x + x, at.y + y) = source.At(x, y);
        }
    }
}

std::vector<uint8_t> EncodePng(const Canvas& canvas) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) Fail("libpng could not be started");
    // libpng reports an error by jumping back to this point with a nonzero value.
    if (setjmp(png_jmpbuf(png))) Fail("a texture page could not be encoded as PNG");
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    // Pages are mostly clear space between pictures: unfiltered rows at the strongest level make
    // smaller files than adaptive filtering here, and the runner decodes them in about half the
    // time (no row has to be unfiltered, fewer bytes have to be inflated).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.Width()), static_cast<png_uint_32>(canvas.Height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    static_assert(sizeof(Rgba) == 4, "RGBA pixels are written as they are stored");
    for (int y = 0; y < canvas.Height(); ++y) {
        png_write_row(png,
                      reinterpret_cast<png_const_bytep>(&canvas.Pixels()[static_cast<size_t>(y) * canvas.Width()]));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace gamebuild
