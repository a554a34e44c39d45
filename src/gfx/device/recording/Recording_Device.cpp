/*
 * Implements a graphics device that keeps textures, surfaces and vertex buffers in plain process
 * memory and writes down the calls it accepts, so that a run can be inspected without a GPU.
 * Setters check their arguments, append to the call list and update the current state; a draw
 * rasterises nothing and stores its vertices with a snapshot of that state. Pixels change only
 * through Clear, StretchRect and writes into locked textures. The objects report their creation
 * and deletion through a raw device pointer, so they must be gone before the device is. Incoming
 * surfaces and buffers are cast to the types defined here, so they must come from such a device.
 */
#include "gfx/device/recording/Recording_Device.h"

#include "gfx/device/gl/GL_ShaderTranslate.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

// Declared ahead because surfaces and textures refer to each other: a surface can view a texture
// level, and a texture creates such surfaces.
class RecordingTexture;

// A surface backed by memory: its own block, or one level of a texture (which it keeps alive).
class RecordingSurface final : public DeviceSurface {
public:
    // The block holds width times height pixels, zero-filled: 640 by 480 at 4 bytes is 1228800
    // bytes. The minimum of one byte per pixel matters for the device's own depth surface, whose
    // format is not checked for a size of 0 as the Create methods do.
    RecordingSurface(RecordingDevice* device, int32_t width, int32_t height, PixelFormat format, bool depth)
        : m_device(device), m_width(width), m_height(height), m_format(format), m_depth(depth),
          m_own(size_t(width) * size_t(height) * size_t(std::max(BytesPerPixel(format), 1))) {
        m_device->ObjectCreated();
    }
    RecordingSurface(RecordingDevice* device, RecordingTexture* texture, int32_t level);
    ~RecordingSurface() override;

    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    PixelFormat Format() const override { return m_format; }
    bool IsDepthStencil() const override { return m_depth; }
    DeviceTexture* OwnerTexture() const override;
    uint8_t* Bits();
    // Rows are packed without padding. This must use the same minimum of one byte per pixel as the
    // constructor, or row offsets would not match the block.
    int32_t Pitch() const { return m_width * std::max(BytesPerPixel(m_format), 1); }

private:
    RecordingDevice* m_device;
    int32_t m_width, m_height;
    PixelFormat m_format;
    bool m_depth;
    // Stays empty when the surface is a texture level; Bits then points into the texture instead.
    std::vector<uint8_t> m_own;
    // Null for a surface with its own block. Otherwise it is a counted reference, taken in the
    // constructor and given back in the destructor.
    RecordingTexture* m_texture = nullptr;
    int32_t m_level = 0;
};

// A texture with one byte block per mip level. Lock hands out a pointer straight into the block,
// so writes take effect at once and Unlock only clears the level's flag.
class RecordingTexture final : public DeviceTexture {
public:
    RecordingTexture(RecordingDevice* device, int32_t width, int32_t height, int32_t levels, bool target,
                     PixelFormat format)
        : m_device(device), m_width(width), m_height(height), m_target(target), m_format(format) {
        // Zero or a negative count asks for the full chain down to 1 by 1.
        if (levels <= 0) {
            levels = 1;
            // One level is added per halving until both sides are at most 1. For 256 by 64 the
            // loop runs eight times and gives nine levels; for 5 by 3 it gives three.
            for (int32_t w = width, h = height; w > 1 || h > 1; w >>= 1, h >>= 1) ++levels;
        }
        m_levels.resize(size_t(levels));
        for (int32_t level = 0; level < levels; ++level)
            m_levels[size_t(level)].resize(size_t(LevelWidth(level)) * size_t(LevelHeight(level)) *
                                           size_t(std::max(BytesPerPixel(format), 1)));
        m_locked.assign(size_t(levels), false);
        m_device->ObjectCreated();
    }
    ~RecordingTexture() override { m_device->ObjectDeleted(); }

    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    int32_t Levels() const override { return int32_t(m_levels.size()); }
    PixelFormat Format() const override { return m_format; }
    bool IsRenderTarget() const override { return m_target; }
    // The shorter side reaches zero before the longer one does, so it is held at 1: level 7 of a
    // 256 by 64 texture is 2 by 1.
    int32_t LevelWidth(int32_t level) const { return std::max(m_width >> level, 1); }
    int32_t LevelHeight(int32_t level) const { return std::max(m_height >> level, 1); }
    int32_t Pitch(int32_t level) const { return LevelWidth(level) * std::max(BytesPerPixel(m_format), 1); }
    // Does not check the level; callers pass one that is already known to exist.
    uint8_t* LevelBits(int32_t level) { return m_levels[size_t(level)].data(); }

    // A level can be locked once at a time, while different levels may be locked together. The
    // flags argument is ignored. A refused lock leaves both the flag and the output untouched.
    bool Lock(int32_t level, const Rect* area, LockedRect* out, uint32_t) override {
        // The range tests come first because the flag lookup indexes with the level.
        if (level < 0 || level >= Levels() || m_locked[size_t(level)] || !out) return false;
        int32_t x = 0, y = 0;
        if (area) {
            // The area must lie wholly inside the level and must not be empty; it is refused
            // rather than clipped.
            if (area->left < 0 || area->top < 0 || area->right > LevelWidth(level) ||
                area->bottom > LevelHeight(level) || area->left >= area->right || area->top >= area->bottom)
                return false;
            x = area->left;
            y = area->top;
        }
        m_locked[size_t(level)] = true;
        // The pitch is that of the whole level even when only an area is locked, so the caller
        // steps from row to row with it. With 4-byte pixels, a level 64 wide and an area starting
        // at (8, 2), the pitch is 256 and the pointer starts 2 * 256 + 8 * 4 = 544 bytes in.
        out->pitch = Pitch(level);
        out->bits = LevelBits(level) + size_t(y) * size_t(out->pitch) +
                    size_t(x) * size_t(std::max(BytesPerPixel(m_format), 1));
        return true;
    }
    bool Unlock(int32_t level) override {
        if (level < 0 || level >= Levels() || !m_locked[size_t(level)]) return false;
        m_locked[size_t(level)] = false;
        return true;
    }
    // Each call makes a new surface object. Two calls for one level therefore give different
    // pointers that share the same bytes, and the caller must release each of them.
    DeviceSurface* GetSurfaceLevel(int32_t level) override {
        if (level < 0 || level >= Levels()) return nullptr;
        return new RecordingSurface(m_device, this, level);
    }

private:
    RecordingDevice* m_device;
    int32_t m_width, m_height;
    bool m_target;
    PixelFormat m_format;
    // Neither the list nor its blocks change size after construction, so pointers from Lock and
    // LevelBits stay good for the texture's lifetime.
    std::vector<std::vector<uint8_t>> m_levels;
    std::vector<bool> m_locked;
};

// Defined after RecordingTexture because it calls that class's methods, which need the complete
// type.
RecordingSurface::RecordingSurface(RecordingDevice* device, RecordingTexture* texture, int32_t level)
    : m_device(device), m_width(texture->LevelWidth(level)), m_height(texture->LevelHeight(level)),
      m_format(texture->Format()), m_depth(false), m_texture(texture), m_level(level) {
    // The surface has no pixels of its own here, so it must keep the texture alive; otherwise Bits
    // would point into freed memory once the caller released the texture.
    m_texture->AddRef();
    m_device->ObjectCreated();
}

RecordingSurface::~RecordingSurface() {
    if (m_texture) m_texture->Release();
    m_device->ObjectDeleted();
}

// The pointer is borrowed: no reference is added, and it is null for a surface that owns its
// block.
DeviceTexture* RecordingSurface::OwnerTexture() const {
    return m_texture;
}

uint8_t* RecordingSurface::Bits() {
    return m_texture ? m_texture->LevelBits(m_level) : m_own.data();
}

// A vertex buffer as a byte array. It allows one lock at a time and, like the textures, gives out
// its storage directly, so a draw sees whatever has been written so far.
class RecordingVertexBuffer final : public DeviceVertexBuffer {
public:
    RecordingVertexBuffer(RecordingDevice* device, int32_t bytes, bool dynamic, uint32_t fvf)
        : m_device(device), m_bytes(size_t(bytes)), m_dynamic(dynamic), m_fvf(fvf) {
        m_device->ObjectCreated();
    }
    ~RecordingVertexBuffer() override { m_device->ObjectDeleted(); }
    int32_t Length() const override { return int32_t(m_bytes.size()); }
    bool IsDynamic() const override { return m_dynamic; }
    uint32_t Fvf() const override { return m_fvf; }
    // Returns null when the buffer is already locked, when the device is set to make locks fail,
    // or when the range does not fit. The flags argument is ignored.
    void* Lock(int32_t offset, int32_t size, uint32_t) override {
        if (m_locked || m_device->VertexBufferLocksFail()) return nullptr;
        // Subtracting the offset from the length, already known to be no smaller, cannot overflow
        // as offset plus size could. In a buffer of 100 bytes, offset 60 with size 40 passes and
        // size 41 does not. A size of 0 is accepted and still takes the lock.
        if (offset < 0 || size < 0 || offset > Length() || size > Length() - offset) return nullptr;
        m_locked = true;
        return m_bytes.data() + offset;
    }
    bool Unlock() override {
        if (!m_locked) return false;
        m_locked = false;
        return true;
    }
    const uint8_t* Bytes() const { return m_bytes.data(); }

private:
    RecordingDevice* m_device;
    std::vector<uint8_t> m_bytes;
    bool m_dynamic;
    uint32_t m_fvf;
    bool m_locked = false;
};

// A vertex layout, copied element by element at creation so that the caller's array need not
// outlive the call. Exactly the given count is taken; no end marker is looked for.
class RecordingDeclaration final : public DeviceVertexDeclaration {
public:
    RecordingDeclaration(RecordingDevice* device, const VertexElement* elements, int32_t count)
        : m_device(device), m_elements(elements, elements + count) {
        m_device->ObjectCreated();
    }
    ~RecordingDeclaration() override { m_device->ObjectDeleted(); }
    int32_t ElementCount() const override { return int32_t(m_elements.size()); }
    // The index is not checked and must be below ElementCount.
    const VertexElement& Element(int32_t index) const override { return m_elements[size_t(index)]; }

private:
    RecordingDevice* m_device;
    std::vector<VertexElement> m_elements;
};

// A program as the recording device keeps it: the translator's reflection, no code.
class RecordingShader final : public DeviceShader {
public:
    RecordingShader(RecordingDevice* device, std::vector<ShaderConstant> constants)
        : m_device(device), m_constants(std::move(constants)) {
        m_device->ObjectCreated();
    }
    ~RecordingShader() override { m_device->ObjectDeleted(); }
    const std::vector<ShaderConstant>& Constants() const override { return m_constants; }

private:
    RecordingDevice* m_device;
    std::vector<ShaderConstant> m_constants;
};

} // namespace

// Registers are four words each, so index 2, component 1 is word 9. The index counts from the
// first register of this write, not from register 0. The word's bits are copied into a float
// rather than converted. Neither argument is checked.
float RecordedConstants::Float(int32_t index, int32_t component) const {
    float value;
    std::memcpy(&value, &words[size_t(index) * 4 + size_t(component)], sizeof value);
    return value;
}

// Uses the same indexing as Float, but reads the word as a signed integer.
int32_t RecordedConstants::Int(int32_t index, int32_t component) const {
    return int32_t(words[size_t(index) * 4 + size_t(component)]);
}

RecordingDevice::RecordingDevice(const PresentParameters& parameters, const DeviceCaps* caps)
    : m_description("Recording device"), m_parameters(parameters) {
    // Room for the record up to its limits from the start: a long run then never stops for a
    // copy of the whole record into a larger block (only the pages it uses are ever touched).
    m_calls.reserve(kRecordCallLimit);
    m_draws.reserve(kRecordDrawLimit);
    // Given capabilities replace the whole set; the values below apply only when none are given.
    // They matter to behaviour too: CreateTexture and SetRenderTarget check against them.
    if (caps) {
        m_caps = *caps;
    } else {
        m_caps.maxTextureWidth = 8192;
        m_caps.maxTextureHeight = 8192;
        m_caps.simultaneousRenderTargets = 4;
        m_caps.vertexShaderVersion = 0xFFFE0300;
        m_caps.pixelShaderVersion = 0xFFFF0300;
        m_caps.tableFog = true;
        m_caps.vertexFog = true;
        m_caps.multisampleMask = (1u << 2) | (1u << 4);
    }
    // The creating reference belongs to m_backBuffer itself, apart from the one its target slot
    // holds. The back buffer therefore survives when another surface is bound to slot 0.
    m_backBuffer = new RecordingSurface(this, parameters.backBufferWidth, parameters.backBufferHeight,
                                        PixelFormat::A8R8G8B8, false);
    m_defaultDepth = new RecordingSurface(this, parameters.backBufferWidth, parameters.backBufferHeight,
                                          parameters.depthStencilFormat, true);
    HoldReference(m_targets[0], m_backBuffer);
    HoldReference(m_depth, m_defaultDepth);
    // Needs m_parameters, because the default viewport is taken from the back buffer's size.
    SetDefaultStates();
}

// The bindings are dropped first and the device's own two surfaces last. Objects destroyed on the
// way call ObjectDeleted on this device, so the releases have to happen here, while its members
// still exist.
RecordingDevice::~RecordingDevice() {
    for (auto*& texture : m_textures) HoldReference(texture, static_cast<DeviceTexture*>(nullptr));
    for (auto*& target : m_targets) HoldReference(target, static_cast<DeviceSurface*>(nullptr));
    HoldReference(m_depth, static_cast<DeviceSurface*>(nullptr));
    HoldReference(m_stream, static_cast<DeviceVertexBuffer*>(nullptr));
    HoldReference(m_declaration, static_cast<DeviceVertexDeclaration*>(nullptr));
    HoldReference(m_shader, static_cast<DeviceShader*>(nullptr));
    m_backBuffer->Release();
    m_defaultDepth->Release();
    HLSL_TranslatorRelease();
}

// Writes the state arrays directly instead of going through the setters, so the defaults do not
// show up as calls in the record.
void RecordingDevice::SetDefaultStates() {
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    // States are raw 32-bit words, so float values are given as their bits: 0x3F800000 for the fog
    // end and density is 1.0.
    auto set = [this](RenderState state, uint32_t value) { m_renderStates[int32_t(state)] = value; };
    set(RenderState::DepthEnable, 1);
    set(RenderState::FillMode, uint32_t(FillMode::Solid));
    set(RenderState::ShadeMode, uint32_t(ShadeMode::Gouraud));
    set(RenderState::DepthWriteEnable, 1);
    set(RenderState::SourceBlend, uint32_t(BlendFactor::One));
    set(RenderState::DestinationBlend, uint32_t(BlendFactor::Zero));
    set(RenderState::CullMode, uint32_t(CullMode::CounterClockwise));
    set(RenderState::DepthFunction, uint32_t(CompareFunction::LessEqual));
    set(RenderState::AlphaFunction, uint32_t(CompareFunction::Always));
    set(RenderState::FogEnd, 0x3F800000u);
    set(RenderState::FogDensity, 0x3F800000u);
    set(RenderState::Lighting, 1);
    set(RenderState::ColourWriteEnable, 15);
    set(RenderState::StencilFail, uint32_t(StencilOperation::Keep));
    set(RenderState::StencilDepthFail, uint32_t(StencilOperation::Keep));
    set(RenderState::StencilPass, uint32_t(StencilOperation::Keep));
    set(RenderState::StencilFunction, uint32_t(CompareFunction::Always));
    set(RenderState::StencilMask, 0xFFFFFFFFu);
    set(RenderState::StencilWriteMask, 0xFFFFFFFFu);
    for (auto& stage : m_samplerStates) {
        stage[int32_t(SamplerState::MagFilter)] = uint32_t(TextureFilter::Point);
        stage[int32_t(SamplerState::MinFilter)] = uint32_t(TextureFilter::Point);
        stage[int32_t(SamplerState::AddressU)] = uint32_t(TextureAddress::Wrap);
        stage[int32_t(SamplerState::AddressV)] = uint32_t(TextureAddress::Wrap);
    }
    for (auto& combine : m_combine) combine = TextureCombine::Modulate;
    for (auto& transform : m_transforms) transform = DeviceMatrix::Identity();
    for (int32_t i = 0; i < kDeviceLights; ++i) {
        m_lights[i] = DeviceLight{};
        m_lightEnabled[i] = false;
    }
    m_material = DeviceMaterial{};
    // Covers the whole back buffer with the full depth range. Reset must have stored the new
    // parameters before this runs.
    m_viewport = Viewport{0, 0, m_parameters.backBufferWidth, m_parameters.backBufferHeight, 0.0f, 1.0f};
}

// The object's address is kept without a reference. It may outlive the object, so it serves for
// comparing identities and must not be followed.
void RecordingDevice::Record(RecordedCallKind kind, int32_t first, uint32_t second, float number, const void* object) {
    m_calls.push_back(RecordedCall{kind, first, second, number, object});
}

// Scans the whole list, so the count covers the calls since the record was last cleared.
int32_t RecordingDevice::CountCalls(RecordedCallKind kind) const {
    return int32_t(
        std::count_if(m_calls.begin(), m_calls.end(), [kind](const RecordedCall& call) { return call.kind == kind; }));
}

// Empties the record but leaves the device's current state and bindings alone. The vectors keep
// their capacity, so the room reserved in the constructor remains.
void RecordingDevice::ClearRecord() {
    m_calls.clear();
    m_draws.clear();
    m_constantWrites.clear();
}

// Replaces the back buffer and default depth surface and returns to the default states. Anyone
// still holding a reference to the old back buffer keeps the old surface and must ask
// GetBackBuffer for the new one.
bool RecordingDevice::Reset(const PresentParameters& parameters) {
    Record(RecordedCallKind::Reset, parameters.backBufferWidth, uint32_t(parameters.backBufferHeight));
    m_parameters = parameters;
    // The slots let go before the device's own references are released, so the old surfaces can be
    // freed before the new ones are allocated.
    for (auto*& target : m_targets) HoldReference(target, static_cast<DeviceSurface*>(nullptr));
    HoldReference(m_depth, static_cast<DeviceSurface*>(nullptr));
    m_backBuffer->Release();
    m_defaultDepth->Release();
    m_backBuffer = new RecordingSurface(this, parameters.backBufferWidth, parameters.backBufferHeight,
                                        PixelFormat::A8R8G8B8, false);
    m_defaultDepth = new RecordingSurface(this, parameters.backBufferWidth, parameters.backBufferHeight,
                                          parameters.depthStencilFormat, true);
    HoldReference(m_targets[0], m_backBuffer);
    HoldReference(m_depth, m_defaultDepth);
    for (auto*& texture : m_textures) HoldReference(texture, static_cast<DeviceTexture*>(nullptr));
    SetDefaultStates();
    // A reset is what brings Present back to success after another status. It also closes an open
    // scene without recording an EndScene.
    m_status = DeviceStatus::Ok;
    m_sceneOpen = false;
    return true;
}

// Scenes do not nest: a second call before EndScene fails and is not recorded.
bool RecordingDevice::BeginScene() {
    if (m_sceneOpen) return false;
    // A long headless run would otherwise keep every frame it ever drew: once the record is large,
    // a new scene starts it afresh (a test's record of a few frames is far below the limits).
    if (m_calls.size() > kRecordCallLimit || m_draws.size() > kRecordDrawLimit) ClearRecord();
    // Recorded after any clearing above, so a record started afresh opens with this call.
    Record(RecordedCallKind::BeginScene);
    m_sceneOpen = true;
    return true;
}

bool RecordingDevice::EndScene() {
    if (!m_sceneOpen) return false;
    Record(RecordedCallKind::EndScene);
    m_sceneOpen = false;
    return true;
}

// The call is recorded whether or not it succeeds; the result only reflects the device status.
bool RecordingDevice::Present() {
    Record(RecordedCallKind::Present);
    return m_status == DeviceStatus::Ok;
}

// The flags, colour and depth go into the record, while the stencil value is not kept. Only the
// colour of target 0 is really filled, and only in A8R8G8B8; in other cases the call still
// succeeds.
bool RecordingDevice::Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) {
    Record(RecordedCallKind::Clear, int32_t(flags), argb, depth, nullptr);
    (void)stencil;
    auto* target = static_cast<RecordingSurface*>(m_targets[0]);
    if ((flags & kClearTarget) && target && target->Format() == PixelFormat::A8R8G8B8) {
        // Clear within the viewport, as the device does.
        uint8_t* bits = target->Bits();
        const size_t pitch = size_t(target->Pitch());
        // Intersects the viewport with the surface, since SetViewport stores its argument
        // unclipped. A viewport at x = -10 with width 100 on a surface 64 wide gives columns 0 to
        // 63.
        int32_t x0 = std::max(m_viewport.x, 0), y0 = std::max(m_viewport.y, 0);
        int32_t x1 = std::min(m_viewport.x + m_viewport.width, target->Width());
        int32_t y1 = std::min(m_viewport.y + m_viewport.height, target->Height());
        // Without this test an empty overlap would make the row length negative, and turned into
        // size_t it would become huge.
        if (x0 < x1 && y0 < y1) {
            // One row is filled pixel by pixel, the others are copies of it.
            uint8_t* first = bits + size_t(y0) * pitch + size_t(x0) * 4u;
            const size_t rowBytes = size_t(x1 - x0) * 4u;
            // The colour is copied in the machine's byte order. On a little-endian machine
            // 0xFF102030 lies in memory as 30 20 10 FF, which is the blue, green, red, alpha order
            // that ReadPixels hands out.
            for (size_t at = 0; at < rowBytes; at += 4) std::memcpy(first + at, &argb, 4);
            for (int32_t y = y0 + 1; y < y1; ++y)
                std::memcpy(bits + size_t(y) * pitch + size_t(x0) * 4u, first, rowBytes);
        }
    }
    return true;
}

// A state outside the table is dropped without a record. Setting a value that is already current
// is still recorded, so redundant changes can be counted.
void RecordingDevice::SetRenderState(RenderState state, uint32_t value) {
    int32_t id = int32_t(state);
    if (id < 0 || id >= kRenderStateCount) return;
    Record(RecordedCallKind::SetRenderState, id, value);
    m_renderStates[id] = value;
}

uint32_t RecordingDevice::GetRenderState(RenderState state) const {
    int32_t id = int32_t(state);
    return id >= 0 && id < kRenderStateCount ? m_renderStates[id] : 0;
}

void RecordingDevice::SetSamplerState(int32_t stage, SamplerState state, uint32_t value) {
    int32_t setting = int32_t(state);
    if (stage < 0 || stage >= kSamplerStageCount || setting < 0 || setting >= kSamplerStateCount) return;
    // Stage and setting are packed into one number: stage 2 with setting 3 becomes 23. This can be
    // taken apart again only while settings stay below 10.
    Record(RecordedCallKind::SetSamplerState, stage * 10 + setting, value);
    m_samplerStates[stage][setting] = value;
}

uint32_t RecordingDevice::GetSamplerState(int32_t stage, SamplerState state) const {
    int32_t setting = int32_t(state);
    if (stage < 0 || stage >= kSamplerStageCount || setting < 0 || setting >= kSamplerStateCount) return 0;
    return m_samplerStates[stage][setting];
}

void RecordingDevice::SetTextureCombine(int32_t stage, TextureCombine combine) {
    if (stage < 0 || stage >= kSamplerStageCount) return;
    Record(RecordedCallKind::SetTextureCombine, stage, uint32_t(combine));
    m_combine[stage] = combine;
}

// A null texture unbinds the stage. The binding holds a reference, so the caller may release its
// own.
void RecordingDevice::SetTexture(int32_t stage, DeviceTexture* texture) {
    if (stage < 0 || stage >= kSamplerStageCount) return;
    Record(RecordedCallKind::SetTexture, stage, 0, 0.0f, texture);
    HoldReference(m_textures[stage], texture);
}

// Returns a borrowed pointer, unlike GetRenderTarget and GetDepthStencilSurface, which add a
// reference for the caller.
DeviceTexture* RecordingDevice::GetTexture(int32_t stage) const {
    return stage >= 0 && stage < kSamplerStageCount ? m_textures[stage] : nullptr;
}

void RecordingDevice::SetTransform(TransformKind kind, const DeviceMatrix& matrix) {
    int32_t index = int32_t(kind);
    if (index < 0 || index > 2) return;
    // Only the kind goes into the call record; the matrix itself can be seen in the snapshot of a
    // later draw.
    Record(RecordedCallKind::SetTransform, index);
    m_transforms[index] = matrix;
}

const DeviceMatrix& RecordingDevice::GetTransform(TransformKind kind) const {
    // A reference has to refer to something, so a kind out of range gives the nearest valid matrix
    // instead of failing.
    int32_t index = std::clamp(int32_t(kind), 0, 2);
    return m_transforms[index];
}

void RecordingDevice::SetViewport(const Viewport& viewport) {
    // The record holds the size but not the position; the full viewport is in each draw's
    // snapshot.
    Record(RecordedCallKind::SetViewport, viewport.width, uint32_t(viewport.height));
    m_viewport = viewport;
}

void RecordingDevice::SetLight(int32_t index, const DeviceLight& light) {
    if (index < 0 || index >= kDeviceLights) return;
    Record(RecordedCallKind::SetLight, index, uint32_t(light.type));
    m_lights[index] = light;
}

void RecordingDevice::LightEnable(int32_t index, bool on) {
    if (index < 0 || index >= kDeviceLights) return;
    Record(RecordedCallKind::LightEnable, index, on ? 1u : 0u);
    m_lightEnabled[index] = on;
}

void RecordingDevice::SetMaterial(const DeviceMaterial& material) {
    Record(RecordedCallKind::SetMaterial);
    m_material = material;
}

DeviceTexture* RecordingDevice::CreateTexture(int32_t width, int32_t height, int32_t levels, bool renderTarget,
                                              PixelFormat format, MemoryPool) {
    // A counter for provoking failures: with 2, the next two calls return null and later ones work
    // again. It is tested before the arguments, so a call with a bad size uses up one failure too.
    if (m_failTextures > 0) {
        --m_failTextures;
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight ||
        BytesPerPixel(format) == 0)
        return nullptr;
    return new RecordingTexture(this, width, height, levels, renderTarget, format);
}

// The last argument is ignored, so a surface asked for with multisampling is an ordinary single
// block. The caller owns the returned reference.
DeviceSurface* RecordingDevice::CreateRenderTargetSurface(int32_t width, int32_t height, PixelFormat format, int32_t) {
    if (width <= 0 || height <= 0 || BytesPerPixel(format) == 0) return nullptr;
    return new RecordingSurface(this, width, height, format, false);
}

DeviceSurface* RecordingDevice::CreateDepthStencilSurface(int32_t width, int32_t height, PixelFormat format, int32_t) {
    if (width <= 0 || height <= 0 || BytesPerPixel(format) == 0) return nullptr;
    return new RecordingSurface(this, width, height, format, true);
}

// Has its own failure counter, which works like the one for textures. The pool is ignored.
DeviceVertexBuffer* RecordingDevice::CreateVertexBuffer(int32_t bytes, bool dynamic, uint32_t fvf, MemoryPool) {
    if (m_failVertexBuffers > 0) {
        --m_failVertexBuffers;
        return nullptr;
    }
    if (bytes <= 0) return nullptr;
    return new RecordingVertexBuffer(this, bytes, dynamic, fvf);
}

DeviceVertexDeclaration* RecordingDevice::CreateVertexDeclaration(const VertexElement* elements, int32_t count) {
    if (!elements || count <= 0) return nullptr;
    return new RecordingDeclaration(this, elements, count);
}

bool RecordingDevice::SetRenderTarget(int32_t slot, DeviceSurface* surface) {
    // Two limits apply: the capabilities may allow fewer than four targets, and the slot array is
    // never indexed past four even if they claim more.
    if (slot < 0 || slot >= m_caps.simultaneousRenderTargets || slot >= 4) return false;
    // Slot 0 cannot be unbound by a caller, while null clears the other slots.
    if (slot == 0 && !surface) return false;
    if (surface && surface->IsDepthStencil()) return false;
    Record(RecordedCallKind::SetRenderTarget, slot, 0, 0.0f, surface);
    HoldReference(m_targets[slot], surface);
    // Binding target 0 resets the viewport to the whole surface without recording a SetViewport. A
    // caller that wants a smaller viewport must set it after the target.
    if (slot == 0 && surface) m_viewport = Viewport{0, 0, surface->Width(), surface->Height(), 0.0f, 1.0f};
    return true;
}

// Adds a reference that the caller must release; an empty slot gives null.
DeviceSurface* RecordingDevice::GetRenderTarget(int32_t slot) {
    if (slot < 0 || slot >= 4 || !m_targets[slot]) return nullptr;
    m_targets[slot]->AddRef();
    return m_targets[slot];
}

// Null is allowed and leaves the device without a depth surface. A colour surface is refused
// before anything is recorded.
bool RecordingDevice::SetDepthStencilSurface(DeviceSurface* surface) {
    if (surface && !surface->IsDepthStencil()) return false;
    Record(RecordedCallKind::SetDepthStencilSurface, 0, 0, 0.0f, surface);
    HoldReference(m_depth, surface);
    return true;
}

DeviceSurface* RecordingDevice::GetDepthStencilSurface() {
    if (!m_depth) return nullptr;
    m_depth->AddRef();
    return m_depth;
}

DeviceSurface* RecordingDevice::GetBackBuffer() {
    m_backBuffer->AddRef();
    return m_backBuffer;
}

namespace {
// The rectangle a null area stands for, and whether an area lies inside its surface.
Rect AreaOf(const DeviceSurface* surface, const Rect* area) {
    return area ? *area : Rect{0, 0, surface->Width(), surface->Height()};
}
// Right and bottom are exclusive, so they may equal the surface's size. Empty and inverted
// rectangles count as outside.
bool Inside(const DeviceSurface* surface, const Rect& r) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= surface->Width() &&
           r.bottom <= surface->Height();
}
} // namespace

bool RecordingDevice::StretchRect(DeviceSurface* source, const Rect* sourceArea, DeviceSurface* destination,
                                  const Rect* destinationArea) {
    if (!source || !destination || source->IsDepthStencil() || destination->IsDepthStencil()) return false;
    const Rect from = AreaOf(source, sourceArea), to = AreaOf(destination, destinationArea);
    if (!Inside(source, from) || !Inside(destination, to)) return false;
    // Only calls that passed the checks are recorded, and only the destination is named.
    Record(RecordedCallKind::StretchRect, 0, 0, 0.0f, destination);
    auto* in = static_cast<RecordingSurface*>(source);
    auto* out = static_cast<RecordingSurface*>(destination);
    // For other formats the call counts as done, but no pixels move.
    if (in->Format() != PixelFormat::A8R8G8B8 || out->Format() != PixelFormat::A8R8G8B8) return true;
    // Nearest-neighbour stretch of the rectangle, through a copy in case both are one surface.
    const int32_t fromWidth = from.right - from.left, fromHeight = from.bottom - from.top;
    const int32_t toWidth = to.right - to.left, toHeight = to.bottom - to.top;
    std::vector<uint8_t> pixels(size_t(toWidth) * size_t(toHeight) * 4u);
    for (int32_t y = 0; y < toHeight; ++y) {
        // Maps each destination row back to a source row, rounding down. Stretching 2 rows to 4
        // reads rows 0, 0, 1, 1; shrinking 4 to 2 reads rows 0 and 2. Since y stays below
        // toHeight, the result stays inside the source area. The product is made in 64 bits so
        // that large sizes do not overflow.
        int32_t sy = from.top + int32_t(int64_t(y) * fromHeight / toHeight);
        for (int32_t x = 0; x < toWidth; ++x) {
            int32_t sx = from.left + int32_t(int64_t(x) * fromWidth / toWidth);
            std::memcpy(&pixels[(size_t(y) * size_t(toWidth) + size_t(x)) * 4u],
                        in->Bits() + size_t(sy) * size_t(in->Pitch()) + size_t(sx) * 4u, 4);
        }
    }
    for (int32_t y = 0; y < toHeight; ++y)
        std::memcpy(out->Bits() + size_t(to.top + y) * size_t(out->Pitch()) + size_t(to.left) * 4u,
                    &pixels[size_t(y) * size_t(toWidth) * 4u], size_t(toWidth) * 4u);
    return true;
}

// Copies a rectangle into tightly packed rows, whatever the surface's pitch. The output must have
// room for width * height * 4 bytes: 10 by 2 pixels take 80.
bool RecordingDevice::ReadPixels(DeviceSurface* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                                 uint8_t* outBgra) {
    if (!surface || !outBgra || surface->Format() != PixelFormat::A8R8G8B8) return false;
    // The rectangle must lie wholly inside the surface. Subtracting the positive size from the
    // surface's avoids the overflow that x + width could have.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > surface->Width() - width || y > surface->Height() - height)
        return false;
    auto* from = static_cast<RecordingSurface*>(surface);
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(outBgra + size_t(row) * size_t(width) * 4u,
                    from->Bits() + size_t(y + row) * size_t(from->Pitch()) + size_t(x) * 4u, size_t(width) * 4u);
    return true;
}

void RecordingDevice::SetFvf(uint32_t fvf) {
    Record(RecordedCallKind::SetFvf, 0, fvf);
    m_fvf = fvf;
    // A vertex format code and a declaration exclude each other, so setting one drops the other;
    // SetVertexDeclaration does the reverse.
    HoldReference(m_declaration, static_cast<DeviceVertexDeclaration*>(nullptr));
}

void RecordingDevice::SetVertexDeclaration(DeviceVertexDeclaration* declaration) {
    Record(RecordedCallKind::SetVertexDeclaration, 0, 0, 0.0f, declaration);
    HoldReference(m_declaration, declaration);
    // Unbinding with null leaves the current format code as it was.
    if (declaration) m_fvf = 0;
}

// Offset and stride are stored as given; DrawPrimitive tests the range when they are used.
void RecordingDevice::SetStreamSource(DeviceVertexBuffer* buffer, int32_t offset, int32_t stride) {
    Record(RecordedCallKind::SetStreamSource, offset, uint32_t(stride), 0.0f, buffer);
    HoldReference(m_stream, buffer);
    m_streamOffset = offset;
    m_streamStride = stride;
}

// Appends one draw with copies of the vertices and states, so later changes to buffers or state do
// not alter it. Textures, target, declaration and shader are kept as bare pointers without
// references, good for comparison only while the object may already be gone.
void RecordingDevice::RecordDraw(PrimitiveKind kind, int32_t primitiveCount, int32_t firstVertex,
                                 const uint8_t* vertices, int32_t stride, bool fromUserMemory) {
    RecordedDraw draw{};
    draw.kind = kind;
    draw.primitiveCount = primitiveCount;
    draw.vertexCount = VertexCountFor(kind, primitiveCount);
    draw.firstVertex = firstVertex;
    draw.fromUserMemory = fromUserMemory;
    draw.texture = m_textures[0];
    draw.fvf = m_fvf;
    draw.declaration = m_declaration;
    draw.stride = stride;
    // Copies vertexCount * stride bytes: 6 vertices of 20 bytes take 120. The callers must make
    // sure that much can be read.
    if (vertices) draw.vertices.assign(vertices, vertices + size_t(draw.vertexCount) * size_t(stride));
    // Copied as whole blocks by the size of the device's arrays, so the arrays in RecordedDraw
    // must keep the same shape.
    std::memcpy(draw.renderStates, m_renderStates, sizeof m_renderStates);
    std::memcpy(draw.samplerStates, m_samplerStates, sizeof m_samplerStates);
    draw.combine = m_combine[0];
    std::copy(std::begin(m_transforms), std::end(m_transforms), std::begin(draw.transforms));
    draw.target = m_targets[0];
    draw.viewport = m_viewport;
    draw.shader = m_shader;
    std::copy(std::begin(m_textures), std::end(m_textures), std::begin(draw.textures));
    m_draws.push_back(std::move(draw));
}

bool RecordingDevice::DrawPrimitive(PrimitiveKind kind, int32_t firstVertex, int32_t primitiveCount) {
    // A refused draw leaves neither a call nor a snapshot.
    if (!m_stream || primitiveCount <= 0 || m_streamStride <= 0 || firstVertex < 0) return false;
    auto* stream = static_cast<RecordingVertexBuffer*>(m_stream);
    int64_t end =
        int64_t(m_streamOffset) + int64_t(firstVertex + VertexCountFor(kind, primitiveCount)) * int64_t(m_streamStride);
    // The end is one past the last byte needed, so it may equal the length. From offset 0, first
    // vertex 4 and 6 vertices of 20 bytes end at 200, which just fits a buffer of 200 bytes.
    if (end > stream->Length()) return false;
    Record(RecordedCallKind::DrawPrimitive, int32_t(kind), uint32_t(primitiveCount));
    RecordDraw(kind, primitiveCount, firstVertex,
               stream->Bytes() + m_streamOffset + int64_t(firstVertex) * m_streamStride, m_streamStride, false);
    return true;
}

// Draws from the caller's memory and leaves the bound stream alone. The size of that memory cannot
// be checked here; it must hold all the vertices the primitives need. They are copied before the
// call returns, so the caller may reuse it at once.
bool RecordingDevice::DrawPrimitiveUp(PrimitiveKind kind, int32_t primitiveCount, const void* vertices,
                                      int32_t stride) {
    if (!vertices || primitiveCount <= 0 || stride <= 0) return false;
    Record(RecordedCallKind::DrawPrimitiveUp, int32_t(kind), uint32_t(primitiveCount));
    RecordDraw(kind, primitiveCount, 0, static_cast<const uint8_t*>(vertices), stride, true);
    return true;
}

} // namespace gfx

namespace gfx {

// Runs the real HLSL translation, so sources that do not translate fail here too, with the
// translator's failure passed on. Only the constants are kept from a successful one. The caller
// owns the returned shader.
DeviceShader* RecordingDevice::CreateShader(std::string_view vertexSource, std::string_view pixelSource,
                                            ShaderFailure* failure) {
    if (m_failShaders > 0) {
        --m_failShaders;
        // A provoked failure is reported against the pixel stage, and the translator is not run.
        if (failure) *failure = ShaderFailure{ShaderStage::Pixel, "creation failed on purpose"};
        return nullptr;
    }
    HLSLTranslation translation;
    if (!HLSL_Translate(vertexSource, pixelSource, &translation)) {
        if (failure) *failure = translation.failure;
        return nullptr;
    }
    return new RecordingShader(this, std::move(translation.constants));
}

void RecordingDevice::SetShader(DeviceShader* shader) {
    Record(RecordedCallKind::SetShader, 0, 0, 0.0f, shader);
    HoldReference(m_shader, shader);
}

void RecordingDevice::SetShaderConstants(ShaderStage stage, ShaderRegisterSet set, int32_t firstRegister,
                                         const void* values, int32_t count) {
    // Recorded before the arguments are tested, so a call with null values or no registers still
    // appears among the calls, but not among the constant writes.
    Record(RecordedCallKind::SetShaderConstants, firstRegister, uint32_t(count), 0.0f, nullptr);
    const int32_t file = int32_t(stage);
    if ((file != 0 && file != 1) || !values || count <= 0) return;
    const auto* words = static_cast<const uint32_t*>(values);
    // Each register is four 32-bit words, copied so that the caller's memory can be reused. The
    // write keeps the registers as passed, including any the table below has no place for.
    RecordedConstants write{stage, set, firstRegister, count, std::vector<uint32_t>(words, words + size_t(count) * 4)};
    for (int32_t i = 0; i < count; ++i) {
        const int64_t reg = int64_t(firstRegister) + i;
        // Registers outside the table are skipped one by one. With first register -1 and count 3,
        // the first four words are passed over and registers 0 and 1 take the next eight.
        if (reg >= 0 && reg < kShaderRegisters) std::memcpy(m_shaderRegisters[file][reg], words + size_t(i) * 4, 16);
    }
    m_constantWrites.push_back(std::move(write));
}

// Returns the four current words of a register, as a view that later SetShaderConstants calls
// change. A bad stage or index gives a static block of zeros, so the result is never null.
const uint32_t* RecordingDevice::ShaderRegister(ShaderStage stage, int32_t index) const {
    static const uint32_t kZero[4] = {};
    const int32_t file = int32_t(stage);
    if ((file != 0 && file != 1) || index < 0 || index >= kShaderRegisters) return kZero;
    return m_shaderRegisters[file][index];
}

} // namespace gfx
