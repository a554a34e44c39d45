// Texture pages: every picture of the game packed onto square pages, each page encoded as PNG.
//
// Pictures are placed on shelves, tallest first (ties by the order they were added), with two
// clear pixels around each so that linear filtering never reaches a neighbour. A picture that
// asks for a page of its own gets one of exactly its size (a texture repeated by 3D drawing must
// repeat only itself).
#pragma once

#include "Build_Canvas.h"

#include <cstdint>
#include <vector>

namespace gamebuild {

struct Placement {
    int page = 0;
    int x = 0, y = 0;
};

class PagePacker {
public:
    explicit PagePacker(int page_size) : page_size_(page_size) {}
    // Adds a picture; returns its number (the order of adding).
    int Add(const Canvas& picture, bool own_page = false);
    // Packs everything added; placements by picture number, pages as RGBA canvases.
    void Pack();
    const Placement& PlacementOf(int picture) const { return placements_.at(static_cast<size_t>(picture)); }
    const std::vector<Canvas>& Pages() const { return pages_; }

private:
    int page_size_;
    std::vector<const Canvas*> pictures_;
    std::vector<bool> own_page_;
    std::vector<Placement> placements_;
    std::vector<Canvas> pages_;
};

// A canvas as a PNG file image (8-bit RGBA, no time stamp, unfiltered rows, deflate level 9).
std::vector<uint8_t> EncodePng(const Canvas& canvas);

} // namespace gamebuild
