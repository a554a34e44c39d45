/*
 * Draws two audio debug tables at fixed screen positions from row data the audio system hands over
 * on each call. The sources table prints one line per source with six numeric columns, then a
 * strip of boxes for that source's queued buffers. The sync display puts each line on its own row
 * number and prints its text after any boxes. Both use DrawBoxes and ask the overlay for the line
 * height on every call, so row spacing follows the overlay's font.
 */
#include "devtools/Debug_AudioDisplay.h"

#include "audio/Audio_Main.h"
#include "audio/Audio_Sync.h"
#include "devtools/Debug_Font.h"
#include "devtools/Debug_Overlay.h"

#include <vector>

namespace {

constexpr float kFirstRow = 100.0f;
constexpr float kLeft = 10.0f;
constexpr uint32_t kText = 0xFFFFFFFFu;
constexpr uint32_t kOutline = 0xFF000000u;
constexpr uint32_t kBox = 0xFF606060u;    // a device colour
constexpr uint32_t kMarker = 0xFFFFFF00u; // a device colour
constexpr float kBoxWidth = 100.0f;
constexpr float kBoxStep = 105.0f;

// One box per queued buffer from x, one line high, each with its number; the first with a marker
// `markerX` pixels into it (none when negative).
float DrawBoxes(float x, float y, int32_t boxes, int32_t markerX, bool numbered, uint32_t colour) {
    const float height = DebugOverlay_State().lineHeight;
    for (int32_t i = 0; i < boxes; ++i) {
        // Boxes are 100 wide and 105 apart, which leaves a 5-pixel gap between neighbours, and
        // each is as tall as one text line.
        const float left = x + kBoxStep * static_cast<float>(i);
        Debug_DrawRect(left, y, kBoxWidth, height, colour);
        if (numbered) DebugFont_Printf(left + 40.0f, y, kOutline, kText, "%d", i);
    }
    // The marker is a 1-pixel line inside the first box only. A negative markerX, or no boxes at
    // all, draws no marker.
    if (boxes > 0 && markerX >= 0) Debug_DrawRect(x + static_cast<float>(markerX), y, 1.0f, height, kMarker);
    // Returns the x just past the last box slot so text can follow. For example, 3 boxes from x 10
    // give 10 + 3 × 105 = 325.
    return x + kBoxStep * static_cast<float>(boxes);
}

} // namespace

void Audio_DrawDebugSources() {
    // Each column is as wide as 8, 3 or 5 printed 'M's, so it fits that many wide characters.
    const float w3 = static_cast<float>(DebugFont_TextWidth("MMM", 3));
    const float w5 = static_cast<float>(DebugFont_TextWidth("MMMMM", 5));
    const float w8 = static_cast<float>(DebugFont_TextWidth("MMMMMMMM", 8));
    const float x1 = kLeft + w8, x2 = x1 + w8, x3 = x2 + w3, x4 = x3 + w3, x5 = x4 + w5;
    float y = kFirstRow;
    for (const AudioDebugSourceRow& row : Audio_DebugSourceRows()) {
        DebugFont_Printf(kLeft, y, kOutline, kText, "%d", static_cast<int32_t>(row.source));
        DebugFont_Printf(x1, y, kOutline, kText, "%d", row.buffer);
        DebugFont_Printf(x2, y, kOutline, kText, "%d", row.processed);
        DebugFont_Printf(x3, y, kOutline, kText, "%d", row.queued);
        DebugFont_Printf(x4, y, kOutline, kText, "%d", row.gain65536);
        DebugFont_Printf(x5, y, kOutline, kText, "%08x", static_cast<uint32_t>(row.sampleOffset));
        DrawBoxes(x5 + w8, y, row.queued, row.markerX, true, kBox);
        y += DebugOverlay_State().lineHeight;
    }
}

void Audio_DrawSyncDebug() {
    const float lineHeight = DebugOverlay_State().lineHeight;
    for (const AudioSyncDebugLine& line : Audio_SyncDebugLines()) {
        const float y = kFirstRow + lineHeight * static_cast<float>(line.row);
        float x = kLeft;
        // With no boxes the text starts at the left edge. Otherwise it starts right after the
        // boxes, which are drawn unnumbered.
        if (line.boxes > 0) x = DrawBoxes(kLeft, y, line.boxes, line.markerX, false, 0xFFFFFFFFu);
        DebugFont_Printf(x, y, kOutline, line.colour, "%s", line.text.c_str());
    }
}
