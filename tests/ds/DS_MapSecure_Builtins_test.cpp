/*
 * Runs the secure map built-ins through files and buffers, with the files held in memory and the
 * machine id fixed. Saving turns a map into JSON and then into a secure text: a header computed
 * from the machine id, followed by base64 of the JSON and its closing NUL. Loading compares the
 * header with the one for the current machine and, if they match, builds a new map under its own
 * id. File hooks, machine id and buffer table are process-wide, so the fixture sets them up before
 * each test and undoes them afterwards.
 */
#include "ds/DS_MapSecure.h"

#include "core/Memory_Manager.h"
#include "core/Platform_MachineId.h"
#include "core/Support_Base64.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_Builtins_Fixture.h"
#include "ds/DS_Json.h"
#include "ds/Ds_Hooks.h"
#include "ds/Stream_FileAccess.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// Written file contents by name, shared by the file functions below and the tests. SetUp empties
// it, so no test sees the files of another.
std::map<std::string, std::string> g_files;

// The block is handed to the caller. One byte more than the size is allocated and left out of the
// reported size, so an empty file still gets a block and differs from a missing one, which gives
// null.
void* DSMapSecureBuiltinsCopyToBlock(const std::string& bytes, int* size) {
    *size = static_cast<int>(bytes.size());
    void* block = MemoryManager::Alloc(bytes.size() + 1, __FILE__, __LINE__, true);
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The first two functions look in g_files and the second two find nothing, so g_files is the only
// source of file contents.
const DsFileAccess kDSMapSecureBuiltinsFakeFiles = {
    [](const char* name) { return g_files.count(name) > 0; },
    [](const char* name, int* size) -> void* {
        auto found = g_files.find(name);
        if (found == g_files.end()) return nullptr;
        return DSMapSecureBuiltinsCopyToBlock(found->second, size);
    },
    [](const char*) { return false; },
    [](const char*, int*) -> void* { return nullptr; },
    [](const char* name, const void* bytes, int length) {
        // The length decides how much is kept, so a zero byte in the contents would not cut the
        // file short.
        g_files[name] = std::string(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    },
};

constexpr const char kMachine[] = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

class SecureMapTest : public DsBuiltinsTest {
protected:
    void SetUp() override {
        DsBuiltinsTest::SetUp();
        g_files.clear();
        // The current hooks are read, changed in one field and set again, so whatever the base
        // fixture installed stays in place.
        DsHooks ds = Ds_Hooks();
        ds.files = &kDSMapSecureBuiltinsFakeFiles;
        Ds_SetHooks(ds);
        Platform_SetMachineIdOverride(kMachine);
        Buffer_FreeTable();
    }
    // Undoes SetUp in reverse order, with the base fixture last because its hooks were in place
    // first.
    void TearDown() override {
        Buffer_FreeTable();
        Platform_SetMachineIdOverride(nullptr);
        DsHooks ds = Ds_Hooks();
        ds.files = nullptr;
        Ds_SetHooks(ds);
        DsBuiltinsTest::TearDown();
    }

    // A failed expectation does not stop the test, so null can still be returned and the caller
    // has to check it.
    static TRoutine Secure(const char* name) {
        const TRoutine routine = FindInList(DsMapSecure_Builtins(), name);
        EXPECT_NE(routine, nullptr) << "no built-in " << name;
        return routine;
    }
    // Calls the routine and frees the arguments afterwards, so callers can pass freshly made
    // texts. The result starts at 99, which none of the tests expect, so a built-in that writes no
    // answer is noticed.
    double CallSecure(const char* name, std::vector<RValue> args) {
        RValue result = make_real(99);
        if (TRoutine routine = Secure(name))
            routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
        for (RValue& arg : args) RValue_Free(arg);
        EXPECT_EQ(result.kind, VALUE_REAL);
        const double number = result.real;
        RValue_Free(result);
        return number;
    }

    // A map {"name": "ship", "score": 12.5, "items": [1, "two"]}.
    int32_t SampleMap() {
        auto* map = new CDS_Map();
        map->AddNamedValue("name", 0, "ship");
        map->AddNamedValue("score", 12.5, nullptr);
        auto* list = new CDS_List();
        RValue one = Num(1), two = Str("two");
        list->Add(one);
        list->Add(two);
        RValue_Free(two);
        RValue key = Str("items");
        // The list has to be in its table first, because the map stores only its id. The mark is
        // what makes the JSON show a nested array instead of a number.
        RValue value = Num(DS_ListTable().Add(list));
        value.kind |= KIND_MARK_DS_LIST;
        map->Add(key, value);
        RValue_Free(key);
        return DS_MapTable().Add(map);
    }
    std::string Json(int32_t id) {
        std::string text;
        EXPECT_TRUE(JSON_MapToText(id, &text));
        return text;
    }
    // The JSON text stored after the header of a secure text.
    static std::string Payload(const std::string& secure) {
        const std::string base64 = secure.substr(DS_SECURE_HEADER_LENGTH);
        // Decoded base64 is shorter than its text, so a buffer of the same length is large enough.
        // It is then cut to the count that was decoded.
        std::string decoded(base64.size(), '\0');
        const int count = Base64_Decode(base64.c_str(), static_cast<int>(decoded.size()), decoded.data(), false);
        decoded.resize(static_cast<size_t>(count));
        return decoded;
    }
};

TEST_F(SecureMapTest, FileRoundTripGivesANewMapAndLeavesTheSourceAlone) {
    const int32_t map = SampleMap();
    const std::string before = Json(map);
    EXPECT_EQ(CallSecure("ds_map_secure_save", {Num(map), Str("saves/data.sav")}), 0.0);
    ASSERT_EQ(g_files.count("saves/data.sav"), 1u);
    const std::string& file = g_files["saves/data.sav"];
    EXPECT_EQ(file.substr(0, DS_SECURE_HEADER_LENGTH), DS_SecureHeaderFor(kMachine));
    // The closing NUL of the JSON is part of the encoded content, while the file itself ends with
    // base64 text and has no NUL.
    EXPECT_EQ(Payload(file), before + '\0');
    EXPECT_NE(file.back(), '\0');

    const double loaded = CallSecure("ds_map_secure_load", {Str("saves/data.sav")});
    ASSERT_GE(loaded, 0.0);
    // The source map still exists, so the loaded one must have a different id.
    EXPECT_NE(loaded, static_cast<double>(map));
    EXPECT_EQ(Json(static_cast<int32_t>(loaded)), before);
    EXPECT_EQ(Json(map), before);
    EXPECT_TRUE(NoReports());
}

TEST_F(SecureMapTest, ReadingRefusesOtherMachinesAndChangedHeaders) {
    const int32_t map = SampleMap();
    CallSecure("ds_map_secure_save", {Num(map), Str("a.sav")});
    const std::string original = g_files["a.sav"];

    Platform_SetMachineIdOverride("some-other-machine");
    EXPECT_EQ(CallSecure("ds_map_secure_load", {Str("a.sav")}), -1.0);
    Platform_SetMachineIdOverride(kMachine);

    // These are the first digit of the 80-digit header, one in the middle and the last one, so a
    // comparison that stopped early would be caught.
    for (size_t at : {size_t{0}, size_t{31}, size_t{79}}) {
        g_files["a.sav"] = original;
        // The replacement is another valid hexadecimal digit that is certain to differ from the
        // original one.
        g_files["a.sav"][at] = original[at] == 'f' ? 'e' : 'f';
        EXPECT_EQ(CallSecure("ds_map_secure_load", {Str("a.sav")}), -1.0) << at;
    }
    g_files["empty.sav"] = "";
    // A header with nothing after it passes the header check but gives an empty text, and no map
    // can be made from that.
    g_files["header.sav"] = original.substr(0, DS_SECURE_HEADER_LENGTH);
    g_files["short.sav"] = original.substr(0, 40);
    for (const char* name : {"missing.sav", "empty.sav", "header.sav", "short.sav"})
        EXPECT_EQ(CallSecure("ds_map_secure_load", {Str(name)}), -1.0) << name;
    EXPECT_EQ(DS_MapTable().Used(), 1); // nothing made by the failed loads
    EXPECT_TRUE(NoReports());
}

TEST_F(SecureMapTest, AMissingMapIsSavedAsAnEmptyObject) {
    // No map has id 4, yet the save succeeds and answers 0, writing an object without entries.
    EXPECT_EQ(CallSecure("ds_map_secure_save", {Num(4), Str("none.sav")}), 0.0);
    EXPECT_EQ(Payload(g_files["none.sav"]), std::string("{ }") + '\0');
    const double loaded = CallSecure("ds_map_secure_load", {Str("none.sav")});
    // The save created no map for the missing id, so the loaded one gets the first id, 0.
    ASSERT_EQ(loaded, 0.0);
    EXPECT_EQ(DS_MapTable().Get(0)->Size(), 0);
    // A file that cannot be written answers -1.
    DsHooks ds = Ds_Hooks();
    // Without file functions nothing can be written, and the save answers -1 even though map 0
    // exists.
    ds.files = nullptr;
    Ds_SetHooks(ds);
    EXPECT_EQ(CallSecure("ds_map_secure_save", {Num(0), Str("x.sav")}), -1.0);
    EXPECT_TRUE(NoReports());
}

TEST_F(SecureMapTest, ContentAfterAMatchingHeaderIsNotChecked) {
    const std::string header = DS_SecureHeaderFor(kMachine);
    // base64 of "{ }" with no NUL, then a character outside the alphabet ends decoding
    g_files["plain.sav"] = header + "eyB9*garbage";
    // The four characters before the asterisk decode to the three characters of the empty object,
    // so a map loads without a closing NUL.
    EXPECT_EQ(CallSecure("ds_map_secure_load", {Str("plain.sav")}), 0.0);
    g_files["array.sav"] = header + "WyAxIF0="; // "[ 1 ]": not an object
    // The header matches here, so the -1 comes from the parsed content: the outermost value has to
    // be an object.
    EXPECT_EQ(CallSecure("ds_map_secure_load", {Str("array.sav")}), -1.0);
}

TEST_F(SecureMapTest, BufferRoundTrip) {
    const int32_t map = SampleMap();
    const int buffer = Buffer_Create(1, eBuffer_Grow, 1);
    ASSERT_GE(buffer, 0);
    EXPECT_EQ(CallSecure("ds_map_secure_save_buffer", {Num(map), Num(buffer)}), 0.0);
    IBuffer* bytes = Buffer_Get(buffer);
    // Encoding the same JSON on the same machine gives the same text, so the expected bytes can be
    // computed again here.
    const std::string expected = DS_SecureEncode(Json(map));
    EXPECT_EQ(bytes->GetPosition(), static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->GetData()), expected.size()), expected);

    // Saving leaves the position behind the written text, and loading starts at the current
    // position, so the buffer has to be rewound first.
    bytes->Seek(0, 0);
    const double loaded = CallSecure("ds_map_secure_load_buffer", {Num(buffer)});
    ASSERT_GE(loaded, 0.0);
    EXPECT_EQ(Json(static_cast<int32_t>(loaded)), Json(map));
    // Loading reads on to the end of the buffer, not just to the end of the text it needs.
    EXPECT_EQ(bytes->GetPosition(), bytes->GetSize());
    EXPECT_TRUE(NoReports());
}

TEST_F(SecureMapTest, BufferReadStartsAtThePositionAndStopsAtAForeignHeader) {
    const int32_t map = SampleMap();
    const int buffer = Buffer_Create(1, eBuffer_Grow, 1);
    IBuffer* bytes = Buffer_Get(buffer);
    // Six bytes in front show that saving writes at the current position and that loading finds
    // the header there, not at the start of the buffer.
    bytes->WriteBytes("prefix", 1, 6);
    CallSecure("ds_map_secure_save_buffer", {Num(map), Num(buffer)});
    bytes->Seek(0, 6);
    EXPECT_GE(CallSecure("ds_map_secure_load_buffer", {Num(buffer)}), 0.0);

    Platform_SetMachineIdOverride("elsewhere");
    bytes->Seek(0, 6);
    EXPECT_EQ(CallSecure("ds_map_secure_load_buffer", {Num(buffer)}), -1.0);
    // The position stops at 6 + 80 = 86: the header is read and compared first, and the content is
    // not read when it does not match.
    EXPECT_EQ(bytes->GetPosition(), 6 + static_cast<int>(DS_SECURE_HEADER_LENGTH)); // the header was read
}

TEST_F(SecureMapTest, BadBuffersAndMissingArguments) {
    EXPECT_EQ(CallSecure("ds_map_secure_save_buffer", {Num(0), Num(3)}), -1.0);
    EXPECT_EQ(Reported("Illegal Buffer Index"), 1);
    // Loading answers -1 for a bad buffer without a report, whereas saving does report it. The
    // count below therefore stays at 1.
    EXPECT_EQ(CallSecure("ds_map_secure_load_buffer", {Num(3)}), -1.0);
    EXPECT_EQ(CallSecure("ds_map_secure_load_buffer", {Num(-1)}), -1.0);
    EXPECT_EQ(Reported("Illegal Buffer Index"), 1);

    // With too few arguments the save forms answer 0 and the load forms -1, and no file is
    // written.
    EXPECT_EQ(CallSecure("ds_map_secure_save", {Num(0)}), 0.0);
    EXPECT_EQ(CallSecure("ds_map_secure_load", {}), -1.0);
    EXPECT_EQ(CallSecure("ds_map_secure_save_buffer", {Num(0)}), 0.0);
    EXPECT_EQ(CallSecure("ds_map_secure_load_buffer", {}), -1.0);
    EXPECT_TRUE(g_files.empty());
}

} // namespace
