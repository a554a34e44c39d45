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
uniform bool uHasTexture;
uniform int uCombine;
uniform bool uAlphaTest;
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
    if (uHasTexture) {
        vec4 texel = texture(uTexture, vTexture);
        colour = uCombine == 0 ? texel * vColour : texel;
    }
    if (uAlphaTest && !Passes(uAlphaFunction, floor(colour.a * 255.0 + 0.5), uAlphaReference)) discard;
    if (uFogMode != 0) {
        float d = vFogDepth;
        float f;
        if (uFogMode == 3) f = uFogEnd == uFogStart ? (d < uFogEnd ? 1.0 : 0.0) : (uFogEnd - d) / (uFogEnd - uFogStart);
        else if (uFogMode == 1) f = exp(-uFogDensity * d);
        else f = exp(-(uFogDensity * d) * (uFogDensity * d));
        f = clamp(f, 0.0, 1.0);
        colour.rgb = mix(uFogColour.rgb, colour.rgb, f);
    }
    oColour = colour;
}
)";

GLuint Compile(GLenum kind, const char* body, bool flat, std::string* error) {
    const char* parts[3] = {"#version 330 core\n", flat ? "#define INTERPOLATION flat\n" : "#define INTERPOLATION smooth\n",
                            body};
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 3, parts, nullptr);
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

} // namespace

GLuint GL_BuildProgram(bool flat, std::string* error) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource, flat, error);
    if (!vertex) return 0;
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource, flat, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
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
        return 0;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
    return program;
}

void GL_UploadFixedFunction(GLuint program, const GLFixedFunction& v) {
    // Locations are looked up per upload; uploads happen only when a uniform changed.
    glUniformMatrix4fv(glGetUniformLocation(program, "uWorldViewProjection"), 1, GL_FALSE, v.worldViewProjection);
    glUniform2f(glGetUniformLocation(program, "uPixelOffset"), v.pixelOffset[0], v.pixelOffset[1]);
    glUniform1f(glGetUniformLocation(program, "uFlipY"), v.flipY);
    glUniform1i(glGetUniformLocation(program, "uFogUsesW"), v.fogUsesW);
    glUniform1i(glGetUniformLocation(program, "uHasTexture"), v.hasTexture);
    glUniform1i(glGetUniformLocation(program, "uCombine"), v.combine);
    glUniform1i(glGetUniformLocation(program, "uAlphaTest"), v.alphaTest);
    glUniform1i(glGetUniformLocation(program, "uAlphaFunction"), v.alphaFunction);
    glUniform1f(glGetUniformLocation(program, "uAlphaReference"), v.alphaReference);
    glUniform1i(glGetUniformLocation(program, "uFogMode"), v.fogMode);
    glUniform4fv(glGetUniformLocation(program, "uFogColour"), 1, v.fogColour);
    glUniform1f(glGetUniformLocation(program, "uFogStart"), v.fogStart);
    glUniform1f(glGetUniformLocation(program, "uFogEnd"), v.fogEnd);
    glUniform1f(glGetUniformLocation(program, "uFogDensity"), v.fogDensity);
}

} // namespace gfx
