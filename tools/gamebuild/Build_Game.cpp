/*
 * Turns a GameDescription into the bytes of a game file and the side files that belong to it.
 * BuildGame checks the tables, numbers the compiled functions, draws and packs the pictures,
 * synthesises the sounds, and then hands finished records to a gamefile::Writer. The intermediate
 * vectors run parallel to the description's tables, so position i in one belongs to row i of the
 * other. Page entry numbers tie the picture steps together: the packer hands them out, and the
 * sprite, background and font records store them. A failed check ends the process through Fail, so
 * the helpers return no error codes.
 */
#include "Build_Game.h"

#include "Build_Audio.h"
#include "Build_Canvas.h"
#include "Build_Fail.h"
#include "Build_Pages.h"
#include "Build_Text.h"
#include "Build_TextFit.h"
#include "gamefile/GameFile_Writer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace gamebuild {
namespace {

// RoomFor writes exactly this many views for a room, padding a shorter list with invisible ones.
constexpr int kRoomViews = 8;
constexpr int kRoomBackgrounds = 8;
// Stored as the parent of an object that has none; Find reports that case as -1, so BuildGame
// translates it.
constexpr int32_t kNoParent = -100;
constexpr uint16_t kRoomViewsEnabled = 0x1;
constexpr float kMusicQuality = 0.3f;

// Event type names as they appear in compiled function names.
const char* const kEventTypeNames[] = {"Create", "Destroy", "Alarm",    "Step",       "Collision", "Keyboard", "Mouse",
                                       "Other",  "Draw",    "KeyPress", "KeyRelease", "Trigger",   "CleanUp"};
// The event type number is the position in the table. "Trigger" therefore has to keep place 11
// although EventType has no constant for it: without it "CleanUp" would slide to 11 and type 12
// would be named "Unknown".
constexpr int kEventTypes = static_cast<int>(std::size(kEventTypeNames));

// Every table's rows must carry their own position as index, and names must be unique.
template <typename Row>
void CheckTable(const std::vector<Row>& rows, const std::string& what) {
    std::set<std::string> names;
    for (size_t i = 0; i < rows.size(); ++i) {
        // After this check a row's index and its position are the same number, so an index
        // returned by Find can be stored as a table position. A row at position 3 that says index
        // 4 ends the build.
        if (rows[i].index != static_cast<int>(i)) {
            Fail(what + " \"" + rows[i].name + "\" says index " + std::to_string(rows[i].index) + " but stands at " +
                 std::to_string(i));
        }
        if (!names.insert(rows[i].name).second) Fail(what + " name \"" + rows[i].name + "\" is used twice");
    }
}

// For plain lists, whose entries carry no index of their own: the position is the number, so only
// blank and repeated names can be detected here.
void CheckNames(const std::vector<std::string>& names, const std::string& what) {
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (name.empty()) Fail(what + " has an empty name");
        if (!seen.insert(name).second) Fail(what + " \"" + name + "\" is listed twice");
    }
}

// Index of the row named `name`, -1 for an empty name; an unknown name ends the build.
template <typename Row>
int32_t Find(const std::vector<Row>& rows, const std::string& name, const std::string& what, const std::string& user) {
    // Optional fields such as a parent, a sprite or a followed object pass through here; -1 means
    // "none" and is not an error.
    if (name.empty()) return -1;
    for (const Row& row : rows) {
        if (row.name == name) return row.index;
    }
    // Fail never returns, which is why no return statement follows.
    Fail(user + " names the " + what + " \"" + name + "\", which does not exist");
}

// The drawn form of one sprite. The canvases sit behind pointers, so moving this struct between
// containers leaves each canvas at its address. The box edges are inclusive pixel positions.
struct SpritePictures {
    std::vector<std::unique_ptr<Canvas>> frames;
    // One byte per pixel, row by row, 1 where solid. Stays empty for a sprite that is not precise.
    std::vector<std::vector<uint8_t>> masks; // precise sprites: one per frame
    int box_left = 0, box_top = 0, box_right = 0, box_bottom = 0;
};

// Paints every frame once and gathers masks and bounding box in the same pass. The automatic box
// is the union over all frames, so one wide frame widens the box of the whole sprite.
SpritePictures DrawSprite(const SpriteAsset& sprite) {
    if (sprite.width <= 0 || sprite.height <= 0 || sprite.frames <= 0) {
        Fail("sprite \"" + sprite.name + "\" needs a positive size and frame count");
    }
    SpritePictures out;
    // The edges start inverted so that the first solid pixel replaces all four. For a 16 by 16
    // sprite they start at 16, 16, -1, -1; a single solid pixel at (5, 7) makes them 5, 7, 5, 7.
    // If right is still -1 after the loop, no frame had a solid pixel.
    int left = sprite.width, top = sprite.height, right = -1, bottom = -1;
    for (int frame = 0; frame < sprite.frames; ++frame) {
        auto canvas = std::make_unique<Canvas>(sprite.width, sprite.height);
        if (sprite.paint != nullptr) sprite.paint(*canvas, frame);
        // Collision reads whichever canvas this points to, while the frame that is kept is always
        // the painted one. The mask canvas is declared outside the if so that it outlives the
        // pixel loop.
        const Canvas* solid = canvas.get();
        std::unique_ptr<Canvas> mask_canvas;
        if (sprite.mask != nullptr) {
            mask_canvas = std::make_unique<Canvas>(sprite.width, sprite.height);
            sprite.mask(*mask_canvas, frame);
            solid = mask_canvas.get();
        }
        std::vector<uint8_t> mask(static_cast<size_t>(sprite.width) * static_cast<size_t>(sprite.height));
        for (int y = 0; y < sprite.height; ++y) {
            for (int x = 0; x < sprite.width; ++x) {
                // Any alpha above 0 counts as solid, so a faint, half-transparent edge widens the
                // box and the mask too.
                if (solid->At(x, y).a == 0) continue;
                mask[static_cast<size_t>(y) * sprite.width + x] = 1;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
        if (sprite.precise) out.masks.push_back(std::move(mask));
        out.frames.push_back(std::move(canvas));
    }
    switch (sprite.box) {
    case BoxMode::Automatic:
        if (right < 0) {
            // Nothing solid: the box is the whole frame.
            left = top = 0;
            right = sprite.width - 1;
            bottom = sprite.height - 1;
        }
        out.box_left = left, out.box_top = top, out.box_right = right, out.box_bottom = bottom;
        break;
    case BoxMode::Full:
        // Left and top keep their initial 0. A 32 by 32 sprite gets the box 0, 0, 31, 31.
        out.box_right = sprite.width - 1, out.box_bottom = sprite.height - 1;
        break;
    case BoxMode::Manual:
        out.box_left = sprite.box_left, out.box_top = sprite.box_top;
        out.box_right = sprite.box_right, out.box_bottom = sprite.box_bottom;
        break;
    }
    return out;
}

// Describes a picture stored whole and unscaled: its source, target and full sizes are equal.
// Sizes and page positions are narrowed to int16_t, so they must fit that range.
gamefile::PageEntryDef EntryFor(const Canvas& picture, const Placement& at) {
    gamefile::PageEntryDef entry;
    entry.x = static_cast<int16_t>(at.x);
    entry.y = static_cast<int16_t>(at.y);
    entry.width = entry.target_width = entry.full_width = static_cast<int16_t>(picture.Width());
    entry.height = entry.target_height = entry.full_height = static_cast<int16_t>(picture.Height());
    entry.page = static_cast<int16_t>(at.page);
    return entry;
}

// Code entry of every compiled function: scripts, then the objects' events.
struct CodeLayout {
    // The position in this list is the code entry number.
    std::vector<std::string> names;
    // One list per object, in table order, each sorted by type and then by sub.
    std::vector<std::vector<gamefile::EventDef>> object_events;
};

// Scripts come first, so script i is code entry i, which BuildGame relies on when it writes the
// script records. With two scripts, a first object that has a Create and a Step event gets entries
// 2 and 3.
CodeLayout LayOutCode(const GameDescription& game) {
    CodeLayout layout;
    for (const std::string& script : game.scripts) layout.names.push_back("vtl_Script_" + script);
    for (const ObjectAsset& object : game.objects) {
        std::vector<EventAsset> events = object.events;
        // Sorting a copy makes the numbering independent of the order in which an object lists its
        // events, and brings equal events next to each other, so the duplicate check need only
        // look at the previous one.
        std::sort(events.begin(), events.end(), [](const EventAsset& a, const EventAsset& b) {
            return a.type != b.type ? a.type < b.type : a.sub < b.sub;
        });
        std::vector<gamefile::EventDef> defs;
        for (size_t i = 0; i < events.size(); ++i) {
            const EventAsset& event = events[i];
            if (event.type < 0 || event.type >= 13) {
                Fail("object \"" + object.name + "\" has an event of type " + std::to_string(event.type));
            }
            if (i > 0 && events[i - 1].type == event.type && events[i - 1].sub == event.sub) {
                Fail("object \"" + object.name + "\" lists the event " + EventFunctionName(object.name, event) +
                     " twice");
            }
            // For a collision, sub is the index of the other object, so it must lie inside the
            // object table.
            if (event.type == kEventCollision &&
                (event.sub < 0 || event.sub >= static_cast<int>(game.objects.size()))) {
                Fail("object \"" + object.name + "\" collides with object " + std::to_string(event.sub) +
                     ", which does not exist");
            }
            // The size is read before the name is appended, so it is the position the name is
            // about to take. Swapping these two statements would shift every event's code entry by
            // one.
            defs.push_back({event.type, event.sub, {static_cast<int32_t>(layout.names.size())}});
            layout.names.push_back(EventFunctionName(object.name, event));
        }
        layout.object_events.push_back(std::move(defs));
    }
    return layout;
}

// The id counter belongs to the caller and runs on from room to room, so no two instances in the
// game share an id.
gamefile::RoomDef RoomFor(const GameDescription& game, const RoomAsset& room, int32_t* next_id) {
    gamefile::RoomDef def;
    def.name = room.name;
    def.caption = room.caption;
    def.width = room.width;
    def.height = room.height;
    def.speed = room.speed;
    def.persistent = room.persistent ? 1 : 0;
    def.colour = room.colour;
    def.show_colour = room.show_colour ? 1 : 0;
    def.flags = room.views_enabled ? kRoomViewsEnabled : 0;
    // No room of these games has physics: every physics word is 0.
    def.gravity_x = def.gravity_y = def.pixels_to_metres = 0.0f;
    def.backgrounds.assign(kRoomBackgrounds, gamefile::RoomBackgroundDef{});
    if (room.views.size() > kRoomViews) Fail("room \"" + room.name + "\" has more than 8 views");
    // Starting from an empty list, the loop below leaves exactly eight views.
    def.views.clear();
    for (int v = 0; v < kRoomViews; ++v) {
        // A default ViewAsset is invisible and follows nothing, so its follow field becomes -1. A
        // room that lists two views gets six of these.
        const ViewAsset view =
            v < static_cast<int>(room.views.size()) ? room.views[static_cast<size_t>(v)] : ViewAsset{};
        // The values are matched by position, so their order must stay that of the record's
        // fields.
        def.views.push_back({view.visible ? 1 : 0, view.x, view.y, view.width, view.height, view.port_x, view.port_y,
                             view.port_width, view.port_height, view.border_x, view.border_y, view.speed_x,
                             view.speed_y, Find(game.objects, view.follow, "object", "room \"" + room.name + "\"")});
    }
    for (const InstanceAsset& instance : room.instances) {
        gamefile::RoomInstanceDef def_instance;
        def_instance.x = instance.x;
        def_instance.y = instance.y;
        def_instance.object = Find(game.objects, instance.object, "object", "room \"" + room.name + "\"");
        // The instance takes the current value and the counter moves on: starting at 100001, three
        // instances get 100001 to 100003 and the next room begins at 100004.
        def_instance.id = (*next_id)++;
        def_instance.scale_x = instance.scale_x;
        def_instance.scale_y = instance.scale_y;
        def.instances.push_back(def_instance);
    }
    return def;
}

} // namespace

// For object "ball", type 3 and sub 0 this gives "vtl_Object_ball_Step_0". A type outside the
// table is named "Unknown" instead of being read past the end, so the function can also be used on
// unchecked events.
std::string EventFunctionName(const std::string& object, const EventAsset& event) {
    const char* type = event.type >= 0 && event.type < kEventTypes ? kEventTypeNames[event.type] : "Unknown";
    return "vtl_Object_" + object + "_" + type + "_" + std::to_string(event.sub);
}

BuildResult BuildGame(const GameDescription& game) {
    // The checks come first because everything below uses indices as positions without looking
    // again.
    CheckTable(game.sprites, "sprite");
    CheckTable(game.backgrounds, "background");
    CheckTable(game.fonts, "font");
    CheckTable(game.sounds, "sound");
    CheckTable(game.objects, "object");
    CheckTable(game.rooms, "room");
    CheckNames(game.scripts, "script");
    CheckNames(game.audio_groups, "audio group");
    CheckNames(game.calls, "built-in call");
    // Globals and instance variables share one run of slots, so a name may occur only once across
    // both lists.
    std::vector<std::string> slots = game.globals;
    slots.insert(slots.end(), game.instances.begin(), game.instances.end());
    CheckNames(slots, "variable");
    if (game.rooms.empty()) Fail("a game needs a room");

    BuildResult result;
    const CodeLayout code = LayOutCode(game);
    // Handed out in code entry order, so the entry numbers stored in scripts and events are
    // positions in this list.
    result.compiled_functions = code.names;

    // ---- pictures -----------------------------------------------------------------------
    PagePacker packer(game.settings.texture_page_size);
    // The canvases are kept after they are added to the packer, because add_entries reads their
    // sizes again once packing is done.
    std::vector<SpritePictures> sprites;
    for (const SpriteAsset& sprite : game.sprites) sprites.push_back(DrawSprite(sprite));
    std::vector<std::vector<int>> sprite_entries;
    for (const SpritePictures& sprite : sprites) {
        std::vector<int> entries;
        // Pictures are added as sprite frames, then backgrounds, then fonts. The add_entries calls
        // after packing must follow the same order.
        for (const auto& frame : sprite.frames) entries.push_back(packer.Add(*frame));
        sprite_entries.push_back(std::move(entries));
    }
    std::vector<std::unique_ptr<Canvas>> backgrounds;
    std::vector<int> background_entries;
    for (const BackgroundAsset& background : game.backgrounds) {
        auto canvas = std::make_unique<Canvas>(background.width, background.height);
        if (background.paint != nullptr) background.paint(*canvas, 0);
        background_entries.push_back(packer.Add(*canvas, background.own_page));
        backgrounds.push_back(std::move(canvas));
    }
    std::vector<RasterFont> fonts;
    for (const FontAsset& font : game.fonts) fonts.push_back(RasteriseFont(font));
    // Needs the rasterised fonts, and runs before packing so that a text that does not fit stops
    // the build early.
    CheckTextsFit(game, fonts);
    std::vector<int> font_entries;
    for (const RasterFont& font : fonts) font_entries.push_back(packer.Add(font.image));
    // Every picture has to be added before this call; the placements and pages read below are its
    // result.
    packer.Pack();

    std::vector<gamefile::PageEntryDef> entries;
    // Insists that a picture's packer number equals its place in the entry list, since records
    // store the packer number as the entry index. Sprites with two frames and one frame, then one
    // background and one font, must arrive as 0, 1, 2, 3, 4.
    auto add_entries = [&](const Canvas& picture, int number) {
        if (number != static_cast<int>(entries.size())) Fail("page entries out of order");
        entries.push_back(EntryFor(picture, packer.PlacementOf(number)));
    };
    for (size_t s = 0; s < sprites.size(); ++s) {
        for (size_t f = 0; f < sprites[s].frames.size(); ++f) add_entries(*sprites[s].frames[f], sprite_entries[s][f]);
    }
    for (size_t b = 0; b < backgrounds.size(); ++b) add_entries(*backgrounds[b], background_entries[b]);
    for (size_t f = 0; f < fonts.size(); ++f) add_entries(fonts[f].image, font_entries[f]);
    std::vector<gamefile::TexturePageDef> pages;
    for (const Canvas& page : packer.Pages()) pages.push_back({0, 0, EncodePng(page)});

    // ---- sounds ---------------------------------------------------------------------------
    std::map<int, std::vector<gamefile::AudioEntryDef>> audio_lists; // group -> AUDO entries
    std::vector<gamefile::SoundDef> sounds;
    for (const SoundAsset& sound : game.sounds) {
        // The maximum with 1 keeps group 0 valid even when the description lists no groups: with
        // an empty list, 0 passes and 1 fails.
        if (sound.group < 0 || sound.group >= static_cast<int>(std::max<size_t>(game.audio_groups.size(), 1))) {
            Fail("sound \"" + sound.name + "\" is in audio group " + std::to_string(sound.group) +
                 ", which does not exist");
        }
        if (sound.synth == nullptr) Fail("sound \"" + sound.name + "\" has no synthesis");
        const Samples samples = sound.synth();
        gamefile::SoundDef def;
        def.name = sound.name;
        def.kind = static_cast<int32_t>(sound.kind);
        def.volume = sound.volume;
        def.group = sound.group;
        if (sound.kind == SoundKind::Music) {
            def.file_type = ".ogg";
            def.file_name = sound.name + ".ogg";
            def.audo_index = -1; // streamed from its own file: no audio data
            result.side_files.push_back({def.file_name, EncodeVorbis(samples, kMusicQuality)});
        } else {
            def.file_type = ".wav";
            def.file_name = sound.name + ".wav";
            std::vector<gamefile::AudioEntryDef>& list = audio_lists[sound.group];
            // Effects are numbered within their own group, and the size is read before the append.
            // Two effects in group 0 and one in group 1 get 0, 1 and 0.
            def.audo_index = static_cast<int32_t>(list.size());
            list.push_back({EncodeWav(samples)});
        }
        sounds.push_back(def);
    }
    // The map iterates in ascending group order, so the side files come out in a fixed order.
    // Group 0 is skipped because its effects go into the game file itself, and a group without
    // effects gets no file.
    for (const auto& [group, list] : audio_lists) {
        if (group == 0) continue;
        result.side_files.push_back({"audiogroup" + std::to_string(group) + ".dat", gamefile::AudioGroupFile(list)});
    }

    // ---- the file ---------------------------------------------------------------------------
    gamefile::Writer writer;
    int32_t next_instance_id = game.settings.first_instance_id;
    std::vector<gamefile::RoomDef> rooms;
    // The rooms are laid out before the header is filled, because the header needs the last
    // instance id they used.
    for (const RoomAsset& room : game.rooms) rooms.push_back(RoomFor(game, room, &next_instance_id));

    gamefile::HeaderDef header;
    header.version = static_cast<uint8_t>(game.settings.bytecode_version);
    header.game_name = game.settings.game_name;
    header.display_name = game.settings.display_name;
    header.major = game.settings.major;
    header.width = game.settings.width;
    header.height = game.settings.height;
    header.info_flags = game.settings.info_flags;
    // The counter stands one past the last id given out. Five instances from 100001 leave it at
    // 100006, so 100005 is stored; with no instances the result is one below the first id.
    header.last_instance_id = next_instance_id - 1;
    header.last_tile_id = 0;
    for (size_t r = 0; r < game.rooms.size(); ++r) header.room_order.push_back(static_cast<int32_t>(r));
    writer.Header(header);

    gamefile::OptionsDef options;
    options.flags = game.settings.option_flags;
    options.window_colour = game.settings.window_colour;
    writer.Options(options);
    writer.Raw("LANG", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // version 1, no languages, no entries
    writer.Raw("EXTN", {0, 0, 0, 0});
    writer.Sounds(sounds);
    writer.AudioGroups(game.audio_groups);

    std::vector<gamefile::SpriteDef> sprite_defs;
    for (size_t s = 0; s < game.sprites.size(); ++s) {
        const SpriteAsset& asset = game.sprites[s];
        const SpritePictures& drawn = sprites[s];
        gamefile::SpriteDef def;
        def.name = asset.name;
        def.width = asset.width;
        def.height = asset.height;
        def.bbox_left = drawn.box_left;
        def.bbox_right = drawn.box_right;
        def.bbox_top = drawn.box_top;
        def.bbox_bottom = drawn.box_bottom;
        def.transparent = 0;
        def.smooth = 0;
        def.preload = 1;
        def.bbox_mode = static_cast<int32_t>(asset.box);
        def.precise = asset.precise ? 1 : 0;
        def.origin_x = asset.origin_x;
        def.origin_y = asset.origin_y;
        def.frames = asset.frames;
        def.entries = sprite_entries[s];
        def.masks = drawn.masks;
        sprite_defs.push_back(std::move(def));
    }
    writer.Sprites(sprite_defs);

    std::vector<gamefile::BackgroundDef> background_defs;
    for (size_t b = 0; b < game.backgrounds.size(); ++b) {
        background_defs.push_back({game.backgrounds[b].name, false, false, true, background_entries[b]});
    }
    writer.Backgrounds(background_defs);
    writer.Raw("PATH", {0, 0, 0, 0});

    std::vector<gamefile::ScriptDef> scripts;
    // Position i serves as the code entry too, which holds only while LayOutCode puts the scripts
    // before the events.
    for (size_t i = 0; i < game.scripts.size(); ++i) scripts.push_back({game.scripts[i], static_cast<int32_t>(i)});
    writer.Scripts(scripts);
    writer.GlobalCode({});
    writer.Raw("SHDR", {0, 0, 0, 0});

    std::vector<gamefile::FontDef> font_defs;
    for (size_t f = 0; f < game.fonts.size(); ++f) {
        const FontAsset& asset = game.fonts[f];
        gamefile::FontDef def;
        def.name = asset.name;
        def.face = asset.face_name;
        def.size = asset.size;
        def.bold = asset.bold;
        def.italic = asset.italic;
        def.first = static_cast<uint16_t>(asset.first);
        def.last = static_cast<uint32_t>(asset.last);
        def.entry = font_entries[f];
        def.glyphs = fonts[f].glyphs;
        font_defs.push_back(std::move(def));
    }
    writer.Fonts(font_defs);
    writer.Timelines({});

    std::vector<gamefile::ObjectDef> objects;
    for (size_t o = 0; o < game.objects.size(); ++o) {
        const ObjectAsset& asset = game.objects[o];
        gamefile::ObjectDef def;
        def.name = asset.name;
        def.sprite = Find(game.sprites, asset.sprite, "sprite", "object \"" + asset.name + "\"");
        def.visible = asset.visible;
        def.solid = asset.solid;
        def.persistent = asset.persistent;
        def.depth = asset.depth;
        const int32_t parent = Find(game.objects, asset.parent, "object", "object \"" + asset.name + "\"");
        // Only the parent is translated; an object without a sprite keeps the -1 from Find.
        def.parent = parent < 0 ? kNoParent : parent;
        def.mask = -1;
        def.shape = 0;
        def.density = def.restitution = def.linear_damping = def.angular_damping = def.friction = 0.0f;
        def.awake = false;
        def.events = code.object_events[o];
        objects.push_back(std::move(def));
    }
    writer.Objects(objects);
    writer.Rooms(rooms);
    writer.PageEntries(entries);
    // The code list is written empty: the functions are compiled, and the caller learns their
    // names from compiled_functions.
    writer.Code({});
    // Only the slot counts are passed on, with no record for any single variable.
    writer.Variables({.globals = static_cast<int32_t>(game.globals.size()),
                      .instances = static_cast<int32_t>(game.instances.size()),
                      .locals = 0,
                      .variables = {}});
    writer.Functions({});
    writer.Strings();
    writer.TexturePages(pages);
    // Indexing the map creates an empty list when no effect is in group 0, so a game without such
    // effects needs no special case.
    writer.AudioData(audio_lists[0]);
    result.game_file = writer.Build();
    return result;
}

} // namespace gamebuild
