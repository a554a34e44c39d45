// The debugger's commands: what each reads of its request and what it answers. Every count a
// request gives is checked against the bytes the request holds before anything is read or made
// for it, and a request that ends inside a command ends that command.
#include "devtools/Debug_Commands.h"

#include "core/Code_Entry.h"
#include "core/Console_Output.h"
#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Buffer.h"
#include "core/vm/VM_Debugger.h"
#include "core/vm/VM_Exec.h"
#include "core/vm/VM_Frame.h"
#include "core/vm/VM_Strings.h"
#include "devtools/Debug_Breakpoints.h"
#include "devtools/Debug_CodeRun.h"
#include "devtools/Debug_Link.h"
#include "devtools/Debug_Writers.h"
#include "devtools/Profiler.h"
#include "ds/Buffer_Table.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/Window_Main.h"
#include "net/Net_Socket.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Run_Main.h"

#include <cstring>
#include <memory>

namespace {

// The most rows an array request with a first row of 0 or more is given, and the largest array
// sent whole when the first row is negative.
constexpr int32_t kArrayRowLimit = 10;
constexpr int32_t kBufferPage = 1024;
// Written over the word before each offset in the last list of a code packet (see
// Debug_ReadCodePacket).
constexpr uint32_t kExitWord = 0xC0070000u;
constexpr int32_t kGameRestartTag = 2;

// Stands in as self and other for a watch evaluated while no frame is held. Made by the first
// watch and kept until Debug_FreeWatchInstance.
std::unique_ptr<CInstance> s_watchInstance;
// Read by the DebugCodeRun constructor, so a change applies from the next run on.
int64_t s_watchStepLimit = DEBUG_WATCH_STEP_LIMIT;

// Bits set in keepMask stay as the code has them and the others come from value: 0xA0000012 with
// mask 0xF0000000 and value 5 becomes 0xA0000005, and a mask of 0 replaces the whole word. A word
// that does not lie fully inside the code is left alone, so a bad offset in a packet changes
// nothing.
void PatchWord(std::vector<uint8_t>& code, uint64_t at, uint32_t keepMask, uint32_t value) {
    if (at + 4 > code.size()) return;
    uint32_t word = 0;
    std::memcpy(&word, code.data() + at, 4);
    word = (word & keepMask) | (value & ~keepMask);
    std::memcpy(code.data() + at, &word, 4);
}

// {text name; u32 P; P offsets}: the name and the offsets, read whole before any is used.
bool ReadReference(DebugReader& request, std::string* name, std::vector<uint32_t>* offsets) {
    uint32_t count = 0;
    if (!request.Text(name, DEBUG_TEXT_CAP) || !request.U32(&count) || !request.Count(count, 4)) return false;
    // The caller passes the same vector for each reference: it is fitted to this one and the loop
    // overwrites what the last one left.
    offsets->resize(count);
    for (uint32_t& offset : *offsets) request.U32(&offset);
    return request.Ok();
}

// ---- the commands of the reply builder ----------------------------------------------------------

void Update(DebugWriter& reply, DebugReader& request) {
    uint32_t echo = 0;
    int32_t flags = 0;
    if (!request.U32(&echo) || !request.S32(&flags)) return;
    // Two fields of the reply, the frame rate and the tag list, are written for version2 games
    // only, so the layout depends on this flag.
    const bool version2 = Run_GameInfo().version2;
    reply.U32(Debug_IsPaused() ? 1 : 0);
    reply.U32(echo);
    float sum = 0.0f;
    int32_t count = 0;
    Debug_FrameRateSample(&sum, &count);
    // No frame counted since the last update (the game held): 0, not a division by zero.
    reply.S32(count > 0 ? static_cast<int32_t>(sum / static_cast<float>(count)) : 0);
    if (version2) reply.S32(Run_FrameRate());
    reply.U32(Debug_HeapInUse());
    reply.U64(0);
    if (version2) {
        std::vector<DebugTag>& tags = Debug_Tags();
        reply.U16(static_cast<uint16_t>(tags.size()));
        for (const DebugTag& tag : tags) {
            reply.U16(static_cast<uint16_t>(tag.kind));
            reply.Text(tag.text.c_str(), tag.text.size());
        }
        // Tags are dropped once written, so the next update carries only those added since.
        tags.clear();
        Debug_RearmTagOverflow();
    }
    Debug_FlushOutput(reply);
    // Bit 0 switches the profiler: flags of 1 turn it on and keep frame pacing, 2 turns it off and
    // lifts the pacing. It is set before the samples are written, so they are asked for in the
    // state this request wants.
    Profiler_SetEnabled((flags & 1) != 0);
    // Bit 1 lets the game run without frame pacing.
    Run_SetFramePacing((flags & 2) == 0);
    Profiler_WriteSamples(reply);
}

void Instances(DebugWriter& reply, DebugReader& request) {
    uint32_t count = 0;
    // A request too short for its count is answered with a count of 0, so the reply still has its
    // first field. The list commands below do the same.
    if (!request.U32(&count) || !request.Count(count, 4)) {
        reply.U32(0);
        return;
    }
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        request.U32(&id);
        reply.U32(id);
        // The id is echoed first, then 0 or 1 tells whether a block of built-in variables follows,
        // so an instance that is gone still has its entry.
        CInstance* instance = CInstance::Find(static_cast<int32_t>(id));
        if (instance == nullptr) {
            reply.U32(0);
            continue;
        }
        reply.U32(1);
        Debug_WriteInstanceBuiltins(reply, instance);
    }
}

// The named variables of objects the IDE names by the handles it was given; a null address, or
// one that names no live object, answers 0.
void ObjectVariables(DebugWriter& reply, DebugReader& request) {
    uint32_t count = 0;
    if (!request.U32(&count) || !request.Count(count, 8)) {
        reply.U32(0);
        return;
    }
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t address = 0;
        request.U64(&address);
        reply.U64(address);
        // The number from the request is only looked up in the handle table and never used as a
        // pointer here.
        ZOObjectBase* object = address != 0 ? Debug_Handles().Object(address) : nullptr;
        if (object == nullptr) {
            reply.U32(0);
            continue;
        }
        reply.U32(1);
        Debug_WriteInstanceVariables(reply, object, true, DEBUG_REPLY_CAP);
    }
}

void Watches(DebugWriter& reply, DebugReader& request) {
    uint32_t count = 0;
    // A watch is at least its id and the five counts and lengths of its packet.
    if (!request.U32(&count) || !request.Count(count, 24)) {
        reply.U32(0);
        return;
    }
    // The requested count is written as a placeholder and overwritten at the end with the watches
    // really answered. If the second of three packets cannot be read, the loop stops and the count
    // becomes 1, matching the entries written.
    const size_t countAt = reply.Position();
    reply.U32(count);
    uint32_t answered = 0;
    VMFrame* const held = g_pCurrentVMFrame;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        DebugCodePacket packet;
        if (!request.U32(&id) || !Debug_ReadCodePacket(request, &packet)) break;
        // Debug_EvaluateWatch takes self, other and locals from the current frame, so the held one
        // is put back before each watch and once more after the loop.
        g_pCurrentVMFrame = held;
        RValue result = make_unset();
        Debug_EvaluateWatch(packet.code, &result, packet.strings);
        reply.U32(id);
        // A watch that failed is answered too: its result is then the text
        // DEBUG_UNABLE_TO_EVALUATE.
        Debug_WriteValue(reply, result);
        RValue_Free(result);
        ++answered;
    }
    g_pCurrentVMFrame = held;
    reply.PatchU32(countAt, answered);
}

void State(DebugWriter& reply, DebugReader& request) {
    int32_t flags = 0;
    if (!request.S32(&flags)) return;
    const bool paused = Debug_IsPaused();
    reply.U32(paused ? 1 : 0);
    // The first field tells which layout follows: the globals alone while the game runs, or the
    // heap figures and the break state while it is held.
    if (!paused) {
        Debug_WriteGlobals(reply, flags);
        return;
    }
    reply.U32(Debug_HeapInUse());
    reply.U64(0);
    Debug_WriteBreakState(reply, flags);
}

void Arrays(DebugWriter& reply, DebugReader& request) {
    uint32_t count = 0;
    if (!request.U32(&count) || !request.Count(count, 12)) {
        reply.U32(0);
        return;
    }
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t address = 0;
        int32_t first = 0;
        request.U64(&address);
        request.S32(&first);
        reply.U64(address);
        RefArray* block = Debug_Handles().Array(address);
        // A handle that names no array, or a block without rows, counts as 0 rows, so the loop
        // below never touches the block.
        const int32_t rows = block != nullptr && block->rows != nullptr ? block->rowCount : 0;
        int32_t n = 0;
        if (first < 0) {
            first = 0;
            // A negative first row asks for the whole array, which is sent only when it is small:
            // 10 rows are all written, 11 give none. The true row count goes into the reply in
            // both cases.
            n = rows >= kArrayRowLimit + 1 ? 0 : rows;
        } else {
            // With 25 rows, a first row of 20 gives 5 and a first row of 30 gives -5, clamped to
            // 0, so the loop stays inside the block.
            n = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(rows) - first, 0, kArrayRowLimit));
        }
        reply.U32(static_cast<uint32_t>(rows));
        reply.U32(static_cast<uint32_t>(first));
        reply.U32(static_cast<uint32_t>(n));
        for (int32_t r = first; r < first + n; ++r) {
            const ArrayRow& row = block->rows[r];
            // A row without values is written as length 0 with nothing after it.
            const int32_t length = row.values != nullptr && row.length > 0 ? row.length : 0;
            reply.U32(static_cast<uint32_t>(length));
            for (int32_t c = 0; c < length; ++c) Debug_WriteValue(reply, row.values[c]);
        }
    }
}

void DataStructures(DebugWriter& reply, DebugReader& request) {
    uint32_t count = 0;
    if (!request.U32(&count) || !request.Count(count, 12)) {
        reply.U32(0);
        return;
    }
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = 0, id = 0, first = 0;
        request.U32(&kind);
        request.U32(&id);
        request.U32(&first);
        const auto signedFirst = static_cast<int32_t>(first);
        reply.U32(kind);
        reply.U32(id);
        // The reply shows a negative start as 0, but the writer below is given the signed value
        // and so can tell the two apart.
        reply.U32(signedFirst < 0 ? 0u : first);
        Debug_WriteDataStructure(reply, kind, static_cast<int32_t>(id), signedFirst);
    }
}

void Buffers(DebugWriter& reply, DebugReader& request) {
    int32_t count = 0;
    if (!request.S32(&count) || count < 0 || !request.Count(static_cast<uint32_t>(count), 8)) {
        reply.U32(0);
        return;
    }
    reply.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        uint32_t page = 0;
        request.S32(&id);
        request.U32(&page);
        reply.U32(static_cast<uint32_t>(id));
        IBuffer* buffer = Buffer_Get(id);
        // The cap is compared with what the reply already holds, so the last buffer let in may
        // take it past the cap by its header and one page. The marker written instead of a size
        // ends the entry.
        if (buffer == nullptr || reply.Size() > DEBUG_REPLY_CAP) {
            reply.U32(0xFFFFFFFFu);
            continue;
        }
        const int64_t size = buffer->GetSize();
        // A page past the end shows the last page (in 64 bits: a page number is the IDE's).
        int64_t offset = static_cast<int64_t>(page) * kBufferPage;
        // Taking 1 from the size keeps a full last page: for 2048 bytes the last page starts at
        // 1024, not at 2048 where nothing is left. For 2500 bytes, page 9 falls back to offset
        // 2048 and n becomes 452.
        if (offset >= size) offset = size > 0 ? ((size - 1) / kBufferPage) * kBufferPage : 0;
        const int64_t n = std::clamp<int64_t>(size - offset, 0, kBufferPage);
        reply.U32(static_cast<uint32_t>(size));
        reply.U32(static_cast<uint32_t>(buffer->GetType()));
        reply.U32(static_cast<uint32_t>(buffer->GetAlignment()));
        reply.U32(static_cast<uint32_t>(buffer->GetPosition()));
        reply.U32(static_cast<uint32_t>(offset));
        reply.U32(static_cast<uint32_t>(n));
        if (n > 0 && buffer->GetData() != nullptr) reply.Raw(buffer->GetData() + offset, static_cast<size_t>(n));
    }
}

void SetDataStructure(DebugWriter& reply, DebugReader& request) {
    uint32_t kind = 0, id = 0, index = 0, second = 0, type = 0;
    if (!request.U32(&kind) || !request.U32(&id) || !request.U32(&index) || !request.U32(&second) ||
        !request.U32(&type)) {
        reply.U32(0);
        return;
    }
    RValue value = make_undefined();
    // Type 1 is followed by a text; any other type by a 64-bit floating point number.
    if (type == 1) {
        std::string text;
        if (!request.Text(&text, DEBUG_CODE_CAP)) {
            reply.U32(0);
            return;
        }
        value = make_string(text.c_str());
    } else {
        double number = 0;
        if (!request.F64(&number)) {
            reply.U32(0);
            return;
        }
        value = make_real(number);
    }
    const bool done = Debug_SetDataStructureEntry(kind, static_cast<int32_t>(id), static_cast<int32_t>(index),
                                                  static_cast<int32_t>(second), value);
    // The value is freed here whether or not the entry was set.
    RValue_Free(value);
    reply.U32(done ? 1 : 0);
}

void Images(DebugWriter& reply, DebugReader& request) {
    int32_t count = 0;
    if (!request.S32(&count) || count < 0 || !request.Count(static_cast<uint32_t>(count), 8)) {
        reply.U32(0);
        return;
    }
    reply.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        uint32_t id = 0, isTexture = 0;
        request.U32(&id);
        request.U32(&isTexture);
        int32_t textureId = static_cast<int32_t>(id);
        int32_t surfaceId = -1;
        // A surface id is turned into the id of its texture. With no such surface the texture id
        // is -1, and both ids are written when the pixels can be read.
        if (isTexture == 0) {
            const SSurface* surface = GR_Surface_Find(static_cast<int32_t>(id));
            surfaceId = static_cast<int32_t>(id);
            textureId = surface != nullptr ? surface->texture : -1;
        }
        STexture* texture = g_Display.device != nullptr ? GR_Texture_Get(textureId) : nullptr;
        // Four bytes a pixel, worked out in 64 bits: a texture of 32768 by 32768 would need
        // 4294967296 bytes, which a 32-bit product cannot hold.
        const int64_t bytes = texture != nullptr ? static_cast<int64_t>(texture->width) * texture->height * 4 : 0;
        uint8_t* pixels = nullptr;
        // Room in the reply is checked before the pixels are read. An image that does not fit is
        // answered with -1 and the loop goes on, so a smaller one after it can still be sent.
        if (texture != nullptr && bytes > 0 && reply.Size() + static_cast<size_t>(bytes) <= DEBUG_REPLY_CAP) {
            // Draws still waiting in the batch go out first, so that the pixels read back include
            // them.
            GR_Batch_Flush();
            pixels = GR_ReadTexture(texture, 0, 0, texture->width, texture->height);
        }
        if (pixels == nullptr) {
            reply.S32(-1);
            continue;
        }
        reply.S32(textureId);
        reply.S32(surfaceId);
        reply.U32(static_cast<uint32_t>(texture->width));
        reply.U32(static_cast<uint32_t>(texture->height));
        reply.U32(static_cast<uint32_t>(bytes));
        reply.Raw(pixels, static_cast<size_t>(bytes));
        // The pixels are this function's to release once they are in the reply.
        MEM_FREE(pixels);
    }
}

// ---- the direct commands -------------------------------------------------------------------------

void Pause() {
    Profiler_SetSuspended(true);
    // Pausing forgets the position an earlier step recorded; a line of -1 stands for none, as in
    // Step without a frame.
    g_VMDebug.stepCode = nullptr;
    Run_SetDebuggerPaused(true);
    g_VMDebug.stepLine = -1;
}

void Resume() {
    Profiler_SetSuspended(false);
    Run_SetDebuggerPaused(false);
    g_VMDebug.stepCode = nullptr;
    g_VMDebug.stepLine = -1;
    Window_BringToFront();
}

void Step(DebugReader& request) {
    uint32_t mode = 0;
    // Only the three steps there are; anything else changes nothing.
    if (!request.U32(&mode) || mode > 2) return;
    VMFrame* frame = g_pCurrentVMFrame;
    if (frame != nullptr) {
        // The line, code and call depth of the held frame are recorded as the place the step
        // starts from. This has to happen before the pause is lifted, while the frame is still the
        // one the game is held in.
        g_VMDebug.stepLine = VM_DebugLine(*frame, frame->current);
        g_VMDebug.stepCode = frame->code;
        g_VMDebug.stepDepth = VM_DebugDepth(*frame);
    } else {
        // With no script frame there is no starting place, so the fields are cleared and no old
        // position is left for the new mode.
        g_VMDebug.stepCode = nullptr;
        g_VMDebug.stepDepth = 0;
        g_VMDebug.stepLine = -1;
    }
    Run_SetDebuggerPaused(false);
    g_VMDebug.stepMode = static_cast<int32_t>(mode);
}

void Breakpoints(DebugReader& request) {
    uint32_t count = 0;
    // Twelve bytes is the least an entry takes: the address and the set flag. Version2 entries add
    // a condition length and its bytes, which are checked as they are read. When an entry is cut
    // short, the ones before it stay applied.
    if (!request.U32(&count) || !request.Count(count, 12)) return;
    const bool version2 = Run_GameInfo().version2;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t address = 0;
        uint32_t set = 0;
        std::vector<uint8_t> condition;
        if (!request.U64(&address) || !request.U32(&set)) return;
        // Without version2 the condition stays empty, which makes the breakpoint unconditional.
        if (version2) {
            uint32_t length = 0;
            if (!request.U32(&length) || !request.Bytes(&condition, length)) return;
        }
        int32_t codeIndex = -1;
        uint32_t offset = 0;
        // Only the first word of an instruction of a bytecode entry is ever written.
        if (!Debug_CodeHandleTarget(address, &codeIndex, &offset)) continue;
        CodeRecordInfo info{};
        if (!Core_Hooks().bytecode.describe(codeIndex, &info)) continue;
        // Breakpoints are found by this exact address, so setting and removing one must both
        // arrive at the same byte of the same code entry.
        const uint8_t* at = info.code + offset;
        if (set != 0)
            Debug_AddBreakpoint(at, condition.data(), static_cast<uint32_t>(condition.size()));
        else
            Debug_RemoveBreakpoint(at);
    }
}

void Restart() {
    // The restart is asked for through the room change, with a code in place of a room.
    Event_SetNewRoom(RUN_CODE_RESTART_GAME);
    const RunGameInfo& game = Run_GameInfo();
    // Update writes tags for version2 games only, so for others the tag would just stay in the
    // list.
    if (game.version2 && game.debug == 0) Debug_AddTag(kGameRestartTag, "Game restarted");
}

void PickedInstanceDirect(zoSocket* client) {
    // Built in a writer of its own, so the shared reply is not disturbed.
    DebugWriter reply;
    reply.U32(DEBUG_MAGIC);
    // The size of the whole message in bytes, counting the header: four 32-bit words.
    reply.U32(16);
    reply.U32(DEBUG_PICKED_INSTANCE);
    reply.U32(static_cast<uint32_t>(Debug_PickedInstance()));
    if (client != nullptr && !client->retired) client->Send(reply.Data(), static_cast<int>(reply.Size()));
}

} // namespace

// ---- code packets and watches -----------------------------------------------------------------

bool Debug_ReadCodePacket(DebugReader& request, DebugCodePacket* packet) {
    // The packet holds, in this order: name, code, variable references, function references,
    // strings, exit offsets. The code is patched in place as the lists are read, so after a false
    // return it may be only partly patched and must not be run.
    uint32_t size = 0;
    if (!request.Text(&packet->name, DEBUG_TEXT_CAP) || !request.U32(&size) || size > DEBUG_CODE_CAP ||
        !request.Bytes(&packet->code, size))
        return false;
    std::vector<uint8_t>& code = packet->code;
    std::string name;
    std::vector<uint32_t> offsets;
    uint32_t count = 0;
    if (!request.U32(&count) || !request.Count(count, 8)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadReference(request, &name, &offsets)) return false;
        const int32_t id = Variable_FindID(name.c_str());
        // The word to patch follows the instruction word, hence the 4. Only its low 28 bits take
        // the variable id. The sum is made in 64 bits: in 32 bits an offset of 0xFFFFFFFC would
        // wrap to 0 and patch the start of the code.
        for (uint32_t offset : offsets) PatchWord(code, uint64_t{offset} + 4, 0xF0000000u, static_cast<uint32_t>(id));
    }
    if (!request.U32(&count) || !request.Count(count, 8)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadReference(request, &name, &offsets)) return false;
        int32_t id = -1;
        // An unknown function does not fail the packet: its whole operand word becomes 0xFFFFFFFF,
        // the id -1.
        if (!Function_Find(name.c_str(), &id)) id = -1;
        for (uint32_t offset : offsets) PatchWord(code, uint64_t{offset} + 4, 0, static_cast<uint32_t>(id));
    }
    // Strings have a cap of their own besides the check against the request, because each one
    // costs far more memory as an object than the four bytes it needs at least in the request.
    if (!request.U32(&count) || count > DEBUG_STRING_TABLE_CAP || !request.Count(count, 4)) return false;
    packet->strings.resize(count);
    for (std::string& text : packet->strings)
        if (!request.Text(&text, DEBUG_CODE_CAP)) return false;
    if (!request.U32(&count) || !request.Count(count, 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        if (!request.U32(&offset)) return false;
        // Offsets below 4 have no word before them, and taking 4 away would wrap to a huge number.
        // An offset of 8 replaces the word at 4.
        if (offset >= 4) PatchWord(code, uint64_t{offset} - 4, 0, kExitWord);
    }
    return true;
}

bool Debug_EvaluateWatch(const std::vector<uint8_t>& code, RValue* result, const std::vector<std::string>& strings) {
    if (s_watchInstance == nullptr) s_watchInstance = std::make_unique<CInstance>(0.0f, 0.0f, 0, 0, false);
    // The result is freed before it is set, so the caller must pass a value that has been
    // initialised.
    RValue_Free(*result);
    *result = make_unset();
    // Read before the DebugCodeRun below is made, because its constructor sets g_pCurrentVMFrame
    // to null.
    VMFrame* held = g_pCurrentVMFrame;
    CInstance* self = held != nullptr ? held->self : s_watchInstance.get();
    CInstance* other = held != nullptr ? held->other : s_watchInstance.get();
    ZOObjectBase* locals = held != nullptr ? held->locals : nullptr;
    // The watch reads the held code's self, other and locals, but it is the IDE's code, not a
    // call of the held code: an exception it raises must not reach the held code's handlers.
    DebugCodeRun run;
    // Empty code is not a failure: the result stays unset and the answer is true.
    if (!code.empty()) {
        CCode watch(-1, 0);
        watch.m_name = "watch";
        watch.m_pCompiled = nullptr;
        watch.m_pCode = new VMBuffer(code.data(), static_cast<int32_t>(code.size()), 0, 0);
        // The packet's strings are lent to the interpreter for this one run, and the table that
        // was set before is put back right after it, since these strings belong to the caller.
        const std::vector<std::string>* outer = VM_SetDebugStrings(&strings);
        VM::Exec(&watch, self, other, result, locals, 0, nullptr, nullptr);
        VM_SetDebugStrings(outer);
    }
    const bool failed = run.Failed();
    if (failed) {
        // Whatever the code left in the result is dropped for the text, so a caller can write the
        // result out without checking the return value.
        RValue_Free(*result);
        *result = make_string(DEBUG_UNABLE_TO_EVALUATE);
    }
    return !failed;
}

bool Debug_ExecuteCodePacket(RValue* result, DebugReader& request) {
    DebugCodePacket packet;
    // On false the result may be untouched, as here, or hold the failure text. Debug_BreakpointHit
    // breaks on false, so a condition that cannot be read or run holds the game.
    if (!Debug_ReadCodePacket(request, &packet)) return false;
    return Debug_EvaluateWatch(packet.code, result, packet.strings);
}

void Debug_SetWatchStepLimit(int64_t steps) {
    // Zero or a negative number brings the default limit back.
    s_watchStepLimit = steps > 0 ? steps : DEBUG_WATCH_STEP_LIMIT;
}

int64_t Debug_WatchStepLimit() {
    return s_watchStepLimit;
}

void Debug_FreeWatchInstance() {
    // The next watch makes a new instance, so this can be called at any time between watches.
    s_watchInstance.reset();
}

// ---- dispatch -----------------------------------------------------------------------------------

void Debug_ReadCommand(uint32_t command, DebugWriter& reply, DebugReader& request) {
    // Each command here appends its answer to the reply it is given and sends nothing itself.
    // Bytes of the request a command leaves unread are not skipped here.
    switch (command) {
    case DEBUG_UPDATE:
        Update(reply, request);
        return;
    case DEBUG_INSTANCES:
        Instances(reply, request);
        return;
    case DEBUG_OBJECT_VARIABLES:
        ObjectVariables(reply, request);
        return;
    case DEBUG_WATCHES:
        Watches(reply, request);
        return;
    case DEBUG_STATE:
        State(reply, request);
        return;
    case DEBUG_ARRAYS:
        Arrays(reply, request);
        return;
    case DEBUG_DATA_STRUCTURES:
        DataStructures(reply, request);
        return;
    case DEBUG_PICKED_INSTANCE:
        // Only the id goes into the reply; Debug_DirectCommand answers the same command with a
        // complete message of its own.
        reply.U32(static_cast<uint32_t>(Debug_PickedInstance()));
        return;
    case DEBUG_BUFFERS:
        Buffers(reply, request);
        return;
    case DEBUG_SET_DATA_STRUCTURE:
        SetDataStructure(reply, request);
        return;
    case DEBUG_IMAGES:
        Images(reply, request);
        return;
    default:
        // An unknown command is logged and adds nothing to the reply.
        g_DebugConsole->Output("Debug_ReadCommand: unknown command %d\n", static_cast<int32_t>(command));
        return;
    }
}

bool Debug_DirectCommand(uint32_t command, zoSocket* client, DebugReader& request) {
    // These commands act at once or send their own message. True means the command was taken, even
    // if its request was malformed and changed nothing.
    switch (command) {
    case DEBUG_GAME_STRUCTURE:
        Debug_SendGameStructure(client, Debug_Reply());
        return true;
    case DEBUG_PAUSE:
        Pause();
        return true;
    case DEBUG_RESUME:
        Resume();
        return true;
    case DEBUG_STEP:
        Step(request);
        return true;
    case DEBUG_BREAKPOINTS:
        Breakpoints(request);
        return true;
    case DEBUG_RESTART:
        Restart();
        return true;
    case DEBUG_PICKED_INSTANCE:
        PickedInstanceDirect(client);
        return true;
    default:
        // Not a direct command: the request has not been read from, so it can still be handed to
        // Debug_ReadCommand.
        return false;
    }
}
