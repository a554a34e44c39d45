// Sprite and background drawing built-ins and the fast entries of compiled draw events.
//
// Each built-in reads its arguments (indices, sub-images and colours as 32-bit integers,
// everything else as 32-bit floats), picks the sprite and the sub-image and hands the drawing to
// the sprite or background, which queue textured quads. A negative sub-image stands for the
// calling instance's image_index floored; the sprite takes the sub-image modulo its frame count.
// The variants without a colour draw white with the current draw alpha.
#include "builtins/Builtin_Direct_Draw.h"
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"
#include "builtins/Builtin_Families.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "gfx/GR_Primitive.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Main.h"
#include "world/Instance_Class.h"
#include "world/Instance_Drawn.h"
#include "world/Room_Main.h"

#include <cmath>
#include <cstdio>

namespace {

// Two sets of entries lead to the same sprite draw calls: script built-ins that unpack an argument
// list, and Direct_ functions that take typed values. Both find the sprite first, report a missing
// one and then draw nothing. They can differ in the frame picked for a negative sub-image: the
// built-ins round image_index down, while the Direct_ entries that take int32_t arguments cut it
// toward zero. Background built-ins resolve their index to either a background or a sprite and
// make the matching call on whichever was found.
constexpr uint32_t kWhite = 0xFFFFFF;

// Marks the instance whose own sprite is drawn for the length of the draw.
class DrawingInstanceScope {
public:
    explicit DrawingInstanceScope(CInstance* instance) { Draw_SetDrawingInstance(instance); }
    // Clears the mark to null and does not bring back an earlier instance, so these scopes must
    // not be nested: the end of an inner one would also clear the outer one's mark.
    ~DrawingInstanceScope() { Draw_SetDrawingInstance(nullptr); }
    // Copying is barred because the destructor of a copy would clear the mark while the first
    // scope is still drawing.
    DrawingInstanceScope(const DrawingInstanceScope&) = delete;
    DrawingInstanceScope& operator=(const DrawingInstanceScope&) = delete;
};

void ReportMissingSprite() {
    Error_ReportRuntime("Trying to draw non-existing sprite.", false);
}

// The sprite `index` and the sub-image `subimg` (a negative one replaced by the instance's
// floored image_index); null, after the report, when the sprite does not exist.
CSprite* SpriteDraw_SpriteAndFrame(CInstance* self, int32_t index, int32_t subimg, int32_t* frame) {
    *frame = subimg < 0 ? Draw_InstanceFrame(self) : subimg;
    // The frame is already stored by now, so it is set even when the sprite turns out to be
    // missing. Callers must test the returned pointer before drawing.
    CSprite* sprite = Sprite_Exists(index) ? Sprite_Data(index) : nullptr;
    if (sprite == nullptr) ReportMissingSprite();
    return sprite;
}

// The sprite of argument 0 and the sub-image of argument 1, as above. The sub-image is read
// first, so that a wrong kind in both is reported for it first, as it always was.
CSprite* Graphics_GetSpriteArgs(CInstance* self, const DrawArgs& a, int32_t* subimg) {
    // A separate variable is what fixes the order: C++ does not say which argument of a call is
    // evaluated first, so reading both inside the call below could swap the reports.
    const int32_t requested = a.Int(1);
    return SpriteDraw_SpriteAndFrame(self, a.Int(0), requested, subimg);
}

// The built-ins that take parts of frames draw bitmap sprites only.
bool RefusesKind(const CSprite& sprite, const char* name) {
    // True means that the error is already reported and the caller must stop. Any kind that is
    // neither bitmap nor vector gets the skeleton message.
    if (sprite.kind == SPRITE_KIND_BITMAP) return false;
    char message[128];
    std::snprintf(message, sizeof message,
                  sprite.kind == SPRITE_KIND_VECTOR ? "%s: not supported for vector sprites"
                                                    : "%s: not supported for skeleton based sprites",
                  name);
    Error_ReportRuntime(message, false);
    return true;
}

BUILTIN_ROUTINE(F_DrawSelf) {
    // Shares the compiled entry, so a script call and a compiled draw event draw the instance in
    // exactly the same way.
    Direct_draw_self(self);
}

BUILTIN_ROUTINE(F_SpriteDrawSprite) {
    const DrawArgs a(argc, args);
    int32_t frame;
    if (CSprite* sprite = Graphics_GetSpriteArgs(self, a, &frame)) sprite->DrawSimple(frame, a.Float(2), a.Float(3));
}

BUILTIN_ROUTINE(F_DrawSpriteExt) {
    const DrawArgs a(argc, args);
    int32_t frame;
    if (CSprite* sprite = Graphics_GetSpriteArgs(self, a, &frame))
        sprite->Draw(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Colour(7), a.Float(8));
}

// The sub-image as given: -1 is the last frame once wrapped.
BUILTIN_ROUTINE(F_DrawSpritePos) {
    const DrawArgs a(argc, args);
    // Fetched directly, without the shared helper, because that helper would replace a negative
    // sub-image with the instance's own frame.
    CSprite* sprite = Sprite_Data(a.Int(0));
    if (sprite == nullptr) {
        ReportMissingSprite();
        return;
    }
    if (RefusesKind(*sprite, "draw_sprite_pos")) return;
    // Arguments 2 to 9 are the x and y of the four corners and argument 10 is the alpha. The
    // colour is fixed to white, but the alpha comes from the script and not from the current draw
    // alpha.
    sprite->DrawPos(a.Int(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), a.Float(8),
                    a.Float(9), kWhite, a.Float(10));
}

BUILTIN_ROUTINE(F_DrawSpritePart) {
    const DrawArgs a(argc, args);
    int32_t frame;
    CSprite* sprite = Graphics_GetSpriteArgs(self, a, &frame);
    // The null test has to come first, since RefusesKind takes the sprite by reference.
    if (sprite == nullptr || RefusesKind(*sprite, "draw_sprite_part")) return;
    // Arguments 2 to 5 give left, top, width and height of the part inside the frame, and 6 and 7
    // the place to draw it. The scale is fixed at 1.
    sprite->DrawPart(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), 1.0f, 1.0f, kWhite,
                     GR_Draw_GetAlpha());
}

BUILTIN_ROUTINE(F_DrawSpritePartExt) {
    const DrawArgs a(argc, args);
    int32_t frame;
    CSprite* sprite = Graphics_GetSpriteArgs(self, a, &frame);
    if (sprite == nullptr || RefusesKind(*sprite, "draw_sprite_part_ext")) return;
    // The first eight arguments match draw_sprite_part; 8 and 9 add the scale, 10 the colour and
    // 11 an alpha that takes the place of the current draw alpha.
    sprite->DrawPart(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), a.Float(8),
                     a.Float(9), a.Colour(10), a.Float(11));
}

BUILTIN_ROUTINE(F_DrawSpriteGeneral) {
    const DrawArgs a(argc, args);
    int32_t frame;
    CSprite* sprite = Graphics_GetSpriteArgs(self, a, &frame);
    if (sprite == nullptr || RefusesKind(*sprite, "draw_sprite_general")) return;
    // Arguments 2 to 9 are laid out as in draw_sprite_part_ext. Then come the rotation in 10, one
    // colour for each corner in 11 to 14 and the alpha in 15.
    sprite->DrawGeneral(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), a.Float(8),
                        a.Float(9), a.Float(10), a.Colour(11), a.Colour(12), a.Colour(13), a.Colour(14), a.Float(15));
}

BUILTIN_ROUTINE(F_DrawSpriteStretched) {
    const DrawArgs a(argc, args);
    int32_t frame;
    // Arguments 4 and 5 are the wanted width and height of the result, not scale factors as in
    // draw_sprite_ext.
    if (CSprite* sprite = Graphics_GetSpriteArgs(self, a, &frame))
        sprite->DrawStretched(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), kWhite, GR_Draw_GetAlpha());
}

BUILTIN_ROUTINE(F_DrawSpriteStretchedExt) {
    const DrawArgs a(argc, args);
    int32_t frame;
    if (CSprite* sprite = Graphics_GetSpriteArgs(self, a, &frame))
        sprite->DrawStretched(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Colour(6), a.Float(7));
}

BUILTIN_ROUTINE(F_DrawSpriteTiled) {
    const DrawArgs a(argc, args);
    int32_t frame;
    CSprite* sprite = Graphics_GetSpriteArgs(self, a, &frame);
    if (sprite == nullptr) return;
    float width, height;
    Draw_RoomArea(&width, &height);
    // The area to fill starts at 0, 0 and has the size of the current room. With no current room,
    // Draw_RoomArea gives 0 by 0.
    sprite->DrawTiled(frame, a.Float(2), a.Float(3), 1.0f, 1.0f, true, true, 0.0f, 0.0f, width, height, kWhite,
                      GR_Draw_GetAlpha());
}

BUILTIN_ROUTINE(F_DrawSpriteTiledExt) {
    const DrawArgs a(argc, args);
    int32_t frame;
    CSprite* sprite = Graphics_GetSpriteArgs(self, a, &frame);
    if (sprite == nullptr) return;
    float width, height;
    Draw_RoomArea(&width, &height);
    // Differs from draw_sprite_tiled only in taking the scale, colour and alpha from arguments 4
    // to 7.
    sprite->DrawTiled(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), true, true, 0.0f, 0.0f, width, height,
                      a.Colour(6), a.Float(7));
}

// --- backgrounds: in version-2 mode the index is a sprite's, drawn at frame 0 ------------------

// The background (or, in version-2 mode, the sprite) of argument 0; null after the report.
struct BackgroundTarget {
    // At most one of the two pointers is set, as FindBackground fills the one that fits the mode.
    // Both null means that nothing was found and the error is already reported, so callers just
    // draw nothing.
    CBackground* background = nullptr;
    CSprite* sprite = nullptr;
    explicit operator bool() const { return background != nullptr || sprite != nullptr; }
};

BackgroundTarget FindBackground(const DrawArgs& a) {
    BackgroundTarget target;
    // The mode is asked on each call, and the same index argument then names a sprite or a
    // background accordingly.
    if (Builtin_Context().version2)
        target.sprite = Sprite_Data(a.Int(0));
    else
        target.background = Background_Data(a.Int(0));
    if (!target) Error_ReportRuntime("Trying to draw non-existing background.", false);
    return target;
}

BUILTIN_ROUTINE(F_SpriteDrawBackground) {
    const DrawArgs a(argc, args);
    const BackgroundTarget t = FindBackground(a);
    // Backgrounds take no sub-image, so each argument sits one place earlier than in the sprite
    // built-in: x is argument 1 here and argument 2 in draw_sprite.
    if (t.sprite != nullptr)
        t.sprite->DrawSimple(0, a.Float(1), a.Float(2));
    else if (t.background != nullptr)
        t.background->Draw(a.Float(1), a.Float(2));
}

BUILTIN_ROUTINE(F_DrawBackgroundExt) {
    const DrawArgs a(argc, args);
    const BackgroundTarget t = FindBackground(a);
    if (t.sprite != nullptr)
        t.sprite->Draw(0, a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Colour(6), a.Float(7));
    else if (t.background != nullptr)
        t.background->DrawExt(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Colour(6), a.Float(7));
}

// Serves both stretched forms. The callers choose only colour and alpha; the index, position and
// size are read here from arguments 0 to 4, which both forms share.
void DrawBackgroundStretched(const DrawArgs& a, uint32_t colour, float alpha) {
    const BackgroundTarget t = FindBackground(a);
    if (t.sprite != nullptr)
        t.sprite->DrawStretched(0, a.Float(1), a.Float(2), a.Float(3), a.Float(4), colour, alpha);
    else if (t.background != nullptr)
        t.background->DrawStretched(a.Float(1), a.Float(2), a.Float(3), a.Float(4), colour, alpha);
}

BUILTIN_ROUTINE(F_DrawBackgroundStretched) {
    // The temporary argument reader lives until the call returns, so passing it by reference is
    // valid.
    DrawBackgroundStretched(DrawArgs(argc, args), kWhite, GR_Draw_GetAlpha());
}

BUILTIN_ROUTINE(F_DrawBackgroundStretchedExt) {
    const DrawArgs a(argc, args);
    // Colour and alpha are read before the background is looked up, so a wrong kind in either is
    // reported ahead of a missing background.
    DrawBackgroundStretched(a, a.Colour(5), a.Float(6));
}

// Serves both part forms, which share arguments 0 to 6: the index, the part's left, top, width and
// height, and the position. Scale, colour and alpha come from the caller.
void DrawBackgroundPart(const DrawArgs& a, float xscale, float yscale, uint32_t colour, float alpha) {
    const BackgroundTarget t = FindBackground(a);
    if (t.sprite != nullptr)
        t.sprite->DrawPart(0, a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), xscale, yscale,
                           colour, alpha);
    else if (t.background != nullptr)
        t.background->DrawPart(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), xscale, yscale,
                               colour, alpha);
}

BUILTIN_ROUTINE(F_DrawBackgroundPart) {
    DrawBackgroundPart(DrawArgs(argc, args), 1.0f, 1.0f, kWhite, GR_Draw_GetAlpha());
}

BUILTIN_ROUTINE(F_DrawBackgroundPartExt) {
    const DrawArgs a(argc, args);
    DrawBackgroundPart(a, a.Float(7), a.Float(8), a.Colour(9), a.Float(10));
}

BUILTIN_ROUTINE(F_DrawBackgroundGeneral) {
    const DrawArgs a(argc, args);
    const BackgroundTarget t = FindBackground(a);
    // Both branches must pass the same arguments in the same order; the sprite call only adds
    // frame 0 in front. A change to one branch needs the same change in the other.
    if (t.sprite != nullptr)
        t.sprite->DrawGeneral(0, a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7),
                              a.Float(8), a.Float(9), a.Colour(10), a.Colour(11), a.Colour(12), a.Colour(13),
                              a.Float(14));
    else if (t.background != nullptr)
        t.background->DrawGeneral(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7),
                                  a.Float(8), a.Float(9), a.Colour(10), a.Colour(11), a.Colour(12), a.Colour(13),
                                  a.Float(14));
}

// Serves both tiled forms, which share arguments 0 to 2 for the index and the starting position.
// The filled area is that of the current room, as for tiled sprites.
void DrawBackgroundTiled(const DrawArgs& a, float xscale, float yscale, uint32_t colour, float alpha) {
    const BackgroundTarget t = FindBackground(a);
    float width, height;
    Draw_RoomArea(&width, &height);
    if (t.sprite != nullptr)
        t.sprite->DrawTiled(0, a.Float(1), a.Float(2), xscale, yscale, true, true, 0.0f, 0.0f, width, height, colour,
                            alpha);
    else if (t.background != nullptr)
        t.background->DrawTiled(a.Float(1), a.Float(2), xscale, yscale, true, true, 0.0f, 0.0f, width, height, colour,
                                alpha);
}

BUILTIN_ROUTINE(F_DrawBackgroundTiled) {
    DrawBackgroundTiled(DrawArgs(argc, args), 1.0f, 1.0f, kWhite, GR_Draw_GetAlpha());
}

BUILTIN_ROUTINE(F_DrawBackgroundTiledExt) {
    const DrawArgs a(argc, args);
    DrawBackgroundTiled(a, a.Float(3), a.Float(4), a.Colour(5), a.Float(6));
}

// The sprite a fast entry names; null after the report.
CSprite* DirectSprite(int32_t index) {
    // Unlike the lookup of the built-ins, this one leaves the frame alone, so the entries that use
    // it work out a frame only once the sprite is known to exist.
    CSprite* sprite = Sprite_Exists(index) ? Sprite_Data(index) : nullptr;
    if (sprite == nullptr) ReportMissingSprite();
    return sprite;
}

// Fast entries truncate a negative sub-image's image_index toward zero.
int32_t DirectFrame(const CInstance* self, int32_t subimg) {
    // A sub-image of 0 or more is returned unchanged. A negative one needs an instance to take
    // image_index from, and without one the answer is 0.
    if (subimg >= 0 || self == nullptr) return subimg < 0 ? 0 : subimg;
    const float index = self->image_index;
    // Converting a float that is not finite or does not fit in int32_t is undefined in C++, so
    // such values give 0. The bound is 2 to the power 31. Example: image_index 2.9 gives 2 and
    // -0.5 gives 0, where Draw_InstanceFrame would give -1.
    return std::isfinite(index) && std::fabs(index) < 2147483648.0f ? static_cast<int32_t>(index) : 0;
}

// Maps script names to the routines above. F_DrawSpriteExt is also compared by
// Direct_draw_sprite_ext_Serves, so binding draw_sprite_ext to another routine here means changing
// that function too.
const BuiltinImpl kSpriteDrawBuiltins[] = {
    {"draw_self", F_DrawSelf},
    {"draw_sprite", F_SpriteDrawSprite},
    {"draw_sprite_ext", F_DrawSpriteExt},
    {"draw_sprite_pos", F_DrawSpritePos},
    {"draw_sprite_part", F_DrawSpritePart},
    {"draw_sprite_part_ext", F_DrawSpritePartExt},
    {"draw_sprite_general", F_DrawSpriteGeneral},
    {"draw_sprite_stretched", F_DrawSpriteStretched},
    {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt},
    {"draw_sprite_tiled", F_DrawSpriteTiled},
    {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt},
    {"draw_background", F_SpriteDrawBackground},
    {"draw_background_ext", F_DrawBackgroundExt},
    {"draw_background_stretched", F_DrawBackgroundStretched},
    {"draw_background_stretched_ext", F_DrawBackgroundStretchedExt},
    {"draw_background_part", F_DrawBackgroundPart},
    {"draw_background_part_ext", F_DrawBackgroundPartExt},
    {"draw_background_general", F_DrawBackgroundGeneral},
    {"draw_background_tiled", F_DrawBackgroundTiled},
    {"draw_background_tiled_ext", F_DrawBackgroundTiledExt},
};

} // namespace

void Direct_draw_self(CInstance* self) {
    // A null instance is passed over silently, while an instance whose sprite does not exist is
    // reported by the next line.
    if (self == nullptr) return;
    CSprite* sprite = DirectSprite(self->sprite_index);
    if (sprite == nullptr) return;
    // Has to stay in scope until Draw returns, as its destructor takes the mark away again. It
    // comes after the sprite test, so a failed lookup never sets the mark.
    DrawingInstanceScope drawing(self);
    // The frame is floored here, not cut toward zero as in the other entries, which matches what
    // draw_sprite does with a negative sub-image.
    sprite->Draw(Draw_InstanceFrame(self), self->x, self->y, self->image_xscale, self->image_yscale, self->image_angle,
                 self->image_blend, self->image_alpha);
}

void Direct_draw_sprite(CInstance* self, int32_t sprite, int32_t subimg, float x, float y) {
    if (CSprite* data = DirectSprite(sprite)) data->DrawSimple(DirectFrame(self, subimg), x, y);
}

void Direct_draw_sprite_ext(CInstance* self, int32_t sprite, int32_t subimg, float x, float y, float xscale,
                            float yscale, float rot, int32_t colour, float alpha) {
    // The colour arrives signed; the cast to unsigned keeps its bits unchanged.
    if (CSprite* data = DirectSprite(sprite))
        data->Draw(DirectFrame(self, subimg), x, y, xscale, yscale, rot, static_cast<uint32_t>(colour), alpha);
}

void Direct_draw_sprite_ext_real(CInstance* self, double sprite, double subimg, double x, double y, double xscale,
                                 double yscale, double rot, double colour, double alpha) {
    int32_t frame;
    // Uses the lookup of the script built-ins, so results match draw_sprite_ext and not the typed
    // entry above. With sub-image -1 and image_index -0.5 the frame is -1 here and 0 there.
    if (CSprite* data = SpriteDraw_SpriteAndFrame(self, ZONumberToInt32(sprite), ZONumberToInt32(subimg), &frame))
        data->Draw(frame, ZONumberToFloat(x), ZONumberToFloat(y), ZONumberToFloat(xscale), ZONumberToFloat(yscale),
                   ZONumberToFloat(rot), static_cast<uint32_t>(ZONumberToInt32(colour)), ZONumberToFloat(alpha));
}

// Tells whether the function with this id runs the draw_sprite_ext routine of this file, whose
// conversions and frame choice Direct_draw_sprite_ext_real repeats for plain numbers.
bool Direct_draw_sprite_ext_Serves(int32_t id) {
    return Function_Runs(id, F_DrawSpriteExt);
}

void Direct_draw_sprite_part(CInstance* self, int32_t sprite, int32_t subimg, float left, float top, float width,
                             float height, float x, float y) {
    CSprite* data = DirectSprite(sprite);
    // Refuses the same sprite kinds as the script built-in and reports under its name, so the
    // message reads the same from either path.
    if (data == nullptr || RefusesKind(*data, "draw_sprite_part")) return;
    data->DrawPart(DirectFrame(self, subimg), left, top, width, height, x, y, 1.0f, 1.0f, kWhite, GR_Draw_GetAlpha());
}

int32_t Draw_InstanceFrame(const CInstance* self) {
    if (self == nullptr) return 0;
    // Rounds down, so 2.9 gives 2 and -0.5 gives -1, which the sprite later wraps to its last
    // frame.
    const float floored = static_cast<float>(std::floor(static_cast<double>(self->image_index)));
    // The same guard as in DirectFrame: an infinite, NaN or too large index gives frame 0 instead
    // of an undefined conversion.
    return std::isfinite(floored) && std::fabs(floored) < 2147483648.0f ? static_cast<int32_t>(floored) : 0;
}

void Draw_RoomArea(float* width, float* height) {
    // Both outputs are written in either case, so callers may pass uninitialised floats; without a
    // current room they become 0.
    const CRunningRoom* room = Room_Current();
    *width = room != nullptr ? float(room->width) : 0.0f;
    *height = room != nullptr ? float(room->height) : 0.0f;
}

BuiltinImplList SpriteDraw_Builtins() {
    return MakeBuiltinImplList(kSpriteDrawBuiltins);
}
