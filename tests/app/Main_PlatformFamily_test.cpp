// The platform family and the extensions in the program: the platform's tick after the input
// stage, the pause notice from the window, the constants and variables hooks, and a writer-built
// game's extension packages bound by the prepare step, called by name, initialised when the game
// starts and finalised when it ends.
#include "app/Main_CommandLine.h"
#include "app/Main_PlatformFamily.h"
#include "app/Main_Services.h"
#include "app/Main_World.h"
#include "builtins/Extension_Package.h"
#include "core/Constant_Table.h"
#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "core/Variable_BuiltIn.h"
#include "core/vm/VM_Call.h"
#include "input/Input_Hooks.h"
#include "input/Input_Services.h"
#include "load/Game_Prepare.h"
#include "load/Load_Hooks.h"
#include "platform/Achievement_Cache.h"
#include "platform/External_TestFolders.h"
#include "platform/Platform_Query.h"
#include "support/GameFile_Fixture.h"
#include "support/Hooks_Edit.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

std::vector<std::string> g_log;

// Wires the platform family over a recording step hook, so a test can fire the hooks by hand and
// see what the wiring added. The hooks, settings and pause state are process-wide, which is why
// SetUp starts from known values and TearDown undoes each change.
class PlatformFamilyWiring : public ExternalFolders {
protected:
    void SetUp() override {
        ExternalFolders::SetUp();
        InstallInGame();
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::step, {});
        // The recording stage has to be in place before Main_InstallPlatformHooks, which keeps the
        // input stage it finds and adds the platform's tick after it. Installed later, it would
        // replace the tick.
        StepHooks step{};
        step.input = [] { g_log.push_back("input"); };
        ReplaceWorldHooks(&WorldHooks::step, step);
        g_log.clear();
        PauseEvent_Reset();
        services = Main_StandInServices();
        Main_InstallPlatformServices(services);
        Main_InstallPlatformHooks();
    }
    void TearDown() override {
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::step, {});
        ReplaceWorldHooks(&WorldHooks::run, {});
        Input_SetHooks({});
        ReplaceWorldHooks(&WorldHooks::globals, {});
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.constants.platform = nullptr; });
        Code_Constant_FreeAll();
        // The load hooks are copied, changed in one entry and set again, so the other entries
        // survive.
        LoadHooks load = Load_Hooks();
        load.extensionPrepare = nullptr;
        Load_SetHooks(load);
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.functions.extensionFinder = nullptr; });
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.functions.extensionCaller = nullptr; });
        Extension_FreeAll();
        AchievementCache_Reset();
        Main_Settings() = MainSettings{};
        PauseEvent_Reset();
        ExternalFolders::TearDown();
    }

    // A game file in the game folder whose one package calls the test library.
    void WriteGame() {
        using gamefile::ExtensionFunctionDef;
        // Result type 2 is the default, used by ext_add4, which gives a number; ext_log passes 1
        // and its result is read as text.
        auto fn = [](const char* name, int32_t id, const char* external, std::vector<int32_t> types = {},
                     int32_t result = 2) {
            return ExtensionFunctionDef{
                .name = name, .id = id, .result_type = result, .external_name = external, .argument_types = types};
        };
        // The package lists the same library twice, with a different init and final function each
        // time, so that the order across files shows in the library's log. The function ids, 0 to
        // 6, are unique over both entries.
        gamefile::ExtensionPackageDef package{.name = "pkg"};
        package.files = {
            {.file_name = kTestLibrary,
             .final_function = "FinalA",
             .init_function = "InitA",
             .functions = {fn("ext_add4", 4, "Add4", {2, 2, 2, 2}), fn("InitA", 1, "InitA"), fn("FinalA", 2, "FinalA"),
                           fn("ext_log", 3, "CallLog", {}, 1), fn("ext_clear", 0, "ClearLog")}},
            {.file_name = kTestLibrary,
             .final_function = "FinalB",
             .init_function = "InitB",
             .functions = {fn("InitB", 5, "InitB"), fn("FinalB", 6, "FinalB")}}};
        gamefile::Writer writer;
        writer.Header({.version = 16});
        writer.Extensions({package});
        // The built bytes go straight to LoadedGame; the settings only receive a path in the game
        // folder.
        game_ = std::make_unique<LoadedGame>(writer.Build());
        Main_Settings().gameFile = GameFolder() + "/game.win";
    }
    // Calls a function by name as compiled code does: its id from the function table, then the
    // call by id.
    RValue CallByName(const char* name, std::vector<RValue> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        std::vector<RValue*> pointers;
        // The pointers refer to the elements of args, so args must not grow between here and the
        // call.
        for (RValue& arg : args) pointers.push_back(&arg);
        RValue result = make_undefined();
        VM_CallFunctionId(nullptr, nullptr, result, static_cast<int>(args.size()), id, pointers.data());
        // The arguments are freed here after the call, but the result passes to the caller, which
        // has to free it; the tests hold it in a ScopedValue.
        for (RValue& arg : args) RValue_Free(arg);
        return result;
    }
    // Reads the library's log through the game's own ext_log, so it works only while the packages
    // are bound. The text is copied into the returned string before the ScopedValue frees it.
    std::string Log() {
        ScopedValue log(CallByName("ext_log"));
        const char* text = RValue_GetText(log.v);
        return text != nullptr ? text : "<none>";
    }

    RunnerServices services{};
    std::unique_ptr<LoadedGame> game_;
};

TEST_F(PlatformFamilyWiring, ThePlatformsTickFollowsTheInputStageAndTheWindowsNoticePausesOneStep) {
    ASSERT_NE(Input_Hooks().pauseEvent, nullptr);
    // The notice alone changes nothing. The first input stage after it turns the pause on, and the
    // next one turns it off again, so one notice lasts one step.
    Input_Hooks().pauseEvent();
    EXPECT_FALSE(Platform_IsPaused());
    World_Hooks().step.input();
    EXPECT_EQ(g_log, std::vector<std::string>{"input"});
    EXPECT_TRUE(Platform_IsPaused());
    World_Hooks().step.input();
    EXPECT_FALSE(Platform_IsPaused());
    EXPECT_EQ(World_Hooks().step.crossThreadCalls, &ScriptCallbackQueue_Run);
    // Installing again keeps one input stage.
    Main_InstallPlatformServices(services);
    Main_InstallPlatformHooks();
    g_log.clear();
    World_Hooks().step.input();
    EXPECT_EQ(g_log, std::vector<std::string>{"input"});
}

TEST_F(PlatformFamilyWiring, ThePlatformsConstantsAndVariablesJoinTheirTables) {
    // The start-up's table: the built-in constants, then the platform's, for a version-1 game.
    Main_InitConstants(false);
    ASSERT_NE(Code_Constant_Lookup("os_linux"), nullptr);
    EXPECT_EQ(Code_Constant_Lookup("os_linux")->real, 6);
    EXPECT_NE(Code_Constant_Lookup("os_psp"), nullptr);
    EXPECT_EQ(Code_Constant_Lookup("ev_cleanup"), nullptr);
    // Kept to show that going to version 2 and back gives a table of the same size, with no rows
    // lost or left over.
    const int32_t version1Count = Code_Constant_Count();
    // A version-2 game's header makes the table again for its mode: the version-2 rows come, the
    // version-1 platform names go; a second header of the same mode changes nothing.
    Main_ConstantsForGame(true);
    EXPECT_TRUE(Main_ConstantsVersion2());
    EXPECT_EQ(Code_Constant_Lookup("os_psp"), nullptr);
    ASSERT_NE(Code_Constant_Lookup("ev_cleanup"), nullptr);
    EXPECT_EQ(Code_Constant_Lookup("ev_cleanup")->real, 12);
    const int32_t version2Count = Code_Constant_Count();
    Main_ConstantsForGame(true);
    EXPECT_EQ(Code_Constant_Count(), version2Count);
    Main_ConstantsForGame(false);
    EXPECT_EQ(Code_Constant_Count(), version1Count);
    Code_Constant_FreeAll();

    // The registrars must be installed before Variable_BuiltIn_Init, which builds the table
    // through them.
    BuiltinVars_InstallRegistrars();
    Variable_BuiltIn_Init();
    // Pins os_type at six below the count, so a variable registered after the platform's would
    // shift it and fail here.
    EXPECT_EQ(Variable_BuiltIn_Find("os_type"), Variable_BuiltIn_Count() - 6);
    Variable_BuiltIn_Free();
    // TearDown does not clear these two registrars, so the test does it itself.
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.variables.registerInstanceVariables = nullptr;
        core.variables.registerGlobalVariables = nullptr;
    });
}

TEST_F(PlatformFamilyWiring, AGamesPackagesAreBoundInitialisedInOrderCalledByNameAndFinalisedAtGameEnd) {
    WriteGame();
    ASSERT_TRUE(game_->Load()) << game_->data.error;
    ASSERT_NE(Load_Hooks().extensionPrepare, nullptr);
    // Prepare binds the packages, so it has to come after the load and before the first call by
    // name.
    ASSERT_TRUE(Load_Hooks().extensionPrepare());
    // Empties the library's log, so that what follows holds only entries made from the game's
    // start on.
    CallByName("ext_clear");

    Run_StartGame();
    EXPECT_EQ(Log(), "InitA;InitB;");
    ScopedValue sum(CallByName("ext_add4", {make_real(1), make_real(2), make_real(3), make_real(4)}));
    EXPECT_EQ(sum.v.real, 10);
    Run_EndGame();
    // The final functions run in file order, not in reverse, and the earlier entries remain
    // because nothing cleared the log.
    EXPECT_EQ(Log(), "InitA;InitB;FinalA;FinalB;");

    // The game data's teardown drops the packages.
    services.shutdown[static_cast<int>(MainShutdownStep::GameData)]();
    EXPECT_TRUE(Extension_Packages().empty());
    int32_t id = -1;
    // The extension finder is still installed at this point, so the name is gone because its
    // package is gone.
    EXPECT_FALSE(Function_Find("ext_add4", &id));
}

TEST_F(PlatformFamilyWiring, WithExtTheCallsOfAGamesPackagesGiveZero) {
    WriteGame();
    ASSERT_TRUE(game_->Load()) << game_->data.error;
    // The setting is made before the prepare step, which is where the packages are bound.
    Main_Settings().extensionLogging = true;
    ASSERT_TRUE(Load_Hooks().extensionPrepare());
    ScopedValue sum(CallByName("ext_add4", {make_real(1), make_real(2), make_real(3), make_real(4)}));
    // CallByName starts with an undefined result, so a real 0 shows that the call wrote a value,
    // where the library would have given 10.
    EXPECT_EQ(sum.v.kind, VALUE_REAL);
    EXPECT_EQ(sum.v.real, 0);
    EXPECT_TRUE(External_CallsDisabled());
}

TEST_F(PlatformFamilyWiring, TheAchievementCacheIsWrittenAtShutdown) {
    AchievementCache_Add(1, "a", 5);
    // Any file already there is removed first, so the one measured below must come from the
    // shutdown step. If that step wrote none, file_size would throw and the test would fail.
    std::filesystem::remove(SaveFolder() + "/playerachievementcache.dat");
    services.shutdown[static_cast<int>(MainShutdownStep::PlatformBuiltIns)]();
    EXPECT_EQ(std::filesystem::file_size(SaveFolder() + "/playerachievementcache.dat"), 10u);
}

} // namespace
