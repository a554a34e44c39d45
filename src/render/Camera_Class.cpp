/*
 * Keeps the cameras, builds their matrices from a view area, moves them after a target and hands
 * them to the graphics transform state. Area fields go through RebuildFromArea to the two matrix
 * setters, which end in Recompute; Apply then works from the stored matrices. The manager owns the
 * cameras in a list ordered by rising id, and the lookup relies on that order. A saved set is read
 * into a separate manager and then either adopted by the live one or discarded, so a failed read
 * leaves the live cameras alone.
 */
#include "render/Camera_Class.h"

#include "core/Script_Table.h"
#include "core/Value_RValue.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Value.h"
#include "gfx/GR_Transform.h"
#include "render/View_Follow.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Both are single-precision roundings of pi / 180 and 2 pi held as doubles, so results differ
// slightly from those with full-precision constants.
constexpr double kCameraDegreesToRadians = 0.01745329238474369;
constexpr double kFullTurn = 6.2831854820251465;

CCameraManager s_manager;
// Only an id, not a pointer: its camera may be gone, so users look it up each time. -1 stands for
// no default.
int32_t s_defaultId = -1;

gfx::DeviceMatrix CameraToDevice(const GR_Matrix& matrix) {
    gfx::DeviceMatrix out;
    std::memcpy(out.m, matrix.m, sizeof out.m);
    return out;
}

GR_Matrix Identity() {
    GR_Matrix m;
    GR_Matrix_Identity(&m);
    return m;
}

// Leaves the outputs untouched when there is no room, so callers preset them: Apply with 1 x 1,
// Update with 0 x 0.
bool RoomSize(int32_t* width, int32_t* height) {
    const CRunningRoom* room = Room_Current();
    if (room == nullptr) return false;
    *width = room->width;
    *height = room->height;
    return true;
}

// Angle 0 gives (0, 1, 0) and angle 90 gives (-1, 0, 0), apart from rounding.
GR_Vec3 UpVector(float angle) {
    const float radians = static_cast<float>(-static_cast<double>(angle) * kCameraDegreesToRadians);
    return {std::sin(radians), std::cos(radians), 0.0f};
}

// Leaves w out. The comparison is also false for a NaN, which then gives length 0.
float Length(const GR_Vec4& v) {
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

GR_Vec4 Difference(const GR_Vec4& a, const GR_Vec4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

// Buffer items of the camera block.
constexpr int kS32 = eBuffer_S32;
constexpr int kF32 = eBuffer_F32;

// On a failed read the output keeps its value and the caller has to stop.
bool ReadS32(IBuffer* buffer, int32_t* out) {
    BufferValueOut value;
    if (buffer->Read(kS32, value) != kBufferOk) return false;
    *out = static_cast<int32_t>(value.number);
    return true;
}

bool ReadF32(IBuffer* buffer, float* out) {
    BufferValueOut value;
    if (buffer->Read(kF32, value) != kBufferOk) return false;
    *out = static_cast<float>(value.number);
    return true;
}

void WriteS32(IBuffer* buffer, int32_t value) {
    buffer->Write(kS32, BufferNumber(value));
}
void WriteF32(IBuffer* buffer, float value) {
    buffer->Write(kF32, BufferNumber(value));
}

// The six matrices of the block, in block order.
GR_Matrix* BlockMatrices(CCamera* camera, size_t index) {
    // This order is the order in the saved block, shared by Write and Read; changing it would make
    // earlier blocks read into the wrong matrices. The same holds for the floats and ints below.
    GR_Matrix* matrices[] = {&camera->projection,         &camera->view,         &camera->view_projection,
                             &camera->inverse_projection, &camera->inverse_view, &camera->inverse_view_projection};
    return matrices[index];
}
float* BlockFloats(CCamera* camera, size_t index) {
    float* floats[] = {&camera->x,       &camera->y,        &camera->width,    &camera->height, &camera->speed_x,
                       &camera->speed_y, &camera->border_x, &camera->border_y, &camera->angle};
    return floats[index];
}
int32_t* BlockInts(CCamera* camera, size_t index) {
    int32_t* ints[] = {&camera->target, &camera->begin_script, &camera->end_script, &camera->update_script};
    return ints[index];
}
// Must equal the lengths of the three arrays above, since the index is not checked there.
constexpr size_t kBlockMatrices = 6, kBlockFloats = 9, kBlockInts = 4;

} // namespace

// --- camera ------------------------------------------------------------------------------------

void CCamera::Init() {
    *this = CCamera{};
    // The assignment above resets the id too, which is why Create gives the id after Init.
    projection = view = inverse_projection = inverse_view = Identity();
}

// Points are row vectors, so the view comes first in the product. Both matrix setters end here to
// keep the combined matrices and is_2d in step with them.
void CCamera::Recompute() {
    GR_Matrix_Multiply(&view_projection, view, projection);
    inverse_view_projection = view_projection;
    GR_Matrix_Inverse(&inverse_view_projection);
    const auto& p = projection.m;
    // Two-dimensional means no perspective divide (p[2][3] is 0), no mixing of axes in the
    // projection, and a depth that does not depend on x or y. The tests are for exact zeros, so a
    // slight tilt already counts as 3D.
    is_2d = p[0][1] == 0.0f && p[0][2] == 0.0f && p[1][0] == 0.0f && p[1][2] == 0.0f && p[2][0] == 0.0f &&
            p[2][1] == 0.0f && p[2][3] == 0.0f && view.m[0][2] == 0.0f && view.m[1][2] == 0.0f;
}

void CCamera::SetViewMatrix(const GR_Matrix& matrix) {
    view = matrix;
    inverse_view = matrix;
    GR_Matrix_Inverse(&inverse_view);
    Recompute();
}

void CCamera::SetProjMatrix(const GR_Matrix& matrix) {
    projection = matrix;
    inverse_projection = matrix;
    GR_Matrix_Inverse(&inverse_projection);
    Recompute();
}

// The eye stands at z -16000 with near 1 and far 32000, so world depths from -15999 to 16000 are
// visible and z 0 lies about in the middle.
void CCamera::BuildOrtho(float cx, float cy) {
    GR_Matrix look;
    GR_Matrix_LookAt(&look, {cx, cy, -16000.0f}, {cx, cy, 0.0f}, UpVector(angle));
    SetViewMatrix(look);
    GR_Matrix ortho;
    GR_Matrix_Ortho(&ortho, width, height, 1.0f, 32000.0f);
    SetProjMatrix(ortho);
}

// The eye stands one width in front of z 0, and the near plane at distance 1 is 1 wide and height
// / width tall. For 640 x 480 that is 1 x 0.75, which grows to 640 x 480 at z 0. The width must
// not be zero.
void CCamera::BuildPerspective(float cx, float cy) {
    GR_Matrix look;
    GR_Matrix_LookAt(&look, {cx, cy, -width}, {cx, cy, 0.0f}, UpVector(angle));
    SetViewMatrix(look);
    GR_Matrix perspective;
    GR_Matrix_Perspective(&perspective, 1.0f, -height / width, 1.0f, 32000.0f);
    SetProjMatrix(perspective);
}

void CCamera::RebuildFromArea() {
    // The camera aims at the centre of the area, so a change of angle turns the picture about its
    // middle: 100, 50, 640, 480 gives 420, 290.
    const float cx = x + width / 2.0f, cy = y + height / 2.0f;
    if (IsPerspective())
        BuildPerspective(cx, cy);
    else
        BuildOrtho(cx, cy);
}

// For a camera without perspective the area is worked out from the matrices, not from x, y, width
// and height, so matrices set by a script give a matching area. A perspective camera reports the
// whole room at angle 0.
void CCamera::Apply() {
    float ax = 0, ay = 0, aw = 1, ah = 1, aangle = 0;
    if (IsPerspective()) {
        int32_t rw = 1, rh = 1;
        RoomSize(&rw, &rh);
        aw = static_cast<float>(rw);
        ah = static_cast<float>(rh);
    } else {
        // The middles of the four clip-space edges, taken back to world space. Opposite pairs give
        // the size even when the view is turned.
        const GR_Vec4 l = GR_Matrix_TransformRow(inverse_view_projection, {-1, 0, 0, 1});
        const GR_Vec4 r = GR_Matrix_TransformRow(inverse_view_projection, {1, 0, 0, 1});
        const GR_Vec4 t = GR_Matrix_TransformRow(inverse_view_projection, {0, 1, 0, 1});
        const GR_Vec4 b = GR_Matrix_TransformRow(inverse_view_projection, {0, -1, 0, 1});
        aw = Length(Difference(r, l));
        ah = Length(Difference(t, b));
        ax = inverse_view.m[3][0] - aw / 2.0f;
        ay = inverse_view.m[3][1] - ah / 2.0f;
        if (ah > 0.0f) {
            const GR_Vec4 up = Difference(t, b);
            double a = std::acos(static_cast<double>(up.y / ah));
            // acos covers only half a turn, so the sign of x chooses the other half: an up
            // direction of (-1, 0) gives 90 degrees, which becomes 270.
            if (up.x / ah < 0.0f) a = 2.0 * M_PI - a;
            aangle = static_cast<float>(a / kFullTurn * 360.0);
        }
    }
    SGRTransformState& state = g_GRTransform;
    state.viewX = ax;
    state.viewY = ay;
    state.viewWidth = aw;
    state.viewHeight = ah;
    state.viewAngle = aangle;
    GR_SetViewArea(ax, ay, aw, ah, aangle);
    GR_Matrix_Set(kMatrixView, CameraToDevice(view));
    GR_Matrix flip;
    GR_Matrix_Scaling(&flip, 1.0f, -1.0f, 1.0f);
    GR_Matrix flipped;
    // The vertical flip goes only into the matrix sent to the device. The stored projection stays
    // unflipped, and so do the inverses used above and in Corners.
    GR_Matrix_Multiply(&flipped, projection, flip);
    GR_Matrix_Set(kMatrixProjection, CameraToDevice(flipped));
}

// The first case that fits wins: an update script replaces the built-in movement altogether, then
// comes a target, and only then a changed area.
void CCamera::Update() {
    if (update_script != -1) {
        RunScript(update_script);
        return;
    }
    if (target >= 0) {
        CInstance* instance = View_FindFollowed(target);
        if (instance == nullptr) return;
        int32_t rw = 0, rh = 0;
        RoomSize(&rw, &rh);
        // View_Follow works on a copy of the values, from which only the position is taken back.
        FollowArea area{x, y, width, height, border_x, border_y, speed_x, speed_y};
        View_Follow(&area, instance, rw, rh);
        x = area.x;
        y = area.y;
        RebuildFromArea();
        return;
    }
    if (area_changed) RebuildFromArea();
}

// Runs with the manager's script instance as both self and other; without that instance no script
// runs. The current event carries the camera's id during the call and is put back afterwards.
// Nothing of the camera is used after the call, because the script may have destroyed it.
void CCamera::RunScript(int32_t script) {
    if (script == -1) return;
    CInstance* self = s_manager.ScriptInstance();
    if (self == nullptr) return;
    const CurrentEvent saved = Event_Current();
    Event_SetCurrent({saved.type, saved.number, id});
    RValue result = make_real(0);
    Script_Perform(script, self, self, 0, result, nullptr);
    RValue_Free(result);
    Event_SetCurrent(saved);
}

// Goes round the view from (-1, -1) by way of (1, -1). The divide by w matters for perspective;
// with w 0 the values are kept undivided.
void CCamera::Corners(float x[4], float y[4]) const {
    const float clip[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        const GR_Vec4 p = GR_Matrix_TransformRow(inverse_view_projection, {clip[i][0], clip[i][1], 0, 1});
        x[i] = p.w != 0.0f ? p.x / p.w : p.x;
        y[i] = p.w != 0.0f ? p.y / p.w : p.y;
    }
}

void CCamera::RunBeginScript() {
    RunScript(begin_script);
}
void CCamera::RunEndScript() {
    RunScript(end_script);
}

// --- manager -----------------------------------------------------------------------------------

CCameraManager::~CCameraManager() {
    for (CCamera* camera : m_cameras) delete camera;
}

CCameraManager& Camera_Manager() {
    return s_manager;
}

void Camera_NewScriptInstance() {
    Camera_Manager().NewScriptInstance();
}

void Camera_FreeScriptInstance() {
    Camera_Manager().FreeScriptInstance();
}

int32_t Camera_CreateFromView(const RoomView& view) {
    return Camera_Manager().CreateFromView(view)->id;
}

int32_t Camera_CloneById(int32_t camera) {
    const CCamera* clone = Camera_Manager().Clone(camera);
    return clone != nullptr ? clone->id : -1;
}

void Camera_DestroyById(int32_t camera) {
    Camera_Manager().Destroy(camera);
}

void Camera_WriteSaved(IBuffer* buffer) {
    Camera_Manager().Write(buffer);
}

// The caller owns the result even when ok is false, and has to pass it to Camera_DiscardSaved or
// Camera_ApplySaved, each of which deletes it.
void* Camera_ReadSaved(IBuffer* buffer, bool* ok) {
    auto* staged = new CCameraManager();
    *ok = staged->Read(buffer);
    return staged;
}

void Camera_DiscardSaved(void* staged) {
    auto* cameras = static_cast<CCameraManager*>(staged);
    cameras->Free();
    delete cameras;
}

void Camera_ApplySaved(void* staged) {
    Camera_Manager().Adopt(*static_cast<CCameraManager*>(staged));
    Camera_DiscardSaved(staged);
}

// Tries the index of the last hit first, checking its id because the list may have changed since.
// The scan stops at the first larger id: with ids 0, 1 and 4, a search for 3 ends at 4.
int32_t CCameraManager::FindIndex(int32_t id) {
    const int32_t count = Count();
    if (m_lastFound >= 0 && m_lastFound < count && m_cameras[static_cast<size_t>(m_lastFound)] != nullptr &&
        m_cameras[static_cast<size_t>(m_lastFound)]->id == id) {
        return m_lastFound;
    }
    for (int32_t i = 0; i < count; ++i) {
        const CCamera* camera = m_cameras[static_cast<size_t>(i)];
        if (camera == nullptr) continue;
        if (camera->id == id) {
            m_lastFound = i;
            return i;
        }
        if (camera->id > id) return -1;
    }
    return -1;
}

CCamera* CCameraManager::Get(int32_t id) {
    const int32_t index = FindIndex(id);
    return index < 0 ? nullptr : m_cameras[static_cast<size_t>(index)];
}

// Ids only rise until a Reset, so appending keeps the list ordered and the id of a destroyed
// camera is not given out again.
CCamera* CCameraManager::Create() {
    CCamera* camera = new CCamera;
    camera->Init();
    camera->id = m_nextId++;
    m_cameras.push_back(camera);
    return camera;
}

// The result is orthographic at angle 0, since these are not taken from the view.
CCamera* CCameraManager::CreateFromView(const RoomView& view) {
    CCamera* camera = Create();
    camera->x = view.x;
    camera->y = view.y;
    camera->width = view.width;
    camera->height = view.height;
    camera->speed_x = static_cast<float>(view.speed_x);
    camera->speed_y = static_cast<float>(view.speed_y);
    camera->border_x = static_cast<float>(view.border_x);
    camera->border_y = static_cast<float>(view.border_y);
    camera->angle = 0.0f;
    camera->target = view.follow;
    camera->BuildOrtho(camera->x + camera->width / 2.0f, camera->y + camera->height / 2.0f);
    return camera;
}

// Fields are copied singly so that the clone keeps its own id. The matrices go through the
// setters, which work out the inverses and is_2d afresh.
CCamera* CCameraManager::Clone(int32_t id) {
    CCamera* source = Get(id);
    if (source == nullptr) return nullptr;
    CCamera* camera = Create();
    camera->x = source->x;
    camera->y = source->y;
    camera->width = source->width;
    camera->height = source->height;
    camera->speed_x = source->speed_x;
    camera->speed_y = source->speed_y;
    camera->border_x = source->border_x;
    camera->border_y = source->border_y;
    camera->angle = source->angle;
    camera->target = source->target;
    camera->begin_script = source->begin_script;
    camera->end_script = source->end_script;
    camera->update_script = source->update_script;
    camera->SetViewMatrix(source->view);
    camera->SetProjMatrix(source->projection);
    return camera;
}

// Returns the index the camera had, or -1. The active pointer is dropped before the delete so that
// it does not dangle, and the remembered index is reset because later cameras move down by one.
int32_t CCameraManager::Destroy(int32_t id) {
    const int32_t index = FindIndex(id);
    if (index < 0) return -1;
    CCamera* camera = m_cameras[static_cast<size_t>(index)];
    if (camera == m_active) m_active = nullptr;
    delete camera;
    m_cameras.erase(m_cameras.begin() + index);
    m_lastFound = 0;
    return index;
}

// -1 clears the active camera, while an unknown id keeps the present one.
void CCameraManager::SetActive(int32_t id) {
    if (id == -1) {
        m_active = nullptr;
        return;
    }
    if (CCamera* camera = Get(id)) m_active = camera;
}

void CCameraManager::Reset() {
    for (CCamera* camera : m_cameras) delete camera;
    m_cameras.clear();
    m_nextId = 0;
    m_active = nullptr;
    m_scriptInstance = nullptr;
    m_lastFound = 0;
}

// The script instance has to go first, because Reset only forgets its pointer.
void CCameraManager::Free() {
    FreeScriptInstance();
    Reset();
    m_cameras.shrink_to_fit();
}

void CCameraManager::NewScriptInstance() {
    if (m_scriptInstance == nullptr) m_scriptInstance = Instance_NewScriptInstance();
}

void CCameraManager::FreeScriptInstance() {
    delete m_scriptInstance;
    m_scriptInstance = nullptr;
}

// After the count, each slot holds a presence flag and, if that is 1, 112 values: the id, 96
// matrix floats, 9 area floats, 4 ints and 2 flags. The active camera and the next id are not
// saved.
void CCameraManager::Write(IBuffer* buffer) const {
    WriteS32(buffer, Count());
    for (CCamera* camera : m_cameras) {
        WriteS32(buffer, camera != nullptr ? 1 : 0);
        if (camera == nullptr) continue;
        WriteS32(buffer, camera->id);
        for (size_t m = 0; m < kBlockMatrices; ++m) {
            const float* values = BlockMatrices(camera, m)->Data();
            for (int i = 0; i < 16; ++i) WriteF32(buffer, values[i]);
        }
        for (size_t f = 0; f < kBlockFloats; ++f) WriteF32(buffer, *BlockFloats(camera, f));
        for (size_t n = 0; n < kBlockInts; ++n) WriteS32(buffer, *BlockInts(camera, n));
        WriteS32(buffer, camera->is_2d ? 1 : 0);
        WriteS32(buffer, camera->area_changed ? 1 : 0);
    }
}

// Drops the cameras already held. When it returns false, those read before the failure remain in
// the list, so the caller has to judge by the result.
bool CCameraManager::Read(IBuffer* buffer) {
    while (!m_cameras.empty()) Destroy(m_cameras.front()->id);
    int32_t count = 0;
    if (!ReadS32(buffer, &count) || count < 0) return false;
    for (int32_t slot = 0; slot < count; ++slot) {
        int32_t present = 0;
        if (!ReadS32(buffer, &present)) return false;
        if (present == 0) continue;
        // Read into a local first, so a camera cut short by the end of the data does not enter the
        // list. After the first failed read, ok skips the rest.
        CCamera camera;
        camera.Init();
        bool ok = ReadS32(buffer, &camera.id);
        for (size_t m = 0; ok && m < kBlockMatrices; ++m) {
            float* values = BlockMatrices(&camera, m)->Data();
            for (int i = 0; ok && i < 16; ++i) ok = ReadF32(buffer, &values[i]);
        }
        for (size_t f = 0; ok && f < kBlockFloats; ++f) ok = ReadF32(buffer, BlockFloats(&camera, f));
        for (size_t n = 0; ok && n < kBlockInts; ++n) ok = ReadS32(buffer, BlockInts(&camera, n));
        int32_t flag2d = 0, changed = 0;
        ok = ok && ReadS32(buffer, &flag2d) && ReadS32(buffer, &changed);
        if (!ok) return false;
        camera.is_2d = flag2d != 0;
        camera.area_changed = changed != 0;
        if (camera.id == -1) camera.id = m_nextId++;
        // Keeps the table ordered and the ids unique: an id at or below the last one read is
        // given a fresh one.
        if (!m_cameras.empty() && camera.id <= m_cameras.back()->id) camera.id = m_nextId++;
        m_cameras.push_back(new CCamera(camera));
        // Keeps the next id above all those read: after 0 and 3 it is 4, so a second 3 would
        // become 4 and the next id 5.
        m_nextId = std::max(m_nextId, camera.id + 1);
    }
    return true;
}

// Takes over ownership of the staged cameras. The larger next id is kept, so with 7 here and 4
// staged the next camera gets 7. The active pointer is cleared because its camera was just
// deleted, and the script instance here stays.
void CCameraManager::Adopt(CCameraManager& staged) {
    for (CCamera* camera : m_cameras) delete camera;
    m_cameras = std::move(staged.m_cameras);
    // A moved-from vector has no guaranteed content, and Reset below deletes whatever is still
    // listed.
    staged.m_cameras.clear();
    m_nextId = std::max(m_nextId, staged.m_nextId);
    m_active = nullptr;
    m_lastFound = 0;
    staged.Reset();
}

// --- default camera ----------------------------------------------------------------------------

int32_t Camera_DefaultId() {
    return s_defaultId;
}

void Camera_SetDefaultId(int32_t id) {
    s_defaultId = id;
}

// Removes all cameras and restarts the ids, so the default camera gets id 0.
void Camera_CreateDefault() {
    s_manager.Reset();
    s_defaultId = s_manager.Create()->id;
}

// Returns false, changing nothing, when the default id has no camera. A 2D camera takes over the
// given area and angle as its own.
bool View_SetCameraArea(float x, float y, float w, float h, float angle) {
    CCamera* camera = s_manager.Get(s_defaultId);
    if (camera == nullptr) return false;
    if (camera->is_2d) {
        camera->x = x;
        camera->y = y;
        camera->width = w;
        camera->height = h;
        camera->angle = angle;
        camera->BuildOrtho(x + w / 2.0f, y + h / 2.0f);
        camera->Apply();
    } else {
        const float saved = camera->angle;
        camera->angle = angle;
        // The same geometry as BuildPerspective, but from the arguments, so the camera's own area
        // fields keep their values. The width w must not be zero.
        GR_Matrix look;
        GR_Matrix_LookAt(&look, {x + w / 2.0f, y + h / 2.0f, -w}, {x + w / 2.0f, y + h / 2.0f, 0.0f}, UpVector(angle));
        camera->angle = saved;
        camera->SetViewMatrix(look);
        GR_Matrix perspective;
        GR_Matrix_Perspective(&perspective, 1.0f, -h / w, 1.0f, 32000.0f);
        camera->SetProjMatrix(perspective);
        camera->Apply();
        SGRTransformState& state = g_GRTransform;
        state.viewX = x;
        state.viewY = y;
        state.viewWidth = w;
        state.viewHeight = h;
        state.viewAngle = angle;
        GR_SetViewArea(x, y, w, h, angle);
    }
    s_manager.SetActive(camera->id);
    camera->Apply();
    return true;
}
