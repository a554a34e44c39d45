// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_shader_translate &&
// build/fuzz/fuzz/fuzz_shader_translate fuzz/corpus/shader_translate -max_total_time=600
//
// Feeds arbitrary HLSL to the translator: the input up to its first zero byte is the vertex
// program, the rest the pixel program. A refusal must come back as messages; a translation must
// describe constants that fit the register files.
#include "gfx/device/gl/GL_ShaderTranslate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool held = (gfx::HLSL_TranslatorAcquire(), true);
    (void)held;
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(data, 0, size);
    const size_t split = zero ? size_t(static_cast<const uint8_t*>(zero) - data) : size;
    const std::string_view vertex(text, split);
    const std::string_view pixel =
        split < size ? std::string_view(text + split + 1, size - split - 1) : std::string_view();
    gfx::HLSLTranslation translation;
    if (gfx::HLSL_Translate(vertex, pixel, &translation)) {
        if (translation.constants.size() != translation.uniforms.size()) std::abort();
        for (const gfx::ShaderConstant& constant : translation.constants) {
            const int32_t limit =
                constant.set == gfx::ShaderRegisterSet::Sampler ? gfx::kShaderSamplers : gfx::kShaderRegisters;
            if (constant.registerIndex < 0 || constant.registerIndex + constant.registerCount > limit) std::abort();
        }
    } else if (translation.failure.messages.empty()) {
        std::abort();
    }
    return 0;
}
