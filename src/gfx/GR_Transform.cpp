#include "gfx/GR_Transform.h"

SGRTransformState g_GRTransform;
