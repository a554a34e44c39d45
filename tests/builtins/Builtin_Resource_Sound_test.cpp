// The sound members of the resource family: the legacy sound table in games on the old audio
// system, and the members that do nothing in games on the new one.
#include "audio/Audio_Main.h"
#include "audio/Sound_Legacy.h"
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_TestSupport.h"
#include "core/Error_Runtime.h"
#include "ds/Ds_Hooks.h"
#include "ds/Stream_FileAccess.h"
#include "platform/File_SaveArea.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The choice between old and new audio, the sound table, the folders and the file hooks are all
// process-wide. SetUp puts them into a known state and TearDown undoes that, so other suites are
// not affected.
class ResourceSound : public ::testing::Test {
protected:
    void SetUp() override {
        // The setting is remembered before it is changed, so TearDown can restore what the process
        // had rather than assume a value.
        m_wasNewAudio = Audio_IsAvailable();
        Audio_SetNewAudio(false);
        Error_ResetState();
        // An emptied table makes the first added sound get index 0, which the first test relies
        // on.
        SoundTable_Reset();
        // Sound files are read from the save area or the game's folder: the scratch folder is both.
        m_folder = fs::temp_directory_path() / ("sound_members_" + std::to_string(::getpid()));
        // Creating the inner folder creates the scratch folder around it as well.
        fs::create_directories(m_folder / "save");
        LoadSave_SetFolders((m_folder / "save").c_str(), m_folder.c_str(), nullptr);
        LoadSave_InstallDsFiles();
        std::ofstream(m_folder / m_file, std::ios::binary) << "RIFF....WAVE";
    }
    void TearDown() override {
        SoundTable_Reset();
        Audio_SetNewAudio(m_wasNewAudio);
        // The current hooks are read, two of them are cleared and the whole set is written back,
        // so hooks installed by others stay in place.
        DsHooks ds = Ds_Hooks();
        ds.files = nullptr;
        ds.acceptSavePrefix = nullptr;
        Ds_SetHooks(ds);
        LoadSave_SetFolders(nullptr, nullptr, nullptr);
        std::error_code ignored;
        // The error_code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        fs::remove_all(m_folder, ignored);
    }
    double Number(const char* name, std::vector<RValue> args) { return CallReal(m_list, name, std::move(args)); }
    double Number(const char* name, double index) { return Number(name, {make_real(index)}); }
    std::vector<std::string> Reports() const { return ConsoleErrorReports(m_consoles.error.text); }

    const BuiltinImplList m_list = ResourceSound_Builtins();
    // The name carries the process id, so test processes running side by side do not delete each
    // other's files.
    fs::path m_folder;
    std::string m_file = "effect.wav";
    bool m_wasNewAudio = false;
    ConsoleCapture m_consoles;
};

TEST_F(ResourceSound, LegacySoundsAreAddedQueriedReplacedAndDeleted) {
    const double id = Number("sound_add", {Text(m_file.c_str()), make_real(3), make_real(0)});
    ASSERT_EQ(id, 0);
    const struct {
        const char* name;
        // The second value is the answer for an index with no sound: kind gives -1, but preload
        // gives 0, the same as for a sound that does not preload.
        double present, missing;
    } queries[] = {{"sound_exists", 1, 0}, {"sound_get_kind", 3, -1}, {"sound_get_preload", 0, 0}};
    for (const auto& q : queries) {
        EXPECT_EQ(Number(q.name, id), q.present) << q.name;
        EXPECT_EQ(Number(q.name, id + 4), q.missing) << q.name;
    }
    EXPECT_EQ(CallText(m_list, "sound_get_name", {make_real(id)}), m_file);
    EXPECT_EQ(CallText(m_list, "sound_name", {make_real(id + 4)}), "<undefined>");

    // Each new value differs from the one the sound was added with, kind 3 to 1 and preload 0 to
    // 1, so the getters below prove the replacement.
    EXPECT_EQ(Number("sound_replace", {make_real(id), Text(m_file.c_str()), make_real(1), make_real(1)}), 1);
    EXPECT_EQ(Number("sound_get_kind", id), 1);
    EXPECT_EQ(Number("sound_get_preload", id), 1);
    EXPECT_EQ(Number("sound_replace", {make_real(id + 4), Text(m_file.c_str()), make_real(1), make_real(1)}), 0);
    // A file that cannot be found gives -1 without an error report.
    EXPECT_EQ(Number("sound_add", {Text("no such file.wav"), make_real(0), make_real(0)}), -1);
    EXPECT_TRUE(Reports().empty());

    // audio_delete is sound_delete under another name.
    EXPECT_EQ(Number("audio_delete", id), 1);
    EXPECT_EQ(Number("sound_exists", id), 0);
    // Deleting the same sound twice answers 0 and leaves the single report that the next lines
    // expect.
    EXPECT_EQ(Number("sound_delete", id), 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("Trying to delete non-existing sound."), std::string::npos);
}

TEST_F(ResourceSound, GamesOnTheNewAudioSystemLeaveTheLegacyTableAlone) {
    // The sound is added directly to the table while the old system is still selected; after the
    // switch the script member would not store it.
    const int32_t legacy = Sound_Add(m_file.c_str(), 0, false);
    ASSERT_GE(legacy, 0);
    Audio_SetNewAudio(true);
    const int32_t count = Sound_Count();
    // The answer 0 is not an index here: the count stays the same, so nothing was added.
    EXPECT_EQ(Number("sound_add", {Text(m_file.c_str()), make_real(0), make_real(0)}), 0);
    EXPECT_EQ(Sound_Count(), count);
    for (const char* name : {"sound_delete", "audio_delete"}) EXPECT_EQ(Number(name, legacy), 0) << name;
    EXPECT_TRUE(Sound_Exists(legacy));
    EXPECT_EQ(Number("sound_replace", {make_real(legacy), Text(m_file.c_str()), make_real(1), make_real(1)}), 0);
    // The replacement asked for kind 1, so a kind of 0 shows that the record was left alone.
    EXPECT_EQ(Sound_Get(legacy)->kind, 0);
    // The queries of names and existence ask the new system, which holds no sounds here; the kind
    // is still the legacy table's.
    EXPECT_EQ(Number("sound_exists", legacy), 0);
    EXPECT_EQ(Number("sound_get_kind", legacy), 0);
    EXPECT_TRUE(Reports().empty());
}

} // namespace
