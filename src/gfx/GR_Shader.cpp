// The shader table, the SHDR chunk reader, compiling, and the current shader.
#include "gfx/GR_Shader.h"

#include "core/Asset_Table.h"
#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "gamefile/Chunk_Input.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/device/gl/GL_ShaderTranslate.h"

#include <cstring>
#include <memory>

namespace {

// A name shared by several shaders answers the first of them.
AssetTable<SShader> g_Shaders(AssetNameOrder::First);

// `wanted` is what was last asked for and `applied` is what Shader_Apply last put into effect;
// `changed` says that they differ. Both point at records owned by g_Shaders, so they must be
// cleared before the table is.
struct SShaderCurrent {
    SShader* wanted = nullptr;
    SShader* applied = nullptr;
    bool changed = false;
    int32_t baseTextureRegister = 0;
};
SShaderCurrent g_Current;

constexpr char kInvalidShader[] = "Invalid shader";

// A blob of a shader entry, inside the chunk; offset 0 is none.
bool ReadBlob(const ByteReader& chunk, uint32_t offset, uint32_t size, const uint8_t** out) {
    *out = nullptr;
    // A missing blob is a success with a null pointer; only an offset whose block does not fit the
    // chunk fails.
    return offset == 0 || chunk.Block(offset, size, out);
}

// Fills a record from the entry at `at`; false when any part of the entry leaves the chunk or
// names a text outside the image.
bool ReadEntry(const ByteReader& chunk, uint64_t at, SShader* shader) {
    // An entry is a run of 32-bit words: 0 the name, 1 the kind, 2 to 9 the eight sources, 10 the
    // attribute count n, and from 11 the n attribute names. An extended entry goes on with its
    // version at 11 + n, four offset and size pairs from 12 + n, and two more offsets at 20 + n
    // and 22 + n. With n = 2 the version is word 13.
    uint32_t word = 0;
    auto read = [&](uint64_t index, uint32_t* out) { return chunk.U32(at + index * 4, out); };
    if (!read(0, &word)) return false;
    const char* name = nullptr;
    if (!chunk.Text(word, &name)) return false;
    shader->name = name ? name : "";
    if (!read(1, &word)) return false;
    // The top bit only marks that the extended words follow; the other 31 bits are the kind.
    const bool extended = (word & 0x80000000u) != 0;
    shader->kind = int32_t(word & 0x7FFFFFFFu);
    for (int32_t i = 0; i < kShaderSourceCount; ++i)
        if (!read(2 + uint64_t(i), &word) || !chunk.Text(word, &shader->sources[i])) return false;
    uint32_t count = 0;
    if (!read(10, &count)) return false;
    // The count is not checked beforehand; one that is too large ends at the first word that
    // cannot be read, which fails the entry.
    for (uint32_t i = 0; i < count; ++i) {
        const char* attribute = nullptr;
        if (!read(11 + uint64_t(i), &word) || !chunk.Text(word, &attribute)) return false;
        shader->attributes.push_back(attribute ? attribute : "");
    }
    if (!extended) return true;
    const uint64_t n = count;
    uint32_t version = 0;
    if (!read(11 + n, &version)) return false;
    if (version >= 1) {
        for (uint64_t i = 0; i < 4; ++i) {
            uint32_t offset = 0, size = 0;
            if (!read(12 + n + i * 2, &offset) || !read(13 + n + i * 2, &size)) return false;
            if (!ReadBlob(chunk, offset, size, &shader->blobs[i])) return false;
            shader->blobSizes[i] = shader->blobs[i] ? size : 0;
        }
    }
    if (version >= 2) {
        // These offsets stand two words apart, and the word after each is not read. With no size
        // at hand, 0 is passed to ReadBlob.
        for (uint64_t i = 0; i < 2; ++i) {
            uint32_t offset = 0;
            if (!read(20 + n + i * 2, &offset) || !ReadBlob(chunk, offset, 0, &shader->further[i])) return false;
        }
    }
    return true;
}

void LogInvalid(const SShader* shader) {
    g_DebugConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                           shader->name);
}

// Setting `failed` is what makes Shader_Bind raise this text when the shader is used. The stage is
// 0 for vertex and 1 for pixel, the reverse of SShaderUniform::stage.
void SetError(SShader* shader, std::string text, uint8_t stage) {
    shader->failed = true;
    shader->error = std::move(text);
    shader->errorStage = stage;
}

void FreeNative(SShader* shader) {
    if (!shader->native) return;
    shader->native->Release();
    shader->native.reset();
}

// Index of the uniform named `name`, or -1.
int32_t FindExact(const SNativeShader& native, const std::string& name) {
    for (size_t i = 0; i < native.uniforms.size(); ++i)
        if (native.uniforms[i].name == name) return int32_t(i);
    return -1;
}

} // namespace

void SNativeShader::Release() {
    // Clearing the pointer afterwards lets Release run again from the destructor without releasing
    // the program twice.
    if (program) program->Release();
    program = nullptr;
    uniforms.clear();
}

// --- table ---------------------------------------------------------------------------------------

void Shader_FreeAll() {
    // The order matters: the device lets go of the program first, then the current pointers are
    // dropped, and only then are programs and records freed.
    if (g_Current.applied && g_Display.device) g_Display.device->SetShader(nullptr);
    g_Current = SShaderCurrent{};
    g_Shaders.ForEach([](int32_t, SShader& shader) { FreeNative(&shader); });
    g_Shaders.Clear();
}

// The records keep their sources, so Shader_Compile can build them again on a later device. Until
// then Shader_FindUniform answers -1 for them, as it does for any record without a native part.
void Shader_ReleaseNative() {
    if (g_Display.device) g_Display.device->SetShader(nullptr);
    g_Current = SShaderCurrent{};
    g_Shaders.ForEach([](int32_t, SShader& shader) { FreeNative(&shader); });
}

bool Shader_Load(const ChunkInput& input, std::string*) {
    Shader_FreeAll();
    GameImage chunk;
    // Without a chunk body the load still succeeds, and the table stays empty after the free
    // above.
    if (!Chunk_Body(input, &chunk, nullptr)) return true;
    // A damaged list loads the shaders of the offsets that fit the chunk; an offset outside it
    // is a shader that cannot be read.
    const uint64_t list = input.chunk.offset;
    uint32_t count = 0;
    std::string damage;
    if (!chunk.Count(list, 4, &count, &damage)) g_DebugConsole->Output("SHDR: %s\n", damage.c_str());
    // The chunk's programs are translated within one budget of time and text: a chunk of hostile
    // programs still loads in bounded time, its programs past the budget refused.
    const gfx::HLSLTranslationBudget budget;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        const bool listed = chunk.ListEntry(list, i, &offset, &damage);
        if (!listed) g_DebugConsole->Output("SHDR: %s\n", damage.c_str());
        if (offset == 0) {
            g_Shaders.Append(nullptr, nullptr); // an empty slot keeps the later ids
            continue;
        }
        auto shader = std::make_unique<SShader>();
        // Taken before the Append below, so it equals the slot the record is about to fill.
        shader->index = g_Shaders.Count();
        const bool read = listed && ReadEntry(chunk, offset, shader.get());
        if (!read) {
            // ReadEntry may have filled some fields before failing. A blank record that keeps only
            // the index replaces them, so no half-read entry stays in the table.
            SShader bad;
            bad.index = shader->index;
            *shader = std::move(bad);
        }
        // The plain pointer stays valid after the unique_ptr is moved into the table, as the
        // record itself does not move.
        SShader* record = shader.get();
        g_Shaders.Append(std::move(shader), record->name);
        if (!read || !Shader_Compile(record)) {
            // Shader_Compile sets its own error when the device refuses a program, and that text
            // is kept. The general one is for entries that could not be read, lack an HLSL source,
            // or met no device.
            if (!record->failed) {
                LogInvalid(record);
                SetError(record, kInvalidShader, 0);
            }
        }
    }
    return true;
}

int32_t Shader_Count() {
    return g_Shaders.Count();
}

SShader* Shader_Data(int32_t index) {
    return g_Shaders.Data(index);
}

bool Shader_Exists(int32_t index) {
    return g_Shaders.Exists(index);
}

int32_t Shader_Find(const char* name) {
    return g_Shaders.Find(name);
}

// Needs both HLSL sources and a device; without them it returns false, sets no error and leaves
// any existing program alone. Past those checks the old program is freed before the new one is
// made, so a failed compile leaves the record without one.
bool Shader_Compile(SShader* shader) {
    const char* vertex = shader->sources[kShaderHLSLVertex];
    const char* pixel = shader->sources[kShaderHLSLPixel];
    if (!vertex || !*vertex || !pixel || !*pixel) return false;
    gfx::GfxDevice* device = g_Display.device;
    if (!device) return false;
    FreeNative(shader);
    gfx::ShaderFailure failure;
    gfx::DeviceShader* program = device->CreateShader(vertex, pixel, &failure);
    if (!program) {
        const bool pixelStage = failure.stage == gfx::ShaderStage::Pixel;
        // A shader that failed without messages still needs a text to raise later, so a fixed one
        // stands in.
        if (failure.messages.empty()) {
            SetError(shader, "D3DXCompile failed - result\n", pixelStage ? 1 : 0);
            return false;
        }
        if (pixelStage)
            g_DebugConsole->Output("Error in fragment shader \"%s\"\n\n %s\n", shader->name, failure.messages.c_str());
        else
            g_DebugConsole->Output("Error in vertex shader \"%s\":\n\n %s\n", shader->name, failure.messages.c_str());
        SetError(shader, failure.messages, pixelStage ? 1 : 0);
        return false;
    }
    shader->native = std::make_unique<SNativeShader>();
    shader->native->program = program;
    Shader_BuildUniformTable(shader);
    return true;
}

// Copies the program's constants in the order given, since script handles are indices into this
// list, and then looks up the engine's own names. It must run again for each new program, because
// the handles of the last one need not fit.
void Shader_BuildUniformTable(SShader* shader) {
    if (!shader->native || !shader->native->program) return;
    SNativeShader& native = *shader->native;
    native.uniforms.clear();
    for (const gfx::ShaderConstant& constant : native.program->Constants()) {
        SShaderUniform uniform;
        uniform.name = constant.name;
        uniform.stage = constant.stage == gfx::ShaderStage::Vertex ? 1 : 0;
        uniform.set = constant.set;
        uniform.registerIndex = constant.registerIndex;
        uniform.registerCount = constant.registerCount;
        uniform.constantClass = constant.constantClass;
        uniform.type = constant.type;
        uniform.bytes = constant.bytes;
        uniform.columns = constant.columns;
        uniform.rows = constant.rows;
        uniform.columnsTimesRows = constant.columns * constant.rows;
        uniform.elements = constant.elements;
        native.uniforms.push_back(std::move(uniform));
    }
    // The names follow the order of ShaderEngineHandle, whose values index this array and
    // `handles` alike.
    static const char* const kEngineNames[kShaderEngineHandles] = {
        "vt_BaseTexture",   "vt_Matrices",      "vt_Lights_Direction", "vt_Lights_PosRange",
        "vt_Lights_Colour", "vt_AmbientColour", "vt_LightingEnabled"};
    // This slot gets a sampler register and the others get uniform indices, which is why the loop
    // starts at kShaderMatrices.
    shader->handles[kShaderBaseTexture] = Shader_FindSampler(shader, kEngineNames[kShaderBaseTexture]);
    for (int32_t i = kShaderMatrices; i < kShaderEngineHandles; ++i)
        shader->handles[i] = Shader_FindUniform(shader, kEngineNames[i]);
}

// --- current shader ------------------------------------------------------------------------------

SShader* Shader_Wanted() {
    return g_Current.wanted;
}

SShader* Shader_Applied() {
    return g_Current.applied;
}

bool Shader_Changed() {
    return g_Current.changed;
}

// Only notes the request; the device is not touched until Shader_Apply. With A applied, asking for
// B sets `changed`, and asking for A again clears it, so a switch there and back costs no flush.
void Shader_SetPending(SShader* shader) {
    if (shader == g_Current.wanted) return;
    g_Current.wanted = shader;
    g_Current.changed = shader != g_Current.applied;
}

void Shader_Bind(SShader* shader) {
    gfx::GfxDevice* device = g_Display.device;
    if (!shader) {
        if (device) device->SetShader(nullptr);
        return;
    }
    if (shader->failed) {
        // The error context is shared, so it is filled with the shader's details for this one
        // report and put back if the call returns.
        const ErrorEventContext saved = g_ErrorContext;
        g_ErrorContext.eventType = ERROR_EVENT_SHADER;
        g_ErrorContext.shaderName = shader->name;
        g_ErrorContext.fragmentStage = shader->errorStage == 1;
        Error_Runtime("%s", shader->error.c_str());
        g_ErrorContext = saved;
        if (device) device->SetShader(nullptr);
        return;
    }
    // A record without a native part binds null, which is the fixed-function pipeline.
    if (device) device->SetShader(shader->native ? shader->native->program : nullptr);
}

int32_t Shader_BaseTextureStage() {
    return g_Current.baseTextureRegister;
}

void Shader_Apply() {
    // Waiting draws belong to the shader still on the device, so they are sent before it is
    // exchanged.
    GR_Batch_Flush();
    g_Current.applied = g_Current.wanted;
    g_Current.changed = false;
    SShader* shader = g_Current.applied;
    Shader_Bind(shader);
    if (!shader) {
        g_Current.baseTextureRegister = 0;
        return;
    }
    const int32_t base = shader->handles[kShaderBaseTexture];
    // A shader without the base texture sampler has -1 here, and that or a register past the
    // device's stages falls back to stage 0.
    g_Current.baseTextureRegister = base >= 0 && base < gfx::kSamplerStageCount ? base : 0;
    // The uploads act on the applied shader, so they come after `applied` is set and its program
    // is bound.
    Shader_UploadMatrices();
    Shader_UploadLights();
}

// Leaves g_Current as it is, so the shader still counts as applied while it is off the device. The
// result is to be handed to Shader_Resume.
SShader* Shader_Suspend() {
    SShader* applied = g_Current.applied;
    if (applied && g_Display.device) g_Display.device->SetShader(nullptr);
    return applied;
}

// Does nothing if another shader was applied in between, so a stale pointer cannot displace the
// newer program. It is compared with `applied` before it is dereferenced.
void Shader_Resume(SShader* shader) {
    if (shader && shader == g_Current.applied && !shader->failed && shader->native && g_Display.device)
        g_Display.device->SetShader(shader->native->program);
}

void Shader_SetById(int32_t id) {
    SShader* shader = nullptr;
    if (id != -1) {
        shader = Shader_Data(id);
        // An empty slot also gives null here, so its id is refused like one out of range.
        if (!shader) {
            Error_ReportRuntime("Illegal shader handle", false);
            return;
        }
    }
    Shader_SetPending(shader);
    // Setting the shader that is already applied leaves `changed` false, which skips the flush and
    // the uploads.
    if (g_Current.changed) Shader_Apply();
}

void Shader_ResetCurrent() {
    GR_Batch_Flush();
    Shader_SetPending(nullptr);
    if (g_Current.changed) Shader_Apply();
}

void Shader_LayerBegin(int32_t shader) {
    if (shader != -1) Shader_SetById(shader);
}

void Shader_LayerEnd(int32_t shader) {
    // Goes back to no shader, not to the one that was current before the layer began.
    if (shader != -1) Shader_ResetCurrent();
}

// --- uniform look-up -----------------------------------------------------------------------------

int32_t Shader_FindUniform(const SShader* shader, const char* name) {
    if (!shader || !shader->native || !name) return -1;
    // A program that declares both `_name` and `name` answers with the underscored one.
    const int32_t underscored = FindExact(*shader->native, std::string("_") + name);
    return underscored >= 0 ? underscored : FindExact(*shader->native, name);
}

int32_t Shader_FindSampler(const SShader* shader, const char* name) {
    const int32_t found = Shader_FindUniform(shader, name);
    // Returns the register the sampler is bound to, not an index into the table. A found index
    // implies that `shader` and its native part exist, so neither is tested again.
    return found >= 0 ? shader->native->uniforms[size_t(found)].registerIndex : -1;
}
