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

} // namespace shader_sources
