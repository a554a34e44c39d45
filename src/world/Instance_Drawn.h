// The instances being drawn: the drawing pass and the draw built-ins set them around their
// drawing, and code below the drawing (skeleton sprites finding their instance's state) reads
// them. Each is null outside such a draw.
#pragma once

class CInstance;

// The instance whose draw event (or default drawing) the room drawing pass is running.
CInstance* Room_DrawingInstance();
void Room_SetDrawingInstance(CInstance* instance);
// The instance whose own sprite draw_self is drawing.
CInstance* Draw_DrawingInstance();
void Draw_SetDrawingInstance(CInstance* instance);
