// The platform family's own start-up, per-step service and shutdown. The family registers its
// built-in names itself (src/builtins); these run around that registration.
#pragma once

// Once per pass of the restart loop, before the family's names are registered: the achievement
// cache emptied and loaded from its file, achievements disabled.
void PlatformFamily_Start();
// Once per step, after the input update: the achievement sender, then the pause notice.
void PlatformFamily_Tick();
// At shutdown: the achievement cache written back to its file.
void PlatformFamily_Shutdown();
