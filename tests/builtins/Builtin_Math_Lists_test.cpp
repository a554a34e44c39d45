// Every name of the Math family's registration list and the Game family's six geometry tests
// has exactly one function in the implementation lists, and the lists hold no other names.
// The names are copied by hand from the family's order, not taken from the code.
#include "builtins/Builtin_TestSupport.h"

#include <map>
#include <set>

namespace {
// clang-format off
const char* const kMathNames[] = {
    "is_bool", "is_real", "is_string", "is_array", "is_undefined", "is_int32", "is_int64", "is_ptr", "is_vec3",
    "is_vec4", "is_matrix", "typeof", "array_length_1d", "array_length_2d", "array_height_2d", "array_get",
    "array_set", "array_set_pre", "array_set_post", "array_get_2D", "array_set_2D", "array_set_2D_pre",
    "array_set_2D_post", "array_equals", "array_create", "array_copy", "random", "random_range", "irandom",
    "irandom_range", "random_use_old_version", "random_set_seed", "random_get_seed", "randomize", "randomise",
    "abs", "round", "floor", "ceil", "sign", "frac", "sqrt", "sqr", "exp", "ln", "log2", "log10", "sin", "cos",
    "tan", "arcsin", "arccos", "arctan", "arctan2", "dsin", "dcos", "dtan", "darcsin", "darccos", "darctan",
    "darctan2", "degtorad", "radtodeg", "power", "logn", "min", "max", "min3", "max3", "mean", "median",
    "choose", "clamp", "lerp", "real", "string", "int64", "ptr", "string_format", "chr", "ansi_char", "ord",
    "string_length", "string_pos", "string_copy", "string_char_at", "string_ord_at", "string_byte_length",
    "string_byte_at", "string_set_byte_at", "string_delete", "string_insert", "string_lower", "string_upper",
    "string_repeat", "string_letters", "string_digits", "string_lettersdigits", "string_replace",
    "string_replace_all", "string_count", "string_hash_to_newline", "point_distance", "point_direction",
    "lengthdir_x", "lengthdir_y", "point_distance_3d", "dot_product", "dot_product_normalised",
    "dot_product_normalized", "dot_product_3d", "dot_product_3d_normalised", "dot_product_3d_normalized",
    "math_set_epsilon", "math_get_epsilon", "angle_difference",
};
// clang-format on
const char* const kGeometryNames[] = {
    "point_in_rectangle",     "point_in_triangle",     "point_in_circle",
    "rectangle_in_rectangle", "rectangle_in_triangle", "rectangle_in_circle",
};
} // namespace

// Counts how many list rows carry each name, then compares the counts with the hand-copied names
// in both directions: one loop catches missing or doubled rows, the other catches extra ones.
// Adding or removing a built-in therefore means editing the name arrays as well.
TEST(MathFamilyLists, EveryRegisteredNameHasExactlyOneFunction) {
    // Dividing the two sizes gives the element count at compile time. This guards the copying
    // itself: a comma lost between two names would join the literals into one and give 115. Change
    // the number together with the array.
    static_assert(sizeof kMathNames / sizeof kMathNames[0] == 116);
    std::map<std::string, int> provided;
    for (const BuiltinImplList& list : MathFamilyLists())
        for (size_t i = 0; i < list.count; ++i) {
            // A row without a function fails here but is still counted below, so it is not
            // reported a second time as a missing name.
            EXPECT_NE(list.rows[i].function, nullptr) << list.rows[i].name;
            ++provided[list.rows[i].name];
        }
    std::set<std::string> expected(std::begin(kMathNames), std::end(kMathNames));
    expected.insert(std::begin(kGeometryNames), std::end(kGeometryNames));
    // Indexing a map inserts 0 for an absent key, so a missing name fails as 0 against 1 and a
    // name listed twice as 2 against 1. The zero entries added here do not disturb the next loop,
    // because their names are expected.
    for (const std::string& name : expected) EXPECT_EQ(provided[name], 1) << name;
    for (const auto& [name, count] : provided) EXPECT_TRUE(expected.count(name)) << "unexpected " << name;
}

TEST(MathFamilyLists, AliasesShareTheirFunction) {
    const std::pair<const char*, const char*> aliases[] = {
        {"randomize", "randomise"},
        {"dot_product_normalised", "dot_product_normalized"},
        {"dot_product_3d_normalised", "dot_product_3d_normalized"},
    };
    // The lookup result is compared, not behaviour, so a separate copy of the same function under
    // the second spelling would fail.
    for (const auto& [a, b] : aliases) EXPECT_EQ(FindMathBuiltin(a), FindMathBuiltin(b)) << a;
}
