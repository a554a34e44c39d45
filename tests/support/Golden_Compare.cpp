/*
 * Converts device read-backs to R, G, B, A, reads and writes PNG files through the image decoder
 * and encoder, and compares a drawing with a golden image. Golden_Compare reads the golden PNG
 * first. When that PNG is missing or RUNNER_UPDATE_GOLDEN is set, it writes the drawing in its
 * place. Otherwise it counts pixels whose colour channels differ beyond the tolerance and returns
 * an empty string when few enough do.
 */
#include "support/Golden_Compare.h"

#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Screen.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

GoldenPixels Golden_FromBGRA(const uint8_t* bgra, int32_t width, int32_t height) {
    // Swaps bytes 0 and 2 and replaces the read-back alpha, so B, G, R, A bytes 10, 20, 30, 0
    // become 30, 20, 10, 255.
    GoldenPixels pixels{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    for (size_t i = 0; i < pixels.rgba.size(); i += 4) {
        pixels.rgba[i] = bgra[i + 2];
        pixels.rgba[i + 1] = bgra[i + 1];
        pixels.rgba[i + 2] = bgra[i];
        pixels.rgba[i + 3] = 255;
    }
    return pixels;
}

GoldenPixels Golden_ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SDecodedImage image;
    // A file that cannot be opened reads as no bytes, so it gives the same empty pixels as a PNG
    // that fails to decode.
    if (bytes.empty() || !GR_DecodePNG(bytes.data(), bytes.size(), &image)) return {};
    return Golden_FromBGRA(image.bgra.data(), image.width, image.height);
}

bool Golden_WritePng(const std::string& path, const GoldenPixels& pixels) {
    std::string png;
    if (!GR_EncodePNG(pixels.rgba.data(), pixels.width, pixels.height, &png)) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

std::string Golden_Compare(const std::string& path, const GoldenPixels& actual, int tolerance, double outlierShare) {
    const GoldenPixels golden = Golden_ReadPng(path);
    // A missing file and a failed decode both take this branch, since either leaves the golden
    // pixels empty.
    if (golden.rgba.empty() || std::getenv("RUNNER_UPDATE_GOLDEN") != nullptr) {
        const bool written = Golden_WritePng(path, actual);
        return std::string(written ? "wrote " : "could not write ") + path + ": look at it before committing";
    }
    // The sizes are checked before the loop, so the loop below indexes two buffers of equal
    // length.
    if (golden.width != actual.width || golden.height != actual.height) {
        return path + " is " + std::to_string(golden.width) + " x " + std::to_string(golden.height) + ", the drawing " +
               std::to_string(actual.width) + " x " + std::to_string(actual.height);
    }
    int64_t different = 0;
    for (size_t i = 0; i < actual.rgba.size(); i += 4) {
        // Only R, G and B are compared, so alpha is ignored. A pixel is counted once however many
        // of its channels differ.
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(actual.rgba[i + c]) - int(golden.rgba[i + c])) > tolerance) {
                ++different;
                break;
            }
        }
    }
    // With the defaults on 64 x 64 pixels, 0.002 x 4096 = 8.19, so up to 8 differing pixels still
    // match.
    const double allowed = outlierShare * double(actual.width) * double(actual.height);
    if (double(different) <= allowed) return {};
    // Written in the working folder, so that the source tree keeps only golden images.
    std::string actualPath = path.substr(path.rfind('/') + 1);
    // The name keeps what follows the last '/', or the whole path when there is none, since npos +
    // 1 wraps to 0. For example, "golden/quad.png" becomes "quad_actual.png".
    const size_t dot = actualPath.rfind(".png");
    actualPath.insert(dot == std::string::npos ? actualPath.size() : dot, "_actual");
    Golden_WritePng(actualPath, actual);
    return std::to_string(different) + " pixels differ from " + path + "; the drawing is in " + actualPath;
}
