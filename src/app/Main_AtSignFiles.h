// Files dropped into the game's folder with "@" in their names stand for files in sub-folders
// ("sounds@music@title.ogg" is "sounds/music/title.ogg"); at start-up they are moved where
// their names say, creating the folders on the way.
#pragma once

// Moves every plain, writable, non-hidden file of `folder` whose name contains "@" into the
// nested sub-folders its name spells. Names with an empty part (a leading, trailing or doubled
// "@") or a "." or ".." part are left alone, as is a file whose target already exists.
// Returns the number of files moved.
int Main_MoveAtSignFiles(const char* folder);
