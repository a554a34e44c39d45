// The profiler's text report: the totals, then one row per marker with the nodes of the same
// marker under different parents merged, the most expensive first.
#include "devtools/Profiler.h"

#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Function_Table.h"
#include "core/String_Support.h"
#include "gamefile/Game_Data.h"
#include "platform/File_SaveArea.h"
#include "world/Step_Main.h"

#include <algorithm>
#include <cstdio>

namespace {

// Longest line in characters, not counting the line break that AddLine adds.
constexpr size_t kLineMax = 1022;

// Indexed by platform code, so the order is fixed; entry 0 must stay "Win32" for
// PROFILER_IDE_PLATFORM.
const char* const kPlatformNames[] = {
    "Win32", "MacOSX", "PSP",    "iOS",  "Android", "Symbian", "Linux", "WindowsPhone", "Tizen",       "Windows8Native",
    "WiiU",  "3DS",    "PSVita", "BB10", "PS4",     "XboxOne", "PS3",   "Xbox360",      "Windows UWP",
};

// Totals of one marker, summed over the nodes that share its key.
struct ReportRow {
    uint32_t key;
    uint64_t calls;
    uint64_t time;
};

// Names of the code entries by index, taken once per run (the first report).
void BuildCodeNames(CProfiler& p) {
    if (p.codeNamesBuilt) return;
    p.codeNamesBuilt = true;
    const int32_t count = Code_ListedCount();
    p.codeNames.assign(count > 0 ? static_cast<size_t>(count) : 0, std::string());
    for (CCode* code = Code_FirstListed(); code != nullptr; code = code->m_pNext) {
        // Only indices inside the table are stored. Slots left empty make Profiler_MarkerName
        // answer "<?>".
        if (code->m_index >= 0 && code->m_index < count && code->m_name != nullptr)
            p.codeNames[static_cast<size_t>(code->m_index)] = code->m_name;
    }
}

void AddLine(std::string& out, const std::string& line) {
    out.append(line, 0, std::min(line.size(), kLineMax));
    out += '\n';
}

// Zero stands in where there is nothing to divide by: no profiled frames, or a marker that was
// opened but never completed a call.
float Ratio(float numerator, float denominator) {
    return denominator != 0.0f ? numerator / denominator : 0.0f;
}

} // namespace

const char* Profiler_PlatformName(int32_t code) {
    constexpr int32_t count = static_cast<int32_t>(sizeof kPlatformNames / sizeof kPlatformNames[0]);
    return code >= 0 && code < count ? kPlatformNames[code] : "?";
}

// Undoes the packing of the key: 0x20000015 is category 2, id 21. Each lookup that finds no name
// falls through to "<?>". Code entries have names only after BuildCodeNames has run, which
// Profiler_Report does first.
std::string Profiler_MarkerName(uint32_t key) {
    const uint32_t category = key >> 28;
    const auto id = static_cast<int32_t>(key & 0x0FFFFFFFu);
    if (category == PROFILER_CATEGORY_BUILTIN) {
        const RFunction* record = Function_Record(id);
        if (record != nullptr) return record->name;
    } else if (category == PROFILER_CATEGORY_CODE) {
        const std::vector<std::string>& names = g_Profiler.codeNames;
        // The id has 28 bits at most, so it is never negative and the cast to size_t keeps its
        // value.
        if (static_cast<size_t>(id) < names.size() && !names[static_cast<size_t>(id)].empty())
            return names[static_cast<size_t>(id)];
    } else if (category == PROFILER_CATEGORY_RUNNER) {
        const char* stage = Step_ProfilerMarkerName(id);
        if (stage != nullptr) return String_Format("[%s]", stage);
    }
    return "<?>";
}

// Builds the text from the running totals and changes none of them, so it can be called
// repeatedly. With a frameTotal of 1600000 microseconds over 100 frames it prints 1600 as the
// total and 16.00 as the average.
std::string Profiler_Report() {
    CProfiler& p = g_Profiler;
    BuildCodeNames(p);
    const auto frames = static_cast<float>(p.frames);
    const float frameMs = static_cast<float>(p.frameTotal) / 1000.0f;
    const float stepMs = static_cast<float>(p.stepTotal) / 1000.0f;

    // One row per marker, whatever its parents.
    std::vector<ReportRow> rows;
    // Record 0 is the root, which no marker opened, so it gets no row.
    for (size_t i = 1; i < p.markers.size(); ++i) {
        const ProfilerMarkerRecord& record = p.markers[i];
        auto row = std::find_if(rows.begin(), rows.end(), [&](const ReportRow& r) { return r.key == record.key; });
        if (row == rows.end()) {
            rows.push_back({record.key, record.calls, record.time});
        } else {
            row->calls += record.calls;
            // Node times include nested markers, so rows can add up to more than the frame total.
            // A marker that takes 10 ms and opens itself again for 4 of them shows 14 ms.
            row->time += record.time;
        }
    }
    // Being stable, the sort leaves rows with equal times in the order their markers first
    // appeared in the tree.
    std::stable_sort(rows.begin(), rows.end(), [](const ReportRow& a, const ReportRow& b) { return a.time > b.time; });

    std::string out;
    // The IDE reads the platform of a report by its name here and expects "Win32" from a
    // desktop runner, whatever system the runner runs on.
    AddLine(out, String_Format("%s (%s)", Game_Data().file_name.c_str(), Profiler_PlatformName(PROFILER_IDE_PLATFORM)));
    AddLine(out, String_Format("%-30s %d", "Frame Count:", p.frames));
    AddLine(out, String_Format("%-30s %d", "Frame total ms:", static_cast<int32_t>(frameMs)));
    AddLine(out, String_Format("%-30s %.2f", "Average frame time(ms):", static_cast<double>(Ratio(frameMs, frames))));
    AddLine(out, String_Format("%-30s %.2f", "Average step time(ms):", static_cast<double>(Ratio(stepMs, frames))));
    AddLine(out, "");
    AddLine(out, String_Format("%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME"));
    for (const ReportRow& row : rows) {
        const auto time = static_cast<float>(row.time);
        const auto calls = static_cast<float>(row.calls);
        // The factor turns microseconds into milliseconds. A row with 250000 microseconds and 500
        // calls over 100 frames prints 2.500 per frame, 0.500 per call and 5.000 calls per frame.
        const float perFrame = Ratio(time, frames) * 0.001f;
        const float perCall = Ratio(time, calls) * 0.001f;
        const float callsPerFrame = Ratio(calls, frames);
        // The widths only pad: a name longer than 50 characters is printed in full and pushes the
        // other columns right.
        AddLine(out, String_Format("%-50s %-12.3f %-12.3f %.3f", Profiler_MarkerName(row.key).c_str(),
                                   static_cast<double>(perFrame), static_cast<double>(perCall),
                                   static_cast<double>(callsPerFrame)));
    }
    return out;
}

// Mode "w" replaces the previous report, so the file holds only the latest one. The file is opened
// before the report is built, and a failure costs no more than two console lines; the totals stay
// for the next attempt.
void Profiler_DumpToFile() {
    CProfiler& p = g_Profiler;
    std::FILE* file = LoadSave_fopen(p.dumpFile.c_str(), "w");
    g_DebugConsole->Output("Dumping profile data to %s\n", p.dumpFile.c_str());
    if (file == nullptr) {
        g_DebugConsole->Output("...FAILED to open file\n");
        return;
    }
    const std::string report = Profiler_Report();
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
}

// Does not look at enabled, so a run whose profiling was switched off meanwhile still gets its
// final report.
void Profiler_DumpIfEnabled() {
    const CProfiler& p = g_Profiler;
    if (p.initialised && p.dumping && !p.dumpFile.empty()) Profiler_DumpToFile();
}
