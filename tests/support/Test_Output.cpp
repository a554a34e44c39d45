/*
 * Joins a name to the output folder and makes the parent folders; a failure there throws nothing.
 */
#include "support/Test_Output.h"

#include <system_error>

std::filesystem::path TestOutput_Path(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(RUNNER_TEST_OUTPUT_DIR) / name;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return path;
}
