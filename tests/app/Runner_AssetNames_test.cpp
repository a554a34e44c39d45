// Every kind of asset answers ids, names, look-ups and deletes by the one table's rules, end to end
// through the runner (headless): in a game whose every kind holds the names "<p>_first",
// "<p>_shared" twice and, last, the name the kind gives the next asset made at run time, the room's
// creation code asks the kind's built-ins and asset_get_index and shows what they answer. A name
// several assets hold answers the first of them, or for sprites, scripts and the audio system's
// sounds the last; deleting the one it answers leaves the name to the others.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"
#include "support/Text_InOrder.h"

#include "gamefile/Game_Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using runner_bytecode_game::Call;
using runner_bytecode_game::PushNumber;
using runner_bytecode_game::PushText;
using runner_bytecode_game::Show;

struct AssetNames_Kind {
    const char* kind;     // the lines' label
    const char* prefix;   // of the game file's names
    const char* get_name; // the kind's built-ins; "" when it has none
    const char* exists;
    const char* remove;
    std::string add;        // assembly pushing the index of a new asset; "" when the kind makes none
    const char* last_name;  // the name of the game file's last asset: the next new asset's
    bool last;              // a shared name answers the last asset that holds it
    bool new_audio = false; // the kind's table is filled when the game uses the audio system
};

std::vector<AssetNames_Kind> AssetNames_Cases() {
    const auto num = PushNumber;
    return {
        {"sprite", "spr", "sprite_get_name", "sprite_exists", "sprite_delete", Call("sprite_duplicate", {num("0")}),
         "__newsprite4", true},
        // sound_add names the sound after the file it is given.
        {"sound", "snd", "sound_get_name", "sound_exists", "sound_delete",
         Call("sound_add", {PushText("snd_added.wav"), num("0"), num("0")}), "snd_added.wav", false},
        {"object", "obj", "object_get_name", "object_exists", "object_delete", Call("object_add", {}), "__newobject4",
         false},
        {"audio", "aud", "audio_get_name", "audio_exists", "", "", "aud_last", true, true},
        {"background", "bg", "background_get_name", "background_exists", "background_delete",
         Call("background_duplicate", {num("0")}), "__newbackground4", false},
        {"path", "pth", "path_get_name", "path_exists", "path_delete", Call("path_add", {}), "__newpath4", false},
        {"font", "fnt", "font_get_name", "font_exists", "font_delete",
         Call("font_add_sprite", {num("0"), num("32"), num("0"), num("0")}), "__newfont4", false},
        {"timeline", "tl", "timeline_get_name", "timeline_exists", "timeline_delete", Call("timeline_add", {}),
         "__newtimeline4", false},
        {"script", "scr", "script_get_name", "script_exists", "", "", "scr_last", true},
        {"room", "rm", "room_get_name", "room_exists", "", Call("room_add", {}), "__newroom4", false},
        {"shader", "shd", "", "", "", "", "shd_last", false},
    };
}

// The names of a kind's four assets in the game file.
std::vector<std::string> AssetNames_FileNames(const AssetNames_Kind& c) {
    const std::string prefix = c.prefix;
    return {prefix + "_first", prefix + "_shared", prefix + "_shared", c.last_name};
}

// Assembly pushing the text of the values, joined by commas (each value pushed by its assembly;
// string() makes a text of numbers).
std::string AssetNames_Joined(const std::vector<std::string>& values) {
    std::string code;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) code += PushText(",") + "add.v.v\n";
        code += Call("string", {values[i]});
        if (i > 0) code += "add.v.v\n";
    }
    return code;
}

std::string AssetNames_Find(const std::string& name) {
    return Call("asset_get_index", {PushText(name)});
}
std::string AssetNames_Ask(const char* builtin, int index) {
    return Call(builtin, {PushNumber(std::to_string(index))});
}

// The calls of one kind and the lines they show, as the table's rules say.
struct AssetNames_Script {
    std::string code;
    std::vector<std::string> lines;
};

AssetNames_Script AssetNames_ScriptOf(const AssetNames_Kind& c) {
    const auto find = AssetNames_Find;
    const auto ask = AssetNames_Ask;
    const auto joined = AssetNames_Joined;
    AssetNames_Script script;
    const std::vector<std::string> names = AssetNames_FileNames(c);
    const std::string label = std::string(c.kind) + " ";
    const auto show = [&](const std::string& what, const std::string& value, const std::string& expected) {
        script.code += Show(label + what + ": ", value);
        script.lines.push_back(label + what + ": " + expected + "\n");
    };
    const std::string shared = std::string(c.prefix) + "_shared";
    const int answered = c.last ? 2 : 1, other = c.last ? 1 : 2;
    if (*c.get_name != '\0')
        show("names",
             joined({ask(c.get_name, 0), ask(c.get_name, 1), ask(c.get_name, 2), ask(c.get_name, 3),
                     ask(c.get_name, -1), ask(c.get_name, 9)}),
             names[0] + "," + names[1] + "," + names[2] + "," + names[3] + ",<undefined>,<undefined>");
    if (*c.exists != '\0')
        show("exists", joined({ask(c.exists, 0), ask(c.exists, 3), ask(c.exists, 4), ask(c.exists, -1)}), "1,1,0,0");
    show("finds", joined({find(names[0]), find(shared), find(c.last_name), find("nothing_has_this_name")}),
         "0," + std::to_string(answered) + ",3,-1");
    if (!c.add.empty()) {
        // The new asset takes the file's last name too.
        std::vector<std::string> values = {c.add, find(c.last_name)};
        std::string expected = "4," + std::string(c.last ? "4" : "3");
        if (*c.get_name != '\0') {
            values.push_back(ask(c.get_name, 4));
            expected += "," + std::string(c.last_name);
        }
        show("adds", joined(values), expected);
    }
    if (*c.remove == '\0') return script;
    // Deleting the asset a name answers leaves the name to the other that holds it.
    script.code += Call(c.remove, {find(shared)}) + "popz.v\n";
    show("deletes one",
         joined({find(shared), ask(c.get_name, answered), ask(c.exists, answered), ask(c.get_name, other)}),
         std::to_string(other) + ",<undefined>,0," + shared);
    script.code += Call(c.remove, {find(shared)}) + "popz.v\n";
    show("deletes both", joined({find(shared), ask(c.exists, other)}), "-1,0");
    if (!c.add.empty()) {
        script.code += Call(c.remove, {PushNumber("3")}) + "popz.v\n";
        show("deletes the file's last", joined({find(c.last_name), ask(c.get_name, 4)}),
             "4," + std::string(c.last_name));
    }
    return script;
}

// The game: four assets of every kind, its room's creation code running `code` (the sounds are the
// legacy table's or the audio system's).
std::vector<uint8_t> AssetNamesGame(bool new_audio, std::string code) {
    runner_bytecode_game::Game game{.header = {.version = 16, .game_name = "e2e_asset_names", .room_order = {0}}};
    if (new_audio) game.options.flags |= OPTION_NEW_AUDIO;
    game.code = {{.name = "gml_Room_rm_first_Create", .text = std::move(code) + "exit.i\n"},
                 {.name = "gml_Script_any", .text = "exit.i\n"}};
    for (const AssetNames_Kind& c : AssetNames_Cases()) {
        for (const std::string& name : AssetNames_FileNames(c)) {
            const std::string kind = c.kind;
            if (kind == "sprite") game.sprites.push_back({.name = name});
            if (kind == (new_audio ? "audio" : "sound")) game.sounds.push_back({.name = name, .file_name = name});
            if (kind == "object") game.objects.push_back({.name = name});
            if (kind == "background") game.backgrounds.push_back({.name = name});
            if (kind == "path") game.paths.push_back({.name = name, .points = {{0, 0, 100}}});
            if (kind == "font") game.fonts.push_back({.name = name});
            if (kind == "timeline") game.timelines.push_back({.name = name});
            if (kind == "script") game.scripts.push_back({.name = name, .code_id = 1});
            if (kind == "room") game.rooms.push_back({.name = name, .creation_code = game.rooms.empty() ? 0 : -1});
            if (kind == "shader") game.shaders.push_back({.name = name});
        }
    }
    return runner_bytecode_game::Build(game);
}

class RunnerAssetNames : public runner_process::ProgramInFolderTest {
protected:
    RunnerAssetNames() : ProgramInFolderTest("runner", "runner_asset_names") {}
};

TEST_F(RunnerAssetNames, EveryKindAnswersIdsNamesAndDeletesByTheTablesRules) {
    Write("snd_added.wav", "RIFF");
    for (const bool new_audio : {false, true}) {
        SCOPED_TRACE(new_audio ? "the audio system's sounds" : "the legacy sounds");
        std::string code;
        std::vector<std::string> lines;
        for (const AssetNames_Kind& c : AssetNames_Cases()) {
            if (c.new_audio != new_audio) continue;
            AssetNames_Script script = AssetNames_ScriptOf(c);
            code += script.code;
            lines.insert(lines.end(), script.lines.begin(), script.lines.end());
        }
        lines.push_back("the creation code ran to its end\n");
        code += Show("the creation code ran to its end", PushText(""));
        Write("names.win", AssetNamesGame(new_audio, code));
        std::remove((folder + "/out.txt").c_str());
        const runner_process::RunResult result =
            runner_process::RunRunner(program, folder, {"-headless", "-output", "out.txt", "-game", "names.win"},
                                      {"XDG_DATA_HOME=" + folder + "/data"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(TextInOrder(Read("out.txt"), lines)) << result.output;
    }
}

} // namespace
