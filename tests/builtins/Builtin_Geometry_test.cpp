// The geometry tests in single precision: closed edges, the barycentric rule's open third
// edge, and the 0 / 1 / 2 codes of the rectangle tests.
#include "builtins/Builtin_TestSupport.h"

using Geometry = BuiltinTest;

TEST_F(Geometry, Table) {
    ExpectNumbers(call,
                  {
                      {"point_in_rectangle", {5, 5, 0, 0, 10, 10}, 1},      // inside
                      {"point_in_rectangle", {10, 0, 0, 0, 10, 10}, 1},     // on the edge
                      {"point_in_rectangle", {10.001, 5, 0, 0, 10, 10}, 0}, // outside
                      {"point_in_rectangle", {5, 5, 10, 0, 0, 10}, 0},      // corners swapped: taken as given
                      {"point_in_triangle", {0, 0, 0, 0, 2, 0, 0, 2}, 1},   // first vertex
                      {"point_in_triangle", {1, 0, 0, 0, 2, 0, 0, 2}, 1},   // edge at the first vertex
                      {"point_in_triangle", {1, 1, 0, 0, 2, 0, 0, 2}, 0}, // edge between the second and third vertices
                      {"point_in_triangle", {0.5, 0.5, 0, 0, 2, 0, 0, 2}, 1},          // inside
                      {"point_in_triangle", {-0.1, 0.5, 0, 0, 2, 0, 0, 2}, 0},         // outside
                      {"point_in_triangle", {1, 1, 0, 0, 1, 1, 2, 2}, 0},              // zero area
                      {"point_in_triangle", {0, 0, 0, 0, 0, 0, 0, 0}, 0},              // a single point
                      {"point_in_circle", {3, 4, 0, 0, 5}, 1},                         // at exactly the radius
                      {"point_in_circle", {3, 4.01, 0, 0, 5}, 0},                      // beyond the radius
                      {"rectangle_in_rectangle", {0, 0, 10, 10, 10, 0, 20, 10}, 2},    // sharing only an edge
                      {"rectangle_in_rectangle", {0, 0, 10, 10, 0, 0, 10, 10}, 1},     // with itself
                      {"rectangle_in_rectangle", {10, 10, 0, 0, 20, 20, -5, -5}, 1},   // corners swapped
                      {"rectangle_in_rectangle", {-10, -1, 10, 1, -1, -10, 1, 10}, 2}, // a plus sign
                      {"rectangle_in_rectangle", {0, 0, 1, 1, 2, 2, 3, 3}, 0},         // apart
                      {"rectangle_in_rectangle", {-5, -5, 15, 15, 0, 0, 10, 10}, 2},   // destination inside the source
                      {"rectangle_in_triangle", {0, 0, 1, 1, -10, -10, 30, -10, -10, 30}, 1}, // all corners in
                      {"rectangle_in_triangle", {0, 0, 100, 100, 1, 1, 3, 1, 1, 3}, 0},       // a small triangle inside
                      {"rectangle_in_triangle", {0, 0, 2, 2, 1, 1, 10, 1, 1, 10}, 2},         // one corner in
                      {"rectangle_in_circle", {0, 0, 1, 1, 0, 0, 5}, 1},                      // inside
                      {"rectangle_in_circle", {3, 4, 10, 10, 0, 0, 5}, 2},                    // a corner only touches
                      {"rectangle_in_circle", {-10, -1, 10, 1, 0, 0, 5}, 2},                  // crossing
                      {"rectangle_in_circle", {6, 6, 10, 10, 0, 0, 5}, 0},                    // apart
                      {"rectangle_in_circle", {0, 0, 1, 1, 0, 0}, 0},                         // too few arguments
                  });
    EXPECT_TRUE(errors.Messages().empty());
    call("point_in_circle", {S("1"), N(0), N(0), N(0), N(1)});
    EXPECT_EQ(errors.Only(), "point_in_circle argument 1 incorrect type (string) expecting a Number (ZOGF)");
}
