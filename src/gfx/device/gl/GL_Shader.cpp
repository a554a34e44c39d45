/*
 * Turns a pair of HLSL sources into a linked GL program and feeds it from register files. Create
 * translates the sources, compiles and links the GLSL, then records where the constants live in
 * the program. At draw time UploadConstants converts the register words of each recorded constant
 * to the type its uniform needs, and UploadFixups sends the extra values for position and alpha
 * test. Uploads go to the current program, so it must be in use before either is called.
 */
#include "gfx/device/gl/GL_Shader.h"

#include <cstring>
#include <string>

namespace gfx {

namespace {

// Returns the compiled shader, or 0 with the compiler's text in `log`, which must not be null. On
// failure the shader is deleted here, so the caller has nothing to release.
GLuint CompileStage(GLenum kind, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminator and can be 0 when there is no log; at least one
    // byte keeps the buffer a valid string.
    std::string text2(size_t(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, GLsizei(text2.size()), nullptr, text2.data());
    *log = text2.c_str();
    glDeleteShader(shader);
    return 0;
}

// A register's component as a float or an integer, whichever set it was written as.
float AsFloat(const GLShaderRegisterFile& file, int32_t reg, int32_t component) {
    // Registers hold raw 32-bit words, and the set they were last written as decides their
    // meaning. The word 0x3F800000 reads as 1.0 from a float register, while an integer register
    // holding 3 gives 3.0.
    const uint32_t word = file.words[reg][component];
    if (file.sets[reg] == ShaderRegisterSet::Float) {
        float value;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
    return float(int32_t(word));
}

// Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2.
int32_t AsInt(const GLShaderRegisterFile& file, int32_t reg, int32_t component) {
    const uint32_t word = file.words[reg][component];
    if (file.sets[reg] != ShaderRegisterSet::Float) return int32_t(word);
    float value;
    std::memcpy(&value, &word, sizeof value);
    // Truncated and kept inside the integer range (NaN reads as 0).
    if (!(value == value)) return 0;
    // Converting a float outside the integer range is undefined in C++, so the limits are tested
    // first. The constant itself rounds to 2147483648.0f, the first float that does not fit.
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

using MatrixUpload = void (*)(GLint, GLsizei, GLboolean, const GLfloat*);

// glUniformMatrix{columns}x{rows}fv.
MatrixUpload MatrixFunction(int32_t columns, int32_t rows) {
    // GL names these functions by columns and then rows, and the square ones by a single number.
    // Sizes other than 2 and 3 are taken as 4.
    if (columns == 2) return rows == 2 ? glUniformMatrix2fv : rows == 3 ? glUniformMatrix2x3fv : glUniformMatrix2x4fv;
    if (columns == 3) return rows == 2 ? glUniformMatrix3x2fv : rows == 3 ? glUniformMatrix3fv : glUniformMatrix3x4fv;
    return rows == 2 ? glUniformMatrix4x2fv : rows == 3 ? glUniformMatrix4x3fv : glUniformMatrix4fv;
}

} // namespace

// Returns null when translation, compiling or linking fails, with the reason in `failure` if one
// was given and the GL objects made so far deleted. On success the new program is left as the
// current one.
GLShaderProgram* GLShaderProgram::Create(std::string_view vertexSource, std::string_view pixelSource,
                                         ShaderFailure* failure) {
    HLSLTranslation translation;
    if (!HLSL_Translate(vertexSource, pixelSource, &translation)) {
        if (failure) *failure = translation.failure;
        return nullptr;
    }
    std::string log;
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, translation.vertexGLSL, &log);
    if (!vertex) {
        if (failure) *failure = ShaderFailure{ShaderStage::Vertex, log};
        return nullptr;
    }
    GLuint pixel = CompileStage(GL_FRAGMENT_SHADER, translation.pixelGLSL, &log);
    if (!pixel) {
        glDeleteShader(vertex);
        if (failure) *failure = ShaderFailure{ShaderStage::Pixel, log};
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    glLinkProgram(program);
    // The linked program keeps the attached shaders alive, so both names can be given up here,
    // ahead of the status check.
    glDeleteShader(vertex);
    glDeleteShader(pixel);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetProgramInfoLog(program, sizeof text - 1, nullptr, text);
        glDeleteProgram(program);
        // The stages meet by their semantics; a pixel input no vertex output feeds is the usual cause.
        if (failure) *failure = ShaderFailure{ShaderStage::Pixel, text};
        return nullptr;
    }
    auto* made = new GLShaderProgram();
    made->m_program = program;
    // Only the constants are moved out; translation.uniforms is still read below. The two lists
    // are matched by index, so they must keep the same order.
    made->m_constants = std::move(translation.constants);
    // The sampler assignments in the loop act on the current program. They are made once, and
    // samplers are left out of m_members because their unit never changes afterwards.
    glUseProgram(program);
    for (size_t i = 0; i < made->m_constants.size(); ++i) {
        const ShaderConstant& constant = made->m_constants[i];
        Member member{i, translation.uniforms[i], {}};
        // Constants without a usable GLSL type get no member, so UploadConstants passes over them.
        if (member.uniform.kind == GLSLValueKind::Unsupported) continue;
        for (int32_t e = 0; e < constant.elements; ++e) {
            // Array elements are looked up one at a time as name[0], name[1] and so on. An element
            // the linker dropped gets -1 without affecting the others.
            const std::string name = member.uniform.isArray ? member.uniform.glslName + "[" + std::to_string(e) + "]"
                                                            : member.uniform.glslName;
            member.locations.push_back(glGetUniformLocation(program, name.c_str()));
        }
        // Samplers read the texture stage of their register.
        if (member.uniform.kind == GLSLValueKind::Sampler)
            glUniform1i(member.locations[0], constant.registerIndex);
        else
            made->m_members.push_back(std::move(member));
    }
    // Each of these is -1 if the linked program does not use it, and UploadFixups then leaves it
    // out.
    made->m_fixup = glGetUniformLocation(program, kGLSLFixupUniform);
    made->m_alphaFunction = glGetUniformLocation(program, kGLSLAlphaFunctionUniform);
    made->m_alphaReference = glGetUniformLocation(program, kGLSLAlphaReferenceUniform);
    return made;
}

GLShaderProgram::~GLShaderProgram() {
    if (m_program) glDeleteProgram(m_program);
}

// `files` is an array indexed by shader stage, so it needs an entry for each stage that has
// constants. There is no change tracking: a call sends the full set again.
void GLShaderProgram::UploadConstants(const GLShaderRegisterFile* files) {
    for (const Member& member : m_members) UploadMember(member, files[int32_t(m_constants[member.constant].stage)]);
}

void GLShaderProgram::UploadMember(const Member& member, const GLShaderRegisterFile& file) {
    const ShaderConstant& constant = m_constants[member.constant];
    const TranslatedUniform& uniform = member.uniform;
    // Registers are shared evenly among the elements. An array of three 4x4 matrices spans 12
    // registers, 4 for each, so element 2 starts 8 after registerIndex.
    const int32_t perElement = constant.elements > 0 ? constant.registerCount / constant.elements : 0;
    for (int32_t e = 0; e < constant.elements; ++e) {
        const GLint location = member.locations[size_t(e)];
        const int32_t base = constant.registerIndex + e * perElement;
        // Skips an element that has no location or whose registers would reach outside the file,
        // which would read past the array. The remaining elements are still uploaded.
        if (location < 0 || base < 0 || base + perElement > kShaderRegisters) continue;
        const int32_t components = uniform.glslRows;
        if (uniform.glslColumns > 1) {
            if (uniform.kind != GLSLValueKind::Float) continue;
            // The GLSL matrix is the HLSL one turned around: its column j is HLSL row j. HLSL's
            // column-major packing keeps one HLSL column per register, row-major one row.
            const int32_t rows = constant.rows, columns = constant.columns;
            const bool byColumn = constant.constantClass == ShaderConstantClass::MatrixColumns;
            // Entry (j, k) of the HLSL matrix goes to data[j * columns + k], so each HLSL row is
            // stored as one GLSL column. For a column-major matrix of 4 rows and 3 columns, entry
            // (3, 1) comes from register base + 1, component 3, and lands in data[10]. It is sent
            // with glUniformMatrix4x3fv.
            float data[16] = {};
            for (int32_t j = 0; j < rows; ++j)
                for (int32_t k = 0; k < columns; ++k)
                    data[j * columns + k] = byColumn ? AsFloat(file, base + k, j) : AsFloat(file, base + j, k);
            MatrixFunction(rows, columns)(location, 1, GL_FALSE, data);
            continue;
        }
        switch (uniform.kind) {
        case GLSLValueKind::Float: {
            // The full register is read whatever the vector's size; the call chosen by
            // `components` decides how many values GL takes.
            float v[4];
            for (int32_t c = 0; c < 4; ++c) v[c] = AsFloat(file, base, c);
            if (components == 1)
                glUniform1fv(location, 1, v);
            else if (components == 2)
                glUniform2fv(location, 1, v);
            else if (components == 3)
                glUniform3fv(location, 1, v);
            else
                glUniform4fv(location, 1, v);
            break;
        }
        case GLSLValueKind::Int:
        case GLSLValueKind::Bool: {
            GLint v[4];
            for (int32_t c = 0; c < 4; ++c) {
                v[c] = AsInt(file, base, c);
                // Booleans are sent as exactly 0 or 1.
                if (uniform.kind == GLSLValueKind::Bool) v[c] = v[c] != 0;
            }
            if (components == 1)
                glUniform1iv(location, 1, v);
            else if (components == 2)
                glUniform2iv(location, 1, v);
            else if (components == 3)
                glUniform3iv(location, 1, v);
            else
                glUniform4iv(location, 1, v);
            break;
        }
        case GLSLValueKind::Uint: {
            GLuint v[4];
            for (int32_t c = 0; c < 4; ++c) {
                const int32_t value = AsInt(file, base, c);
                // A boolean constant may be held in an unsigned uniform and is reduced to 0 or 1
                // here. Other values keep their bits, so -1 becomes 4294967295.
                v[c] = constant.type == ShaderConstantType::Bool ? GLuint(value != 0) : GLuint(value);
            }
            if (components == 1)
                glUniform1uiv(location, 1, v);
            else if (components == 2)
                glUniform2uiv(location, 1, v);
            else if (components == 3)
                glUniform3uiv(location, 1, v);
            else
                glUniform4uiv(location, 1, v);
            break;
        }
        // Samplers and unsupported kinds do not arrive here, because Create leaves them out of
        // m_members.
        default:
            break;
        }
    }
}

// Sends the values that do not come from registers. The offset and the flip share one vec4 whose
// last component is unused.
void GLShaderProgram::UploadFixups(float offsetX, float offsetY, float flipY, int32_t alphaFunction,
                                   float alphaReference) {
    if (m_fixup >= 0) glUniform4f(m_fixup, offsetX, offsetY, flipY, 0.0f);
    if (m_alphaFunction >= 0) glUniform1i(m_alphaFunction, alphaFunction);
    if (m_alphaReference >= 0) glUniform1f(m_alphaReference, alphaReference);
}

} // namespace gfx
