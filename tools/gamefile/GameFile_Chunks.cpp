/*
 * Turns the definitions of a game file's parts into the bytes of their sections. Each builder
 * appends to a Blob, and a pointer goes in as a Ref (a section position, text, page entry or code
 * site) instead of a number. An indexed list is a count and zeroed slots; PointListSlot sets a
 * slot just before its record is appended, so a skipped item leaves 0 and the others keep their
 * index. The builders share the ChunkContext: BuildCode and BuildPageEntries leave section
 * positions in it, and BuildVariables and BuildFunctions add use chains.
 */
#include "gamefile/GameFile_Chunks.h"

#include <cstdio>
#include <cstdlib>

namespace gamefile {

// Returns the position of the first slot, not of the count. On an empty body a count of 3 returns
// 4 and leaves 16 bytes; a count of 0 writes just the count word.
size_t BeginList(Blob& body, size_t count) {
    body.U32(static_cast<uint32_t>(count));
    size_t first = body.Size();
    for (size_t i = 0; i < count; ++i) body.U32(0);
    return first;
}

// Takes the current end of the body as the target, so it must run right before the item's first
// word is appended. With first = 4 and index = 2 it sets the word at byte 12.
void PointListSlot(Blob& body, ChunkContext& context, size_t first, size_t index) {
    body.PointerAt(first + 4 * index, Ref::Local(context.section, static_cast<uint32_t>(body.Size())));
}

namespace {

// Event record shared by objects and timelines: {sub-event, action count, action offsets}.
void WriteEventRecord(Blob& body, ChunkContext& context, int sub, const std::vector<int32_t>& code_ids) {
    body.I32(sub);
    // Each action takes 14 words. With two code ids the slots lie at bytes 8 and 12 of the event
    // record and the actions at 16 and 72; with none the record ends after a zero count.
    size_t actions = BeginList(body, code_ids.size());
    for (size_t i = 0; i < code_ids.size(); ++i) {
        PointListSlot(body, context, actions, i);
        // The library, action and kind are the defaults of ActionDef, so the actions differ only
        // in their code id.
        ActionDef action;
        body.I32(action.library);
        body.I32(action.action);
        body.I32(action.kind);
        body.I32(0); // use relative
        body.I32(0); // is question
        body.I32(1); // use apply to
        body.I32(2); // execution type: code
        body.Pointer(context.writer.Text(""));
        body.I32(code_ids[i]);
        body.I32(1);  // argument count
        body.I32(-1); // who: self
        body.I32(0);  // relative
        body.I32(0);  // is not
        body.I32(0);
    }
}

// Layout 2 keeps all 64 bits in one value, where layout 1 spends a word on each flag.
void WriteLayer2Flags(Blob& body, const OptionsDef& options) {
    body.U64(options.flags);
}

// Layout 1: one word per option, in the reader's fixed order. Words that carry a flag say which.
struct Layout1Word {
    // Each kind needs a case in BuildOptions, whose switch has no default: a kind without one
    // would write no word and move all later options up by 4 bytes.
    enum Kind { Flag, Scale, Colour, Depth, Resolution, Refresh, Sync, Priority, LoadImage, LoadAlpha, Unused };
    Kind kind;
    // A one-bit mask for Flag rows; 0 and not read for the other kinds.
    uint32_t flag;
};
// The row order is the order in the file: 35 rows give 140 bytes, so a row added, dropped or moved
// shifts what follows. Bits without a row, such as 0x80000, are stored by layout 2 only.
const Layout1Word kLayout1[] = {
    {Layout1Word::Flag, 0x1},      {Layout1Word::Flag, 0x2},      {Layout1Word::Flag, 0x4},
    {Layout1Word::Flag, 0x8},      {Layout1Word::Flag, 0x10},     {Layout1Word::Scale, 0},
    {Layout1Word::Flag, 0x20},     {Layout1Word::Flag, 0x40},     {Layout1Word::Colour, 0},
    {Layout1Word::Flag, 0x80},     {Layout1Word::Depth, 0},       {Layout1Word::Resolution, 0},
    {Layout1Word::Refresh, 0},     {Layout1Word::Flag, 0x100},    {Layout1Word::Sync, 0},
    {Layout1Word::Flag, 0x200},    {Layout1Word::Flag, 0x400},    {Layout1Word::Flag, 0x800},
    {Layout1Word::Flag, 0x1000},   {Layout1Word::Flag, 0x2000},   {Layout1Word::Flag, 0x4000},
    {Layout1Word::Priority, 0},    {Layout1Word::Flag, 0x8000},   {Layout1Word::Flag, 0x10000},
    {Layout1Word::Unused, 0},      {Layout1Word::Unused, 0},      {Layout1Word::LoadImage, 0},
    {Layout1Word::Flag, 0x20000},  {Layout1Word::LoadAlpha, 0},   {Layout1Word::Flag, 0x40000},
    {Layout1Word::Unused, 0},      {Layout1Word::Flag, 0x100000}, {Layout1Word::Flag, 0x200000},
    {Layout1Word::Flag, 0x400000}, {Layout1Word::Flag, 0x800000},
};

// Ends the process when a definition breaks a rule of the format. It does not return, so callers
// need no error path after it.
[[noreturn]] void ChunksMisuse(const char* what) {
    std::fprintf(stderr, "gamefile::Writer: %s\n", what);
    std::abort();
}

} // namespace

// Writes a fixed head and then the fields that later versions add. In version 14 everything up to
// the debugger port fills 32 words, so the room count lands at byte 128. The tests here use
// header.version, while other builders ask the writer.
void BuildHeader(Blob& body, ChunkContext& context, const HeaderDef& header) {
    Writer& writer = context.writer;
    const int v = header.version;
    body.U8(header.debug);
    body.U8(header.version);
    body.U16(0);
    body.U32(0);
    body.Pointer(writer.Text(header.config));
    body.I32(header.last_instance_id);
    body.I32(header.last_tile_id);
    body.I32(header.game_id);
    body.U64(header.value1);
    body.U64(header.value2);
    body.Pointer(writer.Text(header.game_name));
    body.I32(header.major);
    // The loop bounds are word indexes in the section: major is word 11, so the zeros are words 12
    // to 14 here and 18 to 24 below.
    for (int i = 12; i <= 14; ++i) body.U32(0);
    if (v >= 8) {
        body.I32(header.width);
        body.I32(header.height);
        body.U32(header.info_flags);
        for (int i = 18; i <= 24; ++i) body.U32(0);
    }
    // The version tests add up in rising order. A version 12 header has the display name, value3
    // and the function mask, and goes on directly with the room count.
    if (v >= 10) body.Pointer(writer.Text(header.display_name));
    if (v >= 11) body.U64(header.value3);
    if (v >= 12) body.U64(header.function_mask);
    if (v >= 13) body.I32(header.steam_id);
    if (v >= 14) body.I32(header.debugger_port);
    body.U32(static_cast<uint32_t>(header.room_order.size()));
    for (int32_t room : header.room_order) body.I32(room);
    // Both conditions are needed: major 2 with version 13 ends after the room order. The ten zero
    // words put the speed 40 bytes after the last room.
    if (header.major >= 2 && v >= 14) {
        for (int i = 0; i < 10; ++i) body.U32(0);
        body.F32(header.game_speed);
    }
}

void BuildOptions(Blob& body, ChunkContext& context, const OptionsDef& options) {
    Writer& writer = context.writer;
    // A negative index means no load image and becomes a null reference in either layout.
    Ref load_image = options.load_image >= 0 ? Ref::PageEntry(options.load_image) : Ref::Null();
    if (options.layout == 2) {
        // The set top bit tells layout 2 apart from layout 1, whose first word is a flag of 0 or
        // 1.
        body.I32(static_cast<int32_t>(0x80000000u));
        body.I32(options.layout_version);
        WriteLayer2Flags(body, options);
        body.I32(options.scale);
        body.U32(options.window_colour);
        body.I32(options.colour_depth);
        body.I32(options.resolution);
        body.I32(options.refresh);
        body.I32(options.sync);
        body.I32(options.priority);
        body.U32(0);
        body.U32(0);
        body.Pointer(load_image);
        body.I32(options.load_alpha);
    } else {
        for (const Layout1Word& word : kLayout1) {
            switch (word.kind) {
            case Layout1Word::Flag:
                // A flag fills a whole word with 0 or 1: flags 0x6 make the first three words 0, 1
                // and 1.
                body.U32((options.flags & word.flag) ? 1 : 0);
                break;
            case Layout1Word::Scale:
                body.I32(options.scale);
                break;
            case Layout1Word::Colour:
                body.U32(options.window_colour);
                break;
            case Layout1Word::Depth:
                body.I32(options.colour_depth);
                break;
            case Layout1Word::Resolution:
                body.I32(options.resolution);
                break;
            case Layout1Word::Refresh:
                body.I32(options.refresh);
                break;
            case Layout1Word::Sync:
                body.I32(options.sync);
                break;
            case Layout1Word::Priority:
                body.I32(options.priority);
                break;
            case Layout1Word::LoadImage:
                body.Pointer(load_image);
                break;
            case Layout1Word::LoadAlpha:
                body.I32(options.load_alpha);
                break;
            case Layout1Word::Unused:
                body.U32(0);
                break;
            }
        }
    }
    // Both layouts end with the constants, stored in place as pairs of text references, 8 bytes
    // each, without a slot list.
    body.U32(static_cast<uint32_t>(options.constants.size()));
    for (const auto& [name, value] : options.constants) {
        body.Pointer(writer.Text(name));
        body.Pointer(writer.Text(value));
    }
}

// No record count is written, so the record size has to stay fixed: 20 bytes in the new format, 12
// in the old. A record holds the number of uses and the first use, and the full list goes to
// context.chains.
void BuildVariables(Blob& body, ChunkContext& context, const VariablesDef& variables) {
    Writer& writer = context.writer;
    const bool new_format = writer.NewFormat();
    if (new_format) {
        body.I32(variables.globals);
        body.I32(variables.instances);
        body.I32(variables.locals);
    }
    for (const VariableDef& variable : variables.variables) {
        body.Pointer(writer.Text(variable.name));
        if (new_format) {
            body.I32(variable.scope);
            body.I32(variable.id);
        }
        body.U32(static_cast<uint32_t>(variable.uses.size()));
        // Keeps uses[0] from being read on an empty list; the 0 word preserves the record size.
        if (variable.uses.empty()) {
            body.U32(0);
        } else {
            body.Pointer(Ref::CodeSite(variable.uses[0].entry, variable.uses[0].byte));
        }
        // Added even when there are no uses. The flag is true for variables and false for
        // functions.
        context.chains.emplace_back(true, variable.uses);
    }
}

void BuildFunctions(Blob& body, ChunkContext& context, const FunctionsDef& functions) {
    Writer& writer = context.writer;
    // The new format needs this count because the local tables follow the records, and nothing
    // else marks where the records end.
    if (writer.NewFormat()) body.U32(static_cast<uint32_t>(functions.functions.size()));
    for (const FunctionDef& function : functions.functions) {
        body.Pointer(writer.Text(function.name));
        body.U32(static_cast<uint32_t>(function.uses.size()));
        if (function.uses.empty()) {
            body.U32(0);
        } else {
            body.Pointer(Ref::CodeSite(function.uses[0].entry, function.uses[0].byte));
        }
        context.chains.emplace_back(false, function.uses);
    }
    if (writer.NewFormat()) body.Raw(functions.local_tables);
}

void BuildCode(Blob& body, ChunkContext& context, const std::vector<CodeDef>& entries) {
    Writer& writer = context.writer;
    size_t slots = BeginList(body, entries.size());
    // Holds the section position of each entry's bytecode, not of its record. Absent entries keep
    // 0 here and in their slot, so the other entries keep their index.
    context.bytecode_locals.assign(entries.size(), 0);
    for (const CodeDef& entry : entries) {
        // Absent entries are checked too. Whole words keep every block, and the records that
        // follow, on 4-byte boundaries.
        if (entry.bytecode.size() % 4 != 0) ChunksMisuse("bytecode must be whole 32-bit words");
    }
    if (!writer.NewFormat()) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].present) continue;
            PointListSlot(body, context, slots, i);
            body.Pointer(writer.Text(entries[i].name));
            body.U32(static_cast<uint32_t>(entries[i].bytecode.size()));
            // Taken after the name and length words. For entries of 8 and 12 bytes the records
            // start at 12 and 28, and the bytecode at 20 and 36.
            context.bytecode_locals[i] = static_cast<uint32_t>(body.Size());
            body.Raw(entries[i].bytecode);
        }
        return;
    }
    // New format: the bytecode blocks come first and each record points back at its block.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].present) continue;
        // Blocks lie back to back: for entries of 8 and 12 bytes they start at 12 and 20, and the
        // records follow at 32 and 52. The slots wait for the second loop because they point at
        // records, not blocks.
        context.bytecode_locals[i] = static_cast<uint32_t>(body.Size());
        body.Raw(entries[i].bytecode);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].present) continue;
        PointListSlot(body, context, slots, i);
        body.Pointer(writer.Text(entries[i].name));
        body.U32(static_cast<uint32_t>(entries[i].bytecode.size()));
        body.U16(entries[i].locals);
        body.U16(entries[i].arguments);
        // body.Size() is the position of the word that the next line appends, so these two calls
        // must stay together and in this order.
        body.RelativeAt(body.Size(), Ref::Local(context.section, context.bytecode_locals[i]));
        body.U32(0);
        body.U32(entries[i].start_offset); // offset inside its block: every entry owns its block
    }
}

// A record is a fixed head, a physics part from version 6 on, and three nested levels of lists:
// event types, the events of a type, and the actions of an event.
void BuildObjects(Blob& body, ChunkContext& context, const std::vector<ObjectDef>& objects) {
    Writer& writer = context.writer;
    const int v = writer.Version();
    size_t slots = BeginList(body, objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const ObjectDef& object = objects[i];
        if (!object.present) continue;
        PointListSlot(body, context, slots, i);
        body.Pointer(writer.Text(object.name));
        body.I32(object.sprite);
        body.I32(object.visible);
        body.I32(object.solid);
        body.I32(object.depth);
        body.I32(object.persistent);
        body.I32(object.parent);
        body.I32(object.mask);
        if (v >= 6) {
            body.I32(object.physics);
            body.I32(object.sensor);
            body.I32(object.shape);
            body.F32(object.density);
            body.F32(object.restitution);
            body.I32(object.group);
            body.F32(object.linear_damping);
            body.F32(object.angular_damping);
            // The count comes before the version 9 fields and the points after them. The points
            // start at byte 80 of the record from version 9 on, at byte 68 in versions 6 to 8, and
            // are left out below version 6.
            body.I32(static_cast<int32_t>(object.points.size()));
            if (v >= 9) {
                body.F32(object.friction);
                body.I32(object.awake);
                body.I32(object.kinematic);
            }
            for (const auto& [x, y] : object.points) {
                body.F32(x);
                body.F32(y);
            }
        }
        // Event part: one event list per type, each a list of event records.
        int types = object.event_types;
        for (const EventDef& event : object.events) {
            // Types run from 0 to types - 1. Without this check a higher one would match no pass
            // of the loop below and its code would be missing from the file.
            if (event.type >= types) ChunksMisuse("event type beyond the object's event type count");
        }
        size_t lists = BeginList(body, static_cast<size_t>(types));
        // A type without events still gets a list, with count 0. With 3 types and one
        // single-action event of type 1, the type lists start 16, 20 and 96 bytes into the event
        // part.
        for (int type = 0; type < types; ++type) {
            PointListSlot(body, context, lists, static_cast<size_t>(type));
            // Points into object.events, which stays unchanged here, and keeps its order within
            // the type.
            std::vector<const EventDef*> of_type;
            for (const EventDef& event : object.events) {
                if (event.type == type) of_type.push_back(&event);
            }
            size_t records = BeginList(body, of_type.size());
            for (size_t e = 0; e < of_type.size(); ++e) {
                PointListSlot(body, context, records, e);
                WriteEventRecord(body, context, of_type[e]->sub, of_type[e]->code_ids);
            }
        }
    }
}

namespace {

// A missing name gives a null pointer, while an empty name still gets a text reference.
Ref NameRef(Writer& writer, const std::optional<std::string>& name) {
    return name ? writer.Text(*name) : Ref::Null();
}

// The tile and sprite lists of an assets layer, written after its record; the record's two
// words at `words` point at them (0 for an empty list).
void BuildAssetLists(Blob& body, ChunkContext& context, const LayerDef& layer, size_t words) {
    // Reads the end of the body at the moment of the call, so it has to run before BeginList
    // appends the count.
    auto here = [&] { return Ref::Local(context.section, static_cast<uint32_t>(body.Size())); };
    if (!layer.tiles.empty()) {
        body.PointerAt(words, here());
        size_t list = BeginList(body, layer.tiles.size());
        for (size_t t = 0; t < layer.tiles.size(); ++t) {
            PointListSlot(body, context, list, t);
            const LayerTileDef& tile = layer.tiles[t];
            // A tile takes 12 words. In a list of two starting at L, the tiles lie at L + 12 and L
            // + 60, and a sprite list would start at L + 108.
            for (int32_t word :
                 {tile.x, tile.y, tile.sprite, tile.left, tile.top, tile.width, tile.height, tile.depth, tile.id}) {
                body.I32(word);
            }
            body.F32(tile.scale_x);
            body.F32(tile.scale_y);
            body.U32(tile.colour);
        }
    }
    if (!layer.sprites.empty()) {
        body.PointerAt(words + 4, here());
        size_t list = BeginList(body, layer.sprites.size());
        for (size_t n = 0; n < layer.sprites.size(); ++n) {
            PointListSlot(body, context, list, n);
            const LayerSpriteDef& sprite = layer.sprites[n];
            body.Pointer(NameRef(context.writer, sprite.name));
            body.I32(sprite.sprite);
            body.I32(sprite.x);
            body.I32(sprite.y);
            body.F32(sprite.scale_x);
            body.F32(sprite.scale_y);
            body.U32(sprite.colour);
            body.F32(sprite.image_speed);
            body.I32(sprite.speed_type);
            body.F32(sprite.image_index);
            body.F32(sprite.angle);
        }
    }
}

} // namespace

// Each layer begins with the same nine words, and its type decides what follows. A type without a
// case ends after those nine.
void BuildRoomLayers(Blob& body, ChunkContext& context, const std::vector<LayerDef>& layers) {
    size_t list = BeginList(body, layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const LayerDef& layer = layers[i];
        PointListSlot(body, context, list, i);
        body.Pointer(NameRef(context.writer, layer.name));
        body.I32(layer.id);
        body.I32(layer.type);
        body.I32(layer.depth);
        body.F32(layer.x);
        body.F32(layer.y);
        body.F32(layer.hspeed);
        body.F32(layer.vspeed);
        body.U32(layer.visible ? 1 : 0);
        switch (layer.type) {
        case kLayerBackground: {
            const LayerBackgroundDef& b = layer.background;
            for (bool flag : {b.visible, b.foreground}) body.U32(flag ? 1 : 0);
            body.I32(b.sprite);
            for (bool flag : {b.htiled, b.vtiled, b.stretch}) body.U32(flag ? 1 : 0);
            body.U32(b.colour);
            body.F32(b.image_index);
            body.F32(b.image_speed);
            body.I32(b.speed_type);
            break;
        }
        case kLayerInstances:
            // The ids stand in place after their count, as plain numbers and not as pointers to
            // records.
            body.U32(static_cast<uint32_t>(layer.instances.size()));
            for (int32_t id : layer.instances) body.I32(id);
            break;
        case kLayerAssets: {
            // Remembers the two pointer words, because the lists they point at can only be placed
            // after them.
            const size_t words = body.Size();
            body.U32(0);
            body.U32(0);
            BuildAssetLists(body, context, layer, words);
            break;
        }
        case kLayerTilemap:
            // The cells have no count of their own, only width and height, so a 4 by 3 map needs
            // exactly 12 cells.
            body.I32(layer.tileset);
            body.I32(layer.width);
            body.I32(layer.height);
            for (uint32_t cell : layer.cells) body.U32(cell);
            break;
        default:
            break;
        }
    }
}

// A room is a fixed head with pointers to the lists behind it. Unlike the lists of an assets
// layer, an empty list is still written as a count of 0 and pointed at.
void BuildRooms(Blob& body, ChunkContext& context, const std::vector<RoomDef>& rooms) {
    Writer& writer = context.writer;
    size_t slots = BeginList(body, rooms.size());
    for (size_t i = 0; i < rooms.size(); ++i) {
        const RoomDef& room = rooms[i];
        if (!room.present) continue;
        PointListSlot(body, context, slots, i);
        size_t record = body.Size();
        body.Pointer(writer.Text(room.name));
        body.Pointer(writer.Text(room.caption));
        body.I32(room.width);
        body.I32(room.height);
        body.I32(room.speed);
        body.I32(room.persistent);
        body.U32(room.colour);
        body.I32(room.show_colour);
        body.I32(room.creation_code);
        body.U16(room.flags);
        // Shares a word with the flags. This is the room's own version, and it decides whether the
        // room has layers.
        body.U16(static_cast<uint16_t>(room.version));
        // This is byte 40 of the record, so the pointers to backgrounds, views, instances and
        // tiles lie at 40, 44, 48 and 52.
        size_t list_words = body.Size();
        for (int w = 0; w < 4; ++w) body.U32(0); // background, view, instance, tile lists
        body.I32(room.physics);
        for (int32_t word : room.unused) body.I32(word);
        body.F32(room.gravity_x);
        body.F32(room.gravity_y);
        body.F32(room.pixels_to_metres);
        // Below version 2 no word is reserved and this is where the background list's count goes.
        // The test before BuildRoomLayers must match the one here, or the layer pointer would land
        // on that count.
        size_t layer_word = body.Size();
        if (room.version >= 2) body.U32(0);
        (void)record;

        auto here = [&] { return Ref::Local(context.section, static_cast<uint32_t>(body.Size())); };
        body.PointerAt(list_words + 0, here());
        size_t list = BeginList(body, room.backgrounds.size());
        for (size_t b = 0; b < room.backgrounds.size(); ++b) {
            PointListSlot(body, context, list, b);
            const RoomBackgroundDef& bg = room.backgrounds[b];
            for (int32_t word : {bg.visible, bg.foreground, bg.index, bg.x, bg.y, bg.tile_x, bg.tile_y, bg.speed_x,
                                 bg.speed_y, bg.stretch}) {
                body.I32(word);
            }
        }
        body.PointerAt(list_words + 4, here());
        // The variable is reused for each list, so the slots of the previous one must all be set
        // by now.
        list = BeginList(body, room.views.size());
        for (size_t n = 0; n < room.views.size(); ++n) {
            PointListSlot(body, context, list, n);
            const RoomViewDef& view = room.views[n];
            for (int32_t word :
                 {view.visible, view.x, view.y, view.width, view.height, view.port_x, view.port_y, view.port_width,
                  view.port_height, view.border_x, view.border_y, view.speed_x, view.speed_y, view.follow}) {
                body.I32(word);
            }
        }
        body.PointerAt(list_words + 8, here());
        list = BeginList(body, room.instances.size());
        for (size_t n = 0; n < room.instances.size(); ++n) {
            PointListSlot(body, context, list, n);
            const RoomInstanceDef& inst = room.instances[n];
            body.I32(inst.x);
            body.I32(inst.y);
            body.I32(inst.object);
            body.I32(inst.id);
            body.I32(inst.creation_code);
            body.F32(inst.scale_x);
            body.F32(inst.scale_y);
            body.U32(inst.colour);
            body.F32(inst.angle);
            body.I32(inst.pre_create_code);
        }
        body.PointerAt(list_words + 12, here());
        list = BeginList(body, room.tiles.size());
        for (size_t n = 0; n < room.tiles.size(); ++n) {
            PointListSlot(body, context, list, n);
            const RoomTileDef& tile = room.tiles[n];
            for (int32_t word :
                 {tile.x, tile.y, tile.background, tile.left, tile.top, tile.width, tile.height, tile.depth, tile.id}) {
                body.I32(word);
            }
            body.F32(tile.scale_x);
            body.F32(tile.scale_y);
            body.U32(tile.colour);
        }
        if (room.version >= 2) {
            body.PointerAt(layer_word, here());
            BuildRoomLayers(body, context, room.layers);
        }
    }
}

// Writes the page records first and the image data behind them; data_words keeps the word of each
// record to set later. With two records of 8 bytes the records end at 28 and the first image
// starts at 32.
void BuildTexturePages(Blob& body, ChunkContext& context, const std::vector<TexturePageDef>& pages) {
    const bool version2 = context.writer.Version2Mode();
    size_t slots = BeginList(body, pages.size());
    std::vector<size_t> data_words(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        PointListSlot(body, context, slots, i);
        body.U32(pages[i].flags);
        if (version2) body.I32(pages[i].extra);
        data_words[i] = body.Size();
        body.U32(0);
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        // Images start at multiples of 16 within the section: after 100 bytes at 32, the next one
        // starts at 144.
        body.Align(16);
        body.PointerAt(data_words[i], Ref::Local(context.section, static_cast<uint32_t>(body.Size())));
        body.Raw(pages[i].png);
    }
    // An image can end at any byte, so this brings the section back to whole words.
    body.Align(4);
}

void BuildPageEntries(Blob& body, ChunkContext& context, const std::vector<PageEntryDef>& entries) {
    size_t slots = BeginList(body, entries.size());
    context.page_locals.assign(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        PointListSlot(body, context, slots, i);
        // Keeps the record's section position under the entry's index, the same number that
        // Ref::PageEntry takes in the other builders.
        context.page_locals[i] = static_cast<uint32_t>(body.Size());
        const PageEntryDef& e = entries[i];
        // Eleven 16-bit fields make 22 bytes and the padding below rounds them to 24, so three
        // entries start at 16, 40 and 64. Negative values keep their bits: -1 is stored as 0xFFFF.
        for (int16_t field : {e.x, e.y, e.width, e.height, e.target_x, e.target_y, e.target_width, e.target_height,
                              e.full_width, e.full_height, e.page}) {
            body.U16(static_cast<uint16_t>(field));
        }
        body.Align(4);
    }
}

void BuildSprites(Blob& body, ChunkContext& context, const std::vector<SpriteDef>& sprites) {
    Writer& writer = context.writer;
    size_t slots = BeginList(body, sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        PointListSlot(body, context, slots, i);
        std::vector<Ref> frames;
        // A negative entry stays in the list as a null frame, so the frames after it keep their
        // numbers.
        for (int entry : sprites[i].entries) frames.push_back(entry < 0 ? Ref::Null() : Ref::PageEntry(entry));
        EncodeSpriteRecord(body, sprites[i], writer.Text(sprites[i].name), frames, writer.Version2Mode());
    }
}

void BuildEmbeddedImages(Blob& body, ChunkContext& context, const std::vector<EmbeddedImageDef>& images,
                         uint32_t version) {
    // There is no slot list: the records follow the count in place, so image i starts at byte 8 +
    // 8 * i.
    body.U32(version);
    body.U32(static_cast<uint32_t>(images.size()));
    for (const EmbeddedImageDef& image : images) {
        body.Pointer(context.writer.Text(image.name));
        body.Pointer(image.entry < 0 ? Ref::Null() : Ref::PageEntry(image.entry));
    }
}

void BuildTimelines(Blob& body, ChunkContext& context, const std::vector<TimelineDef>& timelines) {
    Writer& writer = context.writer;
    size_t slots = BeginList(body, timelines.size());
    for (size_t i = 0; i < timelines.size(); ++i) {
        const TimelineDef& timeline = timelines[i];
        PointListSlot(body, context, slots, i);
        body.Pointer(writer.Text(timeline.name));
        body.U32(static_cast<uint32_t>(timeline.moments.size()));
        size_t moments = body.Size();
        // Reserves the whole table before any event record, since those vary in length and the
        // pairs must lie side by side.
        for (const MomentDef& moment : timeline.moments) {
            body.I32(moment.time);
            body.U32(0);
        }
        for (size_t m = 0; m < timeline.moments.size(); ++m) {
            // A pair is a time and a pointer, 8 bytes in all, so the pointer of moment 1 is at
            // moments + 12.
            body.PointerAt(moments + 8 * m + 4, Ref::Local(context.section, static_cast<uint32_t>(body.Size())));
            WriteEventRecord(body, context, timeline.moments[m].sub, timeline.moments[m].code_ids);
        }
    }
}

void BuildScripts(Blob& body, ChunkContext& context, const std::vector<ScriptDef>& scripts) {
    Writer& writer = context.writer;
    size_t slots = BeginList(body, scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i) {
        // An absent script keeps a 0 slot. If scripts 0 and 2 of three are present, the slots
        // point at 16, nowhere and 24.
        if (!scripts[i].present) continue;
        PointListSlot(body, context, slots, i);
        body.Pointer(writer.Text(scripts[i].name));
        body.I32(scripts[i].code_id);
    }
}

void BuildPaths(Blob& body, ChunkContext& context, const std::vector<PathDef>& paths) {
    Writer& writer = context.writer;
    size_t slots = BeginList(body, paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const PathDef& path = paths[i];
        if (!path.present) continue;
        PointListSlot(body, context, slots, i);
        body.Pointer(writer.Text(path.name));
        body.U32(path.kind);
        body.U32(path.closed);
        body.U32(path.precision);
        // The points follow in place as three floats each, so a path of 2 points takes 20 + 24 =
        // 44 bytes.
        body.U32(static_cast<uint32_t>(path.points.size()));
        for (const std::array<float, 3>& point : path.points)
            for (float v : point) body.F32(v);
    }
}

void BuildShaders(Blob& body, ChunkContext& context, const std::vector<ShaderDef>& shaders) {
    Writer& writer = context.writer;
    // An empty text becomes a 0 word here, not a reference to an empty string. The word is still
    // written, so the texts after it keep their places.
    auto text = [&](const std::string& value) {
        if (value.empty())
            body.U32(0);
        else
            body.Pointer(writer.Text(value));
    };
    size_t slots = BeginList(body, shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i) {
        const ShaderDef& shader = shaders[i];
        if (!shader.present) continue;
        PointListSlot(body, context, slots, i);
        body.Pointer(writer.Text(shader.name));
        // The top bit announces the extended part after the attributes. It shares the word with
        // the kind, so the kind must stay below 0x80000000.
        body.U32(static_cast<uint32_t>(shader.kind) | (shader.extended ? 0x80000000u : 0u));
        for (const std::string& source : shader.sources) text(source);
        body.U32(static_cast<uint32_t>(shader.attributes.size()));
        for (const std::string& attribute : shader.attributes) body.Pointer(writer.Text(attribute));
        if (!shader.extended) continue;
        // Version 0 ends with this word. Version 1 adds four pairs of pointer and length and then
        // the data; from version 2 on, four zero words stand between the pairs and the data.
        body.U32(shader.blob_version);
        size_t blob_words[4] = {};
        if (shader.blob_version >= 1) {
            for (size_t b = 0; b < 4; ++b) {
                blob_words[b] = body.Size();
                body.U32(0);
                // The length leaves out the padding: a 10-byte blob records 10 and takes up 12.
                body.U32(static_cast<uint32_t>(shader.blobs[b].size()));
            }
        }
        if (shader.blob_version >= 2)
            for (int w = 0; w < 4; ++w) body.U32(0);
        if (shader.blob_version >= 1) {
            for (size_t b = 0; b < 4; ++b) {
                // An empty blob keeps pointer 0 and length 0, and takes no space in the data.
                if (shader.blobs[b].empty()) continue;
                body.PointerAt(blob_words[b], Ref::Local(context.section, static_cast<uint32_t>(body.Size())));
                body.Raw(shader.blobs[b]);
                body.Align(4);
            }
        }
    }
}

void BuildLanguages(Blob& body, ChunkContext& context, const LanguagesDef& languages) {
    Writer& writer = context.writer;
    body.U32(languages.version);
    body.U32(static_cast<uint32_t>(languages.languages.size()));
    // The entry count stands once for all languages, so their rows must be equally long: with 3
    // entries, a row is 2 + 3 words, or 20 bytes.
    body.U32(static_cast<uint32_t>(languages.entries.size()));
    for (const std::string& entry : languages.entries) body.Pointer(writer.Text(entry));
    for (const LanguageDef& language : languages.languages) {
        body.Pointer(writer.Text(language.name));
        body.Pointer(writer.Text(language.region));
        for (size_t e = 0; e < languages.entries.size(); ++e) {
            // Missing texts are filled with 0 words to keep the row's length; texts beyond the
            // last entry are not written.
            if (e < language.texts.size())
                body.Pointer(writer.Text(language.texts[e]));
            else
                body.U32(0);
        }
    }
}

// The slots point at each string's length word, while text_locals receives the position of its
// first character, 4 bytes later. For the strings ab and c the records start at 12 and 20, and the
// texts at 16 and 24.
void BuildStrings(Blob& body, int section, const std::vector<std::string>& strings,
                  std::vector<uint32_t>& text_locals) {
    body.U32(static_cast<uint32_t>(strings.size()));
    size_t slots = body.Size();
    for (size_t i = 0; i < strings.size(); ++i) body.U32(0);
    text_locals.assign(strings.size(), 0);
    std::vector<uint32_t> record_locals(strings.size());
    for (size_t i = 0; i < strings.size(); ++i) {
        body.Align(4);
        record_locals[i] = static_cast<uint32_t>(body.Size());
        // The length leaves out the closing zero byte. Since it comes from size(), zero bytes
        // inside a string are counted and kept.
        body.U32(static_cast<uint32_t>(strings[i].size()));
        text_locals[i] = static_cast<uint32_t>(body.Size());
        body.Raw(strings[i].data(), strings[i].size());
        body.U8(0);
    }
    body.Align(4);
    for (size_t i = 0; i < strings.size(); ++i) body.PointerAt(slots + 4 * i, Ref::Local(section, record_locals[i]));
}

} // namespace gamefile
