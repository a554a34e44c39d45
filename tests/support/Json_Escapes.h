// The strings of the runner's JSON text and how they are written: every byte from 0x01 to 0x1f,
// the quote, the slash and the backslash, and a few texts written as they are. Shared by the
// tests of json_encode and JSON.stringify, which write strings by the same rules.
#pragma once

#include <string>
#include <vector>

struct JsonEscapeCase {
    std::string text;
    std::string written; // between the quotes
};

inline std::vector<JsonEscapeCase> JsonEscapeCases() {
    // clang-format off
    const char* const kControlBytes[32] = {
        nullptr,  "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",    "\\t",     "\\n",     "\\u000b", "\\u000c", "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
    };
    // clang-format on
    std::vector<JsonEscapeCase> cases;
    for (int byte = 1; byte < 32; ++byte)
        cases.push_back({std::string(1, static_cast<char>(byte)), kControlBytes[byte]});
    cases.push_back({"\"", "\\\""});
    cases.push_back({"/", "\\/"});
    cases.push_back({"\\", "\\\\"});
    cases.push_back({"a/b\\c\"d", "a\\/b\\\\c\\\"d"});
    cases.push_back({" ~\x7f", " ~\x7f"});
    // é, 漢, and an emoji of four bytes: UTF-8 is written byte for byte.
    cases.push_back({"caf\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x98\x80"});
    return cases;
}
