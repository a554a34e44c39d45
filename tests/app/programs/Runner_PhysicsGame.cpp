// The runner with the physics test game's compiled code linked in (tests/app/Physics_GameCode.h),
// for the physics end-to-end tests. PHYSICS_GAME_STEPS sets the step at which the game ends
// itself (600 when unset); the summary lines go to standard output.
#include "app/Main_Startup.h"
#include "app/Physics_GameCode.h"

#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* wanted = std::getenv("PHYSICS_GAME_STEPS")) {
        const int steps = std::atoi(wanted);
        if (steps > 0 && steps <= 100000) physics_game::StepsWanted() = steps;
    }
    physics_game::Printing() = true;
    physics_game::Install();
    return Main_Entry(argc, argv);
}
