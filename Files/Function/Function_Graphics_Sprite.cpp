// Sprite and background drawing built-ins and draw_self: they check the resource and the sprite kind, fill in
// the defaults and hand the work to the sprite or background class.
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Args.h"

#include "Files/Background/Background_Main.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"

#include <cmath>
#include <string>

using namespace GraphicsArgs;

namespace
{

// The blend colour handed on by the part, stretched and tiled forms, which take none from the
// script.
constexpr uint32_t kWhite = 0xFFFFFF;

// Used with kWhite by the forms that have no alpha argument. The ext forms read their own alpha
// instead, so the draw alpha is not passed on by them.
float CurrentAlpha()
{
    return float(Draw_GetAlpha());
}

// The area that the tiled built-ins cover: the current room from (0, 0).
float RoomWidth()
{
    // With no current room the width is 0 and the tiled area is empty, so tiled drawing can be
    // asked for before a room exists without reading through a null pointer.
    return Run_Room != nullptr ? float(Run_Room->m_Width) : 0.0f;
}

float RoomHeight()
{
    return Run_Room != nullptr ? float(Run_Room->m_Height) : 0.0f;
}

// The common start of the sprite built-ins: the frame (a negative one is the caller's own), then the sprite.
// Null after reporting when there is nothing to draw.
CSprite* SpriteArgument(const Args& a, CInstance* self, const char* name, bool refuseKinds, int32_t* frame,
                        int32_t* found = nullptr)
{
    // Read before the sprite is looked up: converting an argument can run script code, and a
    // pointer fetched earlier could then be stale.
    const int64_t subImage = a.SubImage(1);
    const int32_t index = a.Index(0);
    // Stored before the existence check, so the caller has the index even when null is returned.
    // The ext forms need it for StillSprite.
    if (found != nullptr) *found = index;
    CSprite* sprite = Sprite_Exists(index) ? Sprite_Data(index) : nullptr;
    if (sprite == nullptr)
    {
        Error_ShowAction("Trying to draw non-existing sprite.", false);
        return nullptr;
    }
    *frame = subImage < 0 ? InstanceFrame(self) : WholeFrame(subImage, sprite->m_NumFrames);
    // Asked for by the part and general forms only. The other callers pass false and leave every
    // sprite kind to the class, so for them the name is never used.
    if (refuseKinds && sprite->m_Kind != SPRITE_KIND_BITMAP)
    {
        // The name starts the message, as in "draw_sprite_part: not supported for vector sprites".
        // Any kind that is neither bitmap nor vector gets the skeleton wording.
        const std::string message = std::string(name) + (sprite->m_Kind == SPRITE_KIND_VECTOR
                                                             ? ": not supported for vector sprites"
                                                             : ": not supported for skeleton based sprites");
        Error_ShowAction(message.c_str(), false);
        return nullptr;
    }
    return sprite;
}

// The sprite or background of a draw found again once its colours are converted: a script object's valueOf,
// run by the conversion, may have deleted it. Null when it has gone; nothing is drawn then.
CSprite* StillSprite(int32_t index, CSprite* sprite)
{
    // The index is looked up afresh and the old pointer is only compared, never followed, so it
    // does no harm if its sprite is gone. A different sprite now at that index also gives null.
    return Sprite_Data(index) == sprite ? sprite : nullptr;
}

CBackground* StillBackground(int32_t index, CBackground* background)
{
    // The same comparison for backgrounds: a deleted or replaced one no longer matches the pointer
    // held by the caller.
    return Background_Data(index) == background ? background : nullptr;
}

// Takes no arguments; everything comes from the calling instance, and Draw_Self handles a null
// one.
GRAPHICS_BUILTIN(F_DrawSelf) { Draw_Self(self); }

GRAPHICS_BUILTIN(F_DrawSprite)
{
    Args a{argumentCount, arguments};
    // Left unset here, because SpriteArgument fills it whenever it returns a sprite and it is not
    // read otherwise.
    int32_t frame;
    if (CSprite* s = SpriteArgument(a, self, "draw_sprite", false, &frame)) s->DrawSimple(frame, a.Float(2), a.Float(3));
}

GRAPHICS_BUILTIN(F_DrawSpriteExt)
{
    Args a{argumentCount, arguments};
    int32_t frame, index;
    CSprite* s = SpriteArgument(a, self, "draw_sprite_ext", false, &frame, &index);
    if (s == nullptr) return;
    // Converted in its own statement so that it comes before the check below. Written inside the
    // Draw call, it would run after the check and could delete the sprite about to be drawn.
    const uint32_t colour7 = a.Colour(7);
    // The pointer is replaced by the checked one, so a sprite deleted during the conversion ends
    // the call quietly, with no error shown.
    if ((s = StillSprite(index, s)) != nullptr)
        s->Draw(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), colour7, a.Float(8));
}

// Does its own checks instead of calling SpriteArgument, which would swap a negative frame for the
// caller's.
GRAPHICS_BUILTIN(F_DrawSpritePos)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr)
    {
        Error_ShowAction("Trying to draw non-existing sprite.", false);
        return;
    }
    // Both refused kinds are tested before the frame argument is read, so a refused sprite is
    // reported without converting it.
    if (sprite->m_Kind == SPRITE_KIND_VECTOR)
    {
        Error_ShowAction("draw_sprite_pos: not supported for vector sprites", false);
        return;
    }
    if (sprite->m_Kind == SPRITE_KIND_SKELETAL)
    {
        Error_ShowAction("draw_sprite_pos: not supported for skeleton based sprites", false);
        return;
    }
    // The frame is not replaced by the caller's: the drawing wraps a negative one.
    const int64_t subImage = a.SubImage(1);
    // Reading the frame number may have run script code, so the sprite is confirmed before its
    // frame count is used on the next line.
    if ((sprite = StillSprite(index, sprite)) == nullptr) return;
    const int32_t frame = WholeFrame(subImage, sprite->m_NumFrames);
    // Arguments 2 to 9 are four x and y pairs, one for each corner. The blend is fixed, and the
    // alpha comes from argument 10, not from the draw alpha.
    sprite->DrawPos(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), a.Float(8),
                    a.Float(9), 0xFFFFFFFFu, a.Float(10));
}

GRAPHICS_BUILTIN(F_DrawSpritePart)
{
    Args a{argumentCount, arguments};
    int32_t frame;
    // The scale is fixed at 1 in both directions. No colour is converted here, so the sprite is
    // not looked up a second time.
    if (CSprite* s = SpriteArgument(a, self, "draw_sprite_part", true, &frame))
        s->DrawPart(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), 1.0f, 1.0f, kWhite,
                    CurrentAlpha());
}

GRAPHICS_BUILTIN(F_DrawSpritePartExt)
{
    Args a{argumentCount, arguments};
    int32_t frame, index;
    CSprite* s = SpriteArgument(a, self, "draw_sprite_part_ext", true, &frame, &index);
    if (s == nullptr) return;
    // The two scales at 8 and 9 push the colour to 10 and the alpha to 11.
    const uint32_t colour10 = a.Colour(10);
    if ((s = StillSprite(index, s)) != nullptr)
        s->DrawPart(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), a.Float(8),
                    a.Float(9), colour10, a.Float(11));
}

GRAPHICS_BUILTIN(F_DrawSpriteGeneral)
{
    Args a{argumentCount, arguments};
    int32_t frame, index;
    CSprite* s = SpriteArgument(a, self, "draw_sprite_general", true, &frame, &index);
    if (s == nullptr) return;
    // All four colours are converted before the single check, since any one of them may run script
    // code. Separate statements also fix their order, which C++ leaves open between the arguments
    // of one call.
    const uint32_t colour11 = a.Colour(11);
    const uint32_t colour12 = a.Colour(12);
    const uint32_t colour13 = a.Colour(13);
    const uint32_t colour14 = a.Colour(14);
    if ((s = StillSprite(index, s)) != nullptr)
        s->DrawGeneral(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), a.Float(8),
                       a.Float(9), a.Float(10), colour11, colour12, colour13, colour14, a.Float(15));
}

GRAPHICS_BUILTIN(F_DrawSpriteStretched)
{
    Args a{argumentCount, arguments};
    int32_t frame;
    // Passes false for the kind check, so vector and skeleton sprites reach DrawStretched too.
    if (CSprite* s = SpriteArgument(a, self, "draw_sprite_stretched", false, &frame))
        s->DrawStretched(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), kWhite, CurrentAlpha());
}

GRAPHICS_BUILTIN(F_DrawSpriteStretchedExt)
{
    Args a{argumentCount, arguments};
    int32_t frame, index;
    CSprite* s = SpriteArgument(a, self, "draw_sprite_stretched_ext", false, &frame, &index);
    if (s == nullptr) return;
    const uint32_t colour6 = a.Colour(6);
    if ((s = StillSprite(index, s)) != nullptr)
        s->DrawStretched(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), colour6, a.Float(7));
}

GRAPHICS_BUILTIN(F_DrawSpriteTiled)
{
    Args a{argumentCount, arguments};
    int32_t frame;
    // Tiling is switched on in both directions over an area from (0, 0) to the room size, so
    // arguments 2 and 3 shift the pattern and do not limit it.
    if (CSprite* s = SpriteArgument(a, self, "draw_sprite_tiled", false, &frame))
        s->DrawTiled(frame, a.Float(2), a.Float(3), 1.0f, 1.0f, true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(),
                     kWhite, CurrentAlpha());
}

GRAPHICS_BUILTIN(F_DrawSpriteTiledExt)
{
    Args a{argumentCount, arguments};
    int32_t frame, index;
    CSprite* s = SpriteArgument(a, self, "draw_sprite_tiled_ext", false, &frame, &index);
    if (s == nullptr) return;
    // Arguments 4 and 5 replace the fixed scale of 1 used by draw_sprite_tiled; the covered area
    // stays the whole room.
    const uint32_t colour6 = a.Colour(6);
    if ((s = StillSprite(index, s)) != nullptr)
        s->DrawTiled(frame, a.Float(2), a.Float(3), a.Float(4), a.Float(5), true, true, 0.0f, 0.0f, RoomWidth(),
                     RoomHeight(), colour6, a.Float(7));
}

// The background counterpart of SpriteArgument. Backgrounds have no frame argument, so every later
// argument sits one place lower than in the matching sprite built-in: x is at 1, not 2.
CBackground* BackgroundArgument(const Args& a, int32_t* found = nullptr)
{
    const int32_t index = a.Index(0);
    if (found != nullptr) *found = index;
    CBackground* background = Background_Data(index);
    // The error is shown here and null is still returned, so callers just stop and do not report
    // it again.
    if (background == nullptr) Error_ShowAction("Trying to draw non-existing background.", false);
    return background;
}

GRAPHICS_BUILTIN(F_DrawBackground)
{
    Args a{argumentCount, arguments};
    if (CBackground* b = BackgroundArgument(a)) b->Draw(a.Float(1), a.Float(2));
}

GRAPHICS_BUILTIN(F_DrawBackgroundExt)
{
    Args a{argumentCount, arguments};
    int32_t index;
    CBackground* b = BackgroundArgument(a, &index);
    if (b == nullptr) return;
    // The same order as for sprites: convert the colour, confirm the background, then draw.
    const uint32_t colour6 = a.Colour(6);
    if ((b = StillBackground(index, b)) != nullptr)
        b->DrawExt(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), colour6, a.Float(7));
}

GRAPHICS_BUILTIN(F_DrawBackgroundPart)
{
    Args a{argumentCount, arguments};
    if (CBackground* b = BackgroundArgument(a))
        b->DrawPart(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), 1.0f, 1.0f, kWhite,
                    CurrentAlpha());
}

GRAPHICS_BUILTIN(F_DrawBackgroundPartExt)
{
    Args a{argumentCount, arguments};
    int32_t index;
    CBackground* b = BackgroundArgument(a, &index);
    if (b == nullptr) return;
    const uint32_t colour9 = a.Colour(9);
    if ((b = StillBackground(index, b)) != nullptr)
        b->DrawPart(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), a.Float(8),
                    colour9, a.Float(10));
}

GRAPHICS_BUILTIN(F_DrawBackgroundGeneral)
{
    Args a{argumentCount, arguments};
    int32_t index;
    CBackground* b = BackgroundArgument(a, &index);
    if (b == nullptr) return;
    // Four conversions and then one check, as in draw_sprite_general, with each position one
    // lower.
    const uint32_t colour10 = a.Colour(10);
    const uint32_t colour11 = a.Colour(11);
    const uint32_t colour12 = a.Colour(12);
    const uint32_t colour13 = a.Colour(13);
    if ((b = StillBackground(index, b)) != nullptr)
        b->DrawGeneral(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6), a.Float(7), a.Float(8),
                       a.Float(9), colour10, colour11, colour12, colour13, a.Float(14));
}

GRAPHICS_BUILTIN(F_DrawBackgroundStretched)
{
    Args a{argumentCount, arguments};
    if (CBackground* b = BackgroundArgument(a))
        b->DrawStretched(a.Float(1), a.Float(2), a.Float(3), a.Float(4), kWhite, CurrentAlpha());
}

GRAPHICS_BUILTIN(F_DrawBackgroundStretchedExt)
{
    Args a{argumentCount, arguments};
    int32_t index;
    CBackground* b = BackgroundArgument(a, &index);
    if (b == nullptr) return;
    const uint32_t colour5 = a.Colour(5);
    if ((b = StillBackground(index, b)) != nullptr)
        b->DrawStretched(a.Float(1), a.Float(2), a.Float(3), a.Float(4), colour5, a.Float(6));
}

// The background class takes the tiled area as its edges.
GRAPHICS_BUILTIN(F_DrawBackgroundTiled)
{
    Args a{argumentCount, arguments};
    // Because the area starts at (0, 0), its far edges equal the room size: a room of 640 by 480
    // gives 640 and 480.
    if (CBackground* b = BackgroundArgument(a))
        b->DrawTiled(a.Float(1), a.Float(2), 1.0f, 1.0f, true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(), kWhite,
                     CurrentAlpha());
}

GRAPHICS_BUILTIN(F_DrawBackgroundTiledExt)
{
    Args a{argumentCount, arguments};
    int32_t index;
    CBackground* b = BackgroundArgument(a, &index);
    if (b == nullptr) return;
    const uint32_t colour5 = a.Colour(5);
    if ((b = StillBackground(index, b)) != nullptr)
        b->DrawTiled(a.Float(1), a.Float(2), a.Float(3), a.Float(4), true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(),
                     colour5, a.Float(6));
}

} // namespace

// Draws the instance with its own position, scale, angle, blend and alpha. A null instance and a
// missing sprite end in the same error, before the shared draw instance is touched.
void Draw_Self(CInstance* instance)
{
    CSprite* sprite = instance != nullptr ? Sprite_Data(instance->m_SpriteIndex) : nullptr;
    if (sprite == nullptr)
    {
        Error_ShowAction("Trying to draw non-existing sprite.", false);
        return;
    }
    // Set only around the draw, so code reached from it can tell which instance is being drawn.
    g_CurrentDrawInstance = instance;
    sprite->Draw(InstanceFrame(instance), instance->m_X, instance->m_Y, instance->m_ImageXScale,
                 instance->m_ImageYScale, instance->m_ImageAngle, instance->m_ImageBlend, instance->m_ImageAlpha);
    // Cleared to null, not put back to an earlier value, so a caller that had set it must set it
    // again afterwards.
    g_CurrentDrawInstance = nullptr;
}

// The entry for C++ callers. Unlike the script built-ins it shows no error: a missing sprite
// simply draws nothing.
void Draw_SpriteExt(CInstance* instance, int32_t sprite, int32_t subImage, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha)
{
    if (subImage < 0)
    {
        const float index = instance != nullptr ? instance->m_ImageIndex : 0.0f;
        // Converting a float outside the integer range is undefined in C++, so NaN, the infinities
        // and very large values become frame 0. Others lose their fraction: 3.9 gives 3. The limit
        // is the largest float below 2 to the power 31.
        subImage = std::isfinite(index) && std::fabs(index) < 2147483520.0f ? int32_t(index) : 0;
    }
    // The frame is passed on without being fitted to the sprite's frame count here.
    if (CSprite* s = Sprite_Data(sprite)) s->Draw(subImage, x, y, xscale, yscale, angle, colour, alpha);
}

// Each count is one more than the highest argument position its function reads:
// draw_sprite_general reads up to 15 and is registered with 16. Adding an argument means changing
// both places.
void GraphicsFunctions_AddSprites()
{
    Function_Add("draw_self", F_DrawSelf, 0, false);
    Function_Add("draw_sprite", F_DrawSprite, 4, false);
    Function_Add("draw_sprite_ext", F_DrawSpriteExt, 9, true);
    Function_Add("draw_sprite_pos", F_DrawSpritePos, 11, false);
    Function_Add("draw_sprite_part", F_DrawSpritePart, 8, false);
    Function_Add("draw_sprite_part_ext", F_DrawSpritePartExt, 12, true);
    Function_Add("draw_sprite_general", F_DrawSpriteGeneral, 16, true);
    Function_Add("draw_sprite_stretched", F_DrawSpriteStretched, 6, false);
    Function_Add("draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8, true);
    Function_Add("draw_sprite_tiled", F_DrawSpriteTiled, 4, false);
    Function_Add("draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8, true);
}

// Each count is one less than that of the matching sprite built-in, because there is no frame
// argument.
void GraphicsFunctions_AddBackgrounds()
{
    Function_Add("draw_background", F_DrawBackground, 3, false);
    Function_Add("draw_background_ext", F_DrawBackgroundExt, 8, true);
    Function_Add("draw_background_part", F_DrawBackgroundPart, 7, false);
    Function_Add("draw_background_part_ext", F_DrawBackgroundPartExt, 11, true);
    Function_Add("draw_background_general", F_DrawBackgroundGeneral, 15, true);
    Function_Add("draw_background_stretched", F_DrawBackgroundStretched, 5, false);
    Function_Add("draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7, true);
    Function_Add("draw_background_tiled", F_DrawBackgroundTiled, 3, false);
    Function_Add("draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7, true);
}
