// Recorded primitives and 3D models on the recording device: strips, fans and line strips turned
// into lists, drawing from device buffers made once per colouring, the offset applied before the
// world matrix, recolouring, recorders per texture, the model table, and the text format read
// from untrusted bytes.
#include "core/Value_TestSupport.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Model.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "gfx/Math_Matrix.h"
#include "support/Gfx_Test_Support.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

// Builds a vertex that only its x tells apart, with the normal along z. The default colour
// 0xFF00FF00 has bit 0 clear, as the colours that follow the draw colour do in the tests below.
GR_Vertex36 At(float x, uint32_t colour = 0xFF00FF00u) {
    return GR_Vertex36{x, 0, 0, 0, 0, 1, colour, 0, 0};
}

// Reads just the first count vertices, since capacity may be larger, and gives their x values in
// order, so a whole list can be compared with one line of numbers.
std::vector<float> Xs(const RecordedList& list) {
    std::vector<float> xs;
    for (int32_t i = 0; i < list.count; ++i) xs.push_back(list.vertices[i].x);
    return xs;
}

TEST(GraphicsRecorder, StripsFansAndLineStripsBecomeLists) {
    GraphicsRecorder recorder;
    const GR_Vertex36 fan[5] = {At(1), At(2), At(3), At(4), At(5)};
    // Kind 6 is a fan: five vertices make 5 - 2 = 3 triangles, each starting again at vertex 1, so
    // nine vertices are stored.
    recorder.AddPrims(6, 5, fan);
    EXPECT_EQ(Xs(recorder.triangles), (std::vector<float>{1, 2, 3, 1, 3, 4, 1, 4, 5}));
    GraphicsRecorder strip;
    // Kind 5 is a strip. The second triangle is stored as 4, 3, 2 and not 2, 3, 4, because
    // neighbours in a strip wind in opposite directions and a list needs them all to wind the same
    // way.
    strip.AddPrims(5, 4, fan);
    EXPECT_EQ(Xs(strip.triangles), (std::vector<float>{1, 2, 3, 4, 3, 2}));
    // Kind 3 is a line strip: three points make two segments, so the middle vertex is stored
    // twice.
    recorder.AddPrims(3, 3, fan);
    EXPECT_EQ(Xs(recorder.lines), (std::vector<float>{1, 2, 2, 3}));
    recorder.AddPrims(1, 2, fan);
    // Kind 2 is already a line list and is appended behind the segments of the strip; fan + 3
    // supplies the vertices 4 and 5.
    recorder.AddPrims(2, 2, fan + 3);
    EXPECT_EQ(Xs(recorder.points), (std::vector<float>{1, 2}));
    EXPECT_EQ(Xs(recorder.lines), (std::vector<float>{1, 2, 2, 3, 4, 5}));
    // Too short to make anything.
    GraphicsRecorder empty;
    empty.AddPrims(5, 2, fan);
    empty.AddPrims(6, 2, fan);
    empty.AddPrims(3, 1, fan);
    EXPECT_EQ(empty.triangles.count + empty.lines.count, 0);
}

TEST(GraphicsRecorder, ReserveDoublesFromTheFirstRequestAndTrims) {
    RecordedList list;
    // Reserve also moves count on by the number asked for, which is why count is 7 after requests
    // for 3 and 4.
    ASSERT_TRUE(GraphicsRecorder::Reserve(list, 3));
    EXPECT_EQ(list.capacity, 3);
    ASSERT_TRUE(GraphicsRecorder::Reserve(list, 4));
    // The first request sets the capacity to 3. Seven vertices then need two doublings, 3 to 6 to
    // 12.
    EXPECT_EQ(list.capacity, 12);
    EXPECT_EQ(list.count, 7);
    // A request of -1 cuts the capacity down to the vertices in use, 12 to 7. Another negative
    // number, such as the -5 below, is refused.
    ASSERT_TRUE(GraphicsRecorder::Reserve(list, -1));
    EXPECT_EQ(list.capacity, 7);
    EXPECT_FALSE(GraphicsRecorder::Reserve(list, -5));
    GraphicsRecorder owner;
    owner.triangles = list; // freed with the recorder
}

class RecorderDrawTest : public RecordingGraphics {
protected:
    // Models go first, then textures, and the base fixture last, because recorders hold vertex
    // buffers made on its device. The model and texture tables are global, so anything left here
    // would shift the ids the next test gets.
    void TearDown() override {
        Model3D_DestroyAll();
        GR_Texture_FreeAll();
        RecordingGraphics::TearDown();
    }
    // Collects the errors reported while a test runs, so that a test can ask for the one message
    // it expects.
    ErrorCapture errors;
};

TEST_F(RecorderDrawTest, DeviceBuffersAreMadeOnceUntilARecolouring) {
    GraphicsRecorder recorder;
    // Vertices 0 and 2 carry the colour that becomes colourKey below; vertex 1 carries another
    // one, with bit 0 set.
    const GR_Vertex36 triangle[3] = {At(0), At(1, 0xFF0000FFu | 1u), At(2)};
    recorder.AddPrims(4, 3, triangle);
    recorder.AddPrims(1, 1, triangle);
    recorder.colourKey = 0xFF00FF00u;
    recorder.Draw(0, 0, 0);
    DeviceVertexBuffer* first = recorder.triangles.buffer;
    ASSERT_NE(first, nullptr);
    recorder.Draw(0, 0, 0);
    // The same pointer after a second draw shows that the buffer was reused and not filled again.
    EXPECT_EQ(recorder.triangles.buffer, first);
    const auto& draws = m_device->Draws();
    // Two lists drawn twice make four draws.
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].kind, PrimitiveKind::TriangleList);
    EXPECT_EQ(draws[1].kind, PrimitiveKind::PointList) << "points after the triangles, in the same call";
    // The device buffer still holds the old colours, so recolouring drops it and the next Draw
    // makes a new one from the changed vertices. Without that the old colour would stay on screen.
    recorder.ReplaceColour(0xFFFF0000u);
    EXPECT_EQ(recorder.triangles.buffer, nullptr);
    EXPECT_EQ(recorder.triangles.vertices[0].colour, 0xFFFF0000u);
    EXPECT_EQ(recorder.triangles.vertices[1].colour, 0xFF0000FFu | 1u) << "an own colour stays";
    EXPECT_EQ(recorder.colourKey, 0xFFFF0000u);
    recorder.Draw(0, 0, 0);
    EXPECT_NE(recorder.triangles.buffer, nullptr);
    GR_Vertex36 drawn;
    // The last draw is the point list, whose single vertex is a copy of vertex 0, so this also
    // shows that recolouring reaches more than the triangles.
    std::memcpy(&drawn, m_device->Draws().back().vertices.data(), sizeof drawn);
    EXPECT_EQ(drawn.colour, 0xFFFF0000u);
}

TEST_F(RecorderDrawTest, TheOffsetMovesTheModelBeforeTheWorldMatrix) {
    GR_Matrix rotation;
    GR_Matrix_RotationZ(&rotation, 90);
    GR_Matrix_Set(kMatrixWorld, std::bit_cast<DeviceMatrix>(rotation));
    // Repeat is switched off so that the Wrap seen in the recorded draw can only come from Draw
    // itself.
    GR_Texture_SetRepeatAll(false);
    GraphicsRecorder recorder;
    const GR_Vertex36 triangle[3] = {At(0), At(1), At(2)};
    recorder.AddPrims(4, 3, triangle);
    m_device->ClearRecord();
    recorder.Draw(10, 0, 0);
    ASSERT_EQ(m_device->Draws().size(), 1u);
    const RecordedDraw& draw = m_device->Draws()[0];
    // The model's origin goes through the matrix that was in force during the draw. Offset first
    // gives (10, 0, 0), which the rotation turns to (0, -10, 0); with the offset applied after the
    // rotation it would have stayed at (10, 0, 0).
    GR_Vec3 origin = GR_Matrix_TransformPoint(std::bit_cast<GR_Matrix>(draw.transforms[2]), {0, 0, 0});
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.y, -10.0f, 1e-5f);
    EXPECT_EQ(draw.samplerStates[0][int32_t(SamplerState::AddressU)], uint32_t(TextureAddress::Wrap));
    EXPECT_EQ(draw.fvf, kFvfPositionNormalColourTexture);
    // The world matrix and the repeat flag are as they were.
    DeviceMatrix world;
    GR_Matrix_Get(kMatrixWorld, &world);
    EXPECT_EQ(std::bit_cast<GR_Matrix>(world).m[0][1], rotation.m[0][1]);
    EXPECT_EQ(world.m[3][0], 0.0f);
    EXPECT_FALSE(GR_Texture_GetRepeat());
}

TEST_F(RecorderDrawTest, AListWhoseBufferCannotBeMadeIsPassedOver) {
    GraphicsRecorder recorder;
    const GR_Vertex36 v[3] = {At(0), At(1), At(2)};
    recorder.AddPrims(4, 3, v);
    recorder.AddPrims(2, 2, v);
    // Triangles are drawn before lines, so the one failure falls on the triangle buffer, and the
    // lines must still come out.
    m_device->FailVertexBufferCreations(1);
    recorder.Draw(0, 0, 0);
    ASSERT_EQ(m_device->Draws().size(), 1u);
    EXPECT_EQ(m_device->Draws()[0].kind, PrimitiveKind::LineList);
    // The pointer stays null after the failure, which is what lets the next Draw try to make the
    // buffer again.
    EXPECT_EQ(recorder.triangles.buffer, nullptr);
    recorder.Draw(0, 0, 0); // tried again at the next draw
    EXPECT_NE(recorder.triangles.buffer, nullptr);
}

// --- models ------------------------------------------------------------------------------------------

SModelCommand Command(int32_t kind, std::vector<float> values) {
    // Turns a plain list of floats into a command. Places not given keep what SModelCommand starts
    // with, which the text test below shows to be 0.
    SModelCommand command;
    command.kind = kind;
    for (size_t i = 0; i < values.size(); ++i) {
        // Which member is filled depends on kind and place, and a reader has to use the same one.
        // For a kModelVertexColour command place 3, the colour, is an integer. Colours pass
        // through float unharmed, since whole numbers up to 16777216 are exact there.
        if (ModelCommand_IsInteger(kind, int32_t(i)))
            command.values[i].integer = int32_t(values[i]);
        else
            command.values[i].number = values[i];
    }
    return command;
}

TEST_F(RecorderDrawTest, ModelIdsReuseTheFirstEmptySlot) {
    // Ids are places in the model table. Once 0 is destroyed the next model takes 0 again, while
    // model 1 keeps its id, so an id kept after Model3D_Destroy may later name a different model.
    EXPECT_EQ(Model3D_Create(), 0);
    EXPECT_EQ(Model3D_Create(), 1);
    Model3D_Destroy(0);
    EXPECT_EQ(Model3D_Get(0), nullptr);
    EXPECT_EQ(Model3D_Create(), 0);
    // Ids below zero or past the end of the table are ignored, and model 1 is untouched.
    Model3D_Destroy(-1);
    Model3D_Destroy(99);
    EXPECT_NE(Model3D_Get(1), nullptr);
}

TEST_F(RecorderDrawTest, AModelKeepsItsPictureUntilClearedAndOneRecorderPerTexture) {
    // The id is not kept, since TearDown destroys every model.
    CModel3D* model = Model3D_Get(Model3D_Create());
    model->AddCommand(Command(kModelPrimBegin, {4}));
    for (float x : {0.0f, 1.0f, 2.0f}) model->AddCommand(Command(kModelVertex, {x, 0, 0}));
    model->AddCommand(Command(kModelPrimEnd, {}));
    // The first draw records the commands into a recorder for texture -1, which stands for no
    // texture.
    model->Draw(0, 0, 0, -1);
    model->AddCommand(Command(kModelPrimBegin, {4}));
    for (float x : {5.0f, 6.0f, 7.0f}) model->AddCommand(Command(kModelVertex, {x, 0, 0}));
    model->AddCommand(Command(kModelPrimEnd, {}));
    model->Draw(0, 0, 0, -1);
    ASSERT_EQ(m_device->Draws().size(), 2u);
    // Commands added after that draw do not reach the recorder already made, so it still draws 3
    // vertices and not 6. Clear is needed before a changed model shows under the same texture.
    EXPECT_EQ(m_device->Draws()[1].vertexCount, 3) << "the earlier shape";
    const uint8_t pixels[4] = {};
    int32_t texture = GR_Texture_CreateFromPixels(1, 1, pixels, 4);
    model->Draw(0, 0, 0, texture);
    EXPECT_EQ(m_device->Draws().back().vertexCount, 6) << "a new texture records the commands again";
    // One recorder is for texture -1 and one for the new texture; the second was made from all
    // commands and so holds both triangles.
    EXPECT_EQ(model->RecorderCount(), 2);
    model->Clear();
    EXPECT_EQ(model->RecorderCount(), 0);
    EXPECT_TRUE(model->Commands().empty());
}

TEST_F(RecorderDrawTest, UntintedModelsFollowTheDrawColourAndColouredOnesKeepTheirs) {
    CModel3D* plain = Model3D_Get(Model3D_Create());
    // A wall command carries no colour, so its vertices take the current draw colour.
    plain->AddCommand(Command(kModelWall, {0, 0, 0, 1, 0, 1, 1, 1}));
    CModel3D* coloured = Model3D_Get(Model3D_Create());
    coloured->AddCommand(Command(kModelPrimBegin, {4}));
    // The colour is in script order, blue above green above red, so 0x00FFFF is yellow: 0xFFFFFF00
    // for the device, and 0xFFFFFF01 once bit 0 is set to mark it as the vertex's own.
    for (float x : {0.0f, 1.0f, 2.0f}) coloured->AddCommand(Command(kModelVertexColour, {x, 0, 0, 0x00FFFF, 1}));
    coloured->AddCommand(Command(kModelPrimEnd, {}));
    // Gives the colour of the first vertex in the latest draw, so it has to be called straight
    // after the Draw it is meant for.
    auto firstColour = [&] {
        GR_Vertex36 v;
        std::memcpy(&v, m_device->Draws().back().vertices.data(), sizeof v);
        return v.colour;
    };
    GR_Draw_SetColour(0x0000FF); // red
    plain->Draw(0, 0, 0, -1);
    EXPECT_EQ(firstColour(), 0xFFFF0000u);
    GR_Draw_SetColour(0xFF0000); // blue
    plain->Draw(0, 0, 0, -1);
    // Opaque blue is 0xFF0000FF, and clearing bit 0 makes it 0xFF0000FE. The shape recorded under
    // red changes colour without a Clear.
    EXPECT_EQ(firstColour(), 0xFF0000FEu) << "blue with bit 0 cleared";
    coloured->Draw(0, 0, 0, -1);
    EXPECT_EQ(firstColour(), 0xFFFFFF01u);
    GR_Draw_SetColour(0x0000FF);
    coloured->Draw(0, 0, 0, -1);
    EXPECT_EQ(firstColour(), 0xFFFFFF01u);
}

TEST_F(RecorderDrawTest, AnIllegalTextureDrawsNothing) {
    CModel3D* model = Model3D_Get(Model3D_Create());
    model->AddCommand(Command(kModelBlock, {0, 0, 0, 1, 1, 1, 1, 1}));
    // No texture has the id 4444. The draw stops with one error before a recorder is made, so a
    // wrong id leaves nothing behind in the model.
    model->Draw(0, 0, 0, 4444);
    EXPECT_EQ(errors.Only(), "Illegal texture supplied.");
    EXPECT_TRUE(m_device->Draws().empty());
    EXPECT_EQ(model->RecorderCount(), 0);
}

// --- the text format ----------------------------------------------------------------------------------

TEST(ModelText, ABlockIsWrittenWithTenRightAlignedNumbers) {
    CModel3D model;
    model.AddCommand(Command(kModelBlock, {1, 2, 3, 4.5f, -5, 6, 1, 2}));
    auto lines = model.TextLines(true);
    // The text is a version line, a line with the number of commands, then one line for each
    // command.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "100\r\n");
    EXPECT_EQ(lines[1], "1\r\n");
    // Each number is a space followed by a field of ten characters with four decimals. A block
    // uses eight values, and the last two are written as 0 so that every command line has ten.
    EXPECT_EQ(lines[2], "10     1.0000     2.0000     3.0000     4.5000    -5.0000     6.0000     1.0000     2.0000"
                        "     0.0000     0.0000\r\n");
    // With false the numbers are not padded and lines end in LF alone.
    auto buffer = model.TextLines(false);
    EXPECT_EQ(buffer[2], "10 1.0000 2.0000 3.0000 4.5000 -5.0000 6.0000 1.0000 2.0000 0.0000 0.0000\n");
    CModel3D colours;
    // Integer places are written with four decimals like the rest, so the colour 16777215 comes
    // out as 16777215.0000.
    colours.AddCommand(Command(kModelVertexColour, {0, 0, 0, 16777215, 0.5f}));
    EXPECT_EQ(colours.TextLines(false)[2],
              "3 0.0000 0.0000 0.0000 16777215.0000 0.5000 0.0000 0.0000 0.0000 0.0000 0.0000\n");
}

TEST(ModelText, WhatIsWrittenReadsBack) {
    CModel3D model;
    // The two commands differ in their integer places: the cylinder has them at 8 and 9, the
    // vertex only at 8, so reading back has to choose by kind as writing did.
    model.AddCommand(Command(kModelCylinder, {-1, -2, 0, 1, 2, 5, 3, 1, 1, 24}));
    model.AddCommand(Command(kModelVertexNormalTextureColour, {1, 2, 3, 0, 0, 1, 0.5f, 0.25f, 255, 0.75f}));
    std::string text;
    for (const std::string& line : model.TextLines(true)) text += line;
    CModel3D read;
    ASSERT_TRUE(read.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    ASSERT_EQ(read.Commands().size(), 2u);
    EXPECT_EQ(read.Commands()[0].values[8].integer, 1) << "closed";
    EXPECT_EQ(read.Commands()[0].values[9].integer, 24) << "steps";
    EXPECT_EQ(read.Commands()[0].values[5].number, 5.0f);
    EXPECT_EQ(read.Commands()[1].values[8].integer, 255);
    EXPECT_EQ(read.Commands()[1].values[9].number, 0.75f);
}

TEST(ModelText, UntrustedTextReadsSafely) {
    struct Case {
        const char* name;
        // A std::string keeps a zero byte inside the text. The case that has one gives its length,
        // 18, because a plain literal would end at that byte: 8 bytes up to and including it, and
        // 10 after it.
        std::string text;
        bool accepted;
        // How many commands are left after Parse. The count in the text is only an upper limit:
        // 2147483647 with one line gives 1, 1 with two lines gives 1, and -4 gives 0.
        size_t commands;
    } cases[] = {
        {"a trailing space on the version", "100 \n1\n2 1 2 3\n", false, 0},
        {"no version", "\n\n", false, 0},
        {"empty", "", false, 0},
        {"version only", "100", true, 0},
        {"lines split by CR, zero bytes and blank lines",
         std::string("100\r\r\n2\0"
                     "2 1 2 3\n\n1",
                     18),
         true, 2},
        {"a count far beyond the lines there are", "100\n2147483647\n2 1 2 3\n", true, 1},
        {"a count beyond 32 bits", "100\n99999999999999999999\n2 1 2 3\n1\n", true, 2},
        {"a negative count", "100\n-4\n2 1 2 3\n", true, 0},
        {"more lines than the count", "100\n1\n2 1 2 3\n2 4 5 6\n", true, 1},
        {"a line without a kind is passed over", "100\n3\nhello\n2 1\n1", true, 2},
        {"a last line without a line end", "100\n1\n15 1 2 3 4 5 6 7 8", true, 1},
    };
    for (const Case& c : cases) {
        CModel3D model;
        // The command put in first shows that Parse empties the model, even when it then turns the
        // text down.
        model.AddCommand(Command(kModelVertex, {9, 9, 9}));
        EXPECT_EQ(model.Parse(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()), c.accepted) << c.name;
        EXPECT_EQ(model.Commands().size(), c.commands) << c.name;
    }
    // Missing numbers read as 0; huge and non-numbers in integer places are clamped.
    const std::string text = "100\n3\n2 1.5\n11 0 0 0 1 1 1 1 1 1e30 nan\n3 1 2 3 -3e12 1\n";
    // In the second command 1e30 falls on place 8 and nan on place 9, both integers for kind 11.
    // Converting such values straight to int32_t is undefined in C++, so they become INT32_MAX and
    // 0, and -3e12 becomes INT32_MIN.
    CModel3D model;
    ASSERT_TRUE(model.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    ASSERT_EQ(model.Commands().size(), 3u);
    EXPECT_EQ(model.Commands()[0].values[0].number, 1.5f);
    EXPECT_EQ(model.Commands()[0].values[1].number, 0.0f);
    EXPECT_EQ(model.Commands()[1].values[8].integer, INT32_MAX);
    EXPECT_EQ(model.Commands()[1].values[9].integer, 0);
    EXPECT_EQ(model.Commands()[2].values[3].integer, INT32_MIN);
}

} // namespace
