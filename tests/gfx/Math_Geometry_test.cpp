// The triangle rule the geometry built-ins and the vector sprites' collisions share.
#include "gfx/Math_Geometry.h"

#include <gtest/gtest.h>

TEST(Geometry, SharedTriangleRule) {
    EXPECT_TRUE(PointInTriangle(0.25f, 0.25f, 0, 0, 1, 0, 0, 1));
    EXPECT_FALSE(PointInTriangle(0.5f, 0.5f, 0, 0, 1, 0, 0, 1));
    EXPECT_TRUE(PointInTriangle(0.25f, 0.25f, 0, 0, 0, 1, 1, 0)); // either winding
}
