// The ds_list built-ins: argument forms, results, marks and id errors.
#include "DS_Builtins_Fixture.h"

#include <cmath>

namespace {

using ListBuiltins = DsBuiltinsTest;

// After three creates the ids 0 to 2 are taken. Destroying 1 leaves a gap, and the next create
// fills it instead of moving on to 3, so an id kept after its list is destroyed can come to name a
// different list.
TEST_F(ListBuiltins, IdsAreReusedLowestFirst) {
    EXPECT_EQ(Number("ds_list_create", {}), 0);
    EXPECT_EQ(Number("ds_list_create", {}), 1);
    EXPECT_EQ(Number("ds_list_create", {}), 2);
    Run("ds_list_destroy", {Num(1)});
    EXPECT_EQ(Number("ds_list_create", {}), 1);
}

TEST_F(ListBuiltins, AddAppendsEachValueAndNeedsTwoArguments) {
    const double list = Number("ds_list_create", {});
    Run("ds_list_add", {Num(list), Num(1), Str("two"), Num(3)});
    EXPECT_EQ(Number("ds_list_size", {Num(list)}), 3);
    EXPECT_EQ(Text("ds_list_find_value", {Num(list), Num(1)}), "two");
    EXPECT_EQ(Number("ds_list_find_value", {Num(list), Num(2)}), 3);
    // An id with no value after it counts as one report and leaves the three stored values as they
    // were.
    Run("ds_list_add", {Num(list)});
    EXPECT_EQ(Missing(), 1);
    EXPECT_EQ(Number("ds_list_size", {Num(list)}), 3);
}

TEST_F(ListBuiltins, InvalidIdsReportAndLeaveTheResult) {
    Number("ds_list_create", {});
    struct Case {
        const char* name;
        std::vector<double> args;
    };
    // Only list 0 exists here, so each case holds at least one id that names no list. The two
    // ds_list_copy cases put the bad id first as source and then as destination.
    const Case cases[] = {
        {"ds_list_size", {-1}},   {"ds_list_empty", {5}},   {"ds_list_clear", {2.9}}, {"ds_list_find_value", {3, 0}},
        {"ds_list_copy", {0, 7}}, {"ds_list_copy", {7, 0}}, {"ds_list_write", {1}},   {"ds_list_set_pre", {4, 0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(Num(a));
        // The result starts at -7, so an unchanged -7 shows that the built-in reported the id and
        // wrote no answer of its own.
        RValue result = Call(c.name, args, make_real(-7));
        EXPECT_EQ(result.real, -7) << c.name;
        RValue_Free(result);
    }
    EXPECT_EQ(Missing(), 8);
    // Destroy reports only ids outside the table; an emptied slot is passed over.
    Run("ds_list_destroy", {Num(0)});
    Run("ds_list_destroy", {Num(0)});
    EXPECT_EQ(Missing(), 8);
    // One list was ever created, so id 1 lies past the end of the table, unlike slot 0, which is
    // still there but empty. The count therefore goes from 8 to 9.
    Run("ds_list_destroy", {Num(1)});
    EXPECT_EQ(Missing(), 9);
}

TEST_F(ListBuiltins, SetForms) {
    const double list = Number("ds_list_create", {});
    // Setting position 5 of an empty list makes it 6 long, and the positions 0 to 4 that were
    // skipped read as 0.
    Run("ds_list_set", {Num(list), Num(5), Num(9)});
    EXPECT_EQ(Number("ds_list_size", {Num(list)}), 6);
    EXPECT_EQ(Number("ds_list_find_value", {Num(list), Num(3)}), 0);
    // A negative position changes nothing and is not reported either, as the NoReports check at
    // the end confirms.
    Run("ds_list_set", {Num(list), Num(-1), Num(9)});
    EXPECT_EQ(Number("ds_list_size", {Num(list)}), 6);

    // The post form stores 7 but answers the value that was there before, 9. The pre form below
    // stores 8 and answers that new value.
    RValue post = Call("ds_list_set_post", {Num(list), Num(5), Num(7)});
    EXPECT_EQ(post.real, 9);
    EXPECT_EQ(Number("ds_list_set_pre", {Num(list), Num(5), Num(8)}), 8);
    EXPECT_EQ(Number("ds_list_find_value", {Num(list), Num(5)}), 8);
    // A negative position: post leaves the result, pre still gives the value.
    RValue kept = Call("ds_list_set_post", {Num(list), Num(-1), Num(1)}, make_real(-3));
    EXPECT_EQ(kept.real, -3);
    EXPECT_EQ(Number("ds_list_set_pre", {Num(list), Num(-1), Num(4)}), 4);
    EXPECT_TRUE(NoReports());
}

TEST_F(ListBuiltins, PositionsOutsideGiveUndefinedQuietly) {
    const double list = Number("ds_list_create", {});
    Run("ds_list_add", {Num(list), Num(4)});
    // With one value in the list only position 0 is valid, so -1 and 1 are the nearest positions
    // outside on either side.
    for (double position : {-1.0, 1.0}) {
        // Starting the result as the number 1 shows that undefined was really written. A bad
        // position overwrites the result, while a bad list id leaves it alone.
        RValue value = Call("ds_list_find_value", {Num(list), Num(position)}, make_real(1));
        EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << position;
        value = Call("ds_list_mark_as_list", {Num(list), Num(position)}, make_real(1));
        EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << position;
    }
    EXPECT_TRUE(NoReports());
}

TEST_F(ListBuiltins, MarkAsMapNestsTheMap) {
    const double list = Number("ds_list_create", {});
    // This map gets id 0 and is never put in the list. It has to survive when the list is
    // destroyed below.
    Number("ds_map_create", {});
    const double map = Number("ds_map_create", {});
    Run("ds_list_add", {Num(list), Num(map)});
    // Marking changes the kind of the stored value in place, while the value handed back is a
    // plain number. The mark can therefore only be seen by looking at the list's own item.
    RValue marked = Call("ds_list_mark_as_map", {Num(list), Num(0)});
    EXPECT_EQ(marked.kind, static_cast<uint32_t>(VALUE_REAL)); // copy without marks
    EXPECT_EQ(marked.real, map);
    EXPECT_EQ(DS_ListTable().Get(0)->GetItem(0)->kind, KIND_MARK_DS_MAP);
    RValue found = Call("ds_list_find_value", {Num(list), Num(0)});
    EXPECT_EQ(found.kind, static_cast<uint32_t>(VALUE_REAL));
    // The mark turns the stored number into a nested map, so destroying the list destroys map 1 as
    // well.
    Run("ds_list_destroy", {Num(list)});
    EXPECT_EQ(DS_MapTable().Get(static_cast<int32_t>(map)), nullptr);
    EXPECT_NE(DS_MapTable().Get(0), nullptr);
}

TEST_F(ListBuiltins, InsertReplaceDeleteFindSortShuffle) {
    const double list = Number("ds_list_create", {});
    // The list goes from 3, 1 to 3, 2, 1 by the insert and to 5, 2, 1 by the replace. Value 2 is
    // then at index 1, and the ascending sort gives 1, 2, 5.
    Run("ds_list_add", {Num(list), Num(3), Num(1)});
    Run("ds_list_insert", {Num(list), Num(1), Num(2)});
    Run("ds_list_replace", {Num(list), Num(0), Num(5)});
    EXPECT_EQ(Number("ds_list_find_index", {Num(list), Num(2)}), 1);
    EXPECT_EQ(Number("ds_list_find_index", {Num(list), Num(6)}), -1);
    Run("ds_list_sort", {Num(list), Num(1)});
    EXPECT_EQ(Number("ds_list_find_value", {Num(list), Num(0)}), 1);
    EXPECT_EQ(Number("ds_list_find_value", {Num(list), Num(2)}), 5);
    Run("ds_list_delete", {Num(list), Num(0)});
    EXPECT_EQ(Number("ds_list_size", {Num(list)}), 2);
    Run("ds_list_shuffle", {Num(list)});
    // The order after a shuffle depends on the random draws, so only the sum of the two remaining
    // values, 2 + 5, is checked.
    EXPECT_EQ(Number("ds_list_find_value", {Num(list), Num(0)}) + Number("ds_list_find_value", {Num(list), Num(1)}), 7);
    EXPECT_EQ(Number("ds_list_empty", {Num(list)}), 0);
    Run("ds_list_clear", {Num(list)});
    EXPECT_EQ(Number("ds_list_empty", {Num(list)}), 1);
}

TEST_F(ListBuiltins, WriteAndReadWithTheLegacyFlag) {
    const double list = Number("ds_list_create", {});
    Run("ds_list_add", {Num(list), Num(1), Str("ab")});
    // The text is hexadecimal with the low byte first: a four-byte tag, the count 2, then kind 0
    // with the eight bytes of 1.0, and kind 1 with the length 2 and the bytes of "ab".
    EXPECT_EQ(Text("ds_list_write", {Num(list)}), "2E0100000200000000000000000000000000F03F01000000020000006162");
    const double other = Number("ds_list_create", {});
    // A legacy record: kind 1, a double, the text "x".
    const char* legacy = "2E0100000100000001000000000000000000F03F0100000078";
    Run("ds_list_read", {Num(other), Str(legacy), Num(1)});
    EXPECT_EQ(Text("ds_list_find_value", {Num(other), Num(0)}), "x");
    // Without the flag (0.5 truncates to 0) the same text reads in the current encoding.
    Run("ds_list_read", {Num(other), Str(legacy), Num(0.5)});
    // The current encoding expects a length right after the kind. The first four bytes of the
    // double 1.0 stand there and are zero, so the text comes out empty.
    EXPECT_EQ(Text("ds_list_find_value", {Num(other), Num(0)}), ""); // kind 1, length 0
    // No text: nothing happens.
    Run("ds_list_read", {Num(list), NoText()});
    EXPECT_EQ(Number("ds_list_size", {Num(list)}), 2);
}

TEST_F(ListBuiltins, CopyMakesAnEqualList) {
    const double a = Number("ds_list_create", {});
    const double b = Number("ds_list_create", {});
    Run("ds_list_add", {Num(a), Str("s"), Num(2)});
    Run("ds_list_copy", {Num(b), Num(a)});
    // Comparing the written forms checks the count, kinds and values in one step.
    EXPECT_EQ(Text("ds_list_write", {Num(b)}), Text("ds_list_write", {Num(a)}));
    // Copying a list onto itself must not empty it before its values have been read.
    Run("ds_list_copy", {Num(a), Num(a)});
    EXPECT_EQ(Number("ds_list_size", {Num(a)}), 2);
}

} // namespace
