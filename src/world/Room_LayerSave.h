// The layers of a room in a saved game (see Room_LayerSave.cpp for the record). Reading is
// staged: the section is read and checked whole into a record that is applied to a room, or
// discarded, once the whole saved game was read.
#pragma once

class CRoom;
class IBuffer;

// The number of layers (s32), then one record per layer in list order.
void Room_WriteLayersSave(CRoom* room, IBuffer* buffer);
// The staged record of one room's section; null with *ok false when it is damaged or cut short.
void* Room_ReadLayersSaveStaged(IBuffer* buffer, bool* ok);
// Reads the staged layers into the room (each placed in depth order) and frees the record.
void Room_ApplyLayersSave(CRoom* room, void* staged);
void Room_DiscardLayersSave(void* staged);
