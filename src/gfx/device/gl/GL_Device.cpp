/*
 * Turns the calls of a fixed-function style device into OpenGL 3.3 core calls on an SDL window.
 * Setters record their values and pass them to GL at once or mark them stale; PrepareDraw then
 * binds the targets, refreshes the uniform record and picks a program just before a draw. Clears
 * of texture targets are held back in m_pendingClear and issued before a copy, a read, the swap or
 * a use that depends on them. Code that disturbs the framebuffer bindings must set
 * m_targetsChanged, and code that disturbs the program in use must reset m_usedProgram.
 */
#include "gfx/device/gl/GL_Device.h"

#include "gfx/device/gl/GL_Program.h"
#include "gfx/device/gl/GL_WindowSize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace gfx {

namespace {

constexpr int32_t kInitialStreamBytes = 4 << 20;
// Quads drawn by one indexed draw: their 16-bit indices reach vertex 6 * 8192 - 1 at most.
constexpr int32_t kQuadsPerIndexedDraw = 8192;
// Mesa's software rasteriser (llvmpipe) starts on a target's drawing only when it is flushed: at a
// target switch, a read or the swap. Until then its threads sit idle while this thread shades and
// bins the vertices, and afterwards this thread waits while they rasterise. So the device flushes
// once a target has been given this many triangles (or lines or points) in the frame, and then
// after twice as many each time, so that the rasteriser works on the first part while the rest is
// still being submitted. The amounts grow because every flush wakes the rasteriser's threads.
constexpr int64_t kFirstFlushPrimitives = 512;
constexpr int64_t kFlushGrowth = 2;

// Float states travel as raw 32-bit integers, so the bits are copied, not converted: 0x3F800000
// becomes 1.0, where a cast would give 1065353216.
float FloatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// SetRenderState checks the id but not the value. Always and values outside 1..8 end in the
// default, so an unknown comparison lets everything pass.
GLenum CompareToGL(uint32_t value) {
    switch (CompareFunction(value)) {
    case CompareFunction::Never:
        return GL_NEVER;
    case CompareFunction::Less:
        return GL_LESS;
    case CompareFunction::Equal:
        return GL_EQUAL;
    case CompareFunction::LessEqual:
        return GL_LEQUAL;
    case CompareFunction::Greater:
        return GL_GREATER;
    case CompareFunction::NotEqual:
        return GL_NOTEQUAL;
    case CompareFunction::GreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Keep and unknown values share the default, which leaves the stencil as it is. The clamping
// operations map to GL_INCR and GL_DECR, which stop at the ends of the range; the plain ones map
// to the _WRAP forms, which roll over.
GLenum StencilToGL(uint32_t value) {
    switch (StencilOperation(value)) {
    case StencilOperation::Zero:
        return GL_ZERO;
    case StencilOperation::Replace:
        return GL_REPLACE;
    case StencilOperation::IncrementClamp:
        return GL_INCR;
    case StencilOperation::DecrementClamp:
        return GL_DECR;
    case StencilOperation::Invert:
        return GL_INVERT;
    case StencilOperation::Increment:
        return GL_INCR_WRAP;
    case StencilOperation::Decrement:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

// The two "both" factors name a pair, not one GL factor, and fall to GL_ZERO here;
// ApplyRenderState replaces the pair when the source state holds one of them. The SourceColour2
// factors read the pixel program's second colour output.
GLenum BlendToGL(uint32_t value) {
    switch (BlendFactor(value)) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SourceColour:
        return GL_SRC_COLOR;
    case BlendFactor::InverseSourceColour:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SourceAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::InverseSourceAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestinationAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::InverseDestinationAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestinationColour:
        return GL_DST_COLOR;
    case BlendFactor::InverseDestinationColour:
        return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SourceAlphaSaturate:
        return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::BlendFactorColour:
        return GL_CONSTANT_COLOR;
    case BlendFactor::InverseBlendFactorColour:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    case BlendFactor::SourceColour2:
        return GL_SRC1_COLOR;
    case BlendFactor::InverseSourceColour2:
        return GL_ONE_MINUS_SRC1_COLOR;
    default:
        return GL_ZERO;
    }
}

GLenum PrimitiveToGL(PrimitiveKind kind) {
    switch (kind) {
    case PrimitiveKind::PointList:
        return GL_POINTS;
    case PrimitiveKind::LineList:
        return GL_LINES;
    case PrimitiveKind::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveKind::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveKind::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveKind::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_POINTS;
}

DeviceMatrix Multiply(const DeviceMatrix& a, const DeviceMatrix& b) {
    DeviceMatrix r{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][column];
            r.m[row][column] = sum;
        }
    return r;
}

} // namespace

// SDL reads these attributes when a window or a context is created, so they must be set before
// either. The buffer sizes shape the window's pixel format, the version and profile the context.
// Create sets them just before making the context, but by then the window's format is fixed.
void GLDevice::PrepareWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

GLDevice::GLDevice(SDL_Window* window, SDL_GLContext context, const PresentParameters& parameters)
    : m_window(window), m_context(context), m_parameters(parameters) {}

// The context belongs to the device once the constructor has run. The version failure before that
// deletes the context by hand; after a failed Initialise, deleting the device does it through the
// destructor.
GLDevice* GLDevice::Create(SDL_Window* window, const PresentParameters& parameters, std::string* error) {
    if (!window) {
        if (error) *error = "no window";
        return nullptr;
    }
    PrepareWindowAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        if (error) *error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // libepoxy reports the version as ten times major plus minor, so 3.3 is 33. The query needs a
    // current context, hence the order of the two tests.
    if (SDL_GL_MakeCurrent(window, context) != 0 || epoxy_gl_version() < 33) {
        if (error) *error = "the OpenGL context is not version 3.3 or later";
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    auto* device = new GLDevice(window, context, parameters);
    if (!device->Initialise(error)) {
        delete device;
        return nullptr;
    }
    return device;
}

// Needs the new context to be current. A false return makes Create delete the half-built device,
// so the destructor must cope with objects that were not generated yet.
bool GLDevice::Initialise(std::string* error) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    m_description = std::string(vendor ? vendor : "") + " " + (renderer ? renderer : "");
    m_flushWhileDrawing = renderer && std::strstr(renderer, "llvmpipe") != nullptr;
    m_flushAfter = kFirstFlushPrimitives;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    m_caps.maxTextureWidth = maxSize;
    m_caps.maxTextureHeight = maxSize;
    m_caps.simultaneousRenderTargets = 1;
    m_caps.vertexShaderVersion = 0xFFFE0300;
    m_caps.pixelShaderVersion = 0xFFFF0300;
    m_caps.tableFog = true;
    m_caps.vertexFog = true;
    m_caps.multisampleMask = 0;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kilobytes = 0;
        glGetIntegerv(0x9048 /* dedicated video memory, kB */, &kilobytes);
        if (kilobytes > 0) m_videoMemory = int64_t(kilobytes) * 1024;
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        GLint info[4] = {};
        glGetIntegerv(0x87FC /* texture free memory, kB */, info);
        if (info[0] > 0) m_videoMemory = int64_t(info[0]) * 1024;
    }

    // The plainest variant is built now, so that a driver that cannot compile it fails here.
    if (!GL_BuildProgram(0, &m_programs[0], error)) return false;
    // Core profile draws need a vertex array. This one stays bound for the device's life and keeps
    // the attribute pointers and the quad index binding between draws.
    glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    HLSL_TranslatorAcquire(); // released with the vertex array
    glGenBuffers(1, &m_streamBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, kInitialStreamBytes, nullptr, GL_STREAM_DRAW);
    m_streamBufferSize = kInitialStreamBytes;
    glGenFramebuffers(1, &m_framebuffer);
    glGenFramebuffers(1, &m_readFramebuffer);
    glGenFramebuffers(1, &m_drawFramebuffer);
    glGenSamplers(kSamplerStageCount, m_samplers);
    // A bound sampler object overrides the filter and wrap settings of the texture itself, so a
    // stage keeps its settings when SetTexture changes its texture.
    for (int32_t stage = 0; stage < kSamplerStageCount; ++stage) glBindSampler(GLuint(stage), m_samplers[stage]);
    // Flat shading takes the colour of a triangle's first vertex, where GL's own default is the
    // last. The index order in DrawQuadList relies on this choice.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);

    int width = 0, height = 0;
    BackBufferSizeFor(m_parameters, &width, &height);
    m_backBuffer = new GLSurface(this, GLSurface::Kind::BackBuffer, width, height, PixelFormat::A8R8G8B8);
    SDL_GL_SetSwapInterval(m_parameters.waitForVerticalSync ? 1 : 0);
    // Needs the back buffer and the samplers made above: it makes the one the target and writes
    // settings to the others. It also brings the recorded states and GL into agreement.
    ApplyDefaultStates();
    if (glGetError() != GL_NO_ERROR) {
        if (error) *error = "OpenGL reported an error while setting up the device";
        return false;
    }
    return true;
}

// GL names can be deleted only while their context is current, so making it current comes first
// and deleting it comes after the GL objects are gone.
GLDevice::~GLDevice() {
    SDL_GL_MakeCurrent(m_window, m_context);
    // With the record empty, SurfaceDeleted has no clear to issue while the references below are
    // dropped.
    m_pendingClear = PendingClear{}; // nothing is drawn any more
    for (auto*& texture : m_textures) HoldReference(texture, static_cast<GLTexture*>(nullptr));
    HoldReference(m_target, static_cast<GLSurface*>(nullptr));
    HoldReference(m_depth, static_cast<GLSurface*>(nullptr));
    HoldReference(m_stream, static_cast<GLVertexBuffer*>(nullptr));
    HoldReference(m_declaration, static_cast<GLVertexDeclaration*>(nullptr));
    HoldReference(m_shader, static_cast<GLShaderProgram*>(nullptr));
    m_attributeSetup.Hold(AttributeSetup{});
    if (m_backBuffer) m_backBuffer->Release();
    for (GLProgram& program : m_programs)
        if (program.name) glDeleteProgram(program.name);
    if (m_vertexArray) glDeleteVertexArrays(1, &m_vertexArray);
    if (m_streamBuffer) glDeleteBuffers(1, &m_streamBuffer);
    if (m_quadIndexBuffer) glDeleteBuffers(1, &m_quadIndexBuffer);
    GLuint framebuffers[3] = {m_framebuffer, m_readFramebuffer, m_drawFramebuffer};
    glDeleteFramebuffers(3, framebuffers);
    glDeleteSamplers(kSamplerStageCount, m_samplers);
    SDL_GL_DeleteContext(m_context);
    if (m_vertexArray) HLSL_TranslatorRelease(); // held once the device was set up
}

// Takes a texture out of the device's records without releasing it. HoldReference releases the old
// object before it overwrites the slot, so a slot can still name the texture at this moment.
void GLDevice::TextureDeleted(GLTexture* texture) {
    // A target's texture outlives the target's surfaces; nothing held back can name it now.
    if (m_pendingClear.target && m_pendingClear.target->Texture() == texture) m_pendingClear = PendingClear{};
    for (auto*& bound : m_textures)
        if (bound == texture) bound = nullptr;
}

// A clear can wait on this surface in two ways: as its colour target, or through the renderbuffer
// that it clears as depth. Either way it is issued before the records let go of the surface.
void GLDevice::SurfaceDeleted(GLSurface* surface) {
    // The surface's texture or renderbuffer is still there: a clear held back for it is done.
    if (m_pendingClear.target == surface ||
        (m_pendingClear.target && surface->Renderbuffer() != 0 && surface->Renderbuffer() == m_pendingClear.depth))
        ResolvePendingClear();
    if (m_target == surface) m_target = nullptr;
    if (m_depth == surface) m_depth = nullptr;
}

// Goes through the setters so that the record and GL change together. The stream, the vertex
// declaration, the shader and its constants are not touched, so they carry over a Reset.
void GLDevice::ApplyDefaultStates() {
    auto set = [this](RenderState state, uint32_t value) { SetRenderState(state, value); };
    set(RenderState::DepthEnable, 1);
    set(RenderState::FillMode, uint32_t(FillMode::Solid));
    set(RenderState::ShadeMode, uint32_t(ShadeMode::Gouraud));
    set(RenderState::DepthWriteEnable, 1);
    set(RenderState::AlphaTestEnable, 0);
    set(RenderState::SourceBlend, uint32_t(BlendFactor::One));
    set(RenderState::DestinationBlend, uint32_t(BlendFactor::Zero));
    set(RenderState::CullMode, uint32_t(CullMode::CounterClockwise));
    set(RenderState::DepthFunction, uint32_t(CompareFunction::LessEqual));
    set(RenderState::AlphaReference, 0);
    set(RenderState::AlphaFunction, uint32_t(CompareFunction::Always));
    set(RenderState::AlphaBlendEnable, 0);
    set(RenderState::FogEnable, 0);
    set(RenderState::FogColour, 0);
    set(RenderState::FogTableMode, uint32_t(FogMode::None));
    set(RenderState::FogStart, 0);
    set(RenderState::FogEnd, 0x3F800000u);
    set(RenderState::FogDensity, 0x3F800000u);
    set(RenderState::Lighting, 1);
    set(RenderState::FogVertexMode, uint32_t(FogMode::None));
    set(RenderState::ColourWriteEnable, 15);
    set(RenderState::StencilEnable, 0);
    set(RenderState::StencilFail, uint32_t(StencilOperation::Keep));
    set(RenderState::StencilDepthFail, uint32_t(StencilOperation::Keep));
    set(RenderState::StencilPass, uint32_t(StencilOperation::Keep));
    set(RenderState::StencilFunction, uint32_t(CompareFunction::Always));
    set(RenderState::StencilReference, 0);
    set(RenderState::StencilMask, 0xFFFFFFFFu);
    set(RenderState::StencilWriteMask, 0xFFFFFFFFu);
    set(RenderState::Ambient, 0);
    for (int32_t stage = 0; stage < kSamplerStageCount; ++stage) {
        SetSamplerState(stage, SamplerState::MagFilter, uint32_t(TextureFilter::Point));
        SetSamplerState(stage, SamplerState::MinFilter, uint32_t(TextureFilter::Point));
        SetSamplerState(stage, SamplerState::AddressU, uint32_t(TextureAddress::Wrap));
        SetSamplerState(stage, SamplerState::AddressV, uint32_t(TextureAddress::Wrap));
        SetTexture(stage, nullptr);
    }
    m_combine = TextureCombine::Modulate;
    for (auto& transform : m_transforms) transform = DeviceMatrix::Identity();
    for (int32_t i = 0; i < kDeviceLights; ++i) {
        m_lights[i] = DeviceLight{};
        m_lightEnabled[i] = false;
    }
    m_material = DeviceMaterial{};
    HoldReference(m_target, m_backBuffer);
    HoldReference(m_depth, static_cast<GLSurface*>(nullptr));
    m_targetsChanged = true;
    m_viewport = Viewport{0, 0, m_backBuffer->Width(), m_backBuffer->Height(), 0.0f, 1.0f};
    m_uniformsDirty = true;
}

DeviceStatus GLDevice::TestCooperativeLevel() {
    if (SDL_GL_GetCurrentContext() != m_context && SDL_GL_MakeCurrent(m_window, m_context) != 0)
        return DeviceStatus::Lost;
    return DeviceStatus::Ok;
}

// Resizes the one back buffer object in place, so references handed out by GetBackBuffer still
// name it. The held-back clear is issued first, while its target and the recorded states are as
// they were. An open scene is closed, so the next BeginScene succeeds.
bool GLDevice::Reset(const PresentParameters& parameters) {
    if (SDL_GL_MakeCurrent(m_window, m_context) != 0) return false;
    ResolvePendingClear();
    m_parameters = parameters;
    int width = 0, height = 0;
    BackBufferSizeFor(parameters, &width, &height);
    m_backBuffer->SetSize(width, height);
    SDL_GL_SetSwapInterval(parameters.waitForVerticalSync ? 1 : 0);
    m_sceneOpen = false;
    ApplyDefaultStates();
    return true;
}

bool GLDevice::WindowDrawableSize(int32_t* width, int32_t* height) {
    if (SDL_GL_GetCurrentContext() != m_context && SDL_GL_MakeCurrent(m_window, m_context) != 0) return false;
    return GL_WindowDrawableSize(width, height);
}

// Starts from SDL's size in either mode and prefers the window system's answer in full screen when
// there is one. The width and height in the parameters play no part: asking for 640x480 on a
// full-screen drawable of 1920x1080 gives 1920x1080.
void GLDevice::BackBufferSizeFor(const PresentParameters& parameters, int* width, int* height) {
    SDL_GL_GetDrawableSize(m_window, width, height);
    int32_t granted = 0, grantedHeight = 0;
    if (!parameters.windowed && WindowDrawableSize(&granted, &grantedHeight)) {
        *width = granted;
        *height = grantedHeight;
    }
}

bool GLDevice::BeginScene() {
    if (m_sceneOpen) return false;
    m_sceneOpen = true;
    return true;
}

bool GLDevice::EndScene() {
    if (!m_sceneOpen) return false;
    m_sceneOpen = false;
    return true;
}

// Issues the held-back clear before the swap, so that none is carried into the next frame, and
// starts the flush amounts over at 512.
bool GLDevice::Present() {
    ResolvePendingClear();
    SDL_GL_SwapWindow(m_window);
    m_drawnTarget = nullptr; // the swap flushed everything
    m_flushAfter = kFirstFlushPrimitives;
    m_streamBufferUsed = m_streamBufferSize; // the next stream write orphans the buffer
    return true;
}

bool GLDevice::TargetIsFramebufferObject() const {
    return m_target && m_target->SurfaceKind() != GLSurface::Kind::BackBuffer;
}

// Makes GL's framebuffer match m_target and m_depth, and returns early when nothing has changed.
// It also settles m_flipped, so it must run before anything that relies on the y direction:
// viewport, culling, clear rectangles and uniforms.
bool GLDevice::BindTargets() {
    if (!m_target || !m_target->Valid()) return false;
    if (!m_targetsChanged) return true;
    m_targetsChanged = false;
    bool flipped = TargetIsFramebufferObject();
    // Moving between the window and a texture reverses the winding GL sees and the sign of flipY,
    // so both are renewed. Moving between two textures changes neither.
    if (flipped != m_flipped) {
        m_flipped = flipped;
        ApplyCulling();
        m_uniformsDirty = true;
    }
    if (!flipped) {
        // Framebuffer 0 has its own depth buffer: m_depth is not used, and 0 records that no
        // renderbuffer is shared.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_boundDepth = 0;
    } else {
        // A depth buffer smaller than the target is left off, since GL would limit drawing to the
        // area both cover: a 256x256 buffer is not attached to a 512x256 target. With no depth
        // buffer attached, depth tests pass.
        GLuint depth = m_depth && m_depth->Valid() && m_depth->Width() >= m_target->Width() &&
                               m_depth->Height() >= m_target->Height()
                           ? m_depth->Renderbuffer()
                           : 0;
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target->Texture()->Name(),
                               m_target->Level());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        m_boundDepth = depth;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Raised again so that the next use retries the binding instead of drawing into an
            // incomplete framebuffer.
            m_targetsChanged = true;
            return false;
        }
    }
    ApplyViewport();
    return true;
}

// Device viewports count y from the top, GL from the bottom. In a window 480 high, a viewport at y
// 10 with height 100 starts at 480 - 10 - 100 = 370 for GL; a mirrored texture target keeps 10.
// The uniforms go stale because the half-pixel offset depends on the viewport's size.
void GLDevice::ApplyViewport() {
    int32_t targetHeight = m_target ? m_target->Height() : m_backBuffer->Height();
    int32_t y = m_flipped ? m_viewport.y : targetHeight - m_viewport.y - m_viewport.height;
    glViewport(m_viewport.x, y, m_viewport.width, m_viewport.height);
    glDepthRange(m_viewport.minZ, m_viewport.maxZ);
    m_uniformsDirty = true;
}

// Clears the viewport's area of the current targets. On a texture target the clear is only
// recorded, unless one for another target is still held; on the window it is issued at once. A
// held-back clear that touches the same images is issued first, to keep the order.
bool GLDevice::Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) {
    if (flags == 0) return true;
    if (!BindTargets()) return false;
    int32_t targetHeight = m_target->Height();
    int32_t y = m_flipped ? m_viewport.y : targetHeight - m_viewport.y - m_viewport.height;
    // glClear ignores the viewport but obeys the scissor box, so the viewport's rectangle is
    // passed on as one, in GL's y direction.
    const GLint scissor[4] = {m_viewport.x, y, m_viewport.width, m_viewport.height};
    GLbitfield mask = 0;
    if (flags & kClearDepth) mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & kClearStencil) mask |= GL_STENCIL_BUFFER_BIT;
    if (m_pendingClear.target) {
        // Tried first because it can free the held clear from a shared depth buffer, which
        // ClearNeedsPending would otherwise report. The mask holds only depth and stencil bits at
        // this point.
        SupersedePendingDepth(mask, scissor);
        if (ClearNeedsPending(m_target, m_boundDepth)) {
            ResolvePendingClear();
            if (!BindTargets()) return false;
        }
    }
    float colour[4] = {};
    if (flags & kClearTarget) {
        // The colour is 0xAARRGGBB and GL wants red first: 0xFF804000 gives about 0.502, 0.251, 0
        // and 1.
        colour[0] = float((argb >> 16) & 0xFF) / 255.0f;
        colour[1] = float((argb >> 8) & 0xFF) / 255.0f;
        colour[2] = float(argb & 0xFF) / 255.0f;
        colour[3] = float(argb >> 24) / 255.0f;
        mask |= GL_COLOR_BUFFER_BIT;
    }
    const GLint stencilValue = GLint(stencil & 0xFF);
    if (TargetIsFramebufferObject() && !m_pendingClear.target) {
        PendingClear& pending = m_pendingClear;
        // Stored without AddRef; SurfaceDeleted issues the clear before the surface goes.
        pending.target = m_target;
        pending.depth = m_boundDepth;
        pending.mask = mask;
        std::memcpy(pending.colour, colour, sizeof pending.colour);
        pending.depthValue = depth;
        pending.stencil = stencilValue;
        std::memcpy(pending.scissor, scissor, sizeof pending.scissor);
        return true;
    }
    IssueClear(mask, colour, depth, stencilValue, scissor);
    return true;
}

// Works on whatever framebuffer is bound, so the caller binds it first. glClear obeys the write
// masks, so they are opened for the parts being cleared: with depth writes switched off, the depth
// buffer would otherwise keep its old contents.
void GLDevice::IssueClear(GLbitfield mask, const float colour[4], float depth, GLint stencil, const GLint scissor[4]) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (mask & GL_COLOR_BUFFER_BIT) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        glDepthMask(GL_TRUE);
        glClearDepth(depth);
    }
    if (mask & GL_STENCIL_BUFFER_BIT) {
        glStencilMask(0xFF);
        glClearStencil(stencil);
    }
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    // Put back the masks the states asked for.
    ApplyRenderState(RenderState::ColourWriteEnable, m_renderStates[int32_t(RenderState::ColourWriteEnable)]);
    ApplyRenderState(RenderState::DepthWriteEnable, m_renderStates[int32_t(RenderState::DepthWriteEnable)]);
    ApplyRenderState(RenderState::StencilWriteMask, m_renderStates[int32_t(RenderState::StencilWriteMask)]);
}

// True when the held-back clear must be done before `target` with the depth buffer `depth` is
// used: it is the same texture level, or they share the depth buffer.
bool GLDevice::ClearNeedsPending(const GLSurface* target, GLuint depth) const {
    const GLSurface* pending = m_pendingClear.target;
    if (!pending || !target) return false;
    if (target == pending) return true;
    // Two surface objects can stand for the same level of one texture, so comparing the pointers
    // is not enough.
    if (target->Texture() != nullptr && target->Texture() == pending->Texture() && target->Level() == pending->Level())
        return true;
    return depth != 0 && depth == m_pendingClear.depth;
}

// A clear of the current targets' depth and stencil over the whole area a held-back clear
// covered makes the held-back one's depth and stencil part dead (the depth buffer is shared,
// nothing drew in between): it keeps its colour part alone, and no longer waits on the buffer.
void GLDevice::SupersedePendingDepth(GLbitfield mask, const GLint scissor[4]) {
    PendingClear& pending = m_pendingClear;
    const GLbitfield depthStencil = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    const GLbitfield held = pending.mask & depthStencil;
    if (!pending.target || held == 0 || pending.depth == 0 || m_boundDepth != pending.depth) return;
    // The new clear must include every part that is held: a clear of depth alone cannot replace a
    // held clear of depth and stencil.
    if ((mask & held) != held || !TargetIsFramebufferObject()) return;
    const GLint* area = pending.scissor;
    // The rectangles are x, y, width, height: a new one of 0, 0, 512, 512 covers a held one of 0,
    // 0, 256, 256, but not the reverse. The target sizes count too, because a rectangle that
    // reaches past a smaller target clears less than it says.
    const bool covers = scissor[0] <= area[0] && scissor[1] <= area[1] &&
                        scissor[0] + scissor[2] >= area[0] + area[2] && scissor[1] + scissor[3] >= area[1] + area[3] &&
                        m_target->Width() >= pending.target->Width() && m_target->Height() >= pending.target->Height();
    if (!covers) return;
    pending.mask &= ~depthStencil;
    pending.depth = 0;
    if (pending.mask == 0) pending = PendingClear{};
}

// Issues the held-back clear on its own target, whichever target is current. The record is copied
// and emptied first, so the clear is issued once.
void GLDevice::ResolvePendingClear() {
    if (!m_pendingClear.target) return;
    const PendingClear pending = m_pendingClear;
    m_pendingClear = PendingClear{};
    const bool usesDepth = (pending.mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) != 0;
    // Mostly the target is the one bound: cleared where it stands, the driver sees no switch.
    const bool bound = !m_targetsChanged && m_target == pending.target && TargetIsFramebufferObject() &&
                       (!usesDepth || pending.depth == m_boundDepth);
    // Borrows m_framebuffer for the clear's target and attaches the depth buffer only when the
    // clear touches it.
    if (!bound) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pending.target->Texture()->Name(),
                               pending.target->Level());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  usesDepth ? pending.depth : 0);
        m_targetsChanged = true; // the current targets are bound again at the next use
    }
    IssueClear(pending.mask, pending.colour, pending.depthValue, pending.stencil, pending.scissor);
}

// A clear held back for this texture is issued now; left for later, it would wipe whatever is
// written to the texture in between.
void GLDevice::TextureTouched(const GLTexture* texture) {
    if (m_pendingClear.target && texture && m_pendingClear.target->Texture() == texture) ResolvePendingClear();
}

// The value is recorded before it is applied, because ApplyRenderState reads related states, such
// as the other blend factor, from the record. Unknown ids are ignored.
void GLDevice::SetRenderState(RenderState state, uint32_t value) {
    int32_t id = int32_t(state);
    if (id < 0 || id >= kRenderStateCount) return;
    m_renderStates[id] = value;
    ApplyRenderState(state, value);
}

void GLDevice::ApplyCulling() {
    CullMode mode = CullMode(m_renderStates[int32_t(RenderState::CullMode)]);
    if (mode != CullMode::Clockwise && mode != CullMode::CounterClockwise) {
        glDisable(GL_CULL_FACE);
        return;
    }
    // Winding is judged as seen on screen. The back buffer shows GL's window space as it is;
    // a texture target is drawn mirrored in y, which reverses the winding GL sees.
    bool cullScreenClockwise = mode == CullMode::Clockwise;
    bool cullGLClockwise = m_flipped ? !cullScreenClockwise : cullScreenClockwise;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The winding to remove becomes GL's back face by naming the other one as front. Culling
    // clockwise in the window makes GL_CCW the front; on a texture target the same state makes it
    // GL_CW.
    glFrontFace(cullGLClockwise ? GL_CCW : GL_CW);
}

// Passes one state on to GL. Blend factors, stencil operations and the stencil comparison are set
// in groups, so the whole group is sent from the record whichever member changed. IssueClear also
// calls this to restore the write masks.
void GLDevice::ApplyRenderState(RenderState state, uint32_t value) {
    const uint32_t* s = m_renderStates;
    switch (state) {
    case RenderState::DepthEnable:
        value ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        break;
    case RenderState::FillMode:
        glPolygonMode(GL_FRONT_AND_BACK, value == 1 ? GL_POINT : value == 2 ? GL_LINE : GL_FILL);
        break;
    case RenderState::ShadeMode:
        m_currentProgram = nullptr; // chosen at the next draw
        break;
    case RenderState::DepthWriteEnable:
        glDepthMask(value ? GL_TRUE : GL_FALSE);
        break;
    case RenderState::SourceBlend:
    case RenderState::DestinationBlend: {
        uint32_t source = s[int32_t(RenderState::SourceBlend)];
        uint32_t destination = s[int32_t(RenderState::DestinationBlend)];
        GLenum src = BlendToGL(source), dst = BlendToGL(destination);
        // The two "both" factors set source and destination together.
        if (BlendFactor(source) == BlendFactor::BothSourceAlpha) {
            src = GL_SRC_ALPHA;
            dst = GL_ONE_MINUS_SRC_ALPHA;
        } else if (BlendFactor(source) == BlendFactor::BothInverseSourceAlpha) {
            src = GL_ONE_MINUS_SRC_ALPHA;
            dst = GL_SRC_ALPHA;
        }
        glBlendFunc(src, dst);
        break;
    }
    case RenderState::CullMode:
        ApplyCulling();
        break;
    case RenderState::DepthFunction:
        glDepthFunc(CompareToGL(value));
        break;
    case RenderState::AlphaBlendEnable:
        value ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        break;
    case RenderState::ColourWriteEnable:
        // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha, so the default 15 writes all
        // four.
        glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
        break;
    case RenderState::StencilEnable:
        value ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
        break;
    case RenderState::StencilFail:
    case RenderState::StencilDepthFail:
    case RenderState::StencilPass:
        glStencilOp(StencilToGL(s[int32_t(RenderState::StencilFail)]),
                    StencilToGL(s[int32_t(RenderState::StencilDepthFail)]),
                    StencilToGL(s[int32_t(RenderState::StencilPass)]));
        break;
    case RenderState::StencilFunction:
    case RenderState::StencilReference:
    case RenderState::StencilMask:
        glStencilFunc(CompareToGL(s[int32_t(RenderState::StencilFunction)]),
                      GLint(s[int32_t(RenderState::StencilReference)]), s[int32_t(RenderState::StencilMask)]);
        break;
    case RenderState::StencilWriteMask:
        glStencilMask(value);
        break;
    default:
        // Alpha test, fog and the rest live in the program's uniforms.
        m_uniformsDirty = true;
        break;
    }
}

uint32_t GLDevice::GetRenderState(RenderState state) const {
    int32_t id = int32_t(state);
    return id >= 0 && id < kRenderStateCount ? m_renderStates[id] : 0;
}

void GLDevice::SetSamplerState(int32_t stage, SamplerState state, uint32_t value) {
    int32_t setting = int32_t(state);
    if (stage < 0 || stage >= kSamplerStageCount || setting < 0 || setting >= kSamplerStateCount) return;
    m_samplerStates[stage][setting] = value;
    ApplySampler(stage);
}

// Writes all the settings of a stage after one has changed. Neither minifying filter used here
// reads mipmaps, so sampling stays on the texture's base level. Address modes other than Wrap
// clamp to the edge.
void GLDevice::ApplySampler(int32_t stage) {
    const uint32_t* s = m_samplerStates[stage];
    GLuint sampler = m_samplers[stage];
    bool magLinear = TextureFilter(s[int32_t(SamplerState::MagFilter)]) == TextureFilter::Linear;
    bool minLinear = TextureFilter(s[int32_t(SamplerState::MinFilter)]) == TextureFilter::Linear;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minLinear ? GL_LINEAR : GL_NEAREST);
    auto address = [](uint32_t value) {
        return TextureAddress(value) == TextureAddress::Wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    };
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(s[int32_t(SamplerState::AddressU)]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(s[int32_t(SamplerState::AddressV)]));
}

uint32_t GLDevice::GetSamplerState(int32_t stage, SamplerState state) const {
    int32_t setting = int32_t(state);
    if (stage < 0 || stage >= kSamplerStageCount || setting < 0 || setting >= kSamplerStateCount) return 0;
    return m_samplerStates[stage][setting];
}

void GLDevice::SetTextureCombine(int32_t stage, TextureCombine combine) {
    if (stage != 0) return; // only stage 0 takes part in the emulated pipeline
    if (combine != m_combine) m_uniformsDirty = true;
    m_combine = combine;
}

void GLDevice::SetTexture(int32_t stage, DeviceTexture* texture) {
    if (stage < 0 || stage >= kSamplerStageCount) return;
    auto* glTexture = static_cast<GLTexture*>(texture);
    if (m_textures[stage] == glTexture) return;
    // The uniforms record only whether stage 0 has a texture, so replacing one texture by another
    // leaves them valid.
    if ((m_textures[stage] == nullptr) != (glTexture == nullptr) && stage == 0) m_uniformsDirty = true;
    HoldReference(m_textures[stage], glTexture);
    glActiveTexture(GL_TEXTURE0 + GLenum(stage));
    glBindTexture(GL_TEXTURE_2D, glTexture ? glTexture->Name() : 0);
}

DeviceTexture* GLDevice::GetTexture(int32_t stage) const {
    return stage >= 0 && stage < kSamplerStageCount ? m_textures[stage] : nullptr;
}

void GLDevice::SetTransform(TransformKind kind, const DeviceMatrix& matrix) {
    int32_t index = int32_t(kind);
    if (index < 0 || index > 2) return;
    m_transforms[index] = matrix;
    m_uniformsDirty = true;
}

const DeviceMatrix& GLDevice::GetTransform(TransformKind kind) const {
    return m_transforms[std::clamp(int32_t(kind), 0, 2)];
}

void GLDevice::SetViewport(const Viewport& viewport) {
    m_viewport = viewport;
    // While targets wait to be bound, m_flipped may still describe the former one; BindTargets
    // applies the viewport once it is settled.
    if (!m_targetsChanged) ApplyViewport();
}

void GLDevice::SetLight(int32_t index, const DeviceLight& light) {
    if (index < 0 || index >= kDeviceLights) return;
    m_lights[index] = light;
    m_uniformsDirty = true;
}

void GLDevice::LightEnable(int32_t index, bool on) {
    if (index < 0 || index >= kDeviceLights) return;
    m_lightEnabled[index] = on;
    m_uniformsDirty = true;
}

void GLDevice::SetMaterial(const DeviceMaterial& material) {
    m_material = material;
    m_uniformsDirty = true;
}

DeviceTexture* GLDevice::CreateTexture(int32_t width, int32_t height, int32_t levels, bool renderTarget,
                                       PixelFormat format, MemoryPool) {
    if (width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight) return nullptr;
    return GLTexture::Create(this, width, height, levels, renderTarget, format);
}

DeviceSurface* GLDevice::CreateRenderTargetSurface(int32_t width, int32_t height, PixelFormat format, int32_t) {
    GLTexture* texture = GLTexture::Create(this, width, height, 1, true, format);
    if (!texture) return nullptr;
    auto* surface = new GLSurface(this, GLSurface::Kind::TextureLevel, width, height, format);
    surface->AdoptTexture(texture);
    return surface;
}

DeviceSurface* GLDevice::CreateDepthStencilSurface(int32_t width, int32_t height, PixelFormat format, int32_t) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* surface = new GLSurface(this, GLSurface::Kind::DepthStencil, width, height, format);
    if (!surface->Valid()) {
        surface->Release();
        return nullptr;
    }
    return surface;
}

DeviceVertexBuffer* GLDevice::CreateVertexBuffer(int32_t bytes, bool dynamic, uint32_t fvf, MemoryPool) {
    return GLVertexBuffer::Create(bytes, dynamic, fvf);
}

DeviceVertexDeclaration* GLDevice::CreateVertexDeclaration(const VertexElement* elements, int32_t count) {
    if (!elements || count <= 0) return nullptr;
    return new GLVertexDeclaration(elements, count);
}

// Null is refused, so the device keeps the target it has. The switch alone does not issue a clear
// held back for the former target.
bool GLDevice::SetRenderTarget(int32_t slot, DeviceSurface* surface) {
    if (slot < 0 || slot >= m_caps.simultaneousRenderTargets) return false;
    auto* target = static_cast<GLSurface*>(surface);
    if (!target || target->IsDepthStencil() || !target->Valid()) return false;
    HoldReference(m_target, target);
    m_targetsChanged = true;
    // Setting a target resets the viewport to the whole target.
    m_viewport = Viewport{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    return BindTargets();
}

DeviceSurface* GLDevice::GetRenderTarget(int32_t slot) {
    if (slot != 0 || !m_target) return nullptr;
    m_target->AddRef();
    return m_target;
}

// Null is accepted and takes the depth buffer away from texture targets. The attachment waits for
// the next BindTargets, so the colour target can be changed before the two are put together.
bool GLDevice::SetDepthStencilSurface(DeviceSurface* surface) {
    auto* depth = static_cast<GLSurface*>(surface);
    if (depth && !depth->IsDepthStencil()) return false;
    HoldReference(m_depth, depth);
    m_targetsChanged = true;
    return true;
}

DeviceSurface* GLDevice::GetDepthStencilSurface() {
    if (!m_depth) return nullptr;
    m_depth->AddRef();
    return m_depth;
}

DeviceSurface* GLDevice::GetBackBuffer() {
    m_backBuffer->AddRef();
    return m_backBuffer;
}

// Binds the surface at one of GL's two binding points, read or draw. A texture level is attached
// to the framebuffer `scratch`; the back buffer needs no attachment. Callers must set
// m_targetsChanged afterwards, since the drawing framebuffer is no longer bound.
void GLDevice::BindFramebufferFor(GLenum target, GLSurface* surface, GLuint scratch) {
    if (surface->SurfaceKind() == GLSurface::Kind::BackBuffer) {
        glBindFramebuffer(target, 0);
        return;
    }
    glBindFramebuffer(target, scratch);
    glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->Texture()->Name(), surface->Level());
}

bool GLDevice::StretchRect(DeviceSurface* source, const Rect* sourceArea, DeviceSurface* destination,
                           const Rect* destinationArea) {
    auto* from = static_cast<GLSurface*>(source);
    auto* to = static_cast<GLSurface*>(destination);
    if (!from || !to || from->IsDepthStencil() || to->IsDepthStencil() || !from->Valid() || !to->Valid()) return false;
    const Rect in = sourceArea ? *sourceArea : Rect{0, 0, from->Width(), from->Height()};
    const Rect out = destinationArea ? *destinationArea : Rect{0, 0, to->Width(), to->Height()};
    auto inside = [](const GLSurface* surface, const Rect& r) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= surface->Width() &&
               r.bottom <= surface->Height();
    };
    if (!inside(from, in) || !inside(to, out)) return false;
    // Must come before the two bindings below: resolving may bind m_framebuffer, which replaces
    // the read and the draw binding together.
    ResolvePendingClear();
    BindFramebufferFor(GL_READ_FRAMEBUFFER, from, m_readFramebuffer);
    BindFramebufferFor(GL_DRAW_FRAMEBUFFER, to, m_drawFramebuffer);
    // Texture images are stored top row first, the back buffer bottom row first: rows of the back
    // buffer are counted from its bottom.
    auto rows = [](const GLSurface* surface, const Rect& r, GLint* y0, GLint* y1) {
        // In a back buffer 480 high, top 10 and bottom 110 become 470 and 370. That pair runs
        // downwards and a texture's runs upwards, and glBlitFramebuffer mirrors the image when the
        // two directions differ.
        if (surface->SurfaceKind() == GLSurface::Kind::BackBuffer) {
            *y0 = surface->Height() - r.top;
            *y1 = surface->Height() - r.bottom;
        } else {
            *y0 = r.top;
            *y1 = r.bottom;
        }
    };
    GLint sy0, sy1, dy0, dy1;
    rows(from, in, &sy0, &sy1);
    rows(to, out, &dy0, &dy1);
    glBlitFramebuffer(in.left, sy0, in.right, sy1, out.left, dy0, out.right, dy1, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    m_targetsChanged = true; // the framebuffer bindings were disturbed
    return glGetError() == GL_NO_ERROR;
}

bool GLDevice::ReadPixels(DeviceSurface* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                          uint8_t* outBgra) {
    auto* from = static_cast<GLSurface*>(surface);
    if (!from || !outBgra || from->IsDepthStencil() || !from->Valid()) return false;
    // Written as subtractions because x + width could overflow for a large x.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > from->Width() - width || y > from->Height() - height)
        return false;
    ResolvePendingClear();
    BindFramebufferFor(GL_READ_FRAMEBUFFER, from, m_readFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    bool backBuffer = from->SurfaceKind() == GLSurface::Kind::BackBuffer;
    // GL names a rectangle by its lowest row: 100 rows from y 10 in a back buffer 480 high start
    // at 480 - 10 - 100 = 370.
    int32_t glY = backBuffer ? from->Height() - y - height : y;
    glReadPixels(x, glY, width, height, GL_BGRA, GL_UNSIGNED_BYTE, outBgra);
    if (backBuffer) {
        std::vector<uint8_t> row(size_t(width) * 4u);
        // GL returned the back buffer's rows bottom first. Swapping them in pairs from both ends
        // puts the top row first without a second image; with an odd height the middle row stays
        // where it is.
        for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = outBgra + size_t(top) * row.size();
            uint8_t* b = outBgra + size_t(bottom) * row.size();
            std::memcpy(row.data(), a, row.size());
            std::memcpy(a, b, row.size());
            std::memcpy(b, row.data(), row.size());
        }
    }
    m_targetsChanged = true;
    return glGetError() == GL_NO_ERROR;
}

void GLDevice::SetFvf(uint32_t fvf) {
    m_fvf = fvf;
    HoldReference(m_declaration, static_cast<GLVertexDeclaration*>(nullptr));
}

void GLDevice::SetVertexDeclaration(DeviceVertexDeclaration* declaration) {
    HoldReference(m_declaration, static_cast<GLVertexDeclaration*>(declaration));
    // A null declaration leaves m_fvf alone, so it stays 0 after an earlier declaration until
    // SetFvf is called.
    if (declaration) m_fvf = 0;
}

// Only recorded here. StreamHolds tests the values at the draw, so a null buffer or a stride of 0
// shows up as a failed DrawPrimitive or DrawQuadList.
void GLDevice::SetStreamSource(DeviceVertexBuffer* buffer, int32_t offset, int32_t stride) {
    HoldReference(m_stream, static_cast<GLVertexBuffer*>(buffer));
    m_streamOffset = offset;
    m_streamStride = stride;
}

// Brings GL up to date before a draw, in an order that matters. Targets come first, since binding
// them can change m_flipped and the viewport and so make the uniforms stale; then the uniform
// record; then the program, whose choice reads that record. After a false return the callers draw
// nothing.
bool GLDevice::PrepareDraw() {
    if (!BindTargets()) return false;
    if (m_pendingClear.target) {
        // A draw into the held-back clear's target, or one that samples it, sees it cleared.
        bool needed = ClearNeedsPending(m_target, m_boundDepth);
        const GLTexture* cleared = m_pendingClear.target->Texture();
        for (const GLTexture* texture : m_textures) needed = needed || texture == cleared;
        if (needed) {
            ResolvePendingClear();
            if (!BindTargets()) return false;
        }
    }
    const uint32_t* s = m_renderStates;
    if (m_uniformsDirty) {
        m_uniformsDirty = false;
        // A program notes the version it last received, so one that sat unused through several
        // changes gets the newest values once, at its next draw.
        ++m_uniformVersion;
        GLFixedFunction& values = m_uniforms;
        DeviceMatrix product =
            Multiply(Multiply(m_transforms[int32_t(TransformKind::World)], m_transforms[int32_t(TransformKind::View)]),
                     m_transforms[int32_t(TransformKind::Projection)]);
        // Row-vector m[row][column] read column-major is the transpose GL needs for M * v.
        std::memcpy(values.worldViewProjection, product.m, sizeof values.worldViewProjection);
        // The old device put pixel centres on whole coordinates: shift by half a pixel to match.
        values.pixelOffset[0] = m_viewport.width > 0 ? 1.0f / float(m_viewport.width) : 0.0f;
        // Clip space spans 2 units over the viewport, so half a pixel is 1 / size: 1 / 480 is
        // about 0.00208. The sign is negative because clip space y points up while device rows
        // count down.
        values.pixelOffset[1] = m_viewport.height > 0 ? -1.0f / float(m_viewport.height) : 0.0f;
        values.flipY = m_flipped ? -1.0f : 1.0f;
        values.hasTexture = m_textures[0] != nullptr;
        values.combine = int(m_combine);
        values.alphaTest = s[int32_t(RenderState::AlphaTestEnable)] != 0;
        values.alphaFunction = int(s[int32_t(RenderState::AlphaFunction)]);
        values.alphaReference = float(s[int32_t(RenderState::AlphaReference)] & 0xFF);
        values.fogMode = 0;
        if (s[int32_t(RenderState::FogEnable)]) {
            uint32_t table = s[int32_t(RenderState::FogTableMode)];
            uint32_t vertex = s[int32_t(RenderState::FogVertexMode)];
            // Table fog wins when both modes are set. Table 0 with vertex 3 gives linear fog, and
            // a mode above 3 is treated as linear too.
            uint32_t mode = table != 0 ? table : vertex;
            values.fogMode = mode <= 3 ? int(mode) : 3;
        }
        const DeviceMatrix& projection = m_transforms[int32_t(TransformKind::Projection)];
        // A perspective projection has 0 in this corner and an orthographic one has 1, so the test
        // tells whether w varies with depth.
        values.fogUsesW = projection.m[3][3] != 1.0f;
        uint32_t fog = s[int32_t(RenderState::FogColour)];
        values.fogColour[0] = float((fog >> 16) & 0xFF) / 255.0f;
        values.fogColour[1] = float((fog >> 8) & 0xFF) / 255.0f;
        values.fogColour[2] = float(fog & 0xFF) / 255.0f;
        values.fogColour[3] = float(fog >> 24) / 255.0f;
        values.fogStart = FloatFromBits(s[int32_t(RenderState::FogStart)]);
        values.fogEnd = FloatFromBits(s[int32_t(RenderState::FogEnd)]);
        values.fogDensity = FloatFromBits(s[int32_t(RenderState::FogDensity)]);
        if (s[int32_t(RenderState::Lighting)]) ComputeLightingUniforms();
    }
    // The caller's program replaces the fixed-function choice. Of the uniform record it receives
    // only the half-pixel offset, the flip and the alpha test, with Always standing for a test
    // that is off.
    if (m_shader) {
        if (m_usedProgram != m_shader->Name()) {
            glUseProgram(m_shader->Name());
            m_usedProgram = m_shader->Name();
            m_currentProgram = nullptr;
        }
        if (m_shader->uploadedFixups != m_uniformVersion) {
            const GLFixedFunction& v = m_uniforms;
            m_shader->UploadFixups(v.pixelOffset[0], v.pixelOffset[1], v.flipY,
                                   v.alphaTest ? v.alphaFunction : int32_t(CompareFunction::Always), v.alphaReference);
            m_shader->uploadedFixups = m_uniformVersion;
        }
        // Registers belong to the device, so the version number brings this program the changes
        // made while another one was in use.
        if (m_shader->uploadedConstants != m_shaderConstantVersion) {
            m_shader->UploadConstants(m_shaderRegisters);
            m_shader->uploadedConstants = m_shaderConstantVersion;
        }
        return true;
    }
    // The feature bits form the index into m_programs, and a combination is built at its first
    // draw. A textured draw with fog, smooth shading, no alpha test and no lighting uses
    // kProgramTexture | kProgramFog.
    uint32_t features = 0;
    if (ShadeMode(s[int32_t(RenderState::ShadeMode)]) == ShadeMode::Flat) features |= kProgramFlat;
    if (m_uniforms.hasTexture) {
        features |= kProgramTexture;
        if (m_uniforms.combine == int(TextureCombine::SelectTexture)) features |= kProgramSelectTexture;
    }
    if (m_uniforms.alphaTest) features |= kProgramAlphaTest;
    if (m_uniforms.fogMode != 0) features |= kProgramFog;
    if (s[int32_t(RenderState::Lighting)]) features |= kProgramLighting;
    GLProgram* program = &m_programs[features];
    if (!program->name && !GL_BuildProgram(features, program, nullptr)) return false;
    if (program != m_currentProgram || m_usedProgram != program->name) {
        glUseProgram(program->name);
        m_currentProgram = program;
        m_usedProgram = program->name;
    }
    if (program->uploadedVersion != m_uniformVersion) {
        GL_UploadFixedFunction(*program, m_uniforms);
        program->uploadedVersion = m_uniformVersion;
    }
    return true;
}

// Fills the lighting part of the uniform record from the world matrix, the material and the
// lights. Emissive and ambient light are folded into one colour here; the lights' diffuse colours
// go to the program as they are. PrepareDraw calls it only while the Lighting state is on.
void GLDevice::ComputeLightingUniforms() {
    GLFixedFunction& values = m_uniforms;
    const DeviceMatrix& world = m_transforms[int32_t(TransformKind::World)];
    std::memcpy(values.world, world.m, sizeof values.world);
    // Normals go through the inverse of the world's 3x3 part, applied on the normal's right as a
    // row vector (the inverse transpose on the left). A singular world leaves normals as they are.
    const float(*w)[4] = world.m;
    // cofactor[r][c] is the signed minor of w at row r, column c. A world that scales x by 2 has
    // the cofactors 1, 2, 2 on the diagonal and determinant 2, so the inverse has 0.5, 1, 1.
    float cofactor[3][3] = {
        {w[1][1] * w[2][2] - w[1][2] * w[2][1], w[1][2] * w[2][0] - w[1][0] * w[2][2],
         w[1][0] * w[2][1] - w[1][1] * w[2][0]},
        {w[0][2] * w[2][1] - w[0][1] * w[2][2], w[0][0] * w[2][2] - w[0][2] * w[2][0],
         w[0][1] * w[2][0] - w[0][0] * w[2][1]},
        {w[0][1] * w[1][2] - w[0][2] * w[1][1], w[0][2] * w[1][0] - w[0][0] * w[1][2],
         w[0][0] * w[1][1] - w[0][1] * w[1][0]},
    };
    float determinant = w[0][0] * cofactor[0][0] + w[0][1] * cofactor[0][1] + w[0][2] * cofactor[0][2];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // inverse[row][column] = cofactor[column][row] / determinant; GL reads the array by
            // columns, so element (row, column) of the shader's matrix sits at column * 3 + row.
            float inverse = determinant != 0.0f ? cofactor[column][row] / determinant : (row == column ? 1.0f : 0.0f);
            values.normalMatrix[column * 3 + row] = inverse;
        }
    uint32_t ambient = m_renderStates[int32_t(RenderState::Ambient)];
    const float ambientState[3] = {float((ambient >> 16) & 0xFF) / 255.0f, float((ambient >> 8) & 0xFF) / 255.0f,
                                   float(ambient & 0xFF) / 255.0f};
    const ColourValue& materialAmbient = m_material.ambient;
    const ColourValue& emissive = m_material.emissive;
    values.ambient[0] = emissive.r + materialAmbient.r * ambientState[0];
    values.ambient[1] = emissive.g + materialAmbient.g * ambientState[1];
    values.ambient[2] = emissive.b + materialAmbient.b * ambientState[2];
    for (int32_t i = 0; i < kGLLights; ++i) {
        const DeviceLight& light = m_lights[i];
        // A light that is off gets 0, a directional one 1 and a point light 2. The other values
        // are copied even for a light that is off.
        values.lightKind[i] = !m_lightEnabled[i] ? 0 : light.type == LightType::Point ? 2 : 1;
        values.lightDiffuse[i][0] = light.diffuse.r;
        values.lightDiffuse[i][1] = light.diffuse.g;
        values.lightDiffuse[i][2] = light.diffuse.b;
        values.lightDiffuse[i][3] = light.diffuse.a;
        // lightVector holds a position for a point light and a direction otherwise; lightKind
        // tells which.
        if (light.type == LightType::Point) {
            std::memcpy(values.lightVector[i], light.position, sizeof values.lightVector[i]);
        } else {
            // Towards the light: against the direction it shines in.
            float x = light.direction[0], y = light.direction[1], z = light.direction[2];
            float length = std::sqrt(x * x + y * y + z * z);
            // The division makes the vector one unit long and the minus turns it round: (0, 0, 2)
            // becomes (0, 0, -1). A zero direction stays zero instead of dividing by zero.
            float scale = length > 0.0f ? -1.0f / length : 0.0f;
            values.lightVector[i][0] = x * scale;
            values.lightVector[i][1] = y * scale;
            values.lightVector[i][2] = z * scale;
        }
        values.lightRange[i] = light.range;
        values.lightAttenuation[i][0] = light.attenuation0;
        values.lightAttenuation[i][1] = light.attenuation1;
        values.lightAttenuation[i][2] = light.attenuation2;
    }
}

// Describes the vertex layout to GL from the declaration if one is set, otherwise from the format
// bits.
void GLDevice::SetupAttributes(GLuint buffer, intptr_t base) {
    // `base` is a byte offset into `buffer`, which is bound to GL_ARRAY_BUFFER. The pointers
    // stay in the vertex array: a draw with the same buffer, offset and layout as the last one
    // sets nothing (a change of them makes the driver validate its vertex input again).
    AttributeSetup wanted{buffer, base, m_streamStride, m_fvf, m_declaration};
    if (m_attributeSetup.Same(wanted)) return;
    m_attributeSetup.Hold(wanted);
    int32_t stride = m_streamStride;
    bool position = false, normal = false, colour = false, texture = false;
    uint32_t extra = 0;
    // glVertexAttribPointer takes whichever buffer is bound to GL_ARRAY_BUFFER at the call, so
    // callers must bind it first; `buffer` itself serves only the comparison above.
    auto attribute = [&](GLuint location, GLint size, GLenum type, GLboolean normalised, int32_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalised, stride, reinterpret_cast<const void*>(base + offset));
    };
    if (m_declaration) {
        for (int32_t i = 0; i < m_declaration->ElementCount(); ++i) {
            const VertexElement& element = m_declaration->Element(i);
            // Colours are bytes B, G, R, A scaled to 0..1; four bytes are read as 0..255.
            bool bytes = element.type == VertexElementType::Colour || element.type == VertexElementType::UByte4;
            // As a size, GL_BGRA means four components stored blue first, the order of a
            // 0xAARRGGBB value in little-endian memory. For floats, the byte size over 4 is the
            // number of components: Float3 gives 12 / 4 = 3.
            GLint size = element.type == VertexElementType::Colour ? GL_BGRA
                         : bytes                                   ? 4
                                                                   : VertexElementSize(element.type) / 4;
            GLenum type = bytes ? GL_UNSIGNED_BYTE : GL_FLOAT;
            GLboolean normalised = element.type == VertexElementType::Colour ? GL_TRUE : GL_FALSE;
            GLint components = size == GL_BGRA ? 4 : size;
            // Usages past the fixed four reach a game's programs at their semantic's location.
            const int32_t location = HLSL_AttributeLocation(element.usage, element.usageIndex);
            if (location >= 4) {
                attribute(GLuint(location), size, type, normalised, element.offset);
                extra |= 1u << location;
                continue;
            }
            // The fixed four attributes take usage index 0 alone; a further element without a
            // location of its own is skipped, so that it cannot replace the first.
            if (element.usageIndex != 0) continue;
            switch (element.usage) {
            case VertexUsage::Position:
                // GL_BGRA cannot be cut down to three components, so a colour-typed element does
                // not feed this attribute, which then gets the constant set further down.
                if (size == GL_BGRA) break;
                // A Float4 position passes its first three components. A Float2 passes two, and GL
                // fills in 0 for z.
                attribute(kAttributePosition, std::min(components, 3), type, normalised, element.offset);
                position = true;
                break;
            case VertexUsage::Normal:
                if (size == GL_BGRA) break;
                attribute(kAttributeNormal, std::min(components, 3), type, normalised, element.offset);
                normal = true;
                break;
            case VertexUsage::Colour:
                attribute(kAttributeColour, size, type, normalised, element.offset);
                colour = true;
                break;
            case VertexUsage::TextureCoordinate:
                if (size == GL_BGRA) break;
                attribute(kAttributeTexture, std::min(components, 2), type, normalised, element.offset);
                texture = true;
                break;
            default:
                break; // the emulated pipeline reads no other usage
            }
        }
    } else {
        // The elements lie packed in the order position, normal, colour, uv, in step with
        // FvfStride. Without a normal, colour starts at byte 12 and uv at 16.
        int32_t offset = 0;
        if (m_fvf & kFvfXyz) {
            attribute(kAttributePosition, 3, GL_FLOAT, GL_FALSE, offset);
            position = true;
            offset += 12;
        }
        if (m_fvf & kFvfNormal) {
            attribute(kAttributeNormal, 3, GL_FLOAT, GL_FALSE, offset);
            normal = true;
            offset += 12;
        }
        if (m_fvf & kFvfDiffuse) {
            attribute(kAttributeColour, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset);
            colour = true;
            offset += 4;
        }
        if (m_fvf & kFvfTex1) {
            attribute(kAttributeTexture, 2, GL_FLOAT, GL_FALSE, offset);
            texture = true;
        }
    }
    // An attribute whose array is off reads a constant, set here for layouts that lack the
    // element. A missing colour becomes white, so that multiplying by it changes nothing.
    if (!position) {
        glDisableVertexAttribArray(kAttributePosition);
        glVertexAttrib3f(kAttributePosition, 0.0f, 0.0f, 0.0f);
    }
    if (!normal) {
        glDisableVertexAttribArray(kAttributeNormal);
        glVertexAttrib3f(kAttributeNormal, 0.0f, 0.0f, 0.0f);
    }
    if (!colour) {
        glDisableVertexAttribArray(kAttributeColour);
        glVertexAttrib4f(kAttributeColour, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (!texture) {
        glDisableVertexAttribArray(kAttributeTexture);
        glVertexAttrib2f(kAttributeTexture, 0.0f, 0.0f);
    }
    // Switches off the extra locations that the last layout used and this one does not, lowest bit
    // first. Going from locations 4 and 5 to 4 alone leaves 0x30 & ~0x10 = 0x20, so 5 is disabled.
    for (uint32_t stale = m_extraAttributes & ~extra; stale != 0; stale &= stale - 1)
        glDisableVertexAttribArray(GLuint(__builtin_ctz(stale)));
    m_extraAttributes = extra;
}

bool GLDevice::DrawArrays(PrimitiveKind kind, int32_t firstVertex, int32_t primitiveCount) {
    glDrawArrays(PrimitiveToGL(kind), firstVertex, VertexCountFor(kind, primitiveCount));
    NoteDrawn(primitiveCount);
    return true;
}

// Counts what the current target was given and flushes at a threshold that doubles: after 512
// primitives, then 1024 more, then 2048. A new target restarts the count but not the threshold,
// which goes back to 512 in Present.
void GLDevice::NoteDrawn(int64_t primitives) {
    if (!m_flushWhileDrawing) return;
    if (m_target != m_drawnTarget) {
        // A new target: switching flushed what the last one was given.
        m_drawnTarget = m_target;
        m_drawnSinceFlush = 0;
    }
    m_drawnSinceFlush += primitives;
    if (m_drawnSinceFlush < m_flushAfter) return;
    glFlush();
    m_drawnSinceFlush = 0;
    ++m_flushesWhileDrawing;
    m_flushAfter = std::min<int64_t>(m_flushAfter * kFlushGrowth, int64_t(1) << 40);
}

// Returns the vertices to add to the caller's first vertex. Offset 240 with stride 24 gives 10
// from base 0; offset 250 is no multiple, so it becomes the base and the result is 0. StreamHolds
// must have passed first, as it rules out a null buffer and a stride of 0.
int32_t GLDevice::BindStream() {
    glBindBuffer(GL_ARRAY_BUFFER, m_stream->Name());
    // An offset of whole vertices becomes a first vertex, so that the attribute pointers of a
    // buffer filled run after run stay as they are.
    if (m_streamOffset % m_streamStride == 0) {
        SetupAttributes(m_stream->Name(), 0);
        return m_streamOffset / m_streamStride;
    }
    SetupAttributes(m_stream->Name(), m_streamOffset);
    return 0;
}

// The last byte drawn must lie inside the buffer, which must not be locked. With offset 240 and
// stride 24, 6 vertices from vertex 2 end at 240 + 8 * 24 = 432. The sum is made in 64 bits, so
// that it does not wrap.
bool GLDevice::StreamHolds(int32_t firstVertex, int64_t vertices) const {
    if (!m_stream || m_stream->Locked() || vertices <= 0 || m_streamStride <= 0 || firstVertex < 0) return false;
    const int64_t end = int64_t(m_streamOffset) + (int64_t(firstVertex) + vertices) * int64_t(m_streamStride);
    return end <= m_stream->Length();
}

// The range is tested before PrepareDraw, so a refused draw changes no GL state and leaves a
// held-back clear waiting.
bool GLDevice::DrawPrimitive(PrimitiveKind kind, int32_t firstVertex, int32_t primitiveCount) {
    if (!StreamHolds(firstVertex, VertexCountFor(kind, primitiveCount))) return false;
    if (!PrepareDraw()) return false;
    const int32_t skipped = BindStream();
    return DrawArrays(kind, skipped + firstVertex, primitiveCount);
}

// The index buffer is built at the first quad list and reused afterwards: its indices count from
// 0, and the base vertex moves them to the quads wanted.
bool GLDevice::DrawQuadList(int32_t firstVertex, int32_t quadCount) {
    if (!StreamHolds(firstVertex, 6 * int64_t(quadCount))) return false;
    if (!PrepareDraw()) return false;
    if (!m_quadIndexBuffer) {
        // Each quad's two triangles are read from its six vertices as 0, 1, 2 and 2, 4, 0: the
        // fourth and sixth vertices repeat the third and first, so only four are fetched and
        // shaded, and both triangles keep their corners (and first vertex) in the same order.
        std::vector<uint16_t> indices(size_t(kQuadsPerIndexedDraw) * 6u);
        for (int32_t quad = 0; quad < kQuadsPerIndexedDraw; ++quad) {
            const auto first = uint16_t(quad * 6);
            const uint16_t corners[6] = {
                first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 2), uint16_t(first + 4), first};
            std::memcpy(&indices[size_t(quad) * 6u], corners, sizeof corners);
        }
        glGenBuffers(1, &m_quadIndexBuffer);
        // The element binding belongs to the vertex array, the only one, so it stays bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
    }
    const int32_t skipped = BindStream();
    for (int32_t done = 0; done < quadCount;) {
        // 10000 quads take two draws: 8192, then 1808 with the base vertex 49152 further on.
        const int32_t quads = std::min(quadCount - done, kQuadsPerIndexedDraw);
        glDrawRangeElementsBaseVertex(GL_TRIANGLES, 0, GLuint(quads * 6 - 1), quads * 6, GL_UNSIGNED_SHORT, nullptr,
                                      skipped + firstVertex + done * 6);
        done += quads;
    }
    NoteDrawn(2 * int64_t(quadCount));
    return true;
}

// Copies the caller's vertices into the device's stream buffer and draws from there, so the memory
// may be reused on return. The stream recorded by SetStreamSource stays in force for later draws.
bool GLDevice::DrawPrimitiveUp(PrimitiveKind kind, int32_t primitiveCount, const void* vertices, int32_t stride) {
    if (!vertices || primitiveCount <= 0 || stride <= 0) return false;
    if (!PrepareDraw()) return false;
    int32_t bytes = VertexCountFor(kind, primitiveCount) * stride;
    glBindBuffer(GL_ARRAY_BUFFER, m_streamBuffer);
    // A draw larger than the whole buffer doubles the size until it fits: 5 MiB turns 4 MiB into 8
    // MiB. Marking the buffer full makes the test below allocate the new storage.
    if (bytes > m_streamBufferSize) {
        while (m_streamBufferSize < bytes) m_streamBufferSize *= 2;
        m_streamBufferUsed = m_streamBufferSize;
    }
    // An unsynchronised mapping does not wait for draws still reading the buffer. This relies on
    // m_streamBufferUsed moving only forward until glBufferData provides new storage, so that no
    // range in use is written again.
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    if (m_streamBufferUsed + bytes > m_streamBufferSize) {
        glBufferData(GL_ARRAY_BUFFER, m_streamBufferSize, nullptr, GL_STREAM_DRAW); // orphan
        m_streamBufferUsed = 0;
    }
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, m_streamBufferUsed, bytes, access);
    if (!target) return false;
    std::memcpy(target, vertices, size_t(bytes));
    glUnmapBuffer(GL_ARRAY_BUFFER);
    int32_t savedStride = m_streamStride;
    // SetupAttributes reads the stride from the member, so the caller's stride stands in during
    // the call and the stream's is put back after it.
    m_streamStride = stride;
    SetupAttributes(m_streamBuffer, m_streamBufferUsed);
    m_streamStride = savedStride;
    m_streamBufferUsed += bytes;
    return DrawArrays(kind, 0, primitiveCount);
}

} // namespace gfx

namespace gfx {

// Makes a program without selecting it; SetShader does that. With m_usedProgram at 0, the next
// PrepareDraw calls glUseProgram again, even if the creation failed.
DeviceShader* GLDevice::CreateShader(std::string_view vertexSource, std::string_view pixelSource,
                                     ShaderFailure* failure) {
    DeviceShader* shader = GLShaderProgram::Create(vertexSource, pixelSource, failure);
    m_usedProgram = 0; // making a program disturbs the program in use
    return shader;
}

// Changes only the reference. PrepareDraw switches programs at the next draw, to this one or,
// after null, back to a fixed-function variant.
void GLDevice::SetShader(DeviceShader* shader) {
    HoldReference(m_shader, static_cast<GLShaderProgram*>(shader));
}

// The stage's value picks the register file, 0 for pixel and 1 for vertex. Registers are tested
// one by one: 4 registers from 254 write 254 and 255 and drop the other two.
void GLDevice::SetShaderConstants(ShaderStage stage, ShaderRegisterSet set, int32_t firstRegister, const void* values,
                                  int32_t count) {
    const int32_t file = int32_t(stage);
    if ((file != 0 && file != 1) || !values || count <= 0) return;
    const auto* words = static_cast<const uint32_t*>(values);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t reg = int64_t(firstRegister) + i;
        if (reg < 0 || reg >= kShaderRegisters) continue;
        // A register is four 32-bit words, 16 bytes, copied as raw bits; the set recorded beside
        // it keeps what kind of values they are.
        std::memcpy(m_shaderRegisters[file].words[reg], words + size_t(i) * 4, 16);
        m_shaderRegisters[file].sets[reg] = set;
    }
    ++m_shaderConstantVersion;
}

} // namespace gfx
