// Untextured drawing: the draw colour and alpha every untextured shape and text uses, the shapes
// themselves (points, lines, thick lines, triangles, rectangles, ellipses, rounded rectangles,
// arrows, buttons, health bars), the circle precision, the user primitive the draw_vertex family
// builds, and the clearing of the render target.
//
// Shapes are written straight into the vertex batch on the 1 x 1 white texture. Points, lines,
// thick lines, ellipses and arrow shafts use 16-byte vertices (x, y, z, colour); triangles,
// rectangles, rounded rectangles, arrow heads and user primitives the 24-byte textured layout.
// Every vertex's z is the current 2D depth. The primitive offset of the transform state (1.0 in
// both axes) is added to the coordinates of every shape, never to user-primitive vertices.
//
// Colours: routines that take script colours (0x00BBGGRR) convert each with the current draw
// alpha; the others use the draw colour as it is. An outline argument of 1 draws the outline,
// any other value fills.
#pragma once

#include <cstdint>

struct GR_ColourVertex {
    float x, y, z;
    uint32_t colour; // device colour 0xAARRGGBB
};
static_assert(sizeof(GR_ColourVertex) == 16, "the batch's untextured vertex is 16 bytes");

// --- draw colour and alpha ------------------------------------------------------------------------
// Colour as device colour with the current draw alpha.
void GR_Draw_SetColour(uint32_t colour);
// Alpha clamped to 0..1; the draw alpha byte becomes truncate(alpha x 255) and replaces the draw
// colour's alpha byte.
void GR_Draw_SetAlpha(float alpha);
// The draw colour in script byte order with the alpha byte kept on top.
uint32_t GR_Draw_GetColour();
float GR_Draw_GetAlpha();
uint8_t GR_Draw_GetAlphaByte();
// The draw colour as a device colour 0xAARRGGBB.
uint32_t GR_Draw_GetDeviceColour();
// Opaque black and 255 (game end).
void GR_Draw_ResetColour();

// Flushes, then clears colour, depth (1.0) and stencil. The colour carries its alpha in the top
// byte over a script colour.
void GR_Draw_Clear(uint32_t colour);
void GR_Draw_ClearAlpha(uint32_t colour, float alpha);

// --- circle precision -------------------------------------------------------------------------------
// Segments of a full ellipse: clamped to 4..64 and rounded down to a multiple of 4; the cosine
// and sine tables are rebuilt for the angles 2 pi i / count, i = 0..count.
void GR_Draw_SetCirclePrecision(int32_t count);
// The start-up value, 24.
void GR_Draw_InitCirclePrecision();
int32_t GR_Draw_GetCirclePrecision();
// Entry i (0..precision) of the tables; 0 outside them.
float GR_Draw_CircleCos(int32_t i);
float GR_Draw_CircleSin(int32_t i);

// --- shapes -----------------------------------------------------------------------------------------
void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint8_t outline);
void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                            uint32_t colour2, uint32_t colour3, uint8_t outline);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, uint8_t outline);
// Corner colours of (x1, y1), (x2, y1), (x2, y2), (x1, y2).
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, uint8_t outline);
// The ellipse inside a bounding box, with device colours for the centre and the edge.
void GR_Draw_EllipseARGB(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, uint8_t outline);
void GR_Draw_Circle(float x, float y, float radius, uint8_t outline);
void GR_Draw_CircleColour(float x, float y, float radius, uint32_t centre, uint32_t edge, uint8_t outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, uint8_t outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, uint8_t outline);
void GR_Draw_RoundRectARGB(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                           uint32_t centre, uint32_t edge, uint8_t outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, uint8_t outline);
void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                             uint32_t centre, uint32_t edge, uint8_t outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
// Direction 1 grows from the right, 2 from the top, 3 from the bottom, anything else from the left.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t minimum,
                       uint32_t middle, uint32_t maximum, int32_t direction, bool showBack, bool showBorder);

// --- user primitive ----------------------------------------------------------------------------------
constexpr int32_t kPrimMaxVertices = 1001;
// Starts a primitive of a batch kind (1..6) drawn with a texture value (a texture id, -1 for none,
// or a page-entry id); an illegal value raises "Illegal texture supplied." and starts nothing.
void GR_Prim_Begin(int32_t kind, int64_t texture);
void GR_Prim_Vertex(float x, float y);
void GR_Prim_VertexColour(float x, float y, uint32_t colour, float alpha);
void GR_Prim_VertexTexture(float x, float y, float u, float v);
void GR_Prim_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
// Queues the stored vertices; nothing for an unknown kind or fewer vertices than one primitive.
void GR_Prim_End();
int32_t GR_Prim_Count();

// Floor of a float, as a float.
float GR_FloorF(float value);
float GR_FloorF2(float value);
