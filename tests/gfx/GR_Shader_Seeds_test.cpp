// The seed inputs of the shader fuzz targets, replayed: each chunk seed loads without a fault
// and every shader in it can be made current and given uniforms; each translation seed is either
// translated or refused with messages.
#include "support/Chunk_Input_Fixture.h"
#include "support/Gfx_Test_Support.h"

#include "core/Error_Runtime.h"
#include "gfx/GR_Shader.h"
#include "gfx/device/gl/GL_ShaderTranslate.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Replays stored fuzz inputs through the shader chunk loader and the HLSL translator on the
// recording graphics fixture, without opening a GL window. The corpus folder is found by going up
// three levels from the golden image directory, and each file in it is read whole as one seed.
// Both tests demand a minimum number of seeds and of successes, so a shrunken corpus or a loader
// that refuses everything can't pass unnoticed.
std::filesystem::path ShaderSeeds_Corpus(const char* target) {
    return std::filesystem::path(RUNNER_GOLDEN_DIR) / ".." / ".." / ".." / "fuzz" / "corpus" / target;
}

std::vector<std::vector<uint8_t>> ShaderSeeds_Read(const char* target) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(ShaderSeeds_Corpus(target))) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

void ShaderSeeds_Quiet(const char*) {}

class ShaderSeedsTest : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        m_previous = Error_SetReporter(ShaderSeeds_Quiet);
    }
    // Shaders are freed while the graphics fixture is still up, and the base class is torn down
    // last.
    void TearDown() override {
        Shader_FreeAll();
        Error_SetReporter(m_previous);
        Error_ResetState();
        RecordingGraphics::TearDown();
    }
    ErrorReporter m_previous = nullptr;
};

TEST_F(ShaderSeedsTest, ChunkSeedsLoadAndTheirShadersTakeUniforms) {
    auto seeds = ShaderSeeds_Read("shader_chunk");
    ASSERT_GE(seeds.size(), 5u);
    int32_t compiled = 0;
    for (std::vector<uint8_t>& seed : seeds) {
        std::string error;
        ASSERT_TRUE(Shader_Load(Chunk_InputOver(seed, "SHDR", 0, seed.size()), &error));
        const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        for (int32_t id = 0; id < Shader_Count(); ++id) {
            const SShader* shader = Shader_Data(id);
            // A shader that failed to compile is allowed here; the count at the end keeps that
            // from hiding a general failure.
            if (!shader || shader->failed) continue;
            ++compiled;
            Shader_SetById(id);
            EXPECT_EQ(Shader_Applied(), shader);
            // Handles are indexes into the uniform list. Four floats and then a whole matrix go to
            // each one whatever its type, and values holds 16 floats, enough for both calls.
            for (int32_t handle = 0; handle < int32_t(shader->native->uniforms.size()); ++handle) {
                Shader_SetUniformF(handle, 4, values);
                Shader_SetUniformMatrix(handle, 1, values);
            }
            // Lets go of the shader before Shader_FreeAll destroys it.
            Shader_ResetCurrent();
        }
        Shader_FreeAll();
    }
    EXPECT_GE(compiled, 4);
}

TEST_F(ShaderSeedsTest, TranslationSeedsTranslateOrSayWhyNot) {
    const auto seeds = ShaderSeeds_Read("shader_translate");
    ASSERT_GE(seeds.size(), 4u);
    int32_t translated = 0;
    for (const std::vector<uint8_t>& seed : seeds) {
        const std::string_view text(reinterpret_cast<const char*>(seed.data()), seed.size());
        // The first zero byte splits a seed into the translator's two texts: "ab", zero, "cd"
        // gives "ab" and "cd".
        const size_t zero = text.find('\0');
        gfx::HLSLTranslation translation;
        // With no zero byte, substr(0, npos) is the whole seed and the second text is empty. The
        // check is needed because npos + 1 wraps to 0 and would pass the whole seed again.
        const bool ok = gfx::HLSL_Translate(text.substr(0, zero),
                                            zero == std::string_view::npos ? std::string_view() : text.substr(zero + 1),
                                            &translation);
        if (ok)
            ++translated;
        else
            EXPECT_FALSE(translation.failure.messages.empty());
    }
    EXPECT_GE(translated, 3);
}

} // namespace
