/*
 * Builds complete sound files in memory from interleaved 16-bit samples and returns them as byte
 * vectors. EncodeWav knows its sizes up front, so it writes a fixed header followed by the
 * samples. EncodeVorbis passes the samples through a chain: analysis buffer, blocks, packets, Ogg
 * pages, and lastly the output vector. The encoder must be given its header packets first, then
 * the audio, then an end mark, and its state is freed at the end.
 */
#include "Build_Audio.h"

#include "Build_Fail.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace gamebuild {
namespace {

constexpr int kVorbisSerial = 0x42617272; // fixed: the same input gives the same file
constexpr int kBlock = 1024;              // sample frames handed to the encoder at a time

// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12. Bits above the low 16 are
// dropped.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// A page only points at memory held by the Ogg stream, so its bytes are copied out before the next
// call on that stream.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<uint8_t> EncodeWav(const Samples& samples) {
    const uint32_t data_bytes = static_cast<uint32_t>(samples.data.size() * 2);
    const uint32_t channels = static_cast<uint32_t>(samples.channels);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // Counts what follows this field: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the data
    // chunk's header make 36, plus the samples.
    Put32(out, 36 + data_bytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, channels);
    Put32(out, static_cast<uint32_t>(samples.rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put32(out, static_cast<uint32_t>(samples.rate) * channels * 2);
    Put16(out, channels * 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, data_bytes);
    for (int16_t sample : samples.data) Put16(out, static_cast<uint16_t>(sample));
    return out;
}

std::vector<uint8_t> EncodeVorbis(const Samples& samples, float quality) {
    const int channels = samples.channels;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, samples.rate, quality) != 0) Fail("Vorbis encoder set-up failed");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kVorbisSerial);

    std::vector<uint8_t> out;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // The headers are flushed, not left to fill a page, because Vorbis in Ogg requires the first
    // audio packet to start on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    // Must run after each hand-over of samples. It takes every block that is ready, but only full
    // pages; a part-filled page waits in the stream for a later call or the final flush.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(out, page);
            }
        }
    };
    // The division drops an incomplete last frame. With 2500 frames the loop hands over 1024, 1024
    // and 452.
    const size_t frames = samples.data.size() / static_cast<size_t>(channels);
    for (size_t at = 0; at < frames; at += kBlock) {
        const int count = static_cast<int>(std::min<size_t>(kBlock, frames - at));
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                // From interleaved integers to one float array per channel: -32768 becomes -1.0
                // and 32767 just under 1.0.
                buffer[c][i] =
                    samples
                        .data[(at + static_cast<size_t>(i)) * static_cast<size_t>(channels) + static_cast<size_t>(c)] /
                    32768.0f;
            }
        }
        vorbis_analysis_wrote(&dsp, count);
        drain();
    }
    // A count of zero tells the encoder that the sound has ended, so it releases its last blocks
    // and marks the final packet as the end of the stream.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    // The block goes before the dsp state it was made from, and the info last, since the dsp state
    // refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace gamebuild
