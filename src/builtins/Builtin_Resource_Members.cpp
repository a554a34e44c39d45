// The font, object and room members of the resource family. Results start as the number 0; a
// member on a missing resource gives the default it states and changes nothing. Room members
// change the stored room resource: a running copy of the room keeps its state until the next
// copy is made from the resource.
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Sprite_Main.h"
#include "world/Event_Lists.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Class.h"
#include "world/Room_Table.h"

#include <algorithm>
#include <cmath>

namespace {

// --- fonts ---------------------------------------------------------------------------------------

int32_t s_dynamicTextureSize = 1024;

// Serves font_name and font_get_name. The index goes straight to Font_GetName, which also decides
// the text for an unknown one.
BUILTIN_ROUTINE(F_FontName) {
    RValue_SetString(result, Font_GetName(DrawArgs(argc, args).Int(0)));
}

BUILTIN_ROUTINE(F_FontExists) {
    RValue_SetReal(result, Font_Exists(DrawArgs(argc, args).Int(0)) ? 1.0 : 0.0);
}

// Asks the font itself for its name, whereas F_FontName asks the font table by index. A missing
// font still gives a string result, not a number.
BUILTIN_ROUTINE(F_FontGetFontName) {
    const CFontVT* font = Font_Data(DrawArgs(argc, args).Int(0));
    RValue_SetString(result, font != nullptr ? font->GetName() : "");
}

// Shared body of the numeric font queries. Missing is chosen per name in the table below: 0 for
// size, bold and italic, -1 for first and last.
template <double (*Read)(const CFontVT&), int Missing>
BUILTIN_ROUTINE(F_FontGet) {
    const CFontVT* font = Font_Data(DrawArgs(argc, args).Int(0));
    RValue_SetReal(result, font != nullptr ? Read(*font) : Missing);
}

// The functions from here to FontLast are Read arguments of F_FontGet, called only with a font
// that exists. Flags become 1 or 0.
double FontSize(const CFontVT& f) {
    return f.GetSize();
}
double FontBold(const CFontVT& f) {
    return f.GetBold() ? 1 : 0;
}
double FontItalic(const CFontVT& f) {
    return f.GetItalic() ? 1 : 0;
}
double FontFirst(const CFontVT& f) {
    return f.GetFirst();
}
double FontLast(const CFontVT& f) {
    return f.GetLast();
}

// Converts the six arguments in order and passes on Font_Add's return value as the result, with no
// check or error report of its own.
BUILTIN_ROUTINE(F_FontAdd) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, Font_Add(a.Text(0), a.Int(1), a.Bool(2), a.Bool(3), a.Int(4), a.Int(5)));
}

// Guard for the sprite-based font members. True leaves the result alone; false means the error is
// reported and the result already holds `missing`, so the caller must stop without writing it
// again.
bool SpriteForFont(RValue& result, int32_t sprite, const char* message, double missing) {
    if (Sprite_Exists(sprite)) return true;
    Error_ReportRuntime(message, false);
    RValue_SetReal(result, missing);
    return false;
}

// Exactly one path writes the result: the guard with -1, or Font_AddSprite's return value.
BUILTIN_ROUTINE(F_FontAddSprite) {
    const DrawArgs a(argc, args);
    if (SpriteForFont(result, a.Int(0), "Trying to create font from non-existing sprite.", -1))
        RValue_SetReal(result, Font_AddSprite(a.Int(0), a.Int(1), a.Bool(2), a.Int(3)));
}

// Differs from F_FontAddSprite in argument 1, which is read as text here and as a whole number
// there.
BUILTIN_ROUTINE(F_FontAddSpriteExt) {
    const DrawArgs a(argc, args);
    if (SpriteForFont(result, a.Int(0), "Trying to create font from non-existing sprite.", -1))
        RValue_SetReal(result, Font_AddSpriteExt(a.Int(0), a.Text(1), a.Bool(2), a.Int(3)));
}

// A missing font is reported and the replacement still tried (it fails outside the table).
template <bool Ext>
BUILTIN_ROUTINE(F_FontReplaceSprite) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    const int32_t font = a.Int(0), sprite = a.Int(1);
    if (!Font_Exists(font)) Error_ReportRuntime("Trying to replace non-existing font.", false);
    // The guard rewrites the 0 already in the result, so a failed replacement gives 0, unlike the
    // -1 of the adding members.
    if (!SpriteForFont(result, sprite, "Trying to replace font from non-existing sprite.", 0)) return;
    // Ext is a compile-time constant: argument 2 is read as text for font_replace_sprite_ext and
    // as a whole number for font_replace_sprite. The arguments after it are the same.
    const bool replaced = Ext ? Font_ReplaceSpriteExt(font, sprite, a.Text(2), a.Bool(3), a.Int(4))
                              : Font_ReplaceSprite(font, sprite, a.Int(2), a.Bool(3), a.Int(4));
    result.real = replaced ? 1 : 0;
}

BUILTIN_ROUTINE(F_FontDelete) {
    const int32_t font = DrawArgs(argc, args).Int(0);
    RValue_SetReal(result, 0.0);
    // Reports a bad index before the delete; otherwise the result becomes 1 or 0 from Font_Delete.
    if (!Font_Exists(font)) {
        Error_ReportRuntime("Trying to delete non-existing font.", false);
        return;
    }
    result.real = Font_Delete(font) ? 1 : 0;
}

BUILTIN_ROUTINE(F_FontSetDynamicTextureSize) {
    RValue_SetReal(result, 0.0);
    // One setting for all fonts, stored as passed. The getter below gives 1024 until this first
    // runs, and after a call with 2048 it gives 2048.
    s_dynamicTextureSize = DrawArgs(argc, args).Int(0);
}

BUILTIN_ROUTINE(F_FontGetDynamicTextureSize) {
    RValue_SetReal(result, s_dynamicTextureSize);
}

// --- objects -------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_ObjectName) {
    RValue_SetString(result, Object_Name(DrawArgs(argc, args).Int(0)));
}

BUILTIN_ROUTINE(F_ObjectExists) {
    RValue_SetReal(result, Object_Exists(DrawArgs(argc, args).Int(0)) ? 1.0 : 0.0);
}

// Shared body of the object queries. In the table, flags default to 0 and sprite, depth, mask and
// parent to -1. As -1 can also be a real depth, a script needs object_exists to tell the two
// apart.
template <double (*Read)(const CObject&), int Missing>
BUILTIN_ROUTINE(F_ObjectGet) {
    const CObject* object = Object_Lookup(DrawArgs(argc, args).Int(0));
    RValue_SetReal(result, object != nullptr ? Read(*object) : Missing);
}

// The functions from here to ObjectPhysics are Read arguments of F_ObjectGet. Some read a plain
// field, others go through an accessor, and flags become 1 or 0.
double ObjectSprite(const CObject& o) {
    return o.sprite;
}
double ObjectSolid(const CObject& o) {
    return o.Solid() ? 1 : 0;
}
double ObjectVisible(const CObject& o) {
    return o.Visible() ? 1 : 0;
}
double ObjectDepth(const CObject& o) {
    return o.depth;
}
double ObjectPersistent(const CObject& o) {
    return o.Persistent() ? 1 : 0;
}
double ObjectMask(const CObject& o) {
    return o.mask;
}
double ObjectParent(const CObject& o) {
    return o.parent_index;
}
double ObjectPhysics(const CObject& o) {
    return o.uses_physics ? 1 : 0;
}

// Shared body of the simple object setters. It uses up argument 0 for the look-up, so Write
// functions read from argument 1 on and never see a null object. A missing object is passed over
// without an error.
template <void (*Write)(CObject&, const DrawArgs&)>
BUILTIN_ROUTINE(F_ObjectSet) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    if (CObject* object = Object_Lookup(a.Int(0))) Write(*object, a);
}

// One setter for every object flag, with the bit chosen in the table of names.
template <uint32_t Bit>
void SetFlag(CObject& o, const DrawArgs& a) {
    // Changes only the given bit. With flags 5 and Bit 2, true gives 7; from 7, false gives 5
    // again.
    o.flags = a.Bool(1) ? (o.flags | Bit) : (o.flags & ~Bit);
}
// Writes the object's field only; no instance is touched here. The same holds for the mask and
// depth setters below.
void SetSprite(CObject& o, const DrawArgs& a) {
    o.sprite = a.Int(1);
}
void SetMask(CObject& o, const DrawArgs& a) {
    o.mask = a.Int(1);
}
// The depth is read as a whole number, so a fraction in the argument is not kept.
void SetDepth(CObject& o, const DrawArgs& a) {
    o.depth = a.Int(1);
}

// Argument 1 is the possible ancestor. A missing object gives 0, since the null test stops
// HasAncestor from being called on it.
BUILTIN_ROUTINE(F_ObjectIsAncestor) {
    const DrawArgs a(argc, args);
    const CObject* object = Object_Lookup(a.Int(0));
    RValue_SetReal(result, object != nullptr && object->HasAncestor(a.Int(1)) ? 1.0 : 0.0);
}

// Checks run from cheap to costly, and each one that fails leaves the old parent in place. Bad
// parents are reported; a missing object or one named as its own parent is passed over silently.
BUILTIN_ROUTINE(F_ObjectSetParent) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    const int32_t index = a.Int(0), parent = a.Int(1);
    if (index == parent || Object_Lookup(index) == nullptr) return;
    // Any negative number means no parent and is passed on as -1, so -4 and -1 do the same. It
    // must come before the look-up, which would report it as a non-existing parent.
    if (parent < 0) {
        Object_SetParent(index, -1);
        return;
    }
    const CObject* candidate = Object_Lookup(parent);
    if (candidate == nullptr) {
        Error_ReportRuntime("Setting a non-existing parent.", false);
        return;
    }
    // Refuses a parent that descends from the object. If 5 has parent 3, giving 3 the parent 5
    // finds 3 among the ancestors of 5 and stops. Without this, a walk up the parents could go
    // round forever.
    if (candidate->HasAncestor(index)) {
        Error_ReportRuntime("Creating a cycle in the parent relation.", false);
        return;
    }
    // The lists are built after the new link is in place, since lists built before it would
    // reflect the old parent. A refused link changes nothing and needs no rebuild.
    if (Object_SetParent(index, parent)) ObjectLists_Build(true);
}

// Reads no arguments; the result is what Object_Add returns.
BUILTIN_ROUTINE(F_ObjectAdd) {
    RValue_SetReal(result, Object_Add());
}

BUILTIN_ROUTINE(F_ObjectDelete) {
    const int32_t index = DrawArgs(argc, args).Int(0);
    RValue_SetReal(result, 0.0);
    // Only a missing object raises the error. A delete that fails later shows just as a 0 result.
    if (!Object_Exists(index)) {
        Error_ReportRuntime("Trying to delete non-existing object.", false);
        return;
    }
    result.real = Object_Delete(index) ? 1 : 0;
}

// (object, event type, event number): the object's own handler of that event loses its code, then
// the per-event object lists are built again so that the object leaves that event's list.
BUILTIN_ROUTINE(F_ObjectEventClear) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    const CObject* object = Object_Lookup(a.Int(0));
    if (object == nullptr) return;
    CEvent* event = object->GetEvent(a.Int(1), a.Int(2));
    // With no handler there is nothing to clear, so the rebuild of the lists is skipped as well.
    if (event == nullptr) return;
    event->Clear();
    ObjectLists_Build(true);
}

// Keeps the name callable: it writes a console line, reads no arguments and gives 0.
BUILTIN_ROUTINE(F_ObjectEventAdd) {
    RValue_SetReal(result, 0.0);
    g_DebugConsole->Output("object_event_add :: deprecated function\n");
}

// --- rooms ---------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_RoomName) {
    RValue_SetString(result, Room_GetName(DrawArgs(argc, args).Int(0)));
}

BUILTIN_ROUTINE(F_RoomExists) {
    RValue_SetReal(result, Room_Exists(DrawArgs(argc, args).Int(0)) ? 1.0 : 0.0);
}

// The room counterpart of F_ObjectSet: argument 0 finds the room, Write reads the rest, and a
// missing room is passed over with a result of 0.
template <void (*Write)(CRoom&, const DrawArgs&)>
BUILTIN_ROUTINE(F_RoomSet) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    if (CRoom* room = Room_Data(a.Int(0))) Write(*room, a);
}

void SetWidth(CRoom& r, const DrawArgs& a) {
    r.width = a.Int(1);
}
void SetHeight(CRoom& r, const DrawArgs& a) {
    r.height = a.Int(1);
}
void SetCaption(CRoom& r, const DrawArgs& a) {
    // Text can give null, which must not reach the assignment to a string field. SetCode guards
    // the same way.
    const char* text = a.Text(1);
    r.caption = text != nullptr ? text : "";
}
// Stores only the text; nothing is compiled or run at this point.
void SetCode(CRoom& r, const DrawArgs& a) {
    const char* text = a.Text(1);
    r.creation_code_text = text != nullptr ? text : "";
}
void SetPersistent(CRoom& r, const DrawArgs& a) {
    r.persistent = a.Bool(1);
}
// Sets two fields at once: the colour from argument 1 and whether it is shown from argument 2.
void SetColour(CRoom& r, const DrawArgs& a) {
    r.colour = a.Colour(1);
    r.show_colour = a.Bool(2);
}
void SetViewEnabled(CRoom& r, const DrawArgs& a) {
    r.views_enabled = a.Bool(1);
}
// The unnamed parameter is there only to match the Write signature of F_RoomSet; the same goes for
// ClearTiles.
void ClearInstances(CRoom& r, const DrawArgs&) {
    r.instances.clear();
}
void ClearTiles(CRoom& r, const DrawArgs&) {
    Room_ClearTileDefinitions(r);
}

// Accepts 0 to ROOM_BACKGROUND_COUNT - 1. It must run before backgrounds is indexed, as the slot
// comes straight from the script.
bool SlotInRange(int32_t slot) {
    return slot >= 0 && slot < ROOM_BACKGROUND_COUNT;
}

void SetBackground(CRoom& r, const DrawArgs& a) {
    const int32_t slot = a.Int(1);
    if (!SlotInRange(slot)) return;
    RoomBackground& b = r.backgrounds[slot];
    b.visible = a.Bool(2);
    b.foreground = a.Bool(3);
    b.index = a.Int(4);
    b.x = a.Float(5);
    b.y = a.Float(6);
    b.tile_x = a.Bool(7);
    b.tile_y = a.Bool(8);
    // The call has no scale arguments, so any earlier scale of this slot is reset to 1. The other
    // fields written here come from arguments 2 to 11.
    b.scale_x = b.scale_y = 1;
    b.speed_x = a.Float(9);
    b.speed_y = a.Float(10);
    b.alpha = a.Float(11);
}

// The view's angle is kept.
void SetView(CRoom& r, const DrawArgs& a) {
    const int32_t slot = a.Int(1);
    // A slot outside the room's views is ignored without an error, before the array is indexed.
    if (slot < 0 || slot >= ROOM_VIEW_COUNT) return;
    RoomView& v = r.views[slot];
    v.visible = a.Bool(2);
    v.x = a.Float(3);
    v.y = a.Float(4);
    v.width = a.Float(5);
    v.height = a.Float(6);
    // The view rectangle above is read as floats, while port, border, speed and follow are whole
    // numbers.
    v.port_x = a.Int(7);
    v.port_y = a.Int(8);
    v.port_width = a.Int(9);
    v.port_height = a.Int(10);
    v.border_x = a.Int(11);
    v.border_y = a.Int(12);
    v.speed_x = a.Int(13);
    v.speed_y = a.Int(14);
    v.follow = a.Int(15);
}

// Changes a view's visibility and port only. The port comes from arguments 3 to 6 here, but from 7
// to 10 in SetView, so the two lists cannot be swapped.
void SetViewport(CRoom& r, const DrawArgs& a) {
    const int32_t slot = a.Int(1);
    if (slot < 0 || slot >= ROOM_VIEW_COUNT) return;
    RoomView& v = r.views[slot];
    v.visible = a.Bool(2);
    v.port_x = a.Int(3);
    v.port_y = a.Int(4);
    v.port_width = a.Int(5);
    v.port_height = a.Int(6);
}

// Stores the camera number for one view slot; slots out of range are ignored.
void SetCamera(CRoom& r, const DrawArgs& a) {
    const int32_t slot = a.Int(1);
    if (slot >= 0 && slot < ROOM_VIEW_COUNT) r.views[slot].camera = a.Int(2);
}

// Gives an array of five numbers in every case: visible, port x, port y, port width, port height.
// A missing room or a bad slot gives five zeros, which look the same as a hidden view with an
// empty port.
BUILTIN_ROUTINE(F_RoomGetViewport) {
    const DrawArgs a(argc, args);
    const CRoom* room = Room_Data(a.Int(0));
    const int32_t slot = a.Int(1);
    double values[5] = {0, 0, 0, 0, 0};
    if (room != nullptr && slot >= 0 && slot < ROOM_VIEW_COUNT) {
        const RoomView& v = room->views[slot];
        values[0] = v.visible ? 1 : 0;
        values[1] = v.port_x;
        values[2] = v.port_y;
        values[3] = v.port_width;
        values[4] = v.port_height;
    }
    // Releases what the result holds before the array replaces it; the values were read out
    // beforehand.
    RValue_Free(result);
    result = make_array();
    // Filled from index 4 down, so the first write already touches the highest index.
    for (int32_t i = 4; i >= 0; --i) RefArray_SetValue(result, make_real(values[i]), i);
}

BUILTIN_ROUTINE(F_RoomGetCamera) {
    const DrawArgs a(argc, args);
    const CRoom* room = Room_Data(a.Int(0));
    const int32_t slot = a.Int(1);
    // The room and slot tests stop the evaluation before views is indexed. Either one failing
    // gives -1.
    RValue_SetReal(result, room != nullptr && slot >= 0 && slot < ROOM_VIEW_COUNT ? room->views[slot].camera : -1);
}

BUILTIN_ROUTINE(F_RoomAdd) {
    RValue_SetReal(result, Room_Add());
}

BUILTIN_ROUTINE(F_RoomDuplicate) {
    const int32_t index = DrawArgs(argc, args).Int(0);
    // A missing room gives -1 with no error raised, unlike background_duplicate, which reports it.
    RValue_SetReal(result, Room_Data(index) != nullptr ? Room_Duplicate(index) : -1);
}

BUILTIN_ROUTINE(F_RoomAssign) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    // Room_Assign judges both indices; here its failure is only turned into an error. The result
    // stays 0.
    if (!Room_Assign(a.Int(0), a.Int(1))) Error_ReportRuntime("Error assigning a room.", false);
}

BUILTIN_ROUTINE(F_RoomInstanceAdd) {
    const DrawArgs a(argc, args);
    CRoom* room = Room_Data(a.Int(0));
    // The position is read as floats and argument 3 as a whole number. The result is what
    // Room_AddInstanceDefinition returns, or -1 when the room is missing.
    RValue_SetReal(result, room != nullptr ? Room_AddInstanceDefinition(*room, a.Float(1), a.Float(2), a.Int(3)) : -1);
}

// room_tile_add_ext's blend carries the alpha (clamped to 0..1, times 255, truncated) in its
// top byte over white.
template <bool Ext>
BUILTIN_ROUTINE(F_RoomTileAdd) {
    const DrawArgs a(argc, args);
    // Starts at -1 so that both early exits below mean that no tile was added.
    RValue_SetReal(result, -1.0);
    // The background is checked before the room and is the only one reported; a missing room gives
    // -1 silently.
    if (!Background_Exists(a.Int(1))) {
        Error_ReportRuntime("Background does not exist.", false);
        return;
    }
    CRoom* room = Room_Data(a.Int(0));
    if (room == nullptr) return;
    // Defaults for the plain member: unscaled and opaque white.
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t blend = 0xFFFFFFFFu;
    // Arguments 9 to 11 are read only in the extended form, so room_tile_add does not need them.
    if (Ext) {
        xscale = a.Float(9);
        yscale = a.Float(10);
        const float alpha = std::clamp(a.Float(11), 0.0f, 1.0f);
        // Alpha 0.5 gives 127.5, cut to 127 (0x7F), so blend is 0x7FFFFFFF. Alpha 2 is clamped to
        // 1 and gives 0xFFFFFFFF. Without the clamp, values above 1 would not fit the top byte.
        blend = uint32_t(alpha * 255.0f) << 24 | 0xFFFFFFu;
    }
    // Arguments 6 to 8 pass through Int before becoming floats, so they reach the tile as whole
    // numbers.
    result.real = Room_AddTileDefinition(*room, a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), float(a.Int(6)),
                                         float(a.Int(7)), float(a.Int(8)), xscale, yscale, blend);
}

// Maps script names to routines. The second template argument of the getters is the number given
// for a missing resource, so changing it changes what scripts see. A name must not repeat one from
// another list, or BuiltinBinder records a duplicate.
const BuiltinImpl kResourceMemberBuiltins[] = {
    {"font_name", F_FontName},
    {"font_exists", F_FontExists},
    {"font_get_name", F_FontName},
    {"font_get_fontname", F_FontGetFontName},
    {"font_get_size", F_FontGet<FontSize, 0>},
    {"font_get_bold", F_FontGet<FontBold, 0>},
    {"font_get_italic", F_FontGet<FontItalic, 0>},
    {"font_get_first", F_FontGet<FontFirst, -1>},
    {"font_get_last", F_FontGet<FontLast, -1>},
    {"font_add", F_FontAdd},
    {"font_add_sprite", F_FontAddSprite},
    {"font_add_sprite_ext", F_FontAddSpriteExt},
    {"font_replace_sprite", F_FontReplaceSprite<false>},
    {"font_replace_sprite_ext", F_FontReplaceSprite<true>},
    {"font_delete", F_FontDelete},
    {"font_set_dynamic_texture_size", F_FontSetDynamicTextureSize},
    {"font_get_dynamic_texture_size", F_FontGetDynamicTextureSize},
    {"object_name", F_ObjectName},
    {"object_exists", F_ObjectExists},
    {"object_get_name", F_ObjectName},
    {"object_get_sprite", F_ObjectGet<ObjectSprite, -1>},
    {"object_get_solid", F_ObjectGet<ObjectSolid, 0>},
    {"object_get_visible", F_ObjectGet<ObjectVisible, 0>},
    {"object_get_depth", F_ObjectGet<ObjectDepth, -1>},
    {"object_set_depth", F_ObjectSet<SetDepth>},
    {"object_get_persistent", F_ObjectGet<ObjectPersistent, 0>},
    {"object_get_mask", F_ObjectGet<ObjectMask, -1>},
    {"object_get_parent", F_ObjectGet<ObjectParent, -1>},
    {"object_get_physics", F_ObjectGet<ObjectPhysics, 0>},
    {"object_is_ancestor", F_ObjectIsAncestor},
    {"object_set_sprite", F_ObjectSet<SetSprite>},
    {"object_set_solid", F_ObjectSet<SetFlag<OBJECT_SOLID>>},
    {"object_set_visible", F_ObjectSet<SetFlag<OBJECT_VISIBLE>>},
    {"object_set_persistent", F_ObjectSet<SetFlag<OBJECT_PERSISTENT>>},
    {"object_set_mask", F_ObjectSet<SetMask>},
    {"object_set_parent", F_ObjectSetParent},
    {"object_set_collisions", F_ObjectSet<SetFlag<OBJECT_COLLISIONS>>},
    {"object_add", F_ObjectAdd},
    {"object_delete", F_ObjectDelete},
    {"object_event_clear", F_ObjectEventClear},
    {"object_event_add", F_ObjectEventAdd},
    {"room_name", F_RoomName},
    {"room_exists", F_RoomExists},
    {"room_get_name", F_RoomName},
    {"room_set_width", F_RoomSet<SetWidth>},
    {"room_set_height", F_RoomSet<SetHeight>},
    {"room_set_caption", F_RoomSet<SetCaption>},
    {"room_set_code", F_RoomSet<SetCode>},
    {"room_set_persistent", F_RoomSet<SetPersistent>},
    {"room_set_background_color", F_RoomSet<SetColour>},
    {"room_set_background_colour", F_RoomSet<SetColour>},
    {"room_set_background", F_RoomSet<SetBackground>},
    {"room_set_view", F_RoomSet<SetView>},
    {"room_set_viewport", F_RoomSet<SetViewport>},
    {"room_get_viewport", F_RoomGetViewport},
    {"room_set_view_enabled", F_RoomSet<SetViewEnabled>},
    {"room_add", F_RoomAdd},
    {"room_duplicate", F_RoomDuplicate},
    {"room_assign", F_RoomAssign},
    {"room_instance_add", F_RoomInstanceAdd},
    {"room_instance_clear", F_RoomSet<ClearInstances>},
    {"room_tile_add", F_RoomTileAdd<false>},
    {"room_tile_add_ext", F_RoomTileAdd<true>},
    {"room_tile_clear", F_RoomSet<ClearTiles>},
    {"room_get_camera", F_RoomGetCamera},
    {"room_set_camera", F_RoomSet<SetCamera>},
};

} // namespace

// Hands the table to the code that gathers the implementation lists; everything else here is local
// to the file.
BuiltinImplList ResourceMembers_Builtins() {
    return MakeBuiltinImplList(kResourceMemberBuiltins);
}
