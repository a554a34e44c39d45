// The bullet scene's process entry.
//
//     build/release/bench/scene/bench_scene -manualvsync [-n <N>]
//
// N, the number of bullets, is taken from "-n <N>", else from the environment variable SCENE_N,
// else 1000. After frame 659 the game prints its RESULT line (show_debug_message) and ends.
// "-manualvsync" runs the frames back to back instead of at the room speed.
#include "Game_Assets.h"
#include "Scene.h"

#include "app/Main_Startup.h"
#include "load/Game_Load.h"
#include "load/Load_Hooks.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int g_bullets = 1000;

int ParseCount(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value <= 1000000 ? static_cast<int>(value) : -1;
}

} // namespace

int scene::BulletCount() {
    return g_bullets;
}

void scene::SetBulletCount(int count) {
    g_bullets = count;
}

int main(int argc, char** argv) {
    if (const char* environment = std::getenv("SCENE_N")) {
        if (ParseCount(environment) > 0) scene::SetBulletCount(ParseCount(environment));
    }
    // "-n <N>" is the scene's own; the runner sees the rest.
    std::vector<char*> runner_arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc && ParseCount(argv[i + 1]) > 0) {
            scene::SetBulletCount(ParseCount(argv[++i]));
            continue;
        }
        runner_arguments.push_back(argv[i]);
    }
    runner_arguments.push_back(nullptr);
    LoadHooks load = Load_Hooks();
    load.gameCodeFillLink = GameCode_FillLink;
    Load_SetHooks(load);
    return Main_Entry(static_cast<int>(runner_arguments.size()) - 1, runner_arguments.data());
}
