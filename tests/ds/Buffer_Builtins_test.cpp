// The buffer_ built-ins called through the function table: registration, each built-in's
// main path, the messages of bad ids and bad arguments, and the value round trip of every
// data type.
#include "Buffer_Builtins_Fixture.h"

#include <cmath>
#include <cstring>

// A refused size or alignment gives -1 and one ordinary report, while an unknown buffer type is a
// fatal error. The row with size -8 and alignment 0 breaks both rules, and its message shows that
// the size is checked first.
TEST_F(BufferBuiltinsTest, CreateChecksSizeThenAlignment) {
    const struct {
        // Alignments of 1 and 1024 are accepted, and 0, -1 and 2048 refused. A one-byte buffer
        // with alignment 1024 still has size 1, so the size is not rounded up to the alignment.
        double size, kind, alignment;
        bool made;
        const char* message;
    } cases[] = {
        {16, eBuffer_Grow, 1, true, nullptr},
        {1, eBuffer_Fixed, 1024, true, nullptr},
        {0, eBuffer_Grow, 1, false, "buffer_create: Illegal size"},
        {-8, eBuffer_Grow, 0, false, "buffer_create: Illegal size"},
        {16, eBuffer_Grow, 0, false, "buffer_create: Illegal alignment size"},
        {16, eBuffer_Grow, 2048, false, "buffer_create: Illegal alignment size"},
        {16, eBuffer_Grow, -1, false, "buffer_create: Illegal alignment size"},
    };
    for (const auto& c : cases) {
        ClearReports();
        const double id = CallNumber("buffer_create", {Num(c.size), Num(c.kind), Num(c.alignment)});
        if (c.made) {
            EXPECT_GE(id, 0) << c.size;
            // Stops the test here on a missing buffer, because the next line reads through the
            // pointer.
            ASSERT_NE(Buffer_Get(static_cast<int>(id)), nullptr);
            EXPECT_EQ(Buffer_Get(static_cast<int>(id))->GetSize(), c.size);
            EXPECT_TRUE(Reports().empty());
        } else {
            EXPECT_EQ(id, -1) << c.message;
            EXPECT_TRUE(ReportedOnly(c.message)) << c.message;
        }
    }
    // Size and alignment are fine in this call, so the type 9 alone causes the failure.
    EXPECT_EQ(CallNumber("buffer_create", {Num(4), Num(9), Num(1)}), -1);
    EXPECT_NE(Fatal().Only().find("Unknown buffer type"), std::string::npos);
}

TEST_F(BufferBuiltinsTest, DeleteKeepsABufferInUse) {
    const int id = FixedBuffer("abcd");
    // While a use is held, buffer_delete must leave the buffer in the table. Each AddUse needs its
    // ReleaseUse, or the later delete would be refused as well.
    Buffer_Get(id)->AddUse();
    // The result is 0 whether or not the buffer was deleted. A caller can tell only from the
    // report or by looking the id up again.
    EXPECT_EQ(CallNumber("buffer_delete", {Num(id)}), 0);
    EXPECT_TRUE(ReportedOnly("Cannot delete buffer, it's in use"));
    EXPECT_NE(Buffer_Get(id), nullptr);
    Buffer_Get(id)->ReleaseUse();
    ClearReports();
    EXPECT_EQ(CallNumber("buffer_delete", {Num(id)}), 0);
    EXPECT_EQ(Buffer_Get(id), nullptr);
    // The same id a second time, now with no buffer behind it, and then a negative id. Unlike most
    // built-ins here, delete makes no report for either.
    EXPECT_EQ(CallNumber("buffer_delete", {Num(id)}), 0);
    EXPECT_EQ(CallNumber("buffer_delete", {Num(-3)}), 0);
    EXPECT_TRUE(Reports().empty()) << "a bad id is silent";
}

namespace {
// One row of the table that the write and read test and the poke and peek test share. The kind
// decides which of number, integer and text is compared; the other two are fillers.
struct RoundTrip {
    const char* what;
    int type;
    // A function and not a stored value, because each call releases its arguments and the row is
    // used by two tests.
    RValue (*input)();
    RValueKind kind;  // of the value read back
    double number;    // when a number
    int64_t integer;  // when a 64-bit integer
    const char* text; // when a string
    int width;        // bytes the value took
};

// Narrow types keep the low bits: 300 is 0x12C, whose low byte 0x2C is 44, and 0x1FF leaves 255.
// Fractions are cut toward zero, so -1.9 becomes -1. The accented string has six UTF-8 bytes and
// takes seven with its closing zero, while a text of three letters takes three because no zero is
// stored.
const RoundTrip kRoundTrips[] = {
    {"u8 keeps the low byte", eBuffer_U8, [] { return make_real(300); }, VALUE_REAL, 44, 0, nullptr, 1},
    {"u8 from an int64", eBuffer_U8, [] { return make_int64(0x1FF); }, VALUE_REAL, 255, 0, nullptr, 1},
    {"s8", eBuffer_S8, [] { return make_real(-1.9); }, VALUE_REAL, -1, 0, nullptr, 1},
    {"u16", eBuffer_U16, [] { return make_real(65535); }, VALUE_REAL, 65535, 0, nullptr, 2},
    {"s16 from a bool", eBuffer_S16, [] { return make_bool(true); }, VALUE_REAL, 1, 0, nullptr, 2},
    {"s16", eBuffer_S16, [] { return make_int32(-2); }, VALUE_REAL, -2, 0, nullptr, 2},
    {"u32 through the unsigned conversion", eBuffer_U32, [] { return make_real(4294967295.0); }, VALUE_REAL,
     4294967295.0, 0, nullptr, 4},
    {"s32", eBuffer_S32, [] { return make_real(-123456); }, VALUE_REAL, -123456, 0, nullptr, 4},
    {"s32 from a numeric string", eBuffer_S32, [] { return make_string("77"); }, VALUE_REAL, 77, 0, nullptr, 4},
    {"f32 rounds to single precision", eBuffer_F32, [] { return make_real(0.1); }, VALUE_REAL,
     static_cast<double>(0.1f), 0, nullptr, 4},
    {"f64", eBuffer_F64, [] { return make_real(-2.5e300); }, VALUE_REAL, -2.5e300, 0, nullptr, 8},
    {"bool", eBuffer_Bool, [] { return make_real(0.7); }, VALUE_REAL, 1, 0, nullptr, 1},
    {"string", eBuffer_String, [] { return make_string("h\xc3\xa9llo"); }, VALUE_STRING, 0, 0, "h\xc3\xa9llo", 7},
    {"empty string", eBuffer_String, [] { return make_string(""); }, VALUE_STRING, 0, 0, "", 1},
    {"u64", eBuffer_U64, [] { return make_int64(0x0123456789ABCDEFll); }, VALUE_INT64, 0, 0x0123456789ABCDEFll, nullptr,
     8},
    {"u64 of a negative number", eBuffer_U64, [] { return make_real(-5); }, VALUE_INT64, 0, -5, nullptr, 8},
    {"text", eBuffer_Text, [] { return make_string("abc"); }, VALUE_STRING, 0, 0, "abc", 3},
};
} // namespace

TEST_F(BufferBuiltinsTest, EveryDataTypeRoundTripsThroughWriteAndRead) {
    for (const RoundTrip& c : kRoundTrips) {
        // One byte is less than most rows need, so the writes also make the buffer grow.
        const int id = Buffer_Create(1, eBuffer_Grow, 1);
        EXPECT_EQ(CallNumber("buffer_write", {Num(id), Num(c.type), c.input()}), 0) << c.what;
        // A zero after the value ends a text read.
        EXPECT_EQ(CallNumber("buffer_write", {Num(id), Num(eBuffer_U8), Num(0)}), 0) << c.what;
        // The width of the value plus one for the zero byte written after it. For the string type
        // the width already includes the string's own closing zero.
        EXPECT_EQ(CallNumber("buffer_tell", {Num(id)}), c.width + 1) << c.what;
        // Writing and reading share one position, so it goes back to the start before the read.
        EXPECT_EQ(CallNumber("buffer_seek", {Num(id), Num(0), Num(0)}), 0);
        RValue value = Call("buffer_read", {Num(id), Num(c.type)});
        // The kind must be right before a field of the value is read, so a mismatch ends the test
        // here.
        ASSERT_EQ(RValue_Kind(value), c.kind) << c.what;
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(value.real, c.number) << c.what;
        } else if (c.kind == VALUE_INT64) {
            EXPECT_EQ(value.i64, c.integer) << c.what;
        } else {
            EXPECT_STREQ(RValue_GetText(value), c.text) << c.what;
        }
        // Comes after the comparisons, since the text pointer belongs to the value.
        RValue_Free(value);
        EXPECT_TRUE(Reports().empty()) << c.what;
        EXPECT_TRUE(Fatal().Messages().empty()) << c.what;
        Buffer_Delete(id);
    }
}

TEST_F(BufferBuiltinsTest, PokeAndPeekRoundTripTheFixedWidthTypes) {
    for (const RoundTrip& c : kRoundTrips) {
        // Peek gives texts and u64 as 0; u32 is poked through the signed conversion.
        if (c.kind != VALUE_REAL || c.type == eBuffer_U32) continue;
        // Offset 3 puts the wider types on an odd address, and 16 bytes leave room for the widest:
        // 3 + 8 = 11.
        const int id = Buffer_Create(16, eBuffer_Fixed, 1);
        EXPECT_EQ(CallNumber("buffer_poke", {Num(id), Num(3), Num(c.type), c.input()}), 0);
        EXPECT_EQ(CallNumber("buffer_peek", {Num(id), Num(3), Num(c.type)}), c.number) << c.what;
        EXPECT_EQ(CallNumber("buffer_tell", {Num(id)}), 0) << "the position does not move";
        Buffer_Delete(id);
    }
    const int id = Buffer_Create(8, eBuffer_Fixed, 1);
    // The signed conversion turns -1 into four bytes of 0xFF, which peek reads back as the
    // unsigned 4294967295. Buffer_write takes the same type through the unsigned conversion, so
    // the two calls need separate checks.
    CallNumber("buffer_poke", {Num(id), Num(0), Num(eBuffer_U32), Num(-1)});
    EXPECT_EQ(CallNumber("buffer_peek", {Num(id), Num(0), Num(eBuffer_U32)}), 4294967295.0);
    // Poking "hi" stores the letters and a closing zero over three of the four 0xFF bytes. The
    // fourth stays, which shows that just three bytes were written.
    CallNumber("buffer_poke", {Num(id), Num(0), Num(eBuffer_String), Str("hi")});
    EXPECT_EQ(Bytes(id), (std::vector<uint8_t>{'h', 'i', 0, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(CallNumber("buffer_peek", {Num(id), Num(0), Num(eBuffer_String)}), 0);
}

// The status tells the causes apart: -1 for a type that cannot be written, known or not, -2 for a
// value that does not fit, and -4 for a type that a fast buffer does not take. All of them come
// back without a report.
TEST_F(BufferBuiltinsTest, WriteStatusesAndTheF16Type) {
    const int id = Buffer_Create(2, eBuffer_Fixed, 1);
    EXPECT_EQ(CallNumber("buffer_write", {Num(id), Num(eBuffer_F16), Num(1)}), -1);
    EXPECT_EQ(CallNumber("buffer_write", {Num(id), Num(eBuffer_U32), Num(1)}), -2);
    EXPECT_EQ(CallNumber("buffer_write", {Num(id), Num(99), Num(1)}), -1);
    // Two bytes are enough for a U16, so the -4 comes from the kind of buffer and not from a lack
    // of room.
    const int fast = Buffer_Create(2, eBuffer_Fast, 1);
    EXPECT_EQ(CallNumber("buffer_write", {Num(fast), Num(eBuffer_U16), Num(1)}), -4);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(BufferBuiltinsTest, ReadOutsideTheBufferReportsAndGivesZero) {
    const int id = FixedBuffer("abcd");
    // Base 2 counts back from the end: 4 - 2 = 2. A U32 needs four bytes and only two are left.
    // The failed read must not move the position, which is still 2 afterwards.
    EXPECT_EQ(CallNumber("buffer_seek", {Num(id), Num(0), Num(2)}), 2);
    EXPECT_EQ(CallNumber("buffer_read", {Num(id), Num(eBuffer_U32)}), 0);
    EXPECT_TRUE(ReportedOnly("Attempting to read from outside the buffer, returning 0"));
    EXPECT_EQ(CallNumber("buffer_tell", {Num(id)}), 2);
    ClearReports();
    // Other failed reads give 0 silently.
    EXPECT_EQ(CallNumber("buffer_read", {Num(id), Num(eBuffer_F16)}), 0);
    const int fast = Buffer_Create(1, eBuffer_Fast, 1);
    EXPECT_EQ(CallNumber("buffer_read", {Num(fast), Num(eBuffer_U16)}), 0);
    EXPECT_TRUE(Reports().empty());
}

// The default result differs between built-ins: some give -1 and some 0. Since 0 can also be a
// proper result, the report is what marks the failure.
TEST_F(BufferBuiltinsTest, BadIdsReportTheirMessageAndGiveTheDefault) {
    const struct {
        const char* name;
        int argCount;
        // Which argument gets the bad id. Buffer_copy has two rows, for its source (0) and its
        // destination (3), and both expect the message that speaks of the source.
        int idArgument;
        double result;
        const char* message;
    } cases[] = {
        {"buffer_write", 3, 0, -1, "Illegal Buffer Index"},
        {"buffer_read", 2, 0, 0, "Illegal Buffer Index"},
        {"buffer_peek", 3, 0, 0, "Illegal Buffer Index"},
        {"buffer_poke", 4, 0, 0, "Illegal Buffer Index"},
        {"buffer_seek", 3, 0, -1, "Illegal Buffer Index"},
        {"buffer_tell", 1, 0, -1, "Illegal Buffer Index"},
        {"buffer_get_size", 1, 0, -1, "Illegal Buffer Index"},
        {"buffer_resize", 2, 0, 0, "Illegal Buffer Index"},
        {"buffer_fill", 5, 0, 0, "Illegal Buffer Index"},
        {"buffer_copy", 5, 0, 0, "Illegal Source Buffer Index"},
        {"buffer_copy", 5, 3, 0, "Illegal Source Buffer Index"},
        {"buffer_save", 2, 0, 0, "Illegal Buffer Index"},
        {"buffer_save_ext", 4, 0, 0, "Illegal Buffer Index"},
        {"buffer_load_ext", 3, 0, 0, "Illegal Buffer Index"},
        {"buffer_load_partial", 5, 0, 0, "Illegal Buffer Index"},
        {"buffer_md5", 3, 0, 0, "Illegal Buffer Index"},
        {"buffer_sha1", 3, 0, 0, "Illegal Buffer Index"},
        {"buffer_base64_encode", 3, 0, 0, "Illegal Buffer Index"},
        {"buffer_base64_decode_ext", 3, 0, 0, "Illegal Buffer Index"},
        {"buffer_get_surface", 5, 0, 0, "Error in buffer_get_surface(): Illegal Buffer Index"},
        {"buffer_set_surface", 5, 0, 0, "Error in buffer_set_surface(): Illegal Buffer Index"},
        {"buffer_save_async", 4, 0, -1, "Illegal Buffer Index"},
        {"buffer_load_async", 4, 0, -1, "Illegal Buffer Index"},
    };
    const int live = FixedBuffer("0123"); // id 0: the bad ids below must not reach it
    // Values below the table, just past the only live buffer, far past it, and outside the 32-bit
    // range. The large ones must not be cut down to 0, which is the live id.
    for (double badId : {-1.0, 1.0, 64.0, 1e12, -1e12}) {
        for (const auto& c : cases) {
            ClearReports();
            std::vector<RValue> args;
            // Every argument but the tested one is usable, so the single report can come only from
            // the bad id. Comparing 11 characters matches "buffer_save" and "buffer_load" along
            // with their longer forms. The live id is 0, so it also serves as an offset, size or
            // type of 0.
            for (int i = 0; i < c.argCount; ++i) {
                // Names where a name is read; the live id elsewhere.
                const bool isName = i == 1 && (std::strncmp(c.name, "buffer_save", 11) == 0 ||
                                               std::strncmp(c.name, "buffer_load", 11) == 0 ||
                                               std::strcmp(c.name, "buffer_base64_decode_ext") == 0);
                args.push_back(i == c.idArgument ? Num(badId) : isName ? Str("x") : Num(live));
            }
            EXPECT_EQ(CallNumber(c.name, std::move(args)), c.result) << c.name << " " << badId;
            EXPECT_TRUE(ReportedOnly(c.message)) << c.name << " " << badId;
        }
    }
    // The contents prove that no bad id was taken for the live buffer.
    EXPECT_EQ(Bytes(live), (std::vector<uint8_t>{'0', '1', '2', '3'}));
    EXPECT_TRUE(Fatal().Messages().empty());
}

// A value of the wrong kind is a fatal error that names the built-in, the argument counted from 1,
// the kind found and the kind wanted. The last part depends on the getter, and in buffer_write and
// buffer_fill the data type argument picks the getter for the value.
TEST_F(BufferBuiltinsTest, WrongArgumentKindsGoThroughTheGetters) {
    const int id = FixedBuffer("abcdefgh");
    const struct {
        const char* name;
        std::vector<RValue> (*args)(int id);
        const char* message;
    } cases[] = {
        {"buffer_create",
         [](int) {
             return std::vector<RValue>{make_array(), Num(1), Num(1)};
         },
         "buffer_create argument 1 incorrect type (array) expecting a Number (ZOGI32)"},
        {"buffer_write",
         [](int b) {
             return std::vector<RValue>{Num(b), Num(eBuffer_String), Num(5)};
         },
         "buffer_write argument 3 incorrect type (number) expecting a String (ZOGS)"},
        {"buffer_write",
         [](int b) {
             // A numeric string is refused for F32, although the round-trip table shows that S32
             // accepts one. The two types read their value in different ways.
             return std::vector<RValue>{Num(b), Num(eBuffer_F32), Str("1")};
         },
         "buffer_write argument 3 incorrect type (string) expecting a Number (ZOGF)"},
        {"buffer_poke",
         [](int b) {
             return std::vector<RValue>{Num(b), make_undefined(), Num(1), Num(1)};
         },
         "buffer_poke argument 2 incorrect type (undefined) expecting a Number (ZOGI32)"},
        {"buffer_save",
         [](int b) {
             return std::vector<RValue>{Num(b), Num(3)};
         },
         "buffer_save argument 2 incorrect type (number) expecting a String (ZOGS)"},
        {"buffer_load", [](int) { return std::vector<RValue>{Num(3)}; },
         "buffer_load argument 1 incorrect type (number) expecting a String (ZOGS)"},
        {"buffer_base64_decode", [](int) { return std::vector<RValue>{make_null()}; },
         "buffer_base64_decode argument 1 incorrect type (null) expecting a String (ZOGS)"},
        {"buffer_fill",
         [](int b) {
             return std::vector<RValue>{Num(b), Num(0), Num(eBuffer_Bool), make_array(), Num(2)};
         },
         "buffer_fill argument 4 incorrect type (array) expecting a Number (ZOGB)"},
    };
    for (const auto& c : cases) {
        ClearReports();
        // The result can be of any kind after such an error, so it is released without being
        // looked at.
        RValue result = Call(c.name, c.args(id));
        RValue_Free(result);
        ASSERT_FALSE(Fatal().Messages().empty()) << c.name;
        // Only the first message is compared. It belongs to this row because ClearReports also
        // empties the fatal list before each call.
        EXPECT_EQ(Fatal().Messages().front(), c.message);
    }
    // The size must hold, but the bytes are not compared, because some of the calls may go on with
    // a default value and write it.
    EXPECT_EQ(Bytes(id).size(), 8u);
}

// A call with too few arguments gives the built-in's default and does nothing else. It raises no
// fatal error, unlike an argument that is present but of the wrong kind.
TEST_F(BufferBuiltinsTest, FewerArgumentsThanReadGiveTheDefault) {
    const int id = FixedBuffer("ab");
    EXPECT_EQ(CallNumber("buffer_create", {Num(4)}), -1);
    EXPECT_EQ(CallNumber("buffer_read", {Num(id)}), 0);
    EXPECT_EQ(CallNumber("buffer_poke", {Num(id), Num(0)}), 0);
    EXPECT_EQ(CallNumber("buffer_copy", {}), 0);
    EXPECT_EQ(Bytes(id), (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_TRUE(Fatal().Messages().empty());
}

TEST_F(BufferBuiltinsTest, SeekTellSizeResizeAndSizeof) {
    const int id = Buffer_Create(10, eBuffer_Fixed, 1);
    // The second argument picks the base: 0 is the start, 1 the current position and 2 the end.
    // From the end, 10 - 3 = 7; from there, -100 stops at 0 and does not go negative.
    EXPECT_EQ(CallNumber("buffer_seek", {Num(id), Num(2), Num(3)}), 7);
    EXPECT_EQ(CallNumber("buffer_seek", {Num(id), Num(1), Num(-100)}), 0);
    EXPECT_EQ(CallNumber("buffer_seek", {Num(id), Num(0), Num(9)}), 9);
    EXPECT_EQ(CallNumber("buffer_seek", {Num(id), Num(7), Num(1)}), 9) << "an unknown base changes nothing";
    // The position is 9 at this point, which lies past the new size of 4. The tell below depends
    // on it.
    EXPECT_EQ(CallNumber("buffer_resize", {Num(id), Num(4)}), 0);
    EXPECT_EQ(CallNumber("buffer_get_size", {Num(id)}), 4);
    EXPECT_EQ(CallNumber("buffer_tell", {Num(id)}), 0) << "a position past the new size goes back to 0";
    // A negative size is taken as 0 and not refused. Buffer_create, in contrast, does not accept a
    // size below 1.
    EXPECT_EQ(CallNumber("buffer_resize", {Num(id), Num(-7)}), 0);
    EXPECT_EQ(CallNumber("buffer_get_size", {Num(id)}), 0);
    // Indexed by the type number. A 0 marks a number for which buffer_sizeof has no fixed width to
    // give.
    const int widths[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0, 0};
    for (int type = 0; type < 15; ++type) {
        EXPECT_EQ(CallNumber("buffer_sizeof", {Num(type)}), widths[type]) << type;
    }
}

TEST_F(BufferBuiltinsTest, FillAndCopy) {
    const int id = Buffer_Create(8, eBuffer_Fixed, 2);
    // The region starts at 1 and covers six bytes, 1 to 6. With an alignment of 2 the first value
    // moves up to offset 2, and the next ones go to 4 and 6.
    EXPECT_EQ(CallNumber("buffer_fill", {Num(id), Num(1), Num(eBuffer_U8), Num(7), Num(6)}), 0);
    // Values go on multiples of the alignment; the gaps are zeroed.
    EXPECT_EQ(Bytes(id), (std::vector<uint8_t>{0, 0, 7, 0, 7, 0, 7, 0}));
    const int destination = FixedBuffer("........");
    // The three source bytes from offset 2 are 7, 0, 7. At offset 6 of eight bytes only the first
    // two fit, so the last 7 is dropped.
    EXPECT_EQ(CallNumber("buffer_copy", {Num(id), Num(2), Num(3), Num(destination), Num(6)}), 0);
    EXPECT_EQ(Bytes(destination), (std::vector<uint8_t>{'.', '.', '.', '.', '.', '.', 7, 0}));
    // Refused even though source and destination offsets are equal and the copy would change
    // nothing. The result is 0 as for a good copy, so only the report tells.
    EXPECT_EQ(CallNumber("buffer_copy", {Num(id), Num(0), Num(8), Num(id), Num(0)}), 0);
    EXPECT_TRUE(ReportedOnly("Source and Destination buffers can't be the same"));
}

TEST_F(BufferBuiltinsTest, ExistsTypeAndAlignmentLookAtTheArgumentKind) {
    // Three buffers so that a misread argument shows: id 0 is fixed while 1 and 2 are wrap. Both
    // the number 2 and the bool true, which names id 1, must therefore give the wrap type, and
    // anything taken for 0 would not.
    Buffer_Create(4, eBuffer_Fixed, 1);
    Buffer_Create(4, eBuffer_Wrap, 1);
    const int id = Buffer_Create(4, eBuffer_Wrap, 16);
    ASSERT_EQ(id, 2);
    const struct {
        const char* what;
        RValue (*argument)();
        bool exists;
    } cases[] = {
        {"number", [] { return make_real(2); }, true},
        {"text that reads as a number", [] { return make_string("2"); }, true},
        {"int32", [] { return make_int32(2); }, true},
        {"int64", [] { return make_int64(2); }, true},
        {"bool true names buffer 1", [] { return make_bool(true); }, true},
        {"number past the table", [] { return make_real(3); }, false},
        {"negative", [] { return make_real(-1); }, false},
        {"array", [] { return make_array(); }, false},
        {"undefined", [] { return make_undefined(); }, false},
        {"pointer", [] { return make_ptr(nullptr); }, false},
        {"number marked as a ds_map",
         [] {
             RValue v = make_real(2);
             // The mark is an extra bit in the kind field, and the number itself is still 2. It
             // must stop the value from being taken as a buffer id.
             v.kind |= KIND_MARK_DS_MAP;
             return v;
         },
         false},
    };
    for (const auto& c : cases) {
        // Each of the three calls gets a value of its own from the argument function, because the
        // call releases it.
        RValue exists = Call("buffer_exists", {c.argument()});
        EXPECT_EQ(RValue_Kind(exists), VALUE_BOOL) << c.what;
        // The bool result carries its truth in the real field.
        EXPECT_EQ(exists.real != 0, c.exists) << c.what;
        RValue_Free(exists);
        const double type = CallNumber("buffer_get_type", {c.argument()});
        const double alignment = CallNumber("buffer_get_alignment", {c.argument()});
        EXPECT_EQ(type, c.exists ? eBuffer_Wrap : -1) << c.what;
        // Checks one direction only: a buffer that does not exist must give -1. The true alignment
        // is checked after the loop, for buffer 2.
        EXPECT_TRUE(alignment == -1 || c.exists) << c.what;
    }
    EXPECT_EQ(CallNumber("buffer_get_alignment", {Num(2)}), 16);
    // These three built-ins answer -1 or false for any unsuitable argument, without the reports
    // and fatal errors the other built-ins raise.
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Fatal().Messages().empty());
}

TEST_F(BufferBuiltinsTest, GetAddressGivesTheDataOrNull) {
    const int id = FixedBuffer("xy");
    RValue address = Call("buffer_get_address", {Num(id)});
    EXPECT_EQ(RValue_Kind(address), VALUE_PTR);
    // The address is the buffer's own memory and not a copy.
    EXPECT_EQ(address.ptr, Buffer_Get(id)->GetData());
    RValue_Free(address);
    address = Call("buffer_get_address", {Num(id + 1)});
    // A bad id still gives a value of the pointer kind, holding null, so a script must check the
    // pointer and not the kind.
    EXPECT_EQ(RValue_Kind(address), VALUE_PTR);
    EXPECT_EQ(address.ptr, nullptr);
    RValue_Free(address);
    EXPECT_TRUE(ReportedOnly("buffer_get_address: Illegal Buffer Index"));
}
