// The game structure packet (command 2): every code entry with its instruction words, the objects
// with their event handlers, the scripts, the names of built-in functions and variables, the
// game's global, instance and local variable names and string constants, the creation codes of
// rooms and placed instances, and the timelines. The IDE maps code addresses back to source with
// it and sets breakpoints by the addresses it gives.
//
// Code entries are those of the game file's code table (every one, whether it ran yet or not);
// an entry of compiled game code is listed with no words.
#include "core/Core_Hooks.h"
#include "devtools/Debug_Commands.h"

#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Function_Table.h"
#include "core/Script_Table.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Names.h"
#include "devtools/Debug_Link.h"
#include "devtools/Debug_Writers.h"
#include "devtools/Profiler.h"
#include "gamefile/Game_Data.h"
#include "gamefile/Game_DebugFile.h"
#include "net/Net_Socket.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Chunk.h"
#include "world/Room_Table.h"
#include "world/Timeline_Table.h"

#include <algorithm>

namespace {

// Each section of the packet opens with one of these words, whose bytes, highest first, spell the
// tag beside it. The sections carry no length, so a reader must follow every field in order to
// reach the next tag, and a change to one section's layout shifts all that follows.
constexpr uint32_t kSectionVersion = 0x5645525F;   // VER_
constexpr uint32_t kSectionCode = 0x434F4445;      // CODE
constexpr uint32_t kSectionObjects = 0x4F424A5F;   // OBJ_
constexpr uint32_t kSectionScripts = 0x53435254;   // SCRT
constexpr uint32_t kSectionNames = 0x46554E43;     // FUNC
constexpr uint32_t kSectionCreation = 0x43434F44;  // CCOD
constexpr uint32_t kSectionTimelines = 0x544D4C4E; // TMLN

// The entries of the game's code: the file's code table, or the compiled table when it is longer.
int32_t CodeEntryCount() {
    const BytecodeHooks& hooks = Core_Hooks().bytecode;
    // Without the hook the file counts as having no entries. Because the longer table wins, an
    // index below the result may be known to only one of the two, which is why the readers below
    // check both.
    const int32_t fileCount = hooks.codeCount != nullptr ? hooks.codeCount() : 0;
    return std::max(fileCount, Code_CompiledCount());
}

// The compiled entry's name wins, and the file's record is asked only when there is none. Null
// means that neither table has a name for the index; the creation section uses that to leave out
// instances.
const char* CodeName(int32_t index) {
    if (const CompiledCodeEntry* compiled = Code_CompiledEntry(index); compiled != nullptr && compiled->name != nullptr)
        return compiled->name;
    CodeRecordInfo info{};
    const BytecodeHooks& hooks = Core_Hooks().bytecode;
    if (hooks.describe != nullptr && hooks.describe(index, &info)) return info.name;
    return nullptr;
}

// Every index gets a record, even one without name or words, so the count can be written up front
// instead of being patched later.
void WriteCodeSection(DebugWriter& w) {
    const int32_t count = CodeEntryCount();
    w.U32(static_cast<uint32_t>(count));
    const BytecodeHooks& hooks = Core_Hooks().bytecode;
    for (int32_t index = 0; index < count; ++index) {
        w.U32(static_cast<uint32_t>(index));
        w.Text(CodeName(index));
        CodeRecordInfo info{};
        // Words are written only when no compiled entry exists and the file's record has code of a
        // positive length. Otherwise an empty array takes their place, so the record keeps its
        // fields.
        const bool bytecode = Code_CompiledEntry(index) == nullptr && hooks.describe != nullptr &&
                              hooks.describe(index, &info) && info.code != nullptr && info.length > 0;
        if (bytecode)
            w.ByteArray(info.code, static_cast<uint32_t>(info.length));
        else
            w.ByteArray(nullptr, 0);
    }
}

void WriteObjectSection(DebugWriter& w) {
    // Gaps in the object table are skipped, so the number of records is known only at the end:
    // BeginCount marks the place and EndCount fills it in. The index is written with each object
    // because its position no longer tells it.
    const size_t at = w.BeginCount();
    uint32_t written = 0;
    for (int32_t index = 0; index < Object_Count(); ++index) {
        const CObject* object = Object_Lookup(index);
        if (object == nullptr) continue;
        w.U32(static_cast<uint32_t>(index));
        w.U32(object->flags);
        w.U32(static_cast<uint32_t>(object->sprite));
        w.U32(static_cast<uint32_t>(object->mask));
        w.U32(static_cast<uint32_t>(object->depth));
        w.U32(static_cast<uint32_t>(object->parent_index));
        w.Text(Object_Name(index));
        // The event type itself is not written. Each type gets a handler count, zero included, and
        // the reader knows the type by its position.
        for (int type = 0; type < EVENT_TYPE_COUNT; ++type) {
            const size_t handlersAt = w.BeginCount();
            uint32_t handlers = 0;
            for (int sub = 0; sub < object->EventCount(type); ++sub) {
                // Only handlers that have code are listed and counted, so the subtype goes with
                // each one: handlers at subtypes 0 and 3 give a count of 2 and the numbers 0 and
                // 3.
                const CEvent* event = object->HasEvent(type, sub) ? object->GetEvent(type, sub) : nullptr;
                if (event == nullptr || !event->HasCode()) continue;
                w.U32(static_cast<uint32_t>(sub));
                w.U32(static_cast<uint32_t>(event->CodeIndex()));
                w.U64(Debug_CodeHandle(event->CodeIndex(), 0));
                w.Text(CodeName(event->CodeIndex()));
                ++handlers;
            }
            w.EndCount(handlersAt, handlers);
        }
        ++written;
    }
    w.EndCount(at, written);
}

void WriteScriptSection(DebugWriter& w) {
    const size_t at = w.BeginCount();
    uint32_t written = 0;
    for (int32_t index = 0; index < Script_Number(); ++index) {
        const CScript* script = Script_Data(index);
        // An empty slot: no code index and no name.
        const int32_t code = script != nullptr ? script->m_codeIndex : -1;
        w.U32(static_cast<uint32_t>(code));
        // The handle follows only a real code index, so a slot without code is 0xFFFFFFFF and then
        // directly the name. Slots are kept rather than skipped, which lets the position stand for
        // the script's index.
        if (code >= 0) w.U64(Debug_CodeHandle(code, 0));
        w.Text(script != nullptr ? script->m_name : nullptr);
        ++written;
    }
    w.EndCount(at, written);
}

// Functions and built-in variables are bare names identified by position. Global, instance and
// local names each carry a number, and the kinds are kept apart by where the numbers start: 0,
// 100000 and 200000.
void WriteNameSection(DebugWriter& w) {
    const int32_t functions = Function_Count();
    w.U32(static_cast<uint32_t>(functions));
    for (int32_t i = 0; i < functions; ++i) w.Text(Function_Record(i)->name);
    const int32_t builtins = Variable_BuiltIn_Count();
    w.U32(static_cast<uint32_t>(builtins));
    for (int32_t i = 0; i < builtins; ++i) w.Text(Variable_BuiltIn_Name(i));
    const int32_t globals = Variable_GlobalNameCount();
    w.U32(static_cast<uint32_t>(globals));
    for (int32_t j = 0; j < globals; ++j) {
        w.S32(j);
        w.Text(Variable_GlobalName(j));
    }
    const int32_t instances = Variable_InstanceNameCount();
    w.U32(static_cast<uint32_t>(instances));
    for (int32_t j = 0; j < instances; ++j) {
        w.S32(100000 + j);
        w.Text(Variable_InstanceName(j));
    }
    const int32_t tables = Variable_LocalTableCount();
    w.U32(static_cast<uint32_t>(tables));
    for (int32_t t = 0; t < tables; ++t) {
        const char* code = Variable_LocalTableCodeName(t);
        w.Text(code);
        // A negative count is taken as no locals; cast to unsigned it would announce billions of
        // names.
        const int32_t locals = std::max(Variable_LocalCount(code), 0);
        w.U32(static_cast<uint32_t>(locals));
        for (int32_t k = 0; k < locals; ++k) {
            // Numbering starts again for each code entry's table, so the third local of any entry
            // is 200002 and means something only together with the code name written above.
            w.S32(200000 + k);
            w.Text(Variable_LocalName(code, k));
        }
    }
    const BytecodeHooks& hooks = Core_Hooks().bytecode;
    const int32_t strings = hooks.strings != nullptr ? hooks.stringCount : 0;
    // The handle names the string table as a whole; a string is then found by its position in the
    // list.
    w.U64(DEBUG_STRING_TABLE_HANDLE);
    w.U32(static_cast<uint32_t>(strings));
    for (int32_t i = 0; i < strings; ++i) w.Text(hooks.strings[i]);
}

void WriteCreationSection(DebugWriter& w) {
    const GameData& game = Game_Data();
    const int32_t rooms = Room_Count();
    // A negative room count is written as 0, in step with the loop below, which then does not run.
    w.U32(static_cast<uint32_t>(rooms > 0 ? rooms : 0));
    uint32_t placed = 0; // running index of instances over every room
    for (int32_t index = 0; index < rooms; ++index) {
        const CRoom* room = Room_Data(index);
        w.Text(Room_GetName(index));
        const int32_t creation = room != nullptr ? room->creation_code : -1;
        if (creation >= 0) {
            w.U32(static_cast<uint32_t>(creation));
            w.U64(Debug_CodeHandle(creation, 0));
        } else {
            // No handle follows here, so a reader must test the code index before reading on.
            w.U32(0xFFFFFFFFu);
        }
        const size_t at = w.BeginCount();
        uint32_t written = 0;
        if (room != nullptr) {
            for (const RoomInstanceRecord& instance : room->instances) {
                if (instance.id < 0 || instance.creation_code < 0 || CodeName(instance.creation_code) == nullptr)
                    continue;
                w.U32(static_cast<uint32_t>(instance.creation_code));
                w.U64(Debug_CodeHandle(instance.creation_code, 0));
                // The index advances only for instances that pass the test above and carries on
                // from room to room: two listed in the first room and one in the second ask for
                // names 0, 1 and 2. Changing the test therefore changes which name each later
                // instance gets.
                w.Text(DebugFile_InstanceName(game, placed++));
                w.U32(static_cast<uint32_t>(instance.id));
                ++written;
            }
        }
        w.EndCount(at, written);
    }
}

void WriteTimelineSection(DebugWriter& w) {
    const int32_t timelines = TimeLine_Count();
    w.U32(static_cast<uint32_t>(timelines > 0 ? timelines : 0));
    for (int32_t index = 0; index < timelines; ++index) {
        // An empty slot: a timeline without a name and without moments.
        const CTimeLine* timeline = TimeLine_Exists(index) ? TimeLine_Data(index) : nullptr;
        w.Text(timeline != nullptr ? TimeLine_GetName(index) : nullptr);
        const int32_t moments = timeline != nullptr ? timeline->GetMomentCount() : 0;
        w.U32(static_cast<uint32_t>(moments));
        for (int32_t m = 0; m < moments; ++m) {
            const MomentEntry entry = timeline->GetEvent(m);
            // A moment of another kind has no code entry to name and is written with index -1.
            const int32_t code = entry.kind == MomentKind::Event ? entry.index : -1;
            w.U32(static_cast<uint32_t>(timeline->GetMomentTime(m)));
            w.U32(static_cast<uint32_t>(code));
            // Unlike scripts and rooms, the handle is written even for -1, so each moment takes
            // the same 16 bytes.
            w.U64(Debug_CodeHandle(code, 0));
        }
    }
}

} // namespace

// Builds the whole packet in the given writer, dropping what it held. The header is the magic, the
// total size and the command; the size stays 0 until the sections are written. The order of the
// sections is part of the format.
void Debug_WriteGameStructure(DebugWriter& w) {
    w.Clear();
    w.U32(DEBUG_MAGIC);
    w.U32(0);
    w.U32(DEBUG_GAME_STRUCTURE);
    w.U32(kSectionVersion);
    w.U32(4);
    // The IDE knows the platform by this code and expects 0 (Win32) from a desktop runner.
    w.U32(static_cast<uint32_t>(PROFILER_IDE_PLATFORM));
    w.U32(kSectionCode);
    WriteCodeSection(w);
    w.U32(kSectionObjects);
    WriteObjectSection(w);
    w.U32(kSectionScripts);
    WriteScriptSection(w);
    w.U32(kSectionNames);
    WriteNameSection(w);
    w.U32(kSectionCreation);
    WriteCreationSection(w);
    w.U32(kSectionTimelines);
    WriteTimelineSection(w);
    // Offset 4 is the size word after the magic; the size counts the header too.
    w.PatchU32(4, static_cast<uint32_t>(w.Size()));
}

void Debug_SendGameStructure(zoSocket* client, DebugWriter& reply) {
    Debug_WriteGameStructure(reply);
    g_DebugConsole->Output("Debug_SendGameStructure: packet size %d\n", static_cast<int32_t>(reply.Size()));
    // A retired client is not sent to, but the packet is still built, logged and cleared, so the
    // writer is left empty either way.
    if (client != nullptr && !client->retired) client->Send(reply.Data(), static_cast<int>(reply.Size()));
    reply.Clear();
}
