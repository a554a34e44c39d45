// The skeletal-animation code in the program: kind-2 sprites build, draw and free their skeletons,
// and instances of skeleton sprites get skeleton states with polygon collisions.
#pragma once

void Main_InstallSkeletonHooks();
