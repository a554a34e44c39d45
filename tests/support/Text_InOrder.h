// A check that lines appear in a text in the given order, each searched after the one before.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline ::testing::AssertionResult TextInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << "\"" << line << "\" missing or out of order in:\n" << text;
        }
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}
