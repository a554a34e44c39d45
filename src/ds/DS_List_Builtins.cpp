// The ds_list built-ins: read the arguments, look the list up by id, call the container and
// set the result. A call with fewer arguments than a built-in reads leaves its result as it
// is and never reads past the argument array. No lock: lists live on the main thread (the
// clear takes DsMutex itself, as it may destroy maps).
#include "ds/DS_List.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "ds/DS_Map.h"

namespace {

// The list named by argument `index`, or null after the id error.
CDS_List* ListArg(const RValue* args, int index) {
    // The id error is raised here, so a caller that gets null only has to return.
    CDS_List* list = DS_ListTable().Get(ZOGetInt32(args, index));
    if (list == nullptr) DS_ReportMissing();
    return list;
}

BUILTIN_ROUTINE(F_DsListCreate) {
    RValue_SetReal(result, DS_ListCreate());
}

BUILTIN_ROUTINE(F_DsListDestroy) {
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    // Only the range of the id is tested, not whether its slot holds a list, so every id inside
    // the range goes on to Destroy without the error.
    if (!DS_ListTable().InRange(id)) {
        DS_ReportMissing();
        return;
    }
    DS_ListTable().Destroy(id);
}

BUILTIN_ROUTINE(F_DsListClear) {
    if (argc < 1) return;
    if (CDS_List* list = ListArg(args, 0)) list->Clear();
}

BUILTIN_ROUTINE(F_DsListCopy) {
    if (argc < 2) return;
    CDS_List* destination = ListArg(args, 0);
    if (destination == nullptr) return;
    // Both ids are looked up before Copy runs, because Copy takes a null source as a request to
    // clear the destination. An unknown source id therefore leaves the destination as it was.
    const CDS_List* source = ListArg(args, 1);
    if (source == nullptr) return;
    destination->Copy(source);
}

BUILTIN_ROUTINE(F_DsListSize) {
    if (argc < 1) return;
    if (CDS_List* list = ListArg(args, 0)) RValue_SetReal(result, list->Size());
}

BUILTIN_ROUTINE(F_DsListEmpty) {
    if (argc < 1) return;
    if (CDS_List* list = ListArg(args, 0)) RValue_SetReal(result, list->Empty() ? 1 : 0);
}

BUILTIN_ROUTINE(F_DsListAdd) {
    // Too few arguments are reported here, where the other built-ins that check argc return
    // silently.
    if (argc < 2) {
        DS_ReportMissing();
        return;
    }
    CDS_List* list = ListArg(args, 0);
    if (list == nullptr) return;
    // Values are appended in argument order: with argc 4 the loop adds args[1], args[2] and
    // args[3].
    for (int i = 1; i < argc; ++i) list->Add(args[i]);
}

BUILTIN_ROUTINE(F_DsListInsert) {
    if (argc < 3) return;
    if (CDS_List* list = ListArg(args, 0)) list->Insert(ZOGetInt32(args, 1), args[2]);
}

BUILTIN_ROUTINE(F_DsListReplace) {
    if (argc < 3) return;
    if (CDS_List* list = ListArg(args, 0)) list->Replace(ZOGetInt32(args, 1), args[2]);
}

BUILTIN_ROUTINE(F_DsListDelete) {
    if (argc < 2) return;
    if (CDS_List* list = ListArg(args, 0)) list->Delete(ZOGetInt32(args, 1));
}

BUILTIN_ROUTINE(F_DsListFindIndex) {
    if (argc < 2) return;
    if (CDS_List* list = ListArg(args, 0)) RValue_SetReal(result, list->FindIndex(args[1]));
}

BUILTIN_ROUTINE(F_DsListFindValue) {
    if (argc < 2) return;
    CDS_List* list = ListArg(args, 0);
    if (list == nullptr) return;
    const RValue* value = list->GetItem(ZOGetInt32(args, 1));
    // A position outside the list is no error: GetItem gives null and the result is released,
    // whereas an unknown id has already returned with the result untouched.
    if (value != nullptr)
        DS_SetUnmarkedCopy(result, *value);
    else
        RValue_Free(result);
}

// Marks the value in the list's own slot, through the pointer GetItem returns, so that a later
// clear or destroy of the list also destroys the container the value names.
void MarkAs(RValue& result, int argc, RValue* args, uint32_t mark) {
    if (argc < 2) return;
    CDS_List* list = ListArg(args, 0);
    if (list == nullptr) return;
    RValue* value = list->GetItem(ZOGetInt32(args, 1));
    if (value == nullptr) {
        RValue_Free(result);
        return;
    }
    // The mark shares the kind field with the value's kind, so it is or-ed in; an assignment would
    // lose the kind and any mark set before.
    value->kind |= mark;
    DS_SetUnmarkedCopy(result, *value);
}

BUILTIN_ROUTINE(F_DsListMarkAsList) {
    MarkAs(result, argc, args, KIND_MARK_DS_LIST);
}

BUILTIN_ROUTINE(F_DsListMarkAsMap) {
    MarkAs(result, argc, args, KIND_MARK_DS_MAP);
}

BUILTIN_ROUTINE(F_DsListSort) {
    if (argc < 2) return;
    if (CDS_List* list = ListArg(args, 0)) list->Sort(ZOGetBool(args, 1));
}

BUILTIN_ROUTINE(F_DsListShuffle) {
    if (argc < 1) return;
    if (CDS_List* list = ListArg(args, 0)) list->Shuffle();
}

BUILTIN_ROUTINE(F_DsListWrite) {
    if (argc < 1) return;
    CDS_List* list = ListArg(args, 0);
    if (list == nullptr) return;
    char* text = nullptr;
    // The text is a fresh allocation that the caller owns. RValue_AdoptText takes it over for the
    // result, so it must not be freed here.
    list->WriteText(&text);
    if (text != nullptr)
        RValue_AdoptText(result, text);
    else
        RValue_SetString(result, "");
}

BUILTIN_ROUTINE(F_DsListRead) {
    if (argc < 2) return;
    CDS_List* list = ListArg(args, 0);
    if (list == nullptr) return;
    const char* text = ZOGetString(args, 1);
    // The third argument counts only when argc is exactly 3: a 1 there selects the legacy form,
    // while 0 or a negative number does not.
    const bool legacy = argc == 3 && ZOGetInt32(args, 2) > 0;
    // The outcome of ReadText is not passed to the script; a text with an unknown tag leaves both
    // the list and the result as they were.
    if (text != nullptr) list->ReadText(text, legacy);
}

// What a store leaves in the result: nothing, the new value (Pre) or the value the slot held
// before (Post).
enum class SetResult { None, Pre, Post };

void SetAt(RValue& result, int argc, RValue* args, SetResult form) {
    if (argc < 3) return;
    CDS_List* list = ListArg(args, 0);
    if (list == nullptr) return;
    // Only Post passes the result as `old`. Storing 9 over a 5 gives 5 for Post and 9 for Pre, and
    // leaves the result alone for None.
    list->Set(ZOGetInt32(args, 1), args[2], form == SetResult::Post ? &result : nullptr);
    // Taken from the argument and not from the slot, so Pre gives the new value even for a
    // position such as -1, where Set stores nothing.
    if (form == SetResult::Pre) RValue_Assign(result, args[2]);
}

BUILTIN_ROUTINE(F_DsListSet) {
    SetAt(result, argc, args, SetResult::None);
}

BUILTIN_ROUTINE(F_DsListSetPre) {
    SetAt(result, argc, args, SetResult::Pre);
}

BUILTIN_ROUTINE(F_DsListSetPost) {
    SetAt(result, argc, args, SetResult::Post);
}

// Pairs each script name with its routine. DsList_Builtins is built from this array, so a routine
// without a row here is not offered to scripts.
const BuiltinImpl kListFunctions[] = {
    {"ds_list_create", &F_DsListCreate},
    {"ds_list_destroy", &F_DsListDestroy},
    {"ds_list_clear", &F_DsListClear},
    {"ds_list_copy", &F_DsListCopy},
    {"ds_list_size", &F_DsListSize},
    {"ds_list_empty", &F_DsListEmpty},
    {"ds_list_add", &F_DsListAdd},
    {"ds_list_insert", &F_DsListInsert},
    {"ds_list_replace", &F_DsListReplace},
    {"ds_list_delete", &F_DsListDelete},
    {"ds_list_find_index", &F_DsListFindIndex},
    {"ds_list_find_value", &F_DsListFindValue},
    {"ds_list_mark_as_list", &F_DsListMarkAsList},
    {"ds_list_mark_as_map", &F_DsListMarkAsMap},
    {"ds_list_sort", &F_DsListSort},
    {"ds_list_shuffle", &F_DsListShuffle},
    {"ds_list_write", &F_DsListWrite},
    {"ds_list_read", &F_DsListRead},
    {"ds_list_set", &F_DsListSet},
    {"ds_list_set_pre", &F_DsListSetPre},
    {"ds_list_set_post", &F_DsListSetPost},
};

} // namespace

BuiltinImplList DsList_Builtins() {
    return MakeBuiltinImplList(kListFunctions);
}
