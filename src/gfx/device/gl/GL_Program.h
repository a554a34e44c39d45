// The shader program that stands in for the fixed-function pipeline, and its uniforms.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace gfx {

// Vertex attribute locations shared by the program and the attribute set-up.
enum GLAttribute : GLuint {
    kAttributePosition = 0,
    kAttributeNormal = 1,
    kAttributeColour = 2,
    kAttributeTexture = 3,
};

constexpr int kGLLights = 8;

// Uniform values the program reads; uploaded before a draw when changed.
struct GLFixedFunction {
    float worldViewProjection[16]; // column-major for GL
    float pixelOffset[2];          // clip-space shift to the old pixel-centre convention
    float flipY;
    int hasTexture;
    int combine; // 0 modulate, 1 texture alone
    int alphaTest;
    int alphaFunction;
    float alphaReference; // 0..255
    int fogMode;          // 0 none, 1 exp, 2 exp2, 3 linear
    int fogUsesW;
    float fogColour[4];
    float fogStart, fogEnd, fogDensity;
    // Lighting, in world space: the world matrix, the normal matrix (the inverse transpose of
    // the world's 3x3 part, column-major), emissive + material ambient x ambient state, and per
    // light its kind (0 off, 1 directional, 2 point), diffuse colour, the unit vector towards a
    // directional light or a point light's position, range and attenuation factors.
    float world[16];
    float normalMatrix[9];
    float ambient[3];
    int lightKind[kGLLights];
    float lightDiffuse[kGLLights][4];
    float lightVector[kGLLights][3];
    float lightRange[kGLLights];
    float lightAttenuation[kGLLights][3];
};

// Features a program variant is compiled with; features off cost nothing per pixel.
enum GLProgramFeature : uint32_t {
    kProgramFlat = 1,          // flat shading: the first vertex's colour
    kProgramTexture = 2,       // a texture is bound on stage 0
    kProgramSelectTexture = 4, // the texture alone, not times the colour
    kProgramAlphaTest = 8,
    kProgramFog = 16,
    kProgramLighting = 32, // vertex colours lit by the fixed-function lights
};
constexpr uint32_t kProgramVariants = 64;
constexpr int kGLUniformCount = 22;

struct GLProgram {
    GLuint name = 0;
    GLint locations[kGLUniformCount] = {};
    uint64_t uploadedVersion = 0; // the uniform values this program holds
};

// Builds one variant; false with the compiler's log in `error`.
bool GL_BuildProgram(uint32_t features, GLProgram* out, std::string* error);
void GL_UploadFixedFunction(const GLProgram& program, const GLFixedFunction& values);

} // namespace gfx
