// Plain types of the graphics device: primitive kinds, state ids and their values, vertex
// layouts, matrices, viewports and capabilities. The numbers follow the ones the graphics code
// uses for its own state ids (blend factors 1..17, comparisons 1..8, primitive kinds 1..6), so
// the state record can hand values through with only a range check.
#pragma once

#include <cstdint>

namespace gfx {

enum class PrimitiveKind : int32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Primitives drawn by `vertexCount` vertices of a kind; 0 or less draws nothing.
int32_t PrimitiveCountFor(PrimitiveKind kind, int32_t vertexCount);
// Vertices used by `primitiveCount` primitives of a kind.
int32_t VertexCountFor(PrimitiveKind kind, int32_t primitiveCount);

// Render states the device understands. Ids 0, 14, 19 and 22 are unused.
enum class RenderState : int32_t {
    DepthEnable = 1,
    FillMode = 2,
    ShadeMode = 3,
    DepthWriteEnable = 4,
    AlphaTestEnable = 5,
    SourceBlend = 6,
    DestinationBlend = 7,
    CullMode = 8,
    DepthFunction = 9,
    AlphaReference = 10,
    AlphaFunction = 11,
    AlphaBlendEnable = 12,
    FogEnable = 13,
    FogColour = 15,
    FogTableMode = 16,
    FogStart = 17, // float bits
    FogEnd = 18,   // float bits
    RangeFogEnable = 20,
    Lighting = 21,
    FogVertexMode = 23,
    ColourWriteEnable = 24,
    StencilEnable = 25,
    StencilFail = 26,
    StencilDepthFail = 27,
    StencilPass = 28,
    StencilFunction = 29,
    StencilReference = 30,
    StencilMask = 31,
    StencilWriteMask = 32,
    NormalizeNormals = 36,
    FogDensity = 37, // float bits
    Ambient = 38,    // device colour 0xAARRGGBB of the ambient light
};
constexpr int32_t kRenderStateCount = 39;

enum class FillMode : int32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class ShadeMode : int32_t { Flat = 1, Gouraud = 2 };
// Culling removes triangles wound this way on screen.
enum class CullMode : int32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
enum class FogMode : int32_t { None = 0, Exponential = 1, SquaredExponential = 2, Linear = 3 };

enum class BlendFactor : int32_t {
    Zero = 1,
    One = 2,
    SourceColour = 3,
    InverseSourceColour = 4,
    SourceAlpha = 5,
    InverseSourceAlpha = 6,
    DestinationAlpha = 7,
    InverseDestinationAlpha = 8,
    DestinationColour = 9,
    InverseDestinationColour = 10,
    SourceAlphaSaturate = 11,
    BothSourceAlpha = 12,
    BothInverseSourceAlpha = 13,
    BlendFactorColour = 14,
    InverseBlendFactorColour = 15,
    SourceColour2 = 16,
    InverseSourceColour2 = 17,
};

enum class CompareFunction : int32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class StencilOperation : int32_t {
    Keep = 1,
    Zero = 2,
    Replace = 3,
    IncrementClamp = 4,
    DecrementClamp = 5,
    Invert = 6,
    Increment = 7,
    Decrement = 8,
};

// Per-stage sampler settings the device receives.
enum class SamplerState : int32_t {
    MagFilter = 0,
    MinFilter = 1,
    AddressU = 2,
    AddressV = 3,
};
constexpr int32_t kSamplerStateCount = 4;
constexpr int32_t kSamplerStageCount = 8;

enum class TextureFilter : int32_t { Point = 1, Linear = 2 };
enum class TextureAddress : int32_t { Wrap = 1, Clamp = 3 };

// How texture stage 0 combines the texture with the vertex colour.
enum class TextureCombine : int32_t {
    Modulate = 0,      // colour and alpha = texture x diffuse
    SelectTexture = 1, // colour and alpha = texture
};

enum class TransformKind : int32_t { View = 0, Projection = 1, World = 2 };

// Pixel formats of textures and surfaces.
enum class PixelFormat : int32_t {
    Unknown = 0,
    A8R8G8B8 = 21, // 32-bit, bytes B, G, R, A in memory
    A4R4G4B4 = 26, // 16-bit
    D24S8 = 75,
    D16 = 80,
    D32 = 71,
    R16F = 111,
    R32F = 114,
};
int32_t BytesPerPixel(PixelFormat format);

// Where a resource lives; the GL back end treats them alike.
enum class MemoryPool : int32_t { Default = 0, Managed = 1, SystemMemory = 2 };

enum LockFlags : uint32_t {
    kLockNone = 0,
    kLockReadOnly = 0x10,
    kLockNoOverwrite = 0x1000,
    kLockDiscard = 0x2000,
};

enum ClearFlags : uint32_t {
    kClearTarget = 1,
    kClearDepth = 2,
    kClearStencil = 4,
};

// Flexible vertex format bits of the fixed layouts.
enum VertexFormatBits : uint32_t {
    kFvfXyz = 0x002,
    kFvfNormal = 0x010,
    kFvfDiffuse = 0x040,
    kFvfTex1 = 0x100,
};
constexpr uint32_t kFvfPositionColour = kFvfXyz | kFvfDiffuse;                                      // 16 bytes
constexpr uint32_t kFvfPositionColourTexture = kFvfXyz | kFvfDiffuse | kFvfTex1;                    // 24 bytes
constexpr uint32_t kFvfPositionNormalColourTexture = kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfTex1; // 36
// Bytes per vertex of a flexible vertex format (position, normal, colour, one uv pair).
int32_t FvfStride(uint32_t fvf);

// One element of a user vertex declaration.
enum class VertexElementType : int32_t {
    Float1,
    Float2,
    Float3,
    Float4,
    Colour, // u32 0xAARRGGBB
    UByte4, // four bytes read as the numbers 0..255
};
enum class VertexUsage : int32_t {
    Position,
    Normal,
    Colour,
    TextureCoordinate,
    BlendWeight,
    BlendIndices,
    PointSize,
    Tangent,
    Binormal,
    TessellationFactor,
    TransformedPosition,
    Fog,
    Depth,
    Sample,
};
struct VertexElement {
    int32_t offset;
    VertexElementType type;
    VertexUsage usage;
    int32_t usageIndex;
};
int32_t VertexElementSize(VertexElementType type);

// Fixed-function lighting: up to eight lights, one material, and the ambient render state.
constexpr int32_t kDeviceLights = 8;
enum class LightType : int32_t { Point = 1, Directional = 3 };
struct ColourValue {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
// Positions and directions are in world space; a directional light shines along `direction`.
// A point light reaches `range` units and fades by 1 / (attenuation0 + attenuation1 d +
// attenuation2 d^2) over the distance d.
struct DeviceLight {
    LightType type = LightType::Directional;
    ColourValue diffuse, specular, ambient;
    float position[3] = {};
    float direction[3] = {0.0f, 0.0f, 1.0f};
    float range = 0.0f;
    float attenuation0 = 0.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
};
// The lit colour is emissive + ambient x the ambient state + the lights' terms on the diffuse
// colour, which is the vertex colour when the vertex has one.
struct DeviceMaterial {
    ColourValue diffuse, ambient, specular, emissive;
    float power = 0.0f;
};

// Row-vector matrix, m[row][column], translation in row 3.
struct DeviceMatrix {
    float m[4][4];
    static DeviceMatrix Identity();
};

struct Viewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct LockedRect {
    int32_t pitch = 0; // bytes between rows
    void* bits = nullptr;
};

// What a device reports of itself.
struct DeviceCaps {
    int32_t maxTextureWidth = 0;
    int32_t maxTextureHeight = 0;
    int32_t simultaneousRenderTargets = 1;
    uint32_t vertexShaderVersion = 0; // low 16 bits: major << 8 | minor
    uint32_t pixelShaderVersion = 0;
    bool tableFog = false;
    bool vertexFog = false;
    uint32_t multisampleMask = 0; // bit n set when n samples are supported (2, 4, 8, 16)
};

struct PresentParameters {
    int32_t backBufferWidth = 640;
    int32_t backBufferHeight = 480;
    PixelFormat backBufferFormat = PixelFormat::A8R8G8B8;
    PixelFormat depthStencilFormat = PixelFormat::D24S8;
    int32_t multisample = 0;
    int32_t backBufferCount = 1;
    bool windowed = true;
    bool waitForVerticalSync = false;
};

// Result of the cooperative-level test at scene begin.
enum class DeviceStatus : int32_t { Ok = 0, Lost = 1, NotReset = 2 };

} // namespace gfx
