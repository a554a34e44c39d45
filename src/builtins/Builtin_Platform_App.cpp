// The platform family's built-ins that do real work: base64, MD5 and SHA-1 of texts and files,
// the application surface, the release mode, game switching, and the analytics and phone-tile
// names that only check and log.
#include "builtins/Builtin_Platform.h"

#include "builtins/Builtins_Hooks.h"
#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Support_Base64.h"
#include "core/Support_Md5.h"
#include "core/Support_Utf8.h"
#include "ds/Digest_Sha1.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Surface.h"
#include "platform/File_SaveArea.h"
#include "render/AppSurface_Main.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- digests ------------------------------------------------------------------------------

// A string argument's text; anything else is the empty text after the getter's report.
const char* TextArgument(int argc, RValue* args) {
    const char* text = argc >= 1 ? ZOGetString(args, 0) : nullptr;
    return text != nullptr ? text : "";
}

// Each character decoded from UTF-8 (code points up to U+FFFF) as one 16-bit little-endian unit.
std::vector<uint8_t> Utf16Bytes(const char* text) {
    std::vector<uint8_t> bytes;
    for (const char* cursor = text; *cursor != '\0';) {
        const uint16_t unit = UTF8_DecodeNext(&cursor);
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

struct Md5 {
    MD5Context context;
    Md5() { MD5_Init(&context); }
    void Update(const void* bytes, size_t length) { MD5_Update(&context, bytes, length); }
    std::string Finish() {
        MD5_Final(&context);
        char text[33];
        for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", context.digest[i]);
        return text;
    }
};

struct Sha1 {
    SHA1Context context;
    Sha1() { SHA1_Init(&context); }
    void Update(const void* bytes, size_t length) { SHA1_Update(&context, static_cast<const uint8_t*>(bytes), length); }
    std::string Finish() {
        SHA1_Final(&context);
        char text[kSHA1TextSize];
        SHA1_ToText(&context, text);
        return text;
    }
};

template <typename Digest, bool Unicode>
BUILTIN_ROUTINE(F_DigestString) {
    const char* text = TextArgument(argc, args);
    Digest digest;
    if (Unicode) {
        const std::vector<uint8_t> bytes = Utf16Bytes(text);
        digest.Update(bytes.data(), bytes.size());
    } else {
        digest.Update(text, std::strlen(text));
    }
    RValue_SetString(result, digest.Finish().c_str());
}

// The digest of a file of the save area, else of the game folder, read in blocks; the empty
// text when it is in neither.
template <typename Digest>
BUILTIN_ROUTINE(F_DigestFile) {
    const char* name = TextArgument(argc, args);
    std::string path;
    const bool found = (LoadSave_SaveFileExists(name) && LoadSave_MapSave(name, &path)) ||
                       (LoadSave_BundleFileExists(name) && LoadSave_MapBundle(name, &path));
    std::FILE* file = found ? std::fopen(path.c_str(), "rb") : nullptr;
    if (file == nullptr) {
        RValue_SetString(result, "");
        return;
    }
    Digest digest;
    char block[2048];
    for (size_t read; (read = std::fread(block, 1, sizeof block, file)) > 0;) digest.Update(block, read);
    std::fclose(file);
    RValue_SetString(result, digest.Finish().c_str());
}

BUILTIN_ROUTINE(F_Base64Encode) {
    const char* text = TextArgument(argc, args);
    const size_t length = std::strlen(text);
    std::string encoded(Base64_EncodedSize(length), '\0');
    Base64_Encode(text, length, encoded.data());
    RValue_SetString(result, encoded.c_str());
}

// The decoded bytes taken as a text: up to the first zero byte.
BUILTIN_ROUTINE(F_Base64Decode) {
    const char* text = TextArgument(argc, args);
    const size_t size = 3 * std::strlen(text) / 4 + 4;
    std::vector<char> decoded(size, '\0');
    Base64_Decode(text, static_cast<int>(size), decoded.data(), true);
    RValue_SetString(result, decoded.data());
}

// ---- the application surface ---------------------------------------------------------------

BUILTIN_ROUTINE(F_ApplicationSurfaceEnable) {
    if (argc >= 1) AppSurface_Enable(ZOGetReal(args, 0) > 0.5);
}

BUILTIN_ROUTINE(F_ApplicationSurfaceDrawEnable) {
    if (argc >= 1) AppSurface_DrawEnable(ZOGetReal(args, 0) > 0.5);
}

BUILTIN_ROUTINE(F_ApplicationSurfaceIsEnabled) {
    RValue_SetReal(result, AppSurface_Enabled() ? 1 : 0);
}

// [left, top, right, bottom] of where the surface is drawn in the window.
BUILTIN_ROUTINE(F_ApplicationGetPosition) {
    const int32_t windowWidth = g_Display.backBufferWidth, windowHeight = g_Display.backBufferHeight;
    const bool sized = AppSurface_Enabled() && g_ApplicationSurface.width > 0 && g_ApplicationSurface.height > 0;
    const AppSurfaceRect shown = AppSurface_Placement(
        sized ? g_ApplicationSurface.width : windowWidth, sized ? g_ApplicationSurface.height : windowHeight, 0, 0,
        static_cast<float>(windowWidth), static_cast<float>(windowHeight), g_Display.keepAspect);
    RValue_Free(result);
    result = make_array();
    if (result.arr == nullptr) return;
    result.arr->owner = &result;
    const int32_t corners[4] = {static_cast<int32_t>(shown.x), static_cast<int32_t>(shown.y),
                                static_cast<int32_t>(shown.x + shown.width),
                                static_cast<int32_t>(shown.y + shown.height)};
    for (int32_t i = 3; i >= 0; --i) RefArray_SetValue(result, make_real(corners[i]), i);
}

// ---- the program --------------------------------------------------------------------------

BUILTIN_ROUTINE(F_ReleaseMode) {
    if (argc < 1 || Builtins_Hooks().program.setReleaseMode == nullptr) return;
    Builtins_Hooks().program.setReleaseMode(ZOGetReal(args, 0) < 0.5);
}

BUILTIN_ROUTINE(F_PlayerLaunchArgs) {
    const char* text =
        Builtins_Hooks().program.launchArguments != nullptr ? Builtins_Hooks().program.launchArguments() : nullptr;
    RValue_SetString(result, text != nullptr ? text : "");
}

BUILTIN_ROUTINE(F_PlayerRestarted) {
    RValue_SetReal(result,
                   Builtins_Hooks().program.isRestarted != nullptr && Builtins_Hooks().program.isRestarted() ? 1 : 0);
}

// zow_player_run(game file, save folder, two more that are not read): the game is taken from the
// save area when it is there, else from the game folder when it is there, else the save area.
BUILTIN_ROUTINE(F_PlayerRun) {
    if (argc < 2) return;
    const char* game = ZOGetString(args, 0);
    const char* folder = ZOGetString(args, 1);
    if (game == nullptr || folder == nullptr) return;
    std::string gamePath, folderPath;
    const bool fromGameFolder = !LoadSave_SaveFileExists(game) && LoadSave_BundleFileExists(game);
    const bool mapped = fromGameFolder ? LoadSave_MapBundle(game, &gamePath) : LoadSave_MapSave(game, &gamePath);
    // A name the save area refuses names no game to switch to.
    if (!mapped || !LoadSave_MapSave(folder, &folderPath)) return;
    if (Builtins_Hooks().program.requestGameSwitch != nullptr)
        Builtins_Hooks().program.requestGameSwitch(gamePath.c_str(), folderPath.c_str());
}

// ---- analytics and phone tiles -------------------------------------------------------------

BUILTIN_ROUTINE(F_AnalyticsEvent) {
    if (argc >= 1) ZOGetString(args, 0);
}

// The name, then (count - 1) / 2 pairs of a text key and a number value.
BUILTIN_ROUTINE(F_AnalyticsEventExt) {
    if (argc < 1) return;
    ZOGetString(args, 0);
    if (argc < 3) return;
    for (int pair = 0; pair < (argc - 1) / 2; ++pair) {
        if (!is_string(args[1 + 2 * pair]) || RValue_Kind(args[2 + 2 * pair]) != VALUE_REAL) {
            Error_Display("malformed analytics parameter must be string, number pair", false);
            return;
        }
    }
}

constexpr const char* kTilesUnsupported = "Windows Phone functionality not supported on this platform\n";

// A tile name of one text argument: the not-supported line when given exactly one text, else its
// own line. Result 0.
template <const char* WrongArguments>
BUILTIN_ROUTINE(F_TileText) {
    RValue_SetReal(result, 0);
    g_DebugConsole->Output("%s", argc == 1 && is_string(args[0]) ? kTilesUnsupported : WrongArguments);
}

// Names that write the not-supported line without a check.
template <bool SetsZero>
BUILTIN_ROUTINE(F_TileUnchecked) {
    if (SetsZero) RValue_SetReal(result, 0);
    g_DebugConsole->Output("%s", kTilesUnsupported);
}

// One to nine arguments whose first is a text; every text argument is read.
BUILTIN_ROUTINE(F_TileCycleImages) {
    RValue_SetReal(result, 0);
    if (argc >= 1 && argc <= 9 && is_string(args[0])) {
        for (int i = 0; i < argc; ++i)
            if (is_string(args[i])) ZOGetString(args, i);
        g_DebugConsole->Output("%s", kTilesUnsupported);
        return;
    }
    g_DebugConsole->Output("incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to "
                           "filename9 )\n");
    Error_ReportRuntime("Illegal argument count", false);
}

constexpr char kTitle[] = "incorrect arguments to winphone_tile_title( title )\n";
constexpr char kBackTitle[] = "incorrect arguments to winphone_tile_back_title( title )\n";
constexpr char kBackContent[] = "incorrect arguments to winphone_tile_back_content( content )\n";
constexpr char kBackContentWide[] = "incorrect arguments to winphone_tile_back_content_wide( content )\n";
constexpr char kFrontImage[] = "incorrect arguments to winphone_tile_front_image( filename )\n";
constexpr char kFrontImageSmall[] = "incorrect arguments to winphone_tile_front_image_small( filename )\n";
constexpr char kFrontImageWide[] = "incorrect arguments to winphone_tile_front_image_wide( filename )\n";
constexpr char kBackImage[] = "incorrect arguments to winphone_tile_back_image( filename )\n";
constexpr char kBackImageWide[] = "incorrect arguments to winphone_tile_back_image_wide( filename )\n";
constexpr char kIconImage[] = "incorrect arguments to winphone_tile_icon_image( filename )\n";
constexpr char kSmallIconImage[] = "incorrect arguments to winphone_tile_small_icon_image( filename )\n";
constexpr char kSmallBackgroundImage[] = "incorrect arguments to winphone_tile_small_background_image( filename )\n";

const BuiltinImpl kPlatformAppBuiltins[] = {
    {"base64_encode", F_Base64Encode},
    {"base64_decode", F_Base64Decode},
    {"md5_string_unicode", F_DigestString<Md5, true>},
    {"md5_string_utf8", F_DigestString<Md5, false>},
    {"md5_file", F_DigestFile<Md5>},
    {"sha1_string_unicode", F_DigestString<Sha1, true>},
    {"sha1_string_utf8", F_DigestString<Sha1, false>},
    {"sha1_file", F_DigestFile<Sha1>},
    {"analytics_event", F_AnalyticsEvent},
    {"analytics_event_ext", F_AnalyticsEventExt},
    {"winphone_tile_title", F_TileText<kTitle>},
    {"winphone_tile_count", F_TileUnchecked<false>},
    {"winphone_tile_back_title", F_TileText<kBackTitle>},
    {"winphone_tile_back_content", F_TileText<kBackContent>},
    {"winphone_tile_back_content_wide", F_TileText<kBackContentWide>},
    {"winphone_tile_front_image", F_TileText<kFrontImage>},
    {"winphone_tile_front_image_small", F_TileText<kFrontImageSmall>},
    {"winphone_tile_front_image_wide", F_TileText<kFrontImageWide>},
    {"winphone_tile_back_image", F_TileText<kBackImage>},
    {"winphone_tile_back_image_wide", F_TileText<kBackImageWide>},
    {"winphone_tile_background_color", F_TileUnchecked<false>},
    {"winphone_tile_background_colour", F_TileUnchecked<false>},
    {"winphone_tile_icon_image", F_TileText<kIconImage>},
    {"winphone_tile_small_icon_image", F_TileText<kSmallIconImage>},
    {"winphone_tile_wide_content", F_TileUnchecked<true>},
    {"winphone_tile_cycle_images", F_TileCycleImages},
    {"winphone_tile_small_background_image", F_TileText<kSmallBackgroundImage>},
    {"vtl_release_mode", F_ReleaseMode},
    {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable},
    {"application_get_position", F_ApplicationGetPosition},
    {"application_surface_enable", F_ApplicationSurfaceEnable},
    {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled},
    {"zow_player_run", F_PlayerRun},
    {"zow_player_restarted", F_PlayerRestarted},
    {"zow_player_launch_args", F_PlayerLaunchArgs},
};

} // namespace

BuiltinImplList PlatformApp_Builtins() {
    return MakeBuiltinImplList(kPlatformAppBuiltins);
}
