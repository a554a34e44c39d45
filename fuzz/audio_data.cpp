// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_audio_data &&
//     build/fuzz/fuzz/fuzz_audio_data fuzz/corpus/audio_data -max_total_time=300
//
// Feeds arbitrary bytes to the readers of audio data: the WAV check, and Ogg Vorbis data in
// memory through the decoder's memory callbacks as a stream channel reads it: the header, a
// seek to the middle, and looping fills of 0x4000-byte halves (a stream that yields nothing
// between two rewinds must end the fill, not spin). No device is open: the OpenAL calls of a
// fill do nothing, while every byte the decoder asks for comes through the callbacks.
#include "audio/Audio_Ogg.h"
#include "audio/Audio_OggThread.h"
#include "audio/Audio_Sound.h"
#include "audio/Audio_Wav.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int kFills = 24;

void CheckWav(const uint8_t* data, size_t size) {
    WavInfo info;
    std::string error;
    if (!Wav_Read(data, static_cast<uint32_t>(size), &info, &error)) return;
    // What the check accepts lies inside the bytes.
    if (info.dataOffset > size || info.dataLength > size - info.dataOffset) std::abort();
}

void CheckOgg(const uint8_t* data, size_t size) {
    CAudioSound sound;
    sound.fileName = "fuzz";
    sound.oggData = data;
    sound.oggLength = static_cast<uint32_t>(size);
    COggThread thread;
    SOggChannel channel;
    channel.currentSound = &sound;
    channel.CreateBuffers(0, nullptr);
    if (!channel.OpenMemory(&thread)) return;
    channel.info = ov_info(&channel.decoder, -1);
    if (channel.info == nullptr || Ogg_Format(channel.info->channels) == 0) return;
    const ogg_int64_t total = ov_pcm_total(&channel.decoder, -1);
    if (total > 0 && channel.info->rate > 0) ov_time_seek(&channel.decoder, total * 500 / channel.info->rate);
    for (int i = 0; i < kFills; ++i) {
        const uint32_t filled = channel.FillBuffer(thread, 0, true);
        if (filled > OGG_HALF_SIZE) std::abort();
        if (filled == 0) break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    CheckWav(data, size);
    CheckOgg(data, size);
    return 0;
}
