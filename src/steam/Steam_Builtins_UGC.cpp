// The steam_ugc_* built-ins: workshop item requests, item updates, item information and
// queries.
#include "steam/Steam_Builtins.h"

#include "core/Function_Table.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_BuiltinSupport.h"
#include "steam/Steam_UGC.h"

#include <string>
#include <vector>

namespace {

// Returns the pointer untested: callers must first pass SteamBuiltin_On with STEAM_NEEDS_UGC,
// which proves it is not null.
ISteamUGC* UgcBuiltin_Interface() {
    return Steam_Api().ugc;
}

// ---- requests answered by an event ----------------------------------------------------------

BUILTIN_ROUTINE(F_SteamUgcDownload) {
    // A download asks for remote storage besides the workshop interface; if either is missing the
    // answer is -1 and no request is made.
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC | STEAM_NEEDS_REMOTE_STORAGE)) return;
    const SteamArgs a{argc, args};
    // Handles and item ids are unsigned 64-bit values that scripts carry as signed ones. The cast
    // keeps every bit, so a handle with the top bit set, seen as a negative number by the script,
    // still arrives unchanged.
    RValue_SetReal(result, SteamUGC_Download(static_cast<UGCHandle_t>(a.Int64(0)), a.Text(1)));
}

BUILTIN_ROUTINE(F_SteamUgcCreateItem) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    RValue_SetReal(result, SteamUGC_CreateItem(static_cast<AppId_t>(a.Int(0)), a.Int(1)));
}

BUILTIN_ROUTINE(F_SteamUgcSubmitItemUpdate) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    // The handle is the one steam_ugc_start_item_update answered. The item setters only fill in
    // that pending update, so they have to be called before this submits it.
    RValue_SetReal(result, SteamUGC_SubmitItemUpdate(static_cast<UGCUpdateHandle_t>(a.Int64(0)), a.Text(1)));
}

BUILTIN_ROUTINE(F_SteamUgcSubscribeItem) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    RValue_SetReal(result, SteamUGC_SubscribeItem(static_cast<PublishedFileId_t>(SteamArgs{argc, args}.Int64(0))));
}

BUILTIN_ROUTINE(F_SteamUgcUnsubscribeItem) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    RValue_SetReal(result, SteamUGC_UnsubscribeItem(static_cast<PublishedFileId_t>(SteamArgs{argc, args}.Int64(0))));
}

BUILTIN_ROUTINE(F_SteamUgcRequestItemDetails) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    // The second number is converted to unsigned, so a negative argument turns into a very large
    // one: -1 becomes 4294967295. Left out, it reads as 0.
    RValue_SetReal(result, SteamUGC_RequestItemDetails(static_cast<PublishedFileId_t>(a.Int64(0)),
                                                       static_cast<uint32_t>(a.Int(1))));
}

BUILTIN_ROUTINE(F_SteamUgcSendQuery) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    // Argument 0 is a handle from one of the four query constructors. The query settings further
    // down must be applied to it before it is sent, since they shape the request that goes out.
    RValue_SetReal(result, SteamUGC_SendQuery(static_cast<UGCQueryHandle_t>(SteamArgs{argc, args}.Int64(0))));
}

// ---- item updates ----------------------------------------------------------------------------

BUILTIN_ROUTINE(F_SteamUgcStartItemUpdate) {
    // Unlike the other handle-making built-ins this one leaves the result as prepared when it
    // cannot run, so a script gets no -1 to test for here.
    if (!SteamBuiltin_On(result, SteamOff::Untouched, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    const UGCUpdateHandle_t update = UgcBuiltin_Interface()->StartItemUpdate(
        static_cast<AppId_t>(a.Int(0)), static_cast<PublishedFileId_t>(a.Int64(1)));
    // The unsigned handle is stored with the same bits as a signed integer, and
    // UgcBuiltin_UpdateHandle turns it back. The library's invalid handle, with all bits set,
    // therefore shows up in the script as -1.
    SteamBuiltin_SetInt64(result, static_cast<int64_t>(update));
}

// The item-update setters and the progress query share one layout, with the update handle in
// argument 0 and their own value in argument 1. A handle left out reads as 0 and is passed on as
// such.
UGCUpdateHandle_t UgcBuiltin_UpdateHandle(const SteamArgs& a) {
    return static_cast<UGCUpdateHandle_t>(a.Int64(0));
}

BUILTIN_ROUTINE(F_SteamUgcSetItemTitle) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    // The library's bool becomes 1 or 0, so a script can tell a refused change (0) from Steam
    // being off (-1).
    RValue_SetReal(result, UgcBuiltin_Interface()->SetItemTitle(UgcBuiltin_UpdateHandle(a), a.Text(1)) ? 1 : 0);
}

BUILTIN_ROUTINE(F_SteamUgcSetItemDescription) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    RValue_SetReal(result, UgcBuiltin_Interface()->SetItemDescription(UgcBuiltin_UpdateHandle(a), a.Text(1)) ? 1 : 0);
}

BUILTIN_ROUTINE(F_SteamUgcSetItemVisibility) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    // The visibility number is passed on without a range check; judging it is left to the library.
    RValue_SetReal(result, UgcBuiltin_Interface()->SetItemVisibility(UgcBuiltin_UpdateHandle(a), a.Int(1)) ? 1 : 0);
}

// The string elements of the array's first row are the tags; other elements are passed over.
// Anything but an array, or an array without a string, answers 0 and calls nothing.
BUILTIN_ROUTINE(F_SteamUgcSetItemTags) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    // Holds pointers to the array's own strings, not copies. They must stay valid until
    // SetItemTags returns, so nothing between here and that call may change the array.
    std::vector<const char*> tags;
    // args[1] is read directly and not through SteamArgs, so the count has to be tested first to
    // avoid reading past the arguments.
    if (argc > 1 && RValue_Kind(args[1]) == VALUE_ARRAY) {
        const int32_t length = RValue_ArrayRowLength(args[1], 0);
        for (int32_t i = 0; i < length; ++i) {
            const RValue* element = RefArray_ElementPtr(args[1], ArrayIndex(0, i));
            // Elements that are missing or not strings are skipped, not converted: an array of
            // "map", 5 and "coop" gives the two tags "map" and "coop".
            if (element == nullptr || element->kind != VALUE_STRING) continue;
            if (const char* text = RValue_GetText(*element)) tags.push_back(text);
        }
    }
    // With nothing collected the library is not called, so this built-in cannot be used to send an
    // empty tag list.
    if (tags.empty()) {
        RValue_SetReal(result, 0);
        return;
    }
    // The list only points into `tags`, so the vector has to outlive the call and must not grow
    // after this line.
    const SteamParamStringArray_t list{tags.data(), static_cast<int32_t>(tags.size())};
    RValue_SetReal(result, UgcBuiltin_Interface()->SetItemTags(UgcBuiltin_UpdateHandle(a), &list) ? 1 : 0);
}

BUILTIN_ROUTINE(F_SteamUgcSetItemContent) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    // Content and preview go through the module and not straight to the interface as the title
    // does, and the module's own answer is returned without being mapped to 1 or 0 here.
    RValue_SetReal(result, SteamUGC_SetItemContent(UgcBuiltin_UpdateHandle(a), a.Text(1)));
}

BUILTIN_ROUTINE(F_SteamUgcSetItemPreview) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    RValue_SetReal(result, SteamUGC_SetItemPreview(UgcBuiltin_UpdateHandle(a), a.Text(1)));
}

BUILTIN_ROUTINE(F_SteamUgcGetItemUpdateProgress) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    // This takes the same handle as the setters, so it reports on an update the script started
    // itself. The second argument is handed to the module as a plain number.
    RValue_SetReal(result, SteamUGC_GetItemUpdateProgress(UgcBuiltin_UpdateHandle(a), a.Int(1)));
}

// ---- item information ------------------------------------------------------------------------

BUILTIN_ROUTINE(F_SteamUgcNumSubscribedItems) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    // The count comes straight from the library and can be 0, which is a valid answer and differs
    // from the off value -1.
    RValue_SetReal(result, UgcBuiltin_Interface()->GetNumSubscribedItems());
}

BUILTIN_ROUTINE(F_SteamUgcGetSubscribedItems) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    RValue_SetReal(result, SteamUGC_GetSubscribedItems(SteamArgs{argc, args}.Int(0)));
}

BUILTIN_ROUTINE(F_SteamUgcGetItemInstallInfo) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    RValue_SetReal(result, SteamUGC_GetItemInstallInfo(static_cast<PublishedFileId_t>(a.Int64(0)), a.Int(1)));
}

BUILTIN_ROUTINE(F_SteamUgcGetItemUpdateInfo) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    RValue_SetReal(result, SteamUGC_GetItemUpdateInfo(static_cast<PublishedFileId_t>(a.Int64(0)), a.Int(1)));
}

// ---- queries -----------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_SteamUgcCreateQueryUser) {
    // The short form takes no account or application ids from the script, and asks for the user
    // and utils interfaces in addition to the workshop one. The _ex form gets those ids as
    // arguments and needs only the workshop interface.
    if (!SteamBuiltin_On(result, SteamOff::Int64MinusOne, STEAM_NEEDS_UGC | STEAM_NEEDS_USER | STEAM_NEEDS_UTILS)) {
        return;
    }
    const SteamArgs a{argc, args};
    SteamBuiltin_SetInt64(result, static_cast<int64_t>(SteamUGC_CreateQueryUser(a.Int(0), a.Int(1), a.Int(2),
                                                                                static_cast<uint32_t>(a.Int(3)))));
}

BUILTIN_ROUTINE(F_SteamUgcCreateQueryUserEx) {
    if (!SteamBuiltin_On(result, SteamOff::Int64MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    // The script's argument order is not the library's. The account id, argument 4, goes first;
    // arguments 0 to 2 follow; then come the creator and consumer application ids, arguments 5 and
    // 6; and the page, argument 3, goes last. Several of these are plain integers, so a swapped
    // pair could compile without complaint.
    const UGCQueryHandle_t query = UgcBuiltin_Interface()->CreateQueryUserUGCRequest(
        static_cast<AccountID_t>(a.Int(4)), a.Int(0), a.Int(1), a.Int(2), static_cast<AppId_t>(a.Int(5)),
        static_cast<AppId_t>(a.Int(6)), static_cast<uint32_t>(a.Int(3)));
    SteamBuiltin_SetInt64(result, static_cast<int64_t>(query));
}

BUILTIN_ROUTINE(F_SteamUgcCreateQueryAll) {
    // A query over all items is not tied to a user, so the user interface is not asked for. Utils
    // is still needed in this short form, which takes no application ids.
    if (!SteamBuiltin_On(result, SteamOff::Int64MinusOne, STEAM_NEEDS_UGC | STEAM_NEEDS_UTILS)) return;
    const SteamArgs a{argc, args};
    SteamBuiltin_SetInt64(
        result, static_cast<int64_t>(SteamUGC_CreateQueryAll(a.Int(0), a.Int(1), static_cast<uint32_t>(a.Int(2)))));
}

BUILTIN_ROUTINE(F_SteamUgcCreateQueryAllEx) {
    if (!SteamBuiltin_On(result, SteamOff::Int64MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    // Reordered as in the user query: the page is argument 2 for the script but last for the
    // library, after the application ids from arguments 3 and 4.
    const UGCQueryHandle_t query = UgcBuiltin_Interface()->CreateQueryAllUGCRequest(
        a.Int(0), a.Int(1), static_cast<AppId_t>(a.Int(3)), static_cast<AppId_t>(a.Int(4)),
        static_cast<uint32_t>(a.Int(2)));
    SteamBuiltin_SetInt64(result, static_cast<int64_t>(query));
}

// A query setting: the query handle, then the value the setter reads.
template <typename Set>
void UgcBuiltin_QuerySetting(RValue& result, int argc, RValue* args, Set set) {
    // The check comes before `set` runs, so a setter can take the interface by reference and need
    // not test it.
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UGC)) return;
    const SteamArgs a{argc, args};
    // Each setter receives the whole argument reader and picks its own value from index 1, in the
    // type it needs; only the handle and the answer, 1 or 0, are handled in common.
    RValue_SetReal(result, set(*UgcBuiltin_Interface(), static_cast<UGCQueryHandle_t>(a.Int64(0)), a) ? 1 : 0);
}

BUILTIN_ROUTINE(F_SteamUgcQuerySetCloudFilenameFilter) {
    UgcBuiltin_QuerySetting(result, argc, args, [](ISteamUGC& ugc, UGCQueryHandle_t query, const SteamArgs& a) {
        return ugc.SetCloudFileNameFilter(query, a.Text(1));
    });
}

BUILTIN_ROUTINE(F_SteamUgcQuerySetMatchAnyTag) {
    UgcBuiltin_QuerySetting(result, argc, args, [](ISteamUGC& ugc, UGCQueryHandle_t query, const SteamArgs& a) {
        // The switch is read as an integer and compared with 0, so any non-zero number turns it
        // on, negative ones included. Left out, it reads as off.
        return ugc.SetMatchAnyTag(query, a.NonZero(1));
    });
}

BUILTIN_ROUTINE(F_SteamUgcQuerySetSearchText) {
    UgcBuiltin_QuerySetting(result, argc, args, [](ISteamUGC& ugc, UGCQueryHandle_t query, const SteamArgs& a) {
        return ugc.SetSearchText(query, a.Text(1));
    });
}

BUILTIN_ROUTINE(F_SteamUgcQuerySetRankedByTrendDays) {
    UgcBuiltin_QuerySetting(result, argc, args, [](ISteamUGC& ugc, UGCQueryHandle_t query, const SteamArgs& a) {
        // Converted to unsigned without a check: a negative day count becomes a huge one.
        return ugc.SetRankedByTrendDays(query, static_cast<uint32_t>(a.Int(1)));
    });
}

BUILTIN_ROUTINE(F_SteamUgcQueryAddRequiredTag) {
    UgcBuiltin_QuerySetting(result, argc, args, [](ISteamUGC& ugc, UGCQueryHandle_t query, const SteamArgs& a) {
        // Takes one tag per call and adds to those already on the query, so a script calls it once
        // for each tag. Whether an item must carry all of them or just one is decided by
        // steam_ugc_query_set_match_any_tag.
        return ugc.AddRequiredTag(query, a.Text(1));
    });
}

BUILTIN_ROUTINE(F_SteamUgcQueryAddExcludedTag) {
    UgcBuiltin_QuerySetting(result, argc, args, [](ISteamUGC& ugc, UGCQueryHandle_t query, const SteamArgs& a) {
        // Also adds one tag per call, but items carrying it are left out of the results.
        return ugc.AddExcludedTag(query, a.Text(1));
    });
}

BUILTIN_ROUTINE(F_SteamUgcQuerySetReturnLongDescription) {
    UgcBuiltin_QuerySetting(result, argc, args, [](ISteamUGC& ugc, UGCQueryHandle_t query, const SteamArgs& a) {
        return ugc.SetReturnLongDescription(query, a.NonZero(1));
    });
}

BUILTIN_ROUTINE(F_SteamUgcQuerySetReturnTotalOnly) {
    UgcBuiltin_QuerySetting(result, argc, args, [](ISteamUGC& ugc, UGCQueryHandle_t query, const SteamArgs& a) {
        // With this on, the answer to the query carries the number of matches and not the items
        // themselves.
        return ugc.SetReturnTotalOnly(query, a.NonZero(1));
    });
}

BUILTIN_ROUTINE(F_SteamUgcQuerySetAllowCachedResponse) {
    UgcBuiltin_QuerySetting(result, argc, args, [](ISteamUGC& ugc, UGCQueryHandle_t query, const SteamArgs& a) {
        // The value is an age limit in seconds for a cached answer, not an on/off switch, which is
        // why it is read with Int and not NonZero.
        return ugc.SetAllowCachedResponse(query, static_cast<uint32_t>(a.Int(1)));
    });
}

// Script names are bound to routines only here. Pairing a name with the wrong routine would still
// compile, as all routines have the same signature, so a new entry deserves a second look.
const BuiltinImpl kSteamUgcBuiltins[] = {
    {"steam_ugc_download", F_SteamUgcDownload},
    {"steam_ugc_create_item", F_SteamUgcCreateItem},
    {"steam_ugc_start_item_update", F_SteamUgcStartItemUpdate},
    {"steam_ugc_set_item_title", F_SteamUgcSetItemTitle},
    {"steam_ugc_set_item_description", F_SteamUgcSetItemDescription},
    {"steam_ugc_set_item_visibility", F_SteamUgcSetItemVisibility},
    {"steam_ugc_set_item_tags", F_SteamUgcSetItemTags},
    {"steam_ugc_set_item_content", F_SteamUgcSetItemContent},
    {"steam_ugc_set_item_preview", F_SteamUgcSetItemPreview},
    {"steam_ugc_submit_item_update", F_SteamUgcSubmitItemUpdate},
    {"steam_ugc_get_item_update_progress", F_SteamUgcGetItemUpdateProgress},
    {"steam_ugc_subscribe_item", F_SteamUgcSubscribeItem},
    {"steam_ugc_unsubscribe_item", F_SteamUgcUnsubscribeItem},
    {"steam_ugc_num_subscribed_items", F_SteamUgcNumSubscribedItems},
    {"steam_ugc_get_subscribed_items", F_SteamUgcGetSubscribedItems},
    {"steam_ugc_get_item_install_info", F_SteamUgcGetItemInstallInfo},
    {"steam_ugc_get_item_update_info", F_SteamUgcGetItemUpdateInfo},
    {"steam_ugc_request_item_details", F_SteamUgcRequestItemDetails},
    {"steam_ugc_create_query_user", F_SteamUgcCreateQueryUser},
    {"steam_ugc_create_query_user_ex", F_SteamUgcCreateQueryUserEx},
    {"steam_ugc_create_query_all", F_SteamUgcCreateQueryAll},
    {"steam_ugc_create_query_all_ex", F_SteamUgcCreateQueryAllEx},
    {"steam_ugc_query_set_cloud_filename_filter", F_SteamUgcQuerySetCloudFilenameFilter},
    {"steam_ugc_query_set_match_any_tag", F_SteamUgcQuerySetMatchAnyTag},
    {"steam_ugc_query_set_search_text", F_SteamUgcQuerySetSearchText},
    {"steam_ugc_query_set_ranked_by_trend_days", F_SteamUgcQuerySetRankedByTrendDays},
    {"steam_ugc_query_add_required_tag", F_SteamUgcQueryAddRequiredTag},
    {"steam_ugc_query_add_excluded_tag", F_SteamUgcQueryAddExcludedTag},
    {"steam_ugc_query_set_return_long_description", F_SteamUgcQuerySetReturnLongDescription},
    {"steam_ugc_query_set_return_total_only", F_SteamUgcQuerySetReturnTotalOnly},
    {"steam_ugc_query_set_allow_cached_response", F_SteamUgcQuerySetAllowCachedResponse},
    {"steam_ugc_send_query", F_SteamUgcSendQuery},
};

} // namespace

// A list separate from Steam_Builtins, so both have to be registered for scripts to see the full
// set of steam_* names.
BuiltinImplList SteamUGC_Builtins() {
    return MakeBuiltinImplList(kSteamUgcBuiltins);
}
