// The resource family's path, timeline, script and asset members on a writer-built game whose
// paths, timelines, scripts and language table are read by the real chunk loader.
#include "support/Builtin_ListCaller.h"
#include "support/Hooks_Edit.h"
#include "support/Object_TestSupport.h"

#include "builtins/Builtin_Resource.h"
#include "core/Code_Entry.h"
#include "core/Constant_Table.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "core/Value_TestSupport.h"
#include "resources/Language_Table.h"
#include "resources/Path_Main.h"
#include "world/Object_Table.h"
#include "world/Timeline_Table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Script_Args appends to this list and SetUp empties it, so a test that compares the whole list
// sees just its own script calls.
std::vector<std::string> g_scriptLog;

// scr_args: records its argument count and the sum of its number arguments.
RValue& Script_Args(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    // An argument that is not a number adds nothing to the sum but still counts in argc.
    double sum = 0;
    for (int i = 0; i < argc; ++i)
        if (is_number(*args[i])) sum += args[i]->real;
    // Both the passed count and the global g_ArgumentCount are logged, so a test can tell whether
    // the two agree once the argument list has been cut.
    g_scriptLog.push_back("args " + std::to_string(argc) + " argument_count " + std::to_string(g_ArgumentCount));
    RValue_SetReal(result, sum);
    return result;
}
// Returns a string where Script_Args returns a number, which lets a test check that script_execute
// hands back the script's own result whatever its kind.
RValue& Script_Text(CInstance*, CInstance*, RValue& result, int, RValue**) {
    RValue_SetString(result, "from the script");
    return result;
}
// The order follows the code_id values 0 and 1 that FillResources gives the two scripts. The
// length is repeated by hand as 2 in SetUp, so a new entry needs that number changed too.
const CompiledCodeEntry kCompiled[] = {
    {"vtl_Script_scr_args", nullptr, &Script_Args},
    {"vtl_Script_scr_text", nullptr, &Script_Text},
};

// The tests address resources by their position in these lists: object 1 is "shared", path 2 is
// "pth_line", script 1 is "scr_text". Append new ones at the end, or the ids in the tests shift.
void FillResources(gamefile::Writer& writer) {
    writer.Objects({{.name = "obj_thing"}, {.name = "shared"}});
    writer.Scripts({{.name = "scr_args", .code_id = 0}, {.name = "scr_text", .code_id = 1}});
    // Slot 1 is written as absent but keeps its number, so the table has four slots with three
    // paths in them. "pth_line" runs at speed 100 to 50 so that interpolated speeds can be told
    // from constant ones, and "shared" repeats an object's name for the asset searches.
    writer.Paths({{.name = "pth_square",
                   .kind = 0,
                   .closed = 1,
                   .precision = 4,
                   .points = {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}}},
                  {.present = false},
                  {.name = "pth_line", .kind = 0, .closed = 0, .precision = 4, .points = {{0, 0, 100}, {10, 0, 50}}},
                  {.name = "shared", .points = {{1, 1, 100}}}});
    // A timeline without moments, to tell an empty timeline (largest moment 0) from a missing one
    // (-1).
    writer.Timelines({{.name = "tl_empty"}});
    writer.Languages({.entries = {"hello", "bye"},
                      .languages = {{.name = "English", .region = "GB", .texts = {"Hello", "Bye"}},
                                    {.name = "French", .region = "FR", .texts = {"Bonjour", "Au revoir"}}}});
}

// Each test gets a freshly loaded game, but the script, code, path, language and hook state lives
// in globals. SetUp therefore has to install it and TearDown has to take it away again.
class ResourceBuiltins : public ::testing::Test {
protected:
    ResourceBuiltins() : game(FillResources, 2) {}
    void SetUp() override {
        // A fatal check, because the lines below dereference game.game. GoogleTest then skips the
        // test body but still runs TearDown.
        ASSERT_TRUE(game.loaded) << game.Error();
        // The compiled functions and the execution switch are set before the scripts are loaded
        // and prepared, so the table is already there when Script_Prepare runs.
        Code_SetCompiledTable(kCompiled, 2);
        Code_SetExecution(true);
        ASSERT_TRUE(Script_Load(game.game->image.data(), game.game->image.size(),
                                game.game->data.FindKept("SCPT")->offset, game.game->data.FindKept("SCPT")->length));
        ASSERT_TRUE(Script_Prepare());
        // Clears whatever loading or an earlier test reported, so that a message found later comes
        // from the test itself.
        Error_ResetState();
        Error_SetLastText("");
        g_scriptLog.clear();
        // Finders are installed here for objects, paths and timelines. The shader kind is left to
        // the one test that needs it.
        test_support::ChangeCoreHooks([](CoreHooks& core) {
            AssetFinder* finders = core.constants.assetFinders;
            finders[static_cast<int>(AssetKind::Object)] = Object_Find;
            finders[static_cast<int>(AssetKind::Path)] = Path_Find;
            finders[static_cast<int>(AssetKind::Timeline)] = TimeLine_Find;
        });
    }
    void TearDown() override {
        // Shader is in this list although SetUp does not install it, because the asset lookup test
        // does. Without it that test's stub would stay in the hooks for later tests.
        for (AssetKind kind : {AssetKind::Object, AssetKind::Path, AssetKind::Timeline, AssetKind::Shader})
            test_support::ChangeCoreHooks(
                [&](CoreHooks& core) { core.constants.assetFinders[static_cast<int>(kind)] = nullptr; });
        Script_Free();
        Code_FreeEntries();
        Code_SetCompiledTable(nullptr, 0);
        Path_Init();
        Language_Reset();
        RValue_Free(result);
    }
    // The returned reference points at the fixture's result member, which the next Call frees and
    // overwrites. Copy what you need before calling again; Number and Text do this by returning
    // plain values.
    RValue& Call(const char* name, std::vector<RValue> args = {}) {
        RValue_Free(result);
        result = CallFromLists(
            {PathResource_Builtins(), TimelineResource_Builtins(), ScriptResource_Builtins(), AssetResource_Builtins()},
            name, std::move(args));
        return result;
    }
    double Number(const char* name, std::vector<RValue> args = {}) {
        // A wrong kind is a non-fatal failure, so r.real is still read and the test goes on. The
        // name in the message shows which built-in gave the wrong kind.
        RValue& r = Call(name, std::move(args));
        EXPECT_EQ(r.kind, static_cast<uint32_t>(VALUE_REAL)) << name;
        return r.real;
    }
    std::string Text(const char* name, std::vector<RValue> args = {}) {
        RValue& r = Call(name, std::move(args));
        EXPECT_EQ(r.kind, static_cast<uint32_t>(VALUE_STRING)) << name;
        // A null text becomes "<null>", since building a std::string from a null pointer is
        // undefined.
        return RValue_GetText(r) != nullptr ? RValue_GetText(r) : "<null>";
    }
    static RValue N(double n) { return make_real(n); }
    static RValue S(const char* t) { return make_string(t); }
    // Matches part of the last error text. The text stays until it is replaced, so a test that
    // expects the same message twice has to clear it in between.
    static bool Reported(const char* text) { return std::string(Error_LastText()).find(text) != std::string::npos; }

    // Declared first and so destroyed last: the error capture and the result go away while the
    // game still exists.
    object_test::TableGame game;
    RValue result = make_undefined();
    ErrorCapture errors;
};

TEST_F(ResourceBuiltins, PathsComeFromTheGameFile) {
    // Counts slots, not paths: the absent slot 1 is included.
    EXPECT_EQ(Path_Count(), 4);
    EXPECT_EQ(Text("path_name", {N(0)}), "pth_square");
    EXPECT_EQ(Text("path_get_name", {N(1)}), "<undefined>");
    EXPECT_EQ(Number("path_exists", {N(1)}), 0);
    EXPECT_EQ(Number("path_get_length", {N(0)}), 40); // a closed square of side 10
    // The answer is on the scale of the path's length, not 0 to 1: position 0.5 of 40 gives 20.
    EXPECT_EQ(Number("path_get_time", {N(0), N(0.5)}), 20);
    EXPECT_EQ(Number("path_get_closed", {N(0)}), 1);
    EXPECT_EQ(Number("path_get_number", {N(0)}), 4);
    EXPECT_EQ(Number("path_get_x", {N(2), N(0.5)}), 5);
    // Speed is interpolated like the coordinates: halfway between 100 and 50 is 75.
    EXPECT_EQ(Number("path_get_speed", {N(2), N(0.5)}), 75);
    // Positions outside 0 to 1 are held at the ends: -1 gives the first point's x, 0, and 2 gives
    // the last point's x, 10.
    EXPECT_EQ(Number("path_get_x", {N(2), N(-1)}), 0);
    EXPECT_EQ(Number("path_get_x", {N(2), N(2)}), 10);
}

TEST_F(ResourceBuiltins, MissingPathsGiveTheirDefaults) {
    // The ids cover three ways to miss: the absent slot 1, numbers past the table (4, 9, 77) and a
    // negative one. The default is not always -1: path_get_closed gives 0, and on the existing
    // path 2 a point index of 5 gives x 0 and speed 1.
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {{"path_get_length", {1}, -1},     {"path_get_time", {9, 1}, -1},
                 {"path_get_kind", {-1}, -1},      {"path_get_closed", {1}, 0},
                 {"path_get_precision", {1}, -1},  {"path_get_number", {77}, -1},
                 {"path_get_point_x", {1, 0}, -1}, {"path_get_point_speed", {2, 5}, 1},
                 {"path_get_point_x", {2, 5}, 0},  {"path_get_y", {1, 0.5}, -1},
                 {"path_exists", {4}, 0}};
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(N(a));
        EXPECT_EQ(Number(c.name, std::move(args)), c.expected) << c.name;
    }
    // These queries answer with a default and leave no error text, unlike the calls that edit or
    // delete a missing path.
    EXPECT_EQ(Error_LastText(), std::string());
}

TEST_F(ResourceBuiltins, EditingAndTheTable) {
    // The new path goes after the four existing slots and does not fill the absent slot 1, hence
    // id 4. The id is also built into its default name.
    const double id = Number("path_add");
    EXPECT_EQ(id, 4);
    EXPECT_EQ(Text("path_get_name", {N(id)}), "__newpath4");
    EXPECT_EQ(Number("path_get_closed", {N(id)}), 1);
    Call("path_add_point", {N(id), N(0), N(0), N(100)});
    Call("path_add_point", {N(id), N(10), N(0), N(100)});
    // The turn is about the path's centre, here (5, 0). The point (0, 0) lies 5 to the left of it
    // and moves to (5, 5), and (10, 0) moves to (5, -5).
    Call("path_rotate", {N(id), N(90)});
    EXPECT_NEAR(Number("path_get_point_x", {N(id), N(0)}), 5, 1e-5);
    EXPECT_NEAR(Number("path_get_point_y", {N(id), N(0)}), 5, 1e-5);
    EXPECT_NEAR(Number("path_get_point_y", {N(id), N(1)}), -5, 1e-5);
    // Kind 2 is not kept; the path reads back as kind 0.
    Call("path_set_kind", {N(id), N(2)});
    EXPECT_EQ(Number("path_get_kind", {N(id)}), 0);
    // Precision is capped: 12 is stored as 8.
    Call("path_set_precision", {N(id), N(12)});
    EXPECT_EQ(Number("path_get_precision", {N(id)}), 8);
    // Arguments are path, index, x, y and speed. Inserting at 0 gives three points, the change
    // overwrites index 1 with (7, 8) at speed 9, and deleting index 2 leaves (1, 2) and (7, 8).
    Call("path_insert_point", {N(id), N(0), N(1), N(2), N(3)});
    Call("path_change_point", {N(id), N(1), N(7), N(8), N(9)});
    Call("path_delete_point", {N(id), N(2)});
    EXPECT_EQ(Number("path_get_number", {N(id)}), 2);
    EXPECT_EQ(Number("path_get_point_speed", {N(id), N(1)}), 9);
    // Moves the first point's x from 1 to 11.
    Call("path_shift", {N(id), N(10), N(0)});
    EXPECT_EQ(Number("path_get_point_x", {N(id), N(0)}), 11);
    // Adds the two points of "pth_line" behind the two already there.
    Call("path_append", {N(id), N(2)});
    EXPECT_EQ(Number("path_get_number", {N(id)}), 4);
    // The last point, (10, 0) from "pth_line", becomes the first, so its x is now 10.
    Call("path_reverse", {N(id)});
    EXPECT_EQ(Number("path_get_point_x", {N(id), N(0)}), 10);
    Call("path_clear_points", {N(id)});
    // An existing path without points has length 0, while a missing path gives -1.
    EXPECT_EQ(Number("path_get_length", {N(id)}), 0);

    EXPECT_EQ(Number("path_delete", {N(id)}), 1);
    EXPECT_EQ(Number("path_exists", {N(id)}), 0);
    EXPECT_EQ(Number("path_add"), 5); // ids are never reused
    EXPECT_EQ(Number("path_delete", {N(id)}), 0);
    EXPECT_TRUE(Reported("Trying to delete non-existing path."));
}

TEST_F(ResourceBuiltins, DuplicateAssignAndAppendReportMissingPaths) {
    const double copy = Number("path_duplicate", {N(0)});
    EXPECT_EQ(copy, 4);
    EXPECT_EQ(Number("path_get_length", {N(copy)}), 40);
    // A missing path gives -1, not the id of the first path.
    EXPECT_EQ(Number("path_duplicate", {N(1)}), -1);
    EXPECT_TRUE(Reported("Trying to duplicate non-existing path."));
    Error_SetLastText("");
    // Assigning a path to itself is refused with a report.
    Call("path_assign", {N(2), N(2)});
    EXPECT_TRUE(Reported("Error assigning a path."));
    Error_SetLastText("");
    Call("path_assign", {N(1), N(0)}); // an empty slot receives a path
    EXPECT_EQ(Number("path_get_number", {N(1)}), 4);
    EXPECT_EQ(Text("path_get_name", {N(1)}), "");
    // The destination and the source are checked separately, each with its own message. The failed
    // append from path 9 leaves path 0 with its four points.
    Call("path_append", {N(9), N(0)});
    EXPECT_TRUE(Reported("Appending to non-existing path."));
    Call("path_append", {N(0), N(9)});
    EXPECT_TRUE(Reported("Appending a non-existing path."));
    EXPECT_EQ(Number("path_get_number", {N(0)}), 4);
}

TEST_F(ResourceBuiltins, TimelinesAndTheirMoments) {
    EXPECT_EQ(Text("timeline_name", {N(0)}), "tl_empty");
    EXPECT_EQ(Number("timeline_max_moment", {N(0)}), 0);
    EXPECT_EQ(Number("timeline_max_moment", {N(3)}), -1);
    const double id = Number("timeline_add");
    EXPECT_EQ(Text("timeline_get_name", {N(id)}), "__newtimeline" + std::to_string(static_cast<int>(id)));
    // The moments are added out of order on purpose. The timeline keeps them sorted by time, so
    // index 0 is 10 and the largest is 30.
    for (int time : {30, 10, 20}) Call("timeline_moment_add_script", {N(id), N(time), N(0)});
    EXPECT_EQ(Number("timeline_size", {N(id)}), 3);
    EXPECT_EQ(Number("timeline_max_moment", {N(id)}), 30);
    // The pointer is used across the next edit and must not be used after timeline_delete below.
    const CTimeLine* timeline = TimeLine_Data(static_cast<int32_t>(id));
    EXPECT_EQ(timeline->GetMomentTime(0), 10);
    // A moment already exists at 20, so its event is replaced: the size stays 3 and the event at
    // index 1 now refers to script 1.
    Call("timeline_moment_add_script", {N(id), N(20), N(1)});
    EXPECT_EQ(Number("timeline_size", {N(id)}), 3);
    EXPECT_EQ(timeline->GetEvent(1).index, 1);
    // No moment lies at exactly 15, so nothing is removed; the nearest ones are left alone.
    Call("timeline_moment_clear", {N(id), N(15)});
    EXPECT_EQ(Number("timeline_size", {N(id)}), 3);
    Call("timeline_moment_clear", {N(id), N(20)});
    EXPECT_EQ(Number("timeline_size", {N(id)}), 2);
    // The deprecated call only prints its notice. No moment is added at 5, so the size stays 2.
    Call("timeline_moment_add", {N(id), N(5), N(0)});
    EXPECT_NE(game.console.debug.text.find("timeline_moment_add :: deprecated function\n"), std::string::npos);
    EXPECT_EQ(Number("timeline_size", {N(id)}), 2);
    Call("timeline_clear", {N(id)});
    EXPECT_EQ(Number("timeline_size", {N(id)}), 0);
    EXPECT_EQ(Number("timeline_delete", {N(id)}), 1);
    EXPECT_EQ(Number("timeline_exists", {N(id)}), 0);
    EXPECT_EQ(Number("timeline_delete", {N(id)}), 0);
    EXPECT_TRUE(Reported("Trying to delete non-existing timeline."));
    EXPECT_EQ(Number("timeline_size", {N(id)}), -1);
}

TEST_F(ResourceBuiltins, ScriptExecutePassesAtMostFifteenArguments) {
    // The first value is the script's id and is not passed on. Of the 19 arguments that follow,
    // the script receives 1 to 15, and both logged counts are 15.
    std::vector<RValue> args{N(0)};
    for (int i = 1; i < 20; ++i) args.push_back(N(i));
    EXPECT_EQ(Number("script_execute", std::move(args)), 120); // 1 + ... + 15
    EXPECT_EQ(g_scriptLog, (std::vector<std::string>{"args 15 argument_count 15"}));
    EXPECT_EQ(Text("script_execute", {N(1), N(4)}), "from the script");
    EXPECT_EQ(Number("script_execute", {N(7)}), 0);
    EXPECT_TRUE(Reported("Trying to execute non-existing script."));
    // Cleared because the next call, which has no script id at all, gives the same message, and
    // the check must not match the earlier one.
    Error_SetLastText("");
    EXPECT_EQ(Number("script_execute"), 0);
    EXPECT_TRUE(Reported("Trying to execute non-existing script."));
    EXPECT_EQ(Text("script_name", {N(1)}), "scr_text");
    EXPECT_EQ(Text("script_get_name", {N(5)}), "<undefined>");
    EXPECT_EQ(Number("script_exists", {N(1)}), 1);
    EXPECT_EQ(Text("script_get_text", {N(0)}), "");
    EXPECT_EQ(Text("script_get_text", {N(9)}), "");
}

TEST_F(ResourceBuiltins, AssetLookupsSearchInTheirOwnOrders) {
    // "shared" names object 1 and path 3: the index search takes objects before paths, the type
    // search objects first too; a path-only name is a path.
    EXPECT_EQ(Number("asset_get_index", {S("shared")}), 1);
    EXPECT_EQ(Number("asset_get_type", {S("shared")}), 0);
    EXPECT_EQ(Number("asset_get_index", {S("pth_line")}), 2);
    EXPECT_EQ(Number("asset_get_type", {S("pth_line")}), 5);
    EXPECT_EQ(Number("asset_get_type", {S("scr_text")}), 6);
    EXPECT_EQ(Number("asset_get_type", {S("tl_empty")}), 8);
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.constants.assetFinders[static_cast<int>(AssetKind::Shader)] = [](const char* name) {
            return std::strcmp(name, "sh_glow") == 0 ? 0 : -1;
        };
    });
    EXPECT_EQ(Number("asset_get_type", {S("sh_glow")}), 10);
    EXPECT_EQ(Number("asset_get_type", {S("nothing")}), -1);
    EXPECT_EQ(Number("asset_get_index", {S("nothing")}), -1);
    // The index lookup also finds constants and returns their value, 42 here. A constant is not an
    // asset, so the type lookup still gives -1.
    Code_Constant_AddReal("c_answer", 42);
    EXPECT_EQ(Number("asset_get_index", {S("c_answer")}), 42);
    EXPECT_EQ(Number("asset_get_type", {S("c_answer")}), -1);
}

TEST_F(ResourceBuiltins, TheLanguageTableIsRead) {
    // Fatal, as the checks below index into both languages.
    ASSERT_EQ(Language_Count(), 2);
    EXPECT_EQ(Language_EntryCount(), 2);
    EXPECT_EQ(Language_Current(), 0);
    EXPECT_STREQ(Language_EntryName(1), "bye");
    EXPECT_STREQ(Language_Name(1), "French");
    EXPECT_STREQ(Language_Region(0), "GB");
    // The first argument is the language and the second the entry. Language 2 is one past the end
    // and gives null.
    EXPECT_STREQ(Language_Text(1, 0), "Bonjour");
    EXPECT_EQ(Language_Text(2, 0), nullptr);
}

// ---- the readers' checks, through the loader ----------------------------------------------------

TEST(ResourceChunks, ALanguageTableWithoutEntriesIsEmpty) {
    // One language is written, yet the table ends up with none, and the current language is then
    // -1 rather than 0.
    object_test::TableGame game(
        [](gamefile::Writer& w) { w.Languages({.entries = {}, .languages = {{.name = "English", .region = "GB"}}}); });
    ASSERT_TRUE(game.loaded) << game.Error();
    EXPECT_EQ(Language_Count(), 0);
    EXPECT_EQ(Language_Current(), -1);
}

TEST(ResourceChunks, DamagedPathAndLanguageChunksFailTheLoadNamingThem) {
    {
        // The numbers are four-byte little-endian. The 12 bytes are used up by the header, so
        // nothing is left for the announced names and texts.
        object_test::TableGame game([](gamefile::Writer& w) {
            // Three languages of two entries announced, none written.
            std::vector<uint8_t> body = {1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0};
            w.Raw("LANG", body);
        });
        EXPECT_FALSE(game.loaded);
        EXPECT_NE(game.Error().find("LANG chunk: 3 languages of 2 entries do not fit in 12 bytes"), std::string::npos)
            << game.Error();
    }
    {
        object_test::TableGame game([](gamefile::Writer& w) {
            // One language and one entry with enough bytes behind the header to pass the size
            // check, so the load gets as far as the entry's name. Its offset is 0x7FFFFFFF, far
            // outside the image.
            std::vector<uint8_t> body = {1,    0,    0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF,
                                         0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0};
            w.Raw("LANG", body);
        });
        EXPECT_FALSE(game.loaded);
        EXPECT_NE(game.Error().find("LANG chunk: an entry name lies outside the image"), std::string::npos)
            << game.Error();
    }
    {
        object_test::TableGame game([](gamefile::Writer& w) {
            // The count needs far more than the single four-byte value that follows it.
            std::vector<uint8_t> body = {9, 0, 0, 0, 4, 0, 0, 0}; // nine paths announced
            w.Raw("PATH", body);
        });
        EXPECT_FALSE(game.loaded);
        EXPECT_NE(game.Error().find("PATH chunk: count 9 runs past the chunk"), std::string::npos) << game.Error();
        // A failed load leaves no paths in the global table.
        EXPECT_EQ(Path_Count(), 0);
    }
}

} // namespace
