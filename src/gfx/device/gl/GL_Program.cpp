#include "gfx/device/gl/GL_Program.h"

namespace gfx {

namespace {

const char* const kVertexSource = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aTexture;
uniform mat4 uWorldViewProjection;
uniform vec2 uPixelOffset;
uniform float uFlipY;
uniform bool uFogUsesW;
INTERPOLATION out vec4 vColour;
out vec2 vTexture;
out float vFogDepth;
void main() {
    vec4 clip = uWorldViewProjection * vec4(aPosition, 1.0);
    // Depth for fog as the old device measured it: z for orthographic projections, w otherwise.
    vFogDepth = uFogUsesW ? clip.w : clip.z;
    clip.xy += uPixelOffset * clip.w;
    clip.y *= uFlipY;
    // Device depth runs 0..w; GL's clip depth runs -w..w.
    clip.z = 2.0 * clip.z - clip.w;
    vColour = aColour;
    vTexture = aTexture;
    gl_Position = clip;
}
)";

const char* const kFragmentSource = R"(
INTERPOLATION in vec4 vColour;
in vec2 vTexture;
in float vFogDepth;
uniform sampler2D uTexture;
uniform int uAlphaFunction;
uniform float uAlphaReference;
uniform int uFogMode;
uniform vec4 uFogColour;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogDensity;
out vec4 oColour;
bool Passes(int function, float value, float reference) {
    if (function == 1) return false;
    if (function == 2) return value < reference;
    if (function == 3) return value == reference;
    if (function == 4) return value <= reference;
    if (function == 5) return value > reference;
    if (function == 6) return value != reference;
    if (function == 7) return value >= reference;
    return true;
}
void main() {
    vec4 colour = vColour;
#ifdef HAS_TEXTURE
#ifdef SELECT_TEXTURE
    colour = texture(uTexture, vTexture);
#else
    colour = texture(uTexture, vTexture) * vColour;
#endif
#endif
#ifdef ALPHA_TEST
    if (!Passes(uAlphaFunction, floor(colour.a * 255.0 + 0.5), uAlphaReference)) discard;
#endif
#ifdef FOG
    {
        float d = vFogDepth;
        float f;
        if (uFogMode == 3) f = uFogEnd == uFogStart ? (d < uFogEnd ? 1.0 : 0.0) : (uFogEnd - d) / (uFogEnd - uFogStart);
        else if (uFogMode == 1) f = exp(-uFogDensity * d);
        else f = exp(-(uFogDensity * d) * (uFogDensity * d));
        f = clamp(f, 0.0, 1.0);
        colour.rgb = mix(uFogColour.rgb, colour.rgb, f);
    }
#endif
    oColour = colour;
}
)";

GLuint Compile(GLenum kind, const char* body, uint32_t features, std::string* error) {
    std::string header = "#version 330 core\n";
    header += (features & kProgramFlat) ? "#define INTERPOLATION flat\n" : "#define INTERPOLATION smooth\n";
    if (features & kProgramTexture) header += "#define HAS_TEXTURE\n";
    if (features & kProgramSelectTexture) header += "#define SELECT_TEXTURE\n";
    if (features & kProgramAlphaTest) header += "#define ALPHA_TEST\n";
    if (features & kProgramFog) header += "#define FOG\n";
    const char* parts[2] = {header.c_str(), body};
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        if (error) *error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

const char* const kUniformNames[14] = {
    "uWorldViewProjection", "uPixelOffset", "uFlipY",     "uFogUsesW", "uAlphaFunction",
    "uAlphaReference",      "uFogMode",     "uFogColour", "uFogStart", "uFogEnd",
    "uFogDensity",          "uTexture",     "",           ""};

} // namespace

bool GL_BuildProgram(uint32_t features, GLProgram* out, std::string* error) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource, features, error);
    if (!vertex) return false;
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource, features, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindFragDataLocation(program, 0, "oColour");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        if (error) *error = log;
        glDeleteProgram(program);
        return false;
    }
    out->name = program;
    for (int i = 0; i < 14; ++i)
        out->locations[i] = kUniformNames[i][0] ? glGetUniformLocation(program, kUniformNames[i]) : -1;
    out->uploadedVersion = 0;
    glUseProgram(program);
    glUniform1i(out->locations[11], 0);
    return true;
}

void GL_UploadFixedFunction(const GLProgram& program, const GLFixedFunction& v) {
    const GLint* at = program.locations;
    glUniformMatrix4fv(at[0], 1, GL_FALSE, v.worldViewProjection);
    glUniform2f(at[1], v.pixelOffset[0], v.pixelOffset[1]);
    glUniform1f(at[2], v.flipY);
    glUniform1i(at[3], v.fogUsesW);
    glUniform1i(at[4], v.alphaFunction);
    glUniform1f(at[5], v.alphaReference);
    glUniform1i(at[6], v.fogMode);
    glUniform4fv(at[7], 1, v.fogColour);
    glUniform1f(at[8], v.fogStart);
    glUniform1f(at[9], v.fogEnd);
    glUniform1f(at[10], v.fogDensity);
}

} // namespace gfx
