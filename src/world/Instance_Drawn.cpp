/*
 * Holds two independent pointers that the setters simply overwrite, so a caller that nests draws
 * must restore the earlier value itself.
 */
#include "world/Instance_Drawn.h"

namespace {
CInstance* s_roomDrawing = nullptr;
CInstance* s_selfDrawing = nullptr;
} // namespace

CInstance* Room_DrawingInstance() {
    return s_roomDrawing;
}

void Room_SetDrawingInstance(CInstance* instance) {
    s_roomDrawing = instance;
}

CInstance* Draw_DrawingInstance() {
    return s_selfDrawing;
}

void Draw_SetDrawingInstance(CInstance* instance) {
    s_selfDrawing = instance;
}
