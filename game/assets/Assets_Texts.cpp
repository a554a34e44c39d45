// Every text the game draws in a fixed place, with what it must keep clear of: the builder lays
// each out in its font and ends the build when one does not fit (Build_TextFit.h). Texts that
// change (scores, names, key names) are given by the widest and tallest forms they can take.
//
// The places, as the game's Draw events draw them: the stage title card; the title, pause,
// game-over, options and key menus; the difficulty and player panels; the popups; the replay
// page; the HUD, the boss timer and the spell card's lines; the stage bonus; the dialogue; the
// loading announcements; the floating bonus texts and the graze gauge.
#include "Art.h"
#include "Assets.h"
#include "Build_Text.h"

#include <algorithm>
#include <cctype>

namespace barrage {

using gamebuild::TextBoxFit;
using gamebuild::TextColumnFit;
using gamebuild::TextLine;
using gamebuild::TextRect;

namespace {

constexpr TextRect kScreen = {0, 0, 640, 480};
constexpr TextRect kPlayField = {95, 15, 545, 465};
constexpr int kLeft = 0, kCentre = 1, kRight = 2, kBottom = 2, kMiddle = 1;

// A menu's entries: one font, one alignment, drawn from (x, y) down in steps of `gap`.
TextColumnFit Column(const std::string& what, const std::string& font, int x, int y, int gap,
                     const std::vector<std::string>& texts, int halign, int outline, TextRect box, bool tight = false) {
    TextColumnFit column{.what = what, .x = x, .y = y, .gap = gap, .box = box, .tight = tight};
    for (const std::string& text : texts) column.lines.push_back({font, text, halign, 0, outline});
    return column;
}

// The popups' box: texts from column 200, as far from its right edge (448) as from its left (192).
constexpr TextRect kPopupText = {200, 113, 440, 368};
// Above the text field (200, 300)-(440, 320) and its outline.
constexpr TextRect kPopupAboveField = {200, 113, 440, 300};
// Inside the text field's outline.
constexpr TextRect kPopupField = {201, 301, 440, 320};

// The longest name the popups' text entry takes: characters are appended while the name
// measures less than 218 pixels in ft_spell, so the widest is filled to just below 218 with the
// widest and then the narrowest character, and ends in the character that reaches furthest.
std::string WidestTypedName() {
    const std::vector<gamebuild::FontAsset> fonts = Fonts();
    const auto spell = std::find_if(fonts.begin(), fonts.end(), [](const auto& f) { return f.name == "ft_spell"; });
    const gamebuild::FontFace face(spell->file, spell->size, spell->bold);
    std::string typeable = " [";
    for (char c = '0'; c <= '9'; ++c) typeable += c;
    for (char c = 'a'; c <= 'z'; ++c) typeable += {c, static_cast<char>(c - 'a' + 'A')};
    char widest = ' ', narrowest = ' ', reaching = ' ';
    auto advance = [&face](char c) { return face.Render(static_cast<unsigned char>(c)).advance; };
    auto reach = [&face](char c) {
        const auto glyph = face.Render(static_cast<unsigned char>(c));
        return glyph.left + glyph.width;
    };
    for (char c : typeable) {
        if (advance(c) > advance(widest)) widest = c;
        if (advance(c) < advance(narrowest)) narrowest = c;
        if (reach(c) > reach(reaching)) reaching = c;
    }
    std::string name;
    int width = 0;
    for (char fill : {widest, narrowest}) {
        while (width + advance(fill) < 218) {
            name += fill;
            width += advance(fill);
        }
    }
    return name + reaching;
}

// The popups: each one's title (ft_hud) over its help (ft_spell); the help, the error line and
// the key texts above the text field, all inside the box; the typed name inside the field.
void AddPopups(std::vector<TextBoxFit>& boxes, std::vector<TextColumnFit>& columns) {
    const std::string replayHelp = "Please enter the name of the#replay file, excluding the file#extension.#Press "
                                   "Enter when you're finished.#Press Escape to quit.";
    const std::string nameHelp = "Please enter your username#to appear on your replays.#Press Enter when you're "
                                 "finished.#Press Escape to quit.";
    const std::string keyHelp = "Please enter the key that#you would like to use#for the button selected.";
    const std::string stageHelp = "Please select the stage/boss#you would like to play. #Press BOMB to cancel.";
    const struct {
        const char* title;
        std::string help;
    } popups[] = {{"Replay Load", replayHelp},
                  {"Replay Save", replayHelp},
                  {"Replay Name Entry", nameHelp},
                  {"Key Config Entry", keyHelp},
                  {"Stage Select", stageHelp}};
    for (const auto& popup : popups) {
        columns.push_back({.what = std::string("the popup \"") + popup.title + "\"",
                           .x = 200,
                           .y = 120,
                           .gap = 20,
                           .lines = {{"ft_hud", popup.title}, {"ft_spell", popup.help}},
                           .box = kPopupText});
        boxes.push_back({.what = std::string("the help of the popup \"") + popup.title + "\", above its field",
                         .font = "ft_spell",
                         .texts = {popup.help},
                         .x = 200,
                         .y = 140,
                         .box = kPopupAboveField});
    }
    // The retry question starts two rows under its title; the key popup's question one row under
    // the key's name, which is centred on the box.
    columns.push_back(
        {.what = "the popup \"Retry Game?\"",
         .x = 200,
         .y = 120,
         .gap = 40,
         .lines = {{"ft_hud", "Retry Game?"}, {"ft_spell", "Are you sure?##Press SHOT for Yes#Press BOMB for No"}},
         .box = kPopupText});
    // The keys it can ask about: the named ones, and the upper-case character of codes 73 to 109.
    std::vector<std::string> keys = {"Enter",      "Shift",    "Control",     "Escape",
                                     "Left Arrow", "Up Arrow", "Right Arrow", "Down Arrow"};
    for (int code = 73; code < 110; ++code) keys.emplace_back(1, static_cast<char>(std::toupper(code)));
    for (const std::string& key : keys) {
        columns.push_back({.what = "the key popup asking about " + key,
                           .x = 200,
                           .y = 120,
                           .gap = 20,
                           .lines = {{"ft_hud", "Key Config Entry"},
                                     {.font = "ft_spell", .text = key, .halign = kCentre, .dx = 120},
                                     {"ft_spell", "Is this OK?##Press SHOT for Yes#Press BOMB for No"}},
                           .box = kPopupAboveField});
    }
    boxes.push_back({.what = "the popups' error line",
                     .font = "ft_spell",
                     .texts = {"Error: File name invalid", "Error: Name invalid", "Error: Invalid key"},
                     .x = 200,
                     .y = 280,
                     .box = kPopupAboveField});
    boxes.push_back({.what = "the popups' text field",
                     .font = "ft_spell",
                     .texts = {WidestTypedName(), "[[[[", "gjpqy"},
                     .x = 201,
                     .y = 301,
                     .box = kPopupField});
    // Stage Select: its help over two rows of two choices, from (220, 200), 100 pixels apart.
    columns.push_back({.what = "the stage choices",
                       .x = 200,
                       .y = 140,
                       .gap = 60,
                       .lines = {{"ft_spell", stageHelp}, {.font = "ft_spell", .text = "Stage 1", .dx = 20}},
                       .box = kPopupAboveField});
    columns.push_back(
        Column("the stage choices", "ft_spell", 220, 200, 20, {"Stage 1", "Stage 2"}, kLeft, 0, kPopupAboveField));
    columns.push_back(
        Column("the stage choices", "ft_spell", 320, 200, 20, {"Boss 1", "Boss 2"}, kLeft, 0, kPopupAboveField));
    boxes.push_back({.what = "the stage choices' first column, clear of the second",
                     .font = "ft_spell",
                     .texts = {"Stage 1", "Stage 2"},
                     .x = 220,
                     .y = 200,
                     .box = {200, 113, 318, 300}});
}

} // namespace

void TextPlaces(std::vector<TextBoxFit>& boxes, std::vector<TextColumnFit>& columns) {
    // The stage's title card: "STAGE 0" and the stage's name 20 pixels below, centred.
    columns.push_back({.what = "the stage title card",
                       .x = 320,
                       .y = 192,
                       .gap = 20,
                       .lines = {{"ft_pause", "STAGE 0", kCentre}, {"ft_text", "mirror", kCentre}},
                       .box = kPlayField});

    // The title menu: outlined entries 25 pixels apart, centred on x + 8.
    columns.push_back(
        Column("the title menu", "ft_title", 328, 288, 25,
               {"Game Start", "Extra Start", "Practice Start", "Replay", "Music Room", "Options", "Exit Game"}, kCentre,
               1, kScreen));
    // The pause and game-over menus over the play field, from (206, 256): 18-point entries 20
    // pixels apart, closer than any face's line at that size, so they are a tight column.
    columns.push_back(Column("the pause menu", "ft_hud3", 206, 256, 20,
                             {"Unpause", "Retry", "Return to Title", "Save to Replay"}, kLeft, 0, kPlayField, true));
    columns.push_back(Column("the game-over menu", "ft_hud3", 206, 256, 20,
                             {"Continue", "Save to Replay", "Return to Title", "Retry"}, kLeft, 0, kPlayField, true));
    columns.push_back(Column("the game-over menu of a replay", "ft_hud3", 206, 256, 20, {"Return to Title", "Retry"},
                             kLeft, 0, kPlayField, true));
    // The options menu and its lists, from (248, 288); the key list from (248, 268).
    columns.push_back(Column("the options menu", "ft_hud", 248, 288, 20,
                             {"Resolution", "Fullscreen", "Volume", "Language", "Hitbox Visible", "Vsync", "Key Config",
                              "Replay Name", "Exit"},
                             kLeft, 0, kScreen));
    const std::vector<std::vector<std::string>> choices = {{"640x480", "800x600", "960x720", "1280x960"},
                                                           {"Fullscreen On", "Fullscreen Off"},
                                                           {"Sound Effect", "Music", "Back"},
                                                           {"Show Hitbox", "Don't Show Hitbox"},
                                                           {"Vsync On", "Vsync Off"}};
    for (const auto& list : choices) {
        columns.push_back(
            Column("the option list \"" + list[0] + "\"", "ft_hud2", 248, 288, 20, list, kLeft, 0, kScreen));
    }
    columns.push_back(Column("the language list", "ft_text", 248, 288, 20,
                             {"English", "日本語", "Português Brasileiro"}, kLeft, 0, kScreen));
    columns.push_back(Column("the key configuration menu", "ft_hud2", 248, 268, 20,
                             {"Left", "Right", "Up", "Down", "Shot", "Bomb", "Focus", "Skip Dialogue", "Pause", "Exit"},
                             kLeft, 0, kScreen));

    // The difficulty and player panels (spr_menu, 240 x 320 about (320, 256)): the title outlined
    // in ft_hud3, the subtitle and the description in ft_text, 24 pixels apart, centred on the
    // panel and kept inside it.
    const TextRect panel = {208, 104, 432, 408};
    const struct {
        const char* title;
        const char* subtitle;
        const char* description;
    } panels[] = {
        {"EASY MODE", "scrub level", "hah"},
        {"NORMAL MODE", "hooman level", "slightly better than#scrub"},
        {"HARD MODE", "firm level", "lenny face"},
        {"LUNATIC MODE", "true level", "now you're no longer#a scrub"},
        {"Velka", "Needle Noodle Type", "High power, low speed"},
    };
    for (const auto& p : panels) {
        columns.push_back({.what = std::string("the panel \"") + p.title + "\"",
                           .x = 320,
                           .y = 216,
                           .gap = 24,
                           .lines = {{"ft_hud3", p.title, kCentre, 0, 1},
                                     {"ft_text", p.subtitle, kCentre},
                                     {"ft_text", p.description, kCentre}},
                           .box = panel});
    }

    AddPopups(boxes, columns);

    // The replay page on its panel (spr_menu_replay at (16, 16), 608 x 448): eight lines from
    // (96, 96), 20 pixels apart, each inside its row, then the help from (16, 280).
    const std::string name = WidestTypedName();
    const std::vector<std::vector<std::string>> replayLines = {
        {"Replay Filename: " + name + ".rpy", "Replay Filename: [gjpqy.rpy"},
        {"Replay Owner: " + name, "Replay Owner: [gjpqy"},
        {"Player: VelkaA", "Player: VelkaB", "Player: VelkaC", "Player: Torvi", "Player: "},
        {"Game Mode: Main Game", "Game Mode: Practice Mode", "Game Mode: Extra Mode", "Game Mode: Boss Practice Mode"},
        {"Difficulty: Easy", "Difficulty: Normal", "Difficulty: Hard", "Difficulty: Lunatic", "Difficulty: Extra",
         "Difficulty: Bonus"},
        {"Stage: St0 -> St7", "Stage: St8 -> St9"},
        {"Score: 999,999,999"},
        {"Graze: 99,999"},
    };
    for (size_t line = 0; line < replayLines.size(); ++line) {
        const int y = 96 + 20 * static_cast<int>(line);
        boxes.push_back({.what = "line " + std::to_string(line + 1) + " of the replay page",
                         .font = "ft_hud",
                         .texts = replayLines[line],
                         .x = 96,
                         .y = y,
                         .box = {16, y, 624, y + 20}});
    }
    boxes.push_back({.what = "the replay page's help",
                     .font = "ft_hud",
                     .texts = {"Press SHOT button to load the replay#Press BOMB button to go back"},
                     .x = 16,
                     .y = 280,
                     .box = {16, 260, 624, 464}});

    // The HUD's top line: score, graze and point value side by side over the field's frame, each
    // outlined and ending before the next begins, the last at the frame's right edge (549); the
    // frame rate in the corner.
    const struct {
        int x, end;
        std::vector<std::string> texts;
    } top[] = {{96, 298, {"Score: 999,999,999", "Score: 0"}},
               {300, 438, {"Graze: 99,999", "Graze: 0"}},
               {440, 549, {"Value: 99999", "Value: 10000"}}};
    for (const auto& t : top) {
        boxes.push_back({.what = "the HUD's top line",
                         .font = "ft_hud",
                         .texts = t.texts,
                         .x = t.x,
                         .y = 0,
                         .outline = 1,
                         .box = {t.x - 1, 0, t.end, 24}});
    }
    boxes.push_back({.what = "the frame rate",
                     .font = "ft_hud2",
                     .texts = {"60", "0"},
                     .x = 616,
                     .y = 460,
                     .box = {545, 440, 640, 480}});
    // The multiplier right of the play field: "x9." right-aligned on 602 and the hundredths after
    // it, both on the baseline of y 360.
    boxes.push_back({.what = "the multiplier",
                     .font = "ft_multi",
                     .texts = {"x9.", "x1."},
                     .x = 602,
                     .y = 360,
                     .halign = kRight,
                     .valign = kBottom,
                     .outline = 1,
                     .box = {546, 300, 603, 370}});
    boxes.push_back({.what = "the multiplier's hundredths",
                     .font = "ft_hud",
                     .texts = {"99", "00"},
                     .x = 602,
                     .y = 360,
                     .valign = kBottom,
                     .outline = 1,
                     .box = {601, 300, 640, 370}});
    // The boss timer at (486, 24): the seconds right-aligned on x + 30, the hundredths after.
    boxes.push_back({.what = "the boss timer's seconds",
                     .font = "ft_hud3",
                     .texts = {"99.", "0."},
                     .x = 516,
                     .y = 24,
                     .halign = kRight,
                     .outline = 1,
                     .box = {440, 15, 517, 72}});
    boxes.push_back({.what = "the boss timer's hundredths",
                     .font = "ft_timer",
                     .texts = {"99", "08"},
                     .x = 516,
                     .y = 28,
                     .outline = 1,
                     .box = {515, 15, 545, 72}});
    // A spell card at (528, 80): "Bonus: " and the bonus from x - 170, bottom-aligned on y + 16,
    // and "History: MASTER" from x - 85; the bonus ends before the history begins.
    boxes.push_back({.what = "a spell card's bonus line",
                     .font = "ft_bonus2",
                     .texts = {"Bonus: 6900000", "Bonus: -870", "Bonus: 0"},
                     .x = 358,
                     .y = 96,
                     .valign = kBottom,
                     .box = {95, 15, 441, 97}});
    boxes.push_back({.what = "a spell card's history line",
                     .font = "ft_bonus2",
                     .texts = {"History: MASTER"},
                     .x = 443,
                     .y = 96,
                     .valign = kBottom,
                     .box = {441, 15, 545, 97}});
    // The stage bonus under its banner (spr_stage_clear at 3/4 size about (320, 128)).
    boxes.push_back({.what = "the stage bonus",
                     .font = "ft_spell",
                     .texts = {"99,999,999", "0"},
                     .x = 320,
                     .y = 158,
                     .halign = kCentre,
                     .outline = 1,
                     .box = {95, 149, 545, 200}});

    // The dialogue box (spr_dialog_box at (0, 360)): the speaker's name at (8, 368) and the
    // message 22 pixels below it.
    const struct {
        const char* speaker;
        const char* message;
    } messages[] = {
        {"Pello", "Who goes?!"}, {"Velka", "Me."}, {"Pello", "Turn back."}, {"Velka", "No."}, {"Velka", "Move!"}};
    for (const auto& m : messages) {
        columns.push_back({.what = "the dialogue",
                           .x = 8,
                           .y = 368,
                           .gap = 22,
                           .lines = {{"ft_text", m.speaker}, {"ft_text", m.message}},
                           .box = {0, 360, 640, 480}});
    }

    // The loading screens' announcements, centred under the logo.
    boxes.push_back({.what = "the loading announcements",
                     .font = "ft_text",
                     .texts = {"Loading Music...", "Loading Textures...", "Loading Backgrounds..."},
                     .x = 320,
                     .y = 350,
                     .halign = kCentre,
                     .box = kScreen});

    // Texts drawn where an instance is (at (0, 0) here): the multiplier bonus's two outlined
    // lines 14 pixels apart; the spell bonus's two lines 20 apart, each centred on its row; the
    // graze gauge's count above its bar (from y - 50; the count's black outline may meet it).
    for (const char* bonus : {"BONUS 1", "BONUS 2"}) {
        columns.push_back(
            Column("the multiplier bonus", "ft_point", 0, 0, 14, {"MULTIPLIER UP!", bonus}, kCentre, 1, {}));
    }
    columns.push_back({.what = "the spell bonus",
                       .gap = 20,
                       .lines = {{"ft_spellbonus_text", "Get Spell Card Bonus!!", kCentre, kMiddle, 1},
                                 {"ft_spellbonus_num", "+6900000", kCentre, kMiddle, 1}}});
    boxes.push_back({.what = "the graze gauge",
                     .font = "ft_point",
                     .texts = {"20 / 20", "1 / 20"},
                     .y = -66,
                     .halign = kCentre,
                     .outline = 1,
                     .box = {-100, -100, 100, -50}});
}

} // namespace barrage
