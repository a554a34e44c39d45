// The platform services the main program starts and ends with.
#pragma once

#include "app/Main_Services.h"

#include <string>

// Once the game's header is read, before the built-in families register (whose first step loads
// the high scores and whose platform family reads the achievement cache): the platform hooks,
// the working directory, the save area ($XDG_DATA_HOME/<game name>/, made when missing) and the
// file access of the data structures.
void Main_StartFiles(const std::string& gameFile);

// The splash image through the graphics layer: "splash.png" read and made a texture, one white
// textured fan in back-buffer pixels, and the texture freed.
bool Main_SplashLoad(const char* path, int* width, int* height);
void Main_SplashDraw(const MainSplashQuad& quad);
void Main_SplashFree();
