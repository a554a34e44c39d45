// A program of the OpenGL device made from HLSL sources (through GL_ShaderTranslate), and the
// constant register files it reads its uniforms from.
#pragma once

#include "gfx/device/Device_Interface.h"
#include "gfx/device/gl/GL_ShaderTranslate.h"

#include <epoxy/gl.h>

#include <string_view>
#include <vector>

namespace gfx {

// One stage's constant registers as the device holds them, with the set each was written as.
struct GLShaderRegisterFile {
    uint32_t words[kShaderRegisters][4] = {};
    ShaderRegisterSet sets[kShaderRegisters] = {};
};

class GLShaderProgram final : public DeviceShader {
public:
    // Translates and links; null with the failing stage and its messages on failure.
    static GLShaderProgram* Create(std::string_view vertexSource, std::string_view pixelSource, ShaderFailure* failure);
    ~GLShaderProgram() override;

    const std::vector<ShaderConstant>& Constants() const override { return m_constants; }
    GLuint Name() const { return m_program; }
    // Sets every constant's uniform from the register files (indexed by ShaderStage).
    void UploadConstants(const GLShaderRegisterFile* files);
    // The wrappers' uniforms: the pixel-centre offset and y flip, and the alpha test (function 8,
    // always, when the test is off; the reference is 0..255).
    void UploadFixups(float offsetX, float offsetY, float flipY, int32_t alphaFunction, float alphaReference);

    uint64_t uploadedConstants = 0; // the device's constant version the uniforms hold
    uint64_t uploadedFixups = 0;    // the device's fixed-function version the wrappers hold

private:
    struct Member {
        size_t constant;
        TranslatedUniform uniform;
        std::vector<GLint> locations; // one per element; -1 where the linker dropped it
    };
    GLShaderProgram() = default;
    void UploadMember(const Member& member, const GLShaderRegisterFile& file);

    GLuint m_program = 0;
    std::vector<ShaderConstant> m_constants;
    std::vector<Member> m_members;
    GLint m_fixup = -1;
    GLint m_alphaFunction = -1;
    GLint m_alphaReference = -1;
};

} // namespace gfx
