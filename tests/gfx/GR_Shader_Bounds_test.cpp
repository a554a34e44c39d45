// Shaders whose programs lead the HLSL compiler past its bounds, read from the SHDR chunk on the
// recording device: each is refused with a log line that names the shader and the reason, answers
// 0 to shader_is_compiled and leaves the shaders beside it compiled; a refused program is not
// parsed again; a load's budget of CPU time and of translated text refuses the programs after it
// is spent; time on the wall clock that is not the children's CPU time refuses no valid program,
// a child the machine does not run at all is stopped, and one that is blocked is not taken for
// it; a child past its memory bound is refused for its memory however soon it got there and
// however late the runner looked; and a child's answer carries the whole translation.
#include "support/Builtin_ListCaller.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"
#include "support/Shader_Sources.h"

#include "builtins/Builtin_Draw.h"
#include "core/Error_Runtime.h"
#include "gfx/GR_Shader.h"
#include "gfx/device/gl/GL_ShaderTranslate.h"
#include "gfx/device/gl/GL_ShaderTranslate_Apart.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace src = shader_sources;

void ShaderBounds_Quiet(const char*) {}

class ShaderBoundsTest : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        Error_ResetState();
        g_ErrorState.headless = true;
        m_previousReporter = Error_SetReporter(ShaderBounds_Quiet);
    }
    void TearDown() override {
        gfx::HLSL_SetSlowing({});
        Shader_FreeAll();
        Error_SetReporter(m_previousReporter);
        Error_ResetState();
        RecordingGraphics::TearDown();
    }
    // A text no other test's program holds: programs that begin with it are translated afresh.
    std::string Mark() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(test->test_suite_name()) + "." + test->name() + " " + std::to_string(m_marks++);
    }
    std::string Marked(const char* program) { return "// " + Mark() + "\n" + program; }
    void Load(const std::vector<gamefile::ShaderDef>& shaders) { ASSERT_TRUE(src::LoadShaderChunk(shaders, &m_image)); }
    double IsCompiled(int32_t id) { return NumberFromList(Shader_Builtins(), "shader_is_compiled", {make_real(id)}); }
    uint64_t Parses() const { return gfx::HLSL_TranslatorCounts().parses; }
    uint64_t Refusals() const { return gfx::HLSL_TranslatorCounts().refusals; }
    // The GLSL both stages of a program translate to, in bytes.
    size_t TranslatedBytes(const std::string& vertex, const std::string& pixel) {
        gfx::HLSLTranslation translation;
        EXPECT_TRUE(gfx::HLSL_Translate(vertex, pixel, &translation)) << translation.failure.messages;
        return translation.vertexGLSL.size() + translation.pixelGLSL.size();
    }

    std::vector<uint8_t> m_image;
    ErrorReporter m_previousReporter = nullptr;
    int m_marks = 0;
};

// --- each bound ------------------------------------------------------------------------------------

// The macros reach the memory bound after a few tenths of a second of CPU time (in the sanitizer
// build), far inside the stage's CPU time; the structures take CPU time without end and stay small;
// none of it changes with how busy the machine is.
TEST_F(ShaderBoundsTest, EachHostileProgramIsRefusedForItsBoundAndTheShadersBesideItCompile) {
    const struct {
        src::HostileShape shape;
        const char* name;
        const char* reason;
    } cases[] = {
        {src::HostileShape::MacroDoubling, "sh_macros", "the HLSL compiler needed more than 64 MB for this program"},
        {src::HostileShape::FunctionMacro, "sh_function_macro",
         "the HLSL compiler needed more than 64 MB for this program"},
        {src::HostileShape::StatementMacro, "sh_statements",
         "the HLSL compiler needed more than 64 MB for this program"},
        {src::HostileShape::StructDoubling, "sh_structures",
         "the HLSL compiler took more than 2000 ms of CPU time on this program"},
        {src::HostileShape::DeepNesting, "sh_nesting", "the HLSL compiler stopped on this program (signal"},
        {src::HostileShape::LongTranslation, "sh_long", "the translated program is longer than 64 KB"},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        const uint64_t parses = Parses(), refusals = Refusals();
        Load({gamefile::ShaderDef::Hlsl("sh_before", src::kPassVertex, Marked(src::kTintPixel)),
              gamefile::ShaderDef::Hlsl(c.name, src::kPassVertex, src::HostilePixel(c.shape, Mark())),
              gamefile::ShaderDef::Hlsl("sh_after", src::kPassVertex, Marked(src::kPassPixel))});
        const SShader* hostile = Shader_Data(1);
        ASSERT_NE(hostile, nullptr) << c.name;
        EXPECT_TRUE(hostile->failed) << c.name;
        EXPECT_EQ(hostile->errorStage, 1) << c.name;
        EXPECT_NE(hostile->error.find(c.reason), std::string::npos) << c.name << ": " << hostile->error;
        EXPECT_EQ(IsCompiled(1), 0.0) << c.name;
        EXPECT_NE(console.debug.text.find(std::string("Error in fragment shader \"") + c.name + "\"\n\n " + c.reason),
                  std::string::npos)
            << console.debug.text;
        EXPECT_EQ(Refusals() - refusals, 1u) << c.name;
        // The vertex program is one parse at most (kept from then), the two other pixel programs one each.
        EXPECT_LE(Parses() - parses, 4u) << c.name;
        EXPECT_EQ(IsCompiled(0), 1.0) << c.name << ": " << Shader_Data(0)->error;
        EXPECT_EQ(IsCompiled(2), 1.0) << c.name << ": " << Shader_Data(2)->error;
        Shader_SetById(2);
        EXPECT_NE(m_device->GetShader(), nullptr) << c.name;
        Shader_ResetCurrent();
        // A child's peak is this process's size at the fork, or its own start and twice its bound at
        // most (what the kernel lets it have), which is less.
        rusage self{};
        getrusage(RUSAGE_SELF, &self);
        EXPECT_LE(gfx::HLSL_TranslatorCounts().peakChildKilobytes,
                  self.ru_maxrss + 2 * int64_t(gfx::kHLSLStageMegabytes) * 1024)
            << c.name;
    }
}

// --- not parsed again -------------------------------------------------------------------------------

TEST_F(ShaderBoundsTest, ARefusedProgramIsParsedOnceWhateverUsesItAndWhateverLoadsItAgain) {
    const std::string vertex = Marked(src::kPassVertex);
    const std::string hostile = src::HostilePixel(src::HostileShape::MacroDoubling, Mark());
    const std::vector<gamefile::ShaderDef> shaders = {
        gamefile::ShaderDef::Hlsl("sh_first", vertex, hostile),
        gamefile::ShaderDef::Hlsl("sh_again", vertex, hostile),
        gamefile::ShaderDef::Hlsl("sh_valid", vertex, Marked(src::kTintPixel)),
    };
    for (int load = 0; load < 3; ++load) {
        ConsoleCapture console;
        const uint64_t parses = Parses(), refusals = Refusals();
        Load(shaders);
        // The first load parses the vertex program, the hostile one and the tint once each; the
        // loads after it (the next game file load, a device made again) parse nothing.
        EXPECT_EQ(Parses() - parses, load == 0 ? 3u : 0u) << load;
        EXPECT_EQ(Refusals() - refusals, load == 0 ? 1u : 0u) << load;
        for (const char* name : {"sh_first", "sh_again"}) {
            const SShader* shader = Shader_Data(Shader_Find(name));
            ASSERT_NE(shader, nullptr) << name;
            EXPECT_TRUE(shader->failed) << name;
            EXPECT_NE(shader->error.find("needed more than 64 MB"), std::string::npos) << shader->error;
            EXPECT_NE(console.debug.text.find(std::string("Error in fragment shader \"") + name + "\""),
                      std::string::npos)
                << console.debug.text;
        }
        EXPECT_EQ(IsCompiled(Shader_Find("sh_valid")), 1.0) << load;
    }
}

// --- the load's budget ------------------------------------------------------------------------------

TEST_F(ShaderBoundsTest, ProgramsAskedForAfterTheLoadsTimeAreRefusedUnparsedAndTranslateInALaterLoad) {
    const std::string vertex = Marked(src::kPassVertex);
    const std::string pixel = Marked(src::kTintPixel);
    const uint64_t parses = Parses();
    {
        const gfx::HLSLTranslationBudget spent(0);
        Load({gamefile::ShaderDef::Hlsl("sh_late", vertex, pixel)});
    }
    EXPECT_EQ(Parses(), parses);
    ASSERT_NE(Shader_Data(0), nullptr);
    EXPECT_TRUE(Shader_Data(0)->failed);
    EXPECT_EQ(Shader_Data(0)->error, "the game's shaders have used the time their translation may take");
    EXPECT_EQ(IsCompiled(0), 0.0);
    // Nothing was parsed, so nothing was refused for good: the next load translates it.
    Load({gamefile::ShaderDef::Hlsl("sh_late", vertex, pixel)});
    EXPECT_EQ(IsCompiled(0), 1.0) << Shader_Data(0)->error;
}

TEST_F(ShaderBoundsTest, AProgramStillParsingWhenTheLoadsTimeEndsIsStoppedAndTheRestRefused) {
    // The vertex program is kept before the budget starts, so that only the pixel programs count.
    Load({gamefile::ShaderDef::Hlsl("sh_warm", src::kPassVertex, src::kPassPixel)});
    const uint64_t parses = Parses();
    const int64_t cpu = gfx::HLSL_TranslatorCounts().childCpuMicroseconds;
    {
        const gfx::HLSLTranslationBudget shortTime(100);
        Load({gamefile::ShaderDef::Hlsl("sh_slow", src::kPassVertex,
                                        src::HostilePixel(src::HostileShape::StructDoubling, Mark())),
              gamefile::ShaderDef::Hlsl("sh_after", src::kPassVertex, Marked(src::kTintPixel))});
    }
    EXPECT_EQ(Parses() - parses, 1u); // the slow one; the one after it never reached a child
    // The runner stopped it as its CPU time passed the budget's, well before the kernel's bound
    // (at two seconds of CPU time) would have.
    const int64_t used = gfx::HLSL_TranslatorCounts().childCpuMicroseconds - cpu;
    EXPECT_GE(used, 100 * 1000);
    EXPECT_LT(used, 500 * 1000);
    for (int32_t id : {0, 1}) {
        ASSERT_NE(Shader_Data(id), nullptr) << id;
        EXPECT_EQ(Shader_Data(id)->error, "the game's shaders have used the time their translation may take") << id;
        EXPECT_EQ(IsCompiled(id), 0.0) << id;
    }
}

// Each child is a program of its own that builds glslang's tables for its stage: that and a small
// program together take a small part of the stage's CPU time.
TEST_F(ShaderBoundsTest, EachChildBuildsTheCompilersTablesWithinASmallPartOfItsTime) {
    std::vector<gamefile::ShaderDef> shaders;
    for (int i = 0; i < 4; ++i)
        shaders.push_back(
            gamefile::ShaderDef::Hlsl("sh_" + std::to_string(i), Marked(src::kPassVertex), Marked(src::kTintPixel)));
    const uint64_t parses = Parses();
    const int64_t cpu = gfx::HLSL_TranslatorCounts().childCpuMicroseconds;
    Load(shaders);
    EXPECT_EQ(Parses() - parses, 2 * shaders.size());
    const int64_t perChild = (gfx::HLSL_TranslatorCounts().childCpuMicroseconds - cpu) / int64_t(2 * shaders.size());
    EXPECT_LT(perChild, int64_t(gfx::kHLSLStageMilliseconds) * 1000 / 4);
    for (int32_t id = 0; id < int32_t(shaders.size()); ++id)
        EXPECT_EQ(IsCompiled(id), 1.0) << id << ": " << Shader_Data(id)->error;
}

TEST_F(ShaderBoundsTest, TheLoadsTextBudgetEndsWithTheFirstProgramThatDoesNotFit) {
    const std::string vertex = Marked(src::kPassVertex);
    const std::vector<std::string> pixels = {Marked(src::kTintPixel), Marked(src::kTintPixel), Marked(src::kTintPixel),
                                             Marked(src::kPassPixel)};
    const size_t one = TranslatedBytes(vertex, pixels[0]);
    const uint64_t parses = Parses();
    {
        // Room for one and a half of these programs: the second does not fit, and ends it.
        const gfx::HLSLTranslationBudget room(gfx::kHLSLLoadMilliseconds, int64_t(one + one / 2));
        std::vector<gamefile::ShaderDef> shaders;
        for (size_t i = 0; i < pixels.size(); ++i)
            shaders.push_back(gamefile::ShaderDef::Hlsl("sh_" + std::to_string(i), vertex, pixels[i]));
        Load(shaders);
    }
    EXPECT_EQ(IsCompiled(0), 1.0) << Shader_Data(0)->error;
    for (int32_t id : {1, 2, 3}) {
        ASSERT_NE(Shader_Data(id), nullptr) << id;
        EXPECT_EQ(Shader_Data(id)->error, "the game's shaders have come to as much translated text as they may") << id;
        EXPECT_EQ(IsCompiled(id), 0.0) << id;
    }
    // The first program was translated earlier in the test and is kept; the second was parsed and did not fit.
    EXPECT_EQ(Parses() - parses, 1u);
}

TEST_F(ShaderBoundsTest, AChunkOfLongValidProgramsStopsAtTheTextBudgetOfItsLoad) {
    // About 45 KB of GLSL each (the marks are comments): the load's text budget holds eight. The
    // load's time is the CPU time its children use, about a tenth of a second each here however
    // busy the machine, so the text ends the load and not the time.
    const size_t one = TranslatedBytes(src::kPositionAsTexcoordVertex, src::LongPixel(9, Mark()));
    const int64_t cpu = gfx::HLSL_TranslatorCounts().childCpuMicroseconds;
    const int32_t fit = int32_t(gfx::kHLSLLoadTextBytes / int64_t(one));
    ASSERT_LT(fit, 12);
    std::vector<gamefile::ShaderDef> shaders;
    for (int i = 0; i < 12; ++i)
        shaders.push_back(gamefile::ShaderDef::Hlsl("sh_long_" + std::to_string(i), src::kPositionAsTexcoordVertex,
                                                    src::LongPixel(9, Mark())));
    Load(shaders);
    int32_t compiled = 0;
    for (int32_t id = 0; id < Shader_Count(); ++id) {
        if (!Shader_Data(id)->failed) {
            EXPECT_EQ(compiled, id) << "a program compiled after one was refused";
            ++compiled;
            continue;
        }
        EXPECT_EQ(Shader_Data(id)->error, "the game's shaders have come to as much translated text as they may") << id;
    }
    EXPECT_EQ(compiled, fit) << "the load's children used "
                             << (gfx::HLSL_TranslatorCounts().childCpuMicroseconds - cpu) / 1000 << " ms of CPU time";
}

// --- wall time is not the translation's time -------------------------------------------------------

TEST_F(ShaderBoundsTest, ALoadWhoseChildrenAreSlowedInWallTimeOnlyCompilesEveryValidProgram) {
    // Each child finds the runner's clock twice the stage's CPU time on at the runner's first look
    // (short of the wall-clock bound by more than any of these programs takes), as when the runner
    // is stopped or the machine so busy that the child waits for a CPU; and the chunk's children
    // together far past the load's CPU time. None of it is the children's CPU time.
    static_assert(2 * gfx::kHLSLStageMilliseconds + 2000 < gfx::kHLSLStageWallMilliseconds);
    gfx::HLSL_SetSlowing({.wallMilliseconds = 2 * gfx::kHLSLStageMilliseconds});
    std::vector<gamefile::ShaderDef> shaders;
    for (const char* pixel : {src::kTintPixel, src::kPassPixel, src::kColourPixel})
        shaders.push_back(
            gamefile::ShaderDef::Hlsl("sh_" + std::to_string(shaders.size()), Marked(src::kPassVertex), Marked(pixel)));
    shaders.push_back(
        gamefile::ShaderDef::Hlsl("sh_long", Marked(src::kPositionAsTexcoordVertex), src::LongPixel(9, Mark())));
    ConsoleCapture console;
    const uint64_t parses = Parses(), refusals = Refusals();
    Load(shaders);
    EXPECT_EQ(Parses() - parses, 2 * shaders.size());
    EXPECT_EQ(Refusals(), refusals);
    for (int32_t id = 0; id < int32_t(shaders.size()); ++id) {
        ASSERT_NE(Shader_Data(id), nullptr) << id;
        EXPECT_EQ(IsCompiled(id), 1.0) << id << ": " << Shader_Data(id)->error;
    }
    EXPECT_EQ(console.debug.text.find("Error in"), std::string::npos) << console.debug.text;
}

TEST_F(ShaderBoundsTest, ChildrenTheMachineDoesNotRunAreStoppedByTheWallClockAndTheLoadEnds) {
    // Each child stops before it translates, and the runner's clock reaches the wall-clock bound
    // by its first look.
    gfx::HLSL_SetSlowing({.wallMilliseconds = gfx::kHLSLStageWallMilliseconds, .childrenStop = true});
    std::vector<gamefile::ShaderDef> shaders;
    const std::string timeSpent = "the game's shaders have used the time their translation may take";
    for (int i = 0; i < 5; ++i)
        shaders.push_back(
            gamefile::ShaderDef::Hlsl("sh_" + std::to_string(i), Marked(src::kPassVertex), Marked(src::kTintPixel)));
    const std::string stopped = "the HLSL compiler took more than " + std::to_string(gfx::kHLSLStageWallMilliseconds) +
                                " ms of wall time on this program";
    // Each such child counts as a stage's whole CPU time: the load's time is spent after a few.
    const int32_t charged = gfx::kHLSLLoadMilliseconds / gfx::kHLSLStageMilliseconds;
    ASSERT_LT(charged, int32_t(shaders.size()));
    {
        ConsoleCapture console;
        const uint64_t parses = Parses();
        Load(shaders);
        EXPECT_EQ(Parses() - parses, uint64_t(charged)); // the vertex program of each, then no more
        for (int32_t id = 0; id < int32_t(shaders.size()); ++id) {
            ASSERT_NE(Shader_Data(id), nullptr) << id;
            EXPECT_EQ(Shader_Data(id)->error, id < charged ? stopped : timeSpent) << id;
            EXPECT_EQ(IsCompiled(id), 0.0) << id;
        }
        EXPECT_NE(console.debug.text.find("Error in vertex shader \"sh_0\":\n\n " + stopped), std::string::npos)
            << console.debug.text;
    }
    // A child the machine did not run says nothing of its program: run, they all compile.
    gfx::HLSL_SetSlowing({});
    Load(shaders);
    for (int32_t id = 0; id < int32_t(shaders.size()); ++id)
        EXPECT_EQ(IsCompiled(id), 1.0) << id << ": " << Shader_Data(id)->error;
}

TEST_F(ShaderBoundsTest, AChildIsHeldToItsCpuTimeWhenTheRunnerDoesNotLookInTime) {
    // The vertex program is kept before the budget starts, so that only the pixel program counts.
    Load({gamefile::ShaderDef::Hlsl("sh_warm", src::kPassVertex, src::kPassPixel)});
    // The runner looks at the child long after its CPU time is spent (as a runner stopped would);
    // the kernel ends the child a second after the second its time ends in, and kills it by the
    // end of the second after that.
    gfx::HLSL_SetSlowing({.lookMilliseconds = 4 * gfx::kHLSLStageMilliseconds});
    const int64_t cpu = gfx::HLSL_TranslatorCounts().childCpuMicroseconds;
    const uint64_t parses = Parses();
    {
        const gfx::HLSLTranslationBudget shortTime(500);
        Load({gamefile::ShaderDef::Hlsl("sh_slow", src::kPassVertex,
                                        src::HostilePixel(src::HostileShape::StructDoubling, Mark())),
              gamefile::ShaderDef::Hlsl("sh_after", src::kPassVertex, Marked(src::kTintPixel))});
    }
    EXPECT_EQ(Parses() - parses, 1u);
    const int64_t used = gfx::HLSL_TranslatorCounts().childCpuMicroseconds - cpu;
    EXPECT_GE(used, 500 * 1000);
    EXPECT_LE(used, 3 * 1000 * 1000);
    for (int32_t id : {0, 1}) {
        ASSERT_NE(Shader_Data(id), nullptr) << id;
        EXPECT_EQ(Shader_Data(id)->error, "the game's shaders have used the time their translation may take") << id;
        EXPECT_EQ(IsCompiled(id), 0.0) << id;
    }
}

TEST_F(ShaderBoundsTest, AChildIsHeldToItsMemoryWhenTheRunnerDoesNotLookInTime) {
    Load({gamefile::ShaderDef::Hlsl("sh_warm", src::kPassVertex, src::kPassPixel)});
    // The runner looks at the child only after it has run into the kernel's bound on its data
    // (where the sanitizers' allocator would report for longer than the wall-clock bound); the
    // program is refused for its memory at that look, not for the wall clock.
    gfx::HLSL_SetSlowing({.lookMilliseconds = gfx::kHLSLStageMilliseconds});
    ConsoleCapture console;
    Load({gamefile::ShaderDef::Hlsl("sh_macros", src::kPassVertex,
                                    src::HostilePixel(src::HostileShape::MacroDoubling, Mark()))});
    ASSERT_NE(Shader_Data(0), nullptr);
    EXPECT_EQ(Shader_Data(0)->error, "the HLSL compiler needed more than " + std::to_string(gfx::kHLSLStageMegabytes) +
                                         " MB for this program");
    EXPECT_EQ(IsCompiled(0), 0.0);
}

// --- memory past the bound between two looks --------------------------------------------------------

// A thread inside the dynamic loader's lock for as long as it lives (as one loading a library
// holds it): a copy of this process forked meanwhile would start with the lock held by a thread it
// does not have, and wait for good on anything that lists the loaded objects, as a sanitizer
// report does; a child that starts a program of its own at once has a lock of its own.
class LoaderLockHolder {
public:
    LoaderLockHolder()
        : m_thread([this] {
              dl_iterate_phdr(
                  [](dl_phdr_info*, size_t, void* self) {
                      static_cast<LoaderLockHolder*>(self)->Hold();
                      return 1;
                  },
                  this);
          }) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_holding = m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_inside; });
    }
    ~LoaderLockHolder() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    bool Holding() const { return m_holding; }

private:
    // Called inside the lock; waits there until the holder goes, 60 s at most.
    void Hold() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_inside = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_done; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inside = false, m_done = false, m_holding = false;
    std::thread m_thread;
};

// Each child takes memory in one allocation as it starts, before the runner's first look: past
// the kernel's bound on its data (the allocation fails), or within that and past its own bound
// (written, and then the child translates and answers); with the runner looking as it does, or
// only after the child has ended; and with another thread holding the loader's lock as the child
// is forked. Each way the program, which compiles without it, is refused for its memory.
TEST_F(ShaderBoundsTest, AChildWhoseMemoryJumpsPastItsBoundBeforeALookIsRefusedForItsMemory) {
    Load({gamefile::ShaderDef::Hlsl("sh_warm", src::kPassVertex, src::kPassPixel)});
    constexpr int32_t bound = gfx::kHLSLStageMegabytes, late = gfx::kHLSLStageMilliseconds;
    const struct {
        int32_t megabytes;
        int32_t lookMilliseconds;
        bool loaderLockHeld;
    } cases[] = {
        {3 * bound, 0, false},         {3 * bound, late, false},         {3 * bound, 0, true},
        {bound + bound / 2, 0, false}, {bound + bound / 2, late, false}, {bound + bound / 2, late, true},
    };
    const std::string memory =
        "the HLSL compiler needed more than " + std::to_string(gfx::kHLSLStageMegabytes) + " MB for this program";
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.megabytes) + " MB, look " + std::to_string(c.lookMilliseconds) +
                                  " ms" + (c.loaderLockHeld ? ", loader's lock held" : "");
        const std::string pixel = Marked(src::kTintPixel);
        const uint64_t parses = Parses(), refusals = Refusals();
        {
            std::optional<LoaderLockHolder> holder;
            if (c.loaderLockHeld) {
                ASSERT_TRUE(holder.emplace().Holding()) << label;
            }
            gfx::HLSL_SetSlowing({.childrenAllocateMegabytes = c.megabytes, .lookMilliseconds = c.lookMilliseconds});
            Load({gamefile::ShaderDef::Hlsl("sh_taker", src::kPassVertex, pixel)});
            gfx::HLSL_SetSlowing({});
        }
        EXPECT_EQ(Parses() - parses, 1u) << label;
        EXPECT_EQ(Refusals() - refusals, 1u) << label;
        ASSERT_NE(Shader_Data(0), nullptr) << label;
        EXPECT_EQ(Shader_Data(0)->error, memory) << label;
        EXPECT_EQ(IsCompiled(0), 0.0) << label;
        // The same program compiles in a child that takes no more than it needs.
        Load({gamefile::ShaderDef::Hlsl("sh_taker", src::kPassVertex, pixel + "// again\n")});
        EXPECT_EQ(IsCompiled(0), 1.0) << label << ": " << Shader_Data(0)->error;
    }
}

// --- not run, or blocked ------------------------------------------------------------------------------

// With the runner's bounds shortened: a child stopped is not run, and the wall clock ends it; a
// child asleep is blocked, which the wall clock does not end however long it sleeps, and which
// ends it only past a bound of its own. Neither refusal says anything of the program: the next
// load compiles it.
TEST_F(ShaderBoundsTest, TheWallClockEndsAChildThatIsNotRunAndNotOneThatIsBlocked) {
    Load({gamefile::ShaderDef::Hlsl("sh_warm", src::kPassVertex, src::kPassPixel)});
    const std::string notRun = "the HLSL compiler took more than 300 ms of wall time on this program";
    const std::string blocked = "the HLSL compiler was blocked for more than 300 ms on this program";
    const struct {
        const char* what;
        gfx::HLSLSlowing slowing;
        std::string error; // empty: it compiles
    } cases[] = {
        {"stopped", {.childrenStop = true, .notRunBoundMilliseconds = 300}, notRun},
        {"asleep past the wall clock's bound", {.childrenSleepMilliseconds = 600, .notRunBoundMilliseconds = 300}, ""},
        {"asleep for good", {.childrenSleepMilliseconds = 60000, .blockedBoundMilliseconds = 300}, blocked},
    };
    for (const auto& c : cases) {
        const std::vector<gamefile::ShaderDef> shaders = {
            gamefile::ShaderDef::Hlsl("sh_slowed", src::kPassVertex, Marked(src::kTintPixel))};
        const uint64_t parses = Parses();
        gfx::HLSL_SetSlowing(c.slowing);
        Load(shaders);
        gfx::HLSL_SetSlowing({});
        EXPECT_EQ(Parses() - parses, 1u) << c.what;
        ASSERT_NE(Shader_Data(0), nullptr) << c.what;
        EXPECT_EQ(Shader_Data(0)->error, c.error) << c.what;
        EXPECT_EQ(IsCompiled(0), c.error.empty() ? 1.0 : 0.0) << c.what;
        Load(shaders);
        EXPECT_EQ(IsCompiled(0), 1.0) << c.what << ": " << Shader_Data(0)->error;
    }
}

// --- the child's answer -----------------------------------------------------------------------------

TEST_F(ShaderBoundsTest, AChildsAnswerIsTheTranslationThisProcessMakes) {
    const char* kShapesPixel = R"(
sampler2D vt_BaseTexture;
sampler2D second;
float4x4 transform;
row_major float3x4 rows;
float4 colours[3];
int count;
bool flag;
struct PixelInput { float4 colour : COLOR0; float2 uv : TEXCOORD0; };
float4 main(PixelInput input) : COLOR0 {
    float4 c = tex2D(vt_BaseTexture, input.uv) * tex2D(second, input.uv);
    c = mul(transform, c) + float4(mul(rows, c), 0) + colours[count];
    return flag ? c : input.colour;
}
)";
    const struct {
        gfx::ShaderStage stage;
        const char* program;
        bool translates;
    } cases[] = {
        {gfx::ShaderStage::Vertex, src::kPassVertex, true},  {gfx::ShaderStage::Vertex, src::kRegistersVertex, true},
        {gfx::ShaderStage::Pixel, src::kTintPixel, true},    {gfx::ShaderStage::Pixel, kShapesPixel, true},
        {gfx::ShaderStage::Pixel, src::kBrokenPixel, false},
    };
    gfx::HLSL_TranslatorAcquire();
    for (const auto& c : cases) {
        const std::string program = Marked(c.program);
        gfx::HLSLStageResult here, apart;
        const bool madeHere = gfx::HLSL_TranslateStage(c.stage, program, &here);
        EXPECT_EQ(madeHere, c.translates) << c.program << here.messages;
        const uint64_t parses = Parses();
        const bool madeApart = gfx::HLSL_TranslateStageApart(c.stage, program, &apart);
        EXPECT_EQ(Parses() - parses, 1u) << c.program;
        EXPECT_EQ(madeApart, madeHere) << c.program;
        EXPECT_EQ(apart.messages, here.messages) << c.program;
        EXPECT_EQ(apart.glsl, here.glsl) << c.program;
        ASSERT_EQ(apart.constants.size(), here.constants.size()) << c.program;
        ASSERT_EQ(apart.uniforms.size(), here.uniforms.size()) << c.program;
        for (size_t i = 0; i < here.constants.size(); ++i) {
            const gfx::ShaderConstant &a = apart.constants[i], &h = here.constants[i];
            EXPECT_EQ(a.name, h.name);
            EXPECT_EQ(a.stage, h.stage) << h.name;
            EXPECT_EQ(a.set, h.set) << h.name;
            EXPECT_EQ(a.registerIndex, h.registerIndex) << h.name;
            EXPECT_EQ(a.registerCount, h.registerCount) << h.name;
            EXPECT_EQ(a.constantClass, h.constantClass) << h.name;
            EXPECT_EQ(a.type, h.type) << h.name;
            EXPECT_EQ(a.bytes, h.bytes) << h.name;
            EXPECT_EQ(a.columns, h.columns) << h.name;
            EXPECT_EQ(a.rows, h.rows) << h.name;
            EXPECT_EQ(a.elements, h.elements) << h.name;
            const gfx::TranslatedUniform &au = apart.uniforms[i], &hu = here.uniforms[i];
            EXPECT_EQ(au.glslName, hu.glslName) << h.name;
            EXPECT_EQ(au.isArray, hu.isArray) << h.name;
            EXPECT_EQ(au.kind, hu.kind) << h.name;
            EXPECT_EQ(au.glslColumns, hu.glslColumns) << h.name;
            EXPECT_EQ(au.glslRows, hu.glslRows) << h.name;
        }
    }
    gfx::HLSL_TranslatorRelease();
}

// The child starts a program of its own at once: a thread of this process holding the allocator's
// or the dynamic loader's lock at the fork (one allocating and opening a library in a tight loop
// here) holds up none of the children, and each answers what this process makes.
TEST_F(ShaderBoundsTest, ChildrenStartedWhileAnotherThreadHoldsTheAllocatorAnswerEveryTime) {
    static char* volatile kept = nullptr;
    std::atomic<bool> done{false};
    std::atomic<uint64_t> rounds{0};
    std::thread busy([&] {
        for (size_t size = 1; !done.load(std::memory_order_relaxed); size = size % 8192 + 97) {
            kept = new char[size];
            delete[] kept;
            if (void* library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD)) dlclose(library);
            rounds.fetch_add(1, std::memory_order_relaxed);
        }
    });
    gfx::HLSL_TranslatorAcquire();
    const uint64_t refusals = Refusals();
    for (int i = 0; i < 20; ++i) {
        const bool vertex = i % 2 == 0;
        const gfx::ShaderStage stage = vertex ? gfx::ShaderStage::Vertex : gfx::ShaderStage::Pixel;
        const std::string program = Marked(vertex ? src::kRegistersVertex : src::kTintPixel);
        gfx::HLSLStageResult here, apart;
        ASSERT_TRUE(gfx::HLSL_TranslateStage(stage, program, &here)) << here.messages;
        EXPECT_TRUE(gfx::HLSL_TranslateStageApart(stage, program, &apart)) << i << ": " << apart.messages;
        EXPECT_EQ(apart.glsl, here.glsl) << i;
        EXPECT_EQ(apart.constants.size(), here.constants.size()) << i;
    }
    EXPECT_EQ(Refusals(), refusals);
    gfx::HLSL_TranslatorRelease();
    done = true;
    busy.join();
    EXPECT_GT(rounds.load(), 20u);
}

} // namespace
