// 3D primitives and shapes: vertices collected one by one into a fixed array of 36-byte vertices
// (position, normal, colour, texture coordinates) and handed to the vertex batch, or, while a 3D
// model is being recorded, to that model's recorder.
//
// A primitive longer than its kind's limit (999 vertices for triangle lists, 1000 for the other
// kinds) is cut into pieces that continue seamlessly: strips and fans carry the vertices they
// share into the next piece, and a strip cut after an odd count repeats a vertex to keep its
// winding.
//
// Colours: a vertex without a colour of its own takes the draw colour with bit 0 cleared; a
// vertex given a colour has bit 0 set. A recorder recolours exactly the vertices whose colour is
// its recorded draw colour, so recorded models follow later draw-colour changes while vertices
// with their own colours keep them.
//
// Textures are script texture values: a texture id, -1 for none, or a texture-page entry id,
// whose texture coordinates are then mapped into its page. Anything else raises "Illegal
// texture supplied." and draws nothing.
#pragma once

#include <cstdint>

struct GraphicsRecorder;

struct GR_Vertex36 {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour; // device colour 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(GR_Vertex36) == 36, "the batch's lit vertex is 36 bytes");

constexpr int32_t kPrim3DMaxVertices = 1000;

// Starts a primitive of a batch kind (1..6) with a texture value. An illegal texture value raises
// its error and the primitive draws nothing.
void GR_3D_PrimBegin(int32_t kind, int64_t texture);
void GR_3D_Vertex(float x, float y, float z);
void GR_3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha);
void GR_3D_VertexTexture(float x, float y, float z, float u, float v);
void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha);
void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha);
void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     uint32_t colour, float alpha);
// Submits what was collected; kinds outside 1..6 submit nothing.
void GR_3D_PrimEnd();
// Submits and restarts with the vertices the kind needs to go on.
void GR_3D_PrimContinue();
// One vertex in the draw colour written without the limit check (the block's vertices).
void GR_3D_PushBlockVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v);
// The vertices collected so far (tests).
int32_t GR_3D_PrimCount();

// The recorder finished primitives go to instead of the batch (null: the batch).
void GR_3D_SetRecorder(GraphicsRecorder* recorder);
GraphicsRecorder* GR_3D_Recorder();

// Shapes between two corners, with a texture value and horizontal and vertical repeats. Each
// draws with texture repeat on for every stage and puts the repeat flags back afterwards.
void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v);
void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                        bool closed, int32_t steps);
void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                    bool closed, int32_t steps);
void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                         int32_t steps);
// A vertical wall from (x1, y1) to (x2, y2) between heights z1 and z2; nothing for a zero length.
void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v);
// A floor from (x1, y1, z1) to (x2, y2, z2); nothing when its length in x and z is zero.
void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v);
