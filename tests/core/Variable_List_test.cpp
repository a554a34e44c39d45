// Variable lists: adding, finding, removing and the addition order; the missing-variable rule;
// copies; saving and loading through the variable name tables.
#include "core/Variable_List.h"
#include "support/Console_Capture.h"

#include "core/Support_Crc32.h"
#include "core/Value_Serialise.h"
#include "core/Value_TestSupport.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds lists node by node or through SetValue and checks what comes back by id, name and value.
// A node comes from one of the CVariableList_New functions, is filled in and handed to Add; Remove
// or Clear later gives it up. Head and listNext run from the newest node to the oldest, and
// IdsInAdditionOrder turns that walk into ids a test can compare. The save tests pass a list
// through a ValueByteStream into a second list, with the fixture's names linking the two. The
// missing-variable switch and the naming mode outlive a list, so tests that change them put them
// back.
std::vector<int32_t> IdsInAdditionOrder(const CVariableList& list) {
    std::vector<int32_t> ids;
    for (CVariableListNode* node = list.Head(); node != nullptr; node = node->listNext) ids.push_back(node->key.i32);
    return ids;
}

// The returned pointer stays usable only until the list removes or clears the node.
CVariableListNode* AddId(CVariableList& list, int32_t id, double value) {
    CVariableListNode* node = CVariableList_NewNode(id);
    node->value = make_real(value);
    list.Add(node);
    return node;
}

} // namespace

TEST(VariableListNodes, IdsSharingABucketAreBothFound) {
    CVariableList list;
    AddId(list, 100000, 1);
    AddId(list, 100064, 2); // 100000 & 63 == 100064 & 63 == 32
    // Both ids fall in bucket 32, and the bucket's first node is the one added last.
    EXPECT_EQ(list.Bucket(32), list.FindNode(100064));
    ASSERT_NE(list.FindNode(100000), nullptr);
    EXPECT_EQ(list.FindNode(100000)->value.real, 1);
    EXPECT_EQ(list.FindNode(100064)->value.real, 2);
    // 100128 & 63 is 32 as well, so this look-up reaches the occupied bucket and has to reject
    // both nodes by their full key. The same holds for id 32 below.
    EXPECT_EQ(list.FindNode(100128), nullptr);
    EXPECT_TRUE(list.Contains(100064));
    EXPECT_FALSE(list.Contains(32));
}

TEST(VariableListNodes, RemovalUnlinksFromBucketAndAdditionOrder) {
    CVariableList list;
    for (int32_t id : {100001, 100002, 100065, 100003, 100004}) AddId(list, id, id);
    EXPECT_EQ(IdsInAdditionOrder(list), (std::vector<int32_t>{100004, 100003, 100065, 100002, 100001}));

    // The free nodes are counted outside the list, and earlier tests may have left some there, so
    // only the difference is checked.
    int32_t freeBefore = CVariableList_FreeNodeCount();
    CVariableListNode* middle = list.FindNode(100065);
    list.Remove(middle); // same bucket as 100001, in the middle of the order
    EXPECT_EQ(CVariableList_FreeNodeCount(), freeBefore + 1);
    EXPECT_EQ(list.FindNode(100065), nullptr);
    EXPECT_NE(list.FindNode(100001), nullptr);
    EXPECT_EQ(IdsInAdditionOrder(list), (std::vector<int32_t>{100004, 100003, 100002, 100001}));
    EXPECT_EQ(list.Count(), 4);

    // Removing at either end takes different links from the middle case: the head has to move on
    // to 100003, and 100002 has to become the last node.
    list.Remove(list.FindNode(100004)); // the head
    list.Remove(list.FindNode(100001)); // the oldest
    EXPECT_EQ(IdsInAdditionOrder(list), (std::vector<int32_t>{100003, 100002}));
    EXPECT_EQ(list.Count(), 2);

    // A released node is the next one handed out.
    CVariableListNode* reused = CVariableList_NewNode(100099);
    // The nodes released in this test held their own ids as values, so a zero here shows that a
    // node's value is reset before it is handed out again.
    EXPECT_EQ(reused->key.i32, 100099);
    EXPECT_EQ(reused->value.real, 0);
    list.Add(reused);
    EXPECT_EQ(IdsInAdditionOrder(list), (std::vector<int32_t>{100099, 100003, 100002}));
}

// Remove ends the list's ownership of both the node and the string in it, so the node pointer must
// not be used afterwards.
TEST(VariableListNodes, RemovedNodesReleaseTheirValues) {
    CVariableList list;
    CVariableListNode* node = CVariableList_NewNamedNode("title");
    RValue_SetString(node->value, "a string that must be freed");
    list.Add(node);
    list.Remove(node); // ASan reports the text if it were kept
    EXPECT_EQ(list.Find("title"), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Head(), nullptr);
}

TEST(VariableListNodes, FindByNameMatchesOnlyStringKeys) {
    CVariableList list;
    // An id node forged to carry the name's hash must not answer a name look-up.
    CVariableListNode* forged = CVariableList_NewNode(7);
    // With equal hashes, only the kind of the key can tell this node from a real name.
    forged->hash = CRC32_String("speed");
    list.Add(forged);
    EXPECT_EQ(list.Find("speed"), nullptr);
    CVariableListNode* named = CVariableList_NewNamedNode("speed");
    list.Add(named);
    EXPECT_EQ(list.Find("speed"), named);
    // Names are case-sensitive, and a null name finds nothing instead of being read.
    EXPECT_EQ(list.Find("Speed"), nullptr);
    EXPECT_EQ(list.Find(nullptr), nullptr);
    // A name node does not answer an id look-up whatever its payload word holds.
    EXPECT_EQ(list.FindNode(named->key.i32), nullptr);
}

TEST(VariableListNodes, FindByValueUsesValueEquality) {
    CVariableList list;
    ScopedValue text(make_string("key"));
    CVariableListNode* byText = CVariableList_NewValueNode(text.v);
    CVariableListNode* byNumber = CVariableList_NewValueNode(make_real(3));
    list.Add(byText);
    list.Add(byNumber);
    // A second string with the same text, so the match has to rest on the contents and not on
    // being the same value.
    ScopedValue sameText(make_string("key"));
    EXPECT_EQ(list.FindByValue(sameText.v), byText);
    EXPECT_EQ(list.FindByValue(make_real(3.0 + 1e-12)), byNumber); // within the epsilon
    EXPECT_EQ(list.FindByValue(make_real(4)), nullptr);
    ScopedValue other(make_string("kez"));
    EXPECT_EQ(list.FindByValue(other.v), nullptr);
}

// Runs the same failed read under both settings. With the switch off the read succeeds and gives
// 0; with it on, it returns false and gives VARIABLE_MISSING_VALUE, still as a real.
TEST(VariableListValues, MissingVariablesReadAsZeroOrAsTheErrorNumber) {
    struct Case {
        bool missingIsError;
        double expected;
        bool result;
    };
    for (Case c : {Case{false, 0.0, true}, Case{true, VARIABLE_MISSING_VALUE, false}}) {
        VariableList_SetMissingIsError(c.missingIsError);
        CVariableList list;
        // Set beforehand so that the check below proves GetValue clears the flag, even when the
        // variable is missing.
        g_VariableInstanceNotFound = true;
        // Starts at -1 so that a GetValue which left the output untouched would fail the case that
        // expects 0.
        RValue out = make_real(-1);
        EXPECT_EQ(list.GetValue(100005, ARRAY_INDEX_NONE, out), c.result);
        EXPECT_EQ(out.kind, VALUE_REAL);
        EXPECT_EQ(out.real, c.expected);
        EXPECT_FALSE(g_VariableInstanceNotFound);
    }
    // The switch is not part of a list, so it would carry over into later tests.
    VariableList_SetMissingIsError(false);
}

TEST(VariableListValues, SetValueAddsAndWritesElements) {
    CVariableList list;
    EXPECT_TRUE(list.SetValue(100010, ARRAY_INDEX_NONE, make_real(4)));
    EXPECT_TRUE(list.SetValue(100011, 2, make_real(9))); // element 2 of a new array
    EXPECT_EQ(list.Count(), 2);
    ScopedValue out;
    EXPECT_TRUE(list.GetValue(100010, ARRAY_INDEX_NONE, out.v));
    EXPECT_EQ(out.v.real, 4);
    EXPECT_TRUE(list.GetValue(100011, 2, out.v));
    EXPECT_EQ(out.v.real, 9);
    // Writing element 2 first also makes the elements below it readable, and they read as 0.
    EXPECT_TRUE(list.GetValue(100011, 0, out.v));
    EXPECT_EQ(out.v.real, 0);
    EXPECT_TRUE(list.SetValue(100010, ARRAY_INDEX_NONE, make_real(5))); // overwrite, no new node
    EXPECT_EQ(list.Count(), 2);
}

TEST(VariableListValues, CopyFromMakesAnIndependentList) {
    CVariableList source;
    source.SetValue(100001, ARRAY_INDEX_NONE, make_real(1));
    ScopedValue text(make_string("shared text"));
    source.SetValue(100002, ARRAY_INDEX_NONE, text.v);
    source.SetValue(100003, 0, make_real(7));
    CVariableList copy;
    copy.SetValue(100050, ARRAY_INDEX_NONE, make_real(50)); // replaced by the copy
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_FALSE(copy.Contains(100050));
    copy.SetValue(100003, 0, make_real(8)); // the copy's array is its own
    ScopedValue out;
    // Read from the source after the copy's element became 8; a shared array would give 8 here
    // too.
    source.GetValue(100003, 0, out.v);
    EXPECT_EQ(out.v.real, 7);
    copy.GetValue(100002, ARRAY_INDEX_NONE, out.v);
    EXPECT_STREQ(RValue_GetText(out.v), "shared text");
    // Emptying the source must leave the copy's nodes in place.
    source.Clear();
    EXPECT_EQ(source.Count(), 0);
    EXPECT_TRUE(copy.Contains(100001));
}

// Names instance slots 0 to 2, which gives ids 100000 to 100002, because saved lists identify
// variables by name. Slot 3 stays unnamed. One test switches to the legacy names, so TearDown
// selects the game file tables again after clearing the names.
class VariableListSave : public ::testing::Test {
protected:
    void SetUp() override {
        Variable_SetUseGameFileTables(true);
        Variable_Init(0, 4);
        Variable_SetName("hp", SCOPE_SELF, 0);
        Variable_SetName("speed", SCOPE_SELF, 1);
        Variable_SetName("label", SCOPE_SELF, 2);
    }
    void TearDown() override {
        Variable_Names_Clear();
        Variable_SetUseGameFileTables(true);
    }
    // Collects the debug output, where loading reports the names it cannot find.
    ConsoleCapture consoles_;
};

TEST_F(VariableListSave, NamesSurviveARoundTrip) {
    CVariableList list;
    list.SetValue(100000, ARRAY_INDEX_NONE, make_real(12));
    list.SetValue(100001, 1, make_real(2.5));
    ScopedValue text(make_string("boss"));
    list.SetValue(100002, ARRAY_INDEX_NONE, text.v);
    // Slot 3 has no name in this fixture; once removed, the node must leave no trace in the saved
    // count or entries.
    list.SetValue(100003, ARRAY_INDEX_NONE, make_real(1)); // added and removed again
    list.Remove(list.FindNode(100003));
    ValueByteStream out;
    ASSERT_TRUE(list.Serialise(out));

    CVariableList loaded;
    loaded.SetValue(100001, ARRAY_INDEX_NONE, make_real(99)); // replaced by the load
    ValueByteStream in(out.Data(), out.Size());
    ASSERT_TRUE(loaded.DeSerialise(in));
    // The load has to consume exactly what was saved; leftover bytes would put off whatever is
    // read next from the same stream.
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(loaded.Count(), 3);
    ScopedValue value;
    ASSERT_TRUE(loaded.GetValue(100000, ARRAY_INDEX_NONE, value.v));
    EXPECT_EQ(value.v.real, 12);
    ASSERT_TRUE(loaded.GetValue(100001, 1, value.v));
    EXPECT_EQ(value.v.real, 2.5);
    ASSERT_TRUE(loaded.GetValue(100002, ARRAY_INDEX_NONE, value.v));
    EXPECT_STREQ(RValue_GetText(value.v), "boss");
    // No warning means that each saved name was found again.
    EXPECT_EQ(consoles_.debug.text, "");
}

TEST_F(VariableListSave, LegacyNamesSurviveARoundTrip) {
    // The mode has to change before the name is allocated, so that saving and loading both use the
    // legacy list.
    Variable_SetUseGameFileTables(false);
    int32_t id = Variable_FindAlloc("old_style");
    CVariableList list;
    list.SetValue(id, ARRAY_INDEX_NONE, make_real(3));
    ValueByteStream out;
    ASSERT_TRUE(list.Serialise(out));
    CVariableList loaded;
    ValueByteStream in(out.Data(), out.Size());
    ASSERT_TRUE(loaded.DeSerialise(in));
    ScopedValue value;
    ASSERT_TRUE(loaded.GetValue(id, ARRAY_INDEX_NONE, value.v));
    EXPECT_EQ(value.v.real, 3);
}

TEST_F(VariableListSave, UnknownNamesAreLoggedAndSkipped) {
    ValueByteStream out;
    // The saved form, written by hand: a count, then a name and a serialised value for each
    // variable.
    out.WriteS32(2);
    out.WriteString("no_such_variable");
    RValue_Serialise(make_real(1), out);
    out.WriteString("speed");
    RValue_Serialise(make_real(6), out);
    CVariableList loaded;
    ValueByteStream in(out.Data(), out.Size());
    // An unknown name does not fail the load. Its value still has to be read past, or "speed"
    // would not be found at the right place in the stream.
    ASSERT_TRUE(loaded.DeSerialise(in));
    EXPECT_EQ(consoles_.debug.text, "WARNING: Load game failed to find variable \"no_such_variable\"\n");
    EXPECT_EQ(loaded.Count(), 1);
    ScopedValue value;
    loaded.GetValue(100001, ARRAY_INDEX_NONE, value.v);
    EXPECT_EQ(value.v.real, 6);
}

TEST_F(VariableListSave, TruncatedInputFailsCleanly) {
    CVariableList list;
    ScopedValue text(make_string("a long enough text"));
    list.SetValue(100000, ARRAY_INDEX_NONE, text.v);
    list.SetValue(100001, ARRAY_INDEX_NONE, make_real(1));
    ValueByteStream out;
    ASSERT_TRUE(list.Serialise(out));
    // Tries each proper prefix, from no bytes to one short of the full size, so the cut falls in
    // the count, the names, the text and the number in turn.
    for (size_t size = 0; size < out.Size(); ++size) {
        CVariableList loaded;
        ValueByteStream in(out.Data(), size);
        EXPECT_FALSE(loaded.DeSerialise(in)) << size;
    }
    ValueByteStream negative;
    // A negative count is refused outright and not taken as an empty list.
    negative.WriteS32(-5);
    CVariableList loaded;
    ValueByteStream in(negative.Data(), negative.Size());
    EXPECT_FALSE(loaded.DeSerialise(in));
}

// A list of many more variables than buckets answers every look-up as the chains do (the newest
// of equal keys first, the older one once the newest goes) without walking the long chains.
TEST(VariableListNodes, ManyVariablesAreFoundAsTheChainsWouldWithoutWalkingThem) {
    // Ids pick a bucket with & 63, so there are 64 chains. A count of 40 gives 82 nodes, a little
    // over one per chain; 3000 gives 6002, about 94 per chain.
    for (const int count : {40, 3000}) {
        SCOPED_TRACE(count);
        CVariableList list;
        std::vector<CVariableListNode*> named;
        for (int n = 0; n < count; ++n) {
            named.push_back(CVariableList_NewNamedNode(("field" + std::to_string(n)).c_str()));
            named.back()->value = make_real(n);
            list.Add(named.back());
            AddId(list, 100000 + n, n);
        }
        // A second "field7", added after the first, so it is the one a look-up must return until
        // it is removed.
        CVariableListNode* again = CVariableList_NewNamedNode("field7");
        list.Add(again);
        ScopedValue text(make_string("by value"));
        CVariableListNode* byValue = CVariableList_NewValueNode(text.v);
        list.Add(byValue);
        // Probes keeps a running total, so the cost of the name look-ups is the difference from
        // here.
        const int64_t before = list.Probes();
        for (int n = 0; n < count; ++n) {
            const std::string name = "field" + std::to_string(n);
            EXPECT_EQ(list.Find(name.c_str()), n == 7 ? again : named[static_cast<size_t>(n)]) << name;
        }
        // Names are looked up among those of their own hash: a few nodes each.
        if (count > 1000) {
            // For 3000 names the limit is 12000 probes, or four per look-up; walking chains of
            // about 94 nodes would go far beyond it.
            EXPECT_LT(list.Probes() - before, int64_t{4} * count) << "the chains were walked";
        }
        for (int n = 0; n < count; ++n) {
            ASSERT_NE(list.FindNode(100000 + n), nullptr);
            EXPECT_EQ(list.FindNode(100000 + n)->value.real, n);
        }
        // A prefix of the stored names, and below it the first id past the last one added; neither
        // is a key.
        EXPECT_EQ(list.Find("field"), nullptr);
        EXPECT_EQ(list.FindNode(100000 + count), nullptr);
        EXPECT_EQ(list.FindByValue(text.v), byValue);
        list.Remove(again);
        EXPECT_EQ(list.Find("field7"), named[7]) << "the older of the two names";
        list.Remove(named[7]);
        EXPECT_EQ(list.Find("field7"), nullptr);
        // The two extra nodes make up for the two removed: 2 * count + 2 - 2, so 80 for a count of
        // 40.
        EXPECT_EQ(list.Count(), 2 * count);
        list.Clear();
        // Clear has to empty the name look-up along with the chains, or a released node could
        // still be returned.
        EXPECT_EQ(list.Find("field8"), nullptr);
    }
}
