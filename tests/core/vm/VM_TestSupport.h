// Shared fixture of the interpreter tests: code entries assembled from text, a global object,
// the variable names they use, captured consoles, and the fatal interpreter errors of a run.
#pragma once

#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_Global.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Exec.h"
#include "gamefile/GameFile_Bytecode.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vm_test {

// Variable ids the tests name: locals, globals and instance variables share the slot ids.
constexpr int32_t kSlot0 = 100000;

struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
    int32_t locals;
    int32_t arguments;
    int32_t startOffset;
};

// The code table the fixture describes to the code objects (a deque: code objects keep
// pointers to the names and bytes of the entries).
struct CodeTable {
    std::deque<Entry> entries;
    std::vector<std::string> strings;
    std::vector<const char*> stringPointers;
};
CodeTable& Table();

class VMTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Assembles `text` into a new code entry; gives its index.
    int32_t AddCode(const std::string& name, const std::string& text, int32_t locals = 8, int32_t arguments = 0,
                    int32_t startOffset = 0);
    // Adds raw bytecode.
    int32_t AddBytes(const std::string& name, const std::vector<uint8_t>& bytes, int32_t locals = 8);
    // Makes script `name` (script index = its place) run code entry `code`.
    void AddScript(const std::string& name, int32_t code);
    // Gives the names the script ids that AddScript will give them, in order, so that code
    // assembled before its script is added (recursion) can call it.
    void DeclareScripts(std::initializer_list<const char*> names);
    // Registers a built-in for the programs (its function id is its name's symbol).
    void AddBuiltin(const char* name, TRoutine function, int argc);

    // Runs code entry `index` with a fresh result (the caller owns the result).
    RValue Run(int32_t index, CInstance* self = nullptr, CInstance* other = nullptr);
    // Assembles and runs a program; the result's number, or NaN when it is not a number.
    RValue RunText(const std::string& text, CInstance* self = nullptr, CInstance* other = nullptr);

    // The fatal interpreter error of the last run ("" when it ended without one).
    std::string Error() const { return error_; }

    gamefile::BytecodeSymbols symbols;
    std::unique_ptr<ConsoleCapture> console;
    ZOObjectBase* global = nullptr;

private:
    void Install();
    std::vector<CScript*> scripts_;
    std::vector<std::pair<std::string, int32_t>> scriptRecords_;
    std::string error_;
};

// A value released at the end of the scope.
struct Held {
    RValue v;
    explicit Held(RValue value) : v(value) {}
    ~Held() { RValue_Free(v); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// The text of a string value ("<not a string>" otherwise).
std::string TextOf(const RValue& value);

} // namespace vm_test
