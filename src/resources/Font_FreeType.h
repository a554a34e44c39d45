// The FreeType library behind dynamic fonts: started by Font_Init, ended when the font table is
// emptied at exit. Internal to the font code.
#pragma once

#include <cstdint>

struct FT_FaceRec_;
struct FT_LibraryRec_;

// Starts the library (ending a running one first); logs "Error while initialising FreeType %d"
// on failure.
void FontFreeType_Start();
void FontFreeType_End();
// The running library, or null.
FT_LibraryRec_* FontFreeType_Library();
void FontFreeType_ReleaseFace(FT_FaceRec_** face);
// The dynamic font texture size S (1024 by default) for fonts added from now on.
void Font_SetDynamicTextureSize(int32_t size);
int32_t Font_GetDynamicTextureSize();
