/*
 * Builds variants of one GLSL program that does fixed-function transform, vertex lighting,
 * texturing, alpha test and fog, and uploads the uniforms they read. Compile puts the version line
 * and a #define per feature bit in front of a shared body, so a variant is chosen purely by its
 * bits. GL_BuildProgram compiles both stages with the same bits, links them and stores the uniform
 * locations in UniformSlot order. GL_UploadFixedFunction later writes through those locations. The
 * glUniform calls act on the current program, so a program must be in use before its values are
 * uploaded.
 */
#include "gfx/device/gl/GL_Program.h"

namespace gfx {

namespace {

// The order of steps in main matters. Fog depth is taken before z is remapped, and the pixel
// offset is added before the flip, so the offset is given in unflipped space. The offset is
// multiplied by clip.w so that the later division by w leaves the same shift at any distance. The
// depth remap sends z = 0 to -w and z = w to w. In Lit, a point light with attenuation factors (1,
// 0, 0.25) at distance 2 gives 1 / (1 + 0.25 * 4) = 0.5; beyond its range it adds nothing.
const char* const kVertexSource = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aTexture;
uniform mat4 uWorldViewProjection;
uniform vec2 uPixelOffset;
uniform float uFlipY;
uniform bool uFogUsesW;
INTERPOLATION out vec4 vColour;
out vec2 vTexture;
out float vFogDepth;
#ifdef LIGHTING
uniform mat4 uWorld;
uniform mat3 uNormalMatrix;
uniform vec3 uAmbient;
uniform int uLightKind[8];
uniform vec4 uLightDiffuse[8];
uniform vec3 uLightVector[8];
uniform float uLightRange[8];
uniform vec3 uLightAttenuation[8];
// The fixed-function vertex lighting: the diffuse colour (the vertex colour) lit by every light
// that is on, plus the ambient term; the alpha stays the vertex's. A vertex without a normal
// (a zero normal) takes the ambient term only.
vec4 Lit(vec4 diffuse) {
    vec3 position = (uWorld * vec4(aPosition, 1.0)).xyz;
    vec3 normal = uNormalMatrix * aNormal;
    float length2 = dot(normal, normal);
    normal = length2 > 0.0 ? normal * inversesqrt(length2) : vec3(0.0);
    vec3 colour = uAmbient;
    for (int i = 0; i < 8; ++i) {
        if (uLightKind[i] == 0) continue;
        vec3 towards = uLightVector[i];
        float attenuation = 1.0;
        if (uLightKind[i] == 2) {
            vec3 offset = uLightVector[i] - position;
            float distance = length(offset);
            if (distance > uLightRange[i]) continue;
            towards = distance > 0.0 ? offset / distance : vec3(0.0);
            vec3 a = uLightAttenuation[i];
            float denominator = a.x + a.y * distance + a.z * distance * distance;
            attenuation = denominator > 0.0 ? 1.0 / denominator : 1.0;
        }
        colour += diffuse.rgb * uLightDiffuse[i].rgb * (max(dot(normal, towards), 0.0) * attenuation);
    }
    return vec4(clamp(colour, 0.0, 1.0), diffuse.a);
}
#endif
void main() {
    vec4 clip = uWorldViewProjection * vec4(aPosition, 1.0);
    // Depth for fog as the old device measured it: z for orthographic projections, w otherwise.
    vFogDepth = uFogUsesW ? clip.w : clip.z;
    clip.xy += uPixelOffset * clip.w;
    clip.y *= uFlipY;
    // Device depth runs 0..w; GL's clip depth runs -w..w.
    clip.z = 2.0 * clip.z - clip.w;
#ifdef LIGHTING
    vColour = Lit(aColour);
#else
    vColour = aColour;
#endif
    vTexture = aTexture;
    gl_Position = clip;
}
)";

// Alpha is rounded to a whole step of 0..255 before the test, so that the equality functions can
// match the reference: 0.5 becomes floor(128.0) = 128. Function values outside 1..7 let the pixel
// pass. Fog comes after the test and changes only the rgb part. Linear fog from 10 to 50 at depth
// 20 gives f = 30 / 40 = 0.75, so three quarters of the pixel's colour stay. Equal start and end
// would divide by zero, hence the hard step there.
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

// Compiles one stage and returns its name, or 0 with the log in `error` (which may be null) and
// the shader already deleted. GL joins the two strings into one source, and #version has to come
// before other code, so the header goes first. Both stages must be given the same features, since
// they share the declarations of vColour and its interpolation.
GLuint Compile(GLenum kind, const char* body, uint32_t features, std::string* error) {
    std::string header = "#version 330 core\n";
    header += (features & kProgramFlat) ? "#define INTERPOLATION flat\n" : "#define INTERPOLATION smooth\n";
    if (features & kProgramTexture) header += "#define HAS_TEXTURE\n";
    if (features & kProgramSelectTexture) header += "#define SELECT_TEXTURE\n";
    if (features & kProgramAlphaTest) header += "#define ALPHA_TEST\n";
    if (features & kProgramFog) header += "#define FOG\n";
    if (features & kProgramLighting) header += "#define LIGHTING\n";
    const char* parts[2] = {header.c_str(), body};
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The array starts zeroed and GL is told it is one byte shorter, so the text stays
        // terminated even when a long log is cut off.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        if (error) *error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Indexes both kUniformNames and GLProgram::locations. The order here must match the order of the
// names: a slot inserted in one list only would shift the later ones, and values would land in the
// wrong uniforms.
enum UniformSlot {
    kWorldViewProjection,
    kPixelOffset,
    kFlipY,
    kFogUsesW,
    kAlphaFunction,
    kAlphaReference,
    kFogMode,
    kFogColour,
    kFogStart,
    kFogEnd,
    kFogDensity,
    kTextureSampler,
    kWorld,
    kNormalMatrix,
    kAmbient,
    kLightKind,
    kLightDiffuse,
    kLightVector,
    kLightRange,
    kLightAttenuation,
};

// clang-format off
const char* const kUniformNames[kGLUniformCount] = {
    "uWorldViewProjection", "uPixelOffset",   "uFlipY",        "uFogUsesW",          "uAlphaFunction",
    "uAlphaReference",      "uFogMode",       "uFogColour",    "uFogStart",          "uFogEnd",
    "uFogDensity",          "uTexture",       "uWorld",        "uNormalMatrix",      "uAmbient",
    "uLightKind",           "uLightDiffuse",  "uLightVector",  "uLightRange",        "uLightAttenuation",
    "",                     ""};
// clang-format on

} // namespace

// Writes to `out` only once linking has succeeded, so a failed build leaves it as it was. On
// success the new program is left as the current one, and a caller that tracks the current program
// has to allow for that.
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
    // Ties the fragment output to colour buffer 0. The binding takes effect at link time, so it
    // has to precede glLinkProgram.
    glBindFragDataLocation(program, 0, "oColour");
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it together with the program. Doing it
    // before the status check covers the failure path too.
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
    // A uniform that the variant's defines compile out has no location and reads as -1. Without
    // FOG, for instance, the fragment stage never uses the fog colour.
    for (int i = 0; i < kGLUniformCount; ++i)
        out->locations[i] = kUniformNames[i][0] ? glGetUniformLocation(program, kUniformNames[i]) : -1;
    // Resets the count so that a GLProgram built a second time does not keep the version of values
    // sent to its earlier program.
    out->uploadedVersion = 0;
    // glUniform1i writes to the current program, so it must be in use first. The sampler is
    // pointed at unit 0 once here, because GL_UploadFixedFunction does not set it.
    glUseProgram(program);
    glUniform1i(out->locations[kTextureSampler], 0);
    return true;
}

// Sends the values unconditionally; deciding whether they changed is up to the caller. hasTexture,
// combine and alphaTest have no uniform of their own. Matrices are passed with GL_FALSE for
// transpose because they are column-major already.
void GL_UploadFixedFunction(const GLProgram& program, const GLFixedFunction& v) {
    const GLint* at = program.locations;
    glUniformMatrix4fv(at[kWorldViewProjection], 1, GL_FALSE, v.worldViewProjection);
    glUniform2f(at[kPixelOffset], v.pixelOffset[0], v.pixelOffset[1]);
    glUniform1f(at[kFlipY], v.flipY);
    glUniform1i(at[kFogUsesW], v.fogUsesW);
    glUniform1i(at[kAlphaFunction], v.alphaFunction);
    glUniform1f(at[kAlphaReference], v.alphaReference);
    glUniform1i(at[kFogMode], v.fogMode);
    glUniform4fv(at[kFogColour], 1, v.fogColour);
    glUniform1f(at[kFogStart], v.fogStart);
    glUniform1f(at[kFogEnd], v.fogEnd);
    glUniform1f(at[kFogDensity], v.fogDensity);
    // Variants without lighting have no such uniforms (location -1), which GL ignores.
    if (at[kWorld] < 0) return;
    glUniformMatrix4fv(at[kWorld], 1, GL_FALSE, v.world);
    glUniformMatrix3fv(at[kNormalMatrix], 1, GL_FALSE, v.normalMatrix);
    glUniform3fv(at[kAmbient], 1, v.ambient);
    // The location of an array's name is that of its element 0, and the count covers the ones
    // after it. kGLLights must therefore equal the array size of 8 written in the GLSL. The
    // two-dimensional arrays are contiguous, so the pointer to the first diffuse value spans 8 * 4
    // = 32 floats.
    glUniform1iv(at[kLightKind], kGLLights, v.lightKind);
    glUniform4fv(at[kLightDiffuse], kGLLights, &v.lightDiffuse[0][0]);
    glUniform3fv(at[kLightVector], kGLLights, &v.lightVector[0][0]);
    glUniform1fv(at[kLightRange], kGLLights, v.lightRange);
    glUniform3fv(at[kLightAttenuation], kGLLights, &v.lightAttenuation[0][0]);
}

} // namespace gfx
