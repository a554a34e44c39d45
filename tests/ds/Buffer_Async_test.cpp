// Asynchronous buffer save and load: groups and their errors, the file work done by the
// completion call, and the result records it hands on.
#include "Buffer_Builtins_Fixture.h"

#include "core/Memory_Manager.h"
#include "ds/Ds_Hooks.h"
#include "ds/Stream_FileAccess.h"

#include <cstring>
#include <map>

namespace {
// Keyed by the full path with its folder, such as "default/slot.sav", while the bundle below is
// keyed by the bare file name.
std::map<std::string, std::string> g_save;
std::map<std::string, std::string> g_bundle;
// Receives what the "temprloc" group option passes to the acceptSavePrefix hook.
std::vector<std::string> g_prefixes;

// Copies a file into a block from MEM_ALLOC and leaves the block to the caller. The extra byte
// keeps the request above zero for an empty file and is not counted in the size.
void* Block(const std::string& bytes, int* size) {
    *size = static_cast<int>(bytes.size());
    void* block = MEM_ALLOC(bytes.size() + 1);
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The entries are positional: save exists, save read, bundle exists, bundle read, save write. The
// readers use operator[], which would create an empty file for an unknown name, so the matching
// exists call has to come first.
const DsFileAccess kFiles = {
    [](const char* name) { return g_save.count(name) > 0; },
    [](const char* name, int* size) { return Block(g_save[name], size); },
    [](const char* name) { return g_bundle.count(name) > 0; },
    [](const char* name, int* size) { return Block(g_bundle[name], size); },
    [](const char* name, const void* bytes, int length) {
        // Gives the tests a write that fails. It searches the whole path because the name arrives
        // with its folder in front.
        if (std::strstr(name, "readonly") != nullptr) return false;
        g_save[name] = std::string(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    },
};

// The map serves lookups by key but sorts its keys, so the vector keeps the sequence in which the
// entries arrived.
struct Completion {
    int subtype;
    std::map<std::string, double> entries;
    std::vector<std::string> order;
};

// The context is the vector that Complete passes in. Keys and values are copied, so they remain
// usable after the stage has ended.
void Collect(int subtype, const AsyncResultEntry* entries, int count, void* context) {
    Completion completion{subtype, {}, {}};
    for (int i = 0; i < count; ++i) {
        completion.entries[entries[i].key] = entries[i].value;
        completion.order.push_back(entries[i].key);
    }
    static_cast<std::vector<Completion>*>(context)->push_back(completion);
}

class BufferAsyncTest : public BufferBuiltinsTest {
protected:
    void SetUp() override {
        BufferBuiltinsTest::SetUp();
        g_save.clear();
        g_bundle.clear();
        g_prefixes.clear();
        // The current hooks are read, changed and written back, so that those set by the base
        // fixture stay in force.
        DsHooks ds = Ds_Hooks();
        ds.files = &kFiles;
        ds.acceptSavePrefix = [](const char* prefix) { g_prefixes.push_back(prefix); };
        Ds_SetHooks(ds);
    }
    // Undoes SetUp in reverse: the file hooks come off before the base fixture is torn down.
    void TearDown() override {
        DsHooks ds = Ds_Hooks();
        ds.files = nullptr;
        ds.acceptSavePrefix = nullptr;
        Ds_SetHooks(ds);
        BufferBuiltinsTest::TearDown();
    }
    // Runs one asynchronous stage and returns one Completion for each finished request, however
    // many files the request covered.
    std::vector<Completion> Complete() {
        std::vector<Completion> done;
        BufferAsync_ProcessCompletions(&Collect, &done);
        return done;
    }
};
} // namespace

TEST_F(BufferAsyncTest, SaveOutsideAGroupCompletesInTheNextStage) {
    const int id = FixedBuffer("0123456789");
    // Offset 2 and size 3 select "234" from the ten digits.
    const double request = CallNumber("buffer_save_async", {Num(id), Str("slot.sav"), Num(2), Num(3)});
    EXPECT_GE(request, 0);
    EXPECT_TRUE(g_save.empty()) << "nothing is written before the asynchronous stage";
    EXPECT_EQ(BufferAsync_PendingCount(), 1);
    // The bytes were taken at the call.
    Buffer_Get(id)->GetData()[2] = 'X';

    const std::vector<Completion> done = Complete();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].subtype, 72);
    EXPECT_EQ(done[0].order, (std::vector<std::string>{"id", "status", "error"}));
    EXPECT_EQ(done[0].entries.at("id"), request);
    EXPECT_EQ(done[0].entries.at("status"), 1);
    EXPECT_EQ(done[0].entries.at("error"), 0);
    // A save outside a group goes into the folder "default".
    EXPECT_EQ(g_save.at("default/slot.sav"), "234");
    EXPECT_EQ(BufferAsync_PendingCount(), 0);
    // A finished request has left the list and is not reported a second time.
    EXPECT_TRUE(Complete().empty());

    const double second = CallNumber("buffer_save_async", {Num(id), Str("readonly.sav"), Num(0), Num(-1)});
    EXPECT_EQ(second, request + 1) << "each request takes the next id";
    const std::vector<Completion> failed = Complete();
    ASSERT_EQ(failed.size(), 1u);
    // A refused write still completes its request; only the status of 0 tells the script about it.
    EXPECT_EQ(failed[0].entries.at("status"), 0);
}

TEST_F(BufferAsyncTest, GroupSavesIntoItsFolderAsOneRequest) {
    const int id = FixedBuffer("abcdef");
    EXPECT_EQ(CallNumber("buffer_async_group_begin", {Str("profile1")}), 0);
    // Inside a group a save returns -1 because it has no id of its own; the single id comes from
    // the end call.
    EXPECT_EQ(CallNumber("buffer_save_async", {Num(id), Str("a"), Num(0), Num(2)}), -1);
    EXPECT_EQ(CallNumber("buffer_save_async", {Num(id), Str("b"), Num(2), Num(2)}), -1);
    EXPECT_EQ(CallNumber("buffer_save_async", {Num(id), Str("c"), Num(4), Num(2)}), -1);
    // The three saves are held by the open group and become pending only when it ends.
    EXPECT_EQ(BufferAsync_PendingCount(), 0);
    const double request = CallNumber("buffer_async_group_end", {});
    EXPECT_GE(request, 0);
    const std::vector<Completion> done = Complete();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].entries.at("id"), request);
    EXPECT_EQ(done[0].entries.at("status"), 1);
    // The group name serves as the folder, and offsets 0, 2 and 4 with size 2 cut "abcdef" into
    // three files.
    EXPECT_EQ(g_save,
              (std::map<std::string, std::string>{{"profile1/a", "ab"}, {"profile1/b", "cd"}, {"profile1/c", "ef"}}));
    // The group is closed: the next save starts its own request.
    EXPECT_GE(CallNumber("buffer_save_async", {Num(id), Str("d"), Num(0), Num(1)}), 0);
    EXPECT_TRUE(Fatal().Messages().empty());
}

TEST_F(BufferAsyncTest, LoadsFindFilesInTheGroupFolderThenByName) {
    // Each file exists in one place only, so the first load has to succeed through the folder and
    // the second through the bare name in the bundle.
    g_save["default/one.bin"] = "ONE";
    g_bundle["two.bin"] = "TWO";
    const int first = FixedBuffer("........");
    const int second = Buffer_Create(2, eBuffer_Fixed, 1);
    // Its file exists nowhere, so the contents must come through the failed load unchanged.
    const int third = FixedBuffer("keep");
    const double r1 = CallNumber("buffer_load_async", {Num(first), Str("one.bin"), Num(1), Num(-1)});
    const double r2 = CallNumber("buffer_load_async", {Num(second), Str("two.bin"), Num(1), Num(-1)});
    const double r3 = CallNumber("buffer_load_async", {Num(third), Str("nowhere.bin"), Num(0), Num(-1)});
    EXPECT_EQ(Bytes(first), std::vector<uint8_t>(8, '.')) << "loads wait for the asynchronous stage";
    const std::vector<Completion> done = Complete();
    ASSERT_EQ(done.size(), 3u);
    // The newest request is at the head of the pending list.
    EXPECT_EQ(done[0].entries.at("id"), r3);
    EXPECT_EQ(done[1].entries.at("id"), r2);
    EXPECT_EQ(done[2].entries.at("id"), r1);
    EXPECT_EQ(done[0].entries.at("status"), 0);
    EXPECT_EQ(done[1].entries.at("status"), 1);
    EXPECT_EQ(done[2].entries.at("status"), 1);
    // Three bytes at offset 1 fill positions 1 to 3; the bytes around them keep their dots.
    EXPECT_EQ(Bytes(first), (std::vector<uint8_t>{'.', 'O', 'N', 'E', '.', '.', '.', '.'}));
    // Offset 1 plus three bytes needs four, so the two-byte buffer grows although it was created
    // as fixed. Byte 0 is not touched by the load.
    EXPECT_EQ(Bytes(second), (std::vector<uint8_t>{0, 'T', 'W', 'O'})) << "loads may grow the buffer";
    EXPECT_EQ(Bytes(third), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST_F(BufferAsyncTest, GroupMisuseRaisesItsErrors) {
    const int id = FixedBuffer("abc");
    // Each row runs its steps from a reset state and must raise exactly one message. The lambdas
    // capture nothing, so they fit a function pointer and get the fixture and the buffer id as
    // arguments.
    const struct {
        const char* what;
        void (*steps)(BufferAsyncTest& test, int id);
        const char* message;
    } cases[] = {
        {"end without begin", [](BufferAsyncTest& t, int) { t.CallNumber("buffer_async_group_end", {}); },
         "no matching buffer_group_begin"},
        {"empty group",
         [](BufferAsyncTest& t, int) {
             t.CallNumber("buffer_async_group_begin", {Str("g")});
             EXPECT_EQ(t.CallNumber("buffer_async_group_end", {}), -1);
         },
         "no content in group to save"},
        {"two groups",
         [](BufferAsyncTest& t, int) {
             t.CallNumber("buffer_async_group_begin", {Str("g")});
             t.CallNumber("buffer_async_group_begin", {Str("h")});
         },
         "only one buffer group at a time"},
        {"slash in the name", [](BufferAsyncTest& t, int) { t.CallNumber("buffer_async_group_begin", {Str("a/b")}); },
         "Group name should not contain whitespace or slash characters."},
        {"tab in the name", [](BufferAsyncTest& t, int) { t.CallNumber("buffer_async_group_begin", {Str("a\tb")}); },
         "Group name should not contain whitespace or slash characters."},
        {"save after a load",
         [](BufferAsyncTest& t, int b) {
             t.CallNumber("buffer_async_group_begin", {Str("g")});
             t.CallNumber("buffer_load_async", {Num(b), Str("x"), Num(0), Num(-1)});
             // The -1 alone does not show a refusal, since accepted saves in a group return it
             // too; the message is what tells them apart.
             EXPECT_EQ(t.CallNumber("buffer_save_async", {Num(b), Str("y"), Num(0), Num(-1)}), -1);
         },
         "mixing async save and loads in the same group"},
        {"load after a save",
         [](BufferAsyncTest& t, int b) {
             t.CallNumber("buffer_async_group_begin", {Str("g")});
             t.CallNumber("buffer_save_async", {Num(b), Str("y"), Num(0), Num(-1)});
             t.CallNumber("buffer_load_async", {Num(b), Str("x"), Num(0), Num(-1)});
         },
         "mixing async save and loads in the same group"},
    };
    for (const auto& c : cases) {
        // Several rows leave their group open. Without the reset, the next begin would raise the
        // error about two groups and spoil that row.
        BufferAsync_Reset();
        ClearReports();
        c.steps(*this, id);
        EXPECT_EQ(Fatal().Only(), c.message) << c.what;
    }
    // The refused save queued nothing: ending the group starts the load alone.
    BufferAsync_Reset();
    // The last row left a message behind that does not belong to this part.
    ClearReports();
    CallNumber("buffer_async_group_begin", {Str("g")});
    CallNumber("buffer_load_async", {Num(id), Str("x"), Num(0), Num(-1)});
    CallNumber("buffer_save_async", {Num(id), Str("y"), Num(0), Num(-1)});
    // The load was queued before the refused save, so the group is not empty and gets a real id.
    EXPECT_GE(CallNumber("buffer_async_group_end", {}), 0);
    Complete();
    // Had the save been queued, the stage would have written a file into the folder "g".
    EXPECT_TRUE(g_save.empty());
}

TEST_F(BufferAsyncTest, LoadGroupsMayNotMixBundleAndSaveFiles) {
    // "a" and "b" are in the bundle, while "c", used in the first group, is in neither store and
    // so does not count as a bundle file.
    g_bundle["a"] = "A";
    g_bundle["b"] = "B";
    const int id = FixedBuffer("..");
    CallNumber("buffer_async_group_begin", {Str("g")});
    CallNumber("buffer_load_async", {Num(id), Str("a"), Num(0), Num(-1)});
    CallNumber("buffer_load_async", {Num(id), Str("c"), Num(1), Num(-1)});
    // The mix is found when the group ends, not at the load calls, and the whole group is dropped,
    // including the load that was fine by itself.
    EXPECT_EQ(CallNumber("buffer_async_group_end", {}), -1);
    EXPECT_EQ(Fatal().Only(), "Do not mix buffer loads from bundle and savedata in one group.");
    EXPECT_EQ(BufferAsync_PendingCount(), 0);

    ClearReports();
    // This begin raises no error, which shows that the failed end above did close its group.
    CallNumber("buffer_async_group_begin", {Str("g")});
    CallNumber("buffer_load_async", {Num(id), Str("a"), Num(0), Num(-1)});
    CallNumber("buffer_load_async", {Num(id), Str("b"), Num(1), Num(-1)});
    EXPECT_GE(CallNumber("buffer_async_group_end", {}), 0);
    EXPECT_TRUE(Fatal().Messages().empty());
    const std::vector<Completion> done = Complete();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].entries.at("status"), 1);
    // Both loads of the group ran under the one completion, with "A" at offset 0 and "B" at offset
    // 1.
    EXPECT_EQ(Bytes(id), (std::vector<uint8_t>{'A', 'B'}));
}

TEST_F(BufferAsyncTest, ADeletedBufferIsNotWrittenTo) {
    g_save["default/f"] = "DATA";
    const int doomed = FixedBuffer("....");
    CallNumber("buffer_load_async", {Num(doomed), Str("f"), Num(0), Num(-1)});
    CallNumber("buffer_delete", {Num(doomed)});
    // A new buffer may take the same slot (and even the same address): it is not the target.
    const int successor = FixedBuffer("....");
    // The test depends on the slot being reused. With a different id, an untouched successor would
    // prove nothing about how the request recognises its target.
    ASSERT_EQ(successor, doomed);
    const std::vector<Completion> done = Complete();
    ASSERT_EQ(done.size(), 1u);
    // The file exists, so this failure comes from the missing target buffer.
    EXPECT_EQ(done[0].entries.at("status"), 0);
    EXPECT_EQ(Bytes(successor), std::vector<uint8_t>(4, '.'));
}

namespace {
// Queues a new save from inside the completion, as a save/load event handler might.
struct Requeue {
    // The completion callback captures nothing, so the fixture, the buffer id and the call counter
    // travel through its context pointer.
    BufferAsyncTest* test;
    int id;
    int calls;
};
} // namespace

TEST_F(BufferAsyncTest, RequestsQueuedByACompletionWaitForTheNextStage) {
    const int id = FixedBuffer("z");
    // Offset 0 with size -1 saves the whole buffer, here the single byte "z".
    CallNumber("buffer_save_async", {Num(id), Str("a"), Num(0), Num(-1)});
    Requeue requeue{this, id, 0};
    const int completed = BufferAsync_ProcessCompletions(
        [](int, const AsyncResultEntry*, int, void* context) {
            auto* r = static_cast<Requeue*>(context);
            ++r->calls;
            // Runs while the stage is still working. If the new request joined the same stage,
            // each completion would queue another and the stage would not end.
            r->test->CallNumber("buffer_save_async", {Num(r->id), Str("again"), Num(0), Num(-1)});
        },
        &requeue);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(requeue.calls, 1);
    EXPECT_EQ(BufferAsync_PendingCount(), 1);
    EXPECT_EQ(g_save.count("default/again"), 0u);
    // Collect queues nothing, so the second stage handles the one waiting request and leaves the
    // list empty.
    EXPECT_EQ(Complete().size(), 1u);
    EXPECT_EQ(g_save.at("default/again"), "z");
}

TEST_F(BufferAsyncTest, GroupOptions) {
    const struct {
        const char* option;
        // A function rather than a stored value, so each row makes its value only when the loop
        // reaches it.
        RValue (*value)();
        // A result of 0 does not mean that the option was ignored: the checks below show that
        // "temprloc", "savepadindex" and "saveslotsize" take effect although they return 0. The
        // unknown "colour" also gives 0, without an error.
        double result;
    } cases[] = {
        {"subtitle", [] { return make_string("Saving"); }, 1},
        {"slottitle", [] { return make_string("Slot 1"); }, 1},
        {"showdialog", [] { return make_real(1); }, 1},
        {"temprloc", [] { return make_string("/media/picked"); }, 0},
        {"savepadindex", [] { return make_real(3); }, 0},
        {"saveslotsize", [] { return make_real(4096); }, 0},
        {"colour", [] { return make_real(1); }, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallNumber("buffer_async_group_option", {Str(c.option), c.value()}), c.result) << c.option;
    }
    // Read after the whole loop, so it shows that later options do not disturb those set before
    // them.
    const BufferAsyncOptions options = BufferAsync_Options();
    EXPECT_STREQ(options.subtitle, "Saving");
    EXPECT_STREQ(options.slotTitle, "Slot 1");
    EXPECT_TRUE(options.showDialog);
    EXPECT_EQ(options.savePadIndex, 3);
    EXPECT_EQ(options.saveSlotSize, 4096);
    EXPECT_EQ(g_prefixes, (std::vector<std::string>{"/media/picked"}));
    // An option name that is not a string is turned down with 0 and raises no fatal error.
    EXPECT_EQ(CallNumber("buffer_async_group_option", {make_object_value(VALUE_OBJECT, nullptr), Num(1)}), 0);
    EXPECT_TRUE(Fatal().Messages().empty());
}
