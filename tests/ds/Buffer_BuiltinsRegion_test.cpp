// Region built-ins against known vectors (MD5, SHA-1, base64), files through the save-area
// layer, surfaces and vertex buffers through fake graphics access, and the bad-input table
// of every built-in that takes sizes and offsets from scripts.
#include "Buffer_Builtins_Fixture.h"

#include "ds/Buffer_Graphics.h"
#include "ds/Ds_Hooks.h"
#include "ds/Stream_FileAccess.h"
#include "platform/File_SaveArea.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace {
// The sentence is 43 characters long, the size the cases below pass. Wrapping it in a std::string
// leaves out the array's closing zero.
const char kFox[] = "The quick brown fox jumps over the lazy dog";
}

// Digests and base64 treat a region in different ways, and the table holds both. On a wrap buffer
// the digests go round the end and on from the start, while base64 stops at the end. A size of -1
// takes the bytes up to the end.
TEST_F(BufferBuiltinsTest, DigestsAndBase64OfRegions) {
    // The two marks on each side make a 47-byte buffer. Offset 2 with size 43 picks out just the
    // sentence, so a call that ignored either number would give another digest.
    const int fox = FixedBuffer(std::string("<<") + kFox + ">>");
    // With the bytes c, a, b, offset 1 and size 3 read a, b and then c from the front. Offset -2
    // lands on the same start, because -2 + 3 = 1.
    const int wrap = FixedBuffer("cab", eBuffer_Wrap);
    // Made through the table function, since buffer_create refuses a size of 0.
    const int empty = Buffer_Create(0, eBuffer_Fixed, 1);
    const int man = FixedBuffer("Man");
    const struct {
        // On a fixed buffer the encoder clips its region: offset -5 with size 1 starts at 0 and
        // gives "TQ==" for "M", and offset 2 with size 100 leaves the single "n", which is "bg==".
        const char* name;
        int id, offset, size;
        const char* expected;
    } cases[] = {
        {"buffer_md5", fox, 2, 43, "9e107d9d372bb6826bd81d3542a419d6"},
        {"buffer_sha1", fox, 2, 43, "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {"buffer_md5", wrap, 1, 3, "900150983cd24fb0d6963f7d28e17f72"}, // "abc" across the end
        {"buffer_sha1", wrap, -2, 3, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"buffer_md5", man, 1, 0, "d41d8cd98f00b204e9800998ecf8427e"}, // the empty message
        {"buffer_sha1", empty, 0, -1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"buffer_base64_encode", man, 0, -1, "TWFu"},
        {"buffer_base64_encode", man, 0, 2, "TWE="},
        {"buffer_base64_encode", man, -5, 1, "TQ=="},
        {"buffer_base64_encode", man, 2, 100, "bg=="},
        {"buffer_base64_encode", wrap, 1, 3, "YWI="}, // no wrap-around: "ab" only
        {"buffer_base64_encode", fox, 2, 43, "VGhlIHF1aWNrIGJyb3duIGZveCBqdW1wcyBvdmVyIHRoZSBsYXp5IGRvZw=="},
    };
    for (const auto& c : cases) {
        // CallText turns a result of another kind into "<not a string>", so a wrong kind shows up
        // as a plain mismatch on that row.
        EXPECT_EQ(CallText(c.name, {Num(c.id), Num(c.offset), Num(c.size)}), c.expected)
            << c.name << " " << c.offset << " " << c.size;
    }
    // MD5 of an empty buffer leaves the result at its default.
    EXPECT_EQ(CallNumber("buffer_md5", {Num(empty), Num(0), Num(-1)}), 0);
    // Clipped, wrapped and empty regions count as normal input, so none of the calls above may
    // leave a report.
    EXPECT_TRUE(Reports().empty());
}

TEST_F(BufferBuiltinsTest, Base64DecodeMakesOrFillsBuffers) {
    // "QUJD" is base64 for "ABC". The new buffer has seven bytes, three decoded and four zero, so
    // its size must not be taken for the decoded length.
    const double id = CallNumber("buffer_base64_decode", {Str("QUJD")});
    ASSERT_GE(id, 0);
    EXPECT_EQ(Bytes(static_cast<int>(id)), (std::vector<uint8_t>{'A', 'B', 'C', 0, 0, 0, 0}));
    // The expected id is the previous one plus 1, because the second buffer takes the next slot.
    // Text that is not clean base64 still makes a buffer.
    EXPECT_EQ(CallNumber("buffer_base64_decode", {Str(kFox)}), id + 1) << "stops at the blank: still a buffer";
    const int into = FixedBuffer("........");
    // "TWFu" decodes to the three bytes of "Man". Written at offset 6 of an eight-byte fixed
    // buffer, only "M" and "a" fit; the "n" is dropped and the buffer does not grow.
    EXPECT_EQ(CallNumber("buffer_base64_decode_ext", {Num(into), Str("TWFu"), Num(6)}), 0);
    EXPECT_EQ(Bytes(into), (std::vector<uint8_t>{'.', '.', '.', '.', '.', '.', 'M', 'a'}));
    // ReportedOnly asks for exactly one report, so the list has to be empty before the call under
    // test.
    ClearReports();
    // An object gives a null text without a type error: no buffer.
    const int next = Buffer_AllocIndex();
    EXPECT_EQ(CallNumber("buffer_base64_decode", {make_object_value(VALUE_OBJECT, nullptr)}), -1);
    EXPECT_TRUE(ReportedOnly("Cannot load buffer file"));
    EXPECT_EQ(Buffer_Get(next), nullptr) << "no slot taken";
}

namespace {
// A save area and a game folder in a fresh temporary folder.
class TempFolders {
public:
    // Both folders are created before they are handed to the save-area layer, and the file hooks
    // go in last. mkdtemp writes the unique name into its argument, which is why the pattern is a
    // local array and not a pointer to a literal.
    TempFolders() {
        char pattern[] = "/tmp/buffer_files_XXXXXX";
        root_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/save");
        std::filesystem::create_directories(root_ + "/game");
        LoadSave_SetFolders((root_ + "/save").c_str(), (root_ + "/game").c_str(), nullptr);
        LoadSave_InstallDsFiles();
    }
    // Undoes the constructor. It starts from the current hooks and clears two of them, so hooks of
    // other kinds stay as they are. The paths are reset before the folder is deleted, so the layer
    // is not left pointing at a folder that is gone.
    ~TempFolders() {
        DsHooks ds = Ds_Hooks();
        ds.files = nullptr;
        ds.acceptSavePrefix = nullptr;
        Ds_SetHooks(ds);
        LoadSave_SetFolders(nullptr, nullptr, nullptr);
        // The overload with an error code reports a failed removal without throwing a filesystem
        // error. An exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Joins the texts without resolving them, so "../escape.bin" names a file beside the save
    // folder, inside the temporary root.
    std::string Save(const std::string& name) const { return root_ + "/save/" + name; }
    std::string Game(const std::string& name) const { return root_ + "/game/" + name; }
    // Creates the parent folders first, since opening an ofstream does not. The stream is a
    // temporary and closes at the end of its statement, so the bytes can be read back as soon as
    // Write returns.
    static void Write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives an empty string, the same as an empty file. Where absence
    // matters, test with std::filesystem::exists instead.
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::string root_;
};
} // namespace

TEST_F(BufferBuiltinsTest, SaveAndLoadThroughTheSaveArea) {
    // Lives until the end of the test body, so the hooks and folders are gone before TearDown
    // runs.
    TempFolders folders;
    const int id = FixedBuffer("0123456789");
    EXPECT_EQ(CallNumber("buffer_save", {Num(id), Str("all.bin")}), 0);
    // The backslash works as a folder separator, and the save has to make "sub" itself because
    // TempFolders does not. Offset 7 with size 100 is cut to the three bytes left, "789".
    EXPECT_EQ(CallNumber("buffer_save_ext", {Num(id), Str("sub\\part.bin"), Num(7), Num(100)}), 0);
    EXPECT_EQ(TempFolders::Read(folders.Save("all.bin")), "0123456789");
    EXPECT_EQ(TempFolders::Read(folders.Save("sub/part.bin")), "789");
    // A save that could not be written answers -1.
    EXPECT_EQ(CallNumber("buffer_save", {Num(id), Str("../escape.bin")}), -1);
    EXPECT_EQ(CallNumber("buffer_save_ext", {Num(id), Str("../escape.bin"), Num(0), Num(2)}), -1);
    EXPECT_FALSE(std::filesystem::exists(folders.Save("../escape.bin")));

    // Loading makes a new buffer just as long as the file, and its type is grow although the saved
    // one was fixed.
    const double loaded = CallNumber("buffer_load", {Str("all.bin")});
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Bytes(static_cast<int>(loaded)), Bytes(id));
    EXPECT_EQ(Buffer_Get(static_cast<int>(loaded))->GetType(), eBuffer_Grow);

    // The file exists only in the game folder, so the load has to look beyond the save folder to
    // find it.
    TempFolders::Write(folders.Game("bundled.bin"), "GAME");
    const double bundled = CallNumber("buffer_load", {Str("bundled.bin")});
    ASSERT_GE(bundled, 0);
    EXPECT_EQ(Bytes(static_cast<int>(bundled)), (std::vector<uint8_t>{'G', 'A', 'M', 'E'}));

    const int into = FixedBuffer("........");
    // "GAME" at offset 6 of eight bytes is cut to "GA". The partial load then takes two bytes from
    // file offset 3, "34", and puts them at buffer offset 0. The dots between show that neither
    // load touched more.
    EXPECT_EQ(CallNumber("buffer_load_ext", {Num(into), Str("bundled.bin"), Num(6)}), 0);
    EXPECT_EQ(CallNumber("buffer_load_partial", {Num(into), Str("all.bin"), Num(3), Num(2), Num(0)}), 0);
    EXPECT_EQ(Bytes(into), (std::vector<uint8_t>{'3', '4', '.', '.', '.', '.', 'G', 'A'}));
    // Covers the two refused saves as well: they answer -1 and make no report, unlike the failed
    // loads below.
    EXPECT_TRUE(Reports().empty());

    // Taken before the failing loads. Comparing both numbers afterwards shows that a failed load
    // neither keeps a slot nor lengthens the table.
    const int slots = Buffer_TableLength();
    const int next = Buffer_AllocIndex();
    // An absent file, a web address, an absolute path and a path that climbs out of the save
    // folder. The last one would lead back to a file that does exist, so it is the form of the
    // name that gets it refused.
    for (const char* name : {"missing.bin", "http://example.com/a.bin", "/etc/passwd", "../save/all.bin"}) {
        ClearReports();
        EXPECT_EQ(CallNumber("buffer_load", {Str(name)}), -1) << name;
        EXPECT_TRUE(ReportedOnly("Cannot load buffer file")) << name;
        EXPECT_EQ(Buffer_AllocIndex(), next) << "no slot taken";
    }
    EXPECT_EQ(Buffer_TableLength(), slots);
}

namespace {
// Two surfaces of 2 x 2 pixels: 1 holds known pixels and records what is written.
std::vector<uint8_t> g_surfacePixels;
// The callbacks give the size, read the pixels and write the pixels. They are lambdas without
// captures, so they share state through g_surfacePixels. The write ignores the surface id: pixels
// set on surface 2 land in the same vector. A surface has 2 x 2 pixels of 4 bytes, thus 16 bytes
// in rows of 8.
const BufferSurfaceAccess kSurfaces = {
    [](int surface, int* w, int* h) {
        // Any other id counts as a missing surface; the test uses 3 for that.
        if (surface != 1 && surface != 2) return false;
        *w = 2;
        *h = 2;
        return true;
    },
    [](int surface, uint8_t* pixels) {
        if (surface != 1) return false;
        // Copies 16 bytes without looking at the vector's length, so a test must fill the vector
        // before it reads the surface.
        std::memcpy(pixels, g_surfacePixels.data(), 16);
        return true;
    },
    [](int, const uint8_t* pixels) { g_surfacePixels.assign(pixels, pixels + 16); },
};
} // namespace

TEST_F(BufferBuiltinsTest, SurfacesCopyRowsBothWays) {
    // Starts from the hooks already set and changes one field, because Ds_SetHooks takes the whole
    // set.
    DsHooks ds = Ds_Hooks();
    ds.surfaces = &kSurfaces;
    Ds_SetHooks(ds);
    g_surfacePixels.resize(16);
    for (int i = 0; i < 16; ++i) g_surfacePixels[i] = static_cast<uint8_t>(i + 1);
    // The exact room for the call below: offset 1, a row of 8, a gap of 4 and another row of 8
    // make 21.
    const int id = Buffer_Create(21, eBuffer_Fixed, 1);
    EXPECT_EQ(CallNumber("buffer_get_surface", {Num(id), Num(1), Num(0), Num(1), Num(4)}), 0);
    // Byte 0 stays zero, the first row fills 1 to 8, the gap 9 to 12 stays zero, and the second
    // row starts at 1 + 8 + 4 = 13.
    std::vector<uint8_t> expected(21, 0);
    for (int i = 0; i < 8; ++i) expected[1 + i] = static_cast<uint8_t>(i + 1);
    for (int i = 0; i < 8; ++i) expected[13 + i] = static_cast<uint8_t>(i + 9);
    EXPECT_EQ(Bytes(id), expected);
    // Rows that would not all fit, and negative gaps or offsets, copy nothing.
    const int small = Buffer_Create(20, eBuffer_Fixed, 1);
    // The first pair needs 21 bytes and has 20. A gap of -8 would put the second row on top of the
    // first, and INT32_MAX plus a row length does not fit in 32 bits.
    for (auto [offset, gap] : {std::pair{1, 4}, std::pair{-1, 0}, std::pair{0, -8}, std::pair{INT32_MAX, 0}}) {
        CallNumber("buffer_get_surface", {Num(small), Num(1), Num(0), Num(offset), Num(gap)});
    }
    EXPECT_EQ(Bytes(small), std::vector<uint8_t>(20, 0));

    // Offset 5 is the last that fits: two rows without a gap need 16 bytes, and 5 + 16 = 21.
    // Offset 6 below is one byte too far.
    EXPECT_EQ(CallNumber("buffer_set_surface", {Num(id), Num(2), Num(0), Num(5), Num(0)}), 0);
    EXPECT_EQ(g_surfacePixels, std::vector<uint8_t>(expected.begin() + 5, expected.begin() + 21));
    // A value that none of the buffer's bytes has, so even a partial write to the surface would
    // show.
    g_surfacePixels.assign(16, 0xEE);
    for (int offset : {6, -1, INT32_MAX}) {
        CallNumber("buffer_set_surface", {Num(id), Num(2), Num(0), Num(offset), Num(0)});
    }
    EXPECT_EQ(g_surfacePixels, std::vector<uint8_t>(16, 0xEE)) << "rows past the end are not written";
    EXPECT_TRUE(Reports().empty());

    CallNumber("buffer_get_surface", {Num(id), Num(3), Num(0), Num(0), Num(0)});
    EXPECT_TRUE(ReportedOnly("Error in buffer_get_surface(): surface does not exist"));
    ClearReports();
    CallNumber("buffer_set_surface", {Num(id), Num(3), Num(0), Num(0), Num(0)});
    EXPECT_TRUE(ReportedOnly("Error in buffer_set_surface(): surface does not exist"));
    // Hooks outlive the test, so the fake surfaces are taken out before another test runs.
    ds = Ds_Hooks();
    ds.surfaces = nullptr;
    Ds_SetHooks(ds);
}

namespace {
// Vertex buffers: 0 holds four 4-byte vertices, 1 is frozen, 2 is empty, 3 has no format
// yet, 4 names a format that is gone.
const uint8_t kVertices[16] = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33};
// The first callback fills in the data, the vertex count, the frozen flag and the format; the
// second gives the bytes per vertex of a format. Only format 7 is known, so id 4 with format 9
// passes the first callback and gets -1 from the second.
const BufferVertexAccess kVertexAccess = {
    [](int id, BufferVertexSource* out) {
        switch (id) {
        case 0:
            *out = {kVertices, 4, false, 7};
            return true;
        case 1:
            *out = {kVertices, 4, true, 7};
            return true;
        case 2:
            *out = {kVertices, 0, false, 7};
            return true;
        case 3:
            *out = {kVertices, 4, false, -1};
            return true;
        case 4:
            *out = {kVertices, 4, false, 9};
            return true;
        default:
            return false;
        }
    },
    [](int format) { return format == 7 ? 4 : -1; },
};
} // namespace

TEST_F(BufferBuiltinsTest, VertexBuffersCheckInOrderThenCopy) {
    DsHooks ds = Ds_Hooks();
    ds.vertices = &kVertexAccess;
    Ds_SetHooks(ds);
    const std::string create = "buffer_create_from_vertex_buffer: ";
    const std::string ext = "buffer_create_from_vertex_buffer_ext: ";
    // The arguments are the vertex buffer, the buffer type and the alignment; the ext form adds
    // the first vertex and the count. The frozen row also has an illegal alignment of 0, and its
    // message shows that the frozen check comes first. A vertex buffer without a format is
    // reported as empty.
    const struct {
        const char* name;
        std::vector<double> args;
        std::string message;
    } refusals[] = {
        {"buffer_create_from_vertex_buffer", {9, 1, 1}, create + "Specified vertex buffer doesn't exist."},
        {"buffer_create_from_vertex_buffer", {1, 1, 0}, create + "Can't create buffer from frozen vertex buffer."},
        {"buffer_create_from_vertex_buffer", {2, 1, 1}, create + "Can't create buffer from empty vertex buffer."},
        {"buffer_create_from_vertex_buffer", {3, 1, 1}, create + "Can't create buffer from empty vertex buffer."},
        {"buffer_create_from_vertex_buffer", {0, 1, 2048}, create + "Illegal alignment size"},
        {"buffer_create_from_vertex_buffer", {4, 1, 1}, create + "vertex format is invalid."},
        {"buffer_create_from_vertex_buffer_ext", {9, 1, 1, 0, 1}, ext + "Specified vertex buffer doesn't exist."},
        {"buffer_create_from_vertex_buffer_ext", {0, 1, 0, 0, 1}, ext + "Illegal alignment size"},
        {"buffer_create_from_vertex_buffer_ext", {0, 1, 1, 0, 0}, ext + "Specified number of verts invalid."},
        {"buffer_create_from_vertex_buffer_ext", {0, 1, 1, 4, 1}, ext + "Specified start vertex out of range."},
        {"buffer_create_from_vertex_buffer_ext", {0, 1, 1, -1, 1}, ext + "Specified start vertex out of range."},
        {"buffer_create_from_vertex_buffer_ext", {4, 1, 1, 0, 1}, ext + "vertex format is invalid."},
    };
    for (const auto& c : refusals) {
        ClearReports();
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(Num(a));
        EXPECT_EQ(CallNumber(c.name, std::move(args)), -1) << c.message;
        EXPECT_TRUE(ReportedOnly(c.message)) << c.message;
    }
    // SetUp emptied the table and the test has made no buffer so far, so any entry would come from
    // a refused call.
    EXPECT_EQ(Buffer_TableLength(), 0) << "no refusal made a buffer";

    const double whole = CallNumber("buffer_create_from_vertex_buffer", {Num(0), Num(eBuffer_Fixed), Num(1)});
    EXPECT_EQ(Bytes(static_cast<int>(whole)), std::vector<uint8_t>(kVertices, kVertices + 16));
    // Starting at vertex 2 of 4, a count of 100 is cut to the two vertices left, bytes 8 to 15. A
    // count that is too large is clipped, while a count of 0 is refused above.
    const double part =
        CallNumber("buffer_create_from_vertex_buffer_ext", {Num(0), Num(eBuffer_Grow), Num(1), Num(2), Num(100)});
    EXPECT_EQ(Bytes(static_cast<int>(part)), std::vector<uint8_t>(kVertices + 8, kVertices + 16));

    const int destination = FixedBuffer("......");
    // One vertex from vertex 1, bytes 4 to 7 of the source, fills offsets 2 to 5 of the six-byte
    // destination.
    EXPECT_EQ(CallNumber("buffer_copy_from_vertex_buffer", {Num(0), Num(1), Num(1), Num(destination), Num(2)}), 0);
    EXPECT_EQ(Bytes(destination), (std::vector<uint8_t>{'.', '.', 10, 11, 12, 13}));
    // All four vertices are 16 bytes, but only two fit after offset 4.
    EXPECT_EQ(CallNumber("buffer_copy_from_vertex_buffer", {Num(0), Num(0), Num(4), Num(destination), Num(4)}), 0);
    EXPECT_EQ(Bytes(destination), (std::vector<uint8_t>{'.', '.', 10, 11, 0, 1})) << "cut at the fixed end";
    ClearReports();
    CallNumber("buffer_copy_from_vertex_buffer", {Num(0), Num(0), Num(1), Num(77), Num(0)});
    EXPECT_TRUE(ReportedOnly("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"));
    ClearReports();
    CallNumber("buffer_copy_from_vertex_buffer", {Num(1), Num(0), Num(1), Num(destination), Num(0)});
    EXPECT_TRUE(ReportedOnly("buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer."));
    ds = Ds_Hooks();
    ds.vertices = nullptr;
    Ds_SetHooks(ds);
}

// Every built-in that takes offsets, sizes or counts from scripts, with values at and past
// the ends of a buffer: each call gives its defined result and changes nothing outside the
// buffer (the sanitizers watch every byte), and the bytes left are the ones stated. (A wrap
// buffer walks the whole of a huge fill or digest size around its block, as it should, so
// the wrap cases here take sizes that stay small.)
TEST_F(BufferBuiltinsTest, BadOffsetsAndSizesStayInsideTheBuffer) {
    TempFolders folders;
    TempFolders::Write(folders.Save("src.bin"), "ABCDEFGH");
    // The buffers have eight bytes, so 8 is the first offset past the end. The largest and
    // smallest 32-bit values test sums that could overflow; 1e300, -1e300 and NaN have no 32-bit
    // integer value at all.
    const double extremes[] = {-1, 8, 9, -2147483648.0, 2147483647.0, 1e300, -1e300, __builtin_nan("")};
    const struct {
        const char* what;
        int kind;
        // Builds new values for each call, because Call releases the ones it is given.
        std::vector<RValue> (*args)(int id, double bad);
        bool changesNothing; // when the bad value cannot name a place in the buffer
    } cases[] = {
        {"peek offset", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(bad), Num(eBuffer_F64)};
         },
         true},
        {"poke offset", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(bad), Num(eBuffer_U32), Num(-1)};
         },
         false},
        {"poke offset in a wrap buffer", eBuffer_Wrap,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(bad), Num(eBuffer_F64), Num(1)};
         },
         false},
        {"fill offset", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(bad), Num(eBuffer_U16), Num(9), Num(4)};
         },
         false},
        {"fill size", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(3), Num(eBuffer_U8), Num(9), Num(bad)};
         },
         false},
        {"seek then write", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(0), Num(bad)};
         },
         true},
        {"copy source offset", eBuffer_Fixed,
         [](int id, double bad) {
             // The number id + 1 names the second buffer, made right after the first in a table
             // that was just emptied. The copy cases depend on that order.
             return std::vector<RValue>{Num(id), Num(bad), Num(4), Num(id + 1), Num(0)};
         },
         true},
        {"copy size", eBuffer_Wrap,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(5), Num(bad), Num(id + 1), Num(6)};
         },
         true},
        {"copy destination offset", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(0), Num(8), Num(id + 1), Num(bad)};
         },
         true},
        {"md5 region", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(bad), Num(bad)};
         },
         true},
        {"sha1 region", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(bad), Num(bad)};
         },
         true},
        {"base64 region", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Num(bad), Num(bad)};
         },
         true},
        {"save region", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Str("out.bin"), Num(bad), Num(bad)};
         },
         true},
        {"load destination", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Str("src.bin"), Num(bad)};
         },
         false},
        {"load partial counts", eBuffer_Wrap,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Str("src.bin"), Num(bad), Num(bad), Num(bad)};
         },
         false},
        {"base64 decode destination", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Str("QUJD"), Num(bad)};
         },
         false},
        {"resize", eBuffer_Fixed,
         [](int id, double bad) {
             // Negative values go through as they are. The rest become 3, NaN too because its
             // comparison is false, so the test does not ask for a buffer of two gigabytes.
             return std::vector<RValue>{Num(id), Num(bad < 0 ? bad : 3)};
         },
         false},
        {"save async region", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Str("a.bin"), Num(bad), Num(bad)};
         },
         true},
        {"load async region", eBuffer_Fixed,
         [](int id, double bad) {
             return std::vector<RValue>{Num(id), Str("src.bin"), Num(bad), Num(bad)};
         },
         false},
    };
    // Row i of the cases is called through names[i]. A new case needs its name at the same place,
    // the count below raised, and the seek case kept at index 5, which the loop treats specially.
    const char* const names[] = {
        "buffer_peek",     "buffer_poke",       "buffer_poke",         "buffer_fill",
        "buffer_fill",     "buffer_seek",       "buffer_copy",         "buffer_copy",
        "buffer_copy",     "buffer_md5",        "buffer_sha1",         "buffer_base64_encode",
        "buffer_save_ext", "buffer_load_ext",   "buffer_load_partial", "buffer_base64_decode_ext",
        "buffer_resize",   "buffer_save_async", "buffer_load_async"};
    static_assert(std::size(names) == 19);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        for (double bad : extremes) {
            // Each round starts with an empty table, so the ids are the same each time and no
            // bytes carry over from the round before.
            Buffer_FreeTable();
            const int id = FixedBuffer("01234567", c.kind);
            const int other = FixedBuffer("abcdefgh");
            RValue result = Call(names[i], c.args(id, bad));
            RValue_Free(result);
            // Seek leaves no upper bound on the position: a write after it must stay inside.
            if (i == 5) {
                // An F64 takes eight bytes, so in an eight-byte fixed buffer it fits only at
                // position 0. Status 0 thus shows that the negative values, 1e300 and NaN all
                // ended there, while 8, 9 and the largest 32-bit value leave no room and give -2.
                const double status = CallNumber("buffer_write", {Num(id), Num(eBuffer_F64), Num(1)});
                const bool pastTheEnd = bad == 8 || bad == 9 || bad == 2147483647.0;
                EXPECT_EQ(status, pastTheEnd ? -2 : 0) << bad;
            }
            // Lets the async save and load finish their step before the buffer is examined and the
            // next round empties the table.
            BufferAsync_ProcessCompletions(nullptr, nullptr);
            IBuffer* buffer = Buffer_Get(id);
            ASSERT_NE(buffer, nullptr) << c.what;
            EXPECT_GE(buffer->GetPosition(), 0) << c.what << " " << bad;
            EXPECT_LE(buffer->GetUsedSize(), buffer->GetSize()) << c.what << " " << bad;
            // Only the size is compared, since the copy cases may change the bytes of this buffer.
            EXPECT_EQ(Bytes(other).size(), 8u) << c.what;
            // Seek is left out because the write after it changes the bytes on purpose. Wrap
            // buffers are left out too, so the flag has no effect on their rows.
            if (c.changesNothing && c.kind == eBuffer_Fixed && i != 5) {
                EXPECT_EQ(Bytes(id), (std::vector<uint8_t>{'0', '1', '2', '3', '4', '5', '6', '7'}))
                    << c.what << " " << bad;
            }
        }
    }
    // Extreme numbers may cause ordinary reports, which are not checked here, but they must not
    // raise a fatal error.
    EXPECT_TRUE(Fatal().Messages().empty()) << Fatal().Only();
}
