// HLSL programs of the old device turned into GLSL 3.30: each stage goes through glslang's HLSL
// front end (entry point "main", DX9 semantics and samplers) to SPIR-V, and SPIRV-Cross writes
// it out as GLSL. On the way the translation
// - numbers the constants as the old device did (Device_Shader.h) and records, for each, the
//   GLSL uniform that holds it, so that register uploads reach that member and no other;
// - binds the vertex inputs by semantic to the device's attribute locations
//   (HLSL_AttributeLocation), and names the vertex outputs and pixel inputs by semantic, so that
//   the two stages meet as they did on the old device;
// - wraps the vertex program's entry in the device's fix-ups (the pixel-centre offset, the y flip
//   into texture targets and the depth range) and the pixel program's in the alpha test.
// It calls no GL, so any device can reflect with it. A refusal of either library comes back as
// the failing stage and its messages.
//
// The programs come from the game file, and a small one can lead glslang's front end to fault or
// to grow without end (macros that each name the one before twice, thirty deep). So each stage is
// translated in a child process of its own, within bounds: the child may add kHLSLStageMegabytes
// to the pages it starts with and use kHLSLStageMilliseconds of CPU time, and a program over a
// bound, or one the compiler faults on, is refused with the reason as its messages. A program
// refused so is never parsed again in the run. The translations of one load share a budget
// (HLSLTranslationBudget) of CPU time and of translated text, so that a game file full of such
// programs still loads in bounded time and memory. Time is counted as CPU time, not on the wall
// clock, so that how busy the machine is does not decide which of a game's programs compile.
#pragma once

#include "gfx/device/Device_Shader.h"
#include "gfx/device/Device_Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace gfx {

// The kind of value a GLSL uniform holds.
enum class GLSLValueKind : uint8_t {
    Float,
    Int,
    Uint,
    Bool,
    Sampler,
    Unsupported, // structures and arrays of arrays: numbered, never uploaded
};

// Where one constant lives in the GLSL program.
struct TranslatedUniform {
    std::string glslName; // "vt_VertexGlobals.c3"; for an array the name of element 0 is glslName + "[0]"
    bool isArray = false;
    GLSLValueKind kind = GLSLValueKind::Float;
    int32_t glslColumns = 1; // the GLSL type's columns (1 for scalars and vectors)
    int32_t glslRows = 1;    // components of a vector, rows of a GLSL matrix
};

struct HLSLTranslation {
    bool ok = false;
    ShaderFailure failure;
    std::string vertexGLSL;
    std::string pixelGLSL;
    std::vector<ShaderConstant> constants;   // vertex program's first, then pixel program's
    std::vector<TranslatedUniform> uniforms; // one per constant, in the same order
};

// Names of the uniforms the wrappers read: vec4 (pixel offset x and y, flip of y, unused), and
// the alpha test (function as the device's compare numbers, reference 0..255).
constexpr const char* kGLSLFixupUniform = "vt_Fixup";
constexpr const char* kGLSLAlphaFunctionUniform = "vt_AlphaFunction";
constexpr const char* kGLSLAlphaReferenceUniform = "vt_AlphaReference";

// Translates both stages; false with `out->failure` filled when either is refused.
bool HLSL_Translate(std::string_view vertexSource, std::string_view pixelSource, HLSLTranslation* out);

// The attribute location of a vertex input usage, or -1 for one no program can read.
int32_t HLSL_AttributeLocation(VertexUsage usage, int32_t usageIndex);

// The bounds of one stage's translation: what its child process may add to the memory it starts
// with (the runner's pages, shared), the CPU time (user and system) it may use, and how long the
// translated GLSL of a stage may be (the programs of the old device's shader models translate to
// a few KB). The longest valid programs the tests know (512 statements, 45 KB of GLSL) take under
// a tenth of a second of CPU time in the sanitizer build, and half that in an optimised one.
constexpr int32_t kHLSLStageMegabytes = 64;
constexpr int32_t kHLSLStageMilliseconds = 2000;
constexpr int32_t kHLSLStageTextBytes = 64 << 10;
// A child that has not answered after kHLSLStageWallMilliseconds on the wall clock, and has had
// less than a kHLSLStageWallPerCpu-th of that time in CPU time, is stopped too: it is not being
// run (stopped, or the machine too busy to run it), and the load must end; a child waiting on
// the disk (the machine swapping) is blocked, which has a bound of its own. Five times the CPU
// bound, so that a busy machine does not reach it: a valid program (a tenth of a second or so)
// would have to get less than a hundredth of a core for that long; and a child that gets a
// twentieth of a core or more is held to its CPU time alone, which it reaches within twenty times
// the bound on the wall.
constexpr int32_t kHLSLStageWallMilliseconds = 5 * kHLSLStageMilliseconds;
constexpr int32_t kHLSLStageWallPerCpu = 20;
// The budget of one load: the CPU time its translations may use together (the children's, and
// the runner's own in starting them and reading their answers), and the translated GLSL its
// programs may come to. A child stopped by the wall-clock bound counts as a whole stage's CPU
// time, so that a machine that runs no child ends the load after a few of them. The OpenGL driver
// keeps about a third of a MB per KB of GLSL it has compiled, so the text budget bounds what the
// programs of a load cost the runner (a typical game's shader translates to 2 or 3 KB).
constexpr int32_t kHLSLLoadMilliseconds = 6000;
constexpr int64_t kHLSLLoadTextBytes = int64_t(384) << 10;

// While a budget lives, the translations share it: a translation asked for after its time is
// spent, or after a program that would have taken the text past it, is refused without being
// made. A budget made while another lives keeps the less time and the smaller text budget of the
// two, and what it uses is taken from the one before it too. A budget holds glslang's tables
// (HLSL_TranslatorAcquire) while it lives; each child, a program of its own, builds the tables of
// its stage in its own CPU time, which is part of the load's.
class HLSLTranslationBudget {
public:
    explicit HLSLTranslationBudget(int32_t milliseconds = kHLSLLoadMilliseconds,
                                   int64_t textBytes = kHLSLLoadTextBytes);
    ~HLSLTranslationBudget();
    HLSLTranslationBudget(const HLSLTranslationBudget&) = delete;
    HLSLTranslationBudget& operator=(const HLSLTranslationBudget&) = delete;

private:
    int64_t m_savedCpu;
    int64_t m_savedText;
    int64_t m_grantedCpu;
    int64_t m_grantedText;
};

// What the translator has done in this process, for tests and measurements.
struct HLSLTranslatorCounts {
    uint64_t parses = 0;   // stages parsed (a child process each)
    uint64_t refusals = 0; // of those, the ones refused for a bound or a fault
    // The largest resident size the kernel accounts a child, which starts from this process's
    // own at the fork.
    int64_t peakChildKilobytes = 0;
    // The CPU time (user and system) the children have used, all of them and the most of one, in
    // microseconds.
    int64_t childCpuMicroseconds = 0;
    int64_t largestChildCpuMicroseconds = 0;
};
const HLSLTranslatorCounts& HLSL_TranslatorCounts();

// glslang's process-wide tables: kept while at least one holder (a device) wants them, so that
// each translation does not build them again. A translation without a holder takes them for its
// own duration.
void HLSL_TranslatorAcquire();
void HLSL_TranslatorRelease();

} // namespace gfx
