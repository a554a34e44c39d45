// Recorded primitives: a recorder collects the 3D primitives a model draw produces, converts
// strips and fans into three plain lists (triangles, lines, points) of 36-byte vertices, and
// draws those lists from device vertex buffers of its own, moved to a position. A model keeps one
// recorder per texture it is drawn with, so its commands run once and every later draw is at most
// three draw calls.
#pragma once

#include "gfx/GR_3D.h"

#include <cstdint>

namespace gfx {
class DeviceVertexBuffer;
}
struct STexture;

struct RecordedList {
    GR_Vertex36* vertices = nullptr;           // memory-manager block
    gfx::DeviceVertexBuffer* buffer = nullptr; // made at the first draw after each (re)colouring
    int32_t count = 0;
    int32_t capacity = 0;
};

struct GraphicsRecorder {
    GraphicsRecorder* next = nullptr;
    GraphicsRecorder* previous = nullptr;
    uint32_t colourKey = 0;                  // the draw colour (bit 0 clear) its draw-colour vertices carry; 0: none
    int64_t textureValue = -1;               // the script texture value it was recorded for
    int32_t textureId = -1;                  // the texture id that value named (-1 for none)
    const STexture* textureRecord = nullptr; // compared only, to notice a reused id
    RecordedList triangles, lines, points;

    ~GraphicsRecorder() { Free(); }

    // Makes room for n more vertices at the end of a list (the caller writes them at the old
    // count); n = -1 trims the list to its count. False when memory runs out (nothing changes).
    static bool Reserve(RecordedList& list, int32_t n);
    // Appends one primitive of a kind (1..6) as list vertices; strips and fans of fewer than three
    // vertices and line strips of fewer than two add nothing.
    void AddPrims(int32_t kind, int32_t count, const GR_Vertex36* vertices);
    // The vertices in the draw colour take the new one (bit 0 cleared) and the device buffers go,
    // to be made again at the next draw.
    void ReplaceColour(uint32_t colour);
    void ReleaseDevice();
    void Free();
    // Draws the three lists moved by (x, y, z) before the world matrix. A list whose device buffer
    // cannot be made is passed over for this draw.
    void Draw(float x, float y, float z);
};

// A device vertex buffer holding the vertices, or null.
gfx::DeviceVertexBuffer* GR_Recorder_CreateVB(const GR_Vertex36* vertices, int32_t count);
