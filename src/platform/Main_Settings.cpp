/*
 * One function-local static record, built on the first call.
 */
#include "platform/Main_Settings.h"

MainSettings& Main_Settings() {
    static MainSettings settings;
    return settings;
}
