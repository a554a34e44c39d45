/*
 * Sets the interpreter's error, step and exception state aside while code run for the debugger
 * executes, and gives it back when the guard goes out of scope. The constructor saves each value
 * before it changes any, Failed reads the flags the code left, and ClearFailure resets them
 * between pieces. Failed has to be asked while the guard lives, since the destructor puts the
 * game's own flags back.
 */
#include "devtools/Debug_CodeRun.h"

#include "core/Error_Runtime.h"
#include "core/vm/VM_Exec.h"
#include "core/vm/VM_Frame.h"
#include "devtools/Debug_Commands.h"
#include "scriptobjects/JS_Exceptions.h"

DebugCodeRun::DebugCodeRun()
    : m_savedCatch(g_ErrorState.catchErrors), m_savedShow(g_ErrorState.showErrors),
      m_savedError(g_ErrorState.errorOccurred), m_savedStep(g_VMDebug), m_savedLimit(VM_StepLimit()),
      m_savedFrame(g_pCurrentVMFrame), m_savedException(RValue_Copy(JS_CurrentException)),
      m_savedPending(JS_ExceptionPending), m_savedUnwinding(JS_Unwinding), m_savedHandlerFrame(JS_HandlerFrame) {
    g_ErrorState.catchErrors = true;
    g_ErrorState.showErrors = true;
    g_ErrorState.errorOccurred = false;
    // The code runs to its end: no step stops inside it, and a run that does not end counts as
    // failed.
    g_VMDebug.stepMode = -1;
    VM_SetStepLimit(Debug_WatchStepLimit());
    JS_Unwinding = false;
    g_pCurrentVMFrame = nullptr;
}

DebugCodeRun::~DebugCodeRun() {
    g_pCurrentVMFrame = m_savedFrame;
    // Assigned back before the guard's own copy is freed on the next line.
    RValue_Assign(JS_CurrentException, m_savedException);
    RValue_Free(m_savedException);
    JS_ExceptionPending = m_savedPending;
    JS_Unwinding = m_savedUnwinding;
    JS_HandlerFrame = m_savedHandlerFrame;
    VM_SetStepLimit(m_savedLimit);
    g_VMDebug = m_savedStep;
    g_ErrorState.errorOccurred = m_savedError;
    g_ErrorState.catchErrors = m_savedCatch;
    g_ErrorState.showErrors = m_savedShow;
}

bool DebugCodeRun::Failed() const {
    return g_ErrorState.errorOccurred || JS_Unwinding;
}

void DebugCodeRun::ClearFailure() {
    g_ErrorState.errorOccurred = false;
    JS_Unwinding = false;
    JS_HandlerFrame = m_savedHandlerFrame;
}
