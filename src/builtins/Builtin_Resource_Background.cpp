// The background members of the resource family: queries, backgrounds made from colours,
// gradients, files, the screen and surfaces, deleting, duplicating and assigning, saving as PNG,
// and prefetching or releasing their textures. Results start as the number 0. Members whose
// argument count differs between format levels read only the arguments the call passed.
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"
#include "builtins/Builtin_Resource_Prefetch.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "gfx/GR_Screen.h"
#include "resources/Background_Main.h"
#include "resources/Bitmap_Grab.h"
#include "resources/Bitmap_TBitmap.h"

#include <memory>
#include <vector>

namespace {

// Lets scripts query, create, change and save backgrounds. Each routine wraps its call's arguments
// in DrawArgs, turns argument 0 into a background through Background_Data where it needs one, and
// hands the work to the background table, the screen grabber or the prefetch helpers. Creating
// members first take an empty slot and then fill it, so the slot's index is their result. The
// routines are reached by name through the table at the end, and template parameters let several
// names share one body.
BUILTIN_ROUTINE(F_BackgroundName) {
    RValue_SetString(result, Background_GetName(DrawArgs(argc, args).Int(0)));
}

BUILTIN_ROUTINE(F_BackgroundExists) {
    RValue_SetReal(result, Background_Exists(DrawArgs(argc, args).Int(0)) ? 1.0 : 0.0);
}

// Shared body of the background_get_ queries. Read is fixed at compile time, so each query is its
// own function and Read only runs on a background that exists. A missing one gives -1, so a flag
// query has three outcomes: 1, 0 or -1.
template <double (*Read)(const CBackground&)>
BUILTIN_ROUTINE(F_BackgroundGet) {
    const CBackground* background = Background_Data(DrawArgs(argc, args).Int(0));
    RValue_SetReal(result, background != nullptr ? Read(*background) : -1.0);
}

// The functions from here to Preload are the Read arguments of F_BackgroundGet. They return double
// because that is the only number a result holds.
double Width(const CBackground& b) {
    return b.GetWidth();
}
double Height(const CBackground& b) {
    return b.GetHeight();
}
double Transparent(const CBackground& b) {
    return b.GetTransparent() ? 1 : 0;
}
double Smooth(const CBackground& b) {
    return b.GetSmooth() ? 1 : 0;
}
double Preload(const CBackground& b) {
    return b.GetPreload() ? 1 : 0;
}

// Argument 0 is the background that changes and argument 1 the one read from. The result is 0
// either way, so a script cannot tell from it whether both existed.
BUILTIN_ROUTINE(F_BackgroundSetAlphaFrom) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CBackground* background = Background_Data(a.Int(0));
    const CBackground* source = Background_Data(a.Int(1));
    if (background != nullptr && source != nullptr) background->SetAlphaFrom(*source);
}

// A flag argument read as "above 0", true when the call did not pass it (the preload flag of
// the shorter argument lists).
bool FlagOr(const DrawArgs& a, int index, bool absent) {
    // Has comes first so that a missing argument is never read. A passed flag is compared as a
    // real number: 0.2 counts as set, 0 and -1 as clear.
    return a.Has(index) ? a.Real(index) > 0.0 : absent;
}

BUILTIN_ROUTINE(F_BackgroundCreateColour) {
    const DrawArgs a(argc, args);
    const int32_t index = Background_AddEmpty();
    // The look-up is used without a null check because the slot was added on the line before.
    // Arguments 0 to 2 are required; leaving out argument 3 turns preload on.
    Background_Data(index)->CreateColour(a.Int(0), a.Int(1), a.Colour(2), FlagOr(a, 3, true));
    RValue_SetReal(result, index);
}

BUILTIN_ROUTINE(F_BackgroundCreateGradient) {
    const DrawArgs a(argc, args);
    const int32_t index = Background_AddEmpty();
    // Two colours and a whole number precede the flag here, so preload is argument 5 and not 3 as
    // in F_BackgroundCreateColour.
    Background_Data(index)->CreateGradient(a.Int(0), a.Int(1), a.Colour(2), a.Colour(3), a.Int(4), FlagOr(a, 5, true));
    RValue_SetReal(result, index);
}

BUILTIN_ROUTINE(F_BackgroundReplace) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    const int32_t index = a.Int(0);
    // Checked before the file is touched, so a wrong index reports an error and leaves the result
    // at 0.
    if (Background_Data(index) == nullptr) {
        Error_ReportRuntime("Trying to replace non-existing background.", false);
        return;
    }
    // Only the number is written; this relies on RValue_SetReal above having made the result a
    // real already.
    result.real = Background_Replace(index, a.Text(1), a.Real(2) > 0.0, a.Real(3) > 0.0, FlagOr(a, 4, true)) ? 1 : 0;
}

BUILTIN_ROUTINE(F_BackgroundAdd) {
    const DrawArgs a(argc, args);
    // The result is what Background_Add returns. With three arguments, FlagOr finds no argument 3
    // and asks for preload.
    RValue_SetReal(result, Background_Add(a.Text(0), a.Real(1) > 0.0, a.Real(2) > 0.0, FlagOr(a, 3, true)));
}

// Takes just the file and one flag, and has no preload argument to default.
BUILTIN_ROUTINE(F_BackgroundAddAlpha) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, Background_AddAlpha(a.Text(0), a.Bool(1)));
}

// Same order as F_BackgroundReplace: result set to 0, existence checked, then the outcome of the
// replacement stored as 1 or 0.
BUILTIN_ROUTINE(F_BackgroundReplaceAlpha) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    if (Background_Data(a.Int(0)) == nullptr) {
        Error_ReportRuntime("Trying to replace non-existing background.", false);
        return;
    }
    result.real = Background_ReplaceAlpha(a.Int(0), a.Text(1), a.Bool(2)) ? 1 : 0;
}

// Shared by background_add_background and background_replace_background. It reads no arguments,
// writes a console line and gives -1.
BUILTIN_ROUTINE(F_BackgroundUnsupported) {
    g_DebugConsole->Output("unsupported function");
    RValue_SetReal(result, -1.0);
}

// A new background from a grabbed bitmap; the new slot is the result even when nothing could
// be grabbed.
void CreateFromGrab(RValue& result, std::unique_ptr<TBitmap> bitmap, bool transparent, bool smooth, bool preload,
                    bool keepAlpha) {
    // The slot is taken before the bitmap is looked at, so a failed grab still uses up an index
    // and leaves an empty background there.
    const int32_t index = Background_AddEmpty();
    RValue_SetReal(result, index);
    // The background gets a borrowed pointer. The unique_ptr keeps ownership and deletes the
    // bitmap once this call is over.
    if (bitmap != nullptr)
        Background_Data(index)->CreateFromBitmap(bitmap.get(), transparent, smooth, preload, keepAlpha);
}

// (x, y, w, h, remove background, smooth) or (x, y, w, h, transparent, smooth, preload).
BUILTIN_ROUTINE(F_BackgroundCreateFromScreen) {
    const DrawArgs a(argc, args);
    // The unique_ptr takes over the grabbed bitmap at once. A null grab is allowed, as
    // CreateFromGrab checks for it.
    std::unique_ptr<TBitmap> bitmap(GR_ScreenGrabBitmap(a.Int(0), a.Int(1), a.Int(2), a.Int(3)));
    const bool transparent = a.Real(4) > 0.0;
    // The count picks the form. Seven arguments carry a preload flag and never keep the alpha; six
    // mean no preload, and the alpha is kept exactly when the background is not to be removed.
    if (a.Count() >= 7)
        CreateFromGrab(result, std::move(bitmap), transparent, a.Real(5) > 0.0, a.Real(6) > 0.0, false);
    else
        CreateFromGrab(result, std::move(bitmap), transparent, a.Real(5) > 0.0, false, !transparent);
}

// (surface, x, y, w, h, transparent, smooth[, preload]).
BUILTIN_ROUTINE(F_BackgroundCreateFromSurface) {
    const DrawArgs a(argc, args);
    std::unique_ptr<TBitmap> bitmap(GR_Surface_GrabBitmap(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4)));
    const bool transparent = a.Bool(5);
    // Without argument 7 preload is on, unlike the six-argument screen grab, where it is off.
    // Alpha is kept only when transparent is false.
    CreateFromGrab(result, std::move(bitmap), transparent, a.Bool(6), a.Has(7) ? a.Bool(7) : true, !transparent);
}

BUILTIN_ROUTINE(F_BackgroundDelete) {
    const int32_t index = DrawArgs(argc, args).Int(0);
    RValue_SetReal(result, 0.0);
    // Tested here so that a bad index raises the error; a failure inside Background_Delete only
    // shows as a 0 result.
    if (Background_Data(index) == nullptr) {
        Error_ReportRuntime("Trying to delete non-existing background.", false);
        return;
    }
    result.real = Background_Delete(index) ? 1 : 0;
}

BUILTIN_ROUTINE(F_BackgroundDuplicate) {
    const int32_t index = DrawArgs(argc, args).Int(0);
    if (Background_Data(index) == nullptr) {
        Error_ReportRuntime("Trying to duplicate non-existing background.", false);
        // A missing source gives -1, set on this path because the routine does not start its
        // result at 0.
        RValue_SetReal(result, -1.0);
        return;
    }
    RValue_SetReal(result, Background_Duplicate(index));
}

BUILTIN_ROUTINE(F_BackgroundAssign) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    // There is no existence test here: Background_Assign's own verdict decides whether the error
    // is raised. The result is 0 in both cases.
    if (!Background_Assign(a.Int(0), a.Int(1))) Error_ReportRuntime("Error assigning a background.", false);
}

BUILTIN_ROUTINE(F_BackgroundSave) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    const CBackground* background = Background_Data(a.Int(0));
    const char* name = a.Text(1);
    // A missing background and a missing file name share one error text.
    if (background == nullptr || name == nullptr) {
        Error_ReportRuntime("Trying to save non-existing background bitmap.", false);
        return;
    }
    const CBitmap32* bitmap = background->GetBitmap();
    // A background can exist without usable pixels. That case gets a console line instead of a
    // runtime error, and must be caught before GetData and the sizes are read.
    if (bitmap == nullptr || !bitmap->IsValid()) {
        g_DebugConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    Draw_SavePixelsPNG(name, bitmap->GetData(), bitmap->GetWidth(), bitmap->GetHeight());
}

// Callback given to Prefetch_One and Prefetch_Array to list a background's textures. False means
// the id was not found and leaves the outputs untouched; true sets supported and a count of 0 or
// 1.
bool BackgroundTextures(int32_t id, bool* supported, int32_t* textures, int32_t* count, int32_t capacity) {
    const CBackground* background = Background_Data(id);
    if (background == nullptr) return false;
    *supported = true;
    *count = 0;
    // Leaves before the write below, so a caller with no room gets a count of 0 and textures is
    // not touched.
    if (capacity < 1) return true;
    const TPageEntry* entry = background->GetPageEntry();
    // A background with a page entry uses that page's texture, otherwise its own. With entry
    // texture 7, textures[0] becomes 7 and count 1.
    textures[(*count)++] = entry != nullptr ? entry->texture : background->GetTextureId();
    return true;
}

// background_flush releases what background_prefetch loads, and names itself in its texts.
template <bool Release>
BUILTIN_ROUTINE(F_BackgroundPrefetch) {
    // Only the first text is filled in, and the id replaces its %d. Each Release value has its own
    // static copy, so the text and the action cannot disagree.
    static const PrefetchTexts kTexts = {Release ? "background_flush: Background id %d not found\n"
                                                 : "background_prefetch: Background id %d not found\n",
                                         nullptr, nullptr, nullptr, nullptr};
    RValue_SetReal(result, Prefetch_One(DrawArgs(argc, args).Int(0), BackgroundTextures, kTexts, Release));
}

template <bool Release>
BUILTIN_ROUTINE(F_BackgroundPrefetchMulti) {
    // The order of the texts must match the fields of PrefetchTexts. The %d in the first stands
    // for a background id, in the last for the position of an array entry.
    static const PrefetchTexts kTexts = {
        Release ? "background_flush_multi: Background id %d not found\n"
                : "background_prefetch_multi: Background id %d not found\n",
        nullptr,
        Release ? "background_flush_multi: parameter should be array of sprite indices\n"
                : "background_prefetch_multi: parameter should be array of sprite indices\n",
        Release ? "background_flush_multi: array parameter invalid\n"
                : "background_prefetch_multi: array parameter invalid\n",
        Release ? "background_flush_multi: array entry %d has wrong type\n"
                : "background_prefetch_multi: array entry %d has wrong type\n"};
    const DrawArgs a(argc, args);
    // Stands in for an argument that was not passed, so Prefetch_Array receives an undefined value
    // and no missing argument is dereferenced.
    const RValue none = make_undefined();
    RValue_SetReal(result, Prefetch_Array(a.Has(0) ? *a.Value(0) : none, BackgroundTextures, kTexts, Release));
}

// Pairs each script name with its routine. Several names may share a routine, as both spellings of
// colour do, but a name should occur once over all lists: BuiltinBinder records repeats as
// duplicates.
const BuiltinImpl kResourceBackgroundBuiltins[] = {
    {"background_name", F_BackgroundName},
    {"background_exists", F_BackgroundExists},
    {"background_get_name", F_BackgroundName},
    {"background_get_width", F_BackgroundGet<Width>},
    {"background_get_height", F_BackgroundGet<Height>},
    {"background_get_transparent", F_BackgroundGet<Transparent>},
    {"background_get_smooth", F_BackgroundGet<Smooth>},
    {"background_get_preload", F_BackgroundGet<Preload>},
    {"background_set_alpha_from_background", F_BackgroundSetAlphaFrom},
    {"background_create_color", F_BackgroundCreateColour},
    {"background_create_colour", F_BackgroundCreateColour},
    {"background_replace", F_BackgroundReplace},
    {"background_create_from_screen", F_BackgroundCreateFromScreen},
    {"background_create_from_surface", F_BackgroundCreateFromSurface},
    {"background_create_gradient", F_BackgroundCreateGradient},
    {"background_add", F_BackgroundAdd},
    {"background_add_background", F_BackgroundUnsupported},
    {"background_replace_background", F_BackgroundUnsupported},
    {"background_add_alpha", F_BackgroundAddAlpha},
    {"background_replace_alpha", F_BackgroundReplaceAlpha},
    {"background_delete", F_BackgroundDelete},
    {"background_duplicate", F_BackgroundDuplicate},
    {"background_assign", F_BackgroundAssign},
    {"background_save", F_BackgroundSave},
    {"background_prefetch", F_BackgroundPrefetch<false>},
    {"background_prefetch_multi", F_BackgroundPrefetchMulti<false>},
    {"background_flush", F_BackgroundPrefetch<true>},
    {"background_flush_multi", F_BackgroundPrefetchMulti<true>},
};

} // namespace

// The way out of the unnamed namespace for this file's routines. The table has static storage, so
// it lives as long as the program.
BuiltinImplList ResourceBackground_Builtins() {
    return MakeBuiltinImplList(kResourceBackgroundBuiltins);
}
