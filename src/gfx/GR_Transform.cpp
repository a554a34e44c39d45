/*
 * Holds the view, projection and world matrices, the products derived from them, the world matrix
 * stack, and the view area used for culling. Matrix changes go through GR_Matrix_Set, which
 * flushes the batch, stores the matrix, recomputes the products and passes the result to the
 * device and the shaders. The set-up functions for views and projections and the GR_Transform
 * functions build a matrix, hand it over and mark the view as changed. GR_ComputeViewBounds
 * consumes that mark to refresh the culling bounds. Set the viewport before the projection, whose
 * half-pixel shift is computed from the viewport's size.
 */
#include "gfx/GR_Transform.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Shader.h"
#include "gfx/Math_Matrix.h"

#include <bit>
#include <cmath>

SGRTransformState g_GRTransform;

namespace {

using gfx::DeviceMatrix;

// The device and the matrix library share one layout (16 floats, m[row][column], row vectors),
// so a matrix crosses between them as a plain bit copy.
static_assert(sizeof(DeviceMatrix) == sizeof(GR_Matrix), "device and library matrices share one layout");

DeviceMatrix ToDevice(const GR_Matrix& matrix) {
    return std::bit_cast<DeviceMatrix>(matrix);
}

GR_Matrix ToLibrary(const DeviceMatrix& matrix) {
    return std::bit_cast<GR_Matrix>(matrix);
}

DeviceMatrix Identity() {
    return DeviceMatrix::Identity();
}

// With row vectors the left matrix acts first: Multiply(a, b) applies a to a point and then b.
DeviceMatrix Multiply(const DeviceMatrix& a, const DeviceMatrix& b) {
    GR_Matrix product;
    GR_Matrix_Multiply(&product, ToLibrary(a), ToLibrary(b));
    return ToDevice(product);
}

float Radians(float degrees) {
    return GR_Degrees_ToRadians(degrees);
}

DeviceMatrix RotationX(float degrees) {
    GR_Matrix m;
    GR_Matrix_RotationX(&m, degrees);
    return ToDevice(m);
}

DeviceMatrix RotationY(float degrees) {
    GR_Matrix m;
    GR_Matrix_RotationY(&m, degrees);
    return ToDevice(m);
}

DeviceMatrix RotationZ(float degrees) {
    GR_Matrix m;
    GR_Matrix_RotationZ(&m, degrees);
    return ToDevice(m);
}

DeviceMatrix RotationAxis(float x, float y, float z, float degrees) {
    GR_Vec3 axis{x, y, z};
    GR_Matrix m;
    GR_Matrix_RotationAxis(&m, &axis, degrees);
    return ToDevice(m);
}

DeviceMatrix Translation(float x, float y, float z) {
    GR_Matrix m;
    GR_Matrix_Translation(&m, x, y, z);
    return ToDevice(m);
}

DeviceMatrix Scaling(float x, float y, float z) {
    GR_Matrix m;
    GR_Matrix_Scaling(&m, x, y, z);
    return ToDevice(m);
}

DeviceMatrix LookAt(const float eye[3], const float target[3], const float up[3]) {
    GR_Matrix m;
    GR_Matrix_LookAt(&m, GR_Vec3{eye[0], eye[1], eye[2]}, GR_Vec3{target[0], target[1], target[2]},
                     GR_Vec3{up[0], up[1], up[2]});
    return ToDevice(m);
}

DeviceMatrix PerspectiveFov(float fov, float aspect, float nearPlane, float farPlane) {
    GR_Matrix m;
    GR_Matrix_PerspectiveFov(&m, fov, aspect, nearPlane, farPlane);
    return ToDevice(m);
}

DeviceMatrix Perspective(float width, float height, float nearPlane, float farPlane) {
    GR_Matrix m;
    GR_Matrix_Perspective(&m, width, height, nearPlane, farPlane);
    return ToDevice(m);
}

DeviceMatrix Ortho(float width, float height, float nearPlane, float farPlane) {
    GR_Matrix m;
    GR_Matrix_Ortho(&m, width, height, nearPlane, farPlane);
    return ToDevice(m);
}

// Changes to the world matrix pass through here, so that the mark which makes GR_ComputeViewBounds
// recompute is never forgotten.
void SetWorld(const DeviceMatrix& world) {
    GR_Matrix_Set(kMatrixWorld, world);
    GR_MarkViewChanged();
}

// The new matrix acts after those already there. With a translation by 10 in place, adding a
// scaling by 2 takes x = 1 to 11 and then to 22; the other order would give 12.
void AddWorld(const DeviceMatrix& matrix) {
    SetWorld(Multiply(g_GRTransform.matrices[kMatrixWorld], matrix));
}

// The view and projection of an area: eye above its centre, up turned by the angle.
void CentredView(float x, float y, float width, float height, float angle, float eyeDistance) {
    float centre[3] = {x + width / 2.0f, y + height / 2.0f, 0.0f};
    float eye[3] = {centre[0], centre[1], eyeDistance};
    // The angle is negated: 0 degrees gives the up vector (0, 1, 0), and 90 degrees gives (-1, 0,
    // 0) up to rounding.
    float a = float(-double(angle) * double(3.1415927f) / 180.0);
    float up[3] = {std::sin(a), std::cos(a), 0.0f};
    GR_Matrix_Set(kMatrixView, LookAt(eye, centre, up));
}

// `projectionHeight` is -height for y growing downwards (2D) and +height for y upwards (3D).
void OrthoSetUp(float x, float y, float width, float height, float projectionHeight, float angle, bool setSecondFlag) {
    // With the eye at z = -16000 and planes at distances 1 and 32000, z from -15999 to 16000 lies
    // between the planes.
    CentredView(x, y, width, height, angle, -16000.0f);
    // The planes and the flag are stored before the projection is set, because GR_Matrix_Set calls
    // GR_Fog_UpdateRange and the shader upload, which should find the new values in the state.
    g_GRTransform.nearPlane = 1.0f;
    g_GRTransform.farPlane = 32000.0f;
    g_GRTransform.orthographic = true;
    // Only the explicit projection calls change this second flag; GR_SetViewProjection leaves it
    // as it was.
    if (setSecondFlag) g_GRTransform.projectionIsOrthographic = true;
    GR_Matrix_Set(kMatrixProjection, Ortho(width, projectionHeight, 1.0f, 32000.0f));
    GR_MarkViewChanged();
}

void PerspectiveSetUp(float x, float y, float width, float height, float angle, bool setSecondFlag) {
    // The eye stands one view width in front of z = 0, and the volume is 1 wide and height / width
    // tall at distance 1. A 640 x 480 area is therefore seen from 640 away, where the volume
    // measures exactly 640 x 480, so things at z = 0 keep their size.
    CentredView(x, y, width, height, angle, -width);
    g_GRTransform.nearPlane = 1.0f;
    g_GRTransform.farPlane = 32000.0f;
    g_GRTransform.orthographic = false;
    if (setSecondFlag) g_GRTransform.projectionIsOrthographic = false;
    GR_Matrix_Set(kMatrixProjection, Perspective(1.0f, height / width, 1.0f, 32000.0f));
    GR_MarkViewChanged();
}

} // namespace

// Zeroed matrices would collapse every point, so each one becomes the identity. They are written
// directly: the device keeps its old transforms until the next GR_Matrix_Set.
void GR_Transform_ResetState() {
    g_GRTransform = SGRTransformState{};
    for (auto& matrix : g_GRTransform.matrices) matrix = Identity();
}

// Indexes 3 and 4, the derived products, can be read here but not set. For an index out of range
// `out` keeps its old contents.
void GR_Matrix_Get(int32_t index, gfx::DeviceMatrix* out) {
    if (index >= 0 && index <= 4 && out) *out = g_GRTransform.matrices[index];
}

// Accepts the three source matrices only, and stores nothing while there is no device.
void GR_Matrix_Set(int32_t index, const gfx::DeviceMatrix& matrix) {
    gfx::GfxDevice* device = g_Display.device;
    if (!device || index < 0 || index > 2) return;
    // Drawing already queued belongs to the old matrices, so it has to go out before they change.
    GR_Batch_Flush();
    SGRTransformState& t = g_GRTransform;
    t.matrices[index] = matrix;
    // Clip space is 2 units across, so 1 / width is half a pixel: at width 800 a pixel is 0.0025
    // and the shift 0.00125. The y shift has the opposite sign because clip y points up. The shift
    // is part of the stored matrix, so setting a matrix read back from here would shift it again.
    if (index == kMatrixProjection && t.halfPixelOffset) {
        t.drawOffsetX = t.drawOffsetY = 1.0f;
        float width = float(t.viewport.width), height = float(t.viewport.height);
        if (width > 0.0f && height > 0.0f) {
            t.matrices[index].m[3][0] = float(double(t.matrices[index].m[3][0]) - 1.0 / double(width));
            t.matrices[index].m[3][1] = float(double(t.matrices[index].m[3][1]) + 1.0 / double(height));
        }
    }
    // Both products are rebuilt whichever matrix changed, the second from the first, so this order
    // matters. The projection already contains its shift.
    t.matrices[kMatrixWorldView] = Multiply(t.matrices[kMatrixWorld], t.matrices[kMatrixView]);
    t.matrices[kMatrixWorldViewProjection] = Multiply(t.matrices[kMatrixWorldView], t.matrices[kMatrixProjection]);
    static constexpr gfx::TransformKind kKinds[3] = {gfx::TransformKind::View, gfx::TransformKind::Projection,
                                                     gfx::TransformKind::World};
    device->SetTransform(kKinds[index], t.matrices[index]);
    if (index == kMatrixProjection) GR_Fog_UpdateRange();
    Shader_UploadMatrices();
}

// Works on a copy, so a matrix that cannot be inverted is left unchanged when this returns false.
bool GR_Matrix_Inverse(gfx::DeviceMatrix* matrix) {
    GR_Matrix inverse = ToLibrary(*matrix);
    if (!GR_Matrix_Inverse(&inverse)) return false;
    *matrix = ToDevice(inverse);
    return true;
}

// Flushes so that queued drawing still uses the old mode. The perspective flag follows the mode,
// but the projection itself is not rebuilt until the next GR_SetViewProjection.
void GR_3D_SetEnabled(bool on) {
    if (on == g_GRTransform.mode3D) return;
    GR_Batch_Flush();
    g_GRTransform.mode3D = on;
    g_GRTransform.perspective = on;
    GR_SetHidden(on);
}

void GR_SetPerspectiveFlag(bool on) {
    g_GRTransform.perspective = on;
}

void GR_SetDepth(float depth) {
    // The order of the two calls also settles NaN: fmin returns its other argument, so the depth
    // becomes 16000. Version-1 games outside 3D mode draw at depth 0.
    if (g_GRTransform.version2 || g_GRTransform.mode3D)
        g_GRTransform.depth = std::fmax(-16000.0f, std::fmin(16000.0f, depth));
    else
        g_GRTransform.depth = 0.0f;
}

void GR_MarkViewChanged() {
    g_GRTransform.viewChanged = true;
}

void GR_SetViewLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                      float upY, float upZ) {
    const float eye[3] = {eyeX, eyeY, eyeZ}, target[3] = {targetX, targetY, targetZ}, up[3] = {upX, upY, upZ};
    GR_Matrix_Set(kMatrixView, LookAt(eye, target, up));
    GR_MarkViewChanged();
}

// The angle comes in degrees and is converted to radians for the matrix. The view goes first and
// the planes are stored before the projection, as in the other set-ups.
void GR_SetProjectionExt(const float eye[3], const float target[3], const float up[3], float angle, float aspect,
                         float nearPlane, float farPlane) {
    GR_Matrix_Set(kMatrixView, LookAt(eye, target, up));
    g_GRTransform.nearPlane = nearPlane;
    g_GRTransform.farPlane = farPlane;
    g_GRTransform.orthographic = false;
    g_GRTransform.projectionIsOrthographic = false;
    GR_Matrix_Set(kMatrixProjection, PerspectiveFov(Radians(angle), aspect, nearPlane, farPlane));
    GR_MarkViewChanged();
}

void GR_SetProjectionOrtho(float x, float y, float width, float height, float angle) {
    OrthoSetUp(x, y, width, height, -height, angle, true);
}

void GR_SetProjectionPerspective(float x, float y, float width, float height, float angle) {
    PerspectiveSetUp(x, y, width, height, angle, true);
}

// Remembers the view, updates its box and then picks the projection: perspective only if both 3D
// flags are set, else orthographic. In 3D mode the height stays positive and y grows upwards; in
// 2D it is negated.
void GR_SetViewProjection(float x, float y, float width, float height, float angle) {
    SGRTransformState& t = g_GRTransform;
    t.viewX = x;
    t.viewY = y;
    t.viewWidth = width;
    t.viewHeight = height;
    t.viewAngle = angle;
    GR_SetViewArea(x, y, width, height, angle);
    if (t.mode3D && t.perspective)
        PerspectiveSetUp(x, y, width, height, angle, false);
    else
        OrthoSetUp(x, y, width, height, t.mode3D ? height : -height, angle, false);
}

// Stores the whole-number box that encloses the view. It does not mark the view as changed, so a
// caller other than GR_SetViewProjection has to do that for the bounds to follow.
void GR_SetViewArea(float x, float y, float width, float height, float angle) {
    int32_t* box = g_GRTransform.viewBox;
    if (std::fabs(angle) < 0.001f) {
        // The casts cut towards zero, so the margin widens the box to whole units: x = 10 gives 9,
        // and a right edge of 650.5 gives 651.
        box[0] = int32_t(x - 0.999f);
        box[1] = int32_t(y - 0.999f);
        box[2] = int32_t(x + width + 0.999f);
        box[3] = int32_t(y + height + 0.999f);
        return;
    }
    float a = Radians(angle);
    float s = std::fabs(std::sin(a)), c = std::fabs(std::cos(a));
    // The size of the upright box around the turned view, kept on the same centre. At 90 degrees a
    // 640 x 480 view at the origin becomes 480 wide and 640 high, spanning about 80 to 560 in x
    // and -80 to 560 in y.
    float w = c * width + s * height, h = s * width + c * height;
    box[0] = int32_t(x + (width - w) / 2.0f);
    box[1] = int32_t(y + (height - h) / 2.0f);
    box[2] = int32_t(x + (width + w) / 2.0f);
    box[3] = int32_t(y + (height + h) / 2.0f);
}

// Repeated calls cost nothing until a matrix or the view changes again.
void GR_ComputeViewBounds() {
    SGRTransformState& t = g_GRTransform;
    if (!t.viewChanged) return;
    // The view box is in room coordinates already: only the world transform lies between it and
    // the coordinates drawing culls in (through the view matrix as well, a view away from the
    // room's origin would shift the bounds by its centre and cull what it shows).
    DeviceMatrix inverse = t.matrices[kMatrixWorld];
    GR_Matrix_Inverse(&inverse); // a singular matrix is used as it is
    const int32_t* box = t.viewBox;
    const float corners[4][2] = {{float(box[0]), float(box[1])},
                                 {float(box[2]), float(box[1])},
                                 {float(box[2]), float(box[3])},
                                 {float(box[0]), float(box[3])}};
    // Takes all four corners, since a rotation or a negative scale can make any of them the
    // smallest or largest. With a world translation of 100 in x, a box from 0 to 640 gives bounds
    // from -100 to 540. The first corner replaces the old bounds.
    for (int i = 0; i < 4; ++i) {
        float x = corners[i][0], y = corners[i][1];
        int32_t mx = int32_t(x * inverse.m[0][0] + y * inverse.m[1][0] + inverse.m[3][0]);
        int32_t my = int32_t(x * inverse.m[0][1] + y * inverse.m[1][1] + inverse.m[3][1]);
        if (i == 0 || mx < t.viewBounds[0]) t.viewBounds[0] = mx;
        if (i == 0 || my < t.viewBounds[1]) t.viewBounds[1] = my;
        if (i == 0 || mx > t.viewBounds[2]) t.viewBounds[2] = mx;
        if (i == 0 || my > t.viewBounds[3]) t.viewBounds[3] = my;
    }
    t.viewChanged = false;
}

void GR_Transform_SetIdentity() {
    SetWorld(Identity());
}
void GR_Transform_SetTranslation(float x, float y, float z) {
    SetWorld(Translation(x, y, z));
}
void GR_Transform_SetScaling(float x, float y, float z) {
    SetWorld(Scaling(x, y, z));
}
void GR_Transform_SetRotationX(float angle) {
    SetWorld(RotationX(angle));
}
void GR_Transform_SetRotationY(float angle) {
    SetWorld(RotationY(angle));
}
void GR_Transform_SetRotationZ(float angle) {
    SetWorld(RotationZ(angle));
}
// The angle is negated here and in the Add form, unlike the rotations about X, Y and Z, so the two
// axis functions have to stay in step.
void GR_Transform_SetRotationAxis(float x, float y, float z, float angle) {
    SetWorld(RotationAxis(x, y, z, -angle));
}
void GR_Transform_AddTranslation(float x, float y, float z) {
    AddWorld(Translation(x, y, z));
}
void GR_Transform_AddScaling(float x, float y, float z) {
    AddWorld(Scaling(x, y, z));
}
void GR_Transform_AddRotationX(float angle) {
    AddWorld(RotationX(angle));
}
void GR_Transform_AddRotationY(float angle) {
    AddWorld(RotationY(angle));
}
void GR_Transform_AddRotationZ(float angle) {
    AddWorld(RotationZ(angle));
}
void GR_Transform_AddRotationAxis(float x, float y, float z, float angle) {
    AddWorld(RotationAxis(x, y, z, -angle));
}

void GR_Transform_Vertex(float* x, float* y, float* z) {
    const DeviceMatrix& w = g_GRTransform.matrices[kMatrixWorld];
    // The inputs are copied first because each output depends on all three of them and is written
    // over its own input.
    float px = *x, py = *y, pz = *z;
    *x = px * w.m[0][0] + py * w.m[1][0] + pz * w.m[2][0] + w.m[3][0];
    *y = px * w.m[0][1] + py * w.m[1][1] + pz * w.m[2][1] + w.m[3][1];
    *z = px * w.m[0][2] + py * w.m[1][2] + pz * w.m[2][2] + w.m[3][2];
}

void GR_Transform_StackClear() {
    g_GRTransform.stackTop = -1;
}
bool GR_Transform_StackEmpty() {
    return g_GRTransform.stackTop < 0;
}

// Saves the world matrix without changing it. Indexes run from 0 to 50, so the array needs 51
// entries, and the next push returns false.
bool GR_Transform_StackPush() {
    SGRTransformState& t = g_GRTransform;
    if (t.stackTop >= 50) return false;
    t.stack[++t.stackTop] = t.matrices[kMatrixWorld];
    return true;
}

bool GR_Transform_StackPop() {
    SGRTransformState& t = g_GRTransform;
    if (t.stackTop < 0) return false;
    // The index drops before SetWorld runs, but the entry stays in the array, so the reference
    // passed on remains valid.
    SetWorld(t.stack[t.stackTop--]);
    return true;
}

// Goes back to the saved matrix and keeps it on the stack, so it can be restored repeatedly.
bool GR_Transform_StackTop() {
    SGRTransformState& t = g_GRTransform;
    if (t.stackTop < 0) return false;
    SetWorld(t.stack[t.stackTop]);
    return true;
}

// Drops the saved matrix and leaves the current world matrix as it is.
bool GR_Transform_StackDiscard() {
    if (g_GRTransform.stackTop < 0) return false;
    --g_GRTransform.stackTop;
    return true;
}

// A projection set earlier keeps the half-pixel shift of the old size; set the projection again
// after a change of size.
void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!g_Display.device) return;
    GR_Batch_Flush();
    g_GRTransform.viewport = gfx::Viewport{x, y, width, height, 0.0f, 1.0f};
    g_Display.device->SetViewport(g_GRTransform.viewport);
}

void GR_SetScreenSize(int32_t width, int32_t height) {
    int32_t displayWidth = Display_GetWidth(), displayHeight = Display_GetHeight();
    // A display size of zero or less sets no limit. A request for 1920 x 1080 on a 1366 x 768
    // display becomes 1366 x 768, and that is the size compared and stored.
    if (displayWidth > 0 && width > displayWidth) width = displayWidth;
    if (displayHeight > 0 && height > displayHeight) height = displayHeight;
    SGRTransformState& t = g_GRTransform;
    if (width == t.screenWidth && height == t.screenHeight) return;
    t.screenWidth = width;
    t.screenHeight = height;
    // The viewport comes first, so that the projection set on the next line takes its half-pixel
    // shift from the new size.
    if (g_Display.device) GR_SetViewport(0, 0, width, height);
    GR_SetViewProjection(0.0f, 0.0f, float(width), float(height), 0.0f);
}

void GR_GetScreenSize(int32_t* width, int32_t* height) {
    if (width) *width = g_GRTransform.screenWidth;
    if (height) *height = g_GRTransform.screenHeight;
}
