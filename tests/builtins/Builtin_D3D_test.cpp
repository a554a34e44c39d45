// The legacy d3d_* built-ins and the model built-ins on the recording device: each passes its
// arguments to the graphics back end in order; models are saved to and loaded from buffers and
// files of the save area.
#include "Builtin_D3D_TestSupport.h"

#include "ds/Buffer_Table.h"
#include "gfx/GR_3D.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Model.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Transform.h"
#include "gfx/Math_Matrix.h"
#include "platform/File_SaveArea.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using gfx::PrimitiveKind;
using gfx::RecordedDraw;

namespace {

// Runs the legacy d3d_* calls and checks where their arguments end up: in the state record, in the
// vertices of recorded draws, in the matrices, or in a model's command list. Drawing is batched,
// so tests look at draws through Drawn(), which flushes first. Models and the 3D mode are shared
// state that outlives a single call, and TearDown clears both before the graphics are shut down.
// Model tests save a model, load it into a second one and compare the stored commands.
class D3DLegacyTest : public D3DBuiltinTest {
protected:
    // The base TearDown comes last because it shuts the graphics down; leaving 3D mode and freeing
    // the models happen while they are still up.
    void TearDown() override {
        call("d3d_end");
        Model3D_DestroyAll();
        D3DBuiltinTest::TearDown();
    }
    // Draws wait in the batch until it is flushed, so reading the device directly could miss the
    // latest ones. The reference is to the device's own list, which ClearRecord empties; a caller
    // that needs the draws for longer copies them.
    const std::vector<RecordedDraw>& Drawn() {
        GR_Batch_Flush();
        return device->Draws();
    }
    // Reads a current matrix in the device's type and reinterprets its bytes as GR_Matrix;
    // bit_cast compiles only while both types have the same size.
    static GR_Matrix Matrix(int32_t index) {
        gfx::DeviceMatrix m;
        GR_Matrix_Get(index, &m);
        return std::bit_cast<GR_Matrix>(m);
    }
};

TEST_F(D3DLegacyTest, ModeSwitchesReachTheStateRecord) {
    EXPECT_EQ(call.Number("d3d_start"), 1.0);
    EXPECT_TRUE(g_GRTransform.mode3D);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUZTestEnable), 1) << "hidden surfaces follow 3D mode";
    // Done after d3d_start, which turns the depth test on itself; the explicit call then overrides
    // it within 3D mode.
    call("d3d_set_hidden", {make_bool(false)});
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUZTestEnable), 0);
    call("d3d_set_culling", {make_bool(true)});
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUCullMode), 2);
    call("d3d_set_shading", {make_bool(false)});
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUShadeMode), 1);
    call("d3d_set_zwriteenable", {make_bool(false)});
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUZWriteEnable), 0);
    call("d3d_set_depth", {N(20000)});
    // The depth is clamped: 20000 becomes 16000.
    EXPECT_EQ(g_GRTransform.depth, 16000.0f);
    // The fog colour is a real rounded to the nearest integer; start and end are integers.
    call("d3d_set_fog", {make_bool(true), N(254.6), N(10), N(300)});
    // 254.6 rounds to 255, pure red in a script colour. The record keeps it with red and blue
    // swapped and full alpha, hence 0xFFFF0000.
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUFogColour), int32_t(0xFFFF0000u));
    EXPECT_EQ(g_GPUSetters.fogEnd, 300.0f);
    EXPECT_EQ(call.Number("d3d_end"), 1.0);
    EXPECT_FALSE(g_GRTransform.mode3D);
}

TEST_F(D3DLegacyTest, PrimitivesAndShapesPassTheirArgumentsInOrder) {
    // d3d_vertex_texture has no colour argument, so the second vertex takes this draw colour.
    GR_Draw_SetColour(0xFFFFFF);
    call("d3d_primitive_begin", {N(4)});
    call("d3d_vertex_normal_texture_colour", {N(1), N(2), N(3), N(0), N(0), N(-1), N(0.5), N(0.25), N(0x0000FF), N(1)});
    call("d3d_vertex_texture", {N(4), N(5), N(6), N(1), N(1)});
    call("d3d_vertex_color", {N(7), N(8), N(9), N(0x00FF00), N(0)});
    call("d3d_primitive_end");
    auto draws = Drawn();
    ASSERT_EQ(draws.size(), 1u);
    GR_Vertex36 v[3];
    // The recorded vertices are raw bytes. The size must match three vertices exactly before they
    // are copied into v.
    ASSERT_EQ(draws[0].vertices.size(), sizeof v);
    std::memcpy(v, draws[0].vertices.data(), sizeof v);
    EXPECT_EQ(v[0].z, 3.0f);
    EXPECT_EQ(v[0].nz, -1.0f);
    EXPECT_EQ(v[0].u, 0.5f);
    // Script colour 0x0000FF with alpha 1 becomes 0xFFFF0000 after the red and blue swap. The
    // stored blue byte differs in its lowest bit, here 01 for 00; the next two vertices show FE
    // for FF and 01 for 00.
    EXPECT_EQ(v[0].colour, 0xFFFF0001u);
    EXPECT_EQ(v[1].colour, 0xFFFFFFFEu);
    EXPECT_EQ(v[2].colour, 0x0000FF01u);
    device->ClearRecord();
    call("d3d_draw_cylinder", {N(0), N(0), N(0), N(2), N(2), N(4), N(-1), N(1), N(1), make_bool(true), N(3)});
    EXPECT_EQ(Drawn().size(), 3u) << "two ends and the side";
    device->ClearRecord();
    call("d3d_draw_wall", {N(-512), N(0), N(512), N(-512), N(20480), N(0), N(-1), N(40), N(1)});
    draws = Drawn();
    ASSERT_EQ(draws.size(), 1u);
    // Skips two vertices and copies the third into v[0]. That corner carries the second y (20480)
    // and the full horizontal repeat (40), which shows that neither was mixed up with its
    // neighbour.
    std::memcpy(v, draws[0].vertices.data() + 2 * sizeof(GR_Vertex36), sizeof(GR_Vertex36));
    EXPECT_EQ(v[0].u, 40.0f);
    EXPECT_EQ(v[0].y, 20480.0f);
    // A texture value that names nothing.
    call("d3d_draw_floor", {N(0), N(0), N(0), N(1), N(1), N(0), N(12345), N(1), N(1)});
    EXPECT_EQ(errors.Only(), "Illegal texture supplied.");
}

TEST_F(D3DLegacyTest, ProjectionsAndTheWorldTransform) {
    call("d3d_set_projection_ext",
         {N(0), N(0), N(512), N(0), N(147.45), N(408.76), N(0), N(0), N(1), N(60), N(640.0 / 480.0), N(1), N(32000)});
    // The thirteen arguments are eye, target, up vector, angle, aspect, near and far. The expected
    // view is built from the first nine with the same float values, so the bytes can be compared
    // exactly.
    GR_Matrix view;
    GR_Matrix_LookAt(&view, {0, 0, 512}, {0, 147.45f, 408.76f}, {0, 0, 1});
    EXPECT_EQ(std::memcmp(Matrix(kMatrixView).Data(), view.Data(), sizeof view.m), 0);
    EXPECT_EQ(g_GRTransform.farPlane, 32000.0f);
    EXPECT_FALSE(g_GRTransform.projectionIsOrthographic);
    // A set call replaces the world matrix and an add call is applied after it, so the order
    // matters: turning first would give (1, 1, 3) instead of (2, -2, 3).
    call("d3d_transform_set_translation", {N(1), N(2), N(3)});
    call("d3d_transform_add_rotation_z", {N(90)});
    EXPECT_EQ(Numbers(call("d3d_transform_vertex", {N(0), N(0), N(0)})).size(), 3u);
    auto moved = Numbers(call("d3d_transform_vertex", {N(1), N(0), N(0)}));
    // (1,0,0) moved to (2,2,3), then turned by the z rotation of row vectors: (2,-2,3).
    EXPECT_NEAR(moved[0], 2.0, 1e-5);
    EXPECT_NEAR(moved[1], -2.0, 1e-5);
    EXPECT_NEAR(moved[2], 3.0, 1e-5);
    EXPECT_EQ(call.Number("d3d_transform_stack_empty"), 1.0);
    const GR_Matrix pushed = Matrix(kMatrixWorld);
    EXPECT_EQ(call.Number("d3d_transform_stack_push"), 1.0);
    call("d3d_transform_set_identity");
    // Row 3 of the matrix holds the translation, so element [3][1] is the y shift, which the
    // identity clears.
    EXPECT_EQ(Matrix(kMatrixWorld).m[3][1], 0.0f);
    EXPECT_EQ(call.Number("d3d_transform_stack_pop"), 1.0);
    EXPECT_EQ(std::memcmp(Matrix(kMatrixWorld).Data(), pushed.Data(), sizeof pushed.m), 0);
    // The one pushed matrix is already gone. Pop and top on an empty stack answer 0.
    EXPECT_EQ(call.Number("d3d_transform_stack_pop"), 0.0);
    EXPECT_EQ(call.Number("d3d_transform_stack_top"), 0.0);
}

TEST_F(D3DLegacyTest, ModelsSavedToABufferLoadBack) {
    int32_t model = int32_t(call.Number("d3d_model_create"));
    call("d3d_model_cylinder", {N(model), N(0), N(0), N(0), N(1), N(1), N(2), N(3), N(1), make_bool(true), N(24)});
    call("d3d_model_vertex_colour", {N(model), N(1), N(2), N(3), N(16777215), N(0.5)});
    call("d3d_model_primitive_begin", {N(model), N(5)});
    int32_t buffer = Buffer_Create(64, 1, 1);
    call("d3d_model_save_buffer", {N(model), N(buffer)});
    // Saving leaves the buffer at its start, so the load below needs no seek.
    EXPECT_EQ(Buffer_Get(buffer)->GetPosition(), 0);
    int32_t copy = int32_t(call.Number("d3d_model_create"));
    call("d3d_model_load_buffer", {N(copy), N(buffer)});
    const auto& commands = Model3D_Get(copy)->Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, kModelCylinder);
    // The model id is not part of the stored values, so index 0 is the first coordinate. Closed
    // and steps follow the eight numbers before them and are kept as integers, with true stored as
    // 1.
    EXPECT_EQ(commands[0].values[8].integer, 1);
    EXPECT_EQ(commands[0].values[9].integer, 24);
    EXPECT_EQ(commands[1].values[3].integer, 16777215);
    EXPECT_EQ(commands[2].values[0].number, 5.0f);
    // Bad ids are ignored.
    call("d3d_model_vertex", {N(99), N(0), N(0), N(0)});
    call("d3d_model_draw", {N(-1), N(0), N(0), N(0), N(-1)});
    EXPECT_TRUE(errors.Messages().empty());
    Buffer_Delete(buffer);
}

TEST_F(D3DLegacyTest, ModelFilesGoToTheSaveAreaAndComeBack) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/model_save_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string save = std::string(folder) + "/save/";
    const std::string game = std::string(folder) + "/game/";
    std::filesystem::create_directories(game);
    // Only the game folder exists at this point. The save folder and its models subfolder have to
    // be created by d3d_model_save.
    LoadSave_SetFolders(save.c_str(), game.c_str(), folder);
    int32_t model = int32_t(call.Number("d3d_model_create"));
    call("d3d_model_block", {N(model), N(0), N(0), N(0), N(1), N(2), N(3), N(1), N(1)});
    call("d3d_model_save", {N(model), S("models/box.d3d")});
    std::ifstream file(save + "models/box.d3d", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.substr(0, 8), "100\r\n1\r\n");
    int32_t loaded = int32_t(call.Number("d3d_model_create"));
    EXPECT_EQ(call.Number("d3d_model_load", {N(loaded), S("models/box.d3d")}), 1.0);
    ASSERT_EQ(Model3D_Get(loaded)->Commands().size(), 1u);
    EXPECT_EQ(Model3D_Get(loaded)->Commands()[0].values[5].number, 3.0f);
    // A file in the game folder is read when the save area has none.
    std::ofstream(game + "plain.d3d") << "100\n1\n14 0 0 0 1 1 1 1 1 0 0\n";
    // The temporary stream above closes at the end of its statement, so the file is complete here.
    // It uses bare line feeds, unlike the CR LF of saved files, and both load.
    EXPECT_EQ(call.Number("d3d_model_load", {N(loaded), S("plain.d3d")}), 1.0);
    // The first command is now the wall, not the block loaded before: loading replaces what the
    // model held.
    EXPECT_EQ(Model3D_Get(loaded)->Commands()[0].kind, kModelWall);
    EXPECT_EQ(call.Number("d3d_model_load", {N(loaded), S("missing.d3d")}), 0.0);
    std::filesystem::remove_all(folder);
    // The folders are process-wide settings and the directory was just removed, so they are
    // cleared for later tests.
    LoadSave_SetFolders(nullptr, nullptr, nullptr);
}

} // namespace
