/*
 * Turns one HLSL stage into GLSL in four steps: glslang compiles it to SPIR-V, the constants and
 * samplers are reflected and renamed, the inputs and outputs are renamed by semantic, and the
 * printed GLSL gets a new main() that calls the translated one. Renaming comes before printing,
 * because the printed text takes its names from the compiler's state. A step that fails leaves its
 * reason in the stage result and ends the stage. The two-stage entry point runs vertex then pixel,
 * joins their constants into one list and charges the text to the load's budget. A count of
 * holders decides when glslang's process-wide tables are built and dropped.
 */
#include "gfx/device/gl/GL_ShaderTranslate.h"
#include "gfx/device/gl/GL_ShaderTranslate_Apart.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace gfx {

namespace {

// Acquires not yet released. Going from 0 to 1 initialises glslang, and going from 1 to 0
// finalises it.
int g_TranslatorHolders = 0;

// The translator's hold on glslang for one translation.
class TranslatorScope {
public:
    TranslatorScope() { HLSL_TranslatorAcquire(); }
    ~TranslatorScope() { HLSL_TranslatorRelease(); }
    // A copy would release a hold it never acquired, and the tables could go while another holder
    // still needs them.
    TranslatorScope(const TranslatorScope&) = delete;
    TranslatorScope& operator=(const TranslatorScope&) = delete;
};

// Attribute locations of the vertex usages; the first four are the fixed-function pipeline's own.
struct AttributeSlot {
    VertexUsage usage;
    int32_t firstIndex;
    int32_t count;
    int32_t firstLocation;
};
// The entries fill locations 0 to 15 without overlap. Texture coordinates take two entries because
// index 0 sits at 3 among the first four, while indices 1 to 7 run from 4 to 10. A new entry must
// not reuse a location, or two inputs of one program could land on the same attribute.
const AttributeSlot kAttributeSlots[] = {
    {VertexUsage::Position, 0, 1, 0},
    {VertexUsage::Normal, 0, 1, 1},
    {VertexUsage::Colour, 0, 1, 2},
    {VertexUsage::TextureCoordinate, 0, 1, 3},
    {VertexUsage::TextureCoordinate, 1, 7, 4},
    {VertexUsage::Colour, 1, 1, 11},
    {VertexUsage::BlendWeight, 0, 1, 12},
    {VertexUsage::BlendIndices, 0, 1, 13},
    {VertexUsage::Tangent, 0, 1, 14},
    {VertexUsage::Binormal, 0, 1, 15},
};

struct SemanticUsage {
    const char* name;
    VertexUsage usage;
};
// Names are in upper case and without "SV_", the form ParseSemantic produces; a name missing here
// makes LocationOf return -1.
const SemanticUsage kSemanticUsages[] = {
    {"POSITION", VertexUsage::Position},
    {"NORMAL", VertexUsage::Normal},
    {"COLOR", VertexUsage::Colour},
    {"TEXCOORD", VertexUsage::TextureCoordinate},
    {"BLENDWEIGHT", VertexUsage::BlendWeight},
    {"BLENDINDICES", VertexUsage::BlendIndices},
    {"TANGENT", VertexUsage::Tangent},
    {"BINORMAL", VertexUsage::Binormal},
};

// A semantic split into its name and index: "TEXCOORD2" is ("TEXCOORD", 2), "COLOR" is ("COLOR", 0).
struct Semantic {
    std::string name;
    int32_t index = 0;
    // The index is written even when it is 0, so "COLOR" in one stage and "COLOR0" in the other
    // both become "COLOR0" and meet.
    std::string Text() const { return name + std::to_string(index); }
};

// Null text counts as empty and gives an empty name, which PlainIdentifier then refuses.
// "sv_target1" becomes ("TARGET", 1): upper case first, then the trailing digits are cut off, then
// the prefix.
Semantic ParseSemantic(const char* text) {
    Semantic semantic;
    std::string upper;
    for (const char* c = text ? text : ""; *c; ++c) upper += char(std::toupper(static_cast<unsigned char>(*c)));
    // Walks back from the end to where the trailing digits begin; with no digits it stays at the
    // end and the index remains 0.
    size_t digits = upper.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1]))) --digits;
    // Three or more digits stay part of the name with index 0, which also keeps std::stoi below
    // within two digits, so it cannot throw for range.
    if (upper.size() - digits > 2) digits = upper.size(); // no semantic index has three digits
    semantic.name = upper.substr(0, digits);
    if (semantic.name.compare(0, 3, "SV_") == 0) semantic.name.erase(0, 3);
    // Reads from `upper`, not from the name, so erasing the prefix above does not shift the
    // position of the digits.
    if (digits < upper.size()) semantic.index = std::stoi(upper.substr(digits));
    return semantic;
}

// GLSL identifiers are letters, digits and underscores; a semantic made of anything else is
// refused before it reaches a name.
bool PlainIdentifier(const std::string& text) {
    // An input or output without a semantic arrives here as an empty string, so this test is what
    // detects it.
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Gives -1 both for an unknown name and for a known name whose index has no slot, such as
// "NORMAL1".
int32_t LocationOf(const Semantic& semantic) {
    for (const SemanticUsage& entry : kSemanticUsages)
        if (semantic.name == entry.name) return HLSL_AttributeLocation(entry.usage, semantic.index);
    return -1;
}

// Returns false so that a caller can record the reason and leave in one statement. It replaces
// earlier messages but leaves constants already added in place, so a refused result must not be
// read as a complete one.
bool Fail(HLSLStageResult* result, std::string messages) {
    result->messages = std::move(messages);
    return false;
}

// HLSL to SPIR-V through glslang.
bool CompileToSpirv(EShLanguage language, std::string_view source, std::vector<uint32_t>* spirv,
                    HLSLStageResult* result) {
    auto shader = std::make_unique<glslang::TShader>(language);
    // A string_view need not end in a null, so the length goes along with the pointer. glslang
    // keeps both addresses rather than a copy, so these locals must live until parse() is done.
    const char* text = source.data();
    const int length = int(source.size());
    shader->setStringsWithLengths(&text, &length, 1);
    shader->setEntryPoint("main");
    shader->setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, 100);
    shader->setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Makes glslang write the HLSL semantics into the SPIR-V as decorations. SemanticOf reads
    // them, and without them BindInterface would refuse the inputs as having no semantic.
    shader->setEnvTargetHlslFunctionality1();
    shader->setHlslIoMapping(true);
    // Gives a binding to samplers the source puts in no register; ReflectConstants later reads
    // that binding as the sampler's register. The locations assigned by the next call are replaced
    // or dropped in BindInterface.
    shader->setAutoMapBindings(true);
    shader->setAutoMapLocations(true);
    const auto messages = EShMessages(EShMsgReadHlsl | EShMsgSpvRules | EShMsgHlslDX9Compatible);
    if (!shader->parse(GetDefaultResources(), 100, false, messages))
        return Fail(result, std::string(shader->getInfoLog()) + shader->getInfoDebugLog());
    // Declared after `shader` so that it is destroyed first: a glslang program refers to its
    // shaders and must not outlive them.
    glslang::TProgram program;
    program.addShader(shader.get());
    if (!program.link(messages)) return Fail(result, std::string(program.getInfoLog()) + program.getInfoDebugLog());
    // The automatic bindings and locations asked for above are worked out here, so this has to run
    // before the SPIR-V is generated.
    if (!program.mapIO())
        return Fail(result,
                    std::string(program.getInfoLog()) + "the program's inputs and resources could not be mapped");
    glslang::TIntermediate* intermediate = program.getIntermediate(language);
    if (!intermediate) return Fail(result, "the program has no code for this stage");
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    options.validate = false;
    glslang::GlslangToSpv(*intermediate, *spirv, &logger, &options);
    // GlslangToSpv returns nothing, so an empty word list is the sign of failure and the logger
    // holds the reason.
    if (spirv->empty()) return Fail(result, logger.getAllMessages());
    return true;
}

// The SPIRV-Cross side of one stage: owns the context and reports its last error.
class CrossCompiler {
public:
    // A constructor cannot report failure here, so a null context stands for it: Open then returns
    // false and Error falls back to its fixed text.
    CrossCompiler() {
        if (spvc_context_create(&m_context) != SPVC_SUCCESS) m_context = nullptr;
    }
    // Destroying the context frees everything made from it: the compiler, the resource lists and
    // the GLSL text. Whatever must outlast this object has to be copied out first.
    ~CrossCompiler() {
        if (m_context) spvc_context_destroy(m_context);
    }
    CrossCompiler(const CrossCompiler&) = delete;
    CrossCompiler& operator=(const CrossCompiler&) = delete;

    // Must succeed before Compiler, Resources or SemanticOf is used, since it sets the handles
    // they work on.
    bool Open(const std::vector<uint32_t>& spirv) {
        if (!m_context) return false;
        spvc_parsed_ir ir = nullptr;
        if (spvc_context_parse_spirv(m_context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS) return false;
        // The compiler takes over the parsed IR, so `ir` is not to be used after this call.
        if (spvc_context_create_compiler(m_context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                         &m_compiler) != SPVC_SUCCESS)
            return false;
        spvc_compiler_options options = nullptr;
        if (spvc_compiler_create_compiler_options(m_compiler, &options) != SPVC_SUCCESS) return false;
        spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
        // GLSL 3.30 has no binding layout of its own, so the text carries no sampler units; a
        // sampler's register travels in its ShaderConstant instead.
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
        // Writes each constant block as a plain uniform of a struct type. That is why
        // DescribeMember can name a member "block.member" and have it found as an ordinary
        // uniform.
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_EMIT_UNIFORM_BUFFER_AS_PLAIN_UNIFORMS,
                                       SPVC_TRUE);
        if (spvc_compiler_install_compiler_options(m_compiler, options) != SPVC_SUCCESS) return false;
        return spvc_compiler_create_shader_resources(m_compiler, &m_resources) == SPVC_SUCCESS;
    }
    std::string Error() const {
        const char* text = m_context ? spvc_context_get_last_error_string(m_context) : nullptr;
        return text && *text ? text : "SPIRV-Cross could not translate the program";
    }
    spvc_compiler Compiler() const { return m_compiler; }
    // Copies the list out of the context's memory, though the name pointers inside still belong to
    // the context. A failed query looks the same as a stage with no such resources.
    std::vector<spvc_reflected_resource> Resources(spvc_resource_type type) const {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        if (spvc_resources_get_resource_list_for_type(m_resources, type, &list, &count) != SPVC_SUCCESS || !list)
            return {};
        return std::vector<spvc_reflected_resource>(list, list + count);
    }
    // An undecorated variable gives an empty string, which BindInterface turns into a refusal.
    std::string SemanticOf(spvc_variable_id id) const {
        const char* text = spvc_compiler_get_decoration_string(m_compiler, id, SpvDecorationUserSemantic);
        return text ? text : "";
    }

private:
    spvc_context m_context = nullptr;
    spvc_compiler m_compiler = nullptr;
    spvc_resources m_resources = nullptr;
};

const char* StageWord(ShaderStage stage) {
    return stage == ShaderStage::Vertex ? "Vertex" : "Pixel";
}

// One member of a uniform block: its place in the register file and its GLSL form.
bool DescribeMember(CrossCompiler& cross, spvc_type block, spvc_type_id blockId, unsigned index, ShaderStage stage,
                    const std::string& blockName, int32_t* nextRegister, HLSLStageResult* result) {
    // Reads the member's shape from its SPIR-V type, works out how many registers one element
    // takes, and places it at *nextRegister, which then moves past it. Members therefore get
    // registers in declaration order, without gaps.
    spvc_compiler compiler = cross.Compiler();
    const spvc_type_id memberId = spvc_type_get_member_type(block, index);
    spvc_type member = spvc_compiler_get_type_handle(compiler, memberId);
    const char* hlslName = spvc_compiler_get_member_name(compiler, blockId, index);
    ShaderConstant constant;
    // The HLSL name is copied before the member is renamed below, because the pointer refers to
    // the compiler's own string for that name.
    constant.name = hlslName ? hlslName : "";
    constant.stage = stage;
    TranslatedUniform uniform;
    const std::string glslMember = "c" + std::to_string(index);
    spvc_compiler_set_member_name(compiler, blockId, index, glslMember.c_str());
    uniform.glslName = blockName + "." + glslMember;

    const unsigned dimensions = spvc_type_get_num_array_dimensions(member);
    int32_t elements = 1;
    for (unsigned d = 0; d < dimensions; ++d) {
        const SpvId length = spvc_type_get_array_dimension(member, d);
        // A length of 0 (unsized) or of 65536 and more counts as one element. Otherwise the
        // dimensions multiply: [2][3] gives 6.
        elements *= int32_t(length > 0 && length < 65536 ? length : 1);
    }
    // Arrays of arrays are not marked as arrays here; they become Unsupported further down.
    uniform.isArray = dimensions == 1;
    constant.elements = elements;
    size_t declared = 0;
    spvc_compiler_get_declared_struct_member_size(compiler, block, index, &declared);
    constant.bytes = int32_t(declared);

    const spvc_basetype base = spvc_type_get_basetype(member);
    const int32_t vectorSize = int32_t(spvc_type_get_vector_size(member));
    const int32_t glslColumns = int32_t(spvc_type_get_columns(member));
    int32_t registersPerElement = 1;
    switch (base) {
    case SPVC_BASETYPE_FP32:
        uniform.kind = GLSLValueKind::Float;
        constant.type = ShaderConstantType::Float;
        constant.set = ShaderRegisterSet::Float;
        break;
    case SPVC_BASETYPE_INT32:
        uniform.kind = GLSLValueKind::Int;
        constant.type = ShaderConstantType::Int;
        constant.set = ShaderRegisterSet::Integer;
        break;
    case SPVC_BASETYPE_UINT32:
        // HLSL booleans reach the block as unsigned integers.
        uniform.kind = GLSLValueKind::Uint;
        constant.type = ShaderConstantType::Bool;
        constant.set = ShaderRegisterSet::Boolean;
        break;
    case SPVC_BASETYPE_BOOLEAN:
        uniform.kind = GLSLValueKind::Bool;
        constant.type = ShaderConstantType::Bool;
        constant.set = ShaderRegisterSet::Boolean;
        break;
    default:
        uniform.kind = GLSLValueKind::Unsupported;
        constant.type = ShaderConstantType::Void;
        constant.constantClass = ShaderConstantClass::Struct;
        // Bytes per element rounded up to whole 16-byte registers, and at least one. A struct of
        // 40 bytes takes (40 + 15) / 16 = 3; an array of two with 96 bytes in all has 48 per
        // element, again 3.
        registersPerElement = std::max(1, int32_t((declared / size_t(std::max(elements, 1)) + 15) / 16));
        break;
    }
    if (dimensions > 1) uniform.kind = GLSLValueKind::Unsupported;
    // The second half of the test lets float and int arrays of arrays through although they are
    // never uploaded. They still need their true shape so that later constants keep the right
    // registers: a float4x4 [2][3] takes 6 * 4 = 24.
    if (uniform.kind != GLSLValueKind::Unsupported || base == SPVC_BASETYPE_FP32 || base == SPVC_BASETYPE_INT32) {
        uniform.glslColumns = glslColumns;
        uniform.glslRows = vectorSize;
        if (glslColumns > 1) {
            // glslang keeps HLSL's mul(m, v) by turning the matrix around: the GLSL matrix's
            // columns are the HLSL rows.
            constant.rows = glslColumns;
            constant.columns = vectorSize;
            const bool rowMajorPacking =
                spvc_compiler_has_member_decoration(compiler, blockId, index, SpvDecorationColMajor);
            constant.constantClass =
                rowMajorPacking ? ShaderConstantClass::MatrixRows : ShaderConstantClass::MatrixColumns;
            // One register holds a row or a column, depending on the packing. With 4 GLSL columns
            // of 3 components (HLSL float4x3), a member decorated ColMajor takes 4 registers and
            // any other takes 3. The decoration reads the opposite way to HLSL because the matrix
            // is turned around.
            registersPerElement = rowMajorPacking ? constant.rows : constant.columns;
        } else {
            constant.rows = 1;
            constant.columns = vectorSize;
            constant.constantClass = vectorSize > 1 ? ShaderConstantClass::Vector : ShaderConstantClass::Scalar;
        }
    }
    // Float, integer and boolean constants draw from the same counter, so an index is not reused
    // between the sets within a stage.
    constant.registerIndex = *nextRegister;
    constant.registerCount = registersPerElement * elements;
    *nextRegister += constant.registerCount;
    // Keeps index plus count within kShaderRegisters, the size of the device's register file
    // arrays. A constant ending exactly at the last register is still accepted.
    if (*nextRegister > kShaderRegisters)
        return Fail(result, std::string("the ") + (stage == ShaderStage::Vertex ? "vertex" : "pixel") +
                                " program's constants need more than " + std::to_string(kShaderRegisters) +
                                " registers");
    // Both lists grow together, here and for samplers, because HLSL_Translate pairs them by
    // position.
    result->constants.push_back(std::move(constant));
    result->uniforms.push_back(std::move(uniform));
    return true;
}

bool ReflectConstants(CrossCompiler& cross, ShaderStage stage, HLSLStageResult* result) {
    spvc_compiler compiler = cross.Compiler();
    // Runs on across all the blocks of the stage, so a second block starts where the first one
    // ended.
    int32_t nextRegister = 0;
    int32_t blockNumber = 0;
    for (const spvc_reflected_resource& resource : cross.Resources(SPVC_RESOURCE_TYPE_UNIFORM_BUFFER)) {
        // The stage word keeps the two programs' uniforms apart once they are linked: a uniform of
        // the same name in both stages would be one shared uniform. The third member of the first
        // vertex block ends up as "vt_VertexGlobals0.c2".
        const std::string blockName = std::string("vt_") + StageWord(stage) + "Globals" + std::to_string(blockNumber);
        const std::string typeName = std::string("vt_") + StageWord(stage) + "Block" + std::to_string(blockNumber);
        ++blockNumber;
        spvc_compiler_set_name(compiler, resource.id, blockName.c_str());
        spvc_compiler_set_name(compiler, resource.base_type_id, typeName.c_str());
        spvc_type block = spvc_compiler_get_type_handle(compiler, resource.base_type_id);
        const unsigned members = spvc_type_get_num_member_types(block);
        for (unsigned i = 0; i < members; ++i)
            if (!DescribeMember(cross, block, resource.base_type_id, i, stage, blockName, &nextRegister, result))
                return false;
    }
    // Numbers only the GLSL names, in reflection order. It is independent of the register: a lone
    // sampler bound to register 3 is still named "...Sampler0".
    int32_t samplerNumber = 0;
    for (const spvc_reflected_resource& resource : cross.Resources(SPVC_RESOURCE_TYPE_SAMPLED_IMAGE)) {
        ShaderConstant constant;
        constant.name = resource.name ? resource.name : "";
        constant.stage = stage;
        constant.set = ShaderRegisterSet::Sampler;
        constant.registerIndex = int32_t(spvc_compiler_get_decoration(compiler, resource.id, SpvDecorationBinding));
        constant.registerCount = 1;
        constant.constantClass = ShaderConstantClass::Object;
        spvc_type type = spvc_compiler_get_type_handle(compiler, resource.type_id);
        constant.type = spvc_type_get_image_dimension(type) == SpvDim2D ? ShaderConstantType::Sampler2D
                                                                        : ShaderConstantType::Sampler;
        constant.columns = constant.rows = 1;
        // Checked after the cast to a signed value, so a huge binding that turned negative is
        // refused as well.
        if (constant.registerIndex < 0 || constant.registerIndex >= kShaderSamplers)
            return Fail(result, "sampler " + constant.name + " is bound past the last sampler register");
        TranslatedUniform uniform;
        uniform.glslName = std::string("vt_") + StageWord(stage) + "Sampler" + std::to_string(samplerNumber++);
        uniform.kind = GLSLValueKind::Sampler;
        spvc_compiler_set_name(compiler, resource.id, uniform.glslName.c_str());
        result->constants.push_back(std::move(constant));
        result->uniforms.push_back(std::move(uniform));
    }
    // The loops above make constants only for uniform blocks and combined samplers. A separate
    // texture or sampler state would have no constant through which to reach it, so the stage is
    // refused instead.
    if (!cross.Resources(SPVC_RESOURCE_TYPE_SEPARATE_IMAGE).empty() ||
        !cross.Resources(SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS).empty())
        return Fail(result, "textures and sampler states apart from each other are not supported; use sampler2D");
    return true;
}

// Names the stage's inputs and outputs by semantic so that the two stages and the vertex
// streams meet. `positionOutput` receives the GLSL name the vertex program's position ends in.
bool BindInterface(CrossCompiler& cross, ShaderStage stage, std::string* positionOutput, HLSLStageResult* result) {
    spvc_compiler compiler = cross.Compiler();
    // Holds the full text with the index, so "COLOR" and "COLOR0" count as duplicates. Two such
    // inputs would otherwise share a name, and in the vertex stage a location.
    std::vector<std::string> seen;
    for (const spvc_reflected_resource& input : cross.Resources(SPVC_RESOURCE_TYPE_STAGE_INPUT)) {
        const Semantic semantic = ParseSemantic(cross.SemanticOf(input.id).c_str());
        if (!PlainIdentifier(semantic.name))
            return Fail(result, std::string("input ") + (input.name ? input.name : "") + " has no semantic");
        const std::string text = semantic.Text();
        for (const std::string& other : seen)
            if (other == text) return Fail(result, "two inputs have the semantic " + text);
        seen.push_back(text);
        if (stage == ShaderStage::Vertex) {
            const int32_t location = LocationOf(semantic);
            if (location < 0) return Fail(result, "the vertex input semantic " + text + " is not supported");
            // Overrides the location glslang assigned, so that vertex streams can be set up from
            // usage and index alone, without asking the program.
            spvc_compiler_set_decoration(compiler, input.id, SpvDecorationLocation, unsigned(location));
            spvc_compiler_set_name(compiler, input.id, ("vt_in_" + text).c_str());
        } else {
            // Between the stages the match is by name, so the automatic location is dropped. The
            // "vt_v_" prefix has to stay the same as the one given to vertex outputs below.
            spvc_compiler_unset_decoration(compiler, input.id, SpvDecorationLocation);
            spvc_compiler_set_name(compiler, input.id, ("vt_v_" + text).c_str());
        }
    }
    for (const spvc_reflected_resource& output : cross.Resources(SPVC_RESOURCE_TYPE_STAGE_OUTPUT)) {
        const Semantic semantic = ParseSemantic(cross.SemanticOf(output.id).c_str());
        if (!PlainIdentifier(semantic.name))
            return Fail(result, std::string("output ") + (output.name ? output.name : "") + " has no semantic");
        if (stage == ShaderStage::Vertex) {
            spvc_compiler_unset_decoration(compiler, output.id, SpvDecorationLocation);
            // The position becomes an ordinary output that the wrapper reads back and adjusts
            // before writing gl_Position. A position that is already a built-in is not in this
            // list, and leaves *positionOutput empty.
            if (semantic.name == "POSITION" && semantic.index == 0) {
                *positionOutput = "vt_PositionOut";
                spvc_compiler_set_name(compiler, output.id, positionOutput->c_str());
            } else {
                spvc_compiler_set_name(compiler, output.id, ("vt_v_" + semantic.Text()).c_str());
            }
        } else {
            // "SV_TARGET" arrives as "TARGET", since ParseSemantic strips the prefix.
            if (semantic.name != "COLOR" && semantic.name != "TARGET")
                return Fail(result, "the pixel output semantic " + semantic.Text() + " is not supported");
            spvc_compiler_set_decoration(compiler, output.id, SpvDecorationLocation, unsigned(semantic.index));
            spvc_compiler_set_name(compiler, output.id, ("vt_out_COLOR" + std::to_string(semantic.index)).c_str());
            // The name is handed back for colour 0 alone, as the alpha test looks at that one;
            // further outputs are bound but not tested.
            if (semantic.index == 0) *positionOutput = "vt_out_COLOR0";
        }
    }
    return true;
}

// The offset is multiplied by w because the later division by w takes it out again: 0.01 with w =
// 2 adds 0.02 and moves the point by 0.01. It is added before the flip, so its y part is flipped
// too. Depth goes from 0..w to -w..w: z = 0 gives -w and z = w gives w. The uniform's name must
// match kGLSLFixupUniform.
const char* const kVertexWrapper = R"(
uniform vec4 vt_Fixup;
void main()
{
    vt_HlslMain();
    vec4 vt_clip = POSITION_OUTPUT;
    vt_clip.xy += vt_Fixup.xy * vt_clip.w;
    vt_clip.y *= vt_Fixup.z;
    vt_clip.z = 2.0 * vt_clip.z - vt_clip.w;
    gl_Position = vt_clip;
}
)";

const char* const kPixelWrapper = R"(
uniform int vt_AlphaFunction;
uniform float vt_AlphaReference;
void main()
{
    vt_HlslMain();
    float vt_alpha = floor(COLOUR_OUTPUT.a * 255.0 + 0.5);
    bool vt_pass = true;
    if (vt_AlphaFunction == 1) vt_pass = false;
    else if (vt_AlphaFunction == 2) vt_pass = vt_alpha < vt_AlphaReference;
    else if (vt_AlphaFunction == 3) vt_pass = vt_alpha == vt_AlphaReference;
    else if (vt_AlphaFunction == 4) vt_pass = vt_alpha <= vt_AlphaReference;
    else if (vt_AlphaFunction == 5) vt_pass = vt_alpha > vt_AlphaReference;
    else if (vt_AlphaFunction == 6) vt_pass = vt_alpha != vt_AlphaReference;
    else if (vt_AlphaFunction == 7) vt_pass = vt_alpha >= vt_AlphaReference;
    if (!vt_pass) discard;
}
)";

// The search resumes after the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty, since an empty string is found at every position.
void ReplaceAll(std::string* text, const std::string& what, const std::string& with) {
    for (size_t at = text->find(what); at != std::string::npos; at = text->find(what, at + with.size()))
        text->replace(at, what.size(), with);
}

} // namespace

// Needs glslang initialised in the process that runs it, as it takes no hold itself. `result` is
// filled in as the steps go, and its GLSL is set last, on success.
bool HLSL_TranslateStage(ShaderStage stage, std::string_view source, HLSLStageResult* result) {
    std::vector<uint32_t> spirv;
    const EShLanguage language = stage == ShaderStage::Vertex ? EShLangVertex : EShLangFragment;
    if (!CompileToSpirv(language, source, &spirv, result)) return false;
    CrossCompiler cross;
    if (!cross.Open(spirv)) return Fail(result, cross.Error());
    std::string named; // the vertex program's position, or the pixel program's colour
    if (!ReflectConstants(cross, stage, result)) return false;
    if (!BindInterface(cross, stage, &named, result)) return false;
    const char* glsl = nullptr;
    if (spvc_compiler_compile(cross.Compiler(), &glsl) != SPVC_SUCCESS || !glsl) return Fail(result, cross.Error());
    // Copied because the text belongs to the context inside `cross`.
    std::string text = glsl;
    // The entry point is written last; it becomes a function the wrapper calls.
    const size_t entry = text.rfind("\nvoid main()\n");
    if (entry == std::string::npos) return Fail(result, "the translated program has no entry point");
    // 13 is the length of "\nvoid main()\n", newlines included, and must change together with the
    // searched text.
    text.replace(entry, 13, "\nvoid vt_HlslMain()\n");
    std::string wrapper;
    if (stage == ShaderStage::Vertex) {
        // No output carried POSITION, so the program may write the built-in directly; finding
        // gl_Position in the text settles it. The wrapper then reads gl_Position, adjusts it and
        // writes it back.
        if (named.empty()) {
            if (text.find("gl_Position") == std::string::npos)
                return Fail(result, "the vertex program writes no POSITION");
            named = "gl_Position";
        }
        wrapper = kVertexWrapper;
        ReplaceAll(&wrapper, "POSITION_OUTPUT", named);
    } else if (!named.empty()) {
        wrapper = kPixelWrapper;
        ReplaceAll(&wrapper, "COLOUR_OUTPUT", named);
    } else {
        // Without colour 0 there is no alpha to test, so main() just calls the program and the
        // alpha uniforms do not exist in it.
        wrapper = "\nvoid main()\n{\n    vt_HlslMain();\n}\n";
    }
    result->glsl = text + wrapper;
    return true;
}

void HLSL_TranslatorAcquire() {
    if (g_TranslatorHolders++ == 0) glslang::InitializeProcess();
}

void HLSL_TranslatorRelease() {
    // A release without a matching acquire does nothing, so the count cannot drop below zero.
    if (g_TranslatorHolders > 0 && --g_TranslatorHolders == 0) glslang::FinalizeProcess();
}

// TEXCOORD3 matches the entry starting at index 1: 3 - 1 = 2 is below its count of 7, giving 4 + 3
// - 1 = 6. TEXCOORD8 gives 7, which is not below 7, so the answer is -1. Negative indices fail the
// first comparison.
int32_t HLSL_AttributeLocation(VertexUsage usage, int32_t usageIndex) {
    for (const AttributeSlot& slot : kAttributeSlots)
        if (slot.usage == usage && usageIndex >= slot.firstIndex && usageIndex - slot.firstIndex < slot.count)
            return slot.firstLocation + usageIndex - slot.firstIndex;
    return -1;
}

// The vertex stage goes first, and its refusal ends the call before the pixel program is looked
// at. `out` is reset at the start, so nothing from an earlier translation survives.
bool HLSL_Translate(std::string_view vertexSource, std::string_view pixelSource, HLSLTranslation* out) {
    *out = HLSLTranslation{};
    // One hold spans both stages and is let go on each return path.
    TranslatorScope scope;
    const ShaderStage stages[2] = {ShaderStage::Vertex, ShaderStage::Pixel};
    const std::string_view sources[2] = {vertexSource, pixelSource};
    for (int i = 0; i < 2; ++i) {
        HLSLStageResult result;
        if (!HLSL_TranslateStageApart(stages[i], sources[i], &result)) {
            out->failure.stage = stages[i];
            out->failure.messages = result.messages;
            // When the pixel program is refused, the vertex program's constants are already in
            // these lists and have to go.
            out->constants.clear();
            out->uniforms.clear();
            return false;
        }
        (i == 0 ? out->vertexGLSL : out->pixelGLSL) = std::move(result.glsl);
        for (size_t k = 0; k < result.constants.size(); ++k) {
            out->constants.push_back(std::move(result.constants[k]));
            out->uniforms.push_back(std::move(result.uniforms[k]));
        }
    }
    // The device compiles what comes out here, in this process: a load's programs may come to so
    // much between them only.
    std::string why;
    // Charged once, for both stages together, and only after both were translated. On refusal the
    // whole translation is dropped, and the failure names the pixel stage although the sum covers
    // both.
    if (!HLSL_BudgetTakeText(out->vertexGLSL.size() + out->pixelGLSL.size(), &why)) {
        *out = HLSLTranslation{};
        out->failure = ShaderFailure{ShaderStage::Pixel, why};
        return false;
    }
    out->ok = true;
    return true;
}

} // namespace gfx
