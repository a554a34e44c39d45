// The debugger's game structure packet of the real game (command 2's reply: code entries, objects
// and their events, scripts, the names of built-ins and variables, strings, rooms' creation code,
// timelines), written once the game has started as the IDE asks for it on connecting. Reported per
// packet, with its size in bytes.
#include "game/Game_Harness.h"

#include "devtools/Debug_Commands.h"
#include "devtools/Debug_Wire.h"

#include <benchmark/benchmark.h>

namespace {

void StructurePacket(benchmark::State& state) {
    GameHarness game;
    if (!game.Start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    DebugWriter packet;
    for (auto _ : state) {
        Debug_WriteGameStructure(packet);
        benchmark::DoNotOptimize(packet.Data());
    }
    state.counters["bytes"] = static_cast<double>(packet.Size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(packet.Size()));
}
BENCHMARK(StructurePacket)->Unit(benchmark::kMillisecond);

} // namespace
