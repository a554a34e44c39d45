// What a programmable shader looks like to the device's callers: its constants and samplers,
// numbered the way the old device numbered them. Each stage (vertex, pixel) has one file of
// registers of four 32-bit values; every constant starts a register of its own and takes one
// register per row (a row-major matrix), per column (a column-major matrix, the default), or one
// for a scalar or vector, times its array elements. Samplers are numbered by their stage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

enum class ShaderStage : uint8_t {
    Pixel = 0,
    Vertex = 1,
};

// How the values of an upload read: as floats, or as integers (booleans are integers 0 or 1).
enum class ShaderRegisterSet : uint8_t {
    Boolean = 0,
    Integer = 1,
    Float = 2,
    Sampler = 3,
};

enum class ShaderConstantClass : uint8_t {
    Scalar = 0,
    Vector = 1,
    MatrixRows = 2,
    MatrixColumns = 3,
    Object = 4,
    Struct = 5,
};

enum class ShaderConstantType : uint8_t {
    Void = 0,
    Bool = 1,
    Int = 2,
    Float = 3,
    Sampler = 10,
    Sampler2D = 12,
};

// Registers of one stage's constant file.
constexpr int32_t kShaderRegisters = 256;
// Sampler registers of a stage.
constexpr int32_t kShaderSamplers = 16;

struct ShaderConstant {
    std::string name;
    ShaderStage stage = ShaderStage::Vertex;
    ShaderRegisterSet set = ShaderRegisterSet::Float;
    int32_t registerIndex = 0;
    int32_t registerCount = 0;
    ShaderConstantClass constantClass = ShaderConstantClass::Scalar;
    ShaderConstantType type = ShaderConstantType::Float;
    int32_t bytes = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t elements = 1;
};

// Why a program could not be made: the stage that failed and the compiler's messages.
struct ShaderFailure {
    ShaderStage stage = ShaderStage::Vertex;
    std::string messages;
};

} // namespace gfx
