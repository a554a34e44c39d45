// HLSL programs the shader tests share, written as a game's shaders are: DX9 semantics,
// sampler2D and tex2D, the engine's uniforms by their names; and the loading of shaders through a
// game file's SHDR chunk.
#pragma once

#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Shader.h"
#include "support/Chunk_Input_Fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace shader_sources {

// Writes the shaders into a game file `image` (which the records then point into) and reads its
// SHDR chunk, replacing the shader table.
inline bool LoadShaderChunk(const std::vector<gamefile::ShaderDef>& shaders, std::vector<uint8_t>* image) {
    gamefile::Writer writer;
    const int section = writer.Shaders(shaders);
    *image = writer.Build();
    uint32_t length = 0;
    std::memcpy(&length, image->data() + writer.ChunkOffset(section) + 4, 4);
    std::string error;
    return Shader_Load(Chunk_InputOver(*image, "SHDR", writer.BodyOffset(section), length), &error);
}

// The engine's matrices carried through; colour and texture coordinates passed on.
inline constexpr const char* kPassVertex = R"(
struct VertexInput { float4 position : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD0; };
struct VertexOutput { float4 position : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD0; };
float4x4 vt_Matrices[5];
VertexOutput main(VertexInput input) {
    VertexOutput output;
    output.position = mul(vt_Matrices[4], input.position);
    output.colour = input.colour;
    output.uv = input.uv;
    return output;
}
)";

// The base texture times the vertex colour: what the fixed-function pipeline draws.
inline constexpr const char* kPassPixel = R"(
sampler2D vt_BaseTexture;
struct PixelInput { float4 colour : COLOR0; float2 uv : TEXCOORD0; };
float4 main(PixelInput input) : COLOR0 {
    return tex2D(vt_BaseTexture, input.uv) * input.colour;
}
)";

// The pass-through times a script colour.
inline constexpr const char* kTintPixel = R"(
sampler2D vt_BaseTexture;
float4 tint;
struct PixelInput { float4 colour : COLOR0; float2 uv : TEXCOORD0; };
float4 main(PixelInput input) : COLOR0 {
    return tex2D(vt_BaseTexture, input.uv) * input.colour * tint;
}
)";

// Register numbering: a, b, m and v take registers 0, 1, 2-5 and 6-8; w picks them up so that
// none is dropped.
inline constexpr const char* kRegistersVertex = R"(
struct VertexInput { float4 position : POSITION; };
struct VertexOutput { float4 position : POSITION; float4 colour : COLOR0; };
float a;
float b;
float4x4 m;
float3 v[3];
VertexOutput main(VertexInput input) {
    VertexOutput output;
    output.position = mul(m, input.position);
    output.colour = float4(a, b, v[0].x + v[1].y + v[2].z, 1.0);
    return output;
}
)";

inline constexpr const char* kColourPixel = R"(
struct PixelInput { float4 colour : COLOR0; };
float4 main(PixelInput input) : COLOR0 { return input.colour; }
)";

// A pixel program glslang refuses (an undeclared name).
inline constexpr const char* kBrokenPixel = R"(
struct PixelInput { float4 colour : COLOR0; };
float4 main(PixelInput input) : COLOR0 { return input.colour * undeclared_tint; }
)";

// Programs on which glslang itself faults (a matrix times a one-component vector; a global
// declared again after a structure of the same name): the runner must refuse them, not die.
inline constexpr const char* kFaultingMulVertex =
    "float4x4 m;\nfloat4 main(float1 p : POSITION) : POSITION { return mul(m, p); }\n";
inline constexpr const char* kFaultingGlobalPixel = "struct{}m;float m";

// Pixel programs of a few hundred bytes that lead the HLSL compiler past any bound of memory or
// time, each one different from every other by the mark it begins with (a comment), so that no
// translation is answered from an earlier one. A table of them, with the reason each is refused
// for, is in tests/gfx/GR_Shader_Bounds_test.cpp.
enum class HostileShape {
    MacroDoubling,   // "#define A0 + 1.0", each macro the one before twice, 30 deep: 2^30 terms
    FunctionMacro,   // "#define D(x) x x" applied 30 deep: 2^30 terms from one line
    StatementMacro,  // macros doubling a statement 30 deep
    StructDoubling,  // a structure holding two of the one before, 30 deep: 2^30 members, little memory
    DeepNesting,     // 200,000 brackets deep
    LongTranslation, // a valid program of 1,024 statements whose translation passes the text bound
};

inline std::string Doubling(int depth, const std::string& first) {
    std::string text = "#define A0 " + first + "\n";
    for (int i = 1; i <= depth; ++i) {
        const std::string before = "A" + std::to_string(i - 1);
        text += "#define A" + std::to_string(i) + " " + before + " " + before + "\n";
    }
    return text;
}

// A valid pixel program of 2^depth statements (about 85 bytes of GLSL each), beginning with the mark.
inline std::string LongPixel(int depth, const std::string& mark) {
    const std::string last = "A" + std::to_string(depth);
    return "// " + mark + "\n" + Doubling(depth, "c = sin(c) * 0.123456789 + t * 0.987654321;") +
           "float4 main(float4 t : TEXCOORD0) : COLOR0 { float4 c = t; " + last + " return c; }\n";
}

// A vertex program that hands its position on as TEXCOORD0, for LongPixel.
inline constexpr const char* kPositionAsTexcoordVertex =
    "struct O { float4 p : POSITION; float4 t : TEXCOORD0; };\n"
    "O main(float4 p : POSITION) { O o; o.p = p; o.t = p; return o; }\n";

inline std::string HostilePixel(HostileShape shape, const std::string& mark) {
    std::string text = "// " + mark + "\n";
    switch (shape) {
    case HostileShape::MacroDoubling:
        return text + Doubling(30, "+ 1.0") + "float4 main() : COLOR0 { return float4(0, 0, 0, 1.0 A30); }\n";
    case HostileShape::FunctionMacro:
        text += "#define D(x) x x\nfloat4 main() : COLOR0 { return float4(0, 0, 0, 1.0 ";
        for (int i = 0; i < 30; ++i) text += "D(";
        text += "+ 1.0";
        for (int i = 0; i < 30; ++i) text += ")";
        return text + "); }\n";
    case HostileShape::StatementMacro:
        return text + Doubling(30, "c = c * 0.5 + 0.25;") + "float4 main() : COLOR0 { float4 c = 1; A30 return c; }\n";
    case HostileShape::StructDoubling:
        text += "struct S0 { float4 a; };\n";
        for (int i = 1; i <= 30; ++i) {
            const std::string before = "S" + std::to_string(i - 1);
            text += "struct S" + std::to_string(i) + " { " + before + " a; " + before + " b; };\n";
        }
        return text + "S30 big;\nfloat4 main() : COLOR0 { return big.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a"
                      ".a.a.a.a.a.a.a.a.a.a.a; }\n";
    case HostileShape::DeepNesting:
        return text + "float4 main() : COLOR0 { return float4(0, 0, 0, " + std::string(200000, '(') + "1.0" +
               std::string(200000, ')') + "); }\n";
    case HostileShape::LongTranslation:
        return LongPixel(10, mark);
    }
    return text;
}

} // namespace shader_sources
