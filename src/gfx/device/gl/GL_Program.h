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

// Builds the program; `flat` selects flat shading (first vertex's colour). 0 on failure with
// the compiler's log in `error`.
GLuint GL_BuildProgram(bool flat, std::string* error);
void GL_UploadFixedFunction(GLuint program, const GLFixedFunction& values);

} // namespace gfx
