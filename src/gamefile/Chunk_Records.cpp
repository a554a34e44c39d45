/*
 * Turns the offset tables of the object, room and timeline chunks into vectors of records. A chunk
 * reader opens the chunk body, reads the table of record offsets and fills one slot per offset, so
 * an index in the file stays the index in the vector. Field reads through Words go unchecked,
 * which is why a record's extent is tested before its words are used. Objects and timelines share
 * one event reader. A failure travels up as text that gains the record's kind and index on the
 * way, and it ends the whole chunk.
 */
#include "gamefile/Chunk_Records.h"

#include "gamefile/Chunk_Readers.h"
#include "gamefile/Game_Data.h"

#include <string>

namespace {

// Highest sub-event number a record may carry: collision events are numbered by object index,
// and object indices stop below 100000.
constexpr int32_t kMaxSubEvent = 99999;
// Event types an object can hold; lists for further types are not read.
constexpr uint32_t kEventTypes = 15;

// Reads the words of one record that is known to lie inside its chunk.
struct Words {
    const ByteReader& image;
    uint64_t base;

    // The result of the read is dropped, so the caller must first have proved with Contains that
    // the word lies in range.
    uint32_t U(uint32_t word) const {
        uint32_t value = 0;
        image.U32(base + 4ull * word, &value);
        return value;
    }
    int32_t I(uint32_t word) const { return static_cast<int32_t>(U(word)); }
    float F(uint32_t word) const {
        float value = 0;
        image.F32(base + 4ull * word, &value);
        return value;
    }
};

// The list a record names (0: none), refused with `what` before the damaged-list text.
bool ReadList(const ByteReader& body, uint32_t at, const std::string& what, std::vector<uint32_t>* offsets,
              std::string* error) {
    if (body.OptionalList(at, offsets, error)) return true;
    *error = what + ": " + *error;
    return false;
}

// Event record {sub-event, action count, action offsets}; the handler takes the code id (word 8)
// of its first 14-word action.
bool ReadEvent(const ByteReader& image, uint32_t at, EventRecord* event, std::string* error) {
    std::vector<uint32_t> actions;
    if (!image.Contains(at, 8)) {
        *error = "event record outside the chunk";
        return false;
    }
    if (!ReadList(image, at + 4, "action list", &actions, error)) return false;
    event->record = at;
    image.I32(at, &event->sub);
    if (event->sub < 0 || event->sub > kMaxSubEvent) {
        *error = "sub-event " + std::to_string(event->sub) + " out of range";
        return false;
    }
    event->action_count = static_cast<uint32_t>(actions.size());
    // Each action must fit with its full 56 bytes although only the first one's code id is kept,
    // so a bad later action still refuses the event.
    for (uint32_t action : actions) {
        if (!image.Contains(action, 14 * 4)) {
            *error = "action outside the chunk";
            return false;
        }
    }
    event->code_id = -1;
    if (!actions.empty()) image.I32(actions[0] + 32ull, &event->code_id);
    return true;
}

bool ReadObject(const ByteReader& image, uint32_t at, int version, ObjectRecord* object, std::string* error) {
    // That is 80 bytes from version 9, 68 from version 6 and 32 before. The points and event lists
    // come after this fixed part and are checked on their own.
    const uint32_t fixed_words = version >= 9 ? 20 : version >= 6 ? 17 : 8;
    if (!image.Contains(at, 4ull * fixed_words)) {
        *error = "record outside the chunk";
        return false;
    }
    Words w{image, at};
    object->present = true;
    object->record = at;
    if (!image.Text(w.U(0), &object->name)) {
        *error = "name outside the image";
        return false;
    }
    uint32_t sprite = w.U(1);
    // Bit 31 counts as a marker only while bits 28 to 30 are clear: 0x80000005 becomes sprite 5
    // with the marker set, whereas 0xFFFFFFFF is left whole and stays -1.
    if ((sprite & 0x70000000u) == 0 && (sprite & 0x80000000u) != 0) {
        object->sprite_marker = true;
        sprite &= 0x7FFFFFFFu;
    }
    object->sprite = static_cast<int32_t>(sprite);
    object->visible = w.U(2) != 0;
    object->solid = w.U(3) != 0;
    object->depth = w.I(4);
    object->persistent = w.U(5) != 0;
    object->parent = w.I(6);
    object->mask = w.I(7);
    uint32_t next = 8;
    if (version >= 6) {
        object->physics = w.U(8) != 0;
        object->sensor = w.U(9) != 0;
        object->shape = w.I(10);
        object->density = w.F(11);
        object->restitution = w.F(12);
        object->group = w.I(13);
        object->linear_damping = w.F(14);
        object->angular_damping = w.F(15);
        uint32_t points = w.U(16);
        next = 17;
        if (version >= 9) {
            object->friction = w.F(17);
            object->awake = w.U(18) != 0;
            object->kinematic = w.U(19) != 0;
            next = 20;
        }
        // A point is two floats, 8 bytes. The 64-bit product matters: in 32 bits a count of
        // 0x20000000 would wrap to 0 and pass. The check also has to precede the resize, which
        // allocates by this count.
        if (!image.Contains(at + 4ull * next, 8ull * points)) {
            *error = "point count " + std::to_string(points) + " runs past the chunk";
            return false;
        }
        object->points.resize(2ull * points);
        for (uint32_t i = 0; i < 2 * points; ++i) object->points[i] = w.F(next + i);
        next += 2 * points;
    }
    std::vector<uint32_t> lists;
    // The lists follow the points directly, so their place depends on the count: a version 9
    // record with 3 points has next = 20 + 6 = 26, which puts them at byte 104 of the record.
    if (!ReadList(image, static_cast<uint32_t>(at + 4ull * next), "event lists", &lists, error)) return false;
    // The position in the outer list is the event type. Events of different types share one
    // vector, ordered by type and then as in the file.
    for (uint32_t type = 0; type < lists.size() && type < kEventTypes; ++type) {
        std::vector<uint32_t> records;
        if (!ReadList(image, lists[type], "event list " + std::to_string(type), &records, error)) return false;
        for (uint32_t record : records) {
            EventRecord event;
            event.type = static_cast<int32_t>(type);
            if (!ReadEvent(image, record, &event, error)) return false;
            object->events.push_back(event);
        }
    }
    return true;
}

bool ReadRoomLists(const ByteReader& image, Words w, RoomRecord* room, std::string* error) {
    // One vector serves all four lists in turn. This relies on ReadList replacing its contents,
    // also for an absent list; leftover background offsets would otherwise be read as views.
    std::vector<uint32_t> entries;
    if (!ReadList(image, w.U(10), "background list", &entries, error)) return false;
    for (uint32_t at : entries) {
        // The comma operator stores the message first and then makes false the returned value.
        if (!image.Contains(at, 40)) return *error = "background outside the chunk", false;
        Words b{image, at};
        room->backgrounds.push_back({b.I(0), b.I(1), b.I(2), b.I(3), b.I(4), b.I(5), b.I(6), b.I(7), b.I(8), b.I(9)});
    }
    if (!ReadList(image, w.U(11), "view list", &entries, error)) return false;
    for (uint32_t at : entries) {
        if (!image.Contains(at, 56)) return *error = "view outside the chunk", false;
        Words v{image, at};
        room->views.push_back({v.I(0), v.I(1), v.I(2), v.I(3), v.I(4), v.I(5), v.I(6), v.I(7), v.I(8), v.I(9), v.I(10),
                               v.I(11), v.I(12), v.I(13)});
    }
    if (!ReadList(image, w.U(12), "instance list", &entries, error)) return false;
    for (uint32_t at : entries) {
        if (!image.Contains(at, 40)) return *error = "instance definition outside the chunk", false;
        Words d{image, at};
        // The initialisers are positional: the definition's own offset, then its ten words in file
        // order. Reordering the fields of RoomInstanceRecord would silently change what each word
        // means.
        room->instances.push_back({at, d.I(0), d.I(1), d.I(2), d.I(3), d.I(4), d.F(5), d.F(6), d.U(7), d.F(8), d.I(9)});
    }
    if (!ReadList(image, w.U(13), "tile list", &entries, error)) return false;
    for (uint32_t at : entries) {
        if (!image.Contains(at, 48)) return *error = "tile definition outside the chunk", false;
        Words t{image, at};
        room->tiles.push_back(
            {at, t.I(0), t.I(1), t.I(2), t.I(3), t.I(4), t.I(5), t.I(6), t.I(7), t.I(8), t.F(9), t.F(10), t.U(11)});
    }
    return true;
}

bool ReadRoom(const ByteReader& image, uint32_t at, int header_version, RoomRecord* room, std::string* error) {
    if (!image.Contains(at, 88)) return *error = "record outside the chunk", false;
    Words w{image, at};
    room->present = true;
    room->record = at;
    if (!image.Text(w.U(0), &room->name) || !image.Text(w.U(1), &room->caption)) {
        return *error = "name or caption outside the image", false;
    }
    room->width = w.I(2);
    room->height = w.I(3);
    room->speed = w.I(4);
    room->persistent = w.U(5) != 0;
    room->colour = w.U(6);
    room->show_colour = w.U(7) != 0;
    room->creation_code = w.I(8);
    // Word 9 holds two 16-bit values, the flags at byte 36 and the room's own version at byte 38.
    image.U16(at + 36ull, &room->flags);
    image.I16(at + 38ull, &room->version);
    // Two versions are at work: the header's decides whether the physics words are read, the
    // room's own whether a layer word exists. Word 21 ends at byte 88, so the check above already
    // covers it.
    if (header_version >= 6) {
        room->physics = w.U(14) != 0;
        room->gravity_x = w.F(19);
        room->gravity_y = w.F(20);
        room->pixels_to_metres = w.F(21);
    }
    // The layer word lies just past the 88 bytes checked so far, hence the second check for 92. Of
    // the layer list itself only the first four bytes are checked here.
    if (room->version >= 2) {
        if (!image.Contains(at, 92)) return *error = "record outside the chunk", false;
        room->layers = w.U(22);
        if (room->layers != 0 && !image.Contains(room->layers, 4))
            return *error = "layer list outside the chunk", false;
    }
    return ReadRoomLists(image, w, room, error);
}

std::string Which(const char* kind, size_t index) {
    return std::string(kind) + " " + std::to_string(index) + ": ";
}

} // namespace

bool Object_ReadChunk(const ChunkInput& input, std::vector<ObjectRecord>* objects, std::string* error) {
    GameImage image;
    std::vector<uint32_t> records;
    if (!Chunk_Body(input, &image, error) || !image.List(&records, error)) return false;
    // A slot whose record offset is 0 keeps this default, with present false, and is no error.
    objects->assign(records.size(), ObjectRecord());
    const int version = input.header_version;
    for (size_t i = 0; i < records.size(); ++i) {
        std::string what;
        // A failed record may be half filled with present already set, so the vector must not be
        // used after a false return.
        if (records[i] != 0 && !ReadObject(image, records[i], version, &(*objects)[i], &what)) {
            return Chunk_Refuse(error, Which("object", i) + what);
        }
    }
    return true;
}

bool Room_ReadChunk(const ChunkInput& input, std::vector<RoomRecord>* rooms, std::string* error) {
    GameImage image;
    std::vector<uint32_t> records;
    if (!Chunk_Body(input, &image, error) || !image.List(&records, error)) return false;
    rooms->assign(records.size(), RoomRecord());
    const int version = input.header_version;
    for (size_t i = 0; i < records.size(); ++i) {
        std::string what;
        if (records[i] != 0 && !ReadRoom(image, records[i], version, &(*rooms)[i], &what)) {
            return Chunk_Refuse(error, Which("room", i) + what);
        }
    }
    return true;
}

bool TimeLine_ReadChunk(const ChunkInput& input, std::vector<TimelineRecord>* timelines, std::string* error) {
    GameImage image;
    std::vector<uint32_t> records;
    if (!Chunk_Body(input, &image, error) || !image.List(&records, error)) return false;
    timelines->assign(records.size(), TimelineRecord());
    for (size_t i = 0; i < records.size(); ++i) {
        uint32_t at = records[i];
        if (at == 0) continue;
        TimelineRecord& timeline = (*timelines)[i];
        uint32_t name, count;
        std::string what;
        if (!image.U32(at, &name) || !image.Text(name, &timeline.name)) {
            return Chunk_Refuse(error, Which("timeline", i) + "record outside the chunk");
        }
        // The moments {time, event record offset} follow their count.
        if (!image.Count(at + 4ull, 8, &count, &what)) return Chunk_Refuse(error, Which("timeline", i) + what);
        timeline.present = true;
        // Sized only after Count has accepted the number at 8 bytes per moment.
        timeline.moments.resize(count);
        for (uint32_t m = 0; m < count; ++m) {
            TimelineMomentRecord& moment = timeline.moments[m];
            uint32_t event;
            // Name and count take the first 8 bytes, so moment 2 has its time at byte 24 and its
            // event offset at byte 28.
            image.I32(at + 8ull + 8ull * m, &moment.time);
            image.U32(at + 12ull + 8ull * m, &event);
            // ReadEvent leaves the type alone, so it stays 0 for moments; only the object reader
            // sets it.
            if (!ReadEvent(image, event, &moment.event, &what)) {
                return Chunk_Refuse(error, Which("timeline", i) + what);
            }
        }
    }
    return true;
}
