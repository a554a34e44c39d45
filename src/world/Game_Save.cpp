// Saving the game into a buffer and the queued load (see Game_Save.h).
//
// Loading reads the whole snapshot into a staged record first: the header values, the global
// variables (kept aside), the other subsystems' sections (through their hooks), and every room
// as a fresh running room whose instances belong to no list of the running game. Only when all
// of it was read is the running game replaced, so a damaged snapshot changes nothing.
#include "world/Game_Save_Internal.h"
#include "world/World_Hooks.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "core/Variable_Global.h"
#include "ds/Buffer_Table.h"
#include "platform/File_SaveArea.h"
#include "world/Event_Dispatch.h"
#include "world/Game_Save_Stream.h"
#include "world/Object_Table.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t DEBUG_TAG_KIND = 2;
// Bytes of one virtual-button record: flags and slot number (s16), then ten s32 values.
constexpr int64_t VIRTUAL_BUTTON_RECORD_BYTES = 2 * 2 + 10 * 4;

// Both are -1 when nothing is queued. Between calls a file buffer of 0 or more is also the queued
// buffer, since GameLoad_QueueBuffer refuses another load while one is set.
int32_t g_queuedBuffer = -1; // the buffer whose snapshot the next step applies
int32_t g_fileBuffer = -1;   // a queued file load's own buffer, deleted once applied

void DebugTag(const char* text) {
    const RunGameInfo& game = Run_GameInfo();
    if (game.version2 && game.debug == 0 && World_Hooks().run.debuggerAddTag != nullptr) {
        World_Hooks().run.debuggerAddTag(DEBUG_TAG_KIND, text);
    }
}

const char* CaptionText(const RefString* caption) {
    return caption != nullptr && caption->text != nullptr ? caption->text : "";
}

void SetCaption(RefString*& field, const std::string& text) {
    RefString_Unref(field);
    field = RefString::Init(text.c_str());
}

// ---- the header ----------------------------------------------------------------------------

// The header's values: taken from the running game to be written, and read to be applied once
// the whole snapshot was read.
struct SavedHeader {
    int32_t gameId = 0, room = -1, newRoom = -1, transition = 0, score = 0;
    bool showScore = false, showScoreSet = false;
    std::string captionScore;
    int32_t lives = 0;
    bool showLives = false;
    std::string captionLives;
    double health = 0;
    bool showHealth = false;
    std::string captionHealth;
    int32_t cursorSprite = -1, steps = 0;
    bool automaticDraw = true;
};

// The header after its tag, in saved order.
template <typename A, RecordOf<SavedHeader> Header>
void HeaderWalk(A& a, Header& h) {
    // This order is the saved format for both directions, and flags take a whole s32. The tag
    // carries no field list, so moving, adding or dropping a line makes earlier snapshots read the
    // later values from the wrong place.
    a.S32(h.gameId);
    a.S32(h.room);
    a.S32(h.newRoom);
    a.S32(h.transition);
    a.S32(h.score);
    a.Flag(h.showScore);
    a.Flag(h.showScoreSet);
    a.Text(h.captionScore);
    a.S32(h.lives);
    a.Flag(h.showLives);
    a.Text(h.captionLives);
    a.F64(h.health);
    a.Flag(h.showHealth);
    a.Text(h.captionHealth);
    a.S32(h.cursorSprite);
    a.S32(h.steps);
    a.Flag(h.automaticDraw);
}

SavedHeader CaptureHeader() {
    const GlobalVariableState& g = Variable_GlobalState();
    return {.gameId = g.game_id,
            .room = Run_CurrentRoomIndex(),
            .newRoom = Event_NewRoom(),
            .transition = g.transition_kind,
            .score = g.score,
            .showScore = g.show_score != 0,
            .showScoreSet = g.show_score_set != 0,
            .captionScore = CaptionText(g.caption_score),
            .lives = g.lives,
            .showLives = g.show_lives != 0,
            .captionLives = CaptionText(g.caption_lives),
            .health = g.health,
            .showHealth = g.show_health != 0,
            .captionHealth = CaptionText(g.caption_health),
            .cursorSprite = g.cursor_sprite,
            .steps = Step_Count(),
            .automaticDraw = Step_AutomaticDraw()};
}

void WriteHeader(IBuffer* buffer) {
    RecordWriter w(buffer);
    RecordWriteArchive a(w);
    const SavedHeader header = CaptureHeader();
    w.S32(GAME_SAVE_TAG);
    HeaderWalk(a, header);
}

enum class ReadResult { Ok, WrongTag, Damaged };

// A failed read gives 0, so a buffer too short for the tag counts as WrongTag, not Damaged. `r.ok`
// stays false once a read fails, so one check after the walk covers the whole header.
ReadResult ReadHeader(IBuffer* buffer, SavedHeader& h) {
    RecordReader r(buffer);
    RecordReadArchive a(r);
    if (r.S32() != GAME_SAVE_TAG || !r.ok) return ReadResult::WrongTag;
    HeaderWalk(a, h);
    return r.ok ? ReadResult::Ok : ReadResult::Damaged;
}

// The saved room index is not set here: Commit passes it to Run_ReplaceRooms together with the
// loaded rooms. A room change that was pending when the game was saved comes back through
// Event_SetNewRoom.
void ApplyHeader(const SavedHeader& h) {
    GlobalVariableState& g = Variable_GlobalState();
    g.game_id = h.gameId;
    g.transition_kind = h.transition;
    g.score = h.score;
    g.show_score = h.showScore;
    g.show_score_set = h.showScoreSet;
    SetCaption(g.caption_score, h.captionScore);
    g.lives = h.lives;
    g.show_lives = h.showLives;
    SetCaption(g.caption_lives, h.captionLives);
    g.health = h.health;
    g.show_health = h.showHealth;
    SetCaption(g.caption_health, h.captionHealth);
    g.cursor_sprite = h.cursorSprite;
    Step_SetCount(h.steps);
    Step_SetAutomaticDraw(h.automaticDraw);
    Event_SetNewRoom(h.newRoom);
}

// ---- sections of other subsystems ------------------------------------------------------------

// A staged section record, discarded unless it was applied.
struct StagedSection {
    const GameSaveSection* hooks = nullptr;
    void* record = nullptr;
    ~StagedSection() {
        if (record != nullptr && hooks != nullptr && hooks->discard != nullptr) hooks->discard(record);
    }
    void Apply() {
        if (record != nullptr && hooks->apply != nullptr) hooks->apply(record);
        // The record is spent once applied, and clearing it keeps the destructor from also
        // discarding it.
        record = nullptr;
    }
};

// Cameras without their owner: an empty table is written, and only an empty one can be read.
bool ReadCamerasWithoutOwner(IBuffer* buffer) {
    RecordReader r(buffer);
    // The table is a slot count and then one s32 per slot, 0 for an empty one. Three empty slots
    // are 3, 0, 0, 0; a 1 among the zeros refuses the load.
    const int32_t slots = r.S32();
    if (!r.Count(slots, 4)) return false;
    for (int32_t i = 0; i < slots; ++i)
        if (r.S32() != 0) return false;
    return r.ok;
}

// Virtual buttons without their owner: the tag, no buttons; saved buttons are stepped over.
bool ReadButtonsWithoutOwner(IBuffer* buffer) {
    RecordReader r(buffer);
    if (r.S32() != GAME_SAVE_TAG) return false;
    const int32_t count = r.S32();
    // A record is 2 * 2 + 10 * 4 = 44 bytes, so two buttons need 88 bytes left in the buffer.
    // Checking that first keeps a damaged count from driving the loop.
    if (!r.Count(count, VIRTUAL_BUTTON_RECORD_BYTES)) return false;
    for (int32_t i = 0; i < count; ++i) {
        r.S16();
        r.S16();
        for (int v = 0; v < 10; ++v) r.S32();
    }
    return r.ok;
}

bool ReadSection(IBuffer* buffer, const GameSaveSection& hooks, StagedSection& staged, bool (*withoutOwner)(IBuffer*)) {
    // Set before the read, so that a record returned along with `ok` false is still released by
    // the destructor. With no read hook the record stays null and Apply later does nothing.
    staged.hooks = &hooks;
    if (hooks.read == nullptr) return withoutOwner(buffer);
    bool ok = true;
    staged.record = hooks.read(buffer, &ok);
    return ok;
}

void WriteSection(IBuffer* buffer, const GameSaveSection& hooks, void (*withoutOwner)(IBuffer*)) {
    if (hooks.write != nullptr) {
        hooks.write(buffer);
    } else {
        withoutOwner(buffer);
    }
}

void WriteNoCameras(IBuffer* buffer) {
    RecordWriter(buffer).S32(0);
}

void WriteNoButtons(IBuffer* buffer) {
    RecordWriter w(buffer);
    w.S32(GAME_SAVE_TAG);
    w.S32(0);
}

// ---- the whole snapshot --------------------------------------------------------------------

struct StagedGame {
    SavedHeader header;
    GlobalVariablesSaved globals;
    StagedSection cameras;
    StagedSection buttons;
    int32_t lastInstanceId = 0, lastTileId = 0;
    // Indexed by room slot, null for an empty slot, and owned here until Commit hands the rooms to
    // the running game. `layers` runs parallel to it.
    std::vector<CRunningRoom*> rooms;
    std::vector<void*> layers;

    StagedGame() = default;
    StagedGame(const StagedGame&) = delete;
    StagedGame& operator=(const StagedGame&) = delete;
    // Runs after a refused load and after a committed one. Commit empties `rooms` and nulls the
    // layer records, so of these only what was never handed over is released here.
    ~StagedGame() {
        Variable_Global_FreeSaved(globals);
        for (CRunningRoom* room : rooms) delete room;
        for (void* record : layers)
            if (record != nullptr && World_Hooks().save.layers.discard != nullptr)
                World_Hooks().save.layers.discard(record);
    }
};

bool ReadRooms(IBuffer* buffer, StagedGame& game) {
    RecordReader r(buffer);
    const int32_t slots = r.S32();
    game.lastInstanceId = r.S32();
    game.lastTileId = r.S32();
    // Each slot holds at least its 4-byte flag, so with 36 bytes left a count of 10 is refused
    // before the vectors are sized from it.
    if (!r.Count(slots, 4)) return false;
    const int32_t current = game.header.room;
    // With 5 slots, 0 to 4 pass and 5 or -1 is refused. The final return also requires that slot
    // to be filled, because Commit files its instances without a null test.
    if (current < 0 || current >= slots) return false;
    game.rooms.assign(static_cast<size_t>(slots), nullptr);
    game.layers.assign(static_cast<size_t>(slots), nullptr);
    std::set<int32_t> ids;
    for (int32_t slot = 0; slot < slots; ++slot) {
        if (!r.Flag()) {
            if (!r.ok) return false;
            continue;
        }
        auto* room = new CRunningRoom();
        // Stored before it is read, so that StagedGame deletes the half-read room when
        // GameLoad_ReadRoom fails.
        game.rooms[static_cast<size_t>(slot)] = room;
        if (!GameLoad_ReadRoom(buffer, room, slot == current, ids, &game.layers[static_cast<size_t>(slot)]))
            return false;
    }
    return game.rooms[static_cast<size_t>(current)] != nullptr;
}

// Reads the sections in exactly the order GameSave_Write writes them. They use separate readers
// over one buffer, so the next section starts where the last one stopped; reading too little or
// too much in one shifts all that follow.
ReadResult ReadGame(IBuffer* buffer, StagedGame& game) {
    const ReadResult header = ReadHeader(buffer, game.header);
    if (header != ReadResult::Ok) return header;
    BufferValueStream stream(buffer);
    if (!Variable_Global_ReadSaved(stream, game.globals)) return ReadResult::Damaged;
    if (!ReadSection(buffer, World_Hooks().save.cameras, game.cameras, ReadCamerasWithoutOwner))
        return ReadResult::Damaged;
    if (!ReadRooms(buffer, game)) return ReadResult::Damaged;
    if (!ReadSection(buffer, World_Hooks().save.virtualButtons, game.buttons, ReadButtonsWithoutOwner))
        return ReadResult::Damaged;
    return ReadResult::Ok;
}

// Replaces the running game with the staged one.
void Commit(StagedGame& game) {
    ApplyHeader(game.header);
    Variable_Global_ApplySaved(game.globals);

    // The instances of the running game go, with every list that knows them, and the rooms
    // with the cameras of their views; the saved cameras come in after that.
    Run_ReplaceRooms({}, -1);
    game.cameras.Apply();
    // These lists are emptied before GameLoad_FileCurrentRoom files the loaded instances; done
    // after it, the loaded instances would be lost from them again.
    Object_ClearInstanceLists();
    Instance_DeleteAll();
    Instance_PendingActivations().Clear();
    Instance_PendingObjectChanges().Clear();
    // Restores the counters saved beside the rooms, so that ids handed out from now on continue
    // from the saved game's, not from the replaced one's.
    Room_SetLastInstanceID(game.lastInstanceId);
    Room_SetLastTileID(game.lastTileId);

    // The loaded rooms own the cameras their views name (they came with the saved cameras).
    for (CRunningRoom* room : game.rooms)
        if (room != nullptr) room->owns_cameras = Instance_Version2Mode();
    // A copy of the pointers, because Run_ReplaceRooms takes the vector over while the layers
    // still have to be applied slot by slot.
    std::vector<CRunningRoom*> rooms = game.rooms;
    CRunningRoom* current = game.rooms[static_cast<size_t>(game.header.room)];
    Run_ReplaceRooms(std::move(game.rooms), game.header.room);
    // The rooms now belong to the running game; a moved-from vector has no guaranteed content, so
    // it is cleared to keep the destructor from deleting them.
    game.rooms.clear();
    // The layers are read into their rooms once the current room is in place, so that its
    // elements are prepared.
    const GameSaveLayers& layers = World_Hooks().save.layers;
    for (size_t slot = 0; slot < rooms.size(); ++slot) {
        void*& record = game.layers[slot];
        if (record != nullptr && layers.apply != nullptr && rooms[slot] != nullptr)
            layers.apply(rooms[slot], record);
        else if (record != nullptr && layers.discard != nullptr)
            layers.discard(record);
        record = nullptr;
    }
    // Follows the layers, because it also puts the instances on their layers through a hook.
    GameLoad_FileCurrentRoom(current);
    if (World_Hooks().run.windowSizeToRoom != nullptr) World_Hooks().run.windowSizeToRoom();
    game.buttons.Apply();
}

} // namespace

// ---- saving ----------------------------------------------------------------------------------

void GameSave_Write(IBuffer* buffer) {
    if (buffer == nullptr) return;
    WriteHeader(buffer);
    BufferValueStream stream(buffer);
    Variable_Global_Serialise(stream);
    WriteSection(buffer, World_Hooks().save.cameras, WriteNoCameras);
    RecordWriter w(buffer);
    w.S32(Run_RoomTableSize());
    w.S32(Room_LastInstanceID());
    w.S32(Room_LastTileID());
    // Empty slots are written as a lone flag of 0, so that a loaded room gets back the slot number
    // it had and the header's room index still points to the right one.
    for (int32_t slot = 0; slot < Run_RoomTableSize(); ++slot) {
        CRunningRoom* room = Run_RoomSlot(slot);
        w.Flag(room != nullptr);
        if (room != nullptr) GameSave_WriteRoom(room, buffer);
    }
    WriteSection(buffer, World_Hooks().save.virtualButtons, WriteNoButtons);
}

bool GameSave_Buffer(int32_t id) {
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr) return false;
    // The position is left behind the snapshot and loading reads from the position, so the buffer
    // has to be moved back to the snapshot before it is loaded.
    GameSave_Write(buffer);
    DebugTag("Save game");
    return true;
}

bool GameSave_File(const char* name) {
    if (name == nullptr) return false;
    const int id = Buffer_Create(GAME_SAVE_FILE_BUFFER_SIZE, eBuffer_Grow, 1);
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr) return false;
    GameSave_Write(buffer);
    DebugTag("Save game");
    // The buffer was created for this save, so its position is the snapshot's length, however
    // large the buffer itself has grown.
    const bool written = LoadSave_WriteSaveFile(name, buffer->GetData(), buffer->GetPosition());
    if (!written) g_DebugConsole->Output("WARNING: Game save failed, %s could not be written\n", name);
    Buffer_Delete(id);
    return written;
}

// ---- loading ---------------------------------------------------------------------------------

bool GameLoad_QueueBuffer(int32_t id) {
    // A plain buffer queued earlier leaves `g_fileBuffer` at -1, so it is simply replaced; a
    // queued file load holds its place until it is applied or reset.
    if (g_fileBuffer >= 0) {
        g_DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (Buffer_Get(id) == nullptr) {
        g_DebugConsole->Output("WARNING: No buffer available for %d\n", static_cast<int>(id));
        return false;
    }
    g_queuedBuffer = id;
    DebugTag("Load game");
    return true;
}

bool GameLoad_File(const char* name) {
    if (name == nullptr) {
        g_DebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    std::string path;
    int size = 0;
    void* bytes = nullptr;
    if (LoadSave_SaveFileExists(name)) {
        path = LoadSave_SavePath(name);
        bytes = LoadSave_ReadSaveFile(name, &size);
    } else if (LoadSave_BundleFileExists(name)) {
        path = LoadSave_BundlePath(name);
        bytes = LoadSave_ReadBundleFile(name, &size);
    }
    if (bytes == nullptr) {
        g_DebugConsole->Output("WARNING: Game load failed, %s not found\n", path.c_str());
        return false;
    }
    const int id = Buffer_Create(size > 0 ? size : 1, eBuffer_Grow, 1);
    IBuffer* buffer = Buffer_Get(id);
    if (buffer != nullptr && size > 0) buffer->WriteBytes(bytes, 1, size);
    MEM_FREE(bytes);
    if (buffer == nullptr) return false;
    // GameLoad_Apply reads from wherever the position stands, so it is put at the start of the
    // copied bytes.
    buffer->Seek(0, 0);
    // A refused load releases its own buffer; the load queued before stays.
    if (!GameLoad_QueueBuffer(id)) {
        Buffer_Delete(id);
        return false;
    }
    // Set only after queuing: GameLoad_QueueBuffer refuses while this is 0 or more, so set earlier
    // it would make this load refuse itself.
    g_fileBuffer = id;
    return true;
}

bool GameLoad_Apply(IBuffer* buffer) {
    if (buffer == nullptr) return false;
    const int start = buffer->GetPosition();
    StagedGame game;
    const ReadResult read = ReadGame(buffer, game);
    if (read != ReadResult::Ok) {
        // A wrong tag is refused without a message; only data that starts with the right tag and
        // then fails is reported as damaged. Either way the position goes back to where it was and
        // the staged game frees what was read.
        if (read == ReadResult::Damaged) {
            g_DebugConsole->Output("WARNING: Game load failed, the saved game is damaged or does not fit this game\n");
        }
        buffer->Seek(0, start);
        return false;
    }
    Commit(game);
    return true;
}

bool GameLoad_ProcessQueued() {
    if (g_queuedBuffer < 0) return false;
    const int32_t id = g_queuedBuffer;
    // Taken off the queue before it is applied, so a refused snapshot is not tried again at the
    // next step.
    g_queuedBuffer = -1;
    IBuffer* buffer = Buffer_Get(id);
    bool loaded = false;
    if (buffer == nullptr) {
        g_DebugConsole->Output("WARNING: No buffer available for %d\n", static_cast<int>(id));
    } else {
        loaded = GameLoad_Apply(buffer);
    }
    // Only a buffer made by GameLoad_File is deleted; one queued by the game stays with it.
    // Clearing `g_fileBuffer` lets the next load be queued.
    if (id == g_fileBuffer) {
        Buffer_Delete(id);
        g_fileBuffer = -1;
    }
    return loaded;
}

bool GameLoad_Queued() {
    return g_queuedBuffer >= 0;
}

void GameLoad_Reset() {
    if (g_fileBuffer >= 0) Buffer_Delete(g_fileBuffer);
    g_fileBuffer = -1;
    g_queuedBuffer = -1;
}
