// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_shader_chunk && build/fuzz/fuzz/fuzz_shader_chunk
// fuzz/corpus/shader_chunk -max_total_time=600
//
// Feeds arbitrary bytes to the "SHDR" chunk reader: the input is both the game file image and
// the chunk body. Shaders are compiled on a recording device; every shader that loads is then
// looked up, made current and given uniforms, so that a record built from damaged offsets
// shows up as a read outside the input.
#include "gfx/GR_Display.h"
#include "gfx/GR_Shader.h"
#include "gfx/device/recording/Recording_Device.h"
#include "support/Chunk_Input_Fixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static gfx::RecordingDevice* device = new gfx::RecordingDevice();
    g_Display.device = device;
    // An exact-size copy, so that any read past the input is a read past the allocation.
    std::vector<uint8_t> file(data, data + size);
    std::string error;
    Shader_Load(Chunk_InputOver(file, "SHDR", 0, file.size()), &error);
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const int32_t integers[4] = {1, 2, 3, 4};
    for (int32_t id = 0; id < Shader_Count(); ++id) {
        const SShader* shader = Shader_Data(id);
        if (!shader) continue;
        (void)Shader_Find(shader->name);
        if (shader->failed) continue;
        Shader_SetById(id);
        const int32_t uniforms = shader->native ? int32_t(shader->native->uniforms.size()) : 0;
        for (int32_t handle = -1; handle <= uniforms; ++handle) {
            Shader_SetUniformF(handle, 4, values);
            Shader_SetUniformI(handle, 3, integers);
            Shader_SetUniformFArray(handle, values);
            Shader_SetUniformMatrix(handle, 1, values);
        }
        Shader_ResetCurrent();
    }
    Shader_FreeAll();
    device->ClearRecord();
    return 0;
}
