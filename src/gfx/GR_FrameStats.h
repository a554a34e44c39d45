// Figures of the frame that the debug overlay shows: the texture changes and draw calls since the
// scene began (the overlay clears them at each scene's start) and the time the previous frame's
// end spent waiting for the vertical blank and presenting. Counted by the graphics back end
// whatever the device: GR_Tex_Bind, GR_Batch_DrawPrims and GR_VB_Submit.
#pragma once

#include <cstdint>

extern int32_t DebugOverlay_TextureSwaps;
extern int32_t DebugOverlay_DrawCalls;
// Microseconds of the last GR_EndFrame's wait and present.
extern int64_t GR_LastPresentTime;
