// Workshop items on the fake library, through the built-ins: the requests and their event maps,
// queries with their result lists, the permitted item folders, item information into script
// maps, and requests that cannot go out.
#include "Steam_TestSupport.h"

#include "support/Builtin_ListCaller.h"

#include "ds/DS_List.h"
#include "steam/Steam_Builtins.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace {

using steam_test::EventMap;
using steam_test::SteamTest;

// Looks the built-in up by its script name in the Steam UGC list and hands back its answer as a
// number. The arguments are taken by value, so a caller may pass a braced list or move its own
// vector in.
double SteamUgcTest_Number(const char* name, std::vector<RValue> args) {
    return NumberFromList(SteamUGC_Builtins(), name, std::move(args));
}

// Works like the number helper for built-ins that answer a 64-bit handle. The kind check is an
// EXPECT because ASSERT cannot be used in a function that returns a value, so on a wrong kind the
// test goes on with whatever the i64 member holds. The built-in's name is added to the failure
// text.
int64_t SteamUgcTest_Int64(const char* name, std::vector<RValue> args) {
    RValue result = CallFromList(SteamUGC_Builtins(), name, std::move(args));
    EXPECT_EQ(result.kind, VALUE_INT64) << name;
    return result.i64;
}

// The keys of a map, each with the kind of its value ("r" number, "s" string, "i" 64-bit).
std::vector<std::string> SteamUgcTest_Keys(const EventMap& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.values) {
        // The kind is read back from the text Describe made. A string's text starts with its
        // quote, so a string holding "i64:5" is still 's' and not 'i'. A nested list gives 'l',
        // and whatever is left, a plain number or an unhandled kind, gives 'r'.
        const char kind = value.text.rfind("i64:", 0) == 0 ? 'i'
                          : value.text[0] == '"'           ? 's'
                          : value.text == "[list]"         ? 'l'
                                                           : 'r';
        keys.push_back(key + ":" + kind);
    }
    // The map is already in key order, but adding the kind can change that: "a" comes before "a1",
    // yet "a1:r" comes before "a:r". Sorting the finished texts gives the same order
    // SteamUgcTest_Sorted gives the expected ones.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Takes a copy, so the shared constant list of detail keys can be passed without being changed.
// Two sorted vectors compare equal whatever order the keys were written in, but a missing, extra
// or doubled key still shows.
std::vector<std::string> SteamUgcTest_Sorted(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The item record's keys, as the details of an item add them.
// clang-format off
const std::vector<std::string> kSteamUgcTest_DetailKeys = {
    "published_file_id:i", "result:r", "file_type:r", "creator_app_id:r", "consumer_app_id:r", "title:s",
    "description:s", "steam_id_owner:i", "time_created:r", "time_updated:r", "time_added_to_user_list:r",
    "visibility:r", "banned:r", "accepted_for_use:r", "tags_truncated:r", "tags:s", "handle_file:i",
    "handle_preview_file:i", "filename:s", "file_size:r", "preview_file_size:r", "url:s", "votes_up:r",
    "votes_down:r", "score:r", "num_children:r", "account_id_owner:r"};
// clang-format on

class SteamUgc : public SteamTest {
protected:
    // The base SetUp must run first: it resets the fake library and sets `fake`, which the next
    // statement writes through. Steam itself is not started here, so a test can still change the
    // fake's items or subscriptions before it calls Start or StartSettled.
    void SetUp() override {
        SteamTest::SetUp();
        // Item 11 is a plain installed item whose folder is a directory. Item 12 is a legacy item
        // whose folder value names a file, and it carries the update and downloading bits but not
        // the installed one. The tests rely on these differences, so a change here alters the
        // expected logs, paths and flags below.
        fake->items = {{.id = 11,
                        .state = STEAM_ITEM_SUBSCRIBED | STEAM_ITEM_INSTALLED,
                        .folder = "/workshop/11",
                        .sizeOnDisk = 300,
                        .downloaded = 5,
                        .total = 9,
                        .title = "First",
                        .description = "One",
                        .tags = "a,b"},
                       {.id = 12,
                        .state = STEAM_ITEM_LEGACY | STEAM_ITEM_NEEDS_UPDATE | STEAM_ITEM_DOWNLOADING,
                        .folder = "/workshop/legacy/12/file.bin",
                        .title = "Second"}};
    }
    // The one event of the next stage (a failure when there is not exactly one).
    EventMap OneEvent() {
        // Runs the asynchronous stage without a Steam tick. A test waiting for the library's
        // answer has to call Steam_Tick first, while a request that failed on the spot has its
        // event queued already.
        std::vector<EventMap> events = Events();
        EXPECT_EQ(events.size(), 1u);
        // With no event an empty map is returned, so later lookups read "<missing>" and fail as
        // ordinary expectations instead of indexing an empty vector.
        return events.empty() ? EventMap{} : events[0];
    }
};

TEST_F(SteamUgc, SubscribedItemsAtStartHaveTheirFoldersPermitted) {
    // The subscriptions are set before the start because the start-up is what reads them. Start is
    // used rather than StartSettled, which would empty the log checked next.
    fake->subscribed = {11, 12};
    Start();
    // Only a part of the log is compared, as the start-up may write other lines around it. Both
    // folders are logged with a closing slash, and the legacy path "/workshop/legacy/12/file.bin"
    // is cut back to "/workshop/legacy/12/".
    EXPECT_NE(console.debug.text.find("Found 2 subscribed items\n"
                                      "Adding Workshop Item to whitelist: /workshop/11/\n"
                                      "Adding Workshop Item to whitelist: /workshop/legacy/12/\n"),
              std::string::npos)
        << console.debug.text;
    EXPECT_TRUE(PickedPaths_ContainsPrefix(PickedPathList::Save, "/workshop/11/level.txt"));
    // The legacy item's value names its file: the folder holding it is permitted.
    EXPECT_TRUE(PickedPaths_ContainsPrefix(PickedPathList::Save, "/workshop/legacy/12/other.bin"));
    // A sibling whose name begins the same is not.
    EXPECT_FALSE(PickedPaths_ContainsPrefix(PickedPathList::Save, "/workshop/110/level.txt"));
}

TEST_F(SteamUgc, AnInstalledNoticePermitsTheFolderOnceAndBecomesAnEvent) {
    StartSettled();
    fake->QueueNotice(ItemInstalled_t{fake->appId, 11});
    fake->QueueNotice(ItemInstalled_t{fake->appId + 1, 12}); // another game's
    std::vector<EventMap> events = Step();
    // Two notices went in and one event came out, so the notice with the other application id is
    // dropped. The comparison of the whole log below shows that it leaves no line there and
    // permits no folder.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event_type"], "\"ugc_item_installed\"");
    EXPECT_EQ(events[0]["published_file_id"], "i64:11");
    EXPECT_EQ(console.debug.text,
              "SteamUGC - an item was installed (b)\nAdding Workshop Item to whitelist: /workshop/11/\n");
    // Installed again: covered already, nothing is logged but the notice.
    console.debug.text.clear();
    fake->QueueNotice(ItemInstalled_t{fake->appId, 11});
    Step();
    EXPECT_EQ(console.debug.text, "SteamUGC - an item was installed (b)\n");
    // These two notices take the item id first and the application id second, the other way round
    // from ItemInstalled_t above.
    fake->QueueNotice(RemoteStoragePublishedFileSubscribed_t{12, fake->appId});
    fake->QueueNotice(RemoteStoragePublishedFileUnsubscribed_t{11, fake->appId});
    events = Step();
    ASSERT_EQ(events.size(), 2u);
    // The events come out in the order the notices were queued, which the checks by index depend
    // on.
    EXPECT_EQ(events[0]["event_type"], "\"ugc_item_subscribed\"");
    EXPECT_EQ(events[0]["published_file_id"], "i64:12");
    EXPECT_EQ(events[1]["event_type"], "\"ugc_item_unsubscribed\"");
    EXPECT_NE(
        console.debug.text.find("Steam UGC - an item was subscribed (12)\nSteam UGC - an item was unsubscribed (11)\n"),
        std::string::npos);
}

TEST_F(SteamUgc, EachRequestAnswersItsIdAndLaterAnEventWithItsKeys) {
    StartSettled();
    // The download built-in resolves its destination inside the save area, so a real save folder
    // has to be set before the cases run.
    mkdir((folder + "/save").c_str(), 0755);
    LoadSave_SetFolders((folder + "/save").c_str(), nullptr, nullptr);
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* eventType;
        std::vector<std::string> keys; // beside "id", "event_type" and "result"
    };
    std::vector<Case> cases;
    cases.push_back({"steam_ugc_download",
                     {make_int64(501), make_string("items/got.dat")},
                     "ugc_download",
                     {"original_filename:s", "dest_filename:s", "ugc_handle:i"}});
    cases.push_back({"steam_ugc_create_item",
                     {make_real(480), make_real(0)},
                     "ugc_create_item",
                     {"legal_agreement_required:r", "published_file_id:i"}});
    cases.push_back({"steam_ugc_submit_item_update",
                     {make_int64(0x500b), make_string("notes")},
                     "ugc_update_item",
                     {"legal_agreement_required:r"}});
    cases.push_back({"steam_ugc_subscribe_item", {make_int64(11)}, "ugc_subscribe_item", {"published_file_id:i"}});
    cases.push_back({"steam_ugc_unsubscribe_item", {make_int64(11)}, "ugc_unsubscribe_item", {"published_file_id:i"}});
    // Item 404 is not among the fake's items. Its event therefore has result 9 and, beside the
    // common keys, only cached_data; the full item record is checked after the loop with item 11.
    cases.push_back(
        {"steam_ugc_request_item_details", {make_int64(404), make_real(60)}, "ugc_item_details", {"cached_data:r"}});
    // The cases are taken by non-const reference because their arguments are moved into the call.
    // Each case sends one request and collects its event before the next begins, so OneEvent can
    // insist on a single event.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double id = SteamUgcTest_Number(c.name, std::move(c.args));
        EXPECT_GE(id, 0);
        // Nothing may arrive before the tick: the answer is picked up by Steam_Tick, and only then
        // does the asynchronous stage have an event to raise.
        EXPECT_TRUE(Events().empty());
        Steam_Tick();
        const EventMap event = OneEvent();
        // All six kinds of request arrive under the same sub number, so a script has to tell them
        // apart by event_type and id.
        EXPECT_EQ(event.sub, 69);
        // The id goes through int because map numbers are printed without trailing zeros: an id of
        // 3 reads "3", while std::to_string on the double would give "3.000000".
        EXPECT_EQ(event["id"], std::to_string(static_cast<int>(id)));
        EXPECT_EQ(event["event_type"], std::string("\"") + c.eventType + "\"");
        EXPECT_EQ(event["result"], c.name == std::string("steam_ugc_request_item_details") ? "9" : "1");
        std::vector<std::string> keys = c.keys;
        // Every event carries these three keys, so the cases list only their own. Comparing the
        // complete set, kinds included, also catches a key that should not be there.
        keys.insert(keys.end(), {"id:r", "event_type:s", "result:r"});
        EXPECT_EQ(SteamUgcTest_Keys(event), SteamUgcTest_Sorted(keys));
        if (c.eventType == std::string("ugc_download")) {
            EXPECT_EQ(event["original_filename"], "\"remote.dat\"");
            // The event repeats the name as the script gave it, while the library call below
            // receives the full path.
            EXPECT_EQ(event["dest_filename"], "\"items/got.dat\"");
            EXPECT_EQ(event["ugc_handle"], "i64:501");
            // The destination is the save area's path of the name.
            EXPECT_EQ(fake->CallsStartingWith("UGCDownloadToLocation"),
                      std::vector<std::string>{"UGCDownloadToLocation 501 " + folder + "/save/items/got.dat 0"});
        }
    }
    // Details of a known item add the whole item record.
    const double id = SteamUgcTest_Number("steam_ugc_request_item_details", {make_int64(11), make_real(0)});
    Steam_Tick();
    const EventMap details = OneEvent();
    EXPECT_EQ(details["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(details["result"], "1");
    EXPECT_EQ(details["cached_data"], "1");
    EXPECT_EQ(details["title"], "\"First\"");
    EXPECT_EQ(details["tags"], "\"a,b\"");
    EXPECT_EQ(details["account_id_owner"], "66");
    EXPECT_EQ(details["score"], "0.75");
    std::vector<std::string> keys = kSteamUgcTest_DetailKeys;
    // The result key is left out here because the detail keys already hold "result:r". Adding it
    // again would double it in the expected list and the comparison would fail.
    keys.insert(keys.end(), {"id:r", "event_type:s", "cached_data:r"});
    EXPECT_EQ(SteamUgcTest_Keys(details), SteamUgcTest_Sorted(keys));
    // The folders are set outside the fixture and its TearDown does not reset them, so each test
    // that sets them clears them itself.
    LoadSave_SetFolders(nullptr, nullptr, nullptr);
}

TEST_F(SteamUgc, AQueryListsItsResultsAndReleasesItsHandle) {
    // Index 1 is the second result, item 12. With the third item added below, the failure falls in
    // the middle, which shows that the listing goes on past it instead of stopping there.
    fake->failingQueryIndices = {1};
    fake->items.push_back({.id = 13, .title = "Third"});
    StartSettled();
    const int64_t query = SteamUgcTest_Int64("steam_ugc_create_query_all", {make_real(0), make_real(0), make_real(1)});
    // The script gives three values and the library gets five: 0 and 480 are put in as the two
    // application ids, and the script's third value, the page, moves to the end.
    EXPECT_EQ(fake->calls.back(), "CreateQueryAllUGCRequest 0 0 0 480 1");
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_query_add_required_tag", {make_int64(query), make_string("maps")}), 1);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_query_set_match_any_tag", {make_int64(query), make_real(2)}), 1);
    // The script passed 2 and the library received 1, so any such non-zero value is turned into a
    // plain true.
    EXPECT_EQ(fake->calls.back(), "SetMatchAnyTag " + std::to_string(query) + " 1");
    const double id = SteamUgcTest_Number("steam_ugc_send_query", {make_int64(query)});
    Steam_Tick();
    const EventMap event = OneEvent();
    EXPECT_EQ(event["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(event["event_type"], "\"ugc_query\"");
    // The count is the one the library reported, so it includes the index that failed: num_results
    // is 3 while results_list holds 2 maps. A script should loop over the list's own size.
    EXPECT_EQ(event["num_results"], "3");
    EXPECT_EQ(event["total_matching"], "13");
    EXPECT_EQ(event["ugc_query_handle"], "i64:" + std::to_string(query));
    EXPECT_EQ(event["cached_data"], "0");
    // This has to be an ASSERT, since at() on the next statement throws when the key is absent.
    // The nested maps are reached through `values` because the event's operator[] gives only text.
    ASSERT_TRUE(event.Has("results_list"));
    // The index the library could not answer is skipped.
    const std::vector<EventMap>& results = event.values.at("results_list").nested;
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]["title"], "\"First\"");
    EXPECT_EQ(results[1]["title"], "\"Third\"");
    // An entry holds just the item record, its own result included. The id, event_type and
    // cached_data keys belong to the event around it.
    EXPECT_EQ(SteamUgcTest_Keys(results[1]), SteamUgcTest_Sorted(kSteamUgcTest_DetailKeys));
    // The handle was released by the time the event had been delivered, though the event still
    // names it. The script makes no release call of its own.
    EXPECT_EQ(fake->releasedQueries.count(static_cast<UGCQueryHandle_t>(query)), 1u);
}

TEST_F(SteamUgc, AQueryThatFailsHasNoResultListAndIsReleasedAllTheSame) {
    fake->queryResult = 2;
    StartSettled();
    const int64_t query =
        SteamUgcTest_Int64("steam_ugc_create_query_user", {make_real(1), make_real(2), make_real(3), make_real(4)});
    // The four script values 1, 2, 3, 4 become "1 2 3" and the closing page 4. The built-in adds
    // the account 66 in front and the application ids 0 and 480 before the page.
    EXPECT_EQ(fake->calls.back(), "CreateQueryUserUGCRequest 66 1 2 3 0 480 4");
    SteamUgcTest_Number("steam_ugc_send_query", {make_int64(query)});
    Steam_Tick();
    const EventMap event = OneEvent();
    EXPECT_EQ(event["result"], "2");
    EXPECT_FALSE(event.Has("results_list"));
    EXPECT_EQ(fake->releasedQueries.count(static_cast<UGCQueryHandle_t>(query)), 1u);
    // The _ex forms pass the script's values through.
    SteamUgcTest_Int64("steam_ugc_create_query_user_ex", {make_real(1), make_real(2), make_real(3), make_real(4),
                                                          make_real(5), make_real(6), make_real(7)});
    // The script's fifth value becomes the leading account, and the sixth and seventh become the
    // application ids, so 1 to 7 are recorded as "5 1 2 3 6 7 4".
    EXPECT_EQ(fake->calls.back(), "CreateQueryUserUGCRequest 5 1 2 3 6 7 4");
    SteamUgcTest_Int64("steam_ugc_create_query_all_ex",
                       {make_real(1), make_real(2), make_real(3), make_real(4), make_real(5)});
    // The page is the script's third value but the library's last, so 1 to 5 are recorded as "1 2
    // 4 5 3".
    EXPECT_EQ(fake->calls.back(), "CreateQueryAllUGCRequest 1 2 4 5 3");
}

// A request that cannot go out (no call handle, or a destination the save area refuses) gets
// its event at once, with result 0; a query is still released.
TEST_F(SteamUgc, ARequestThatCannotGoOutFailsAtOnce) {
    StartSettled();
    mkdir((folder + "/save").c_str(), 0755);
    LoadSave_SetFolders((folder + "/save").c_str(), nullptr, nullptr);
    // The name climbs out of the save folder, so it is refused before the library is asked, as the
    // empty call record further down confirms. The built-in still answers an id, and the failure
    // event carries the same one.
    const double refused = SteamUgcTest_Number("steam_ugc_download", {make_int64(7), make_string("../outside.dat")});
    EventMap event = OneEvent();
    EXPECT_EQ(event["id"], std::to_string(static_cast<int>(refused)));
    EXPECT_EQ(event["result"], "0");
    EXPECT_EQ(event["dest_filename"], "\"../outside.dat\"");
    EXPECT_EQ(event["ugc_handle"], "i64:7");
    EXPECT_TRUE(fake->CallsStartingWith("UGCDownloadToLocation").empty());

    // From here on the fake answers requests with call handle 0, which means no answer will ever
    // come. OneEvent is therefore called without a tick: the event must have been queued by the
    // built-in itself.
    fake->zeroCallHandles = true;
    SteamUgcTest_Number("steam_ugc_subscribe_item", {make_int64(11)});
    event = OneEvent();
    EXPECT_EQ(event["event_type"], "\"ugc_subscribe_item\"");
    EXPECT_EQ(event["result"], "0");
    EXPECT_EQ(event["published_file_id"], "i64:11");
    // Creating the query still gives a usable handle, as the zero applies to the call handle of
    // the send. The failed send must then release the query, because no later answer will do it.
    const int64_t query = SteamUgcTest_Int64("steam_ugc_create_query_all", {make_real(0), make_real(0), make_real(1)});
    SteamUgcTest_Number("steam_ugc_send_query", {make_int64(query)});
    event = OneEvent();
    EXPECT_EQ(event["result"], "0");
    EXPECT_FALSE(event.Has("results_list"));
    EXPECT_EQ(fake->releasedQueries.count(static_cast<UGCQueryHandle_t>(query)), 1u);
    // A failed request must not stay registered, or it would wait for an answer that cannot
    // arrive.
    EXPECT_EQ(SteamRequests_LiveCount(), 0);
    LoadSave_SetFolders(nullptr, nullptr, nullptr);
}

TEST_F(SteamUgc, InstallAndUpdateInformationFillTheScriptsMapsAndPermitTheFolder) {
    StartSettled();
    const int32_t map = DS_MapCreate();
    // A key left from earlier use. It is absent from the exact key set checked below, which shows
    // that the map is emptied before it is filled.
    DS_MapAddReal(map, "stale", 1);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_item_install_info", {make_int64(11), make_real(map)}), 1);
    EventMap read = steam_test::ReadMap(map);
    EXPECT_EQ(SteamUgcTest_Keys(read), SteamUgcTest_Sorted({"size_on_disk:r", "legacy_item:r", "folder:s"}));
    // The script gets the folder as the library gave it, without the closing slash that the
    // permitted list adds.
    EXPECT_EQ(read["folder"], "\"/workshop/11\"");
    EXPECT_EQ(read["size_on_disk"], "300");
    // With no map the folder is still permitted.
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_item_install_info", {make_int64(12), make_real(-1)}), 1);
    EXPECT_TRUE(PickedPaths_ContainsPrefix(PickedPathList::Save, "/workshop/legacy/12/file.bin"));
    // An item not installed: the map is emptied, 0.
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_item_install_info", {make_int64(99), make_real(map)}), 0);
    EXPECT_TRUE(steam_test::ReadMap(map).values.empty());

    // Each state bit becomes its own key. Item 12 has the legacy, needs-update and downloading
    // bits, so those read 1 and the others read 0.
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_item_update_info", {make_int64(12), make_real(map)}), 1);
    read = steam_test::ReadMap(map);
    EXPECT_EQ(read["needs_update"], "1");
    EXPECT_EQ(read["is_downloading"], "1");
    EXPECT_EQ(read["is_legacy"], "1");
    EXPECT_EQ(read["is_installed"], "0");
    EXPECT_EQ(read["is_download_pending"], "0");
    // Five of the keys are checked by name above; the count catches any that are added or lost,
    // and any left over from the earlier call.
    EXPECT_EQ(read.values.size(), 7u);

    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_item_update_progress", {make_int64(1), make_real(map)}), 1);
    read = steam_test::ReadMap(map);
    EXPECT_EQ(read["status_code"], "3");
    EXPECT_EQ(read["status_string"], "\"UploadingContent\"");
    EXPECT_EQ(read["bytes_processed"], "10");
    EXPECT_EQ(read["bytes_total"], "40");
    // A status with no name of its own still succeeds: the answer stays 1 and the text falls back
    // to "unknown".
    fake->updateStatus = 17;
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_item_update_progress", {make_int64(1), make_real(map)}), 1);
    EXPECT_EQ(steam_test::ReadMap(map)["status_string"], "\"unknown\"");
    // No map (or a map id that names none): 1, and nothing is written anywhere.
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_item_update_progress", {make_int64(1), make_real(-1)}), 1);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_item_update_progress", {make_int64(1), make_real(map + 100)}), 1);
    DS_MapDestroy(map);
}

TEST_F(SteamUgc, SubscribedItemsFillAListOf64BitIds) {
    // The second id is 2 to the power of 32, one more than 32 bits can hold. Cut to 32 bits it
    // would become 0, so it shows that ids stay whole all the way into the list.
    fake->subscribed = {11, 0x100000000ull};
    StartSettled();
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_num_subscribed_items", {}), 2);
    const int32_t list = DS_ListCreate();
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_subscribed_items", {make_real(list)}), 2);
    CDS_List* items = DS_ListTable().Get(list);
    // An ASSERT, because the checks after it read the item at index 1.
    ASSERT_EQ(items->Size(), 2);
    EXPECT_EQ(items->GetItem(1)->kind, VALUE_INT64);
    EXPECT_EQ(items->GetItem(1)->i64, 0x100000000ll);
    // The answer is the number of ids written, not the number subscribed, so it is 0 without a
    // usable list even though two items are subscribed.
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_subscribed_items", {make_real(-1)}), 0);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_get_subscribed_items", {make_real(list + 50)}), 0);
    DS_ListTable().Destroy(list);
}

TEST_F(SteamUgc, ItemUpdatesPassTheirValuesAndFindTheirFiles) {
    StartSettled();
    mkdir((folder + "/save").c_str(), 0755);
    mkdir((folder + "/save/content").c_str(), 0755);
    mkdir((folder + "/game").c_str(), 0755);
    // The content folder exists only under save and the preview file only under game, so the two
    // calls below show that files are looked for in both places.
    LoadSave_SetFolders((folder + "/save").c_str(), (folder + "/game").c_str(), (folder + "/game").c_str());
    std::FILE* preview = std::fopen((folder + "/game/preview.png").c_str(), "wb");
    std::fclose(preview);

    // The built-in is called directly so that its whole RValue can be passed on to the later
    // calls, as a script would do. The handle 0x500b appears in the call record in decimal, as
    // 20491.
    RValue handle = CallFromList(SteamUGC_Builtins(), "steam_ugc_start_item_update", {make_real(480), make_int64(11)});
    ASSERT_EQ(handle.kind, VALUE_INT64);
    EXPECT_EQ(handle.i64, 0x500b);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_set_item_title", {handle, make_string("Name")}), 1);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_set_item_visibility", {handle, make_real(2)}), 1);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_set_item_content", {handle, make_string("content")}), 1);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_set_item_preview", {handle, make_string("preview.png")}), 1);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_set_item_content", {handle, make_string("nowhere")}), 0);
    // Four calls are recorded for five set requests: the content name "nowhere" is in neither
    // folder, so that built-in answers 0 and logs an error without reaching the library.
    EXPECT_EQ(fake->CallsStartingWith("SetItem"),
              (std::vector<std::string>{"SetItemTitle 20491 Name", "SetItemVisibility 20491 2",
                                        "SetItemContent 20491 " + folder + "/save/content",
                                        "SetItemPreview 20491 " + folder + "/game/preview.png"}));
    EXPECT_EQ(console.debug.text, "Found content directory: " + folder +
                                      "/save/content\nSetItemContent result=1\n"
                                      "found preview file: " +
                                      folder +
                                      "/game/preview.png\nSetItemPreview result=1\n"
                                      "ERROR:failed to find content directory nowhere\n");

    // Tags: the strings of the array's first row; an array without one, or no array, gives 0.
    RValue tags = make_array();
    RValue maps = make_string("maps");
    RValue hard = make_string("hard");
    RValue_ArraySet(tags, maps, 0);
    // A number between two strings: it is skipped without leaving a gap, so the library receives
    // "maps,hard".
    RValue_ArraySet(tags, make_real(5), 1);
    RValue_ArraySet(tags, hard, 2);
    // The test gives up its own strings before the array is used, so the array has to keep its own
    // hold on them.
    RValue_Free(maps);
    RValue_Free(hard);
    fake->calls.clear();
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_set_item_tags", {handle, tags}), 1);
    EXPECT_EQ(fake->calls, std::vector<std::string>{"SetItemTags 20491 maps,hard"});
    RValue numbers = make_array();
    RValue_ArraySet(numbers, make_real(1), 0);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_set_item_tags", {handle, numbers}), 0);
    EXPECT_EQ(SteamUgcTest_Number("steam_ugc_set_item_tags", {handle, make_string("maps")}), 0);
    // Still the single call from the first array: with no strings to send, the built-in answers 0
    // and leaves the library alone.
    EXPECT_EQ(fake->calls.size(), 1u);
    LoadSave_SetFolders(nullptr, nullptr, nullptr);
}

} // namespace
