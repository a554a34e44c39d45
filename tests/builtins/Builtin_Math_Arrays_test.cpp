// Type tests and array built-ins: whole-kind-word tests, writes into the shared block, the
// exact error texts and counts, and array_copy's walk order.
#include "builtins/Builtin_TestSupport.h"

#include "core/Value_Convert.h"

#include <climits>

namespace {
// An array value (owning its block) holding the numbers in row 0.
RValue Numbers(std::initializer_list<double> numbers) {
    // Each value goes to the next column of row 0. The caller owns the array; tests that need it
    // again pass RValue_Copy of it to a call.
    RValue array = make_array();
    int32_t i = 0;
    for (double n : numbers) RValue_ArraySet(array, make_real(n), i++);
    return array;
}

// Row 0 of an array as numbers.
std::vector<double> Row0(const RValue& array) {
    // A missing block or one without rows gives an empty vector. Elements are read as reals
    // without a look at their kind, so this suits arrays of numbers only.
    std::vector<double> out;
    if (array.arr == nullptr || array.arr->rowCount < 1) return out;
    for (int32_t c = 0; c < array.arr->rows[0].length; ++c) out.push_back(array.arr->rows[0].values[c].real);
    return out;
}

using MathArrays = BuiltinTest;
} // namespace

TEST_F(MathArrays, TypeTestsCompareTheWholeKindWord) {
    // A mark bit in the kind word makes is_real fail, because the tests compare the whole word.
    // typeof ignores the mark and still says "number".
    RValue marked = make_real(3);
    marked.kind |= KIND_MARK_DS_MAP;
    const struct {
        RValue value;
        // The one test that must answer 1 for this value; null means that every test answers 0.
        const char* trueFor;
        const char* typeName;
    } cases[] = {
        {make_real(1), "is_real", "number"},  {make_bool(true), "is_bool", "bool"},
        {make_int32(1), "is_int32", "int32"}, {make_int64(1), "is_int64", "int64"},
        {make_ptr(nullptr), "is_ptr", "ptr"}, {make_undefined(), "is_undefined", "undefined"},
        {marked, nullptr, "number"},          {make_null(), nullptr, "null"},
        {make_unset(), nullptr, "unknown"},
    };
    const char* const tests[] = {"is_bool",  "is_real", "is_string", "is_array", "is_undefined", "is_int32",
                                 "is_int64", "is_ptr",  "is_vec3",   "is_vec4",  "is_matrix"};
    // Each value is passed to every test, so the table keeps to kinds that own no block. Strings
    // and arrays are made fresh for their calls below.
    for (const auto& c : cases) {
        for (const char* test : tests) {
            const bool expected = c.trueFor != nullptr && std::strcmp(c.trueFor, test) == 0;
            EXPECT_EQ(call.Number(test, {c.value}), expected ? 1.0 : 0.0) << test << " of " << c.typeName;
        }
        EXPECT_EQ(call.Text("typeof", {c.value}), c.typeName);
    }
    EXPECT_EQ(call.Number("is_string", {S("x")}), 1.0);
    EXPECT_EQ(call.Number("is_array", {Numbers({1})}), 1.0);
    RValue markedArray = Numbers({1});
    markedArray.kind |= KIND_MARK_DS_LIST;
    EXPECT_EQ(call.Number("is_array", {markedArray}), 0.0);
    // Without an argument the answer is 0 and no error is raised.
    EXPECT_EQ(call.Number("is_real", {}), 0.0);
    EXPECT_TRUE(errors.Messages().empty());
}

// CallShallow takes pointers to the test's own values, so a built-in writer acts on the shared
// block itself and both holders see the 9. RValue_ArraySet gives b a block of its own first.
TEST_F(MathArrays, WritersChangeTheBlockEveryHolderSees) {
    ScopedValue a(Numbers({1, 2, 3}));
    ScopedValue b;
    RValue_Assign(b.v, a.v); // one block, two holders
    ScopedValue index(make_real(1)), nine(make_real(9)), result;
    CallShallow(result.v, "array_set", {&b.v, &index.v, &nine.v});
    EXPECT_EQ(Row0(a.v), (std::vector<double>{1, 9, 3}));
    EXPECT_EQ(a.v.arr, b.v.arr);
    // Indexed assignment through b copies the shared block instead.
    RValue_ArraySet(b.v, make_real(7), 0);
    EXPECT_NE(a.v.arr, b.v.arr);
    EXPECT_EQ(Row0(a.v), (std::vector<double>{1, 9, 3}));

    ScopedValue five(make_real(5));
    // Element 1 goes from 9 to 5 and then to 6. The pre form returns the value just written, 5,
    // and the post form the value it replaces, also 5.
    CallShallow(result.v, "array_set_pre", {&a.v, &index.v, &five.v});
    EXPECT_EQ(result.v.kind, VALUE_REAL);
    EXPECT_EQ(result.v.real, 5);
    ScopedValue six(make_real(6));
    CallShallow(result.v, "array_set_post", {&a.v, &index.v, &six.v});
    EXPECT_EQ(result.v.real, 5); // the element before the write
    EXPECT_EQ(Row0(a.v), (std::vector<double>{1, 6, 3}));
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(MathArrays, TwoDimensionalWritersGrowRows) {
    ScopedValue a(Numbers({1}));
    ScopedValue row(make_real(2)), column(make_real(1)), value(make_real(8)), result;
    // Writing at row 2, column 1 grows the array to 3 rows. Row 2 gets length 2, while row 1,
    // passed over on the way, exists with length 0.
    CallShallow(result.v, "array_set_2D", {&a.v, &row.v, &column.v, &value.v});
    EXPECT_EQ(call.Number("array_height_2d", {RValue_Copy(a.v)}), 3);
    EXPECT_EQ(call.Number("array_length_2d", {RValue_Copy(a.v), N(2)}), 2);
    EXPECT_EQ(call.Number("array_length_2d", {RValue_Copy(a.v), N(1)}), 0);
    EXPECT_EQ(call.Number("array_length_2d", {RValue_Copy(a.v), N(-1)}), 0);
    EXPECT_EQ(call.Number("array_height_2d", {RValue_Copy(a.v), N(0)}), 0); // exactly one argument
    EXPECT_EQ(call.Number("array_get_2D", {RValue_Copy(a.v), N(2), N(1)}), 8);
    EXPECT_EQ(call.Number("array_get_2D", {RValue_Copy(a.v), N(0), N(5)}), 0); // outside: 0, no error

    ScopedValue nine(make_real(9));
    // The post form returns the old 8 while storing 9; the pre form then writes 8 again and
    // returns it.
    CallShallow(result.v, "array_set_2D_post", {&a.v, &row.v, &column.v, &nine.v});
    EXPECT_EQ(result.v.real, 8);
    CallShallow(result.v, "array_set_2D_pre", {&a.v, &row.v, &column.v, &value.v});
    EXPECT_EQ(result.v.real, 8);
    // The one-dimensional length looks at row 0 only, which the writes to row 2 left alone.
    EXPECT_EQ(call.Number("array_length_1d", {RValue_Copy(a.v)}), 1);
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(MathArrays, ReadsOutsideTheBlock) {
    ScopedValue a(Numbers({1, 2, 3}));
    RValue& got = call("array_get", {RValue_Copy(a.v), N(5)});
    // Index 5 falls in row 0, column 5, and the limits shown are 1 row and 3 columns. After the
    // error the result is still a real.
    EXPECT_EQ(errors.Only(), "array_get :: Index [0,5] out of range [1,3]");
    EXPECT_EQ(got.kind, VALUE_REAL);
    errors.Clear();
    // A flat index holds 32000 columns to a row, so 64000 means row 2, column 0. That row does not
    // exist, and its length is shown as -1.
    call("array_get", {RValue_Copy(a.v), N(64000)});
    EXPECT_EQ(errors.Only(), "array_get :: Index [2,0] out of range [1,-1]");
    errors.Clear();
    // A first argument that is no array gives undefined without an error, unlike an index that is
    // out of range.
    EXPECT_EQ(call("array_get", {N(4), N(0)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(call.Number("array_get", {RValue_Copy(a.v), N(2)}), 3);
    EXPECT_EQ(call.Number("array_length_1d", {N(1)}), 0);
    EXPECT_TRUE(errors.Messages().empty());
}

// In the first case both the kind and the count are wrong, and only the kind is reported. The pre
// and post forms mostly use the texts of their plain writer, but array_set_post has its own for a
// value that is no array.
TEST_F(MathArrays, WriterErrorsTestTheKindBeforeTheCount) {
    ScopedValue a(Numbers({1}));
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"array_set", {N(1), N(0)}, "array_set :: argument 0 is not an array"},
        {"array_set", {RValue_Copy(a.v), N(0)}, "array_set :: takes 3 arguments"},
        {"array_set", {}, "array_set :: takes 3 arguments"},
        {"array_set_pre", {S("x"), N(0), N(1)}, "array_set :: argument 0 is not an array"},
        {"array_set_2D", {N(1), N(0), N(0), N(0)}, "array_set_2d :: argument 0 is not an array"},
        {"array_set_2D_pre", {RValue_Copy(a.v), N(0), N(0)}, "array_set_2d :: takes 4 arguments"},
        {"array_set_2D_post", {RValue_Copy(a.v), N(0), N(0), N(0), N(0)}, "array_set_2d :: takes 4 arguments"},
        {"array_set_post", {N(1), N(0), N(2)}, "trying to index a variable which is not an array"},
        {"array_equals", {RValue_Copy(a.v)}, "array_equals :: takes 2 arguments"},
        {"array_equals", {N(1), RValue_Copy(a.v)}, "array_equals :: argument 0 is not an array"},
        {"array_equals", {RValue_Copy(a.v), N(1)}, "array_equals :: argument 1 is not an array"},
        {"array_copy", {RValue_Copy(a.v), N(0), RValue_Copy(a.v), N(0)}, "array_copy :: takes 5 arguments"},
        {"array_copy", {N(0), N(0), RValue_Copy(a.v), N(0), N(1)}, "array_copy :: argument 0 is not an array"},
        {"array_copy", {RValue_Copy(a.v), N(0), N(0), N(0), N(1)}, "array_copy :: argument 2 is not an array"},
    };
    for (const auto& c : cases) {
        // Only() expects a single message, so the one from the previous case has to go first.
        errors.Clear();
        call(c.name, c.args);
        EXPECT_EQ(errors.Only(), c.message) << c.name;
    }
    // None of the failing calls changed the array.
    EXPECT_EQ(Row0(a.v), std::vector<double>{1});
}

TEST_F(MathArrays, CreateFillsWithZerosOrSharedReferences) {
    RValue& three = call("array_create", {N(3)});
    ASSERT_EQ(three.kind, VALUE_ARRAY);
    // The new block is owned by the result slot. This is checked before the next call, which uses
    // that slot again.
    EXPECT_EQ(three.arr->owner, &three);
    EXPECT_EQ(Row0(three), (std::vector<double>{0, 0, 0}));
    // A size of zero or below gives a real array of length 0, not an error.
    for (double size : {0.0, -2.0}) {
        RValue& empty = call("array_create", {N(size)});
        ASSERT_EQ(empty.kind, VALUE_ARRAY);
        EXPECT_EQ(call.Number("array_length_1d", {RValue_Copy(empty)}), 0) << size;
    }
    ScopedValue size(make_real(3)), x(make_string("x")), filled;
    CallShallow(filled.v, "array_create", {&size.v, &x.v});
    ASSERT_EQ(filled.v.kind, VALUE_ARRAY);
    ASSERT_EQ(filled.v.arr->rows[0].length, 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(filled.v.arr->rows[0].values[c].str, x.v.str);
    // One reference is held by x and one by each of the three elements: the string is shared, not
    // copied.
    EXPECT_EQ(x.v.str->refCount, 4);
}

TEST_F(MathArrays, EqualsComparesRowsWithTheEpsilon) {
    // A difference of 1e-11 lies within the epsilon and 0.001 does not. The result is of kind
    // bool, with its truth stored as a real.
    EXPECT_EQ(call("array_equals", {Numbers({1, 2}), Numbers({1, 2.00000000001})}).kind, VALUE_BOOL);
    EXPECT_EQ(call.Result().real, 1.0);
    EXPECT_EQ(call("array_equals", {Numbers({1, 2}), Numbers({1, 2.001})}).real, 0.0);
    // The extra element is 0 and still makes the arrays differ, since the row lengths must match.
    EXPECT_EQ(call("array_equals", {Numbers({1, 2}), Numbers({1, 2, 0})}).real, 0.0);
    RValue twoRows = Numbers({1, 2});
    // Row 0 stays equal to the other array, so only the added second row can make the comparison
    // fail.
    RValue_ArraySet(twoRows, make_real(1), ArrayIndex(1, 0));
    EXPECT_EQ(call("array_equals", {Numbers({1, 2}), twoRows}).real, 0.0);
    EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(MathArrays, CopyWalksFromTheLastElementDown) {
    // Down within one array: the source's last element repeats.
    ScopedValue same(Numbers({0, 1, 2, 3, 4}));
    ScopedValue zero(make_real(0)), one(make_real(1)), four(make_real(4)), result;
    // The arguments are destination, its index, source, its index and count. Element 3 takes the 4
    // from element 4, element 2 then reads the fresh 4 from element 3, and so on down to element
    // 0.
    CallShallow(result.v, "array_copy", {&same.v, &zero.v, &same.v, &one.v, &four.v});
    EXPECT_EQ(Row0(same.v), (std::vector<double>{4, 4, 4, 4, 4}));
    // Up within one array: as from a snapshot.
    ScopedValue up(Numbers({0, 1, 2}));
    ScopedValue three(make_real(3));
    // Each element is read before it is overwritten: 2 goes to column 3, 1 to column 2 and 0 to
    // column 1. The array grows from three elements to four.
    CallShallow(result.v, "array_copy", {&up.v, &one.v, &up.v, &zero.v, &three.v});
    EXPECT_EQ(Row0(up.v), (std::vector<double>{0, 0, 1, 2}));
    // A range past the source's end copies only the existing elements; a huge count ends at once.
    ScopedValue source(Numbers({7, 8, 9})), destination(Numbers({1, 1, 1, 1, 1, 1}));
    ScopedValue at(make_real(2)), huge(make_real(INT32_MAX));
    // Only source element 2 exists in the range, so the 9 lands in column 1 and the destination
    // keeps its length.
    CallShallow(result.v, "array_copy", {&destination.v, &one.v, &source.v, &at.v, &huge.v});
    EXPECT_EQ(Row0(destination.v), (std::vector<double>{1, 9, 1, 1, 1, 1}));
    ScopedValue back(make_real(-2));
    // Source indexes -2 and -1 do not exist, so columns 0 and 1 stay as they were. 7, 8 and 9 go
    // to columns 2 to 4, and column 5 keeps its 1.
    CallShallow(result.v, "array_copy", {&destination.v, &zero.v, &source.v, &back.v, &huge.v});
    EXPECT_EQ(Row0(destination.v), (std::vector<double>{1, 9, 7, 8, 9, 1}));
    EXPECT_TRUE(errors.Messages().empty());
}
