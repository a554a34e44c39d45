// The PATH chunk reader and the path table.
#include "resources/Path_Main.h"
#include "support/Chunk_Input_Fixture.h"
#include "support/Path_Chunk_Builder.h"

#include "core/Error_Runtime.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Runs the loader and the table functions against PATH chunks built in memory, some well formed
// and some damaged on purpose. A builder turns path descriptions into image bytes, Path_Load fills
// the one global table from them, and the tests then look paths up by id or name. As the table and
// the error reporter are global, the test fixture empties the table and redirects reports into
// this list before each test, and undoes both afterwards. Load failures come back as a return
// value and an error string, while the self-assignment error goes through the reporter.
std::vector<std::string> g_reports;

void CaptureReport(const char* message) {
    g_reports.emplace_back(message);
}

class PathTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        Path_Reset();
        g_reports.clear();
        // The earlier reporter is kept so that TearDown can put it back; otherwise tests that run
        // later in the same program would still report into g_reports.
        previous_ = Error_SetReporter(CaptureReport);
    }
    void TearDown() override {
        Error_SetReporter(previous_);
        Path_Free();
    }
    ErrorReporter previous_ = nullptr;
};

// The other fields keep their defaults, which load as a straight, open path; a test that needs
// something else changes them on the returned fixture.
Path_Fixture Fixture(const char* name, std::vector<PathPoint> points) {
    Path_Fixture f;
    f.name = name;
    f.points = std::move(points);
    return f;
}

// Slots: 0 an open straight line, 1 empty, 2 a closed smooth curve (closed word 7), 3 a path
// without points, 4 a path without a name.
Path_Chunk_Builder FiveSlots() {
    Path_Fixture smooth = Fixture("pth_curve", {{0, 0, 100}, {100, 0, 50}, {100, 100, 100}});
    smooth.kind = PATH_KIND_SMOOTH;
    smooth.precision = 2;
    // Any non-zero word should load as closed, which a stored 1 alone would not show.
    smooth.closed = 7;
    Path_Fixture nameless = Fixture("", {{1, 2, 3}});
    // A missing name is not the same as an empty one: resetting leaves the record without a name
    // at all.
    nameless.name.reset();
    Path_Chunk_Builder builder;
    builder.Add(Fixture("pth_line", {{0, 0, 100}, {10, 0, 100}}))
        .AddEmptySlot()
        .Add(smooth)
        .Add(Fixture("pth_empty", {}))
        .Add(nameless);
    return builder;
}

TEST_F(PathTableTest, LoadsAFixtureChunk) {
    Path_Chunk_Image image = FiveSlots().Build();
    std::string error;
    ASSERT_TRUE(Path_Load(image.Input(), &error)) << error;
    // The count covers slots, not paths: the empty slot 1 is included although nothing exists
    // there.
    ASSERT_EQ(Path_Count(), 5);

    const CPath* line = Path_Data(0);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(Path_GetName(0), "pth_line");
    EXPECT_EQ(line->GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_FALSE(line->GetClosed());
    EXPECT_EQ(line->GetNumber(), 2);
    EXPECT_FLOAT_EQ(line->GetLength(), 10.0f);
    EXPECT_FLOAT_EQ(line->GetX(0.5), 5.0f);

    EXPECT_FALSE(Path_Exists(1));
    EXPECT_EQ(Path_Data(1), nullptr);
    EXPECT_STREQ(Path_GetName(1), "<undefined>");

    const CPath* curve = Path_Data(2);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetKind(), PATH_KIND_SMOOTH);
    EXPECT_TRUE(curve->GetClosed());
    EXPECT_EQ(curve->GetPrecision(), 2);
    EXPECT_EQ(curve->GetPoint(1).speed, 50.0f);
    EXPECT_EQ(curve->GetPoint(2).y, 100.0f);
    // Three corners of three computed points each, and the closing point.
    EXPECT_EQ(curve->Computed().size(), 10u);

    ASSERT_NE(Path_Data(3), nullptr);
    EXPECT_EQ(Path_Data(3)->GetNumber(), 0);
    EXPECT_EQ(Path_Data(3)->GetLength(), 0.0f);

    ASSERT_NE(Path_Data(4), nullptr);
    // A path without a name reads as an empty string, while a slot without a path reads as
    // "<undefined>".
    EXPECT_STREQ(Path_GetName(4), "");
    EXPECT_EQ(Path_Data(4)->GetPoint(0).speed, 3.0f);

    EXPECT_EQ(Path_Find("pth_curve"), 2);
    // Names are compared with regard to case.
    EXPECT_EQ(Path_Find("PTH_CURVE"), -1);
    EXPECT_EQ(Path_Find(""), -1); // the nameless slot is never found
    EXPECT_EQ(Path_Find(nullptr), -1);

    // With five slots, 5 is the first id past the end; INT_MAX would expose a check that adds to
    // the id before comparing.
    for (int32_t id : {-1, 5, INT_MAX}) {
        EXPECT_FALSE(Path_Exists(id));
        EXPECT_EQ(Path_Data(id), nullptr);
        EXPECT_STREQ(Path_GetName(id), "<undefined>");
    }
}

// A subdivision depth beyond the settable range would multiply the computed points; a stored
// one is held to the same 0..8.
TEST_F(PathTableTest, StoredPrecisionIsLimited) {
    struct Case {
        uint32_t stored;
        int32_t loaded;
    };
    // The stored word is taken as signed, so 0xFFFFFFFF is -1 and ends at 0, not at 8.
    for (const Case& c : {Case{12, 8}, Case{0xFFFFFFFFu, 0}, Case{0x80000000u, 0}, Case{3, 3}}) {
        Path_Fixture f = Fixture("p", {{0, 0, 100}, {1000, 0, 100}, {1000, 1000, 100}});
        f.kind = PATH_KIND_SMOOTH;
        f.precision = c.stored;
        Path_Chunk_Image image = Path_Chunk_Builder().Add(f).Build();
        ASSERT_TRUE(Path_Load(image.Input(), nullptr));
        EXPECT_EQ(Path_Data(0)->GetPrecision(), c.loaded) << c.stored;
    }
}

// The loader does not go through the limit that SetKind applies: SetKind would turn 5 into 0,
// while a loaded 5 stays 5.
TEST_F(PathTableTest, StoredKindIsKept) {
    Path_Fixture f = Fixture("p", {{0, 0, 100}, {10, 0, 100}});
    f.kind = 5;
    Path_Chunk_Image image = Path_Chunk_Builder().Add(f).Build();
    ASSERT_TRUE(Path_Load(image.Input(), nullptr));
    EXPECT_EQ(Path_Data(0)->GetKind(), 5u);
    EXPECT_EQ(Path_Data(0)->Computed().size(), 2u); // anything but smooth computes straight
}

// A null `message` means that the exact wording is not checked, only that the error begins with
// "path ".
struct DamageCase {
    const char* what;
    // Damages the image (the record of slot 0 starts at image.record_offsets[0]).
    void (*damage)(Path_Chunk_Image* image);
    const char* message;
};

TEST_F(PathTableTest, MalformedChunksFailCleanly) {
    // The chunk begins with the count, followed by one record offset of 4 bytes per slot, measured
    // from the start of the image. With a count of 6 the first word of record 0, its name offset
    // 8, is read as a sixth record offset. The point count 0x15555556 is chosen for overflow:
    // times 12 bytes per point it is 4294967304, which wraps to 8 in 32 bits and would pass a
    // careless size check.
    const DamageCase cases[] = {
        {"count past the chunk", [](Path_Chunk_Image* i) { i->Poke32(i->chunk_offset, 1000); },
         "count 1000 runs past the chunk"},
        {"count reaching into the records", [](Path_Chunk_Image* i) { i->Poke32(i->chunk_offset, 6); },
         "record 5 at 8 lies outside the chunk"},
        {"huge count", [](Path_Chunk_Image* i) { i->Poke32(i->chunk_offset, 0xFFFFFFFFu); },
         "count 4294967295 runs past the chunk"},
        {"record before the chunk", [](Path_Chunk_Image* i) { i->Poke32(i->chunk_offset + 4, 8); },
         "record 0 at 8 lies outside the chunk"},
        {"record past the chunk", [](Path_Chunk_Image* i) { i->Poke32(i->chunk_offset + 4, 0xFFFFFFF0u); },
         "record 0 at 4294967280 lies outside the chunk"},
        {"record header crossing the chunk end",
         [](Path_Chunk_Image* i) {
             // Leaves 12 bytes for the record, while its fixed part takes 20: the point count sits
             // at offset 16 and is 4 bytes long.
             i->Poke32(i->chunk_offset + 4, static_cast<uint32_t>(i->chunk_offset + i->chunk_size - 12));
         },
         nullptr},
        {"point count one too many", [](Path_Chunk_Image* i) { i->Poke32(i->record_offsets[4] + 16, 2); },
         "path 4: point count 2 runs past the end of the chunk"},
        {"huge point count", [](Path_Chunk_Image* i) { i->Poke32(i->record_offsets[0] + 16, 0x15555556u); },
         "path 0: point count 357913942 runs past the end of the chunk"},
        {"name outside the image",
         [](Path_Chunk_Image* i) { i->Poke32(i->record_offsets[2], static_cast<uint32_t>(i->bytes.size())); }, nullptr},
        {"name without an end",
         [](Path_Chunk_Image* i) {
             // The last bytes of the image are the float speed 3 of slot 4 (0x40400000): no
             // zero byte from the point's final two bytes on.
             i->Poke32(i->record_offsets[2], static_cast<uint32_t>(i->bytes.size() - 2));
         },
         nullptr},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A good load first, so that the failure is seen to empty the table.
        Path_Chunk_Image good = FiveSlots().Build();
        ASSERT_TRUE(Path_Load(good.Input(), nullptr));
        Path_Chunk_Image image = FiveSlots().Build();
        c.damage(&image);
        std::string error;
        EXPECT_FALSE(Path_Load(image.Input(), &error));
        // The message says what is wrong with the list, or names the path whose record is
        // damaged (the load names the chunk).
        if (c.message != nullptr)
            EXPECT_EQ(error, c.message);
        else
            EXPECT_EQ(error.rfind("path ", 0), 0u) << error;
        // A failed load keeps neither the earlier table nor part of the new one. Even when only
        // record 4 is damaged, the sound paths 0 to 3 are gone too.
        EXPECT_EQ(Path_Count(), 0);
        EXPECT_EQ(Path_Data(0), nullptr);
    }
}

TEST_F(PathTableTest, ChunkOutsideTheImage) {
    Path_Chunk_Image image = FiveSlots().Build();
    ChunkInput input = image.Input();
    // The chunk reaches to the last byte of the image, so one more byte already runs past it.
    input.chunk.length += 1;
    std::string error;
    EXPECT_FALSE(Path_Load(input, &error));
    EXPECT_EQ(error, "runs past the end of the game file");
    input = image.Input();
    // A length of 0 adds nothing to the end, so this only fails if the offset itself is checked
    // against the image size.
    input.chunk.offset = static_cast<uint32_t>(image.bytes.size() + 1);
    input.chunk.length = 0;
    EXPECT_FALSE(Path_Load(input, &error));
    input = image.Input();
    // The count takes 4 bytes, so 3 cannot hold it.
    input.chunk.length = 3;
    EXPECT_FALSE(Path_Load(input, &error));
    EXPECT_EQ(error, "too short for its count");
}

// Every cut of the chunk loads or fails with a message, and nothing is read past the cut
// (the image is copied to exactly the cut's length).
TEST_F(PathTableTest, EveryTruncationFailsCleanly) {
    Path_Chunk_Image image = FiveSlots().Build();
    int loaded = 0;
    // Runs from an empty chunk up to and including the full size, so the last round is the one
    // that must load.
    for (size_t cut = 0; cut <= image.chunk_size; ++cut) {
        // Copying just the bytes up to the cut puts anything beyond it outside the vector's
        // contents, so an overrun cannot quietly find the old data.
        std::vector<uint8_t> bytes(image.bytes.begin(),
                                   image.bytes.begin() + static_cast<long>(image.chunk_offset + cut));
        std::string error;
        if (Path_Load(Chunk_InputOver(bytes, "PATH", image.chunk_offset, cut), &error)) {
            ++loaded;
        } else {
            EXPECT_TRUE(error == "too short for its count" || error.rfind("count ", 0) == 0 ||
                        error.rfind("record ", 0) == 0 || error.rfind("path ", 0) == 0)
                << error;
            EXPECT_EQ(Path_Count(), 0);
        }
    }
    // The last record's point ends at the chunk's last byte, so losing a single byte already makes
    // that record incomplete.
    EXPECT_EQ(loaded, 1); // only the whole chunk
}

TEST_F(PathTableTest, EncodedBodyPlacedElsewhere) {
    // The same body at another image offset, names placed after it.
    Path_Chunk_Builder builder;
    builder.Add(Fixture("a", {{1, 1, 100}, {4, 5, 100}}));
    const uint32_t body_at = 64;
    // Filling the front with non-zero bytes means that an offset wrongly measured from the chunk
    // instead of the image would not land on harmless zeros.
    std::vector<uint8_t> image(body_at, 0xCC);
    // The name has to follow the body, but its offset is stored inside the body. A first encoding
    // with a dummy offset gives the size, which does not depend on the offset's value; the second
    // one then stores the real place.
    const std::vector<uint8_t> probe = builder.EncodeBody(body_at, {0});
    const uint32_t name_at = body_at + static_cast<uint32_t>(probe.size());
    const std::vector<uint8_t> body = builder.EncodeBody(body_at, {name_at});
    image.insert(image.end(), body.begin(), body.end());
    image.insert(image.end(), {'a', 0});
    std::string error;
    // The chunk covers the body alone. The name lies behind it, which is allowed because names
    // only have to lie within the image.
    ASSERT_TRUE(Path_Load(Chunk_InputOver(image, "PATH", body_at, body.size()), &error)) << error;
    EXPECT_STREQ(Path_GetName(0), "a");
    EXPECT_FLOAT_EQ(Path_Data(0)->GetLength(), 5.0f);
}

TEST_F(PathTableTest, AddDeleteAndReuse) {
    Path_Chunk_Image image = FiveSlots().Build();
    ASSERT_TRUE(Path_Load(image.Input(), nullptr));

    // A new path goes to the end even though slot 1 is empty, and its id becomes part of its name.
    const int32_t added = Path_Add();
    EXPECT_EQ(added, 5);
    EXPECT_STREQ(Path_GetName(added), "__newpath5");
    EXPECT_TRUE(Path_Data(added)->GetClosed());
    EXPECT_EQ(Path_Find("__newpath5"), 5);

    EXPECT_TRUE(Path_Delete(0));
    EXPECT_FALSE(Path_Exists(0));
    EXPECT_STREQ(Path_GetName(0), "<undefined>");
    EXPECT_EQ(Path_Find("pth_line"), -1);
    // Deleting fails alike for a slot already deleted, one that was empty from the load, and an id
    // out of range.
    EXPECT_FALSE(Path_Delete(0));
    EXPECT_FALSE(Path_Delete(1));
    EXPECT_FALSE(Path_Delete(99));
    // Deleting empties the slot but keeps it in the count, so ids held elsewhere do not shift to
    // another path.
    EXPECT_EQ(Path_Add(), 6); // ids are never reused
    EXPECT_EQ(Path_Count(), 7);
}

TEST_F(PathTableTest, Duplicate) {
    Path_Chunk_Image image = FiveSlots().Build();
    ASSERT_TRUE(Path_Load(image.Input(), nullptr));
    const int32_t copy = Path_Duplicate(2);
    ASSERT_EQ(copy, 5);
    // The copy gets a fresh name made from its own id, so looking up the source's name still finds
    // the source.
    EXPECT_STREQ(Path_GetName(copy), "__newpath5");
    EXPECT_EQ(Path_Data(copy)->GetKind(), PATH_KIND_SMOOTH);
    EXPECT_EQ(Path_Data(copy)->GetLength(), Path_Data(2)->GetLength());
    Path_Data(copy)->AddPoint(0, 100, 100);
    EXPECT_EQ(Path_Data(2)->GetNumber(), 3); // a copy, not a share

    EXPECT_EQ(Path_Duplicate(1), -1);
    EXPECT_EQ(Path_Duplicate(-1), -1);
    EXPECT_EQ(Path_Duplicate(100), -1);
    // The failed calls added no slot: five loaded and one copied.
    EXPECT_EQ(Path_Count(), 6);
}

TEST_F(PathTableTest, Assign) {
    Path_Chunk_Image image = FiveSlots().Build();
    ASSERT_TRUE(Path_Load(image.Input(), nullptr));

    // The target takes over the points but keeps its own name.
    EXPECT_TRUE(Path_Assign(3, 0));
    EXPECT_EQ(Path_Data(3)->GetNumber(), 2);
    EXPECT_STREQ(Path_GetName(3), "pth_empty");

    // Into an empty slot: a path appears, without a name.
    EXPECT_TRUE(Path_Assign(1, 2));
    ASSERT_TRUE(Path_Exists(1));
    EXPECT_STREQ(Path_GetName(1), "");
    EXPECT_EQ(Path_Data(1)->GetKind(), PATH_KIND_SMOOTH);
    EXPECT_EQ(Path_Find(""), -1);

    EXPECT_TRUE(g_reports.empty());
    // Assigning a path to itself fails and also reports, unlike the failures below, which only
    // return false.
    EXPECT_FALSE(Path_Assign(2, 2));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "ERROR: Can not assign a path to itself!");

    EXPECT_FALSE(Path_Assign(5, 0));  // target out of range
    EXPECT_FALSE(Path_Assign(-1, 0)); // target out of range
    ASSERT_TRUE(Path_Delete(4));
    EXPECT_FALSE(Path_Assign(0, 4)); // deleted source
    // Whether the source exists is checked before whether both ids are equal, so the report count
    // stays at 1.
    EXPECT_FALSE(Path_Assign(4, 4)); // deleted source: no report
    EXPECT_EQ(g_reports.size(), 1u);
}

TEST_F(PathTableTest, InitEmptiesTheTable) {
    Path_Add();
    Path_Add();
    EXPECT_EQ(Path_Count(), 2);
    // Unlike deleting, this drops the slots themselves, so ids and the names made from them start
    // again at 0.
    Path_Init();
    EXPECT_EQ(Path_Count(), 0);
    EXPECT_EQ(Path_Add(), 0);
    EXPECT_STREQ(Path_GetName(0), "__newpath0");
}

} // namespace
