// Fonts, sounds and pictures made at build time: rasterised glyph sets, WAV and Ogg Vorbis
// images (decoded again with libvorbisfile), and the canvas's compositing.
#include "Build_Audio.h"
#include "Build_Canvas.h"
#include "Build_Synth.h"
#include "Build_Text.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace gamebuild;

// The test has no fallback for a missing font, so both files must be installed where it runs.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

TEST(BuildFont, GlyphsAreSortedOneLineHighInsideTheImageAndApart) {
    const FontAsset asset{.index = 0,
                          .name = "ft",
                          .face_name = "DejaVu Sans",
                          .file = kSans,
                          .size = 12,
                          .first = 32,
                          .last = 127,
                          .extra = {U'語', U'ê'},
                          .fallback_file = kCjk};
    const RasterFont font = RasteriseFont(asset);
    // 32-126 (the face has no glyph for the control character 127) and the two extras.
    ASSERT_EQ(font.glyphs.size(), 95u + 2u);
    EXPECT_TRUE(std::is_sorted(font.glyphs.begin(), font.glyphs.end(),
                               [](const auto& a, const auto& b) { return a.character < b.character; }));
    EXPECT_EQ(font.glyphs.front().character, 32);
    // This is the code of 語, the higher of the two extras, so sorting puts it last although it is
    // listed first.
    EXPECT_EQ(font.glyphs.back().character, 0x8A9E);
    const int16_t line = font.glyphs[0].height;
    for (const auto& glyph : font.glyphs) {
        SCOPED_TRACE(glyph.character);
        EXPECT_EQ(glyph.height, line);
        EXPECT_GE(glyph.x, 0);
        EXPECT_GE(glyph.y, 0);
        EXPECT_LE(glyph.x + glyph.width, font.image.Width());
        EXPECT_LE(glyph.y + glyph.height, font.image.Height());
        // The space must move the pen too, even though it has nothing to draw.
        EXPECT_GT(glyph.shift, 0);
    }
    // The CJK glyph comes from the fallback face: it has ink.
    const auto& cjk = font.glyphs.back();
    int ink = 0;
    for (int y = cjk.y; y < cjk.y + cjk.height; ++y) {
        for (int x = cjk.x; x < cjk.x + cjk.width; ++x) ink += font.image.At(x, y).a > 0;
    }
    // An empty rectangle would have passed the checks above, so the pixels that are not fully
    // transparent are counted.
    EXPECT_GT(ink, 20);
    // Rectangles of different glyphs do not overlap.
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        // Starting at i + 1 visits each pair once. Rectangles may share an edge, because x + width
        // is the first column outside.
        for (size_t j = i + 1; j < font.glyphs.size(); ++j) {
            const auto& a = font.glyphs[i];
            const auto& b = font.glyphs[j];
            const bool apart =
                a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << a.character << " and " << b.character;
        }
    }
}

TEST(BuildSound, WaveImagesCarryTheirFormatAndSamples) {
    Samples samples;
    samples.rate = 22050;
    samples.data = {0, 1000, -1000, 32767, -32768};
    const std::vector<uint8_t> wave = EncodeWav(samples);
    // A 44-byte header and five samples of 2 bytes.
    ASSERT_EQ(wave.size(), 44u + 10u);
    auto u32 = [&](size_t at) {
        uint32_t value;
        std::memcpy(&value, wave.data() + at, 4);
        return value;
    };
    auto u16 = [&](size_t at) {
        uint16_t value;
        std::memcpy(&value, wave.data() + at, 2);
        return value;
    };
    EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
    // The RIFF size leaves out the 8 bytes of its own tag and length: 54 - 8 = 46.
    EXPECT_EQ(u32(4), 46u);
    EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);      // PCM
    EXPECT_EQ(u16(22), 1);      // mono
    EXPECT_EQ(u32(24), 22050u); // rate
    // 22050 samples per second x 1 channel x 2 bytes.
    EXPECT_EQ(u32(28), 44100u); // bytes per second
    EXPECT_EQ(u16(32), 2);      // block
    EXPECT_EQ(u16(34), 16);     // bits
    EXPECT_EQ(std::string(wave.begin() + 36, wave.begin() + 40), "data");
    EXPECT_EQ(u32(40), 10u);
    // Samples 3 and 4 are the two ends of the 16-bit range, which must come through without
    // clipping or wrapping.
    EXPECT_EQ(static_cast<int16_t>(u16(44 + 2 * 3)), 32767);
    EXPECT_EQ(static_cast<int16_t>(u16(44 + 2 * 4)), -32768);
}

// A reading position over bytes owned elsewhere; the vector must outlive the decoder that reads
// through it.
struct MemoryStream {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};
// Has the form of fread, as libvorbisfile expects. A request past the end is cut to what is left,
// and at the end the answer is 0, which the decoder takes as end of file. The last line guards the
// division when size is 0.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto* stream = static_cast<MemoryStream*>(source);
    const size_t wanted = std::min(size * count, stream->bytes->size() - stream->at);
    std::memcpy(out, stream->bytes->data() + stream->at, wanted);
    stream->at += wanted;
    return size != 0 ? wanted / size : 0;
}

TEST(BuildSound, VorbisImagesDecodeToTheSameLengthAndRate) {
    const Samples tone =
        RenderVoices({{.wave = Wave::Sine, .length = 1.5, .from = 330, .to = 330, .volume = 0.5}}, 1.5, 1.0, 1, 44100);
    const std::vector<uint8_t> ogg = EncodeVorbis(tone, 0.3f);
    EXPECT_TRUE(ogg == EncodeVorbis(tone, 0.3f)) << "the same samples give the same bytes";
    MemoryStream stream{&ogg};
    OggVorbis_File file;
    // Without a seek function the decoder treats the data as a stream read once from front to
    // back, and without a close function it leaves the MemoryStream alone.
    const ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
    ASSERT_EQ(ov_open_callbacks(&stream, &file, nullptr, 0, callbacks), 0);
    const vorbis_info* info = ov_info(&file, -1);
    EXPECT_EQ(info->rate, 44100);
    EXPECT_EQ(info->channels, 1);
    long decoded = 0;
    double peak = 0;
    char buffer[4096];
    int section = 0;
    // Asks for little-endian, 2-byte, signed samples. Zero means the end and a negative number an
    // error; both end the loop, and the length check below then shows whether samples are missing.
    for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
        for (long i = 0; i + 1 < got; i += 2) {
            int16_t sample;
            std::memcpy(&sample, buffer + i, 2);
            peak = std::max(peak, std::abs(sample / 32768.0));
        }
        // ov_read counts bytes, and a mono sample has two.
        decoded += got / 2;
    }
    ov_clear(&file);
    EXPECT_EQ(decoded, static_cast<long>(tone.data.size()));
    // Vorbis is lossy, so the peak is compared with a tolerance.
    EXPECT_NEAR(peak, 0.5, 0.08) << "the tone's level survives the encoding";
}

TEST(BuildCanvas, ShapesCoverTheirPixelsAndBlendOver) {
    Canvas canvas(8, 8);
    canvas.FillRect(2, 2, 4, 4, {255, 0, 0, 255});
    EXPECT_EQ(canvas.At(2, 2).a, 255);
    EXPECT_EQ(canvas.At(3, 3).r, 255);
    // The right and bottom edges are exclusive, so pixel 4, 4 stays clear.
    EXPECT_EQ(canvas.At(4, 4).a, 0);
    EXPECT_EQ(canvas.At(1, 2).a, 0);
    // Half-covered pixels at the edge of a shape, and "over" compositing of translucent colour.
    canvas.FillRect(5.5, 0, 8, 1, {0, 0, 255, 255});
    // The shape starts halfway through column 5: 255 x 0.5 = 127.5, rounded up to 128.
    EXPECT_EQ(canvas.At(5, 0).a, 128);
    canvas.Blend(3, 3, {0, 0, 255, 128}, 1.0);
    EXPECT_EQ(canvas.At(3, 3).a, 255);
    // The blue covers 128 / 255 of the red below it, leaving about 127 of red and adding about 128
    // of blue, while the opaque pixel stays opaque.
    EXPECT_NEAR(canvas.At(3, 3).r, 127, 1);
    EXPECT_NEAR(canvas.At(3, 3).b, 128, 1);
    canvas.Blend(-1, 3, kWhite, 1.0); // outside: nothing
    canvas.Blend(8, 3, kWhite, 1.0);
    // The lowest byte is red: 0xFF gives 255, then 0x80 gives green 128 and 0x00 gives blue 0.
    EXPECT_EQ(FromBgr(0x0080FF).r, 255);
    EXPECT_EQ(FromBgr(0x0080FF).g, 128);
    EXPECT_EQ(FromBgr(0x0080FF).b, 0);
}

} // namespace
