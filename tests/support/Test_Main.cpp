// The entry of every test executable: GoogleTest's, plus one listener. The suite runs each
// executable in shards (GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX in the environment); once this
// shard's tests are chosen, the listener takes the two variables out of the environment, so a
// test that starts the executable again (to run one test in a fresh process) runs that test
// whichever shard it belongs to.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ShardVariablesRemover final : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override {
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
    }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ShardVariablesRemover);
    return RUN_ALL_TESTS();
}
