// Golden images of the drawing tests on real pixels: the back buffer read as opaque R, G, B, A
// bytes, and the comparison with (or, with RUNNER_WRITE_GOLDEN=1, the writing of) a golden PNG
// image. A pixel matches when each channel is within a small tolerance; a few pixels on edges may
// differ more, since rasterisers may round edges differently.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace gfx::test {

bool WritingGoldens();

// The width x height back buffer as opaque R, G, B, A bytes (empty when it cannot be read).
std::vector<uint8_t> BackBufferRGBA(int32_t width, int32_t height);

// Compares R, G, B, A bytes with the golden image; with `mayWrite` and RUNNER_WRITE_GOLDEN set,
// writes it instead. `background` is the clear colour (0xRRGGBB) that counts as unpainted.
void ExpectGoldenImage(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int32_t width,
                       int32_t height, bool mayWrite, uint32_t background = 0x202020);

} // namespace gfx::test
