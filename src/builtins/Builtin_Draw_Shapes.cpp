// Shapes and user primitives: each built-in converts its arguments (coordinates, widths, radii
// and alphas as floats, colours as 32-bit script colours, outline flags as booleans or, for the
// rounded rectangle with radii and the plain triangle, as floats above 0) and calls one shape of
// the back end, which draws in the draw colour and alpha where no colour is given.
#include "builtins/Builtin_Display.h"
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "resources/Path_Class.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"

namespace {

// Used for both the horizontal and the vertical radius in the forms that take no radii; the _ext
// forms read theirs from the arguments.
constexpr float kRoundRectRadius = 10.0f;
// The primitive kind draw_path passes to the back end.
constexpr int32_t kLineStrip = 3;
constexpr int32_t kNoPrimitive = 0;

// The back end takes the outline flag as a byte, so the boolean is turned into exactly 1 or 0.
uint8_t Outline(bool on) {
    return on ? 1 : 0;
}

// As in the other routines here, the argument reader gives 0 for what the call left out, so
// draw_point(5) draws at (5, 0).
BUILTIN_ROUTINE(F_DrawPoint) {
    const DrawArgs a(argc, args);
    GR_Draw_Point(a.Float(0), a.Float(1));
}
BUILTIN_ROUTINE(F_DrawPointColour) {
    const DrawArgs a(argc, args);
    GR_Draw_PointColour(a.Float(0), a.Float(1), a.Colour(2));
}
BUILTIN_ROUTINE(F_ShapesDrawLine) {
    const DrawArgs a(argc, args);
    GR_Draw_Line(a.Float(0), a.Float(1), a.Float(2), a.Float(3));
}
BUILTIN_ROUTINE(F_DrawLineWidth) {
    const DrawArgs a(argc, args);
    GR_Draw_LineWidth(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4));
}
// One colour per given point, in the order of the points. The integers pass through with their
// channels unchanged.
BUILTIN_ROUTINE(F_DrawLineColour) {
    const DrawArgs a(argc, args);
    GR_Draw_LineColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Colour(4), a.Colour(5));
}
// The width sits between the coordinates and the colours, so the colours are arguments 5 and 6
// here, not 4 and 5.
BUILTIN_ROUTINE(F_DrawLineWidthColour) {
    const DrawArgs a(argc, args);
    GR_Draw_LineWidthColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Colour(5), a.Colour(6));
}
// The outline flag goes through the boolean getter, which needs more than 0.5: a flag of 0.4 gives
// a filled rectangle.
BUILTIN_ROUTINE(F_ShapesDrawRectangle) {
    const DrawArgs a(argc, args);
    GR_Draw_Rectangle(a.Float(0), a.Float(1), a.Float(2), a.Float(3), Outline(a.Bool(4)));
}
// Four colours take arguments 4 to 7, which moves the outline flag to 8.
BUILTIN_ROUTINE(F_DrawRectangleColour) {
    const DrawArgs a(argc, args);
    GR_Draw_RectangleColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Colour(4), a.Colour(5), a.Colour(6),
                            a.Colour(7), Outline(a.Bool(8)));
}
BUILTIN_ROUTINE(F_DrawRoundRect) {
    const DrawArgs a(argc, args);
    GR_Draw_RoundRect(a.Float(0), a.Float(1), a.Float(2), a.Float(3), kRoundRectRadius, kRoundRectRadius,
                      Outline(a.Bool(4)));
}
// The flag is read as a float above 0, so 0.4 means an outline here but a filled shape in
// draw_roundrect. Changing the reader would change what games with such values draw.
BUILTIN_ROUTINE(F_DrawRoundRectExt) {
    const DrawArgs a(argc, args);
    GR_Draw_RoundRect(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), Outline(a.FloatFlag(6)));
}
BUILTIN_ROUTINE(F_DrawRoundRectColour) {
    const DrawArgs a(argc, args);
    GR_Draw_RoundRectColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), kRoundRectRadius, kRoundRectRadius,
                            a.Colour(4), a.Colour(5), Outline(a.Bool(6)));
}
// Takes its radii from arguments 4 and 5 like the uncoloured _ext form, but its outline flag goes
// through the boolean getter again.
BUILTIN_ROUTINE(F_DrawRoundRectColourExt) {
    const DrawArgs a(argc, args);
    GR_Draw_RoundRectColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Colour(6),
                            a.Colour(7), Outline(a.Bool(8)));
}
// The outline flag counts from just above 0, while the coloured triangle below needs more than
// 0.5.
BUILTIN_ROUTINE(F_DrawTriangle) {
    const DrawArgs a(argc, args);
    GR_Draw_Triangle(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), Outline(a.FloatFlag(6)));
}
BUILTIN_ROUTINE(F_DrawTriangleColour) {
    const DrawArgs a(argc, args);
    GR_Draw_TriangleColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Colour(6),
                           a.Colour(7), a.Colour(8), Outline(a.Bool(9)));
}
BUILTIN_ROUTINE(F_DrawCircle) {
    const DrawArgs a(argc, args);
    GR_Draw_Circle(a.Float(0), a.Float(1), a.Float(2), Outline(a.Bool(3)));
}
// A circle has only three numbers, so its two colours start at argument 3 and the flag is argument
// 5.
BUILTIN_ROUTINE(F_DrawCircleColour) {
    const DrawArgs a(argc, args);
    GR_Draw_CircleColour(a.Float(0), a.Float(1), a.Float(2), a.Colour(3), a.Colour(4), Outline(a.Bool(5)));
}
BUILTIN_ROUTINE(F_ShapesDrawEllipse) {
    const DrawArgs a(argc, args);
    GR_Draw_Ellipse(a.Float(0), a.Float(1), a.Float(2), a.Float(3), Outline(a.Bool(4)));
}
BUILTIN_ROUTINE(F_DrawEllipseColour) {
    const DrawArgs a(argc, args);
    GR_Draw_EllipseColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Colour(4), a.Colour(5), Outline(a.Bool(6)));
}
BUILTIN_ROUTINE(F_ShapesDrawArrow) {
    const DrawArgs a(argc, args);
    GR_Draw_Arrow(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4));
}
// The last argument is passed on as a bool and not through Outline, unlike the flags of the shapes
// above.
BUILTIN_ROUTINE(F_DrawButton) {
    const DrawArgs a(argc, args);
    GR_Draw_Button(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Bool(4));
}
BUILTIN_ROUTINE(F_DrawHealthbar) {
    const DrawArgs a(argc, args);
    // Both end colours are kept in locals because each is used twice, once on its own and once in
    // the mix.
    const uint32_t minimum = a.Colour(6);
    const uint32_t maximum = a.Colour(7);
    // The script gives only the two end colours of the bar, while the back end also wants a middle
    // one, mixed here half and half. With 0x0000FF and 0x00FF00 the middle has about half of each
    // of the two channels.
    GR_Draw_Healthbar(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Colour(5), minimum,
                      GR_MergeColour(minimum, maximum, 0.5f), maximum, a.Int(8), a.Bool(9), a.Bool(10));
}

// The path as a line strip through the user primitive (which it replaces), in the draw colour.
BUILTIN_ROUTINE(F_DrawPath) {
    const DrawArgs a(argc, args);
    const int32_t id = a.Int(0);
    // The existence test comes before the lookup, and both kinds of failure end as null, so the
    // one check below covers them.
    const CPath* path = Path_Exists(id) ? Path_Data(id) : nullptr;
    if (path == nullptr) {
        // The error is reported before any primitive is begun, so a user primitive in progress is
        // left as it was.
        Error_ReportRuntime("Trying to drawn non-existing path.", false);
        return;
    }
    const bool absolute = a.Bool(3);
    // With the absolute flag the x and y arguments are ignored and a zero offset is passed;
    // otherwise they are handed to the path, which works out the vertices.
    const std::vector<PathPosition> vertices =
        absolute ? path->DrawVertices(0.0f, 0.0f, true) : path->DrawVertices(a.Float(1), a.Float(2), false);
    // The vertices are computed before the strip is begun; -1 means that no texture is used. A
    // path without vertices still begins and ends the strip.
    GR_Prim_Begin(kLineStrip, -1);
    for (const PathPosition& p : vertices) GR_Prim_Vertex(p.x, p.y);
    GR_Prim_End();
}

BUILTIN_ROUTINE(F_DrawSetCirclePrecision) {
    GR_Draw_SetCirclePrecision(DrawArgs(argc, args).Int(0));
}

// Only opens the primitive: the vertex calls that follow add to it and draw_primitive_end closes
// it. The kind is passed on without a check here.
BUILTIN_ROUTINE(F_DrawPrimitiveBegin) {
    GR_Prim_Begin(DrawArgs(argc, args).Int(0), -1);
}
// A texture value that names neither a texture nor a listed page entry is refused with the
// error, and the primitive then has no kind: its vertices draw nothing.
BUILTIN_ROUTINE(F_DrawPrimitiveBeginTexture) {
    const DrawArgs a(argc, args);
    // Kept in 64 bits because the value may be a page-entry id and not a small texture number. A
    // missing argument reads as -1, meaning no texture.
    const int64_t texture = a.Texture(1);
    if (GR_TextureValue_Resolve(texture).kind == TextureValueKind::Illegal) {
        // The first lookup only classifies the value; this second one is made for the error
        // report, and its result is not used.
        GR_TextureValue_ResolveOrError(texture);
        // A primitive is begun even after the refusal, so the vertex and end calls that follow in
        // the script belong to this empty one and not to an earlier primitive.
        GR_Prim_Begin(kNoPrimitive, -1);
        return;
    }
    GR_Prim_Begin(a.Int(0), texture);
}
BUILTIN_ROUTINE(F_DrawVertex) {
    const DrawArgs a(argc, args);
    GR_Prim_Vertex(a.Float(0), a.Float(1));
}
// The colour comes before the alpha, and a call that leaves out the alpha passes 0 for it.
BUILTIN_ROUTINE(F_DrawVertexColour) {
    const DrawArgs a(argc, args);
    GR_Prim_VertexColour(a.Float(0), a.Float(1), a.Colour(2), a.Float(3));
}
BUILTIN_ROUTINE(F_DrawVertexTexture) {
    const DrawArgs a(argc, args);
    GR_Prim_VertexTexture(a.Float(0), a.Float(1), a.Float(2), a.Float(3));
}
// Position, then texture coordinates, then colour and alpha: the colour is argument 4 here,
// against 2 in the untextured form.
BUILTIN_ROUTINE(F_DrawVertexTextureColour) {
    const DrawArgs a(argc, args);
    GR_Prim_VertexTextureColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Colour(4), a.Float(5));
}
BUILTIN_ROUTINE(F_DrawPrimitiveEnd) {
    GR_Prim_End();
}

// The vector shapes of a sprite: a missing sprite is reported and nothing more happens; a
// sprite without vector data has no shape items, so nothing hits and nothing is drawn.
CSprite* ShapeSprite(int32_t index) {
    // The pointer is only borrowed from the sprite resources. Callers must stop on null, since the
    // report does not by itself end the built-in.
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) Error_ReportRuntime("Trying to draw non-existing sprite.", false);
    return sprite;
}

// (sprite, item, x, y, angle, xscale, yscale, point x, point y): a bool value.
BUILTIN_ROUTINE(F_CollisionShape) {
    const DrawArgs a(argc, args);
    const CSprite* sprite = ShapeSprite(a.Int(0));
    // For a missing sprite the result stays as the caller prepared it; it is not set to false.
    if (sprite == nullptr) return;
    const bool hit = sprite->CollisionShape(a.Int(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6),
                                            a.Float(7), a.Float(8));
    // The old value is released first, because the next line replaces the whole value with one of
    // bool kind instead of setting a number.
    RValue_Free(result);
    result = make_bool(hit);
}

// (sprite, item, depth, clip depth, x, y, xscale, yscale, angle, colour 1, colour 2, alpha).
BUILTIN_ROUTINE(F_DrawShape) {
    const DrawArgs a(argc, args);
    CSprite* sprite = ShapeSprite(a.Int(0));
    if (sprite == nullptr) return;
    // The antialias switch, level and shader state are read anew for each call, so a change a
    // script makes applies from its next draw_shape.
    sprite->DrawShape(a.Int(1), a.Int(2), a.Int(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), a.Float(8),
                      a.Colour(9), a.Colour(10), a.Float(11), Display_VectorDrawOptions());
}

// (sprite, item, text, five numbers, two integers, alpha): the text is scanned, nothing drawn.
BUILTIN_ROUTINE(F_DrawShapeString) {
    const DrawArgs a(argc, args);
    const CSprite* sprite = ShapeSprite(a.Int(0));
    if (sprite == nullptr) return;
    // Arguments 3 to 9, the five numbers and two integers, are not read; the alpha is argument 10.
    // A missing text goes on as null.
    sprite->DrawShapeString(a.Int(1), a.Text(2), a.Float(10));
}

// Both colour spellings have to name the same routine, so a new coloured shape needs two rows. The
// order of the rows within a shape has no bearing on how its arguments are read.
const BuiltinImpl kDrawShapeBuiltins[] = {
    {"draw_point", F_DrawPoint},
    {"draw_point_color", F_DrawPointColour},
    {"draw_point_colour", F_DrawPointColour},
    {"draw_line", F_ShapesDrawLine},
    {"draw_line_width", F_DrawLineWidth},
    {"draw_line_color", F_DrawLineColour},
    {"draw_line_colour", F_DrawLineColour},
    {"draw_line_width_color", F_DrawLineWidthColour},
    {"draw_line_width_colour", F_DrawLineWidthColour},
    {"draw_rectangle", F_ShapesDrawRectangle},
    {"draw_rectangle_color", F_DrawRectangleColour},
    {"draw_rectangle_colour", F_DrawRectangleColour},
    {"draw_roundrect", F_DrawRoundRect},
    {"draw_roundrect_ext", F_DrawRoundRectExt},
    {"draw_roundrect_color", F_DrawRoundRectColour},
    {"draw_roundrect_colour", F_DrawRoundRectColour},
    {"draw_roundrect_color_ext", F_DrawRoundRectColourExt},
    {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt},
    {"draw_triangle", F_DrawTriangle},
    {"draw_triangle_color", F_DrawTriangleColour},
    {"draw_triangle_colour", F_DrawTriangleColour},
    {"draw_circle", F_DrawCircle},
    {"draw_circle_color", F_DrawCircleColour},
    {"draw_circle_colour", F_DrawCircleColour},
    {"draw_ellipse", F_ShapesDrawEllipse},
    {"draw_ellipse_color", F_DrawEllipseColour},
    {"draw_ellipse_colour", F_DrawEllipseColour},
    {"draw_arrow", F_ShapesDrawArrow},
    {"draw_button", F_DrawButton},
    {"draw_healthbar", F_DrawHealthbar},
    {"draw_path", F_DrawPath},
    {"draw_set_circle_precision", F_DrawSetCirclePrecision},
    {"draw_primitive_begin", F_DrawPrimitiveBegin},
    {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture},
    {"draw_vertex", F_DrawVertex},
    {"draw_vertex_color", F_DrawVertexColour},
    {"draw_vertex_colour", F_DrawVertexColour},
    {"draw_vertex_texture", F_DrawVertexTexture},
    {"draw_vertex_texture_color", F_DrawVertexTextureColour},
    {"draw_vertex_texture_colour", F_DrawVertexTextureColour},
    {"draw_primitive_end", F_DrawPrimitiveEnd},
    {"collision_shape", F_CollisionShape},
    {"draw_shape", F_DrawShape},
    {"draw_shape_string", F_DrawShapeString},
};

} // namespace

// The table has static storage, so it stays in place for the whole run after the list is handed
// out.
BuiltinImplList DrawShapes_Builtins() {
    return MakeBuiltinImplList(kDrawShapeBuiltins);
}
