// Which registered built-ins are still bound to the not-implemented stub. The registration is run
// as the start-up runs it, in every mode, and the names whose function is the stub are compared
// with the list below, family by family: the families whose issues are open. A name whose
// implementation is missing or misspelt (its row then takes the stub) fails the test, and so does
// a name on the list that has an implementation: the list only shrinks. When a family's
// issue lands only in part, its "whole family" entry becomes the list of names still missing.
#include "builtins/Builtin_Expected.h"
#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Register.h"
#include "core/Function_Table.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct BuiltinStubList_Family {
    const char* family;             // as the registration order names it
    const char* issue;              // the issue that builds it
    std::vector<std::string> names; // empty: every name of the family
};

// The built-ins that answer "<name>: not implemented" today.
// Every family is implemented: the list is empty and a name that takes the stub fails.
const std::vector<BuiltinStubList_Family> kBuiltinStubList_StillStubs = {};

// Every family's names from the written lists (all modes).
std::map<std::string, std::set<std::string>> BuiltinStubList_FamilyNames() {
    std::map<std::string, std::set<std::string>> names;
    for (size_t f = 0; f < kExpectedFamilyCount; ++f) {
        std::stringstream text(kExpectedFamilies[f].entries);
        std::string item;
        while (std::getline(text, item, ',')) {
            std::stringstream words(item);
            std::string name;
            words >> name;
            if (!name.empty()) names[kExpectedFamilies[f].name].insert(name);
        }
    }
    return names;
}

// The names bound to the stub after a registration in `context`.
std::set<std::string> BuiltinStubList_Stubbed(const BuiltinContext& context) {
    Function_Free();
    ConsoleCapture quiet;
    EXPECT_TRUE(Camera_InitFunctions());
    EXPECT_TRUE(InitVTLFunctions(context));
    std::set<std::string> stubbed;
    for (int32_t id = 0; id < Function_Count(); ++id) {
        const RFunction* record = Function_Record(id);
        if (record != nullptr && record->function == &Builtin_NotImplemented) stubbed.insert(record->name);
    }
    Function_Free();
    return stubbed;
}

TEST(BuiltinStubList, TheNamesBoundToTheStubAreTheOpenFamiliesOnly) {
    std::set<std::string> stubbed;
    for (const BuiltinContext& context :
         {BuiltinContext{false, 800, 0}, BuiltinContext{true, 800, 0}, BuiltinContext{false, 700, 0}}) {
        const std::set<std::string> some = BuiltinStubList_Stubbed(context);
        stubbed.insert(some.begin(), some.end());
    }
    const std::map<std::string, std::set<std::string>> families = BuiltinStubList_FamilyNames();
    std::set<std::string> listed;
    for (const BuiltinStubList_Family& entry : kBuiltinStubList_StillStubs) {
        const auto family = families.find(entry.family);
        ASSERT_NE(family, families.end()) << "no family " << entry.family;
        const std::set<std::string> names =
            entry.names.empty() ? family->second : std::set<std::string>(entry.names.begin(), entry.names.end());
        for (const std::string& name : names) {
            EXPECT_EQ(family->second.count(name), 1u) << name << " is not a name of " << entry.family;
            EXPECT_EQ(stubbed.count(name), 1u)
                << name << " (" << entry.family << ", " << entry.issue << ") is implemented now: take it off the list";
            listed.insert(name);
        }
    }
    for (const std::string& name : stubbed) {
        std::string family;
        for (const auto& [familyName, names] : families)
            if (names.count(name) != 0) family = familyName;
        EXPECT_EQ(listed.count(name), 1u) << name << " (family " << family
                                          << ") answers \"not implemented\": its implementation is missing or "
                                             "misspelt, or it belongs on the list";
    }
}

} // namespace
