// The game's shaders: the SHDR chunk, the shader table, compiling each entry's HLSL vertex and
// pixel programs on the device, the current shader, the engine's uniforms (matrices, lights,
// ambient colour, lighting switch) and the script uniforms.
//
// A script's shader id is an index into the table. An entry the chunk leaves empty keeps its
// index as an empty slot, so that every later id still names its own shader. A shader that did
// not compile stays in the table with its error text, and raises it (fatally) when it is used.
#pragma once

#include "gfx/device/Device_Interface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct ChunkInput;

// One entry of the uniform table: a constant or sampler of the vertex program, then of the pixel
// program, as the program's reflection describes it. A script uniform handle is an index here.
struct SShaderUniform {
    std::string name;
    uint8_t stage = 1; // 1 vertex, 0 pixel
    gfx::ShaderRegisterSet set = gfx::ShaderRegisterSet::Float;
    int32_t registerIndex = 0;
    int32_t registerCount = 0;
    gfx::ShaderConstantClass constantClass = gfx::ShaderConstantClass::Scalar;
    gfx::ShaderConstantType type = gfx::ShaderConstantType::Float;
    int32_t bytes = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t columnsTimesRows = 0;
    int32_t elements = 1;
};

// What the device made of a shader: its program and the uniform table.
struct SNativeShader {
    gfx::DeviceShader* program = nullptr; // referenced: released by Release or with the record
    std::vector<SShaderUniform> uniforms;
    SNativeShader() = default;
    SNativeShader(const SNativeShader&) = delete;
    SNativeShader& operator=(const SNativeShader&) = delete;
    ~SNativeShader() { Release(); }
    // Releases the program and empties the table.
    void Release();
};

// The seven engine handles, in this order.
enum ShaderEngineHandle : int32_t {
    kShaderBaseTexture = 0, // a sampler register, not a uniform handle
    kShaderMatrices,
    kShaderLightDirections,
    kShaderLightPositions,
    kShaderLightColours,
    kShaderAmbientColour,
    kShaderLightingEnabled,
    kShaderEngineHandles,
};

// Source texts of an entry; the vertex and pixel programs this runner compiles are the HLSL ones.
constexpr int32_t kShaderSourceCount = 8;
constexpr int32_t kShaderHLSLVertex = 4;
constexpr int32_t kShaderHLSLPixel = 5;

struct SShader {
    int32_t index = -1;
    const char* name = ""; // in the game file image
    int32_t kind = 0;
    const char* sources[kShaderSourceCount] = {};
    const uint8_t* blobs[4] = {};
    const uint8_t* further[2] = {};
    uint32_t blobSizes[4] = {};
    bool failed = false; // the error text below holds
    std::string error;
    uint8_t errorStage = 0; // 0 vertex, 1 pixel
    std::vector<const char*> attributes;
    // Null until compiled. Owned: a record dropped without the shutdown (the process ending after
    // a fatal error, while the device still stands) releases its program with it.
    std::unique_ptr<SNativeShader> native;
    int32_t handles[kShaderEngineHandles] = {-1, -1, -1, -1, -1, -1, -1};
};

// --- table ---------------------------------------------------------------------------------------
// The SHDR chunk reader: frees every existing record (their programs too), then builds and
// compiles a record for each listed entry. A damaged entry becomes a shader with the error
// "Invalid shader"; the load itself never fails. The entries' programs are translated within one
// budget of time and text (HLSLTranslationBudget, GL_ShaderTranslate.h): a program past a bound
// fails its shader with the reason as its error.
bool Shader_Load(const ChunkInput& input, std::string* error);
// Frees every record and its program; no shader is current afterwards.
void Shader_FreeAll();
// Releases every record's program (before the device goes); the records stay, never compiled.
void Shader_ReleaseNative();
// Slots of the table, empty ones included.
int32_t Shader_Count();
// The record, or null out of range or for an empty slot.
SShader* Shader_Data(int32_t index);
bool Shader_Exists(int32_t index);
// Index of the first record with that name, else -1.
int32_t Shader_Find(const char* name);
// Compiles a record's programs on the current device; true when both compiled.
bool Shader_Compile(SShader* shader);
void Shader_BuildUniformTable(SShader* shader);

// --- current shader ------------------------------------------------------------------------------
SShader* Shader_Wanted();
SShader* Shader_Applied();
bool Shader_Changed();
void Shader_SetPending(SShader* shader);
void Shader_Apply();
// Sets the record's program on the device (null: the fixed-function pipeline); a record with an
// error text raises it as a fatal shader-compilation error.
void Shader_Bind(SShader* shader);
// The texture stage the batch binds its texture on: the applied shader's base-texture register.
int32_t Shader_BaseTextureStage();
// Uploads the five engine matrices to the applied shader (after a matrix change).
void Shader_UploadMatrices();
// Uploads the light directions, positions and colours, the ambient colour and the switch.
void Shader_UploadLights();
// For code that must draw without the game's shader for a moment (the drawn clear): takes the
// applied shader off the device and gives it back.
SShader* Shader_Suspend();
void Shader_Resume(SShader* shader);
// What shader_set and shader_reset do, for the room's layers: a shader id (-1 for none; anything
// else outside the table raises "Illegal shader handle" and changes nothing), and back to none.
void Shader_SetById(int32_t id);
void Shader_ResetCurrent();
// The room's layer walk: a layer whose shader is not -1 draws through it. Begin before the
// layer's begin script, end after its end script.
void Shader_LayerBegin(int32_t shader);
void Shader_LayerEnd(int32_t shader);

// --- uniforms ------------------------------------------------------------------------------------
// -1 for a record that never compiled or a name it does not have; the name with a leading
// underscore is looked for first.
int32_t Shader_FindUniform(const SShader* shader, const char* name);
int32_t Shader_FindSampler(const SShader* shader, const char* name);
// The setters act on the applied shader and return false when there is none, it never compiled,
// or the handle is outside its table. Each writes the whole entry: registers beyond what the
// values fill are written as 0, and nothing spills past the entry's last register.
bool Shader_SetUniformB(int32_t handle, int32_t count, const int32_t values[4]);
bool Shader_SetUniformI(int32_t handle, int32_t count, const int32_t values[4]);
bool Shader_SetUniformF(int32_t handle, int32_t count, const float values[4]);
bool Shader_SetUniformIArray(int32_t handle, std::span<const int32_t> values);
bool Shader_SetUniformFArray(int32_t handle, std::span<const float> values);
bool Shader_SetUniformMatrix(int32_t handle, int32_t matrices, const float* values);
