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
// the failing stage and its messages. glslang parses each program in a child process of its own,
// so that a program it faults on is refused ("the HLSL compiler stopped on this program") instead
// of ending the runner.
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
    std::string glslName;  // "vt_VertexGlobals.c3"; for an array the name of element 0 is glslName + "[0]"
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
    std::vector<ShaderConstant> constants;  // vertex program's first, then pixel program's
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

// glslang's process-wide tables: kept while at least one holder (a device) wants them, so that
// each translation does not build them again. A translation without a holder takes them for its
// own duration.
void HLSL_TranslatorAcquire();
void HLSL_TranslatorRelease();

} // namespace gfx
