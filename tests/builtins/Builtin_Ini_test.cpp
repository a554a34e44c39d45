// Ini built-ins: the current file, reads with defaults, numbers as "%f", when the file reaches
// the disk, and the game's config.ini written and read back byte for byte.
#include "builtins/Builtin_Platform_Fixture.h"

namespace {

using IniBuiltins = PlatformBuiltins;

TEST_F(IniBuiltins, ConfigIniIsWrittenAndReadBackByteForByte) {
    // First start: no config.ini; the defaults are read and written back.
    Direct_ini_open("config.ini");
    EXPECT_EQ(Direct_ini_read_real("Settings", "bgm", 80), 80);
    EXPECT_EQ(Text("ini_read_string", {Str("Settings"), Str("name"), Str("Player")}), "Player");
    Direct_ini_write_real("Settings", "bgm", 80);
    Call("ini_write_string", {Str("Settings"), Str("name"), Str("Player")});
    Direct_ini_write_real("Keys", "shot", 90);
    const std::string first = "[Keys]\r\nshot=\"90.000000\"\r\n[Settings]\r\nname=\"Player\"\r\nbgm=\"80.000000\"\r\n";
    EXPECT_EQ(Text("ini_close"), first);
    EXPECT_EQ(Get(Save("config.ini")), first);

    // Next start: every value reads back; an unchanged file is not written again.
    Direct_ini_open("config.ini");
    EXPECT_EQ(Direct_ini_read_real("Settings", "bgm", -1), 80);
    EXPECT_EQ(Direct_ini_read_real("Keys", "shot", -1), 90);
    EXPECT_EQ(Text("ini_read_string", {Str("Settings"), Str("name"), Str("")}), "Player");
    EXPECT_EQ(Text("ini_close"),
              "[Settings]\r\nbgm=\"80.000000\"\r\nname=\"Player\"\r\n[Keys]\r\nshot=\"90.000000\"\r\n");
    EXPECT_EQ(Get(Save("config.ini")), first);

    // The options menu changes a value: the whole file is written in the order read.
    Direct_ini_open("config.ini");
    Direct_ini_write_real("Settings", "bgm", 0.8);
    Text("ini_close");
    EXPECT_EQ(Get(Save("config.ini")),
              "[Settings]\r\nbgm=\"0.800000\"\r\nname=\"Player\"\r\n[Keys]\r\nshot=\"90.000000\"\r\n");
    EXPECT_TRUE(NoReports());
}

TEST_F(IniBuiltins, WithoutACurrentFileReadsReportAndGiveTheirDefaults) {
    EXPECT_EQ(Number("ini_read_real", {Str("a"), Str("k"), Num(7)}), 7);
    EXPECT_TRUE(ReportedOnly("Trying to read from undefined INI file"));
    EXPECT_TRUE(NoResult("ini_read_string", {Str("a"), Str("k"), Str("d")}));
    EXPECT_TRUE(ReportedOnly("Trying to read from undefined INI file"));
    EXPECT_TRUE(NoResult("ini_key_exists", {Str("a"), Str("k")}));
    EXPECT_TRUE(ReportedOnly("Trying to read from undefined INI file"));
    EXPECT_TRUE(NoResult("ini_section_exists", {Str("a")}));
    EXPECT_TRUE(ReportedOnly("Trying to read from undefined INI file"));
    Call("ini_write_string", {Str("a"), Str("k"), Str("v")});
    EXPECT_TRUE(ReportedOnly("Trying to read from undefined INI file"));
    Call("ini_write_real", {Str("a"), Str("k"), Num(1)});
    EXPECT_TRUE(ReportedOnly("Trying to read from undefined INI file"));
    Call("ini_key_delete", {Str("a"), Str("k")});
    EXPECT_TRUE(ReportedOnly("Trying to change undefined INI file"));
    Call("ini_section_delete", {Str("a")});
    EXPECT_TRUE(ReportedOnly("Trying to change undefined INI file"));
    EXPECT_EQ(Text("ini_close"), "");
    EXPECT_TRUE(NoReports());
}

TEST_F(IniBuiltins, DefaultsAndNumbersTakeTheirTextForms) {
    Call("ini_open", {Str("values.ini")});
    struct Case {
        RValue fallback;
        const char* text;
    };
    Case cases[] = {{Num(1), "1"}, {Num(2.5), "2.50"}, {Num(0.125), "0.12"}, {Str("word"), "word"}};
    for (Case& c : cases) EXPECT_EQ(Text("ini_read_string", {Str("S"), Str("missing"), c.fallback}), c.text);
    Call("ini_write_real", {Str("S"), Str("r"), Num(0.8)});
    EXPECT_EQ(Text("ini_read_string", {Str("S"), Str("r"), Str("")}), "0.800000");
    Call("ini_write_real", {Str("S"), Str("big"), Num(1e300)});
    EXPECT_EQ(Number("ini_read_real", {Str("S"), Str("big"), Num(0)}), 1e300) << "no digit is cut";
    Call("ini_write_string", {Str("S"), Str("word"), Str("12abc")});
    EXPECT_EQ(Number("ini_read_real", {Str("S"), Str("word"), Num(5)}), 12);
    Call("ini_write_string", {Str("S"), Str("none"), Str("abc")});
    EXPECT_EQ(Number("ini_read_real", {Str("S"), Str("none"), Num(5)}), 0) << "not the default";
    EXPECT_EQ(Number("ini_key_exists", {Str("S"), Str("R")}), 0) << "names keep their case";
    EXPECT_EQ(Number("ini_section_exists", {Str("s")}), 0);
    Call("ini_key_delete", {Str("S"), Str("r")});
    EXPECT_EQ(Number("ini_key_exists", {Str("S"), Str("r")}), 0);
    Call("ini_section_delete", {Str("S")});
    EXPECT_EQ(Number("ini_section_exists", {Str("S")}), 0);
    EXPECT_TRUE(NoReports());
}

TEST_F(IniBuiltins, TheDiskIsWrittenOnCloseOnAnotherOpenOnFlushAndAtShutdown) {
    // Nothing changed: nothing written.
    Call("ini_open", {Str("untouched.ini")});
    EXPECT_EQ(Text("ini_close"), "");
    EXPECT_FALSE(Exists(Save("untouched.ini")));

    // Another open writes the first file before the second is read.
    Call("ini_open", {Str("a.ini")});
    Call("ini_write_string", {Str("S"), Str("k"), Str("a")});
    Call("ini_open", {Str("a.ini")});
    EXPECT_EQ(Text("ini_read_string", {Str("S"), Str("k"), Str("")}), "a");

    // The flush command writes at once and is not stored.
    Call("ini_write_string", {Str("S"), Str("k"), Str("flushed")});
    Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("INI_FILE_FLUSH"), Str("NOW")});
    EXPECT_EQ(Get(Save("a.ini")), "[S]\r\nk=\"flushed\"\r\n");
    EXPECT_EQ(Number("ini_section_exists", {Str("SYSTEM_COMMAND")}), 0);

    // A file still open when the program ends is written.
    Call("ini_write_string", {Str("S"), Str("k"), Str("at the end")});
    File_CloseAll();
    EXPECT_EQ(Get(Save("a.ini")), "[S]\r\nk=\"at the end\"\r\n");
    EXPECT_EQ(Text("ini_close"), "");
}

TEST_F(IniBuiltins, AFileFromAStringIsNeverWritten) {
    Call("ini_open_from_string", {Str("[A]\nk=1\n")});
    Call("ini_write_string", {Str("A"), Str("k"), Str("2")});
    EXPECT_EQ(Text("ini_close"), "[A]\r\nk=\"2\"\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Save("")), {}), 0);
    // A shipped file is read from the game folder and written to the save area.
    Put(Game("shipped.ini"), "[G]\nk=game\n");
    Call("ini_open", {Str("shipped.ini")});
    EXPECT_EQ(Text("ini_read_string", {Str("G"), Str("k"), Str("")}), "game");
    Call("ini_write_string", {Str("G"), Str("k"), Str("saved")});
    Text("ini_close");
    EXPECT_EQ(Get(Game("shipped.ini")), "[G]\nk=game\n");
    EXPECT_EQ(Get(Save("shipped.ini")), "[G]\r\nk=\"saved\"\r\n");
    // A name outside the areas opens (empty) but is never written.
    Call("ini_open", {Str("../escape.ini")});
    Call("ini_write_string", {Str("A"), Str("k"), Str("v")});
    Text("ini_close");
    EXPECT_FALSE(Exists(root + "/escape.ini"));
}

} // namespace
