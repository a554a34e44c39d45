// The script-call queue: calls other threads queue for the main thread, run at the start of the
// asynchronous stage.
#include "platform/Achievement_Cache.h"

#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "ds/DS_Queue.h"

#include <algorithm>
#include <vector>

namespace {

int32_t s_queueId = -1;
std::recursive_mutex s_queueLock; // "comsvtlcallbacks"

bool TakeValue(RValue& out) {
    if (DS_QueueSize(s_queueId) < 1) return false;
    DS_QueueDequeue(s_queueId, out);
    return true;
}

} // namespace

std::recursive_mutex& ScriptCallbackQueue_Lock() {
    return s_queueLock;
}

void ScriptCallbackQueue_Attach(int32_t queueId) {
    std::lock_guard<std::recursive_mutex> lock(s_queueLock);
    s_queueId = queueId;
}

int32_t ScriptCallbackQueue_Id() {
    return s_queueId;
}

void ScriptCallbackQueue_Run() {
    std::lock_guard<std::recursive_mutex> lock(s_queueLock);
    RValue value = make_undefined();
    while (s_queueId != -1 && TakeValue(value)) {
        if (RValue_Kind(value) != VALUE_REAL || !(value.real >= 0)) continue;
        const auto script = static_cast<int32_t>(value.real);
        RValue count = make_undefined();
        TakeValue(count);
        const double wanted = RValue_Kind(count) == VALUE_REAL ? count.real : 0;
        RValue_Free(count);
        // No more arguments than the queue still holds: a damaged call cannot run away.
        const int32_t argc = wanted > 0 ? static_cast<int32_t>(std::min<double>(wanted, DS_QueueSize(s_queueId))) : 0;
        std::vector<RValue> args(static_cast<size_t>(argc), make_undefined());
        for (RValue& arg : args) TakeValue(arg);
        RValue result = make_undefined();
        // A script that does not exist is not run; its arguments are dropped with the call.
        if (Script_Exists(script) && !Script_Perform(script, nullptr, nullptr, argc, result, args.data())) {
            Error_Runtime("%s", Error_LastText());
        }
        RValue_Free(result);
        for (RValue& arg : args) RValue_Free(arg);
    }
    RValue_Free(value);
}
