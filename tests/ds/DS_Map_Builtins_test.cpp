// The ds_map built-ins: presets, marks, nested containers, errors, the text built-ins, the
// host operations that go through them, and the asynchronous result maps.
#include "DS_Builtins_Fixture.h"

#include "ds/Async_Requests.h"

#include <map>

namespace {

using MapBuiltins = DsBuiltinsTest;

// The built-in uses its argument as a bucket count only when it is the sole one and positive: 64
// gives 64 and 100 is rounded up to 128, while no argument, two arguments, 0 or -3 give 256. That
// fall-back belongs to the built-in, since CDS_Map itself makes a single bucket when asked for 0
// or less.
TEST_F(MapBuiltins, CreateWithBucketCount) {
    struct Case {
        std::vector<double> args;
        int32_t buckets;
    };
    const Case cases[] = {{{}, 256}, {{64}, 64}, {{64, 2}, 256}, {{0}, 256}, {{-3}, 256}, {{100}, 128}};
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(Num(a));
        const double id = Number("ds_map_create", args);
        EXPECT_EQ(DS_MapTable().Get(static_cast<int32_t>(id))->BucketCount(), c.buckets);
    }
}

// The steps share one map, so each result depends on the calls before it. ds_map_add keeps a
// present value and answers 0; ds_map_replace overwrites or adds, and answers 1 only if the key
// was there.
TEST_F(MapBuiltins, AddSetAndTheirResults) {
    const double map = Number("ds_map_create", {});
    EXPECT_EQ(Number("ds_map_add", {Num(map), Str("k"), Num(1)}), 1);
    EXPECT_EQ(Number("ds_map_add", {Num(map), Str("k"), Num(2)}), 0);
    EXPECT_EQ(Number("ds_map_find_value", {Num(map), Str("k")}), 1);
    Run("ds_map_set", {Num(map), Str("k"), Num(3)});
    EXPECT_EQ(Number("ds_map_find_value", {Num(map), Str("k")}), 3);
    // set_post hands back the value held before the call: k holds 3 when 4 is stored. A new key
    // has no earlier value, so the next line gets the stored 5 back.
    EXPECT_EQ(Number("ds_map_set_post", {Num(map), Str("k"), Num(4)}), 3);
    EXPECT_EQ(Number("ds_map_set_post", {Num(map), Str("new"), Num(5)}), 5);
    EXPECT_EQ(Number("ds_map_set_pre", {Num(map), Str("k"), Num(6)}), 6);
    EXPECT_TRUE(NoReports());
    // set_pre fills the result before it looks the id up.
    EXPECT_EQ(Number("ds_map_set_pre", {Num(9), Str("k"), Num(7)}), 7);
    EXPECT_EQ(Missing(), 1);
    // add presets 0 even for a bad id.
    RValue result = Call("ds_map_add", {Num(9), Str("k"), Num(1)}, make_real(-1));
    // The result went in as -1, so a 0 can only have been written by the built-in.
    EXPECT_EQ(result.real, 0);
    EXPECT_EQ(Missing(), 2);
    EXPECT_EQ(Number("ds_map_replace", {Num(map), Str("k"), Num(8)}), 1);
    EXPECT_EQ(Number("ds_map_replace", {Num(map), Str("other"), Num(8)}), 0);
    EXPECT_EQ(Number("ds_map_size", {Num(map)}), 3);
}

// A missing key is an answer, not an error. Each result starts as the real 1, so a built-in that
// left it alone would fail the kind check.
TEST_F(MapBuiltins, MissingKeysGiveUndefined) {
    const double map = Number("ds_map_create", {});
    for (const char* name : {"ds_map_find_value", "ds_map_find_next", "ds_map_find_previous"}) {
        RValue result = Call(name, {Num(map), Str("none")}, make_real(1));
        EXPECT_EQ(result.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << name;
    }
    for (const char* name : {"ds_map_find_first", "ds_map_find_last"}) {
        RValue result = Call(name, {Num(map)}, make_real(1));
        EXPECT_EQ(result.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << name;
    }
    EXPECT_EQ(Number("ds_map_exists", {Num(map), Str("none")}), 0);
    EXPECT_EQ(Number("ds_map_empty", {Num(map)}), 1);
    EXPECT_TRUE(NoReports());
}

// The order of a, b and c depends on their hashes, so the test first records the order the walk
// gives and then holds the other walks to that record.
TEST_F(MapBuiltins, WalksReturnKeysInIterationOrder) {
    const double map = Number("ds_map_create", {});
    for (const char* key : {"a", "b", "c"}) Number("ds_map_add", {Num(map), Str(key), Num(0)});
    std::vector<std::string> walked;
    std::string key = Text("ds_map_find_first", {Num(map)});
    // After the last key find_next gives undefined, for which Text returns this marker.
    while (key != "<not a string>") {
        walked.push_back(key);
        key = Text("ds_map_find_next", {Num(map), Str(key.c_str())});
    }
    ASSERT_EQ(walked.size(), 3u);
    EXPECT_EQ(Text("ds_map_find_last", {Num(map)}), walked[2]);
    EXPECT_EQ(Text("ds_map_find_previous", {Num(map), Str(walked[2].c_str())}), walked[1]);
    Run("ds_map_delete", {Num(map), Str(walked[1].c_str())});
    EXPECT_EQ(Text("ds_map_find_next", {Num(map), Str(walked[0].c_str())}), walked[2]);
    EXPECT_EQ(Number("ds_map_exists", {Num(map), Str(walked[1].c_str())}), 0);
}

// Adding does not convert: a number that already carries a mark, the text "0" and an id with no
// container behind it are refused with result 0, a report and no entry. The replacing built-ins do
// take a marked number and a text.
TEST_F(MapBuiltins, AddListAndMapTakeOnlyPlainNumbersNamingContainers) {
    const double map = Number("ds_map_create", {});
    const double list = Number("ds_list_create", {});
    RValue markedList = Num(list);
    markedList.kind |= KIND_MARK_DS_LIST;
    struct Case {
        const char* name;
        RValue value;
        const char* message;
    };
    const Case refused[] = {
        {"ds_map_add_list", markedList, "Invalid list index for value"},
        {"ds_map_add_list", Str("0"), "Invalid list index for value"},
        {"ds_map_add_list", Num(5), "Invalid list index for value"},
        {"ds_map_add_map", Num(3), "Invalid map index for value"},
    };
    for (const Case& c : refused) {
        // Three of the cases raise the same message and the reports add up, so each case checks
        // the increase, not a total.
        const int before = Reported(c.message);
        EXPECT_EQ(Number(c.name, {Num(map), Str("x"), c.value}), 0) << c.name;
        EXPECT_EQ(Reported(c.message), before + 1) << c.name;
    }
    EXPECT_EQ(Number("ds_map_size", {Num(map)}), 0);

    EXPECT_EQ(Number("ds_map_add_list", {Num(map), Str("l"), Num(list)}), 1);
    EXPECT_EQ(Number("ds_map_add_map", {Num(map), Str("self"), Num(map)}), 1); // a map into itself
    CDS_Map* held = DS_MapTable().Get(static_cast<int32_t>(map));
    RValue key = Str("l");
    // The mark in the stored kind is what makes the map destroy the list later. ds_map_find_value
    // strips it, so the entry itself is looked at here.
    EXPECT_EQ(held->Find(key)->value.kind, KIND_MARK_DS_LIST);
    RValue_Free(key);
    EXPECT_EQ(Number("ds_map_find_value", {Num(map), Str("l")}), list); // returned unmarked
    // The list goes with the map, and the entry naming the map itself must not send the
    // destruction round in a circle.
    Run("ds_map_destroy", {Num(map)});
    EXPECT_EQ(DS_ListTable().Get(static_cast<int32_t>(list)), nullptr);
    EXPECT_EQ(DS_MapTable().Get(static_cast<int32_t>(map)), nullptr);
}

// The value becomes a number with the mark of the built-in's own kind, so a list id carrying the
// map mark and the text "0" both end up marked as a list. A result of 0 means either added or
// refused; only the reports tell the two apart.
TEST_F(MapBuiltins, ReplaceListAndMapConvertAndMark) {
    const double map = Number("ds_map_create", {});
    const double other = Number("ds_map_create", {});
    const double list = Number("ds_list_create", {});
    RValue markedList = Num(list);
    markedList.kind |= KIND_MARK_DS_MAP;
    EXPECT_EQ(Number("ds_map_replace_list", {Num(map), Str("l"), markedList}), 0); // added
    EXPECT_EQ(Number("ds_map_replace_list", {Num(map), Str("l"), Str("0")}), 1);   // converted
    CDS_Map* held = DS_MapTable().Get(static_cast<int32_t>(map));
    RValue key = Str("l");
    EXPECT_EQ(held->Find(key)->value.kind, KIND_MARK_DS_LIST);
    EXPECT_EQ(held->Find(key)->value.real, list);
    RValue_Free(key);
    EXPECT_EQ(Number("ds_map_replace_map", {Num(map), Str("m"), Num(map)}), 0);
    EXPECT_EQ(Reported("Unable to use same map for replace"), 1);
    EXPECT_EQ(Number("ds_map_replace_map", {Num(map), Str("m"), Num(7)}), 0);
    EXPECT_EQ(Reported("Invalid map index for value"), 1);
    // This 0 means that "m" is new, so the two refused calls left no entry under it.
    EXPECT_EQ(Number("ds_map_replace_map", {Num(map), Str("m"), Num(other)}), 0);
    Run("ds_map_clear", {Num(map)});
    EXPECT_EQ(DS_MapTable().Get(static_cast<int32_t>(other)), nullptr);
    EXPECT_EQ(DS_ListTable().Get(static_cast<int32_t>(list)), nullptr);
}

TEST_F(MapBuiltins, WriteReadCopyAndErrors) {
    const double map = Number("ds_map_create", {});
    Number("ds_map_add", {Num(map), Str("k"), Str("v")});
    const std::string text = Text("ds_map_write", {Num(map)});
    const double copy = Number("ds_map_create", {});
    Run("ds_map_read", {Num(copy), Str(text.c_str())});
    EXPECT_EQ(Text("ds_map_find_value", {Num(copy), Str("k")}), "v");
    Run("ds_map_read", {Num(copy), NoText()}); // no text: emptied
    EXPECT_EQ(Number("ds_map_size", {Num(copy)}), 0);
    Run("ds_map_copy", {Num(copy), Num(map)});
    EXPECT_EQ(Text("ds_map_write", {Num(copy)}), text);
    EXPECT_TRUE(NoReports());
    Run("ds_map_destroy", {Num(copy)});
    // Destroying a map that is already gone is quiet, whereas clearing it or copying from it is
    // reported.
    Run("ds_map_destroy", {Num(copy)});
    EXPECT_TRUE(NoReports());
    Run("ds_map_clear", {Num(copy)});
    Run("ds_map_copy", {Num(map), Num(copy)});
    Run("ds_map_destroy", {Num(40)});
    EXPECT_EQ(Missing(), 3);
}

TEST_F(MapBuiltins, HostOperationsGoThroughTheBuiltins) {
    const int32_t map = DS_MapCreate();
    DS_MapAddInt(map, "i", 3);
    DS_MapAddInt(map, "i", 4); // present: kept, nothing reported
    DS_MapAddReal(map, "r", 1.5);
    DS_MapAddInt64(map, "w", 1LL << 40);
    DS_MapAddString(map, "s", "text");
    EXPECT_TRUE(NoReports());
    EXPECT_EQ(Number("ds_map_find_value", {Num(map), Str("i")}), 3);
    RValue wide = Call("ds_map_find_value", {Num(map), Str("w")});
    EXPECT_EQ(wide.kind, static_cast<uint32_t>(VALUE_INT64));
    EXPECT_EQ(Text("ds_map_find_value", {Num(map), Str("s")}), "text");

    const int32_t list = DS_ListCreate();
    DS_MapAddList(map, "results", list);
    const int32_t inner = DS_MapCreate();
    // The nesting is two deep, map to list to inner map, so DS_MapClear must carry the destruction
    // through the list to reach the inner map.
    DS_ListAddMap(list, inner);
    DS_MapAddList(map, "bad", 9);
    EXPECT_EQ(Reported("Invalid list index for value"), 1);
    DS_MapAddInt(map + 3, "i", 1);
    EXPECT_EQ(Missing(), 1);
    DS_MapClear(map);
    EXPECT_EQ(DS_ListTable().Get(list), nullptr);
    EXPECT_EQ(DS_MapTable().Get(inner), nullptr);
    DS_MapDestroy(map);
    EXPECT_EQ(DS_MapTable().Get(map), nullptr);
}

// ---- asynchronous result maps -------------------------------------------------------------

struct SeenEvent {
    int32_t sub;
    bool mapAlive;
    std::string value;
};
std::vector<SeenEvent> g_seen;

// Records what an event can see while it runs. The text is copied into a std::string because the
// map is destroyed once the event is over.
void Perform(int32_t sub, int32_t mapId) {
    SeenEvent seen{sub, false, ""};
    if (CDS_Map* map = DS_MapFromIndex(mapId)) {
        seen.mapAlive = true;
        RValue key = make_string("result");
        if (CDS_MapEntry* entry = map->Find(key)) seen.value = RValue_GetText(entry->value);
        RValue_Free(key);
    }
    g_seen.push_back(seen);
}

// TearDown undoes SetUp in reverse: the requests are reset while the map service is still
// installed, then the service is removed, and the base fixture goes last.
class AsyncMaps : public DsBuiltinsTest {
protected:
    void SetUp() override {
        DsBuiltinsTest::SetUp();
        Async_ResetRequests();
        DS_InstallAsyncMapService();
        g_seen.clear();
    }
    void TearDown() override {
        Async_ResetRequests();
        Async_SetMapService(nullptr);
        DsBuiltinsTest::TearDown();
    }
};

TEST_F(AsyncMaps, PostedEventCarriesARealMapThatIsDestroyedAfterwards) {
    const int32_t map = Async_MapCreate();
    ASSERT_NE(DS_MapFromIndex(map), nullptr);
    Async_MapAddString(map, "result", "done");
    Async_MapAddReal(map, "count", 2);
    const int32_t nested = DS_ListCreate();
    DS_MapAddList(map, "items", nested);
    // Posting only queues the event together with its map; Perform runs inside
    // Async_ProcessRequests, after which the map is gone.
    Async_PostEvent(map, 63);
    EXPECT_EQ(Async_ProcessRequests(&Perform), 1);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].sub, 63);
    EXPECT_TRUE(g_seen[0].mapAlive);
    EXPECT_EQ(g_seen[0].value, "done");
    EXPECT_EQ(DS_MapFromIndex(map), nullptr);
    EXPECT_EQ(DS_ListTable().Get(nested), nullptr); // its nested list went with it
    EXPECT_EQ(DS_MapCreate(), map);                 // and the id is free again
}

// Through the service a missing id is passed over in silence, whereas DS_MapAddInt on a missing id
// is reported.
TEST_F(AsyncMaps, ServiceOnAMissingMapDoesNothing) {
    Async_MapAddReal(5, "x", 1);
    Async_MapAddString(5, "x", "y");
    Async_MapDestroy(5);
    EXPECT_EQ(DS_MapTable().Used(), 0);
    EXPECT_TRUE(NoReports());
}

} // namespace
