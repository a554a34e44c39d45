// Writes an MP3 file of test tones with LAME: channel c carries a sine of (c + 1) x the base
// frequency at half amplitude. The encoder settings are fixed (constant bit rate), so the same
// arguments always give the same bytes. The first frame is the encoder's information tag: it gives
// the decoder the encoder's delay and padding, so the file decodes to exactly the frames written
// (and a repeating file loops without a gap).
//
//     mp3_tone <out.mp3> <channels 1 or 2> <sample rate> <frames> [base frequency in Hz, 440]
#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kChunkFrames = 1152;
constexpr int kBitRate = 128;

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s out.mp3 channels rate frames [base-hz]\n", argv[0]);
        return 2;
    }
    const int channels = std::atoi(argv[2]);
    const int rate = std::atoi(argv[3]);
    const long frames = std::atol(argv[4]);
    const double base = argc > 5 ? std::atof(argv[5]) : 440.0;
    if (channels < 1 || channels > 2 || rate < 1 || frames < 0) {
        std::fprintf(stderr, "bad arguments\n");
        return 2;
    }
    lame_global_flags* lame = lame_init();
    if (lame == nullptr) return 1;
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : STEREO);
    lame_set_brate(lame, kBitRate);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        std::fprintf(stderr, "the encoder refuses %d channels at %d Hz\n", channels, rate);
        lame_close(lame);
        return 1;
    }

    FILE* out = std::fopen(argv[1], "wb");
    bool written = out != nullptr;
    const double pi = std::acos(-1.0);
    std::vector<short> left(kChunkFrames), right(kChunkFrames);
    std::vector<unsigned char> encoded(static_cast<size_t>(1.25 * kChunkFrames + 7200));
    for (long done = 0; written && done < frames;) {
        const int count = static_cast<int>(frames - done < kChunkFrames ? frames - done : kChunkFrames);
        for (int i = 0; i < count; ++i) {
            left[i] = static_cast<short>(16383.0 * std::sin(2.0 * pi * base * double(done + i) / rate));
            right[i] = static_cast<short>(16383.0 * std::sin(2.0 * pi * base * 2.0 * double(done + i) / rate));
        }
        const int bytes = lame_encode_buffer(lame, left.data(), channels == 2 ? right.data() : nullptr, count,
                                             encoded.data(), static_cast<int>(encoded.size()));
        written = bytes >= 0 && std::fwrite(encoded.data(), 1, static_cast<size_t>(bytes), out) == size_t(bytes);
        done += count;
    }
    if (written) {
        const int bytes = lame_encode_flush(lame, encoded.data(), static_cast<int>(encoded.size()));
        written = bytes >= 0 && std::fwrite(encoded.data(), 1, static_cast<size_t>(bytes), out) == size_t(bytes);
    }
    if (written) {
        // The tag, complete now, in place of the frame the encoder kept for it at the start.
        unsigned char tag[2880];
        const size_t bytes = lame_get_lametag_frame(lame, tag, sizeof tag);
        written = bytes > 0 && bytes <= sizeof tag && std::fseek(out, 0, SEEK_SET) == 0 &&
                  std::fwrite(tag, 1, bytes, out) == bytes;
    }
    if (out != nullptr) written = std::fclose(out) == 0 && written;
    lame_close(lame);
    if (!written) std::fprintf(stderr, "could not write %s\n", argv[1]);
    return written ? 0 : 1;
}
