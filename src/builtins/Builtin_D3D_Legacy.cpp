// The legacy d3d_* built-ins of version-1 games: 3D mode and state switches, primitives built
// vertex by vertex, ready-made shapes, projections, and the world transform with its stack. Each
// reads its arguments and calls one operation of the graphics back end with them in order.
// Results are left alone unless a built-in gives one.
#include "builtins/Builtin_D3D.h"
#include "builtins/Builtin_D3D_Args.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "gfx/GR_3D.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Transform.h"

#include <cmath>

namespace {

// Short names for the argument readers, since nearly every routine below is a list of them. Each
// takes argc along with the index, so the reader itself can tell whether that argument was passed;
// the routines do no count check of their own.
constexpr auto F = D3D_FloatArg;
constexpr auto I = D3D_IntArg;
constexpr auto B = D3D_BoolArg;
constexpr auto T = D3D_TextureArg;

// --- mode and state switches ------------------------------------------------------------------------

BUILTIN_ROUTINE(F_Start) {
    GR_3D_SetEnabled(true);
    // Unlike most routines here, starting and ending 3D mode give the script a result, and it is 1
    // each time.
    RValue_SetReal(result, 1.0);
}
BUILTIN_ROUTINE(F_End) {
    GR_3D_SetEnabled(false);
    RValue_SetReal(result, 1.0);
}
BUILTIN_ROUTINE(F_SetPerspective) {
    GR_SetPerspectiveFlag(B(argc, args, 0));
}
BUILTIN_ROUTINE(F_SetHidden) {
    GR_SetHidden(B(argc, args, 0));
}
BUILTIN_ROUTINE(F_SetDepth) {
    GR_SetDepth(F(argc, args, 0));
}
BUILTIN_ROUTINE(F_SetShading) {
    GR_SetShading(B(argc, args, 0));
}
BUILTIN_ROUTINE(F_LegacySetFog) {
    // The colour is read as a real and rounded to the nearest integer.
    double colour = argc > 1 ? ZOGetReal(args, 1) : 0.0;
    // The rounded colour goes through int64_t because converting a negative double straight to
    // uint32_t is undefined; this way -1 becomes 0xFFFFFFFF. Under the default rounding mode a tie
    // goes to the even number, so 2.5 gives 2. The last two arguments are read as integers,
    // whereas gpu_set_fog reads its start and end as floats.
    GR_SetFog(B(argc, args, 0), uint32_t(int64_t(std::nearbyint(colour))), I(argc, args, 2), I(argc, args, 3));
}
BUILTIN_ROUTINE(F_SetCulling) {
    GR_SetCulling(B(argc, args, 0));
}
BUILTIN_ROUTINE(F_SetZWriteEnable) {
    GR_SetZWriteEnable(B(argc, args, 0));
}

// --- primitives ---------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_PrimitiveBegin) {
    // Passes -1 in the place where the textured form passes its texture argument, so both forms
    // share one back-end call.
    GR_3D_PrimBegin(I(argc, args, 0), -1);
}
BUILTIN_ROUTINE(F_PrimitiveBeginTexture) {
    GR_3D_PrimBegin(I(argc, args, 0), T(argc, args, 1));
}
BUILTIN_ROUTINE(F_PrimitiveEnd) {
    GR_3D_PrimEnd();
}
// The vertex routines from here on share one argument order: position, normal, texture
// coordinates, colour, alpha. A form that lacks a part closes the gap, so the same part can sit at
// different indices.
BUILTIN_ROUTINE(F_Vertex) {
    GR_3D_Vertex(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2));
}
BUILTIN_ROUTINE(F_VertexColour) {
    // The colour is read as a signed integer and cast to keep its 32 bits; the alpha stays a
    // separate float after it.
    GR_3D_VertexColour(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), uint32_t(I(argc, args, 3)),
                       F(argc, args, 4));
}
BUILTIN_ROUTINE(F_VertexTexture) {
    GR_3D_VertexTexture(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4));
}
BUILTIN_ROUTINE(F_VertexTextureColour) {
    // Without a normal, the texture coordinates follow the position directly: three position
    // values, two coordinates, then colour at 5 and alpha at 6.
    GR_3D_VertexTextureColour(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                              uint32_t(I(argc, args, 5)), F(argc, args, 6));
}
BUILTIN_ROUTINE(F_VertexNormal) {
    GR_3D_VertexNormal(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                       F(argc, args, 5));
}
BUILTIN_ROUTINE(F_VertexNormalColour) {
    GR_3D_VertexNormalColour(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                             F(argc, args, 5), uint32_t(I(argc, args, 6)), F(argc, args, 7));
}
BUILTIN_ROUTINE(F_VertexNormalTexture) {
    GR_3D_VertexNormalTexture(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                              F(argc, args, 5), F(argc, args, 6), F(argc, args, 7));
}
BUILTIN_ROUTINE(F_VertexNormalTextureColour) {
    // The longest form, with ten arguments: 0 to 2 position, 3 to 5 normal, 6 and 7 texture
    // coordinates, 8 colour and 9 alpha.
    GR_3D_VertexNormalTextureColour(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3),
                                    F(argc, args, 4), F(argc, args, 5), F(argc, args, 6), F(argc, args, 7),
                                    uint32_t(I(argc, args, 8)), F(argc, args, 9));
}

// --- shapes: two corners, a texture and the repeats, then what the shape adds ------------------------

template <void (*Shape)(float, float, float, float, float, float, int64_t, float, float)>
BUILTIN_ROUTINE(F_Shape) {
    // The back-end function is a template argument, so block, wall and floor share this unpacking
    // and each still has its own plain function pointer for the table. Only a function with
    // exactly this signature fits.
    Shape(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
          T(argc, args, 6), F(argc, args, 7), F(argc, args, 8));
}

// Cylinder and cone take the nine arguments of F_Shape, then a flag at index 9 and an integer at
// index 10.
template <void (*Shape)(float, float, float, float, float, float, int64_t, float, float, bool, int32_t)>
BUILTIN_ROUTINE(F_RoundShape) {
    Shape(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
          T(argc, args, 6), F(argc, args, 7), F(argc, args, 8), B(argc, args, 9), I(argc, args, 10));
}

// Has its own routine because it takes no flag: the integer that F_RoundShape reads at index 10 is
// at index 9 here.
BUILTIN_ROUTINE(F_Ellipsoid) {
    GR_3D_DrawEllipsoid(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                        F(argc, args, 5), T(argc, args, 6), F(argc, args, 7), F(argc, args, 8), I(argc, args, 9));
}

// --- projections and the world transform ---------------------------------------------------------------

BUILTIN_ROUTINE(F_SetProjection) {
    // Nine floats in the order eye, target and up, the same order F_SetProjectionExt uses for its
    // first nine.
    GR_SetViewLookAt(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                     F(argc, args, 5), F(argc, args, 6), F(argc, args, 7), F(argc, args, 8));
}
BUILTIN_ROUTINE(F_SetProjectionExt) {
    const float eye[3] = {F(argc, args, 0), F(argc, args, 1), F(argc, args, 2)};
    const float target[3] = {F(argc, args, 3), F(argc, args, 4), F(argc, args, 5)};
    const float up[3] = {F(argc, args, 6), F(argc, args, 7), F(argc, args, 8)};
    // The last four are angle, aspect, near and far distance, in the order that
    // Direct_d3d_set_projection_ext takes them from its structure.
    GR_SetProjectionExt(eye, target, up, F(argc, args, 9), F(argc, args, 10), F(argc, args, 11), F(argc, args, 12));
}

// Serves both the orthographic and the perspective projection, which take five floats each. The
// routine only forwards them, so their meaning is up to the function given.
template <void (*Setter)(float, float, float, float, float)>
BUILTIN_ROUTINE(F_Area) {
    Setter(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4));
}

// Translation and scaling share this routine, in their set and add forms alike. Whether the
// current transform is replaced or extended depends on the operation named in the table.
template <void (*Operation)(float, float, float)>
BUILTIN_ROUTINE(F_Three) {
    Operation(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2));
}

template <void (*Operation)(float)>
BUILTIN_ROUTINE(F_Angle) {
    Operation(F(argc, args, 0));
}

// Forwards four floats in script order, for the two rotations about a free axis.
template <void (*Operation)(float, float, float, float)>
BUILTIN_ROUTINE(F_Axis) {
    Operation(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3));
}

BUILTIN_ROUTINE(F_SetIdentity) {
    GR_Transform_SetIdentity();
}
BUILTIN_ROUTINE(F_StackClear) {
    GR_Transform_StackClear();
}

// Takes the stack operations that return a bool and hands it to the script as 1 or 0. Clearing the
// stack returns nothing, so F_StackClear stands apart and leaves the result alone.
template <bool (*Operation)()>
BUILTIN_ROUTINE(F_Stack) {
    RValue_SetReal(result, Operation() ? 1.0 : 0.0);
}

BUILTIN_ROUTINE(F_TransformVertex) {
    float x = F(argc, args, 0), y = F(argc, args, 1), z = F(argc, args, 2);
    // The point is transformed in place through the three pointers, so the locals hold the new
    // coordinates afterwards.
    GR_Transform_Vertex(&x, &y, &z);
    // The result array takes doubles, so the floats are widened first; the script gets three
    // elements in the order x, y, z.
    const double values[3] = {x, y, z};
    RValue_SetRealArray(result, 3, values);
}

// Both spellings of colour map to the same routine. For the templated entries the back-end
// function is chosen here, so swapping two functions of equal signature would still compile and
// only show when a game runs.
const BuiltinImpl kD3DBuiltins[] = {
    {"d3d_start", F_Start},
    {"d3d_end", F_End},
    {"d3d_set_perspective", F_SetPerspective},
    {"d3d_set_hidden", F_SetHidden},
    {"d3d_set_depth", F_SetDepth},
    {"d3d_set_shading", F_SetShading},
    {"d3d_set_fog", F_LegacySetFog},
    {"d3d_set_culling", F_SetCulling},
    {"d3d_set_zwriteenable", F_SetZWriteEnable},
    {"d3d_primitive_begin", F_PrimitiveBegin},
    {"d3d_primitive_begin_texture", F_PrimitiveBeginTexture},
    {"d3d_primitive_end", F_PrimitiveEnd},
    {"d3d_vertex", F_Vertex},
    {"d3d_vertex_color", F_VertexColour},
    {"d3d_vertex_colour", F_VertexColour},
    {"d3d_vertex_texture", F_VertexTexture},
    {"d3d_vertex_texture_color", F_VertexTextureColour},
    {"d3d_vertex_texture_colour", F_VertexTextureColour},
    {"d3d_vertex_normal", F_VertexNormal},
    {"d3d_vertex_normal_color", F_VertexNormalColour},
    {"d3d_vertex_normal_colour", F_VertexNormalColour},
    {"d3d_vertex_normal_texture", F_VertexNormalTexture},
    {"d3d_vertex_normal_texture_color", F_VertexNormalTextureColour},
    {"d3d_vertex_normal_texture_colour", F_VertexNormalTextureColour},
    {"d3d_draw_block", F_Shape<GR_3D_DrawBlock>},
    {"d3d_draw_cylinder", F_RoundShape<GR_3D_DrawCylinder>},
    {"d3d_draw_cone", F_RoundShape<GR_3D_DrawCone>},
    {"d3d_draw_ellipsoid", F_Ellipsoid},
    {"d3d_draw_wall", F_Shape<GR_3D_DrawWall>},
    {"d3d_draw_floor", F_Shape<GR_3D_DrawFloor>},
    {"d3d_set_projection", F_SetProjection},
    {"d3d_set_projection_ext", F_SetProjectionExt},
    {"d3d_set_projection_ortho", F_Area<GR_SetProjectionOrtho>},
    {"d3d_set_projection_perspective", F_Area<GR_SetProjectionPerspective>},
    {"d3d_transform_set_identity", F_SetIdentity},
    {"d3d_transform_set_translation", F_Three<GR_Transform_SetTranslation>},
    {"d3d_transform_set_scaling", F_Three<GR_Transform_SetScaling>},
    {"d3d_transform_set_rotation_x", F_Angle<GR_Transform_SetRotationX>},
    {"d3d_transform_set_rotation_y", F_Angle<GR_Transform_SetRotationY>},
    {"d3d_transform_set_rotation_z", F_Angle<GR_Transform_SetRotationZ>},
    {"d3d_transform_set_rotation_axis", F_Axis<GR_Transform_SetRotationAxis>},
    {"d3d_transform_add_translation", F_Three<GR_Transform_AddTranslation>},
    {"d3d_transform_add_scaling", F_Three<GR_Transform_AddScaling>},
    {"d3d_transform_add_rotation_x", F_Angle<GR_Transform_AddRotationX>},
    {"d3d_transform_add_rotation_y", F_Angle<GR_Transform_AddRotationY>},
    {"d3d_transform_add_rotation_z", F_Angle<GR_Transform_AddRotationZ>},
    {"d3d_transform_add_rotation_axis", F_Axis<GR_Transform_AddRotationAxis>},
    {"d3d_transform_stack_clear", F_StackClear},
    {"d3d_transform_stack_empty", F_Stack<GR_Transform_StackEmpty>},
    {"d3d_transform_stack_push", F_Stack<GR_Transform_StackPush>},
    {"d3d_transform_stack_pop", F_Stack<GR_Transform_StackPop>},
    {"d3d_transform_stack_top", F_Stack<GR_Transform_StackTop>},
    {"d3d_transform_stack_discard", F_Stack<GR_Transform_StackDiscard>},
    {"d3d_transform_vertex", F_TransformVertex},
};

} // namespace

// Hands the table out of the unnamed namespace, as the other two built-in lists do.
BuiltinImplList D3D_Builtins() {
    return MakeBuiltinImplList(kD3DBuiltins);
}

// --- fast entries for compiled code ---------------------------------------------------------------------

void Direct_d3d_start() {
    // Makes the same back-end call as F_Start but has no result to fill, so a caller that needs
    // the 1 must supply it.
    GR_3D_SetEnabled(true);
}

void Direct_d3d_end() {
    GR_3D_SetEnabled(false);
}

// The values arrive already typed, so no argument reading is needed. Any change to how
// F_SetProjectionExt calls the back end has to be repeated here, or the two routes will differ.
void Direct_d3d_set_projection_ext(const D3DProjection& projection) {
    GR_SetProjectionExt(projection.from, projection.to, projection.up, projection.angle, projection.aspect,
                        projection.znear, projection.zfar);
}

// Only the texture still comes as a script value, because it may be a pointer or an integer.
// Passing its address with index 0 treats the single value as an argument list of one. The corners
// and repeats go to the same back-end function as in F_Shape.
void Direct_d3d_draw_wall(const D3DBox& box, const RValue& texture, float hrepeat, float vrepeat) {
    GR_3D_DrawWall(box.x1, box.y1, box.z1, box.x2, box.y2, box.z2, int64_t(ZOGetPtrOrInt(&texture, 0)), hrepeat,
                   vrepeat);
}

// The same path as the wall entry, ending in the floor function that d3d_draw_floor uses.
void Direct_d3d_draw_floor(const D3DBox& box, const RValue& texture, float hrepeat, float vrepeat) {
    GR_3D_DrawFloor(box.x1, box.y1, box.z1, box.x2, box.y2, box.z2, int64_t(ZOGetPtrOrInt(&texture, 0)), hrepeat,
                    vrepeat);
}
