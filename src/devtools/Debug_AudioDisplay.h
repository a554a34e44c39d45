// The audio debug displays of the debug overlay, drawn from the rows the audio system gives:
// the playing sources (mode bit 4) and the shown sync group (mode bit 5). Drawn between
// DebugOverlay_BeginDraw and DebugOverlay_EndDraw.
#pragma once

void Audio_DrawDebugSources();
void Audio_DrawSyncDebug();
