// The physics test game (Physics_GameFile.h) run headless in this process through the program's
// own start-up and frames, on the recording device: a floor, stacked boxes, a pendulum swinging
// through a sensor into the stack and a pool of water. Collision events arrive, and the world hash
// (which takes in every body and particle bit for bit) is the same frame by frame over two runs,
// for a game file of major version 2 (game speed 60) and one of major version 1.
#include "app/Physics_GameFile.h"

#include "app/Main_CommandLine.h"
#include "app/Main_Services.h"
#include "app/Main_Startup.h"
#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Support_Random.h"
#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "gamefile/Game_Data.h"
#include "load/Game_Load.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/Physics_Instance.h"
#include "support/Console_Capture.h"
#include "support/Scoped_Env.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/World_Hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace main_physics_game_test {

std::vector<std::string>* s_physicsGameErrors = nullptr;

void PhysicsGame_CollectError(const char* message) {
    if (s_physicsGameErrors != nullptr) s_physicsGameErrors->emplace_back(message != nullptr ? message : "");
}

// The program's Run_Start without the headless end: frames run back to back.
void PhysicsGame_RunStart() {
    Run_SetHeadless(false);
    Run_SetManualVSync(true);
    Run_SetGameInfo(Main_RunGameInfo(Game_Data()));
    Run_Start();
}
void PhysicsGame_Nothing() {}

RunnerServices& PhysicsGame_Services() {
    static RunnerServices services = [] {
        RunnerServices table = Main_Services();
        table.Run_Start = PhysicsGame_RunStart;
        table.Main_InstallHeadlessHooks = PhysicsGame_Nothing;
        return table;
    }();
    return services;
}

// One run of the game file: started through the program's start-up with the game's compiled
// code, stepped frame by frame, shut down as the program ends.
class PhysicsGameRun {
public:
    explicit PhysicsGameRun(const std::vector<uint8_t>& game) {
        char pattern[] = "/tmp/runner_physics_game_XXXXXX";
        folder_ = mkdtemp(pattern) != nullptr ? pattern : "";
        file_ = folder_ + "/physics.win";
        std::ofstream(file_, std::ios::binary)
            .write(reinterpret_cast<const char*>(game.data()), static_cast<std::streamsize>(game.size()));
    }
    ~PhysicsGameRun() {
        Stop();
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    bool Start() {
        dataHome_.emplace("XDG_DATA_HOME", (folder_ + "/data").c_str());
        setenv("ALSOFT_DRIVERS", "null", 0);
        consoles_ = std::make_unique<ConsoleCapture>();
        Error_ResetState();
        s_physicsGameErrors = &errors;
        Error_SetReporter(PhysicsGame_CollectError);
        physics_game::Install();
        physics_game::StepsWanted() = 100000;
        Main_InstallProcessWiring();
        Random_SetSeed(0);
        RunnerServices& services = PhysicsGame_Services();
        MainSettings& settings = Main_Settings();
        settings = MainSettings{};
        settings.headless = true;
        settings.gameFile = file_;
        Main_ProgramState() = MainProgramState{};
        Main_ApplySettings(settings, services);
        Main_InitSubsystems(services);
        started_ = true;
        return Main_StartUp(services, settings) == MainStartResult::Started && Run_GetRunning() == 1;
    }

    // The world hash after each of `frames` frames.
    std::vector<uint64_t> Run(int frames) {
        std::vector<uint64_t> hashes;
        for (int i = 0; i < frames && Run_GetRunning() == 1; ++i) {
            PhysicsGame_Services().Run_Frame();
            hashes.push_back(World_Hash({.instanceIds = false, .globalSlots = 0}));
        }
        return hashes;
    }

    void Stop() {
        if (!started_) return;
        RunnerServices& services = PhysicsGame_Services();
        if (Run_GetRunning() == 1) services.Run_EndGame();
        Run_SetRunning(0);
        if (services.Run_Finish != nullptr) services.Run_Finish();
        Main_Shutdown(services);
        Main_Settings() = MainSettings{};
        started_ = false;
        Error_SetReporter(nullptr);
        Error_ResetState();
        s_physicsGameErrors = nullptr;
        Code_SetCompiledTable(nullptr, 0);
        log = consoles_->error.text + consoles_->debug.text;
        consoles_.reset();
        dataHome_.reset();
    }

    std::vector<std::string> errors;
    std::string log;

private:
    std::string folder_, file_;
    std::optional<ScopedEnv> dataHome_; // the run's save area, while it runs
    bool started_ = false;
    std::unique_ptr<ConsoleCapture> consoles_;
};

// phy_position_x of the first instance of the bob, read through the program's variable table, and
// the same from its body; NaN when there is none.
void PhysicsGame_BobPosition(double* variable, double* body) {
    *variable = *body = std::nan("");
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
        if (instance->object_index != physics_game::kBob || Physics_ObjectOf(instance) == nullptr) continue;
        RValue value = make_undefined();
        if (Variable_GetValue_Direct(instance, Variable_BuiltIn_Find("phy_position_x"), ARRAY_INDEX_NONE, value))
            *variable = RValue_Kind(value) == VALUE_REAL ? value.real : std::nan("");
        RValue_Free(value);
        *body = Physics_ObjectOf(instance)->body->GetPosition().x / 0.1f;
        return;
    }
}

struct PhysicsGameResult {
    double bobVariable = 0, bobBody = 0;
    std::vector<uint64_t> hashes;
    physics_game::Counts seen;
    std::vector<std::string> errors;
    std::string log;
    bool started = false;
};

PhysicsGameResult PhysicsGame_Play(int32_t major, int frames) {
    PhysicsGameResult result;
    PhysicsGameRun run(physics_game::BuildGameFile(major));
    result.started = run.Start();
    if (result.started) result.hashes = run.Run(frames);
    result.seen = physics_game::Seen();
    PhysicsGame_BobPosition(&result.bobVariable, &result.bobBody);
    run.Stop();
    result.errors = run.errors;
    result.log = run.log;
    return result;
}

class PhysicsGameHeadless : public ::testing::TestWithParam<int32_t> {};

TEST_P(PhysicsGameHeadless, CollisionsArriveAndTheWorldHashRepeatsOverTwoRuns) {
    const int32_t major = GetParam();
    constexpr int kFrames = 600;
    const PhysicsGameResult first = PhysicsGame_Play(major, kFrames);
    ASSERT_TRUE(first.started) << first.log;
    EXPECT_TRUE(first.errors.empty()) << first.errors.front();
    ASSERT_EQ(first.hashes.size(), static_cast<size_t>(kFrames));
    EXPECT_GT(first.seen.joint, 0) << "the pendulum's joint";
    EXPECT_EQ(first.seen.group, 0) << "the pool's group";
    EXPECT_GT(first.seen.particles, 50);
    EXPECT_GT(first.seen.boxFloor, 0);
    EXPECT_GT(first.seen.boxBox, 0);
    EXPECT_GT(first.seen.bobBox, 0) << "the pendulum reaches the stack";
    EXPECT_GT(first.seen.sensor, 0) << "the bob passes through the sensor";
    // The world moves: the hash changes from frame to frame while things fall and swing.
    EXPECT_NE(first.hashes[10], first.hashes[11]);
    // The phy_ variables answer through the program's variable table.
    EXPECT_FLOAT_EQ(first.bobVariable, first.bobBody);

    const PhysicsGameResult second = PhysicsGame_Play(major, kFrames);
    ASSERT_TRUE(second.started) << second.log;
    ASSERT_EQ(second.hashes.size(), first.hashes.size());
    for (size_t i = 0; i < first.hashes.size(); ++i) ASSERT_EQ(first.hashes[i], second.hashes[i]) << "frame " << i;
    EXPECT_EQ(second.seen.boxFloor, first.seen.boxFloor);
    EXPECT_EQ(second.seen.bobBox, first.seen.bobBox);
    EXPECT_EQ(second.seen.sensor, first.seen.sensor);
}

INSTANTIATE_TEST_SUITE_P(Majors, PhysicsGameHeadless, ::testing::Values(2, 1));

} // namespace main_physics_game_test
