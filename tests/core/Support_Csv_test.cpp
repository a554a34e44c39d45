#include "core/Support_Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> Split(const char* line) {
    std::vector<std::string> fields;
    const int count = CSV_SplitLine(
        line,
        [](void* context, int column, const char* text) {
            auto* out = static_cast<std::vector<std::string>*>(context);
            EXPECT_EQ(column, static_cast<int>(out->size())) << "fields arrive in column order";
            out->push_back(text);
        },
        &fields);
    EXPECT_EQ(count, static_cast<int>(fields.size()));
    return fields;
}

struct CsvCase {
    const char* line;
    std::vector<std::string> fields;
};
const CsvCase kCsvCases[] = {
    {"a,b,c", {"a", "b", "c"}},
    {"", {""}},
    {",", {"", ""}},
    {" a , b ", {" a ", " b "}}, // no trimming
    {"\"x,y\",z", {"x,y", "z"}}, // a quoted field keeps its comma
    {"1,\"two, three\",4", {"1", "two, three", "4"}},
    {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}}, // doubled quotes inside a quoted field
    {"a\"\"b,c", {"a\"b", "c"}},                   // and outside one
    {"a\"b\"c", {"ab\"c"}},                        // a stray quote waits for the next one
    {"a,\"\"", {"a", ""}},                         // an empty quoted field
    {"\"unterminated,x", {"unterminated,x"}},
    {"x\"", {"x"}},              // a stray quote at the end of the line
    {"\"a\"\",b", {"a", "b"}},   // a quote before a comma closes the field
    {"a, \"b\"", {"a", " b\""}}, // only a quote right after the comma opens
};
} // namespace

TEST(SupportCsv, SplitsLinesIntoFields) {
    for (const CsvCase& c : kCsvCases) EXPECT_EQ(Split(c.line), c.fields) << c.line;
}

TEST(SupportCsv, CountsColumnsOutsideQuotedFields) {
    for (const CsvCase& c : kCsvCases) EXPECT_EQ(CSV_CountColumns(c.line), static_cast<int>(c.fields.size())) << c.line;
}

TEST(SupportCsv, NullLine) {
    EXPECT_EQ(Split(nullptr), std::vector<std::string>{});
    EXPECT_EQ(CSV_CountColumns(nullptr), 1) << "an empty line has one column";
}
