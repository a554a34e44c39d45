// Vector sprites: a frame of 20,000 fill triangles (100 placements of a 200-sided disc with solid,
// linear and radial gradient fills) drawn through the vertex batch to the OpenGL device, without
// and with anti-aliased fringes (which add two triangles per outline edge: 40,000 more), and the
// reading of a vector sprite file of about a megabyte (parse, arrays, gradient textures).
//
// The drawing runs on SDL's offscreen driver (Mesa's software renderer here); each frame ends
// with a one-pixel read-back so that the GPU work is inside the measured time. "ktriangles" is
// thousands of fill triangles per second, which reads directly as triangles per millisecond;
// the ratio of the two drawing times is the cost of the fringes.
#include "core/Memory_Manager.h"
#include "gamefile/GameFile_Vector.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Transform.h"
#include "gfx/Window_Main.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_VectorDraw.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWidth = 800, kHeight = 600;
constexpr int32_t kSides = 200, kPlacements = 100;
constexpr int32_t kLargeItems = 64;

bool g_Ready = false;
std::unique_ptr<CSprite> g_Sprite;

gamefile::VectorFillDef Gradient(int32_t kind) {
    return gamefile::VectorGradientFill(kind, {{0, 0xFFFFFFFFu}, {160, 0xFF4080FFu}, {255, 0xFF102040u}},
                                        {20.48f, 0, 0, 0, 20.48f, 0, 0, 0, 1});
}

// Three disc items of 200 triangles (radius 40 pixels), placed 100 times over the screen.
std::vector<uint8_t> FrameData() {
    gamefile::VectorDef vector;
    const gamefile::VectorMeshDef disc = gamefile::VectorPolygonMesh(0, 0, 800, kSides);
    vector.items.push_back(gamefile::VectorShapeItem(1, gamefile::VectorSolidFill(0xFFE04020u), disc));
    vector.items.push_back(gamefile::VectorShapeItem(2, Gradient(0), disc));
    vector.items.push_back(gamefile::VectorShapeItem(3, Gradient(1), disc));
    vector.bounds = {0, kWidth * 20.0f, 0, kHeight * 20.0f};
    gamefile::VectorFrameDef frame;
    for (int32_t i = 0; i < kPlacements; ++i) {
        gamefile::VectorPlacementDef placement;
        placement.item = i % 3;
        placement.depth = i + 1;
        placement.matrix =
            gamefile::VectorTranslation(float(40 + (i % 10) * 75) * 20.0f, float(40 + (i / 10) * 55) * 20.0f);
        frame.placements.push_back(placement);
    }
    vector.frames.push_back(frame);
    return gamefile::EncodeVectorData(vector);
}

// About a megabyte: 40 frames placing 64 items of 16 meshes of fill and stroke triangles.
std::vector<uint8_t> LargeFile() {
    gamefile::VectorDef vector;
    for (int32_t item = 0; item < kLargeItems; ++item) {
        gamefile::VectorItemDef shape = gamefile::VectorShapeItem(
            item,
            item % 4 == 0 ? Gradient(item % 8 == 0 ? 0 : 1)
                          : gamefile::VectorSolidFill(0xFF000000u | uint32_t(item) * 2654435761u >> 8),
            gamefile::VectorPolygonMesh(0, 0, 300, 24));
        shape.subshapes[0].line_colours = {0xFF000000u};
        for (int32_t mesh = 1; mesh < 16; ++mesh) {
            gamefile::VectorMeshDef more = gamefile::VectorPolygonMesh(float(mesh) * 10, 0, 200, 12);
            more.line = 0;
            more.stroke_points = more.fill_points;
            more.stroke_triangles = more.fill_triangles;
            more.stroke_edges = more.fill_edges;
            more.stroke_offsets = more.fill_offsets;
            shape.subshapes[0].meshes.push_back(more);
        }
        vector.items.push_back(shape);
    }
    vector.bounds = {0, 16000, 0, 12000};
    for (int32_t f = 0; f < 40; ++f) {
        gamefile::VectorFrameDef frame;
        for (int32_t p = 0; p < 20; ++p) {
            gamefile::VectorPlacementDef placement;
            placement.item = (f * 7 + p) % kLargeItems;
            placement.depth = p + 1;
            frame.placements.push_back(placement);
        }
        vector.frames.push_back(frame);
    }
    return gamefile::EncodeVectorData(vector);
}

bool StartGraphics() {
    if (g_Ready) return true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!Window_Create(kWidth, kHeight, 0, false)) return false;
    if (!GR_D3D_Init(g_Window.window, kWidth, kHeight, 0, false)) return false;
    g_GPUState.SetRenderState(kGPUCullMode, 0);
    GR_SetBlendMode(0);
    g_Sprite = std::make_unique<CSprite>();
    if (!g_Sprite->LoadVector(FrameData(), 0, 0)) return false;
    g_Ready = true;
    return true;
}

// One pixel read back: the frame's GPU work is done when it arrives.
void FinishFrame() {
    int32_t width = 1, height = 1;
    uint8_t* pixel = GR_ReadBackBuffer(1, 1, 0, 0, &width, &height);
    benchmark::DoNotOptimize(pixel);
    MEM_FREE(pixel);
}

void BM_VectorFrame(benchmark::State& state) {
    if (!StartGraphics()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const Vector_DrawOptions options{state.range(0) != 0, 1.0f, false};
    for (auto _ : state) {
        GR_BeginFrame();
        g_Display.device->Clear(gfx::kClearTarget | gfx::kClearStencil, 0xFF000000u, 1.0f, 0);
        g_Sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, options);
        GR_EndFrame(true);
        FinishFrame();
    }
    const double triangles = double(kSides) * kPlacements;
    state.counters["ktriangles"] =
        benchmark::Counter(triangles * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
    state.counters["draws/frame"] = double(GR_Batch_Statistics().drawCalls) / double(state.iterations());
    // The fringe's width on the screen at level 1: about one pixel.
    const Vector_Matrix unit = Vector_Matrix::Scaling(kVectorUnit, kVectorUnit);
    state.counters["fringe_px"] = double(Vector_FringeWidth(unit, 1.0f) * kVectorUnit);
    GR_Batch_ResetStatistics();
}
BENCHMARK(BM_VectorFrame)->ArgName("fringes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VectorFileLoad(benchmark::State& state) {
    if (!StartGraphics()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    const std::vector<uint8_t> file = LargeFile();
    CSprite sprite;
    for (auto _ : state) {
        if (!sprite.LoadVector(file, 0, 0)) {
            state.SkipWithError("the file did not load");
            return;
        }
        benchmark::DoNotOptimize(sprite.vector_items.data());
    }
    state.counters["bytes"] = double(file.size());
    state.counters["MB/s"] =
        benchmark::Counter(double(file.size()) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VectorFileLoad)->Unit(benchmark::kMillisecond);

} // namespace
