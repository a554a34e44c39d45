// The game-wide variables: score, lives and health with their display settings and
// captions, the game's identity and folders, the frame rate, the clock, the event being
// performed and the last error.
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Support_Timer.h"
#include "platform/File_System.h"
#include "platform/File_TempDirectory.h"
#include "world/Event_Dispatch.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Global_Tables.h"

#include <ctime>

namespace {

// Answers script reads and writes of the game-wide variables. The table at the end pairs each name
// with a getter and, where scripts may write, a setter. Score, lives, health, captions and
// identity live in the one record behind State(); the clock, event and error accessors ask the
// parts that keep those values. Setters turn the written value into a number or text before
// storing it, and those of lives and health may then perform an event for every instance.
// Templates on a member pointer let one body serve several fields of the same type.
GlobalVariableState& State() {
    return Variable_GlobalState();
}

template <int32_t GlobalVariableState::*Field>
bool GetStateInteger(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, State().*Field);
    return true;
}

template <int32_t GlobalVariableState::*Field>
bool SetStateInteger(ZOObjectBase*, int32_t, const RValue& value) {
    State().*Field = BuiltIn_Round(BuiltIn_Number(value));
    return true;
}

template <uint8_t GlobalVariableState::*Field>
bool GetStateFlag(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, State().*Field != 0 ? 1.0 : 0.0);
    return true;
}

template <uint8_t GlobalVariableState::*Field>
bool SetStateFlag(ZOObjectBase*, int32_t, const RValue& value) {
    // The flag is judged after rounding: 0.6 rounds to 1 and sets it, while 0.5 rounds to 0 and
    // clears it, as does any negative number.
    State().*Field = BuiltIn_Flag(BuiltIn_Number(value)) ? 1 : 0;
    return true;
}

void PerformForAll(int32_t number) {
    Event_PerformAll(EVENT_OTHER, number);
}

// Running out of lives (from above 0 to below 1) performs no-more-lives once.
bool SetLives(ZOObjectBase*, int32_t, const RValue& value) {
    int32_t previous = State().lives;
    State().lives = BuiltIn_Round(BuiltIn_Number(value));
    // The event runs after the new value is stored, so code reading lives in its handler sees the
    // new count. Going from 1 to 0 performs it; going on from 0 to -1 does not, nor does any write
    // while lives still has its default of -1.
    if (previous > 0 && State().lives < 1) PerformForAll(EVENT_OTHER_NO_MORE_LIVES);
    return true;
}

bool GetHealth(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, State().health);
    return true;
}

// Health is kept unrounded; falling from above 0 to 0 or below performs no-more-health.
bool SetHealth(ZOObjectBase*, int32_t, const RValue& value) {
    double previous = State().health;
    State().health = BuiltIn_Number(value);
    // With no rounding, a fall from 1 to 0.4 performs nothing and the later fall from 0.4 to 0
    // does. A NaN fails both comparisons, so neither writing it nor the write after it performs
    // the event.
    if (previous > 0 && State().health <= 0) PerformForAll(EVENT_OTHER_NO_MORE_HEALTH);
    return true;
}

bool SetShowScore(ZOObjectBase*, int32_t, const RValue& value) {
    State().show_score = BuiltIn_Flag(BuiltIn_Number(value)) ? 1 : 0;
    // Raised even when the flag written is 0, so that an explicit "off" can be told from the
    // default 0.
    State().show_score_set = 1;
    return true;
}

// Captions keep a counted reference to the string written; any other kind leaves no text.
template <RefString* GlobalVariableState::*Field>
bool GetCaption(ZOObjectBase*, int32_t, RValue& out) {
    const RefString* caption = State().*Field;
    // A caption never written, one cleared by a non-string and a reference without text read
    // alike, as an empty string; the script gets a string in each case.
    RValue_SetString(out, caption != nullptr && caption->text != nullptr ? caption->text : "");
    return true;
}

template <RefString* GlobalVariableState::*Field>
bool SetCaption(ZOObjectBase*, int32_t, const RValue& value) {
    RefString* text = (value.kind & KIND_MASK) == VALUE_STRING ? value.str : nullptr;
    // The new reference is counted before the old one is dropped. When a script writes back the
    // string already held, the other order could release its last reference and leave the field
    // pointing at freed text. The field owns one count, given up at the next write or by
    // Variable_GlobalState_Reset.
    if (text != nullptr) ++text->refCount;
    RefString_Unref(State().*Field);
    State().*Field = text;
    return true;
}

// The text may be a caller's temporary, as with the save id and the program directory; it lives
// until this call returns, which covers the use of its c_str pointer.
bool SetString(RValue& out, const std::string& text) {
    RValue_SetString(out, text.c_str());
    return true;
}

bool GetGameGuid(ZOObjectBase*, int32_t, RValue& out) {
    return SetString(out, "");
}
bool GetDisplayName(ZOObjectBase*, int32_t, RValue& out) {
    return SetString(out, State().display_name);
}
bool GetProjectName(ZOObjectBase*, int32_t, RValue& out) {
    return SetString(out, State().project_name);
}
bool GetSaveId(ZOObjectBase*, int32_t, RValue& out) {
    const GlobalVariableHooks& hooks = World_Hooks().globals;
    return SetString(out, hooks.saveId != nullptr ? hooks.saveId() : std::string());
}
bool GetWorkingDirectory(ZOObjectBase*, int32_t, RValue& out) {
    // Stays empty until Run_InitWorkingDirectory has filled it from the game file's path.
    return SetString(out, State().working_directory);
}
bool GetTempDirectory(ZOObjectBase*, int32_t, RValue& out) {
    return SetString(out, TempDirectory_Get());
}
bool GetProgramDirectory(ZOObjectBase*, int32_t, RValue& out) {
    // Worked out from the executable's path on each read; nothing is cached in the state record.
    return SetString(out, Variable_Global_ProgramDirectory(File_ExecutablePath()));
}

bool GetFpsReal(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, State().fps_real);
    return true;
}

bool GetCurrentTime(ZOObjectBase*, int32_t, RValue& out) {
    // The division is done in the type Timing_Time returns, before the widening to double; with an
    // integer count the remainder is dropped, so 1999 gives 1.
    RValue_SetReal(out, static_cast<double>(Timing_Time() / 1000));
    return true;
}

std::tm CalendarNow() {
    // Zeroed first, so that a hook filling just some of the fields leaves the others at 0 and not
    // undefined.
    std::tm now{};
    const GlobalVariableHooks& hooks = World_Hooks().globals;
    if (hooks.currentTime != nullptr) {
        hooks.currentTime(&now);
    } else {
        std::time_t seconds = std::time(nullptr);
        localtime_r(&seconds, &now);
    }
    return now;
}

// The calendar fields as the variables give them: the full year and a month from 1.
template <int Field>
bool GetCalendar(ZOObjectBase*, int32_t, RValue& out) {
    // Each read takes the clock afresh, so two calendar variables read one after the other can
    // come from different seconds.
    std::tm now = CalendarNow();
    // The array order must match the template numbers 0 to 6 used in the table below. tm_year
    // counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1; the weekday stays as it
    // is, with 0 for Sunday.
    const int values[] = {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_wday,
                          now.tm_hour,        now.tm_min,     now.tm_sec};
    RValue_SetReal(out, values[Field]);
    return true;
}

// The event being performed, as the dispatcher publishes it.
template <int32_t CurrentEvent::*Field>
bool GetCurrentEvent(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, Event_Current().*Field);
    return true;
}

bool GetEventAction(ZOObjectBase*, int32_t, RValue& out) {
    // Taken from the error context, not from the dispatcher's record that answers the other event_
    // variables.
    RValue_SetReal(out, g_ErrorContext.actionNumber);
    return true;
}

bool GetZero(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, 0);
    return true;
}

// The error flag is the one the error routines raise and the code runner clears: compared as
// it stands, not rounded.
bool GetErrorOccurred(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, g_ErrorState.errorOccurred ? 1.0 : 0.0);
    return true;
}

bool SetErrorOccurred(ZOObjectBase*, int32_t, const RValue& value) {
    // Exactly 0.5 raises the flag here, whereas BuiltIn_Flag would round it to 0 and clear it. NaN
    // fails the comparison and clears the flag.
    g_ErrorState.errorOccurred = BuiltIn_Number(value) >= 0.5;
    return true;
}

bool GetErrorLast(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetString(out, Error_LastText());
    return true;
}

// A string's text becomes the last error; any other kind leaves no text.
bool SetErrorLast(ZOObjectBase*, int32_t, const RValue& value) {
    const char* text = (value.kind & KIND_MASK) == VALUE_STRING ? RValue_GetText(value) : nullptr;
    Error_SetLastText(text != nullptr ? text : "");
    return true;
}

bool GetFontPageSize(ZOObjectBase*, int32_t, RValue& out) {
    // The assignment below replaces the whole value, so what out held must be released first or it
    // would leak.
    RValue_Free(out);
    // Unlike the other numeric getters here, this one answers a 64-bit integer value and not a
    // real.
    out = make_int64(State().font_texture_page_size);
    return true;
}

bool SetFontPageSize(ZOObjectBase*, int32_t, const RValue& value) {
    // Read as a 64-bit integer and then cut to its low 32 bits: 4294969344 is stored as 2048.
    State().font_texture_page_size = static_cast<int32_t>(ZOGetInt64(&value, 0));
    return true;
}

using S = GlobalVariableState;
using E = CurrentEvent;

// A null setter makes a variable read-only. The order of entries does not decide the ids; that
// comes from the registration list, which finds accessors by name, so a name must be spelled the
// same in both.
const BuiltInVariableEntry kGameEntries[] = {
    {"score", &GetStateInteger<&S::score>, &SetStateInteger<&S::score>},
    {"lives", &GetStateInteger<&S::lives>, &SetLives},
    {"health", &GetHealth, &SetHealth},
    {"game_id", &GetStateInteger<&S::game_id>, nullptr},
    {"game_guid", &GetGameGuid, nullptr},
    {"game_display_name", &GetDisplayName, nullptr},
    {"game_project_name", &GetProjectName, nullptr},
    {"game_save_id", &GetSaveId, nullptr},
    {"working_directory", &GetWorkingDirectory, nullptr},
    {"temp_directory", &GetTempDirectory, nullptr},
    {"program_directory", &GetProgramDirectory, nullptr},
    {"cursor_sprite", &GetStateInteger<&S::cursor_sprite>, &SetStateInteger<&S::cursor_sprite>},
    {"show_score", &GetStateFlag<&S::show_score>, &SetShowScore},
    {"show_lives", &GetStateFlag<&S::show_lives>, &SetStateFlag<&S::show_lives>},
    {"show_health", &GetStateFlag<&S::show_health>, &SetStateFlag<&S::show_health>},
    {"caption_score", &GetCaption<&S::caption_score>, &SetCaption<&S::caption_score>},
    {"caption_lives", &GetCaption<&S::caption_lives>, &SetCaption<&S::caption_lives>},
    {"caption_health", &GetCaption<&S::caption_health>, &SetCaption<&S::caption_health>},
    {"fps", &GetStateInteger<&S::fps>, nullptr},
    {"fps_real", &GetFpsReal, nullptr},
    {"current_time", &GetCurrentTime, nullptr},
    {"current_year", &GetCalendar<0>, nullptr},
    {"current_month", &GetCalendar<1>, nullptr},
    {"current_day", &GetCalendar<2>, nullptr},
    {"current_weekday", &GetCalendar<3>, nullptr},
    {"current_hour", &GetCalendar<4>, nullptr},
    {"current_minute", &GetCalendar<5>, nullptr},
    {"current_second", &GetCalendar<6>, nullptr},
    {"event_type", &GetCurrentEvent<&E::type>, nullptr},
    {"event_number", &GetCurrentEvent<&E::number>, nullptr},
    {"event_object", &GetCurrentEvent<&E::object>, nullptr},
    {"event_action", &GetEventAction, nullptr},
    {"secure_mode", &GetZero, nullptr},
    {"error_occurred", &GetErrorOccurred, &SetErrorOccurred},
    {"error_last", &GetErrorLast, &SetErrorLast},
    {"application_surface", &GetStateInteger<&S::application_surface>, nullptr},
    {"font_texture_page_size", &GetFontPageSize, &SetFontPageSize},
};

} // namespace

BuiltInVariableTable VariableGlobal_GameTable() {
    return BuiltIn_Table(kGameEntries);
}
