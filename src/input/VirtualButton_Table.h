// Virtual buttons: up to 128 rectangles in GUI space that act as a key or a mouse button of
// device 0 while a pointer is down inside them. Scripts add them for one room; options.ini
// ("IO_VIRTUAL_BUTTONS", "IO_BUTTON_%d") adds buttons that act but are never drawn. Every
// live step the down pointers of the step's pointer table are tested against the buttons and
// consumed; the hits set pressed, down and released flags of the current input state (only
// ever set, so real keys held at the same time stay set). Visible buttons are drawn as white
// rectangles after the step. Every slot can fire (a 128-bit hit mask).
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class IBuffer;
class IniFile;

constexpr int32_t VIRTUAL_BUTTON_SLOTS = 128;
constexpr int32_t VIRTUAL_BUTTON_SAVE_TAG = 851;
constexpr int16_t VIRTUAL_BUTTON_IN_USE = 1;
constexpr int16_t VIRTUAL_BUTTON_VISIBLE = 2;

struct VirtualButton {
    int16_t flags = 0; // 0: free
    int16_t slot = 0;  // the slot's own index; script handles are slot + 1
    int32_t x = 0, y = 0, right = 0, bottom = 0, width = 0, height = 0;
    int32_t u = 0, v = 0;    // texture position from options.ini, kept and saved
    int32_t key = 0;         // 1..255, 0 for none
    int32_t mouseButton = 0; // 1..3 when key is 0
};

// Makes the table of 128 free numbered slots unless it exists (options.ini's buttons are kept).
void VirtualButton_CreateTable();
void VirtualButton_FreeTable();
bool VirtualButton_TableExists();
// The slot count (128, or what a saved game set), 0 without a table.
int32_t VirtualButton_Count();
VirtualButton* VirtualButton_Get(int32_t slot);
// The first free slot, -1 when all are taken.
int32_t VirtualButton_FindFree();
void VirtualButton_Delete(int32_t slot);
// Frees every slot (room end).
void VirtualButton_ClearAll();
// The buttons of options.ini, making the table when needed.
void VirtualButton_ReadIni(const IniFile& ini);
// Tests the step's down pointers against the buttons and sets the input flags.
void VirtualButton_Update();
// The previous step's hits are forgotten (a new run).
void VirtualButton_ResetHits();

// Six 24-byte vertices per visible slot (two triangles), in window pixels.
struct VirtualButtonVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The vertices for a back buffer of backWidth x backHeight, a GUI of guiWidth x guiHeight
// (-1: the back buffer's) and the application surface's letterbox offsets.
std::vector<VirtualButtonVertex> VirtualButton_Vertices(int32_t backWidth, int32_t backHeight, int32_t guiWidth,
                                                        int32_t guiHeight, int32_t offsetX, int32_t offsetY);
// Draws the visible buttons into the vertex batch between the overlay's begin and end.
void VirtualButton_Draw();

// The saved-game section: s32 851, s32 slot count, then per slot s16 flags, s16 slot number and
// ten s32 fields. Load gives false and changes nothing when the tag is not 851, the count is
// outside 0..128 or the buffer ends early.
bool VirtualButton_Save(IBuffer* buffer);
bool VirtualButton_Load(IBuffer* buffer);
// The section in two steps, for a saved game that must be read whole before anything changes:
// the table read aside (null with *ok false where Load refuses), then made the running table
// (the options.ini texture kept) or thrown away.
void* VirtualButton_ReadSaved(IBuffer* buffer, bool* ok);
void VirtualButton_ApplySaved(void* staged);
void VirtualButton_DiscardSaved(void* staged);
