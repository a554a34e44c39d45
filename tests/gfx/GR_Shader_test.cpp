// The shader table, the SHDR reader, the current shader and the uniforms on the recording device:
// what reaches the device's constant registers for each setter and each uniform shape.
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"
#include "support/Chunk_Input_Fixture.h"
#include "support/Gfx_Test_Support.h"
#include "support/Shader_Sources.h"

#include "builtins/Builtin_Draw.h"
#include "core/Error_Runtime.h"
#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Light.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/device/gl/GL_ShaderTranslate.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace src = shader_sources;

// Filled by ShaderTest_Collect while it is the installed error reporter. It sits at file scope
// because the reporter is a plain function that can't reach the fixture.
std::vector<std::string> g_ShaderTestErrors;
std::string g_ShaderTestReport;

// Stands in for the normal error reporter during a test. It builds the full report at once, inside
// the raise, because the shader error context is gone again by the time the built-in returns, as
// the test of a failed shader checks.
void ShaderTest_Collect(const char* message) {
    g_ShaderTestErrors.emplace_back(message);
    // The string is made at full size first so that Error_BuildReport has a buffer to write into.
    // The length it returns then trims the unused tail, so searches see just the report.
    std::string report(ERROR_REPORT_MAX, '\0');
    report.resize(Error_BuildReport(message, true, report.data(), report.size()));
    g_ShaderTestReport = report;
}

// The vertex program with one global block of the given declarations, each read so that none
// is dropped, and the colour pixel program.
std::string ShaderTest_VertexWith(const std::string& declarations, const std::string& use) {
    // The pieces are joined as plain text, so `use` must be one expression that converts to
    // float4. A scalar term such as `after` is widened to all four components, which lets a test
    // read it next to float4 globals.
    return "struct VertexInput { float4 position : POSITION; };\n"
           "struct VertexOutput { float4 position : POSITION; float4 colour : COLOR0; };\n" +
           declarations +
           "\nVertexOutput main(VertexInput input) {\n"
           "    VertexOutput output;\n"
           "    output.position = input.position;\n"
           "    output.colour = " +
           use +
           ";\n"
           "    return output;\n}\n";
}

// Runs each test inside an open frame on the recording device with the collecting reporter
// installed. The reporter, the error state and the lights are globals that outlive a test, so
// SetUp saves or resets them and TearDown puts them back. The helpers Uniform, Entry and Apply
// work on shader 0, the one LoadOne fills.
class ShaderTest : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        Error_ResetState();
        // Comes after Error_ResetState so that nothing the reset does to g_ErrorState can undo it.
        g_ErrorState.headless = true;
        Error_SetLastText("");
        // Both collectors keep their contents between tests, so they are emptied here. Otherwise a
        // check such as "exactly one error" would count those of an earlier test.
        g_ShaderTestErrors.clear();
        g_ShaderTestReport.clear();
        m_previousReporter = Error_SetReporter(ShaderTest_Collect);
        // A full copy, since the matrix and light test overwrites the global lights and the next
        // test must not see its values.
        m_savedLights = g_Lights;
        // If the frame can't begin, GoogleTest skips the test body but still runs TearDown, so
        // TearDown must cope with a setup that stopped here.
        ASSERT_TRUE(GR_BeginFrame());
    }
    // The frame ends first, then the shaders give back their device programs, and the base class
    // comes last so that m_device is still there when Shader_FreeAll releases them.
    void TearDown() override {
        GR_EndFrame(false);
        Shader_FreeAll();
        g_Lights = m_savedLights;
        Error_SetReporter(m_previousReporter);
        Error_ResetState();
        RecordingGraphics::TearDown();
    }
    // Writes the shaders into a game file and reads its SHDR chunk.
    void Load(const std::vector<gamefile::ShaderDef>& shaders) { ASSERT_TRUE(src::LoadShaderChunk(shaders, &m_image)); }
    // Replaces the whole table with one shader in slot 0. The kind decides matrix layout in the
    // uniform setters: 1 transposes square matrices and 3 keeps their order. An ASSERT that fails
    // inside Load leaves only Load, so the test itself goes on, which is why tests check the
    // shader again afterwards.
    void LoadOne(const std::string& vertex, const std::string& pixel, int32_t kind = 3) {
        gamefile::ShaderDef shader = gamefile::ShaderDef::Hlsl("sh_test", vertex, pixel);
        shader.kind = kind;
        Load({shader});
    }
    // Finds the function by name in the shader built-ins and runs it with a list of arguments, so
    // its own argument checks are tested too. The result must be a number, because TakeNumber
    // unpacks it.
    double Call(const char* name, std::vector<RValue> args) {
        return TakeNumber(CallFromList(Shader_Builtins(), name, std::move(args)));
    }
    // Asks through the built-in, not through Shader_FindUniform, and gives the handle the setters
    // take, or -1 when shader 0 has no such uniform.
    int32_t Uniform(const char* name) { return int32_t(Call("shader_get_uniform", {make_real(0), make_string(name)})); }
    // The reference points into the shader's own uniform table, so it is good until the next Load.
    // A name that isn't found gives a default entry, so the caller's checks fail on its values
    // instead of indexing the table with -1.
    const SShaderUniform& Entry(const char* name) {
        const SShader* shader = Shader_Data(0);
        static const SShaderUniform kNone;
        const int32_t handle = Shader_FindUniform(shader, name);
        return handle >= 0 ? shader->native->uniforms[size_t(handle)] : kNone;
    }
    // The last write of the device's constant record, after applying shader 0.
    const gfx::RecordedConstants& LastWrite() {
        // EXPECT records the failure but doesn't stop, so an empty record still needs something to
        // return. The result refers to an element of the device's record: read it before the next
        // setter or ClearRecord changes that record.
        EXPECT_FALSE(m_device->ConstantWrites().empty());
        static const gfx::RecordedConstants kNone{};
        return m_device->ConstantWrites().empty() ? kNone : m_device->ConstantWrites().back();
    }
    // Applying a shader can upload constants of its own. Clearing the record afterwards leaves the
    // shader applied, but makes LastWrite and the write counts cover just what the test does next.
    void Apply() {
        Call("shader_set", {make_real(0)});
        m_device->ClearRecord();
    }

    // The bytes of the game file that Load writes and reads back. As a member they live through
    // the whole test, and TearDown frees the shaders before they go.
    std::vector<uint8_t> m_image;
    ErrorReporter m_previousReporter = nullptr;
    SLightState m_savedLights;
};

// --- the table and its reader ---------------------------------------------------------------------

TEST_F(ShaderTest, RegistersFollowDeclarationOrderOneConstantPerRegisterRun) {
    // A scalar takes a whole register although it fills one word: a is in 0 and b in 1. The matrix
    // m takes four, 2 to 5, so the three elements of v start at 6 and end at 8.
    LoadOne(src::kRegistersVertex, src::kColourPixel);
    ASSERT_TRUE(Shader_Exists(0));
    ASSERT_NE(Shader_Data(0)->native, nullptr) << Shader_Data(0)->error;
    struct Case {
        const char* name;
        int32_t reg, count, rows, columns, elements;
        gfx::ShaderConstantClass constantClass;
    };
    const Case cases[] = {
        {"a", 0, 1, 1, 1, 1, gfx::ShaderConstantClass::Scalar},
        {"b", 1, 1, 1, 1, 1, gfx::ShaderConstantClass::Scalar},
        {"m", 2, 4, 4, 4, 1, gfx::ShaderConstantClass::MatrixColumns},
        {"v", 6, 3, 1, 3, 3, gfx::ShaderConstantClass::Vector},
    };
    for (const Case& c : cases) {
        const SShaderUniform& entry = Entry(c.name);
        // Checked first because a name that isn't found yields the default entry, and this line
        // then tells that case apart from a wrong register.
        EXPECT_EQ(entry.name, c.name);
        // In a uniform entry 1 stands for the vertex stage and 0 for the pixel stage.
        // SShader::errorStage counts the other way round, so the two must not be compared.
        EXPECT_EQ(entry.stage, 1) << c.name;
        EXPECT_EQ(entry.registerIndex, c.reg) << c.name;
        EXPECT_EQ(entry.registerCount, c.count) << c.name;
        EXPECT_EQ(entry.rows, c.rows) << c.name;
        EXPECT_EQ(entry.columns, c.columns) << c.name;
        EXPECT_EQ(entry.elements, c.elements) << c.name;
        EXPECT_EQ(entry.constantClass, c.constantClass) << c.name;
    }
}

TEST_F(ShaderTest, VertexConstantsComeBeforePixelConstantsAndSamplersHaveTheirRegister) {
    LoadOne(src::kPassVertex, src::kTintPixel);
    const SShader* shader = Shader_Data(0);
    ASSERT_NE(shader->native, nullptr) << shader->error;
    const auto& uniforms = shader->native->uniforms;
    ASSERT_EQ(uniforms.size(), 3u);
    EXPECT_EQ(uniforms[0].name, "vt_Matrices");
    // Five matrices of four registers each: 5 x 4 = 20.
    EXPECT_EQ(uniforms[0].registerCount, 20);
    EXPECT_EQ(uniforms[1].stage, 0);
    EXPECT_EQ(uniforms[2].stage, 0);
    EXPECT_EQ(shader->handles[kShaderMatrices], 0);
    // For a sampler the stored handle is its register, not its index in the uniform list. Here it
    // is 0 although entry 0 of the list is vt_Matrices.
    EXPECT_EQ(shader->handles[kShaderBaseTexture], 0);
    EXPECT_EQ(Call("shader_get_sampler_index", {make_real(0), make_string("vt_BaseTexture")}), 0.0);
    // A built-in uniform that the program doesn't declare has the handle -1, which tells the
    // upload to leave it out.
    EXPECT_EQ(shader->handles[kShaderAmbientColour], -1);
}

TEST_F(ShaderTest, AnEmptyProgramIsAnInvalidShader) {
    Load({gamefile::ShaderDef::Hlsl("sh_empty", "", src::kPassPixel),
          gamefile::ShaderDef::Hlsl("sh_fine", src::kPassVertex, src::kPassPixel)});
    // A shader that can't be made still takes its slot and exists, with its reason in `error`.
    // That keeps sh_fine at id 1.
    ASSERT_TRUE(Shader_Exists(0));
    EXPECT_EQ(Shader_Data(0)->error, "Invalid shader");
    EXPECT_EQ(Call("shader_is_compiled", {make_real(0)}), 0.0);
    EXPECT_EQ(Call("shader_is_compiled", {make_real(1)}), 1.0);
    EXPECT_EQ(Shader_Find("sh_fine"), 1);
    EXPECT_EQ(Shader_Find("sh_missing"), -1);
}

TEST_F(ShaderTest, AnEmptySlotKeepsTheIdsOfTheShadersAfterIt) {
    gamefile::ShaderDef gap;
    // Marks a hole in the chunk rather than a broken shader: the slot counts towards Shader_Count,
    // but Shader_Exists is false for it.
    gap.present = false;
    Load({gamefile::ShaderDef::Hlsl("sh_first", src::kPassVertex, src::kPassPixel), gap,
          gamefile::ShaderDef::Hlsl("sh_third", src::kPassVertex, src::kTintPixel)});
    EXPECT_EQ(Shader_Count(), 3);
    EXPECT_FALSE(Shader_Exists(1));
    ASSERT_TRUE(Shader_Exists(2));
    EXPECT_STREQ(Shader_Data(2)->name, "sh_third");
    EXPECT_EQ(Shader_Find("sh_third"), 2);
    EXPECT_GE(Call("shader_get_uniform", {make_real(2), make_string("tint")}), 0.0);
    // An empty slot is refused like an unknown id. The message goes to the last error text and no
    // shader becomes current.
    Call("shader_set", {make_real(1)});
    EXPECT_NE(std::string(Error_LastText()).find("Illegal shader handle"), std::string::npos);
    EXPECT_EQ(Call("shader_current", {}), -1.0);
}

TEST_F(ShaderTest, ALoadFreesThePreviousShadersAndTheirPrograms) {
    LoadOne(src::kPassVertex, src::kPassPixel);
    // A baseline taken with one shader loaded, so the device's other objects are part of it and
    // just differences matter below.
    const int32_t live = m_device->LiveObjects();
    LoadOne(src::kPassVertex, src::kTintPixel);
    // The second load makes one program and must free the first, so the count stays level. A leak
    // would show as live + 1.
    EXPECT_EQ(m_device->LiveObjects(), live);
    Shader_FreeAll();
    // One less, not two: the vertex and pixel stages of a shader form a single device object.
    EXPECT_EQ(m_device->LiveObjects(), live - 1);
    EXPECT_EQ(Shader_Count(), 0);
}

TEST_F(ShaderTest, DamagedEntriesFailTheirShaderOnly) {
    // A hand-made chunk: one entry whose name runs off the image, one whose attribute count is
    // far beyond it, one offset past the end, and a count larger than the chunk.
    std::vector<uint8_t> image(256, 0);
    // Stores a 32-bit word in the machine's own byte order. There is no range check, so `at` must
    // not exceed 252 in this 256-byte image.
    auto put = [&](size_t at, uint32_t value) { std::memcpy(image.data() + at, &value, 4); };
    const size_t chunk = 16;
    // The count word takes 4 of the chunk's 20 bytes, which leaves 16 bytes, room for four
    // offsets. The reader has to trust the chunk size over the count.
    put(chunk, 50); // 50 listed, 4 fit a 20-byte chunk
    // The four offsets count from the start of the image, not of the chunk: records at 64 and 128,
    // one far past the end, and a 0 that means an empty slot.
    put(chunk + 4, 64);
    put(chunk + 8, 128);
    put(chunk + 12, 0xFFFFFF00u);
    put(chunk + 16, 0);
    // Offset 250 leaves six bytes, 250 to 255, and all are filled with 'x' below. A search for the
    // closing zero must therefore stop at the end of the image.
    put(64, 250); // the name: the last bytes of the image, never zero-terminated
    std::memset(image.data() + 250, 'x', 6);
    put(128, 0);
    // No image of 256 bytes can hold this many attributes, so the count must be checked against
    // the image before it is used to reserve or read anything.
    put(128 + 40, 0x7FFFFFFF); // attribute count
    std::string error;
    // Damaged entries don't make the load itself fail. It returns true, and each bad entry carries
    // its own error.
    ASSERT_TRUE(Shader_Load(Chunk_InputOver(image, "SHDR", chunk, 20), &error));
    EXPECT_EQ(Shader_Count(), 4);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(Shader_Exists(i)) << i;
        EXPECT_EQ(Shader_Data(i)->error, "Invalid shader") << i;
    }
    EXPECT_FALSE(Shader_Exists(3));
    // A chunk too short for its count word, and one outside the image, give an empty table.
    ASSERT_TRUE(Shader_Load(Chunk_InputOver(image, "SHDR", chunk, 2), &error));
    // The table was holding four entries, so this also shows that a load with nothing to read
    // drops the old ones.
    EXPECT_EQ(Shader_Count(), 0);
    // Starts inside the image but claims bytes up to 350, past its end at 256.
    ASSERT_TRUE(Shader_Load(Chunk_InputOver(image, "SHDR", 250, 100), &error));
    EXPECT_EQ(Shader_Count(), 0);
}

TEST_F(ShaderTest, ExtendedEntriesReadTheirBlobs) {
    gamefile::ShaderDef shader = gamefile::ShaderDef::Hlsl("sh_blobs", src::kPassVertex, src::kPassPixel);
    shader.extended = true;
    shader.blob_version = 2;
    shader.attributes = {"in_Position", "in_Colour"};
    // Only blob 1 gets data; the others stay empty, so the test can tell a missing blob from one
    // that was read.
    shader.blobs[1] = {1, 2, 3, 4, 5};
    Load({shader});
    const SShader* record = Shader_Data(0);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->failed) << record->error;
    EXPECT_EQ(record->kind, 3);
    ASSERT_EQ(record->attributes.size(), 2u);
    EXPECT_STREQ(record->attributes[1], "in_Colour");
    // A blob without data is a null pointer, so code that uses blobs must test for null first.
    EXPECT_EQ(record->blobs[0], nullptr);
    ASSERT_NE(record->blobs[1], nullptr);
    EXPECT_EQ(record->blobSizes[1], 5u);
    // Reading the last of the five bytes shows that the pointer and the size belong together.
    EXPECT_EQ(record->blobs[1][4], 5);
}

// --- compiling ------------------------------------------------------------------------------------

TEST_F(ShaderTest, ACompilerRefusalIsKeptWithItsStage) {
    // One shader breaks in the pixel stage and the other in the vertex stage, so both stage
    // numbers are seen. The second names a variable that nothing declares.
    Load(
        {gamefile::ShaderDef::Hlsl("sh_broken", src::kPassVertex, src::kBrokenPixel),
         gamefile::ShaderDef::Hlsl("sh_badvertex", "float4 main() : POSITION { return nothing; }", src::kColourPixel)});
    const SShader* pixel = Shader_Data(0);
    ASSERT_TRUE(pixel->failed);
    // Here 1 is the pixel stage and 0 the vertex stage, the reverse of the stage in a uniform
    // entry.
    EXPECT_EQ(pixel->errorStage, 1);
    EXPECT_NE(pixel->error.find("undeclared_tint"), std::string::npos) << pixel->error;
    EXPECT_EQ(Shader_Data(1)->errorStage, 0);
    // A lookup on a failed shader must answer -1 for any name, without reaching for a uniform
    // table that was not made.
    EXPECT_EQ(Shader_FindUniform(pixel, "anything"), -1);
}

TEST_F(ShaderTest, UsingAFailedShaderRaisesTheShaderFormWithTheStageAndName) {
    LoadOne(src::kPassVertex, src::kBrokenPixel);
    // Loading a broken shader raised nothing; the error comes on first use. The failure kept at
    // load time supplies the stage, name and compiler text for the report.
    Call("shader_set", {make_real(0)});
    ASSERT_EQ(g_ShaderTestErrors.size(), 1u);
    EXPECT_NE(g_ShaderTestReport.find("FATAL ERROR in Fragment Shader compilation"), std::string::npos);
    EXPECT_NE(g_ShaderTestReport.find("ShaderName: sh_test"), std::string::npos);
    EXPECT_NE(g_ShaderTestReport.find("undeclared_tint"), std::string::npos);
    // The context is the dispatcher's again afterwards.
    EXPECT_NE(g_ErrorContext.eventType, ERROR_EVENT_SHADER);
    // Setters on it are quiet.
    EXPECT_FALSE(Shader_SetUniformF(0, 1, std::array<float, 4>{1, 2, 3, 4}.data()));
}

// Calls CreateShader on the device directly, past the shader table, so each program pair is judged
// on its own. A refusal must return null and say why.
TEST_F(ShaderTest, UnsupportedInterfacesAreRefusedAsErrorsNotCrashes) {
    const struct {
        const char* vertex;
        const char* pixel;
        const char* message;
    } cases[] = {
        {"float4 main(float4 p : POSITION, float4 w : PSIZE7) : POSITION { return p + w; }", src::kColourPixel,
         "PSIZE"},
        {"float4 main(float4 p : POSITION) : COLOR0 { return p; }", src::kColourPixel, "writes no POSITION"},
        {src::kPassVertex, "float4 main(float4 c : COLOR0) : DEPTH1 { return c; }", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        gfx::ShaderFailure failure;
        gfx::DeviceShader* shader = m_device->CreateShader(c.vertex, c.pixel, &failure);
        EXPECT_EQ(shader, nullptr) << c.vertex;
        // EXPECT doesn't stop the loop, so a shader made by mistake is released here rather than
        // left alive on the device.
        if (shader) shader->Release();
        EXPECT_FALSE(failure.messages.empty()) << c.vertex;
        // An empty expected text is found in any string at position 0, so those rows just ask that
        // there be some message, which the line above checks.
        EXPECT_NE(failure.messages.find(c.message), std::string::npos) << failure.messages;
    }
}

// Programs on which the HLSL compiler itself faults: each is refused with its stage, and the
// shaders beside it and the translations after it are made as ever.
TEST_F(ShaderTest, ProgramsTheCompilerFaultsOnAreRefusedAndTheRunnerGoesOn) {
    // The good shader sits between the two faulting ones, so a fault before it or after it would
    // show if it spoiled its neighbour.
    Load({gamefile::ShaderDef::Hlsl("sh_mul", src::kFaultingMulVertex, src::kColourPixel),
          gamefile::ShaderDef::Hlsl("sh_pass", src::kPassVertex, src::kPassPixel),
          gamefile::ShaderDef::Hlsl("sh_global", src::kPassVertex, src::kFaultingGlobalPixel)});
    const struct {
        int32_t id;
        bool failed;
        int32_t stage;
    } expected[] = {{0, true, 0}, {1, false, -1}, {2, true, 1}};
    for (const auto& e : expected) {
        const SShader* shader = Shader_Data(e.id);
        ASSERT_NE(shader, nullptr) << e.id;
        EXPECT_EQ(shader->failed, e.failed) << e.id;
        // The good shader has no error to look at, so the -1 in its row is a filler that is not
        // compared.
        if (!e.failed) continue;
        EXPECT_EQ(shader->errorStage, e.stage) << e.id;
        EXPECT_NE(shader->error.find("the HLSL compiler stopped on this program"), std::string::npos) << shader->error;
    }
    // The device's own translator goes on working after the faults.
    gfx::HLSLTranslation translation;
    ASSERT_TRUE(gfx::HLSL_Translate(src::kPassVertex, src::kPassPixel, &translation)) << translation.failure.messages;
    EXPECT_NE(translation.vertexGLSL.find("vt_HlslMain"), std::string::npos);
    // Uses the same translation object that the call above filled. A failed translation must clear
    // the old constants, or a caller could take them for those of the refused program.
    ASSERT_FALSE(gfx::HLSL_Translate(src::kFaultingMulVertex, src::kPassPixel, &translation));
    EXPECT_EQ(translation.failure.stage, gfx::ShaderStage::Vertex);
    EXPECT_TRUE(translation.constants.empty());
}

// --- current shader -------------------------------------------------------------------------------

TEST_F(ShaderTest, SetResetAndCurrent) {
    LoadOne(src::kPassVertex, src::kPassPixel);
    Call("shader_set", {make_real(0)});
    EXPECT_EQ(Call("shader_current", {}), 0.0);
    EXPECT_NE(m_device->GetShader(), nullptr);
    // Counted after the first set, so a repeated set of the same shader must leave it unchanged.
    // This skips needless device work.
    const int32_t sets = m_device->CountCalls(gfx::RecordedCallKind::SetShader);
    Call("shader_set", {make_real(0)}); // no change: nothing is applied again
    EXPECT_EQ(m_device->CountCalls(gfx::RecordedCallKind::SetShader), sets);
    // An id of -1 does the same as shader_reset: the device goes back to no shader.
    Call("shader_set", {make_real(-1)});
    EXPECT_EQ(m_device->GetShader(), nullptr);
    EXPECT_EQ(Call("shader_current", {}), -1.0);
    Call("shader_set", {make_real(0)});
    // The argument count is checked before anything is changed, so the shader stays applied. The
    // message names shader_set although shader_reset was called.
    Call("shader_reset", {make_real(1)});
    EXPECT_EQ(std::string(Error_LastText()).find("shader_set: Illegal argument count") != std::string::npos, true);
    EXPECT_NE(m_device->GetShader(), nullptr);
    Call("shader_reset", {});
    EXPECT_EQ(m_device->GetShader(), nullptr);
    Call("shader_set", {make_real(7)});
    EXPECT_NE(std::string(Error_LastText()).find("Illegal shader handle"), std::string::npos);
}

TEST_F(ShaderTest, ALayerWithAShaderDrawsThroughItAndOneWithoutLeavesTheShaderAlone) {
    LoadOne(src::kPassVertex, src::kPassPixel);
    // A layer's -1 means "no shader of its own", not "reset", unlike the -1 given to shader_set.
    Shader_LayerBegin(-1);
    EXPECT_EQ(m_device->GetShader(), nullptr);
    Shader_LayerBegin(0);
    EXPECT_NE(m_device->GetShader(), nullptr);
    EXPECT_EQ(Call("shader_current", {}), 0.0);
    // Ending a layer must be given the same id as its start. With -1 it leaves the shader in
    // place, and with a real id it resets it.
    Shader_LayerEnd(-1);
    EXPECT_NE(m_device->GetShader(), nullptr);
    Shader_LayerEnd(0);
    EXPECT_EQ(m_device->GetShader(), nullptr);
    Shader_LayerBegin(4);
    EXPECT_NE(std::string(Error_LastText()).find("Illegal shader handle"), std::string::npos);
}

TEST_F(ShaderTest, DrawsGoThroughTheShaderAndTheBatchTextureGoesToTheBaseTextureRegister) {
    // `other` is declared first and takes register 0, which pushes vt_BaseTexture to 1. A batch
    // that simply bound its texture to unit 0 would fail this test.
    const char* pixel = R"(
sampler2D other;
sampler2D vt_BaseTexture;
struct PixelInput { float4 colour : COLOR0; float2 uv : TEXCOORD0; };
float4 main(PixelInput input) : COLOR0 { return tex2D(vt_BaseTexture, input.uv) * tex2D(other, input.uv); }
)";
    LoadOne(src::kPassVertex, pixel);
    ASSERT_EQ(Shader_Data(0)->handles[kShaderBaseTexture], 1) << Shader_Data(0)->error;
    const uint32_t white = 0xFFFFFFFFu;
    const int32_t texture = GR_Texture_CreateFromPixels(1, 1, reinterpret_cast<const uint8_t*>(&white), 4);
    ASSERT_GE(texture, 0);
    STexture* record = GR_Texture_Get(texture);
    Call("shader_set", {make_real(0)});
    m_device->ClearRecord();
    GR_Batch_Alloc(4, record, 24, 6);
    // Allocated vertices wait in the batch until a flush, so without this call the device would
    // have recorded no draw to look at.
    GR_Batch_Flush();
    ASSERT_EQ(m_device->Draws().size(), 1u);
    EXPECT_EQ(m_device->Draws()[0].shader, m_device->GetShader());
    EXPECT_EQ(m_device->Draws()[0].textures[1], record->texture);
    // Without a shader the batch texture goes back to unit 0. The same batch is drawn again so
    // that only the shader differs.
    Call("shader_reset", {});
    m_device->ClearRecord();
    GR_Batch_Alloc(4, record, 24, 6);
    GR_Batch_Flush();
    ASSERT_EQ(m_device->Draws().size(), 1u);
    EXPECT_EQ(m_device->Draws()[0].shader, nullptr);
    EXPECT_EQ(m_device->Draws()[0].textures[0], record->texture);
    GR_Texture_Free(texture);
}

TEST_F(ShaderTest, TextureSetStageBindsResolvesAndUnbinds) {
    const std::vector<uint32_t> white(8, 0xFFFFFFFFu);
    // The last argument is the size of the whole picture in bytes: 2 x 4 pixels of 4 bytes make
    // 32. The sides differ so that a mix-up of width and height would show in the texel sizes
    // below.
    const int32_t texture = GR_Texture_CreateFromPixels(2, 4, reinterpret_cast<const uint8_t*>(white.data()), 32);
    ASSERT_GE(texture, 0);
    Call("texture_set_stage", {make_real(2), make_real(texture)});
    EXPECT_EQ(m_device->GetTexture(2), GR_Texture_Get(texture)->texture);
    Call("texture_set_stage", {make_real(2), make_real(-1)});
    EXPECT_EQ(m_device->GetTexture(2), nullptr);
    Call("texture_set_stage", {make_real(2), make_real(texture)});
    Call("texture_set_stage", {make_real(2), make_real(123456789)}); // names nothing: left as it is
    EXPECT_NE(m_device->GetTexture(2), nullptr);
    EXPECT_NEAR(Call("texture_get_texel_width", {make_real(texture)}), 1.0 / 2.0, 1e-6);
    EXPECT_NEAR(Call("texture_get_texel_height", {make_real(texture)}), 1.0 / 4.0, 1e-6);
    // With no texture behind the id there is no size to divide by, so the answer is 1.0 for -1 and
    // for an unknown id alike.
    EXPECT_EQ(Call("texture_get_texel_width", {make_real(-1)}), 1.0);
    EXPECT_EQ(Call("texture_get_texel_height", {make_real(99999)}), 1.0);
    // Unbinds stage 2 before the texture is freed, so the stage is not left pointing at a released
    // texture.
    GR_Tex_Bind(2, nullptr);
    GR_Texture_Free(texture);
    EXPECT_EQ(Call("shaders_are_supported", {}), 1.0);
}

TEST_F(ShaderTest, ApplyUploadsTheFiveMatricesAmbientAndTheLights) {
    // Reads the last element of each array, matrix 4 and light 7, so the program needs every array
    // at its full length and the upload can be checked up to its end.
    const std::string vertex =
        ShaderTest_VertexWith("float4x4 vt_Matrices[5]; float4 vt_AmbientColour; float4 vt_Lights_Direction[8];"
                              "float4 vt_Lights_PosRange[8]; float4 vt_Lights_Colour[8]; bool vt_LightingEnabled;",
                              "mul(vt_Matrices[4], input.position) + vt_AmbientColour + vt_Lights_Direction[7] + "
                              "vt_Lights_PosRange[7] + vt_Lights_Colour[7] + (vt_LightingEnabled ? 1.0 : 0.0)");
    LoadOne(vertex, src::kColourPixel);
    ASSERT_FALSE(Shader_Data(0)->failed) << Shader_Data(0)->error;
    // The lowest byte is red, so 0x80FF4020 unpacks to red 0x20, green 0x40, blue 0xFF and alpha
    // 0x80. Four different bytes make a swapped channel visible.
    g_Lights.ambient = int32_t(0x80FF4020u);
    g_Lights.lighting = true;
    for (int32_t i = 0; i < kLightCount; ++i) {
        // All lights get the same colour but only light 2 is on, so any difference in the uploaded
        // colours comes from this flag.
        g_Lights.lights[i].enabled = i == 2 ? 1.0f : 0.0f;
        for (int32_t c = 0; c < 4; ++c) {
            g_Lights.lights[i].colour[c] = 0.5f;
            // Each component gets its own number, so a value shows where it came from: light 7,
            // component 3 is 7 x 4 + 3 = 31.
            g_Lights.lights[i].direction[c] = float(i * 4 + c);
            g_Lights.lights[i].position[c] = float(100 + i * 4 + c);
        }
    }
    gfx::DeviceMatrix world = gfx::DeviceMatrix::Identity();
    world.m[3][0] = 7.0f;
    GR_Matrix_Set(kMatrixWorld, world);
    // The matrix change above is not part of the test, so its record is dropped before the shader
    // is applied.
    m_device->ClearRecord();
    Call("shader_set", {make_real(0)});
    const auto& u = Shader_Data(0)->native->uniforms;
    const int32_t* h = Shader_Data(0)->handles;
    // Turns a handle and an offset into a device register of the vertex stage. The handle indexes
    // the uniform table, so it must not be -1; the program above declares each built-in that is
    // looked up here.
    auto regs = [&](int32_t handle, int32_t index) {
        return m_device->ShaderRegister(gfx::ShaderStage::Vertex, u[size_t(handle)].registerIndex + index);
    };
    // The device keeps registers as raw 32-bit words. Copying the bits gives the float without a
    // pointer cast that C++ doesn't allow.
    auto f = [](const uint32_t* words, int32_t c) {
        float v;
        std::memcpy(&v, &words[c], 4);
        return v;
    };
    // Row r of matrix k lies in register 4k + r, untransposed, so the five matrices cover offsets
    // 0 to 19.
    for (int32_t matrix = 0; matrix < 5; ++matrix)
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                EXPECT_EQ(f(regs(h[kShaderMatrices], matrix * 4 + row), column),
                          g_GRTransform.matrices[matrix].m[row][column])
                    << matrix << " " << row << " " << column;
    // The world matrix is number 2, so its row 3 is at offset 2 x 4 + 3 = 11, where the 7 set
    // above must arrive.
    EXPECT_FLOAT_EQ(f(regs(h[kShaderMatrices], 2 * 4 + 3), 0), 7.0f);
    const float ambient[4] = {0x20 / 255.0f, 0x40 / 255.0f, 0xFF / 255.0f, 0x80 / 255.0f};
    for (int32_t c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(f(regs(h[kShaderAmbientColour], 0), c), ambient[c]);
    EXPECT_FLOAT_EQ(f(regs(h[kShaderLightDirections], 7), 3), 31.0f);
    // Light 5 is off, yet its position is uploaded all the same: 100 + 5 x 4 + 1 = 121.
    EXPECT_FLOAT_EQ(f(regs(h[kShaderLightPositions], 5), 1), 121.0f);
    EXPECT_FLOAT_EQ(f(regs(h[kShaderLightColours], 2), 0), 0.5f);
    // A disabled light is sent with a black colour, which is how the program sees it as off; its
    // stored colour is still 0.5.
    EXPECT_FLOAT_EQ(f(regs(h[kShaderLightColours], 3), 0), 0.0f);
    // A boolean arrives as an integer word, so it is compared raw and not read through the float
    // helper.
    EXPECT_EQ(regs(h[kShaderLightingEnabled], 0)[0], 1u);
    // A view change re-uploads the matrices to the applied shader.
    m_device->ClearRecord();
    gfx::DeviceMatrix view = gfx::DeviceMatrix::Identity();
    view.m[3][1] = 3.0f;
    GR_Matrix_Set(kMatrixView, view);
    ASSERT_FALSE(m_device->ConstantWrites().empty());
    EXPECT_EQ(m_device->ConstantWrites().back().firstRegister, u[size_t(h[kShaderMatrices])].registerIndex);
    // The view is matrix 0, so its row 3 is at offset 3. No shader_set came in between: the matrix
    // change alone sent it.
    EXPECT_FLOAT_EQ(f(regs(h[kShaderMatrices], 3), 1), 3.0f);
}

TEST_F(ShaderTest, TheDrawnClearSetsTheShaderAsideAndBack) {
    LoadOne(src::kPassVertex, src::kPassPixel);
    Call("shader_set", {make_real(0)});
    gfx::DeviceShader* program = m_device->GetShader();
    const bool manual = g_Display.manualClears;
    // This switch makes GR_Clear draw the clear instead of leaving it to the device, and that draw
    // must not run through the user's shader.
    g_Display.manualClears = true;
    m_device->ClearRecord();
    GR_Clear(0, 1.0f, 1);
    // Put back before the checks, because a failed ASSERT leaves the test at once and the global
    // would stay changed for later tests.
    g_Display.manualClears = manual;
    ASSERT_EQ(m_device->Draws().size(), 1u);
    EXPECT_EQ(m_device->Draws()[0].shader, nullptr);
    EXPECT_EQ(m_device->GetShader(), program);
}

// --- uniforms -------------------------------------------------------------------------------------

TEST_F(ShaderTest, UnderscoredNamesAreFoundWithoutTheUnderscoreAndLongNamesAreSafe) {
    LoadOne(ShaderTest_VertexWith("float4 _tint; float4 plain;", "_tint + plain"), src::kColourPixel);
    EXPECT_EQ(Uniform("tint"), Uniform("_tint"));
    // Needed beside the line above, since two failed lookups would both give -1 and count as
    // equal.
    EXPECT_GE(Uniform("tint"), 0);
    EXPECT_GE(Uniform("plain"), 0);
    EXPECT_EQ(Uniform("missing"), -1);
    // Far longer than any declared name, to check that the lookup, which also tries the name with
    // an underscore, doesn't run past a buffer.
    const std::string longName(2000, 'q');
    EXPECT_EQ(Uniform(longName.c_str()), -1);
    EXPECT_EQ(Call("shader_get_uniform", {make_real(5), make_string("tint")}), -1.0);
}

TEST_F(ShaderTest, OneValueSettersFillTheFirstRegisterAndZeroTheRest) {
    LoadOne(ShaderTest_VertexWith("float4 f4; float4x4 f44; int4 i4; bool b1; float after;",
                                  "f4 + f44[0] + float4(i4) + (b1 ? 1.0 : 0.0) + after"),
            src::kColourPixel);
    ASSERT_FALSE(Shader_Data(0)->failed) << Shader_Data(0)->error;
    Apply();
    // float: given values, the rest 0, over the entry's four registers for a matrix.
    Call("shader_set_uniform_f", {make_real(Uniform("f44")), make_real(1.5), make_real(2.5)});
    const gfx::RecordedConstants& matrix = LastWrite();
    EXPECT_EQ(matrix.set, gfx::ShaderRegisterSet::Float);
    EXPECT_EQ(matrix.firstRegister, Entry("f44").registerIndex);
    // The write covers the whole uniform, not just the register that got values. Old contents in
    // rows 1 to 3 would otherwise survive a two-value call.
    ASSERT_EQ(matrix.count, 4);
    EXPECT_EQ(matrix.Float(0, 0), 1.5f);
    EXPECT_EQ(matrix.Float(0, 1), 2.5f);
    EXPECT_EQ(matrix.Float(0, 2), 0.0f);
    EXPECT_EQ(matrix.Float(3, 3), 0.0f);
    // integers truncated; booleans 0 or 1; more than four values keep four.
    Call("shader_set_uniform_i",
         {make_real(Uniform("i4")), make_real(3.9), make_real(-2.7), make_real(5), make_real(6), make_real(7)});
    EXPECT_EQ(LastWrite().set, gfx::ShaderRegisterSet::Integer);
    EXPECT_EQ(LastWrite().count, 1);
    EXPECT_EQ(LastWrite().Int(0, 0), 3);
    // Truncation goes towards zero: 3.9 becomes 3 and -2.7 becomes -2, where rounding down would
    // give -3.
    EXPECT_EQ(LastWrite().Int(0, 1), -2);
    // The fourth value, 6, is kept in the last word; the fifth, 7, has no place and is dropped.
    EXPECT_EQ(LastWrite().Int(0, 3), 6);
    // Any value but zero counts as true, so 9 must reach the register as 1.
    const int32_t values[4] = {9, 0, 0, 0};
    ASSERT_TRUE(Shader_SetUniformB(Uniform("b1"), 1, values));
    EXPECT_EQ(LastWrite().set, gfx::ShaderRegisterSet::Boolean);
    EXPECT_EQ(LastWrite().Int(0, 0), 1);
    // No values: nothing is written; a handle past the table or a sampler: nothing.
    const size_t writes = m_device->ConstantWrites().size();
    Call("shader_set_uniform_f", {make_real(Uniform("f4"))});
    // The table size is the first handle past the end, the value an off-by-one check would let
    // through.
    Call("shader_set_uniform_f", {make_real(double(Shader_Data(0)->native->uniforms.size())), make_real(1)});
    Call("shader_set_uniform_f", {make_real(-1), make_real(1)});
    EXPECT_EQ(m_device->ConstantWrites().size(), writes);
    // Without an applied shader the setters do nothing.
    Call("shader_reset", {});
    EXPECT_FALSE(Shader_SetUniformF(0, 1, std::array<float, 4>{1, 0, 0, 0}.data()));
}

TEST_F(ShaderTest, MatricesAreTransposedOnlyForKindOneAndFourByFour) {
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The kind belongs to the loaded shader, so each pass loads it anew and must apply it again
    // before any setter works.
    for (const int32_t kind : {1, 3}) {
        LoadOne(ShaderTest_VertexWith("float4x4 m; float4 after;", "mul(m, input.position) + after"), src::kColourPixel,
                kind);
        Apply();
        ASSERT_TRUE(Shader_SetUniformMatrix(Uniform("m"), 1, values));
        const gfx::RecordedConstants& write = LastWrite();
        ASSERT_EQ(write.count, 4);
        // For kind 3, word 1 of register 0 is the second value, 2. For kind 1 rows and columns
        // swap, so the fifth value, 5, lands there.
        EXPECT_EQ(write.Float(0, 1), kind == 1 ? 5.0f : 2.0f) << kind;
        EXPECT_EQ(write.Float(1, 0), kind == 1 ? 2.0f : 5.0f) << kind;
        // Two matrices to a one-matrix uniform: cut to its four registers.
        float two[32];
        std::memcpy(two, values, sizeof values);
        std::memcpy(two + 16, values, sizeof values);
        ASSERT_TRUE(Shader_SetUniformMatrix(Uniform("m"), 2, two));
        // Two matrices would need eight registers. Stopping at four keeps the second from running
        // over `after`, the uniform declared next.
        EXPECT_EQ(LastWrite().count, 4);
    }
    // The built-in reads the array, rounds to whole matrices and refuses fewer than 16 values.
    auto array = [](int32_t count) {
        RValue value = make_array();
        // Fills from the last index down, so the first store already brings the array to its full
        // length. Element i holds the number i, which shows where each value went.
        for (int32_t i = count - 1; i >= 0; --i) RefArray_SetValue(value, make_real(i), i);
        return value;
    };
    const size_t writes = m_device->ConstantWrites().size();
    // 20 values hold one whole matrix of 16, and the last four are ignored. The shader of the
    // loop's last pass, kind 3, is still applied, so element 15 ends in row 3, column 3.
    Call("shader_set_uniform_matrix_array", {make_real(Uniform("m")), array(20)});
    EXPECT_EQ(m_device->ConstantWrites().size(), writes + 1);
    EXPECT_EQ(LastWrite().Float(3, 3), 15.0f);
    Call("shader_set_uniform_matrix_array", {make_real(Uniform("m")), array(15)});
    EXPECT_EQ(m_device->ConstantWrites().size(), writes + 1);
    EXPECT_NE(std::string(Error_LastText()).find("Illegal array count"), std::string::npos);
    Call("shader_set_uniform_matrix_array", {make_real(Uniform("m")), make_real(4)});
    EXPECT_NE(std::string(Error_LastText()).find("Illegal argument type"), std::string::npos);
    // shader_set_uniform_matrix sends the world matrix.
    gfx::DeviceMatrix world = gfx::DeviceMatrix::Identity();
    // Row 3, column 0 of the world matrix must arrive as word 0 of register 3, since kind 3
    // doesn't transpose.
    world.m[3][0] = 11.0f;
    GR_Matrix_Set(kMatrixWorld, world);
    Call("shader_set_uniform_matrix", {make_real(Uniform("m"))});
    EXPECT_EQ(LastWrite().Float(3, 0), 11.0f);
}

TEST_F(ShaderTest, ArraySettersLayValuesOverTheUniformsShape) {
    // The shapes cover each layout rule: full rows, short rows, square matrices of two sizes, and
    // an array too small for its values.
    const std::string declarations =
        "float4 v4[3]; float3 v3[3]; float2x2 m2[2]; float3x3 m3; float4 small[2]; float after;";
    const std::string use = "v4[0] + float4(v3[0], 1) + float4(m2[1][0], 0, 0) + float4(m3[0], 1) + small[1] + after";
    struct Case {
        const char* uniform;
        int32_t kind;
        std::vector<float> values;
        int32_t count;               // registers written
        std::vector<float> expected; // the registers' words in order
    };
    // Values are followed through the rules. Seven values to v3 split into 3 + 3 + 1, each run
    // opening a register and padded with zeros. For m2 with kind 1, the first four, 1 2 3 4,
    // become the registers 1 3 and 2 4.
    const Case cases[] = {
        // four columns, one row, a multiple of 4: straight, the rest of the entry zeroed
        {"v4", 3, {1, 2, 3, 4, 5, 6, 7, 8}, 3, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}},
        // runs of three values, each starting a register
        {"v3", 3, {1, 2, 3, 4, 5, 6, 7}, 3, {1, 2, 3, 0, 4, 5, 6, 0, 7, 0, 0, 0}},
        // square matrices are transposed element by element for kind 1 only
        {"m2", 1, {1, 2, 3, 4, 5, 6, 7, 8}, 4, {1, 3, 0, 0, 2, 4, 0, 0, 5, 7, 0, 0, 6, 8, 0, 0}},
        {"m2", 3, {1, 2, 3, 4}, 4, {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"m3", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0}},
        // more values than registers: cut to the entry
        {"small", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        LoadOne(ShaderTest_VertexWith(declarations, use), src::kColourPixel, c.kind);
        ASSERT_FALSE(Shader_Data(0)->failed) << Shader_Data(0)->error;
        Apply();
        // The setter gets the handle and the plain list of values; the uniform's own rows, columns
        // and register count decide how they are spread.
        ASSERT_TRUE(Shader_SetUniformFArray(Uniform(c.uniform), c.values)) << c.uniform;
        const gfx::RecordedConstants& write = LastWrite();
        EXPECT_EQ(write.firstRegister, Entry(c.uniform).registerIndex) << c.uniform;
        ASSERT_EQ(write.count, c.count) << c.uniform;
        // Four words make a register, so expected word 6 is read from register 1, word 2.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(write.Float(int32_t(i / 4), int32_t(i % 4)), c.expected[i]) << c.uniform << " word " << i;
    }
    // Integers go as integers; an empty array and a non-array are refused by the built-in.
    const int32_t ints[3] = {4, 5, 6};
    // The setter chooses the register set, not the declared type: v3 is declared float3, yet the
    // values go to the integer registers. Three values fill one run, so 6 is at word 2.
    ASSERT_TRUE(Shader_SetUniformIArray(Uniform("v3"), ints));
    EXPECT_EQ(LastWrite().set, gfx::ShaderRegisterSet::Integer);
    EXPECT_EQ(LastWrite().Int(0, 2), 6);
    // Taken before the two refused calls, so the last check shows that neither of them wrote
    // anything.
    const size_t writes = m_device->ConstantWrites().size();
    Call("shader_set_uniform_f_array", {make_real(Uniform("v3")), make_array()});
    EXPECT_NE(std::string(Error_LastText()).find("Illegal array count"), std::string::npos);
    Call("shader_set_uniform_i_array", {make_real(Uniform("v3")), make_real(1)});
    EXPECT_NE(std::string(Error_LastText()).find("Illegal argument type"), std::string::npos);
    EXPECT_EQ(m_device->ConstantWrites().size(), writes);
}

} // namespace
