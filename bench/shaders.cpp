// Shaders on the OpenGL device (SDL's offscreen driver, Mesa's software renderer here):
// - SetUniformF1000: 1,000 shader_set_uniform_f calls through the built-in, then one draw that
//   takes the values to the program (microseconds per 1,000 calls);
// - SetResetAroundDraws: shader_set, a quad, shader_reset, a quad, flushed (per pair);
// - Translate: the tests' pass-through vertex and tint pixel programs through glslang and
//   SPIRV-Cross (per translation; after the first, glslang's parse of each program is the one
//   kept from then);
// - TranslateNew: the same programs made new each time by a comment, so that each stage is
//   parsed in a child process of its own (per translation, both stages).
// - LoadHostileChunk: an SHDR chunk of about 1 MB of hostile pixel programs (one 200,000 brackets
//   deep, then the other shapes of support/Shader_Sources.h in turn, all new each time) read by
//   Shader_Load on the OpenGL device: the whole load's time (on the wall clock: under 10 s on an
//   idle machine); counters: the programs, the stages parsed and refused, the CPU time the
//   translating children used in the load and the most one of them used (ms), the runner's peak
//   resident size during the load and the largest resident size a translating child reached (MB;
//   a child's counts the pages it shares with the runner).
// - LoadManyPrograms: the same with about 1 MB of small valid programs, each new.
// - LoadBrokenPrograms: the same with about 1 MB of small programs the compiler refuses, each new:
//   none of them takes text from the load's budget, so its CPU time (the children's and the
//   runner's own in starting them) is what ends the load.
// - LoadLongPrograms: the same with 64 valid programs of 512 statements each (about 45 KB of
//   GLSL apiece, which the OpenGL driver keeps about 15 MB for).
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

// The peak resident size of this process since the last reset (MB), and the reset.
double ShaderBench_PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

void ShaderBench_ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Loads the chunk of `shaders` once per iteration (made new by `make` with the iteration's mark).
template <typename Make>
void ShaderBench_Load(benchmark::State& state, Make make) {
    if (!ShaderBench_Start()) {
        state.SkipWithError("no OpenGL 3.3 context here");
        return;
    }
    static int64_t loads = 0;
    double programs = 0, failed = 0, peak = 0, childMilliseconds = 0;
    const gfx::HLSLTranslatorCounts before = gfx::HLSL_TranslatorCounts();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<gamefile::ShaderDef> shaders = make("load " + std::to_string(loads++));
        std::vector<uint8_t> image;
        ShaderBench_ResetPeak();
        const int64_t cpu = gfx::HLSL_TranslatorCounts().childCpuMicroseconds;
        state.ResumeTiming();
        shader_sources::LoadShaderChunk(shaders, &image);
        state.PauseTiming();
        const int64_t used = gfx::HLSL_TranslatorCounts().childCpuMicroseconds - cpu;
        childMilliseconds = std::max(childMilliseconds, double(used) / 1000.0);
        peak = std::max(peak, ShaderBench_PeakMegabytes());
        programs = double(Shader_Count());
        failed = 0;
        for (int32_t i = 0; i < Shader_Count(); ++i) failed += Shader_Data(i)->failed ? 1 : 0;
        Shader_FreeAll();
        state.ResumeTiming();
    }
    const gfx::HLSLTranslatorCounts& after = gfx::HLSL_TranslatorCounts();
    state.counters["programs"] = programs;
    state.counters["failed"] = failed;
    state.counters["parses"] = double(after.parses - before.parses) / double(state.iterations());
    state.counters["refused"] = double(after.refusals - before.refusals) / double(state.iterations());
    state.counters["children_cpu_ms"] = childMilliseconds;
    state.counters["child_cpu_max_ms"] = double(after.largestChildCpuMicroseconds) / 1000.0;
    state.counters["runner_peak_MB"] = peak;
    state.counters["child_peak_MB"] = double(after.peakChildKilobytes) / 1024.0;
}

constexpr size_t kShaderBenchChunkBytes = size_t(1) << 20;

void BM_LoadHostileChunk(benchmark::State& state) {
    namespace src = shader_sources;
    ShaderBench_Load(state, [](const std::string& mark) {
        const src::HostileShape shapes[] = {src::HostileShape::MacroDoubling, src::HostileShape::FunctionMacro,
                                            src::HostileShape::StatementMacro, src::HostileShape::StructDoubling,
                                            src::HostileShape::LongTranslation};
        std::vector<gamefile::ShaderDef> shaders;
        size_t bytes = 0;
        for (size_t i = 0; bytes < kShaderBenchChunkBytes; ++i) {
            const src::HostileShape shape = i == 0 ? src::HostileShape::DeepNesting : shapes[i % 5];
            std::string pixel = src::HostilePixel(shape, mark + " " + std::to_string(i));
            bytes += pixel.size();
            shaders.push_back(gamefile::ShaderDef::Hlsl("sh_" + std::to_string(i), src::kPassVertex, std::move(pixel)));
        }
        return shaders;
    });
}

// About 1 MB of small programs: `pixel` under the pass-through vertex program, each made new by
// the load's mark.
std::vector<gamefile::ShaderDef> ShaderBench_SmallPrograms(const std::string& mark, const char* pixel) {
    std::vector<gamefile::ShaderDef> shaders;
    size_t bytes = 0;
    for (size_t i = 0; bytes < kShaderBenchChunkBytes; ++i) {
        std::string program = "// " + mark + " " + std::to_string(i) + "\n" + pixel;
        bytes += program.size();
        shaders.push_back(
            gamefile::ShaderDef::Hlsl("sh_" + std::to_string(i), shader_sources::kPassVertex, std::move(program)));
    }
    return shaders;
}

void BM_LoadManyPrograms(benchmark::State& state) {
    ShaderBench_Load(
        state, [](const std::string& mark) { return ShaderBench_SmallPrograms(mark, shader_sources::kTintPixel); });
}

void BM_LoadBrokenPrograms(benchmark::State& state) {
    ShaderBench_Load(
        state, [](const std::string& mark) { return ShaderBench_SmallPrograms(mark, shader_sources::kBrokenPixel); });
}

void BM_LoadLongPrograms(benchmark::State& state) {
    ShaderBench_Load(state, [](const std::string& mark) {
        std::vector<gamefile::ShaderDef> shaders;
        for (size_t i = 0; i < 64; ++i)
            shaders.push_back(gamefile::ShaderDef::Hlsl("sh_" + std::to_string(i),
                                                        shader_sources::kPositionAsTexcoordVertex,
                                                        shader_sources::LongPixel(9, mark + " " + std::to_string(i))));
        return shaders;
    });
}

} // namespace

BENCHMARK(BM_LoadLongPrograms)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadHostileChunk)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadManyPrograms)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadBrokenPrograms)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SetUniformF1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetResetAroundDraws)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Translate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateNew)->Unit(benchmark::kMicrosecond);
