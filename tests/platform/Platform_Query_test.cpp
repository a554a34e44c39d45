// What the platform answers about itself on Linux: the kernel version, the locale's language
// and region, the os_ constants and variables, the pause notice, the processor counts and the
// hardware text, the adapters' info map, the GUI settings and the application surface's place.
#include "core/Constant_Table.h"
#include "core/Value_TestSupport.h"
#include "core/Variable_BuiltIn.h"
#include "ds/DS_Map.h"
#include "gfx/GR_Display.h"
#include "platform/Platform_Query.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"
#include "support/Scoped_Env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/utsname.h>

namespace {

// A version is major * 65536 + minor, so 6.1 gives 393217, and what follows the minor number is
// ignored. The text must begin with the major number and have a minor one. A number as large as
// 99999 gives -1 instead of carrying into the other part.
TEST(PlatformQuery, TheOsVersionIsTheKernelsMajorAndMinor) {
    struct Case {
        const char* release;
        double version;
    } cases[] = {
        {"6.1.0-18-amd64", 6 * 65536 + 1},
        {"5.15.0", 5 * 65536 + 15},
        {"4.19", 4 * 65536 + 19},
        {"6", -1},
        {"", -1},
        {"linux-6.1", -1},
        {"99999.1", -1},
        {"1.99999", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Platform_OSVersionFromRelease(c.release), c.version) << c.release;
    EXPECT_EQ(Platform_OSVersionFromRelease(nullptr), -1);

    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(Platform_OSVersion(), Platform_OSVersionFromRelease(name.release));
    EXPECT_GT(Platform_OSVersion(), 65536);
    EXPECT_EQ(Platform_GetOSType(), 6);
}

// Only the part before '_', '-' or '.' counts, in upper or lower case. Languages that share a
// primary language get the code of its first row, so sr and bs both give "hr". C and POSIX count
// as English, while an unknown language and an empty text give "--".
TEST(PlatformQuery, TheLanguageIsTheFirstTableRowOfTheLocalesPrimaryLanguage) {
    struct Case {
        const char* locale;
        const char* code;
    } cases[] = {
        {"da_DK.UTF-8", "da"}, {"cs_CZ", "cs"},       {"hsb_DE.UTF-8", "dsb"}, // Sorbian: the first 0x2E row
        {"dsb_DE", "dsb"},     {"sr_RS@latin", "hr"}, {"bs_BA", "hr"},         {"nb_NO.UTF-8", "no"}, {"nn_NO", "no"},
        {"ca_ES", "ca"},       {"en_GB.UTF-8", "en"}, {"de-AT", "de"},         {"DA_dk", "da"},       {"C", "en"},
        {"POSIX", "en"},       {"C.UTF-8", "en"},     {"fa_IR", "--"},         {"xx_YY", "--"},       {"", "--"},
    };
    for (const Case& c : cases) EXPECT_EQ(Platform_LanguageFromLocale(c.locale), c.code) << c.locale;
}

// The country is what follows '_' up to '.' or '@', cut to nine characters, as the twelve-letter
// case shows. A locale without a country gives an empty text.
TEST(PlatformQuery, TheRegionIsTheLocalesCountry) {
    EXPECT_EQ(Platform_RegionFromLocale("da_DK.UTF-8"), "DK");
    EXPECT_EQ(Platform_RegionFromLocale("en_US@euro"), "US");
    EXPECT_EQ(Platform_RegionFromLocale("C"), "");
    EXPECT_EQ(Platform_RegionFromLocale("xx_ABCDEFGHIJKL"), "ABCDEFGHI");
}

TEST(PlatformQuery, TheUsersLocaleIsLcAllThenLcMessagesThenLang) {
    ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "cs_CZ.UTF-8");
    EXPECT_EQ(Platform_GetLanguage(), "cs");
    EXPECT_EQ(Platform_GetRegion(), "CZ");
    {
        ScopedEnv inner("LC_MESSAGES", "da_DK");
        EXPECT_EQ(Platform_GetLanguage(), "da");
        // LC_MESSAGES is still da_DK here, so "dsb" shows that LC_ALL outranks it. Both overrides
        // must end with this block, or the last check could not fall through to "en".
        ScopedEnv first("LC_ALL", "hsb_DE");
        EXPECT_EQ(Platform_GetLanguage(), "dsb");
    }
    // With all three unset the answer matches the C locale, not the "--" of an empty text.
    ScopedEnv none("LANG", nullptr);
    EXPECT_EQ(Platform_GetLanguage(), "en");
}

TEST(PlatformQuery, ConstantsAreAddedInOrderAndOsPspOnlyOutsideVersionTwoMode) {
    struct Case {
        const char* name;
        double value;
    } cases[] = {
        {"os_unknown", -1},
        {"os_windows", 0},
        {"os_win32", 0},
        {"os_linux", 6},
        {"os_amazon", 19},
        {"os_llvm_linux", 65542},
        {"os_llvm_winphone", 65543},
        {"device_emulator", 256},
        {"device_tablet", 2},
        {"browser_not_a_browser", -1},
        {"browser_ie_mobile", 10},
        {"achievement_challenge_launched", 1011},
        {"asset_timeline", 8},
        {"ds_type_priority", 6},
        {"fb_login_forcing_safari", 5},
        {"leaderboard_type_time_mins_secs", 1},
    };
    // The table is process-wide and is emptied before each round, so the count covers just this
    // call. The two counts differ by os_psp alone. It is emptied once more at the end so that no
    // constants are left for later tests.
    for (bool version2 : {false, true}) {
        Code_Constant_FreeAll();
        Platform_DefineOSConstants(version2);
        EXPECT_EQ(Code_Constant_Count(), version2 ? 92 : 93);
        for (const Case& c : cases) {
            const RValue* value = Code_Constant_Lookup(c.name);
            ASSERT_NE(value, nullptr) << c.name;
            EXPECT_EQ(value->real, c.value) << c.name;
        }
        const RValue* psp = Code_Constant_Lookup("os_psp");
        EXPECT_EQ(psp != nullptr, !version2);
    }
    Code_Constant_FreeAll();
}

// Looks a variable up by name and reads it through its getter, with no instance and no array
// index. ASSERT macros need a void function, so a missing routine is reported by EXPECT and
// followed by an early return. The -12345 matches no expected value, so the caller's own check
// fails too.
double ReadVariable(const char* name) {
    const int32_t id = Variable_BuiltIn_Find(name);
    const RVariableRoutine* routine = Variable_BuiltIn_Get(id);
    EXPECT_NE(routine, nullptr) << name;
    if (routine == nullptr) return -12345;
    EXPECT_FALSE(routine->canSet) << name;
    ScopedValue value;
    EXPECT_TRUE(routine->getter(nullptr, ARRAY_INDEX_NONE, value.v));
    return value.v.real;
}

TEST(PlatformQuery, TheOsVariablesAreReadOnlyAndGiveLinuxAnswers) {
    // With the registration of instance variables switched off, the os variables are the first in
    // the table, which is why os_type has id 0 and browser_height id 5. The hooks must be set
    // before Variable_BuiltIn_Init, which fills the table through them.
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.variables.registerInstanceVariables = nullptr;
        core.variables.registerGlobalVariables = Platform_DefineOSVariables;
    });
    Variable_BuiltIn_Init();
    g_Display.backBufferWidth = 800;
    g_Display.backBufferHeight = 600;
    EXPECT_EQ(ReadVariable("os_type"), 6);
    EXPECT_EQ(ReadVariable("os_device"), -1);
    EXPECT_EQ(ReadVariable("os_version"), Platform_OSVersion());
    EXPECT_EQ(ReadVariable("os_browser"), -1);
    EXPECT_EQ(ReadVariable("browser_width"), 800);
    EXPECT_EQ(ReadVariable("browser_height"), 600);
    EXPECT_EQ(Variable_BuiltIn_Find("os_type"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("browser_height"), 5);
    // Table, hooks and display state are shared by the whole process, so each is cleared for the
    // tests that follow.
    Variable_BuiltIn_Free();
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.variables.registerInstanceVariables = nullptr;
        core.variables.registerGlobalVariables = nullptr;
    });
    g_Display = SDisplayState{};
}

// The notice only marks a pause as pending. The next PauseEvent_Tick turns it into the paused
// state and the tick after that ends it, each with one console line. Ticks with nothing to change,
// the first and the fourth here, print nothing.
TEST(PlatformQuery, APauseNoticeMakesExactlyTheNextStepPaused) {
    ConsoleCapture console;
    PauseEvent_Reset();
    PauseEvent_Tick();
    EXPECT_FALSE(Platform_IsPaused());
    EXPECT_EQ(console.debug.text, "");
    Platform_FlagPauseEvent();
    EXPECT_FALSE(Platform_IsPaused()); // not before the step's service
    PauseEvent_Tick();
    EXPECT_TRUE(Platform_IsPaused());
    PauseEvent_Tick();
    EXPECT_FALSE(Platform_IsPaused());
    PauseEvent_Tick();
    EXPECT_FALSE(Platform_IsPaused());
    EXPECT_EQ(console.debug.text,
              "Pause event has been registered for this frame\nPause event has been unregistered\n");
}

// Text in the form of /proc/cpuinfo. Processors 0 and 2 share core 0, and 1 and 3 share core 1, so
// four logical processors make two cores. Just the first entry has a model name, which is enough
// for the brand.
const char* const kTwoCoresFourThreads =
    "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\nmodel name\t: Test CPU 9000\n\n"
    "processor\t: 1\nphysical id\t: 0\ncore id\t\t: 1\n\n"
    "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 0\n\n"
    "processor\t: 3\nphysical id\t: 0\ncore id\t\t: 1\n";

// Logical processors are counted by their entries, cores by distinct pairs of physical id and core
// id. Keying on the core id alone would merge core 0 of two sockets into one.
TEST(PlatformQuery, ProcessorCountsComeFromTheProcessorAndCoreEntries) {
    struct Case {
        const char* text;
        int32_t cores, logical;
    } cases[] = {
        {kTwoCoresFourThreads, 2, 4},
        // Two sockets with core 0 each: two cores.
        {"processor : 0\nphysical id : 0\ncore id : 0\nprocessor : 1\nphysical id : 1\ncore id : 0\n", 2, 2},
        // No core ids (as on some other processors): each processor is a core.
        {"processor : 0\nprocessor : 1\nprocessor : 2\n", 3, 3},
        // Nothing to count: the values stay.
        {"", -7, -8},
    };
    for (const Case& c : cases) {
        // These starting values show whether the function wrote to its outputs: the empty text
        // must leave both as they are.
        int32_t cores = -7, logical = -8;
        Platform_CountProcessorsFromText(c.text, &cores, &logical);
        EXPECT_EQ(cores, c.cores) << c.text;
        EXPECT_EQ(logical, c.logical) << c.text;
    }
    EXPECT_EQ(Platform_CpuBrandFromText(kTwoCoresFourThreads), "Test CPU 9000");
    EXPECT_EQ(Platform_CpuBrandFromText("processor : 0\n"), "");
    int32_t cores = 0, logical = 0;
    Platform_CountProcessors(&cores, &logical);
    EXPECT_GE(cores, 1);
    EXPECT_GE(logical, cores);
}

SAdapterInfo Adapter(const char* description, const char* device, int32_t width, int32_t height) {
    SAdapterInfo adapter;
    std::snprintf(adapter.description, sizeof adapter.description, "%s", description);
    std::snprintf(adapter.deviceName, sizeof adapter.deviceName, "%s", device);
    adapter.width = width;
    adapter.height = height;
    adapter.refreshRate = 60;
    adapter.bitsPerPixel = 32;
    return adapter;
}

TEST(PlatformQuery, TheHardwareTextHoldsItsMembersInOrderWithTheAdaptersLastFirst) {
    g_Display = SDisplayState{};
    g_Display.adapters = {Adapter("First", "x11", 1920, 1080), Adapter("Second", "x11", 1280, 1024)};
    const std::string text = Platform_DescribeHardware();
    size_t at = 0;
    // Each search starts where the last member was found, so the order is checked and not just the
    // contents. The mon value begins with the adapter count, then gives width, height, refresh
    // rate, bits per pixel and name for each adapter.
    for (const char* member : {"\"cpu\" : \"", "\"cpuN\" : \"", "\"w64\" : \"64\",", "\"phyM\" : \"0x", "\"ldM\" : \"",
                               "\"mon\" : \"2,(1280,1024,60,32,'Second',0x00000000,)(1920,1080,60,32,'First',"
                               "0x00000000,)\","}) {
        const size_t found = text.find(member, at);
        ASSERT_NE(found, std::string::npos) << member << " in " << text;
        at = found;
    }
    EXPECT_EQ(text.back(), ',');
    // The 12 is the length of the searched text, so memory is the position of the first hex digit.
    // The closing quote must come 16 characters later, which means small amounts are padded to
    // full width.
    const size_t memory = text.find("\"phyM\" : \"0x") + 12;
    EXPECT_EQ(text.substr(memory + 16, 2), "\",") << "16 hex digits";
    g_Display = SDisplayState{};
}

TEST(PlatformQuery, TheInfoMapDescribesEachAdapter) {
    DS_InstallAsyncMapService();
    g_Display = SDisplayState{};
    g_Display.adapters = {Adapter("Screen A", "x11", 800, 600), Adapter("Screen B", "wayland", 640, 480)};
    const int32_t id = Platform_GetInfoMap();
    CDS_Map* map = DS_MapFromIndex(id);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 10);
    auto text = [map](const char* key) {
        ScopedValue name(make_string(key));
        const CDS_MapEntry* entry = map->Find(name.v);
        const char* value = entry != nullptr ? RValue_GetText(entry->value) : nullptr;
        return std::string(value != nullptr ? value : "<none>");
    };
    EXPECT_EQ(text("video_adapter_0_name"), "Screen A");
    EXPECT_EQ(text("video_adapter_1_device_name"), "wayland");
    const std::string identifier = text("video_adapter_1_device_identifier");
    // The length of a GUID in braces: 32 hex digits, four hyphens and two braces.
    EXPECT_EQ(identifier.size(), 38u);
    EXPECT_EQ(identifier.front(), '{');
    EXPECT_NE(identifier, text("video_adapter_0_device_identifier"));
    // The caller destroys the map by its id. The map pointer, and the text lambda that captured
    // it, must not be used after this.
    DS_MapDestroy(id);
    g_Display = SDisplayState{};
}

TEST(PlatformQuery, WithoutADisplayTheDensityIs96) {
    EXPECT_EQ(Display_GetDpiX(), 96);
    EXPECT_EQ(Display_GetDpiY(), 96);
}

} // namespace
