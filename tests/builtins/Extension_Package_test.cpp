// Extension packages from a writer-built "EXTN" chunk: what the reader keeps and refuses, the
// binding of every function to the test library, look-up and calls by id, and the init and final
// functions in package and file order.
#include "platform/External_TestFolders.h"

#include "builtins/Extension_Package.h"
#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "core/Value_TestSupport.h"
#include "support/Object_TestSupport.h"

#include <string>
#include <vector>

namespace {

using gamefile::ExtensionFileDef;
using gamefile::ExtensionFunctionDef;
using gamefile::ExtensionPackageDef;

// `name` is what scripts look up and `external` is the library's export. The number of types is
// also the argument count. The tests use 2 where numbers are passed or returned and 1 where texts
// are: Add4 takes four 2s, Join takes two 1s and gives a 1.
ExtensionFunctionDef Fn(const char* name, int32_t id, const char* external, std::vector<int32_t> types = {},
                        int32_t result = 2) {
    return {.name = name, .id = id, .result_type = result, .external_name = external, .argument_types = types};
}

// The test library as one file of a package, with its log functions.
ExtensionFileDef LibraryFile(std::vector<ExtensionFunctionDef> functions, const char* init = "",
                             const char* final = "") {
    // Every library file gets the two log functions under the fixed ids 900 and 901, so a test can
    // read and clear the log whatever else it defines. A test's own functions must keep clear of
    // these ids. The vector is taken by value, so the caller's list does not grow.
    functions.push_back(Fn("call_log", 900, "CallLog", {}, 1));
    functions.push_back(Fn("clear_log", 901, "ClearLog"));
    return {.file_name = kTestLibrary, .final_function = final, .init_function = init, .functions = functions};
}

// `section` receives the number the writer gives the chunk. The damage test needs it to work out
// where the chunk starts, and it has to repeat the same writer calls in the same order to get the
// same layout.
std::vector<uint8_t> GameWith(const std::vector<ExtensionPackageDef>& packages, int* section = nullptr) {
    gamefile::Writer writer;
    writer.Header({.version = 16});
    const int extensions = writer.Extensions(packages);
    if (section != nullptr) *section = extensions;
    std::vector<uint8_t> image = writer.Build();
    return image;
}

class Extensions : public ExternalFolders {
protected:
    void SetUp() override {
        ExternalFolders::SetUp();
        InstallInGame();
    }
    void TearDown() override {
        // The packages go first, while the game folder that their library was loaded from is still
        // there.
        Extension_FreeAll();
        ExternalFolders::TearDown();
    }

    // Loads the game (both passes) and prepares its packages against the game folder.
    void LoadAndPrepare(const std::vector<ExtensionPackageDef>& packages) {
        // An ASSERT in here returns from this helper only, and the test that called it carries on.
        // `game_` is a member so that the loaded game outlives the call.
        game_ = std::make_unique<LoadedGame>(GameWith(packages));
        ASSERT_TRUE(game_->Load()) << game_->data.error;
        ASSERT_TRUE(Extension_Prepare(GameFolder() + "/"));
    }
    // The arguments remain the caller's after the call and are freed here. A result that is not a
    // number becomes -999, a value no test expects, so it cannot pass for a real answer.
    double CallNumber(int32_t id, std::vector<RValue> args = {}) {
        ScopedValue result(make_undefined());
        EXPECT_TRUE(Extension_CallFunction(id, static_cast<int32_t>(args.size()), args.data(), result.v));
        for (RValue& arg : args) RValue_Free(arg);
        return result.v.kind == VALUE_REAL ? result.v.real : -999;
    }
    std::string Log() {
        ScopedValue result(make_undefined());
        EXPECT_TRUE(Extension_CallFunction(900, 0, nullptr, result.v));
        const char* text = RValue_GetText(result.v);
        return text != nullptr ? text : "<none>";
    }

    ConsoleCapture console;
    std::unique_ptr<LoadedGame> game_;
};

TEST_F(Extensions, TheReaderKeepsEveryRecordAndOnlyTheFirstSixteenArgumentTypes) {
    // Marks the first and the last kept place with 1 among 2s, so a shifted or shortened copy of
    // the types shows up at index 0, 1 or 15.
    std::vector<int32_t> twenty(20, 2);
    twenty[0] = 1;
    twenty[15] = 1;
    twenty[16] = 1; // beyond the sixteen kept
    ExtensionPackageDef first{.name = "pkg", .text2 = "two", .text3 = "three"};
    first.files = {{.file_name = "a.so",
                    .final_function = "fin",
                    .init_function = "ini",
                    .kind = 4,
                    .functions = {Fn("wide", 7, "Wide", twenty, 1)}},
                   {.present = false}};
    game_ = std::make_unique<LoadedGame>(GameWith({first, {.present = false}}));
    // Only loaded, not prepared: the test is about the records, so no library named a.so has to
    // exist.
    ASSERT_TRUE(game_->Load()) << game_->data.error;

    const auto& packages = Extension_Packages();
    ASSERT_EQ(packages.size(), 2u);
    // An absent package keeps its place as a null entry, so indexes still match the file and code
    // walking the list must expect nulls. An absent file inside a package becomes an empty object
    // instead.
    EXPECT_EQ(packages[1], nullptr);
    ASSERT_NE(packages[0], nullptr);
    EXPECT_EQ(packages[0]->name, "pkg");
    EXPECT_EQ(packages[0]->text2, "two");
    EXPECT_EQ(packages[0]->text3, "three");
    ASSERT_EQ(packages[0]->files.size(), 2u);
    const CExtensionFile& file = *packages[0]->files[0];
    EXPECT_EQ(file.fileName, "a.so");
    EXPECT_EQ(file.initFunction, "ini");
    EXPECT_EQ(file.finalFunction, "fin");
    EXPECT_EQ(file.kind, 4);
    // An absent file record leaves an empty file.
    EXPECT_TRUE(packages[0]->files[1]->fileName.empty());
    EXPECT_TRUE(packages[0]->files[1]->functions.empty());
    ASSERT_EQ(file.functions.size(), 1u);
    const CExtensionFunction& wide = *file.functions[0];
    EXPECT_EQ(wide.name, "wide");
    EXPECT_EQ(wide.externalName, "Wide");
    EXPECT_EQ(wide.id, 7);
    EXPECT_EQ(wide.kind, 11);
    EXPECT_EQ(wide.resultType, 1);
    // The count stays at the 20 of the record although only sixteen types are stored, so it must
    // not be used as a bound for argTypes.
    EXPECT_EQ(wide.argCount, 20);
    EXPECT_EQ(wide.argTypes[0], 1);
    EXPECT_EQ(wide.argTypes[15], 1);
    EXPECT_EQ(wide.argTypes[1], 2);
    EXPECT_EQ(packages[0]->FindFunction("wide"), &wide);
    EXPECT_EQ(packages[0]->FindFunction("Wide"), nullptr); // the script name, not the export
}

// Each case overwrites one 32-bit word of a good image, and the load has to fail with a message
// that names both the chunk and the damage.
TEST_F(Extensions, DamagedChunksFailTheLoadWithAMessageNamingTheChunk) {
    ExtensionPackageDef package{.name = "pkg"};
    package.files = {LibraryFile({Fn("add4", 3, "Add4", {2, 2, 2, 2})})};
    int section = -1;
    const std::vector<uint8_t> good = GameWith({package}, &section);
    gamefile::Writer layout; // the same layout again, for the offsets
    layout.Header({.version = 16});
    layout.Extensions({package});
    layout.Build();
    const uint32_t body = layout.BodyOffset(section);
    // Follows the offsets stored in the image. The chunk body starts with the package count, and
    // the first package's offset is at +4; a package has its file count at +12 and its first file
    // at +16; a file has its first function at +20; a function has its id at +4.
    const uint32_t packageAt = ImageU32(good, body + 4);
    const uint32_t fileAt = ImageU32(good, packageAt + 16);
    const uint32_t functionAt = ImageU32(good, fileAt + 20);

    // The messages show the same words in decimal: 0x10000000 is 268435456, 0xFFFFFFF0 is
    // 4294967280 and 0x3FFFFFFF is 1073741823. The id 0xFFFFFFFF is read as signed and reported as
    // -1.
    struct Mutation {
        const char* what;
        uint32_t at, value;
        const char* message;
    } mutations[] = {
        {"package count", body, 0x10000000, "EXTN chunk: count 268435456 runs past the chunk"},
        {"package offset", body + 4, 0xFFFFFFF0, "EXTN chunk: record 0 at 4294967280 lies outside the chunk"},
        {"package name", packageAt, 0xFFFFFFF0, "package name names a text outside"},
        {"file count", packageAt + 12, 0x3FFFFFFF, "package 0: file list: count 1073741823 runs past the chunk"},
        {"function slot", fileAt + 20, 0, "function list holds an empty slot"},
        {"function id", functionAt + 4, 70000, "outside 0..65535"},
        {"negative id", functionAt + 4, 0xFFFFFFFF, "has the id -1"},
    };
    for (const Mutation& m : mutations) {
        // A fresh copy each time, so the damage of one case does not carry over to the next.
        std::vector<uint8_t> image = good;
        SetImageU32(image, m.at, m.value);
        LoadedGame game(image);
        EXPECT_FALSE(game.Load()) << m.what;
        EXPECT_NE(game.data.error.find("EXTN"), std::string::npos) << m.what << ": " << game.data.error;
        EXPECT_NE(game.data.error.find(m.message), std::string::npos) << m.what << ": " << game.data.error;
        // A failed load must not leave a half-read list of packages behind.
        EXPECT_TRUE(Extension_Packages().empty()) << m.what;
    }
    // The untouched image loads, which shows that the failures above come from the changed words
    // and that they do not spoil a later load.
    LoadedGame intact(good);
    EXPECT_TRUE(intact.Load()) << intact.data.error;
}

TEST_F(Extensions, FunctionsAreBoundFoundByNameInPackageOrderAndCalledById) {
    ExtensionPackageDef first{.name = "first"};
    first.files = {LibraryFile(
        {Fn("add4", 3, "Add4", {2, 2, 2, 2}), Fn("join", 1, "Join", {1, 1}, 1), Fn("missing", 0, "NoSuchExport")})};
    // A package with this name is dropped: its place in the list becomes null, its function is not
    // found by name and its id 5 cannot be called.
    ExtensionPackageDef skipped{.name = "RuvoWorks"};
    skipped.files = {LibraryFile({Fn("ruvo_zero", 5, "Zero")}, "InitA")};
    ExtensionPackageDef second{.name = "second"};
    second.files = {LibraryFile({Fn("add4", 2, "Zero"), Fn("zero", 6, "Zero")})};
    LoadAndPrepare({first, skipped, second});

    // Two packages define add4, with ids 3 and 2. Look-up by name gives the earlier one, but the
    // later one stays callable by its id, as the call of id 2 below shows.
    EXPECT_EQ(Extension_FindFunction("add4"), 3); // the earlier package's
    EXPECT_EQ(Extension_FindFunction("zero"), 6);
    EXPECT_EQ(Extension_FindFunction("ruvo_zero"), -1);
    EXPECT_EQ(Extension_FindFunction("Add4"), -1);
    EXPECT_EQ(Extension_Packages()[1], nullptr);

    EXPECT_EQ(CallNumber(3, {make_real(1), make_real(2), make_real(3), make_real(4)}), 10);
    // Id 2 is the second package's add4, which is bound to the export Zero, so 42 shows that the
    // call went by id and not by name.
    EXPECT_EQ(CallNumber(2), 42);
    ScopedValue joined(make_undefined());
    RValue texts[2] = {make_string("a"), make_string("b")};
    EXPECT_TRUE(Extension_CallFunction(1, 2, texts, joined.v));
    for (RValue& text : texts) RValue_Free(text);
    ASSERT_NE(RValue_GetText(joined.v), nullptr);
    EXPECT_STREQ(RValue_GetText(joined.v), "a+b");
    // An unbound function is prepared: calling it does nothing and gives 0.
    EXPECT_EQ(CallNumber(0), 0);
    // Ids no prepared function has, and ids outside the tables.
    for (int32_t id : {4, 5, -1, 902, 100000}) {
        // Id 4 is a gap between used ids, 5 belongs to the dropped package, -1 is negative, and
        // 902 lies just past the highest id, 901.
        ScopedValue result(make_undefined());
        EXPECT_FALSE(Extension_CallFunction(id, 0, nullptr, result.v)) << id;
    }
}

TEST_F(Extensions, InitAndFinalFunctionsRunInPackageAndFileOrder) {
    ExtensionPackageDef first{.name = "first"};
    first.files = {LibraryFile({Fn("InitA", 10, "InitA"), Fn("FinalA", 11, "FinalA")}, "InitA", "FinalA"),
                   LibraryFile({Fn("InitB", 12, "InitB"), Fn("FinalB", 13, "FinalB")}, "InitB", "FinalB")};
    ExtensionPackageDef skipped{.name = "RuvoWorks"};
    skipped.files = {LibraryFile({Fn("InitA", 14, "InitA")}, "InitA", "InitA")};
    ExtensionPackageDef second{.name = "second"};
    second.files = {LibraryFile({Fn("FinalA", 15, "FinalA")}, "", "FinalA")};
    LoadAndPrepare({first, skipped, second});

    // Empties the log, so the comparison sees only what Extension_Initialise runs.
    CallNumber(901);
    EXPECT_TRUE(Extension_Initialise());
    EXPECT_EQ(Log(), "InitA;InitB;");
    CallNumber(901);
    EXPECT_TRUE(Extension_Finalise());
    // Final functions run in the same forward order as the init functions, not in reverse. The
    // last FinalA is the second package's, whose empty init name added nothing to the log before;
    // the dropped package appears in neither.
    EXPECT_EQ(Log(), "FinalA;FinalB;FinalA;");
    EXPECT_EQ(console.error.text, "");
}

TEST_F(Extensions, AMissingInitFunctionIsFatalAndStopsTheWalk) {
    ExtensionPackageDef package{.name = "pkg"};
    package.files = {LibraryFile({}, "NotThere"), LibraryFile({Fn("InitB", 12, "InitB")}, "InitB", "NotThereEither")};
    LoadAndPrepare({package});
    CallNumber(901);
    EXPECT_FALSE(Extension_Initialise());
    // The second file's InitB exists but was not reached, so the log stays empty.
    EXPECT_EQ(Log(), "");
    EXPECT_NE(console.error.text.find("Could not locate initialization function NotThere"), std::string::npos)
        << console.error.text;
    EXPECT_TRUE(g_ErrorState.fatalLatch);
    // Clears the latch set by the first failure before the final functions are tried. The first
    // file has no final function and is passed over; the second names one that does not exist and
    // is reported.
    Error_ResetState();
    EXPECT_FALSE(Extension_Finalise());
    EXPECT_NE(console.error.text.find("Could not locate finalization function NotThereEither"), std::string::npos);
}

// Init functions are called without arguments, and this one is defined with one, so the call does
// not reach the library. Unlike a missing function, this is no error: the walk succeeds and
// nothing is reported.
TEST_F(Extensions, AnInitFunctionDefinedWithArgumentsIsCalledWithNoneAndSoNotAtAll) {
    ExtensionPackageDef package{.name = "pkg"};
    package.files = {LibraryFile({Fn("InitWithArgument", 10, "InitWithArgument", {2})}, "InitWithArgument")};
    LoadAndPrepare({package});
    CallNumber(901);
    EXPECT_TRUE(Extension_Initialise());
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(console.error.text, "");
}

// A global because the compiled table takes a plain function, which cannot capture a local
// counter.
int g_scriptRuns = 0;
// An init script runs with an instance even though no room has started, and that instance serves
// as both self and other.
RValue& ScriptInitA(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
    EXPECT_NE(self, nullptr);
    EXPECT_EQ(self, other);
    ++g_scriptRuns;
    return result;
}

TEST_F(Extensions, AScriptWithTheInitFunctionsNameRunsInItsPlace) {
    static const CompiledCodeEntry kCode[] = {{"vtl_Script_InitA", nullptr, ScriptInitA}};
    Code_SetCompiledTable(kCode, 1);
    ScriptRecord scripts[] = {{"InitA", 0}};
    // The compiled table and the script records have to be set before Script_Prepare. The record
    // carries the same name as the file's init function, and this is what makes the script take
    // its place.
    ASSERT_TRUE(Script_LoadRecords(scripts, 1));
    ASSERT_TRUE(Script_Prepare());
    ExtensionPackageDef package{.name = "pkg"};
    package.files = {LibraryFile({Fn("InitA", 10, "InitA")}, "InitA")};
    LoadAndPrepare({package});
    CallNumber(901);
    g_scriptRuns = 0;
    EXPECT_TRUE(Extension_Initialise());
    EXPECT_EQ(g_scriptRuns, 1);
    // An empty log proves that the library's own InitA did not run as well.
    EXPECT_EQ(Log(), "");
    // The script and code tables are global, so they are taken down here to keep the script out of
    // later tests.
    Script_Free();
    Code_SetCompiledTable(nullptr, 0);
}

// Having no packages counts as success at every step, so a caller needs no special case for such a
// game.
TEST_F(Extensions, AGameWithoutPackagesPreparesAndRunsNothing) {
    LoadAndPrepare({});
    EXPECT_TRUE(Extension_Packages().empty());
    EXPECT_TRUE(Extension_Initialise());
    EXPECT_TRUE(Extension_Finalise());
    EXPECT_EQ(Extension_FindFunction("anything"), -1);
    ScopedValue result(make_undefined());
    EXPECT_FALSE(Extension_CallFunction(0, 0, nullptr, result.v)); // id 0 of a one-entry table
    // No library was opened, since there was no file to bind.
    EXPECT_EQ(External_Count(), 0);
}

} // namespace
