// Binding and calling exports of the test library: what a definition refuses, how values become
// arguments and results, the decorated look-up, external_free, "-ext", where a library is loaded
// from, and the host functions of "RegisterCallbacks" called from a thread of the library.
#include "External_TestFolders.h"

#include "core/Value_TestSupport.h"
#include "ds/Async_Requests.h"
#include "ds/Buffer_Async.h"
#include "ds/DS_Map.h"
#include "support/Console_Capture.h"

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Definition {
    const char* exportName;
    std::vector<bool> strings; // one flag per argument
    bool resultIsString = false;
};

class ExternalCalls : public ExternalFolders {
protected:
    void SetUp() override {
        ExternalFolders::SetUp();
        InstallInGame();
    }

    int32_t Define(const Definition& d, const char* library = kTestLibrary) {
        bool flags[EXTERNAL_MAX_ARGUMENTS + 4] = {};
        for (size_t i = 0; i < d.strings.size() && i < std::size(flags); ++i) flags[i] = d.strings[i];
        return DLL_Define(library, d.exportName, 0, static_cast<int32_t>(d.strings.size()), flags, d.resultIsString);
    }

    // Calls with the values (released afterwards); the result is the caller's.
    RValue Call(int32_t index, std::vector<RValue> args) {
        RValue result = make_undefined();
        External_Call(index, static_cast<int32_t>(args.size()), args.data(), result);
        for (RValue& arg : args) RValue_Free(arg);
        return result;
    }
    double Number(int32_t index, std::vector<RValue> args) {
        ScopedValue result(Call(index, std::move(args)));
        EXPECT_EQ(result.v.kind, VALUE_REAL);
        return result.v.real;
    }
    std::string Text(int32_t index, std::vector<RValue> args) {
        ScopedValue result(Call(index, std::move(args)));
        EXPECT_EQ(result.v.kind, VALUE_STRING);
        const char* text = RValue_GetText(result.v);
        return text != nullptr ? text : "<no text>";
    }
};

const std::vector<bool> kNumbers4(4, false);

TEST_F(ExternalCalls, DefinitionsThatCannotBeBoundGiveMinusOneWithTheirLine) {
    struct Case {
        Definition definition;
        const char* library;
        const char* line; // "" for no line
    } cases[] = {
        {{"Sum16", std::vector<bool>(17, false)},
         kTestLibrary,
         "ERROR :: DLL_Define :: function Sum16 has too many parameters (limit 16) - has 17\n"},
        {{"Five", {false, false, true, false, false}},
         kTestLibrary,
         "ERROR :: DLL_Define :: function Five has more than 4 parameters and they are not all numbers\n"},
        {{"NoSuchExport", kNumbers4}, kTestLibrary, ""},
        {{"Add4", kNumbers4}, "libno_such_library.so", "LoadLibraryA failed with error code"},
    };
    for (const Case& c : cases) {
        ConsoleCapture console;
        EXPECT_EQ(Define(c.definition, c.library), -1) << c.definition.exportName;
        const std::string lines = console.debug.text + console.error.text;
        if (c.line[0] == '\0')
            EXPECT_EQ(lines, "") << c.definition.exportName;
        else
            EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
    }
    EXPECT_EQ(External_Count(), 0);
    // Sixteen numbers and four texts are the limits that still bind.
    EXPECT_GE(Define({"Sum16", std::vector<bool>(16, false)}), 0);
    EXPECT_GE(Define({"Mixed", {true, false, true, false}}), 0);
}

TEST_F(ExternalCalls, NumbersAndTextsReachTheExportInOrderAndResultsComeBack) {
    const int32_t zero = Define({"Zero", {}});
    const int32_t add4 = Define({"Add4", kNumbers4});
    const int32_t five = Define({"Five", std::vector<bool>(5, false)});
    const int32_t sum16 = Define({"Sum16", std::vector<bool>(16, false)});
    const int32_t length = Define({"Length", {true}});
    const int32_t mixed = Define({"Mixed", {true, false, true, false}});
    const int32_t join = Define({"Join", {true, true}, true});
    const int32_t nullText = Define({"NullText", {}, true});

    EXPECT_EQ(Number(zero, {}), 42);
    EXPECT_EQ(Number(add4, {make_real(1), make_real(2), make_real(3), make_real(4.5)}), 10.5);
    EXPECT_EQ(Number(five, {make_real(1), make_real(2), make_real(3), make_real(4), make_real(5)}), 54321);
    std::vector<RValue> sixteen;
    double expected = 0;
    for (int i = 0; i < 16; ++i) {
        sixteen.push_back(make_real(i + 0.5));
        expected += (i + 0.5) * (i + 1);
    }
    EXPECT_EQ(Number(sum16, sixteen), expected);
    EXPECT_EQ(Number(length, {make_string("h\xC3\xA9llo")}), 6); // UTF-8 bytes
    EXPECT_EQ(Number(mixed, {make_string("abc"), make_real(2), make_string("xy"), make_real(0.25)}), 20203.25);
    EXPECT_EQ(Text(join, {make_string("left"), make_string("right")}), "left+right");
    // A null text from the library is the empty string.
    EXPECT_EQ(Text(nullText, {}), "");
}

TEST_F(ExternalCalls, ArgumentValuesConvertByTheKindTheExportTakes) {
    const int32_t add4 = Define({"Add4", kNumbers4});
    const int32_t length = Define({"Length", {true}});
    const int32_t address = Define({"AddressLow", {true}});

    // A text given for a number is read as a number; integers and bools count; other kinds give 0.
    EXPECT_EQ(Number(add4, {make_string("12"), make_int32(3), make_int64(5), make_bool(true)}), 21);
    EXPECT_EQ(Number(add4, {make_undefined(), make_array(), make_ptr(nullptr), make_real(1)}), 1);
    // A number given for a text passes a null pointer; a pointer value passes its pointer.
    EXPECT_EQ(Number(length, {make_real(5)}), -1);
    static char marker[4] = "abc";
    EXPECT_EQ(Number(address, {make_ptr(marker)}),
              static_cast<double>(reinterpret_cast<uintptr_t>(marker) & 0xFFFFFFu));
    // A pointer value carrying a container mark in its kind word is not a plain pointer.
    RValue marked = make_ptr(marker);
    marked.kind |= KIND_MARK_DS_MAP;
    EXPECT_EQ(Number(address, {marked}), 0);
}

TEST_F(ExternalCalls, CallsThatCannotBeMadeGiveTheNumberZero) {
    const int32_t add4 = Define({"Add4", kNumbers4});
    const int32_t join = Define({"Join", {true, true}, true});
    // Wrong counts, unknown indices, a string-result function with the wrong count.
    EXPECT_EQ(Number(add4, {make_real(1), make_real(2), make_real(3)}), 0);
    EXPECT_EQ(Number(add4, {make_real(1), make_real(2), make_real(3), make_real(4), make_real(5)}), 0);
    EXPECT_EQ(Number(-1, {}), 0);
    EXPECT_EQ(Number(External_Count(), {}), 0);
    EXPECT_EQ(Number(join, {make_string("a")}), 0);
    // The result given is released and replaced.
    RValue result = make_string("old");
    RValue args[4] = {make_real(1), make_real(1), make_real(1), make_real(1)};
    External_Call(add4, 4, args, result);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.real, 4);
}

TEST_F(ExternalCalls, WithCallsTurnedOffEveryCallReturnsZeroButDefinitionsWork) {
    External_SetCallsDisabled(true);
    const int32_t add4 = Define({"Add4", kNumbers4});
    const int32_t join = Define({"Join", {true, true}, true});
    const int32_t log = Define({"CallLog", {}, true});
    ASSERT_GE(add4, 0);
    EXPECT_EQ(Number(add4, {make_real(1), make_real(2), make_real(3), make_real(4)}), 0);
    EXPECT_EQ(Number(join, {make_string("a"), make_string("b")}), 0); // a number, not a string
    EXPECT_EQ(Number(log, {}), 0);
    External_SetCallsDisabled(false);
    EXPECT_EQ(Number(add4, {make_real(1), make_real(2), make_real(3), make_real(4)}), 10);
}

TEST_F(ExternalCalls, AnExportFoundOnlyUnderItsDecoratedNameIsAStdcallEntry) {
    const int32_t sub = Define({"Sub2", {false, false}});
    const int32_t add = Define({"Add4", kNumbers4});
    ASSERT_GE(sub, 0);
    ExternalEntryInfo info;
    ASSERT_TRUE(External_GetInfo(sub, &info));
    EXPECT_TRUE(info.stdcall);
    EXPECT_EQ(info.exportName, "Sub2");
    ASSERT_TRUE(External_GetInfo(add, &info));
    EXPECT_FALSE(info.stdcall);
    // Both conventions call alike here.
    EXPECT_EQ(Number(sub, {make_real(5), make_real(2)}), 3);
    // Under both names the plain one is looked up first.
    const int32_t both = Define({"Both", {false, false}});
    ASSERT_TRUE(External_GetInfo(both, &info));
    EXPECT_FALSE(info.stdcall);
    EXPECT_EQ(Number(both, {make_real(5), make_real(2)}), 7);
    // The decoration counts 8 bytes per number: one more argument changes the name.
    EXPECT_EQ(Define({"Sub2", {false, false, false}}), -1);
}

TEST_F(ExternalCalls, FreeingALibraryUnbindsEveryFunctionOfItUntilItIsDefinedAgain) {
    const int32_t add4 = Define({"Add4", kNumbers4});
    const int32_t zero = Define({"Zero", {}});
    ExternalEntryInfo first, second;
    ASSERT_TRUE(External_GetInfo(add4, &first));
    ASSERT_TRUE(External_GetInfo(zero, &second));
    EXPECT_EQ(first.libraryPath, second.libraryPath);

    Extension_FreeLibrary(kTestLibrary);
    ASSERT_TRUE(External_GetInfo(add4, &first));
    ASSERT_TRUE(External_GetInfo(zero, &second));
    EXPECT_FALSE(first.loaded);
    EXPECT_FALSE(second.loaded);
    EXPECT_EQ(Number(add4, {make_real(1), make_real(2), make_real(3), make_real(4)}), 0);
    EXPECT_EQ(Number(zero, {}), 0);
    // A second free of the same library does nothing more.
    Extension_FreeLibrary(kTestLibrary);

    const int32_t again = Define({"Add4", kNumbers4});
    EXPECT_GT(again, zero);
    EXPECT_EQ(Number(again, {make_real(1), make_real(2), make_real(3), make_real(4)}), 10);
    EXPECT_EQ(Number(add4, {make_real(1), make_real(2), make_real(3), make_real(4)}), 0);
}

TEST_F(ExternalCalls, ALibraryInTheSaveAreaHidesTheGameFoldersOne) {
    const int32_t fromGame = Define({"Zero", {}});
    InstallInSave();
    const int32_t fromSave = Define({"Zero", {}});
    ExternalEntryInfo game, save;
    ASSERT_TRUE(External_GetInfo(fromGame, &game));
    ASSERT_TRUE(External_GetInfo(fromSave, &save));
    EXPECT_EQ(game.libraryPath, GameFolder() + "/" + kTestLibrary);
    EXPECT_EQ(save.libraryPath, SaveFolder() + "/" + kTestLibrary);
    EXPECT_EQ(Number(fromSave, {}), 42);
    // A name found in neither area is given to the system's search as it is.
    EXPECT_EQ(External_MapLibraryName("libm.so.6"), "libm.so.6");
}

// ---- host functions ------------------------------------------------------------------------

struct PostedEvent {
    int32_t sub;
    double made, index;
    std::string from;
};
std::vector<PostedEvent> g_events;

double MapNumber(CDS_Map* map, const char* key) {
    ScopedValue name(make_string(key));
    const CDS_MapEntry* entry = map != nullptr ? map->Find(name.v) : nullptr;
    return entry != nullptr && entry->value.kind == VALUE_REAL ? entry->value.real : NAN;
}
std::string MapText(CDS_Map* map, const char* key) {
    ScopedValue name(make_string(key));
    const CDS_MapEntry* entry = map != nullptr ? map->Find(name.v) : nullptr;
    const char* text = entry != nullptr ? RValue_GetText(entry->value) : nullptr;
    return text != nullptr ? text : "<none>";
}

void CollectEvent(int32_t sub, int32_t mapId) {
    CDS_Map* map = DS_MapFromIndex(mapId);
    g_events.push_back({sub, MapNumber(map, "made"), MapNumber(map, "index"), MapText(map, "from")});
}

class ExternalHost : public ExternalCalls {
protected:
    void SetUp() override {
        ExternalCalls::SetUp();
        DS_InstallAsyncMapService();
        Async_ResetRequests();
        g_events.clear();
        // The library keeps the host functions it is handed here.
        ASSERT_GE(Define({"RegisterCallbacks", {true, true, true, true}}), 0);
        start_ = Define({"StartPosting", {false, false}});
        join_ = Define({"JoinPosting", {}});
    }
    void TearDown() override {
        Number(join_, {});
        Async_ResetRequests();
        ExternalCalls::TearDown();
    }
    int32_t start_ = -1, join_ = -1;
};

TEST_F(ExternalHost, EventsPostedFromALibraryThreadArriveInTheAsynchronousStageWithTheirMaps) {
    ASSERT_EQ(Number(start_, {make_real(100), make_real(3)}), 1);
    ASSERT_EQ(Number(join_, {}), 1);
    EXPECT_EQ(Async_ProcessRequests(CollectEvent), 3);
    ASSERT_EQ(g_events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_events[i].sub, 70);
        EXPECT_EQ(g_events[i].made, 100 + i);
        EXPECT_EQ(g_events[i].index, i);
        EXPECT_EQ(g_events[i].from, "library thread");
    }
    // The maps went with their events.
    EXPECT_EQ(Async_ProcessRequests(CollectEvent), 0);
}

TEST_F(ExternalHost, ALibraryThreadPostsWhileTheMainThreadWorksOnMapsAndWalksTheRequests) {
    constexpr int kEvents = 300;
    ASSERT_EQ(Number(start_, {make_real(0), make_real(kEvents)}), 1);
    // The main thread keeps using the map table and the request list while the thread posts.
    for (int round = 0; g_events.size() < static_cast<size_t>(kEvents) && round < 100000; ++round) {
        const int32_t own = DS_MapCreate();
        DS_MapAddReal(own, "round", round);
        DS_MapDestroy(own);
        Async_ProcessRequests(CollectEvent);
        if (round == 50) Number(join_, {}); // the rest arrive after the thread has ended
    }
    Number(join_, {});
    Async_ProcessRequests(CollectEvent);
    ASSERT_EQ(g_events.size(), static_cast<size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i) {
        EXPECT_EQ(g_events[i].made, i) << i;
        EXPECT_EQ(g_events[i].index, i) << i;
    }
}

} // namespace
