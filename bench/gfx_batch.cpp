// Textured, rotated, tinted quads per frame through the vertex batch to the OpenGL device,
// against a minimal hand-written GL loop drawing the same quads from one streamed buffer.
// Runs on SDL's offscreen driver (Mesa's software renderer here); each frame ends with a
// one-pixel read-back so that the GPU work is inside the measured time. The "kquads" rate
// (thousands of quads per second) reads directly as quads per millisecond.
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Texture.h"
#include "gfx/Window_Main.h"

#include "Bench_Main.h"
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kWidth = 800, kHeight = 600;

struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

bool g_Ready = false;
STexture* g_Texture = nullptr;

bool StartGraphics() {
    if (g_Ready) return true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!Window_Create(kWidth, kHeight, 0, false)) return false;
    if (!GR_D3D_Init(g_Window.window, kWidth, kHeight, 0, false)) return false;
    std::vector<uint8_t> pixels(32 * 32 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(i);
        pixels[i + 1] = uint8_t(i >> 3);
        pixels[i + 2] = 200;
        pixels[i + 3] = 255;
    }
    g_Texture = GR_Tex_CreateFromPixels(pixels.data(), 32, 32, nullptr);
    // Start-up already set the view and projection of the whole screen in pixels.
    g_GPUState.SetRenderState(kGPUCullMode, 0);
    GR_SetBlendMode(0);
    g_Ready = g_Texture != nullptr;
    return g_Ready;
}

// Writes the six vertices of quad `index` of a frame: a 16 x 16 quad turned by an angle.
inline void BuildQuad(Vertex* out, int32_t index, float frame) {
    float cx = float((index * 37) % kWidth), cy = float((index * 91) % kHeight);
    float angle = float(index) * 0.01f + frame * 0.02f;
    float c = std::cos(angle) * 8.0f, s = std::sin(angle) * 8.0f;
    uint32_t tint = 0xFF000000u | uint32_t(index * 2654435761u) >> 8;
    Vertex a{cx - c + s, cy - s - c, 0, tint, 0, 0};
    Vertex b{cx + c + s, cy + s - c, 0, tint, 1, 0};
    Vertex d{cx - c - s, cy - s + c, 0, tint, 0, 1};
    Vertex e{cx + c - s, cy + s + c, 0, tint, 1, 1};
    out[0] = a;
    out[1] = b;
    out[2] = d;
    out[3] = b;
    out[4] = e;
    out[5] = d;
}

void FinishFrame() {
    uint8_t pixel[4];
    gfx::DeviceSurface* backBuffer = g_Display.device->GetBackBuffer();
    g_Display.device->ReadPixels(backBuffer, 0, 0, 1, 1, pixel);
    backBuffer->Release();
    benchmark::DoNotOptimize(pixel);
}

// Share of the screen's pixels that are not black: shows the frame was really drawn.
double LitFraction() {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    gfx::DeviceSurface* backBuffer = g_Display.device->GetBackBuffer();
    g_Display.device->ReadPixels(backBuffer, 0, 0, kWidth, kHeight, pixels.data());
    backBuffer->Release();
    size_t lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
    return double(lit) / double(kWidth * kHeight);
}

void BM_BatchToGLDevice(benchmark::State& state) {
    if (!StartGraphics()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const int32_t quads = int32_t(state.range(0));
    float frame = 0.0f;
    for (auto _ : state) {
        GR_BeginFrame();
        g_Display.device->Clear(gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
        for (int32_t i = 0; i < quads; ++i) {
            auto* vertices = static_cast<Vertex*>(GR_Batch_Alloc(4, g_Texture, 24, 6));
            BuildQuad(vertices, i, frame);
        }
        GR_EndFrame(true);
        FinishFrame();
        frame += 1.0f;
    }
    state.counters["kquads"] =
        benchmark::Counter(double(quads) * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
    state.counters["lit"] = LitFraction();
    state.counters["draws/frame"] = double(GR_Batch_Statistics().drawCalls) / double(state.iterations());
    GR_Batch_ResetStatistics();
}

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aTexture;
uniform vec2 uScale;
out vec4 vColour;
out vec2 vTexture;
void main() {
    gl_Position = vec4(aPosition.x * uScale.x - 1.0, 1.0 - aPosition.y * uScale.y, 0.0, 1.0);
    vColour = aColour;
    vTexture = aTexture;
})";
const char* const kFragmentShader = R"(#version 330 core
in vec4 vColour;
in vec2 vTexture;
uniform sampler2D uTexture;
out vec4 oColour;
void main() { oColour = texture(uTexture, vTexture) * vColour; })";

GLuint BuildProgram() {
    GLuint program = glCreateProgram();
    for (auto [kind, source] :
         {std::pair{GLenum(GL_VERTEX_SHADER), kVertexShader}, std::pair{GLenum(GL_FRAGMENT_SHADER), kFragmentShader}}) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

void BM_HandWrittenGL(benchmark::State& state) {
    if (!StartGraphics()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const int32_t quads = int32_t(state.range(0));
    GLuint program = BuildProgram();
    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    std::vector<Vertex> vertices(size_t(quads) * 6);
    float frame = 0.0f;
    for (auto _ : state) {
        // The device's own bindings are put aside for the loop and given back after.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int32_t i = 0; i < quads; ++i) BuildQuad(&vertices[size_t(i) * 6], i, frame);
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "uScale"), 2.0f / kWidth, 2.0f / kHeight);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
        g_Display.device->SetTexture(0, nullptr);
        GR_Tex_Bind(0, g_Texture);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
        SDL_GL_SwapWindow(g_Window.window);
        FinishFrame();
        frame += 1.0f;
    }
    state.counters["lit"] = LitFraction();
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
    // Hand the device a clean slate: it re-binds its own program and arrays on the next draw.
    g_Display.device->Reset(g_Display.parameters);
    GR_ResetDeviceState();
    state.counters["kquads"] =
        benchmark::Counter(double(quads) * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_BatchToGLDevice)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HandWrittenGL)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

const BenchProgram kGfxBatchBench({.setUp =
                                       [] {
                                           // Mesa's software renderer allocates and frees large blocks every
                                           // frame: without a high trim threshold glibc returns them to the
                                           // kernel and faults them in again each time. Setting the trim
                                           // threshold also freezes the mmap threshold at 128 KiB, which would
                                           // send every orphaned vertex buffer through mmap and munmap: raise
                                           // that one too.
                                           mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
                                           mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
                                           return true;
                                       },
                                   .tearDown =
                                       [] {
                                           GR_Shutdown();
                                           Window_Destroy();
                                       }});
