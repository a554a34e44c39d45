// Shaders on the OpenGL device (SDL's offscreen driver, Mesa's software renderer here):
// - SetUniformF1000: 1,000 shader_set_uniform_f calls through the built-in, then one draw that
//   takes the values to the program (microseconds per 1,000 calls);
// - SetResetAroundDraws: shader_set, a quad, shader_reset, a quad, flushed (per pair);
// - Translate: the tests' pass-through vertex and tint pixel programs through glslang and
//   SPIRV-Cross (per translation; after the first, glslang's parse of each program is the one
//   kept from then);
// - TranslateNew: the same programs made new each time by a comment, so that each stage is
//   parsed in a child process of its own (per translation, both stages).
#include "builtins/Builtin_Draw.h"
#include "core/Function_Table.h"
#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_TPage.h"
#include "gfx/Window_Main.h"
#include "gfx/device/gl/GL_ShaderTranslate.h"
#include "support/Shader_Sources.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool g_ShaderBenchReady = false;
std::vector<uint8_t> g_ShaderBenchImage;
int32_t g_ShaderBenchTexture = -1;
int32_t g_ShaderBenchTint = -1;

bool ShaderBench_Start() {
    if (g_ShaderBenchReady) return true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!Window_Create(256, 256, 0, false)) return false;
    if (!GR_D3D_Init(g_Window.window, 256, 256, 0, false)) return false;
    shader_sources::LoadShaderChunk(
        {gamefile::ShaderDef::Hlsl("sh_tint", shader_sources::kPassVertex, shader_sources::kTintPixel)},
        &g_ShaderBenchImage);
    if (!Shader_Exists(0) || Shader_Data(0)->failed) return false;
    g_ShaderBenchTint = Shader_FindUniform(Shader_Data(0), "tint");
    const std::vector<uint32_t> white(16, 0xFFFFFFFFu);
    g_ShaderBenchTexture = GR_Texture_CreateFromPixels(4, 4, reinterpret_cast<const uint8_t*>(white.data()), 64);
    g_GPUState.SetRenderState(kGPUCullMode, 0);
    g_ShaderBenchReady = g_ShaderBenchTexture >= 0;
    return g_ShaderBenchReady;
}

TRoutine ShaderBench_Function(const char* name) {
    const BuiltinImplList list = Shader_Builtins();
    for (size_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.rows[i].name, name) == 0) return list.rows[i].function;
    return nullptr;
}

void ShaderBench_Quad(float x) {
    auto* v = static_cast<GR_QuadVertex*>(GR_Batch_Alloc(4, GR_Texture_Get(g_ShaderBenchTexture), 24, 6));
    const float xs[6] = {x, x + 16, x, x + 16, x + 16, x}, ys[6] = {0, 0, 16, 0, 16, 16};
    for (int i = 0; i < 6; ++i) v[i] = GR_QuadVertex{xs[i], ys[i], 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

void BM_SetUniformF1000(benchmark::State& state) {
    if (!ShaderBench_Start()) {
        state.SkipWithError("no OpenGL 3.3 context here");
        return;
    }
    const TRoutine set = ShaderBench_Function("shader_set");
    const TRoutine uniform = ShaderBench_Function("shader_set_uniform_f");
    RValue result = make_real(0);
    RValue shader = make_real(0);
    set(result, nullptr, nullptr, 1, &shader);
    RValue args[5] = {make_real(g_ShaderBenchTint), make_real(1), make_real(0.5), make_real(0.25), make_real(1)};
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            args[2].real = double(i) / 1000.0;
            uniform(result, nullptr, nullptr, 5, args);
        }
        ShaderBench_Quad(0);
        GR_Batch_Flush();
    }
    Shader_ResetCurrent();
}

void BM_SetResetAroundDraws(benchmark::State& state) {
    if (!ShaderBench_Start()) {
        state.SkipWithError("no OpenGL 3.3 context here");
        return;
    }
    const TRoutine set = ShaderBench_Function("shader_set");
    const TRoutine reset = ShaderBench_Function("shader_reset");
    RValue result = make_real(0);
    RValue shader = make_real(0);
    for (auto _ : state) {
        set(result, nullptr, nullptr, 1, &shader);
        ShaderBench_Quad(0);
        reset(result, nullptr, nullptr, 0, nullptr);
        ShaderBench_Quad(20);
        GR_Batch_Flush();
    }
}

void BM_Translate(benchmark::State& state) {
    gfx::HLSL_TranslatorAcquire();
    for (auto _ : state) {
        gfx::HLSLTranslation translation;
        const bool ok = gfx::HLSL_Translate(shader_sources::kPassVertex, shader_sources::kTintPixel, &translation);
        benchmark::DoNotOptimize(ok);
    }
    gfx::HLSL_TranslatorRelease();
}

void BM_TranslateNew(benchmark::State& state) {
    gfx::HLSL_TranslatorAcquire();
    int64_t made = 0;
    for (auto _ : state) {
        const std::string mark = "// " + std::to_string(made++) + "\n";
        const std::string vertex = mark + shader_sources::kPassVertex;
        const std::string pixel = mark + shader_sources::kTintPixel;
        gfx::HLSLTranslation translation;
        const bool ok = gfx::HLSL_Translate(vertex, pixel, &translation);
        benchmark::DoNotOptimize(ok);
    }
    gfx::HLSL_TranslatorRelease();
}

} // namespace

BENCHMARK(BM_SetUniformF1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetResetAroundDraws)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Translate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateNew)->Unit(benchmark::kMicrosecond);
