/*
 * Converts colours between three layouts: script colours with red in the low byte, device colours
 * with blue in the low byte and alpha on top, and byte triples for HSV or RGB. The functions keep
 * no state, so they can be called in any order. Mixing rounds to nearest and lets a channel wrap,
 * while the HSV path adds a half, truncates and clamps. The HSV functions for script colours
 * reorder the channels and pass them through the same two conversions.
 */
#include "gfx/Colour_Convert.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t Channel(uint32_t colour, int shift) {
    return (colour >> shift) & 0xFF;
}

// The low 8 bits of the integer that round-to-nearest-even makes of x. Floats of 2^24 and
// above are whole multiples of 256 beyond 2^32, so fmod gives those bits exactly without an
// out-of-range integer conversion; infinities and NaN give 0.
uint32_t RoundToLowByte(float x) {
    // Rounding follows the current floating-point mode; in the default mode ties go to even, so
    // 2.5 gives 2 and 3.5 gives 4.
    const float rounded = std::nearbyint(x);
    if (!std::isfinite(rounded)) return 0;
    int low = static_cast<int>(std::fmod(rounded, 256.0f));
    // The result of fmod takes the sign of its first operand, so -3 stays -3 here and becomes 253,
    // the same low byte an integer -3 has.
    if (low < 0) low += 256;
    return static_cast<uint32_t>(low);
}

// int(scaled), clamped to 0..255 before the conversion (NaN gives 0).
uint8_t TruncateToByte(float scaled) {
    // Comparisons with NaN are false, so the negated test sends NaN out here together with the
    // negatives, before the cast.
    if (!(scaled >= 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(scaled);
}

// A fraction 0..1 to a byte: int(x x 255 + 0.5), clamped to 0..255.
uint8_t UnitToByte(float x) {
    return TruncateToByte(x * 255.0f + 0.5f);
}

uint32_t Merge(uint32_t colour1, uint32_t colour2, float factor) {
    const float keep = 1.0f - factor;
    uint32_t result = 0;
    // Three passes cover bits 0 to 23, so the top bytes of both inputs are ignored. Channels 10
    // and 20 with factor 0.25 mix to 7.5 + 5 = 12.5, which rounds to 12.
    for (int shift = 0; shift <= 16; shift += 8) {
        const float mixed =
            static_cast<float>(Channel(colour1, shift)) * keep + static_cast<float>(Channel(colour2, shift)) * factor;
        result |= RoundToLowByte(mixed) << shift;
    }
    return result;
}

} // namespace

uint32_t GR_MakeColour(int32_t red, int32_t green, int32_t blue) {
    // Each component is reduced modulo 256 rather than clamped: 256 becomes 0 and -1 becomes 255.
    return (static_cast<uint32_t>(red) & 0xFF) | (static_cast<uint32_t>(green) & 0xFF) << 8 |
           (static_cast<uint32_t>(blue) & 0xFF) << 16;
}

uint8_t GR_Alpha_ToByte(float alpha) {
    if (alpha > 1.0f) return 255;
    if (!(alpha >= 0.0f)) return 0;
    // Truncates without adding a half: 0.5 gives 127.5 and then 127, where UnitToByte would give
    // 128.
    return static_cast<uint8_t>(static_cast<double>(alpha) * 255.0);
}

uint32_t GR_Colour_ToARGB(uint32_t colour, uint8_t alpha) {
    // Red and blue trade places: colour 0x00332211 with alpha 0x80 becomes 0x80112233.
    return static_cast<uint32_t>(alpha) << 24 | Channel(colour, 0) << 16 | Channel(colour, 8) << 8 |
           Channel(colour, 16);
}

uint32_t GR_Colour_ToARGBf(uint32_t colour, double alpha) {
    const double scaled = alpha * 255.0;
    // Truncation toward zero then clamping, decided before any conversion so that huge,
    // negative and NaN alphas never reach an out-of-range integer conversion.
    uint8_t alpha_byte;
    // The bounds are -1 and 256 rather than 0 and 255 because truncation comes first: -0.5 would
    // become 0 and 255.9 would become 255 anyway.
    if (!(scaled > -1.0)) {
        alpha_byte = 0;
    } else if (scaled >= 256.0) {
        alpha_byte = 255;
    } else {
        alpha_byte = static_cast<uint8_t>(std::max(0, static_cast<int>(scaled)));
    }
    return GR_Colour_ToARGB(colour, alpha_byte);
}

uint32_t GR_Colour_SetAlpha(uint32_t colour, uint8_t alpha) {
    return (colour & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24;
}

uint32_t GR_Colour_Merge(uint32_t colour1, uint32_t colour2, float factor) {
    return Merge(colour1, colour2, factor);
}

uint32_t GR_MergeColour(uint32_t colour1, uint32_t colour2, float factor) {
    return Merge(colour1, colour2, factor);
}

uint32_t GR_Colour_MergeRGB(uint32_t colour1, uint32_t colour2, float factor) {
    return Merge(colour1, colour2, factor);
}

GR_Triple GR_Colour_ToHSV(uint32_t colour_rgb) {
    const float r = static_cast<float>(Channel(colour_rgb, 16)) / 255.0f;
    const float g = static_cast<float>(Channel(colour_rgb, 8)) / 255.0f;
    const float b = static_cast<float>(Channel(colour_rgb, 0)) / 255.0f;
    const float maximum = std::max(r, std::max(g, b));
    const float minimum = std::min(r, std::min(g, b));
    const float value = maximum;
    // Black has a maximum of 0, so it gets saturation 0 instead of a division by zero.
    const float saturation = maximum == 0.0f ? 0.0f : (maximum - minimum) / maximum;

    float hue = 0.0f;
    // Greys have a range of 0, which the hue formulas divide by; they keep hue 0.
    if (saturation != 0.0f) {
        const float range = maximum - minimum;
        // Exact comparison works because maximum is a copy of one of the three values. On a tie
        // red is chosen before green, and green before blue.
        if (r == maximum) {
            hue = 60.0f * (g - b) / range;
        } else if (g == maximum) {
            hue = 60.0f * (b - r) / range + 120.0f;
        } else {
            hue = 60.0f * (r - g) / range + 240.0f;
        }
        // Red at the maximum with more blue than green gives a negative angle: bytes 255, 0, 128
        // give about -30, stored as about 330.
        if (hue < 0.0f) hue += 360.0f;
    }

    GR_Triple hsv;
    hsv.byte[0] = TruncateToByte(hue * 255.0f / 360.0f + 0.5f);
    hsv.byte[1] = UnitToByte(saturation);
    hsv.byte[2] = UnitToByte(value);
    return hsv;
}

GR_Triple GR_HSV_ToRGB(const GR_Triple& hsv) {
    const float s = static_cast<float>(hsv.byte[1]) / 255.0f;
    const float v = static_cast<float>(hsv.byte[2]) / 255.0f;
    float red = v;
    float green = v;
    float blue = v;
    if (s != 0.0f) {
        float h = static_cast<float>(hsv.byte[0]) * 360.0f / 255.0f;
        // Byte 255 is exactly 360 degrees, the same red as 0. Left alone it would be sector 6 and
        // reach the default case with q equal to v, which gives magenta at full saturation.
        if (h == 360.0f) h = 0.0f;
        h /= 60.0f;
        // Hue byte 85 is 120 degrees, so sector 2 with f = 0; at full saturation p and t are 0 and
        // green alone remains.
        const int sector = static_cast<int>(h);
        const float f = h - static_cast<float>(sector);
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
        case 0:
            red = v;
            green = t;
            blue = p;
            break;
        case 1:
            red = q;
            green = v;
            blue = p;
            break;
        case 2:
            red = p;
            green = v;
            blue = t;
            break;
        case 3:
            red = p;
            green = q;
            blue = v;
            break;
        case 4:
            red = t;
            green = p;
            blue = v;
            break;
        // Sector 5, since h is below 6 after the wrap above.
        default:
            red = v;
            green = p;
            blue = q;
            break;
        }
    }
    return {{UnitToByte(red), UnitToByte(green), UnitToByte(blue)}};
}

GR_Triple GR_Colour_GetHSV(uint32_t colour) {
    return GR_Colour_ToHSV(Channel(colour, 0) << 16 | Channel(colour, 8) << 8 | Channel(colour, 16));
}

uint32_t GR_MakeColourHSV(const GR_Triple& hsv) {
    const GR_Triple rgb = GR_HSV_ToRGB(hsv);
    return GR_MakeColour(rgb.byte[0], rgb.byte[1], rgb.byte[2]);
}

void GR_RGB_Set(GR_Triple* triple, uint8_t a, uint8_t b, uint8_t c) {
    triple->byte[0] = a;
    triple->byte[1] = b;
    triple->byte[2] = c;
}

void GR_HSV_Set(GR_Triple* triple, uint8_t a, uint8_t b, uint8_t c) {
    triple->byte[0] = c;
    triple->byte[1] = b;
    triple->byte[2] = a;
}

uint32_t GR_RGB_Pack(const GR_Triple& triple) {
    // The first byte lands in bits 16 to 23, so a red, green, blue triple packs into the layout
    // GR_Colour_ToHSV reads, not the one GR_MakeColour builds.
    return static_cast<uint32_t>(triple.byte[0]) << 16 | static_cast<uint32_t>(triple.byte[1]) << 8 | triple.byte[2];
}
