// The bytecode interpreter: runs the bytecode of a code entry for a self and an other
// instance and leaves the entry's result in a value.
//
// Each run has its own value stack and frame; script calls made by the bytecode stay in that
// frame (no native recursion), built-ins that run code start a new, nested run. Errors in the
// bytecode end the run as fatal interpreter errors (Error_RuntimeVM) and release everything
// the run holds. Deep recursion ends as a stack overflow (a message box naming the code, then
// the run returns), never as a crash: script calls and the value stack have limits, and a
// nested run refuses to start when the native stack is nearly used up.
#pragma once

#include "core/Error_Runtime.h"
#include "core/Value_RValue.h"

#include <cstdint>

class CCode;
class CInstance;
class VMBuffer;
class ZOObjectBase;

class VM {
public:
    // Runs `code` (its bytecode from its start offset). `result` (may be null) receives the
    // value left on the stack. `locals`: a locals object to use (null: a new one). With
    // `args` given, the `argc` values are copied for the run; without, the run keeps the
    // argument globals of its caller (a script started by Script_Perform). `thisObject`:
    // the this-object of script-object mode (null when none).
    static void Exec(CCode* code, CInstance* self, CInstance* other, RValue* result, ZOObjectBase* locals, int argc,
                     RValue* args, ZOObjectBase* thisObject);
};

// Start-up ("VM Init"): clears the counters and installs the interpreter's hooks into the
// error reports, the variable names and the allocation log (its call stack).
void VM_Init();

// The allocation log's call stack: the running code and every calling one, innermost first,
// across nested runs, each as its code's name and the source line of its running instruction
// (-1 when the code has no debug table or text); at most `max` frames, 0 outside the
// interpreter. The count is returned.
int VM_MemoryCallStack(const char** names, int* lines, int max);

// A locals object: `slotCount` unset slots, no prototype.
ZOObjectBase* VM_NewLocalsObject(int32_t slotCount);

// "-trace": logs every run ("script = %s\n") and script call ("script call = %s\n").
void VM_SetTrace(bool on);
bool VM_TraceOn();
// Dumps the code of every run before it runs (nothing turns it on by default).
void VM_SetDumpCode(bool on);

// Stops a run after this many branches and calls (0: no limit); for fuzzing.
void VM_SetStepLimit(int64_t steps);
int64_t VM_StepLimit();
// Branches taken since start-up.
uint64_t VM_BranchCount();

// Where the innermost run stands: its code name, the source line and its text when the code
// has a debug table and text. False when no bytecode is running.
bool VM_InterpretedPosition(ErrorCodePosition* out);
// Name of the code the innermost run executes, or null.
const char* VM_RunningCodeName();

// Drops the strings made from the table push.s reads (core's hook `bytecode`): whoever changes
// the bytecode hooks calls it, so that no string of the table before is kept.
void VM_ResetStringCache();
