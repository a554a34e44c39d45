// The fixture of the script-object library's tests: the interpreter's test harness (VMTest) with
// script-object mode on, the real library installed, the standard objects built over the test's
// global object, the compiler's internal functions registered as the game registers them, and
// the variable names the programs use (instance and global names share one slot numbering, as
// in a script-object game: slot 0 "prototype", slot 1 the element store, then "a", "b", ...).
#pragma once

#include "core/vm/VM_TestSupport.h"
#include "scriptobjects/JS_Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace script_test {

// Names of slots 2 onwards.
inline constexpr const char* kNames[] = {"a", "b", "c", "f", "g", "o",     "e",
                                         "i", "k", "n", "s", "v", "Error", "TypeError"};
// The slot id of a name of kNames.
int32_t IdOf(const char* name);
// The UTF-16 code units of a text as the UTF-8 reader gives its code points, one at a time.
std::vector<uint16_t> UnitsByReader(const char* text);

// A value of a table row: a number, a text, undefined, null, a bool, or a path of properties from
// the global object ("Math", "String.prototype"); made into a value when the row runs.
struct JsArg {
    enum Kind { Number, Text, Undefined, Null, Bool, Path } kind;
    double number;
    const char* text;
};
inline JsArg N(double number) {
    return {JsArg::Number, number, nullptr};
}
inline JsArg S(const char* text) {
    return {JsArg::Text, 0, text};
}
inline JsArg B(bool b) {
    return {JsArg::Bool, b ? 1.0 : 0.0, nullptr};
}
inline JsArg G(const char* path) {
    return {JsArg::Path, 0, path};
}
inline constexpr JsArg kUndefined{JsArg::Undefined, 0, nullptr};
inline constexpr JsArg kNull{JsArg::Null, 0, nullptr};

class ScriptTest : public vm_test::VMTest {
public:
    void SetUp() override;
    void TearDown() override;

    // A plain object, an Array of numbers, a string value (each released by the caller).
    static RValue NewObject();
    static RValue NewArray(std::initializer_list<double> numbers);
    // ToString of a value as text ("<code N>" when the conversion did not give 0).
    static std::string Text(const RValue& value);
    // JS_GetValue of a property of an object value.
    static RValue Property(const RValue& object, const char* name);
    // Stores a property of an object value with JS_Put.
    static void Put(const RValue& object, const char* name, const RValue& value);
    // A native function object calling `routine`.
    static RValue Function(TRoutine routine, int32_t length = 0);
    // The function object of a script (as @@script_ref@@ makes it for the script's function id).
    static RValue ScriptFunction(int32_t functionId);
    // The text of the current exception (ToString), "" when nothing was thrown.
    static std::string ExceptionText();
    // A new value for a row's argument (released by the caller).
    static RValue MakeValue(const JsArg& arg);
    // receiver.member(arguments...): the member read with JS_GetValue from the receiver (made an
    // object by ToObject) and called with JS_Call; the ToString text of the result (an Array as
    // "[1|'text'|<hole>]"), or "throws " and the exception's text.
    static std::string CallMember(const JsArg& receiver, const char* member, std::initializer_list<JsArg> arguments);
    // The same with a receiver value of the test's own.
    static std::string CallMemberOf(const RValue& receiver, const char* member,
                                    std::initializer_list<RValue> arguments);
    // The text CallMember gives of a value.
    static std::string Shown(const RValue& value);
    // Registers a script that runs the program (code entry and script of that name); gives its
    // function id.
    int32_t AddScriptCode(const std::string& name, const std::string& program, int32_t arguments = 0);
    // The program with every "@label" replaced by the label's byte offset (the offsets of catch
    // and finally blocks that @@try_hook@@ takes).
    std::string WithOffsets(const std::string& program) const;
    // Runs a program (offsets filled in) with locals for every name; the result is the caller's.
    RValue RunProgram(const std::string& program);
    // What ended the last run: its fatal interpreter error, else the last runtime error reported
    // during it ("" when none).
    std::string Failure() const;

private:
    bool savedUseGameTables_ = false;
    ErrorReporter savedReporter_ = nullptr;
};

// A value released at the end of the scope.
using vm_test::Held;

} // namespace script_test
