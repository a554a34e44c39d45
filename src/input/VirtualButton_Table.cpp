/*
 * Keeps the table of on-screen buttons, turns pointers held over them into key and mouse flags,
 * and draws, saves and loads them. The table and the previous step's hit mask are shared state,
 * both indexed by slot. VirtualButton_Update uses up the step's pointers and writes into the
 * current input, so the pointer copy and the clearing of one-step flags have to come before it.
 * Loading builds a second table and swaps it in once it is complete.
 */
#include "input/VirtualButton_Table.h"

#include "core/Constant_Table.h"
#include "core/Value_Convert.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Value.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Transform.h"
#include "input/Input_Hooks.h"
#include "input/Input_Services.h"
#include "input/Input_State.h"
#include "platform/Platform_Ini.h"

#include <bitset>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using HitMask = std::bitset<VIRTUAL_BUTTON_SLOTS>;

// count bounds the lookups and loops. A loaded table may set it below 128, while the array keeps
// its full size.
struct VirtualButtonSet {
    VirtualButton slots[VIRTUAL_BUTTON_SLOTS];
    int32_t count = VIRTUAL_BUTTON_SLOTS;
    std::string texture; // options.ini's "TEXTURE", kept
};

std::unique_ptr<VirtualButtonSet> s_buttonTable;
HitMask s_previousHits;

void NumberSlots(VirtualButtonSet& table) {
    for (int32_t i = 0; i < VIRTUAL_BUTTON_SLOTS; ++i) table.slots[i].slot = static_cast<int16_t>(i);
}

// The value of a script constant named by options.ini, cut to its low byte; 0 when unknown.
int32_t ConstantByte(const char* name) {
    const RValue* value = Code_Constant_Lookup(name);
    if (value == nullptr) return 0;
    return RValue_ReadInt32(*value) & 0xFF;
}

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A result of 0 matters to VirtualButton_Update, which looks at the mouse button only when the key
// is 0. Plain text gives its first byte unchanged, so "A" is 65 and "a" is 97. The unsigned casts
// keep bytes above 127 from going negative.
int32_t IniKeyCode(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    if (StartsWith(text, "VK_")) return ConstantByte(text);
    if (StartsWith(text, "MB_") || std::isspace(static_cast<unsigned char>(text[0]))) return 0;
    return static_cast<unsigned char>(text[0]);
}

int32_t IniButton(const char* text) {
    return text != nullptr && StartsWith(text, "MB_") ? ConstantByte(text) : 0;
}

// Sets the flags of one input for a slot from this step's hit and whether it changed.
void Apply(uint8_t* pressed, uint8_t* down, uint8_t* released, bool now, bool moved) {
    // A touch held for two steps gives pressed in the first, down in the second and released in
    // the third. No flag is ever written as 0, which leaves those from real input standing.
    if (now && moved) *pressed = 1;
    if (now && !moved) *down = 1;
    if (!now && moved) *released = 1;
}

void DefaultOverlayBegin(gfx::DeviceMatrix saved[3], int32_t width, int32_t height) {
    for (int32_t m = 0; m < 3; ++m) GR_Matrix_Get(m, &saved[m]);
    GR_SetProjectionOrtho(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
    GR_Matrix_Set(kMatrixWorld, gfx::DeviceMatrix::Identity());
}

void DefaultOverlayEnd(const gfx::DeviceMatrix saved[3]) {
    // Flushed while the overlay's matrices are still set; the queued rectangles would otherwise be
    // drawn with the restored ones.
    GR_Batch_Flush();
    for (int32_t m = 0; m < 3; ++m) GR_Matrix_Set(m, saved[m]);
}

} // namespace

void VirtualButton_CreateTable() {
    if (s_buttonTable) return;
    s_buttonTable = std::make_unique<VirtualButtonSet>();
    NumberSlots(*s_buttonTable);
}

void VirtualButton_FreeTable() {
    s_buttonTable.reset();
    s_previousHits.reset();
}

bool VirtualButton_TableExists() {
    return s_buttonTable != nullptr;
}

int32_t VirtualButton_Count() {
    return s_buttonTable ? s_buttonTable->count : 0;
}

// Free slots are returned too. The pointer goes into the table, so it dies when the table is freed
// or a loaded one replaces it.
VirtualButton* VirtualButton_Get(int32_t slot) {
    if (!s_buttonTable || slot < 0 || slot >= s_buttonTable->count) return nullptr;
    return &s_buttonTable->slots[slot];
}

// The slot stays free until its flags are set, so a caller must set them before asking again or it
// gets the same slot.
int32_t VirtualButton_FindFree() {
    for (int32_t i = 0; i < VirtualButton_Count(); ++i)
        if (s_buttonTable->slots[i].flags == 0) return i;
    return -1;
}

void VirtualButton_Delete(int32_t slot) {
    if (VirtualButton* button = VirtualButton_Get(slot)) button->flags = 0;
}

void VirtualButton_ClearAll() {
    for (int32_t i = 0; i < VirtualButton_Count(); ++i) s_buttonTable->slots[i].flags = 0;
}

void VirtualButton_ResetHits() {
    s_previousHits.reset();
}

void VirtualButton_ReadIni(const IniFile& ini) {
    VirtualButton_CreateTable();
    const int32_t count = ini.ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    if (const char* texture = ini.ReadString("IO_VIRTUAL_BUTTONS", "TEXTURE", nullptr))
        s_buttonTable->texture = texture;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = VirtualButton_FindFree();
        // Without a free slot the remaining entries are skipped.
        if (slot < 0) break;
        char section[32];
        // The section number and the slot can differ: with slots 0 and 1 taken, IO_BUTTON_0 lands
        // in slot 2.
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", i);
        VirtualButton& b = s_buttonTable->slots[slot];
        b.x = ini.ReadInt(section, "X", 0);
        b.y = ini.ReadInt(section, "Y", 0);
        b.width = ini.ReadInt(section, "W", 0);
        b.height = ini.ReadInt(section, "H", 0);
        b.u = ini.ReadInt(section, "U", 0);
        b.v = ini.ReadInt(section, "V", 0);
        // Summed in 64 bits because a large X plus W could overflow int32_t, which is undefined
        // for signed values.
        b.right = static_cast<int32_t>(static_cast<int64_t>(b.x) + b.width);
        b.bottom = static_cast<int32_t>(static_cast<int64_t>(b.y) + b.height);
        b.key = IniKeyCode(ini.ReadString(section, "KEY", nullptr));
        b.mouseButton = IniButton(ini.ReadString(section, "BUTTON", nullptr));
        b.flags = VIRTUAL_BUTTON_IN_USE;
    }
}

void VirtualButton_Update() {
    if (!s_buttonTable) return;
    float m[16];
    Input_GuiInverseMatrix(m);
    HitMask hits;
    uint32_t* pointers = IO_PointerStepTable();
    for (int32_t p = 0; p < IO_POINTER_RECORDS; ++p) {
        uint32_t* record = pointers + p * IO_POINTER_WORDS;
        if ((record[0] & IO_POINTER_DOWN) == 0) continue;
        // The words are unsigned, so the cast restores negative positions: 0xFFFFFFFF is -1.
        const double x = static_cast<int32_t>(record[1]);
        const double y = static_cast<int32_t>(record[2]);
        // Maps the window position to GUI space, with the translation in m[12] and m[13]. The
        // result is cut toward zero: with a scale of 0.5 and no translation, 101 gives 50, and -1
        // gives 0, which still hits a button starting at 0.
        const double gx = std::trunc(x * m[0] + y * m[4] + m[12]);
        const double gy = std::trunc(x * m[1] + y * m[5] + m[13]);
        for (int32_t j = 0; j < s_buttonTable->count; ++j) {
            const VirtualButton& b = s_buttonTable->slots[j];
            if ((b.flags & VIRTUAL_BUTTON_IN_USE) == 0) continue;
            // Right and bottom are exclusive: x 10 with width 20 covers 10 to 29. The loop goes on
            // after a hit, so one pointer can hold overlapping buttons together.
            if (b.x <= gx && gx < b.right && b.y <= gy && gy < b.bottom) hits.set(static_cast<size_t>(j));
        }
        record[0] = 0; // consumed for this step
    }
    // Marks the slots whose state differs from the last step. If slots 1 and 2 were hit before and
    // 0 and 1 are hit now, 0 gets pressed, 1 down and 2 released.
    const HitMask changed = s_previousHits ^ hits;
    IOCurrentState& input = IO_Current();
    for (int32_t j = 0; j < s_buttonTable->count; ++j) {
        const VirtualButton& b = s_buttonTable->slots[j];
        if ((b.flags & VIRTUAL_BUTTON_IN_USE) == 0) continue;
        const bool now = hits.test(static_cast<size_t>(j));
        const bool moved = changed.test(static_cast<size_t>(j));
        // A key wins over a mouse button. The range checks also keep values that came from a saved
        // game inside the flag arrays.
        if (b.key >= 1 && b.key <= 255) {
            Apply(&input.keys.pressed[b.key], &input.keys.down[b.key], &input.keys.released[b.key], now, moved);
        } else if (b.key == 0 && b.mouseButton >= 1 && b.mouseButton <= IO_MOUSE_BUTTONS) {
            const int32_t i = b.mouseButton - 1;
            Apply(&input.mousePressed[0][i], &input.mouseDown[0][i], &input.mouseReleased[0][i], now, moved);
        }
    }
    s_previousHits = hits;
}

std::vector<VirtualButtonVertex> VirtualButton_Vertices(int32_t backWidth, int32_t backHeight, int32_t guiWidth,
                                                        int32_t guiHeight, int32_t offsetX, int32_t offsetY) {
    std::vector<VirtualButtonVertex> vertices;
    if (!s_buttonTable) return vertices;
    const float guiW = static_cast<float>(guiWidth == -1 ? backWidth : guiWidth);
    const float guiH = static_cast<float>(guiHeight == -1 ? backHeight : guiHeight);
    const float spanX = static_cast<float>(backWidth - 2 * offsetX);
    const float spanY = static_cast<float>(backHeight - 2 * offsetY);
    const float ox = static_cast<float>(offsetX);
    const float oy = static_cast<float>(offsetY);
    for (int32_t j = 0; j < s_buttonTable->count; ++j) {
        const VirtualButton& b = s_buttonTable->slots[j];
        if ((b.flags & VIRTUAL_BUTTON_VISIBLE) == 0) continue;
        // With a back buffer 1280 wide, an offset of 160 and a GUI 640 wide, the span is 960, so x
        // 320 lands at 320 / 640 * 960 + 160 = 640.
        const float x0 = static_cast<float>(b.x) / guiW * spanX + ox;
        const float y0 = static_cast<float>(b.y) / guiH * spanY + oy;
        const float x1 = static_cast<float>(b.right) / guiW * spanX + ox;
        const float y1 = static_cast<float>(b.bottom) / guiH * spanY + oy;
        const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (const auto& c : corners) vertices.push_back({c[0], c[1], 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f});
    }
    return vertices;
}

void VirtualButton_Draw() {
    if (!s_buttonTable || g_Display.device == nullptr) return;
    const InputHooks& services = Input_Hooks();
    int32_t backWidth = g_Display.backBufferWidth, backHeight = g_Display.backBufferHeight;
    if (services.backBufferSize != nullptr) services.backBufferSize(&backWidth, &backHeight);
    int32_t guiWidth = -1, guiHeight = -1;
    if (services.guiSize != nullptr) services.guiSize(&guiWidth, &guiHeight);
    int32_t offsetX = 0, offsetY = 0;
    if (services.appSurfaceOffsets != nullptr) services.appSurfaceOffsets(&offsetX, &offsetY);
    const std::vector<VirtualButtonVertex> vertices =
        VirtualButton_Vertices(backWidth, backHeight, guiWidth, guiHeight, offsetX, offsetY);
    if (vertices.empty()) return;

    // Only the default begin fills this and the default end restores from it, so the two overlay
    // hooks have to be installed as a pair.
    gfx::DeviceMatrix saved[3];
    if (services.overlayBegin != nullptr) {
        services.overlayBegin();
    } else {
        DefaultOverlayBegin(saved, backWidth, backHeight);
    }
    const int32_t count = static_cast<int32_t>(vertices.size());
    void* target = GR_Batch_Alloc(static_cast<int32_t>(gfx::PrimitiveKind::TriangleList), nullptr,
                                  static_cast<int32_t>(sizeof(VirtualButtonVertex)), count);
    // Without batch space nothing is copied, but the overlay must still end so that the matrices
    // are restored.
    if (target != nullptr) std::memcpy(target, vertices.data(), vertices.size() * sizeof(VirtualButtonVertex));
    if (services.overlayEnd != nullptr) {
        services.overlayEnd();
    } else {
        DefaultOverlayEnd(saved);
    }
}

bool VirtualButton_Save(IBuffer* buffer) {
    if (buffer == nullptr) return false;
    auto s32 = [buffer](int32_t v) { return buffer->Write(eBuffer_S32, BufferNumber(v)) == kBufferOk; };
    auto s16 = [buffer](int16_t v) { return buffer->Write(eBuffer_S16, BufferNumber(v)) == kBufferOk; };
    const int32_t count = VirtualButton_Count();
    bool ok = s32(VIRTUAL_BUTTON_SAVE_TAG) && s32(count);
    for (int32_t j = 0; ok && j < count; ++j) {
        const VirtualButton& b = s_buttonTable->slots[j];
        // The order must match the reads in VirtualButton_ReadSaved, and the first failed write
        // stops the rest. Free slots are written as well, since a slot is known by its place in
        // the section.
        ok = s16(b.flags) && s16(b.slot) && s32(b.x) && s32(b.y) && s32(b.right) && s32(b.bottom) && s32(b.width) &&
             s32(b.height) && s32(b.u) && s32(b.v) && s32(b.key) && s32(b.mouseButton);
    }
    return ok;
}

// On success the caller owns the result and must hand it once to VirtualButton_ApplySaved or
// VirtualButton_DiscardSaved. It travels as a void pointer because its type is local to this
// source. On an early return the half-read table is freed and the running one is untouched.
void* VirtualButton_ReadSaved(IBuffer* buffer, bool* ok) {
    *ok = false;
    if (buffer == nullptr) return nullptr;
    auto read = [buffer](int type, int32_t* out) {
        BufferValueOut value;
        if (buffer->Read(type, value) != kBufferOk || value.kind != BufferValueOut::Kind::Number) return false;
        *out = static_cast<int32_t>(value.number);
        return true;
    };
    int32_t tag = 0, count = 0;
    if (!read(eBuffer_S32, &tag) || tag != VIRTUAL_BUTTON_SAVE_TAG) return nullptr;
    // The table has room for 128 slots: a larger (or negative) count is not a button table.
    if (!read(eBuffer_S32, &count) || count < 0 || count > VIRTUAL_BUTTON_SLOTS) return nullptr;
    auto loaded = std::make_unique<VirtualButtonSet>();
    NumberSlots(*loaded);
    loaded->count = count;
    for (int32_t j = 0; j < count; ++j) {
        VirtualButton& b = loaded->slots[j];
        int32_t flags = 0, number = 0;
        int32_t* fields[] = {&b.x, &b.y, &b.right, &b.bottom, &b.width, &b.height, &b.u, &b.v, &b.key, &b.mouseButton};
        if (!read(eBuffer_S16, &flags) || !read(eBuffer_S16, &number)) return nullptr;
        for (int32_t* field : fields)
            if (!read(eBuffer_S32, field)) return nullptr;
        b.flags = static_cast<int16_t>(flags);
        // A slot keeps its own number whatever the section says: handles are slot + 1.
    }
    *ok = true;
    return loaded.release();
}

void VirtualButton_ApplySaved(void* staged) {
    if (staged == nullptr) return;
    std::unique_ptr<VirtualButtonSet> loaded(static_cast<VirtualButtonSet*>(staged));
    // The texture name is not in the saved section, so it is carried over before the assignment
    // below destroys the old table.
    if (s_buttonTable) loaded->texture = s_buttonTable->texture;
    s_buttonTable = std::move(loaded);
}

void VirtualButton_DiscardSaved(void* staged) {
    // The cast restores the real type, as deleting through a void pointer would not run the
    // destructor. Null is accepted.
    delete static_cast<VirtualButtonSet*>(staged);
}

bool VirtualButton_Load(IBuffer* buffer) {
    bool ok = false;
    void* staged = VirtualButton_ReadSaved(buffer, &ok);
    // A refused section gives null, which VirtualButton_ApplySaved ignores, so the running table
    // stays.
    VirtualButton_ApplySaved(staged);
    return ok;
}
