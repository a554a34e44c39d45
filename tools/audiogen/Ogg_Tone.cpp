// Writes an Ogg Vorbis file of test tones: channel c carries a sine of (c + 1) x the base
// frequency at half amplitude. The stream's serial number and the encoder settings are fixed, so
// the same arguments always give the same bytes.
//
//     ogg_tone <out.ogg> <channels> <sample rate> <frames> [base frequency in Hz, 440]
//
// Zero frames make a file with its headers and no sound.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr long kChunkFrames = 1024;
constexpr float kQuality = 0.4f;

bool WritePages(ogg_stream_state* stream, FILE* out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        if (std::fwrite(page.header, 1, page.header_len, out) != static_cast<size_t>(page.header_len)) return false;
        if (std::fwrite(page.body, 1, page.body_len, out) != static_cast<size_t>(page.body_len)) return false;
    }
    return true;
}

// Hands every finished block to the stream and writes the pages that fill.
bool Drain(vorbis_dsp_state* dsp, vorbis_block* block, ogg_stream_state* stream, FILE* out) {
    ogg_packet packet;
    while (vorbis_analysis_blockout(dsp, block) == 1) {
        vorbis_analysis(block, nullptr);
        vorbis_bitrate_addblock(block);
        while (vorbis_bitrate_flushpacket(dsp, &packet)) {
            ogg_stream_packetin(stream, &packet);
            if (!WritePages(stream, out, false)) return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s out.ogg channels rate frames [base-hz]\n", argv[0]);
        return 2;
    }
    const int channels = std::atoi(argv[2]);
    const long rate = std::atol(argv[3]);
    const long frames = std::atol(argv[4]);
    const double base = argc > 5 ? std::atof(argv[5]) : 440.0;
    if (channels < 1 || channels > 255 || rate < 1 || frames < 0) {
        std::fprintf(stderr, "bad arguments\n");
        return 2;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, kQuality) != 0) {
        std::fprintf(stderr, "the encoder refuses %d channels at %ld Hz\n", channels, rate);
        return 1;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);

    FILE* out = std::fopen(argv[1], "wb");
    bool written = out != nullptr && WritePages(&stream, out, true);
    const double pi = std::acos(-1.0);
    for (long done = 0; written && done < frames;) {
        const long count = frames - done < kChunkFrames ? frames - done : kChunkFrames;
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < count; ++i)
                buffer[c][i] = static_cast<float>(0.5 * std::sin(2.0 * pi * base * (c + 1) * (done + i) / rate));
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        written = Drain(&dsp, &block, &stream, out);
        done += count;
    }
    vorbis_analysis_wrote(&dsp, 0);
    written = written && Drain(&dsp, &block, &stream, out) && WritePages(&stream, out, true);
    if (out != nullptr) written = std::fclose(out) == 0 && written;

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (!written) std::fprintf(stderr, "could not write %s\n", argv[1]);
    return written ? 0 : 1;
}
