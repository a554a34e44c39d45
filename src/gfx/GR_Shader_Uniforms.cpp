// Script and engine uniforms of the applied shader: values laid into blocks of 4-value registers
// and written over the whole of one uniform's registers.
#include "gfx/GR_Shader.h"

#include "gfx/GR_Display.h"
#include "gfx/GR_Light.h"
#include "gfx/GR_Transform.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A shader kind whose 4 x 4 matrices go up transposed.
constexpr int32_t kTransposingKind = 1;

// The applied shader's uniform behind a handle, or null (quietly) when there is none. Samplers
// have no registers of the constant file: a value for one would land on another uniform's.
const SShaderUniform* Target(int32_t handle) {
    const SShader* shader = Shader_Applied();
    if (!shader || shader->failed || !shader->native || !shader->native->program) return nullptr;
    const std::vector<SShaderUniform>& uniforms = shader->native->uniforms;
    if (handle < 0 || handle >= int32_t(uniforms.size())) return nullptr;
    const SShaderUniform& uniform = uniforms[size_t(handle)];
    return uniform.set == gfx::ShaderRegisterSet::Sampler ? nullptr : &uniform;
}

bool Transposing() {
    const SShader* shader = Shader_Applied();
    return shader && shader->kind == kTransposingKind;
}

// Writes the uniform's registers: the block's registers first, zeros after them, nothing past
// the uniform's own count.
bool Write(const SShaderUniform& uniform, gfx::ShaderRegisterSet set, std::vector<uint32_t> block) {
    gfx::GfxDevice* device = g_Display.device;
    if (!device || uniform.registerCount <= 0) return false;
    block.resize(size_t(uniform.registerCount) * 4, 0u);
    device->SetShaderConstants(uniform.stage == 1 ? gfx::ShaderStage::Vertex : gfx::ShaderStage::Pixel, set,
                               uniform.registerIndex, block.data(), uniform.registerCount);
    return true;
}

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The first register holds up to four values; a count outside 1..4 keeps to that range (0: the
// values are all missing and read as 0).
template <typename Value, typename Convert>
bool WriteOne(int32_t handle, int32_t count, const Value values[4], gfx::ShaderRegisterSet set, Convert convert) {
    const SShaderUniform* uniform = Target(handle);
    if (!uniform) return false;
    std::vector<uint32_t> block(4, 0u);
    const int32_t given = std::clamp(count, 0, 4);
    for (int32_t i = 0; i < given; ++i) block[size_t(i)] = convert(values[i]);
    return Write(*uniform, set, std::move(block));
}

// Swaps the n x n block of registers starting at `first` about its diagonal.
void TransposeRegisters(std::vector<uint32_t>& block, size_t first, int32_t n) {
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = r + 1; c < n; ++c)
            std::swap(block[(first + size_t(r)) * 4 + size_t(c)], block[(first + size_t(c)) * 4 + size_t(r)]);
}

// The array setters' layout of `count` values (as 32-bit words) over the uniform's shape.
bool WriteArray(int32_t handle, const uint32_t* words, size_t count, gfx::ShaderRegisterSet set) {
    const SShaderUniform* uniform = Target(handle);
    if (!uniform) return false;
    if (uniform->columns == 4 && uniform->rows == 1 && count % 4 == 0) {
        const size_t registers = std::min(count / 4, size_t(uniform->registerCount));
        return Write(*uniform, set, std::vector<uint32_t>(words, words + registers * 4));
    }
    const int32_t elementSize = uniform->columns * uniform->rows;
    if (elementSize <= 0 || uniform->columns > 4) return false;
    // Only what the uniform's registers can take is laid out.
    const size_t perElement = size_t(uniform->rows);
    const size_t elements = (count + size_t(elementSize) - 1) / size_t(elementSize);
    const size_t registers = std::min(perElement * elements, size_t(uniform->registerCount) + perElement);
    std::vector<uint32_t> block(registers * 4, 0u);
    const size_t usable = std::min(count, registers * size_t(uniform->columns));
    for (size_t i = 0; i < usable; ++i)
        block[(i / size_t(uniform->columns)) * 4 + i % size_t(uniform->columns)] = words[i];
    if (uniform->rows == uniform->columns && uniform->rows > 1 && Transposing())
        for (size_t first = 0; first + perElement <= registers; first += perElement)
            TransposeRegisters(block, first, uniform->rows);
    if (block.size() > size_t(uniform->registerCount) * 4) block.resize(size_t(uniform->registerCount) * 4);
    return Write(*uniform, set, std::move(block));
}

} // namespace

bool Shader_SetUniformB(int32_t handle, int32_t count, const int32_t values[4]) {
    return WriteOne(handle, count, values, gfx::ShaderRegisterSet::Boolean,
                    [](int32_t value) { return uint32_t(value != 0); });
}

bool Shader_SetUniformI(int32_t handle, int32_t count, const int32_t values[4]) {
    return WriteOne(handle, count, values, gfx::ShaderRegisterSet::Integer,
                    [](int32_t value) { return uint32_t(value); });
}

bool Shader_SetUniformF(int32_t handle, int32_t count, const float values[4]) {
    return WriteOne(handle, count, values, gfx::ShaderRegisterSet::Float, Bits);
}

bool Shader_SetUniformIArray(int32_t handle, std::span<const int32_t> values) {
    std::vector<uint32_t> words(values.begin(), values.end());
    return WriteArray(handle, words.data(), words.size(), gfx::ShaderRegisterSet::Integer);
}

bool Shader_SetUniformFArray(int32_t handle, std::span<const float> values) {
    std::vector<uint32_t> words(values.size());
    for (size_t i = 0; i < values.size(); ++i) words[i] = Bits(values[i]);
    return WriteArray(handle, words.data(), words.size(), gfx::ShaderRegisterSet::Float);
}

bool Shader_SetUniformMatrix(int32_t handle, int32_t matrices, const float* values) {
    const SShaderUniform* uniform = Target(handle);
    if (!uniform || matrices <= 0 || !values) return false;
    // No more matrices than the uniform's registers take.
    const int32_t fit = std::max(1, (uniform->registerCount + 3) / 4);
    const int32_t count = std::min(matrices, fit);
    std::vector<uint32_t> block(size_t(count) * 16);
    for (size_t i = 0; i < block.size(); ++i) block[i] = Bits(values[i]);
    if (uniform->rows == 4 && uniform->columns == 4 && Transposing())
        for (int32_t m = 0; m < count; ++m) TransposeRegisters(block, size_t(m) * 4, 4);
    if (block.size() > size_t(uniform->registerCount) * 4) block.resize(size_t(uniform->registerCount) * 4);
    return Write(*uniform, gfx::ShaderRegisterSet::Float, std::move(block));
}

void Shader_UploadMatrices() {
    const SShader* shader = Shader_Applied();
    if (!shader || shader->handles[kShaderMatrices] < 0) return;
    float values[5 * 16];
    for (int32_t i = 0; i < 5; ++i) std::memcpy(values + i * 16, g_GRTransform.matrices[i].m, sizeof(float) * 16);
    Shader_SetUniformMatrix(shader->handles[kShaderMatrices], 5, values);
}

void Shader_UploadLights() {
    const SShader* shader = Shader_Applied();
    if (!shader) return;
    const int32_t* handles = shader->handles;
    if (handles[kShaderAmbientColour] >= 0) {
        const uint32_t ambient = uint32_t(g_Lights.ambient);
        const float colour[4] = {float(ambient & 0xFF) / 255.0f, float((ambient >> 8) & 0xFF) / 255.0f,
                                 float((ambient >> 16) & 0xFF) / 255.0f, float(ambient >> 24) / 255.0f};
        Shader_SetUniformF(handles[kShaderAmbientColour], 4, colour);
    }
    float directions[kLightCount * 4], positions[kLightCount * 4], colours[kLightCount * 4];
    for (int32_t i = 0; i < kLightCount; ++i) {
        const SLightEntry& light = g_Lights.lights[i];
        for (int32_t c = 0; c < 4; ++c) {
            directions[i * 4 + c] = light.direction[c];
            positions[i * 4 + c] = light.position[c];
            colours[i * 4 + c] = light.colour[c] * light.enabled;
        }
    }
    if (handles[kShaderLightDirections] >= 0) Shader_SetUniformFArray(handles[kShaderLightDirections], directions);
    if (handles[kShaderLightPositions] >= 0) Shader_SetUniformFArray(handles[kShaderLightPositions], positions);
    if (handles[kShaderLightColours] >= 0) Shader_SetUniformFArray(handles[kShaderLightColours], colours);
    if (handles[kShaderLightingEnabled] >= 0) {
        const int32_t on[4] = {g_Lights.lighting ? 1 : 0, 0, 0, 0};
        Shader_SetUniformB(handles[kShaderLightingEnabled], 1, on);
    }
}
