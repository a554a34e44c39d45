/*
 * Checks how machine-id file text becomes an identifier, and that a value set with
 * Platform_SetMachineIdOverride replaces the system one until nullptr clears it.
 */
#include "core/Platform_MachineId.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MachineIdTest, FileContentToId) {
    struct Case {
        std::string content;
        const char* id;
    };
    // Only the first line counts and trailing blanks go; 32 hex digits are lowercased and split
    // 8-4-4-4-12, but a non-hex 'g' leaves the text unformatted, and empty, blank or NUL-holding
    // text gives "NOT SUPPORTED".
    const Case cases[] = {
        {"0123456789ABCDEF0123456789abcdef\n", "01234567-89ab-cdef-0123-456789abcdef"},
        {"custom-id  \r\nsecond line", "custom-id"},
        {"", "NOT SUPPORTED"},
        {"\n", "NOT SUPPORTED"},
        {std::string("ab\0cd", 5), "NOT SUPPORTED"},
        {"0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdeg"},
    };
    for (const Case& c : cases) EXPECT_EQ(Platform_MachineIdFromFileText(c.content), c.id) << c.content;
}

TEST(MachineIdTest, OverrideWinsAndCanBeUndone) {
    const std::string system = Platform_GetMachineId();
    EXPECT_FALSE(system.empty());
    Platform_SetMachineIdOverride("other");
    EXPECT_EQ(Platform_GetMachineId(), "other");
    Platform_SetMachineIdOverride(nullptr);
    EXPECT_EQ(Platform_GetMachineId(), system);
}

} // namespace
