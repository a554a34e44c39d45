// Every fuzz target's entry function, built into the test build and fed its seed corpus
// (fuzz/corpus/<target>/), and the empty input, one test per target. A target that stops
// compiling fails the build; a seed that crashes, trips a sanitizer or breaks a target's own
// checks fails its test at once (the process names the seed it was on). The long fuzzing runs
// stay with the fuzz preset.
#include "support/Child_Process.h"
#include "support/Scratch_Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#define FUZZ_TARGET(stem) extern "C" int FuzzTarget_##stem(const uint8_t* data, size_t size);
#include "fuzz_targets.inc"
#undef FUZZ_TARGET

namespace {

struct FuzzCorpus_Target {
    const char* name;
    int (*entry)(const uint8_t* data, size_t size);
};

const FuzzCorpus_Target kFuzzCorpus_Targets[] = {
#define FUZZ_TARGET(stem) {#stem, &FuzzTarget_##stem},
#include "fuzz_targets.inc"
#undef FUZZ_TARGET
};

// Each target runs in a child process of its own: targets keep process-wide state of their own
// between inputs (a recording device, quiet consoles, a scratch save area, their tables), as a
// fuzzing process allows; the suite's process keeps none of it.
class FuzzCorpus : public ::testing::TestWithParam<FuzzCorpus_Target> {};

void PrintTo(const FuzzCorpus_Target& target, std::ostream* out) {
    *out << target.name;
}

std::vector<std::filesystem::path> FuzzCorpus_Seeds(const char* target) {
    std::vector<std::filesystem::path> seeds;
    const std::filesystem::path folder = std::filesystem::path(RUNNER_FUZZ_CORPUS) / target;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

TEST_P(FuzzCorpus, EverySeedAndTheEmptyInputRunClean) {
    const FuzzCorpus_Target& target = GetParam();
    const std::vector<std::filesystem::path> seeds = FuzzCorpus_Seeds(target.name);
    EXPECT_FALSE(seeds.empty()) << "fuzz/corpus/" << target.name << "/ holds no seeds";
    // The child leaves without running destructors, so the scratch files a target makes go in a
    // temporary folder of the test's own, removed here once the child is gone.
    const ScratchFolder scratch("fuzz_corpus_");
    test_support::RunInChildProcess(
        [&]() -> int {
            setenv("TMPDIR", scratch.Path().c_str(), 1);
            int failures = 0;
            // As libFuzzer gives it: a valid address with no bytes.
            const uint8_t nothing[1] = {0};
            if (target.entry(nothing, 0) != 0) {
                std::fprintf(stderr, "%s: the empty input was refused\n", target.name);
                ++failures;
            }
            for (const std::filesystem::path& seed : seeds) {
                // An exact-size block, so that a read past the input is a read past its allocation.
                std::ifstream file(seed, std::ios::binary);
                const std::vector<uint8_t> input((std::istreambuf_iterator<char>(file)),
                                                 std::istreambuf_iterator<char>());
                std::fprintf(stderr, "%s: %s\n", target.name, seed.filename().c_str());
                if (target.entry(input.data(), input.size()) != 0) {
                    std::fprintf(stderr, "%s: %s was refused\n", target.name, seed.c_str());
                    ++failures;
                }
            }
            return failures == 0 ? 0 : 1;
        },
        "", "the target's process");
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(kFuzzCorpus_Targets),
                         [](const ::testing::TestParamInfo<FuzzCorpus_Target>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
