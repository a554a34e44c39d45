// Cameras: the view and projection matrices through which a room view is drawn, with the 2D
// area, follow settings and scripts that produce them, and the one table that owns them.
//
// The table keeps its cameras ordered by id (ids only grow and cameras are appended), so a
// look-up stops at the first larger id. Scripts hold cameras by id; every built-in looks the id
// up again and does nothing for an id without camera. A saved game carries the table as the
// camera block; reading it raises the id counter above every loaded id, so cameras created
// after a load never share an id with a loaded one.
#pragma once

#include "gfx/Math_Matrix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class IBuffer;
class CInstance;
struct RoomView;

class CCamera {
public:
    void Init();

    void SetViewMatrix(const GR_Matrix& matrix);
    void SetProjMatrix(const GR_Matrix& matrix);
    // A planar camera (or a perspective one) looking at (cx, cy) with the camera's angle.
    void BuildOrtho(float cx, float cy);
    void BuildPerspective(float cx, float cy);
    // Sends the camera to the device: view area from the matrices, view and flipped projection.
    void Apply();
    // The per-frame follow of the target (or the update script).
    void Update();
    void RunBeginScript();
    void RunEndScript();
    // The corners of what the camera shows, in room units, from the top-left corner round:
    // the corners of clip space through the inverse view-projection.
    void Corners(float x[4], float y[4]) const;
    // Rebuilds the matrices around the area's centre, perspective when the projection is one.
    void RebuildFromArea();
    bool IsPerspective() const { return projection.m[2][3] != 0.0f; }

    int32_t id = -1;
    GR_Matrix projection{};
    GR_Matrix view{};
    GR_Matrix view_projection{};
    GR_Matrix inverse_projection{};
    GR_Matrix inverse_view{};
    GR_Matrix inverse_view_projection{};
    float x = 0, y = 0, width = 0, height = 0;
    float speed_x = 0, speed_y = 0;
    float border_x = 0, border_y = 0;
    float angle = 0;
    int32_t target = -1;
    int32_t begin_script = -1, end_script = -1, update_script = -1;
    bool is_2d = true;
    bool area_changed = false;

private:
    void Recompute();
    void RunScript(int32_t script);
};

class CCameraManager {
public:
    CCameraManager() = default;
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;
    // The cameras still held go with the table (the program's one lives until exit).
    ~CCameraManager();

    int32_t FindIndex(int32_t id);
    CCamera* Get(int32_t id);
    CCamera* Create();
    // A camera made from a room view: its area, speeds, borders and target, orthographic.
    CCamera* CreateFromView(const RoomView& view);
    CCamera* Clone(int32_t id);
    int32_t Destroy(int32_t id);
    void SetActive(int32_t id);
    CCamera* GetActive() const { return m_active; }
    void Reset();
    void Free();
    void NewScriptInstance();
    void FreeScriptInstance();
    CInstance* ScriptInstance() const { return m_scriptInstance; }
    int32_t Count() const { return static_cast<int32_t>(m_cameras.size()); }
    CCamera* At(int32_t index) { return m_cameras[static_cast<size_t>(index)]; }
    int32_t NextId() const { return m_nextId; }

    // The camera block of a saved game. Read destroys every camera first and false means the
    // block was cut short or malformed (the cameras read so far are kept).
    void Write(IBuffer* buffer) const;
    bool Read(IBuffer* buffer);
    // Replaces every camera by those of `staged` (a table a saved game's block was read into),
    // which is left empty. The id counter stays above every id either table gave out; no camera
    // is active afterwards.
    void Adopt(CCameraManager& staged);

private:
    int32_t m_nextId = 0;
    CCamera* m_active = nullptr;
    CInstance* m_scriptInstance = nullptr;
    std::vector<CCamera*> m_cameras;
    int32_t m_lastFound = 0;
};

CCameraManager& Camera_Manager();
// The table's instance through which the cameras' update scripts run: made at each game start,
// freed at its end.
void Camera_NewScriptInstance();
void Camera_FreeScriptInstance();
// The cameras of room views as the room records ask for them: one made from a view record, a copy
// of a camera (-1 when it does not exist), and one destroyed; each answers or takes an id.
int32_t Camera_CreateFromView(const RoomView& view);
int32_t Camera_CloneById(int32_t camera);
void Camera_DestroyById(int32_t camera);
// The camera block of a saved game as the save writes and reads it: written from the table, read
// into a table of its own (null with *ok false when damaged), which replaces the running cameras
// only once the whole saved game was read (applied), else goes (discarded).
void Camera_WriteSaved(IBuffer* buffer);
void* Camera_ReadSaved(IBuffer* buffer, bool* ok);
void Camera_ApplySaved(void* staged);
void Camera_DiscardSaved(void* staged);

// The camera area-based drawing uses (-1 none).
int32_t Camera_DefaultId();
void Camera_SetDefaultId(int32_t id);
// Clears the table and makes the default camera (a version-2 game's load).
void Camera_CreateDefault();

// Makes the default camera show the rectangle (x, y, w, h) turned by `angle`, applies it and
// leaves it active; false (nothing done) when there is no default camera.
bool View_SetCameraArea(float x, float y, float w, float h, float angle);
