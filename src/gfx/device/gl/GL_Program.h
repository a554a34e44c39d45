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
};

// Features a program variant is compiled with; features off cost nothing per pixel.
enum GLProgramFeature : uint32_t {
    kProgramFlat = 1,          // flat shading: the first vertex's colour
    kProgramTexture = 2,       // a texture is bound on stage 0
    kProgramSelectTexture = 4, // the texture alone, not times the colour
    kProgramAlphaTest = 8,
    kProgramFog = 16,
};
constexpr uint32_t kProgramVariants = 32;

struct GLProgram {
    GLuint name = 0;
    GLint locations[14] = {};
    uint64_t uploadedVersion = 0; // the uniform values this program holds
};

// Builds one variant; false with the compiler's log in `error`.
bool GL_BuildProgram(uint32_t features, GLProgram* out, std::string* error);
void GL_UploadFixedFunction(const GLProgram& program, const GLFixedFunction& values);

} // namespace gfx
