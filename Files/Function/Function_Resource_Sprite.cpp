// The sprite and background resource built-ins: queries, run-time creation and change, copies, PNG saves
// and texture prefetch. The checks and messages live here; the tables and classes do the work.
#include "Files/Background/Background_Main.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Textures.h"
#include "Files/Function/Function_Graphics_Args.h"
#include "Files/Function/TextArgument.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/ImageLimits.h"
#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

// Makes the sprite and background functions callable from script by name, once the registration
// function has run. A call arrives as a count and an array of values, is converted through Args,
// HeldInt and TextArgument, is checked for a missing resource or an unfit kind, and goes on to the
// sprite or background tables, with the answer written to result. Converting an argument can run
// script code, so a sprite pointer looked up early is checked again with StillSprite before use.
// Grabbed pixels travel as owned bitmaps, saves share CopyAsRgba, and prefetches of both resources
// meet in PrefetchTexture.
void Function_ResourceSprite_Register();

namespace
{
using GraphicsArgs::Args;

// Built-ins that grew longer argument lists in older versions keep them: the extra arguments set the flags
// that the registered form fixes, each read as its registered neighbours are (a test above 0 for sprites).
constexpr int32_t kOldSpriteAdd = 8, kOldSpriteReplace = 9, kOldSpriteFromScreen = 10, kOldSpriteFromSurface = 11;

CSprite* SpriteArgument(const Args& a, int32_t i)
{
    // Suits callers that have no further number to convert once the sprite is in hand, so no
    // StillSprite check has to follow. The result can be null and callers test it.
    return Sprite_Data(a.Index(i));
}

// The sprite of an index looked up before further arguments were converted: a script object's valueOf, run by
// a conversion, may have deleted it. Null, without a report, when it has gone; the call then does nothing.
CSprite* StillSprite(int32_t index, CSprite* sprite)
{
    // Index and pointer are compared together: if the index now leads to a different object, the
    // old pointer is dropped just as it is for an empty index. The caller must assign the result
    // back before using the sprite.
    return sprite != nullptr && Sprite_Data(index) == sprite ? sprite : nullptr;
}

// A box edge, an origin, a frame, a grabbed rectangle or the size of a made background by its whole value, held
// at the end of the 32-bit range it lies past: the integer getter would read a real past the range as the lowest
// integer and a 64-bit integer by its low word, so an edge of 3e9 would reach the other way, a frame of 2^32 would
// be frame 0, a grab from 3e9 would grab the corner, and a background 2^32 + 8 wide would be 8 wide.
int32_t HeldInt(const Args& a, int32_t i)
{
    // The cast loses nothing because the value is already held inside the 32-bit range: 3e9 comes
    // back as 2147483647 and -3e9 as -2147483648. An argument for which Has is false reads as 0.
    return a.Has(i) ? int32_t(ZVGetWholeHeld(a.values, i, INT32_MIN, INT32_MAX)) : 0;
}

// Sprite queries: a missing sprite answers -1.

template <typename Get> void SpriteQuery(RValue* result, int32_t argc, RValue* args, Get get)
{
    // The expression runs only on a sprite that was found, so it needs no null test. Converting to
    // double turns a flag test into 1 or 0. An origin can really be -1, so for the offset queries
    // sprite_exists is what tells a missing sprite from that value.
    const CSprite* sprite = SpriteArgument({argc, args}, 0);
    ZVSetReal(result, sprite != nullptr ? double(get(sprite)) : -1.0);
}

// The expression is pasted into a lambda that captures nothing: it can use s and global names, but
// not result or the arguments.
#define SPRITE_QUERY(name, expression)                                                                              \
    GRAPHICS_BUILTIN(name)                                                                                          \
    {                                                                                                               \
        SpriteQuery(result, argumentCount, arguments, [](const CSprite* s) { return expression; });                 \
    }

// A skeletal sprite answers with the fixed SPRITE_SKELETON_FRAMES rather than its m_NumFrames, so
// script must not take this number as a count of stored bitmaps.
SPRITE_QUERY(F_SpriteGetNumber, s->m_Kind == SPRITE_KIND_SKELETAL ? SPRITE_SKELETON_FRAMES : s->m_NumFrames)
SPRITE_QUERY(F_SpriteGetWidth, s->m_Width)
SPRITE_QUERY(F_SpriteGetHeight, s->m_Height)
SPRITE_QUERY(F_SpriteGetTransparent, s->m_Transparent != 0)
SPRITE_QUERY(F_SpriteGetSmooth, s->m_Smooth != 0)
SPRITE_QUERY(F_SpriteGetPreload, s->m_Preload != 0)
SPRITE_QUERY(F_SpriteGetPrecise, s->m_Precise != 0)
SPRITE_QUERY(F_SpriteGetXOffset, s->m_XOrigin)
SPRITE_QUERY(F_SpriteGetYOffset, s->m_YOrigin)
SPRITE_QUERY(F_SpriteGetBBoxMode, s->m_BBoxMode)
SPRITE_QUERY(F_SpriteGetBBoxLeft, s->m_BBoxLeft)
SPRITE_QUERY(F_SpriteGetBBoxRight, s->m_BBoxRight)
SPRITE_QUERY(F_SpriteGetBBoxTop, s->m_BBoxTop)
SPRITE_QUERY(F_SpriteGetBBoxBottom, s->m_BBoxBottom)

GRAPHICS_BUILTIN(F_SpriteExists)
{
    ZVSetReal(result, Sprite_Exists(Args{argumentCount, arguments}.Index(0)) ? 1.0 : 0.0);
}

GRAPHICS_BUILTIN(F_SpriteGetName)
{
    // The existence test comes before the name lookup, and a null name falls back to the same text
    // as a missing sprite, so script gets a string in either case.
    const int32_t index = Args{argumentCount, arguments}.Index(0);
    const char* name = Sprite_Exists(index) ? Sprite_GetName(index) : nullptr;
    ZVSetString(result, name != nullptr ? name : "<undefined>");
}

// Creation and change.

int32_t ConversionMode(bool removeBackground)
{
    // The sprite bitmap calls take this number beside the remove flag, so both must come from the
    // same value: removing gives 0, not removing gives 1. CreateBackgroundFrom passes the same
    // pairing as !remove.
    return removeBackground ? 0 : 1;
}

// The short form is name, frames, remove, smooth, x, y; the long one is name, frames, precise,
// remove, smooth, preload, x, y. With eight arguments remove moves from 2 to 3, smooth from 3 to 4
// and the origin from 4 and 5 to 6 and 7. Seven arguments still count as the short form, and the
// seventh is not read.
GRAPHICS_BUILTIN(F_SpriteAdd)
{
    Args a{argumentCount, arguments};
    const TextArgument name(arguments, argumentCount, 0);
    const bool old = argumentCount >= kOldSpriteAdd;
    const int32_t frames = a.Whole(1);
    // Short-circuiting on old keeps the short form from reading its remove flag as precise. There
    // both precise and preload are false.
    const bool precise = old && a.Above0(2);
    const bool remove = a.Above0(old ? 3 : 2), smooth = a.Above0(old ? 4 : 3);
    const bool preload = old && a.Above0(5);
    const int32_t x = HeldInt(a, old ? 6 : 4), y = HeldInt(a, old ? 7 : 5);
    ZVSetReal(result, Sprite_Add(name.Get(), frames, precise, remove, smooth, preload, x, y));
}

GRAPHICS_BUILTIN(F_SpriteReplace)
{
    Args a{argumentCount, arguments};
    // The file name sits at position 1 because the sprite index comes first, which also puts the
    // other arguments one place later than in sprite_add.
    const TextArgument name(arguments, argumentCount, 1);
    const int32_t index = a.Index(0);
    // A missing sprite answers -1 before the remaining arguments are converted, while a replace
    // that was tried and failed answers 0.
    if (!Sprite_Exists(index))
    {
        ZVSetReal(result, -1.0);
        return;
    }
    const bool old = argumentCount >= kOldSpriteReplace;
    const int32_t frames = a.Whole(2);
    // The short form fixes precise and preload at true here, where sprite_add fixes them at false.
    // Folding the argument reading of the two functions into one would change one of them.
    const bool precise = old ? a.Above0(3) : true;
    const bool remove = a.Above0(old ? 4 : 3), smooth = a.Above0(old ? 5 : 4);
    const bool preload = old ? a.Above0(6) : true;
    const int32_t x = HeldInt(a, old ? 7 : 5), y = HeldInt(a, old ? 8 : 6);
    // A sprite that a conversion deleted stays deleted.
    if (!Sprite_Exists(index))
    {
        ZVSetReal(result, -1.0);
        return;
    }
    const bool replaced = Sprite_Replace(index, name.Get(), frames, precise, remove, smooth, preload, x, y);
    // Runs after the replace, and for a failed one too, so the instances are marked whatever state
    // the sprite was left in.
    Run_MarkInstancesOfSprite(index);
    ZVSetReal(result, replaced ? 1.0 : 0.0);
}

// The alpha forms keep the image's own alpha; the sprite counts as transparent.
GRAPHICS_BUILTIN(F_SpriteAddAlpha)
{
    Args a{argumentCount, arguments};
    const TextArgument name(arguments, argumentCount, 0);
    const int32_t frames = a.Whole(1);
    // There is a single argument list for the alpha forms, so no count test is needed: precise and
    // preload have their own places, and no remove or smooth flag is taken.
    const bool precise = a.Above0(2), preload = a.Above0(3);
    const int32_t x = HeldInt(a, 4), y = HeldInt(a, 5);
    ZVSetReal(result, Sprite_AddAlpha(name.Get(), frames, precise, preload, x, y));
}

GRAPHICS_BUILTIN(F_SpriteReplaceAlpha)
{
    Args a{argumentCount, arguments};
    const TextArgument name(arguments, argumentCount, 1);
    const int32_t index = a.Index(0);
    // The remaining arguments are converted even when the index names no sprite; the existence
    // test waits until after them, so one test covers both a missing sprite and one deleted during
    // conversion.
    const int32_t frames = a.Whole(2);
    const bool precise = a.Above0(3), preload = a.Above0(4);
    const int32_t x = HeldInt(a, 5), y = HeldInt(a, 6);
    // A deleted sprite, or one that a conversion deleted, stays deleted.
    const bool replaced =
        Sprite_Exists(index) && Sprite_ReplaceAlpha(index, name.Get(), frames, precise, preload, x, y);
    // Unlike sprite_replace, nothing returns early here: the marking is also called for an index
    // that names no sprite, and the answer for that case is 0, not -1.
    Run_MarkInstancesOfSprite(index);
    ZVSetReal(result, replaced ? 1.0 : 0.0);
}

// A rectangle no image can hold is no grab: the surface would be read back into a block of its whole size.
TBitmap* GrabSurface(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Ownership of the returned bitmap passes to the caller, which wraps it in a unique_ptr at
    // once. Null is an ordinary outcome that CreateSpriteFrom, AddFrameFrom and
    // CreateBackgroundFrom each allow for.
    if (!Image_SizeAcceptable(width, height)) return nullptr;
    return Surface_ToBitmap(surface, x, y, width, height);
}

// The appended sprite's index answers even when the grab fails; the sprite then stays empty.
void CreateSpriteFrom(RValue* result, std::unique_ptr<TBitmap> grabbed, bool precise, bool remove, bool smooth,
                      bool preload, int32_t xOrigin, int32_t yOrigin)
{
    // A null grab is passed on as a null bitmap rather than stopping here, which is how the index
    // still gets returned. The bitmap belongs to the parameter and is freed once this call is
    // over.
    ZVSetReal(result, Sprite_AddFromBitmap(grabbed.get(), precise, remove, smooth, preload, xOrigin, yOrigin,
                                           ConversionMode(remove)));
}

GRAPHICS_BUILTIN(F_SpriteCreateFromScreen)
{
    Args a{argumentCount, arguments};
    // The rectangle is converted and the screen grabbed before any flag or origin is read, so
    // script run by those later conversions cannot change the pixels taken.
    std::unique_ptr<TBitmap> grabbed(Graphics_GrabScreen(HeldInt(a, 0), HeldInt(a, 1), HeldInt(a, 2), HeldInt(a, 3)));
    // Ten arguments carry precise at 4 and preload at 7, with remove and smooth between them and
    // the origin at 8 and 9. With fewer, remove and smooth sit at 4 and 5, the origin at 6 and 7,
    // and precise and preload are both true.
    if (argumentCount >= kOldSpriteFromScreen)
        CreateSpriteFrom(result, std::move(grabbed), a.Above0(4), a.Above0(5), a.Above0(6), a.Above0(7), HeldInt(a, 8),
                         HeldInt(a, 9));
    else
        CreateSpriteFrom(result, std::move(grabbed), true, a.Above0(4), a.Above0(5), true, HeldInt(a, 6),
                         HeldInt(a, 7));
}

GRAPHICS_BUILTIN(F_SpriteCreateFromSurface)
{
    Args a{argumentCount, arguments};
    // The surface index takes place 0, so the rectangle and all that follows lie one place later
    // than in the screen form.
    std::unique_ptr<TBitmap> grabbed(
        GrabSurface(a.Index(0), HeldInt(a, 1), HeldInt(a, 2), HeldInt(a, 3), HeldInt(a, 4)));
    // With eleven arguments precise is at 5 and preload at 8. The short form fixes precise at true
    // and preload at false, the second of which differs from the screen form.
    if (argumentCount >= kOldSpriteFromSurface)
        CreateSpriteFrom(result, std::move(grabbed), a.Above0(5), a.Above0(6), a.Above0(7), a.Above0(8), HeldInt(a, 9),
                         HeldInt(a, 10));
    else
        CreateSpriteFrom(result, std::move(grabbed), true, a.Above0(5), a.Above0(6), false, HeldInt(a, 7),
                         HeldInt(a, 8));
}

void AddFrameFrom(CSprite* sprite, std::unique_ptr<TBitmap> grabbed, bool remove, bool smooth)
{
    // A failed grab adds no frame and gives no message. The callers still mark the sprite's
    // instances afterwards.
    if (grabbed == nullptr) return;
    sprite->AddFromBitmap(grabbed.get(), remove, smooth, ConversionMode(remove));
}

GRAPHICS_BUILTIN(F_SpriteAddFromScreen)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    // Looked up before the rectangle is converted so that a missing or vector sprite ends the call
    // without a screen grab. The price is the StillSprite test further down.
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    if (sprite->m_Kind == SPRITE_KIND_VECTOR)
    {
        Error_ShowAction("sprite_add_from_screen: not supported with vector sprites", false);
        return;
    }
    std::unique_ptr<TBitmap> grabbed(Graphics_GrabScreen(HeldInt(a, 1), HeldInt(a, 2), HeldInt(a, 3), HeldInt(a, 4)));
    const bool remove = a.Above0(5), smooth = a.Above0(6);
    // Has to stand after the last conversion and before the first use of the sprite. If the sprite
    // has gone, the unique_ptr frees the grabbed bitmap on the way out.
    if ((sprite = StillSprite(index, sprite)) == nullptr) return;
    AddFrameFrom(sprite, std::move(grabbed), remove, smooth);
    Run_MarkInstancesOfSprite(index);
}

GRAPHICS_BUILTIN(F_SpriteAddFromSurface)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    if (sprite->m_Kind == SPRITE_KIND_VECTOR)
    {
        Error_ShowAction("sprite_add_from_surface: not supported with vector sprites", false);
        return;
    }
    // The surface index at 1 is itself converted after the sprite lookup, so it too can run script
    // that deletes the sprite; the StillSprite test below covers it along with the rectangle and
    // flags.
    std::unique_ptr<TBitmap> grabbed(
        GrabSurface(a.Index(1), HeldInt(a, 2), HeldInt(a, 3), HeldInt(a, 4), HeldInt(a, 5)));
    const bool remove = a.Above0(6), smooth = a.Above0(7);
    if ((sprite = StillSprite(index, sprite)) == nullptr) return;
    AddFrameFrom(sprite, std::move(grabbed), remove, smooth);
    Run_MarkInstancesOfSprite(index);
}

GRAPHICS_BUILTIN(F_SpriteDelete)
{
    const int32_t index = Args{argumentCount, arguments}.Index(0);
    // A missing sprite answers -1, a delete that fails answers 0 and one that succeeds answers 1.
    if (!Sprite_Exists(index))
    {
        ZVSetReal(result, -1.0);
        return;
    }
    ZVSetReal(result, Sprite_Delete(index) ? 1.0 : 0.0);
    // The sprite object may be gone by now, which is why the marking takes the index and not a
    // pointer.
    Run_MarkInstancesOfSprite(index);
}

GRAPHICS_BUILTIN(F_SpriteDuplicate)
{
    const int32_t index = Args{argumentCount, arguments}.Index(0);
    const CSprite* sprite = Sprite_Data(index);
    // A missing sprite answers -1 without a message. For the two kinds refused below it is the
    // other way round: an error is shown and result is left as it came in.
    if (sprite == nullptr)
    {
        ZVSetReal(result, -1.0);
        return;
    }
    if (sprite->m_Kind == SPRITE_KIND_VECTOR)
    {
        Error_ShowAction("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (sprite->m_Kind == SPRITE_KIND_SKELETAL)
    {
        Error_ShowAction("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    ZVSetReal(result, Sprite_Duplicate(index));
}

// The four kind checks of a copy between sprites, in their order; false after reporting one.
bool CopyKindsAllowed(const char* what, const CSprite* destination, const CSprite* source)
{
    // The first matching test decides the message, and the vector tests on a side come before its
    // skeletal test. A skeletal destination with a vector source is therefore reported as a vector
    // source, since that test stands second.
    const char* message = nullptr;
    char text[160];
    if (destination->m_Kind == SPRITE_KIND_VECTOR)
        message = "not supported for vector sprites - destination sprite is a vector sprite";
    else if (source->m_Kind == SPRITE_KIND_VECTOR)
        message = "not supported for vector sprites - source sprite is a vector sprite";
    else if (destination->m_Kind == SPRITE_KIND_SKELETAL)
        message = "not supported for skeleton based sprites - destination sprite is a skeleton sprite";
    else if (source->m_Kind == SPRITE_KIND_SKELETAL)
        message = "not supported for skeleton based sprites - source sprite is a skeleton sprite";
    // The text is put together only when a message was chosen. The longest message has 82
    // characters, which leaves room in the buffer for the function name, and snprintf would cut a
    // longer text rather than write past the end.
    if (message == nullptr) return true;
    std::snprintf(text, sizeof text, "%s: %s", what, message);
    Error_ShowAction(text, false);
    return false;
}

GRAPHICS_BUILTIN(F_SpriteAssign)
{
    Args a{argumentCount, arguments};
    // Both indices are converted before either sprite is looked up, so neither pointer can go
    // stale through a conversion and no StillSprite test is needed.
    const int32_t index = a.Index(0), sourceIndex = a.Index(1);
    const CSprite* destination = Sprite_Data(index);
    const CSprite* source = Sprite_Data(sourceIndex);
    if (destination == nullptr || source == nullptr)
    {
        Error_ShowAction("Cannot assign to or from non-existing sprite", false);
        return;
    }
    // Must follow the null test, since it reads the kind of both sprites. It has already shown its
    // own error when it returns false.
    if (!CopyKindsAllowed("sprite_assign", destination, source)) return;
    // A failed assignment is reported but does not end the call: the instances are marked either
    // way. Nothing is written to result.
    if (!Sprite_Assign(index, sourceIndex)) Error_ShowAction("Error assigning a sprite.", false);
    Run_MarkInstancesOfSprite(index);
}

GRAPHICS_BUILTIN(F_SpriteMerge)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0), sourceIndex = a.Index(1);
    CSprite* destination = Sprite_Data(index);
    const CSprite* source = Sprite_Data(sourceIndex);
    if (destination == nullptr || source == nullptr)
    {
        Error_ShowAction("Cannot merge to or from non-existing sprite", false);
        return;
    }
    // Refuses vector and skeletal sprites on either side, so Merge is reached with neither kind.
    // As in sprite_assign, the pointers were fetched after both conversions.
    if (!CopyKindsAllowed("sprite_merge", destination, source)) return;
    destination->Merge(source);
    Run_MarkInstancesOfSprite(index);
}

GRAPHICS_BUILTIN(F_SpriteSetAlphaFromSprite)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0), sourceIndex = a.Index(1);
    CSprite* destination = Sprite_Data(index);
    const CSprite* source = Sprite_Data(sourceIndex);
    // A missing sprite on either side ends the call silently, where sprite_assign and sprite_merge
    // show an error for it.
    if (destination == nullptr || source == nullptr) return;
    if (destination->m_Kind == SPRITE_KIND_VECTOR)
    {
        Error_ShowAction("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a "
                         "vector sprite",
                         false);
        return;
    }
    if (source->m_Kind == SPRITE_KIND_VECTOR)
    {
        Error_ShowAction("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                         "transparency from is a vector sprite",
                         false);
        return;
    }
    destination->SetAlphaFromSprite(source);
}

// PNG saves: device words (blue, green, red, alpha) become the writer's red, green, blue, alpha bytes.
void CopyAsRgba(const CBitmap32* bitmap, uint8_t* out, int32_t stridePixels, int32_t column)
{
    // The loop bounds come from the bitmap, not from the output, so the caller must supply a
    // buffer that holds the whole bitmap at the given column. stridePixels is the width of the
    // output row, which is wider than the bitmap when several frames share it.
    for (int32_t y = 0; y < bitmap->GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap->GetWidth(); ++x)
        {
            const uint32_t p = bitmap->At(x, y);
            // For a strip of four frames 32 wide, the stride is 128 and frame 1 starts at column
            // 32. Its pixel at x 5, y 2 lands at (2 * 128 + 32 + 5) * 4 = byte 1172. The row is
            // widened to 64 bits before the multiplication so a large image does not overflow.
            uint8_t* o = out + (int64_t(y) * stridePixels + column + x) * 4;
            // Taking the bytes by shifts gives the same result on any byte order. A word of
            // 0x80FF4020 is written as FF, 40, 20, 80: red, green, blue, then alpha.
            o[0] = uint8_t(p >> 16);
            o[1] = uint8_t(p >> 8);
            o[2] = uint8_t(p);
            o[3] = uint8_t(p >> 24);
        }
}

bool HasBitmap(const CSprite* sprite, int32_t frame)
{
    // The order matters: the range test guards the array access, and the null test guards the
    // calls on the bitmap. The size test is what keeps CopyAsRgba inside buffers that the save
    // functions size from m_Width and m_Height; a bitmap of another size would be written past its
    // cell.
    return !sprite->UsesContainerFrames() && frame >= 0 && frame < sprite->m_BitmapCount &&
           sprite->m_ppBitmaps[frame] != nullptr && sprite->m_ppBitmaps[frame]->IsValid() &&
           sprite->m_ppBitmaps[frame]->GetWidth() == sprite->m_Width &&
           sprite->m_ppBitmaps[frame]->GetHeight() == sprite->m_Height;
}

GRAPHICS_BUILTIN(F_SpriteSave)
{
    Args a{argumentCount, arguments};
    const TextArgument name(arguments, argumentCount, 2);
    const int32_t index = a.Index(0);
    // Found before the frame number is converted, so a missing or vector sprite ends the call
    // early and the pointer is tested again once the frame is known.
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    if (sprite->m_Kind == SPRITE_KIND_VECTOR)
    {
        Error_ShowAction("sprite_save: not supported for vector sprites", false);
        return;
    }
    const int32_t frame = HeldInt(a, 1);
    if ((sprite = StillSprite(index, sprite)) == nullptr) return;
    // The frame must lie below m_NumFrames as well as below the m_BitmapCount that HasBitmap
    // tests. HeldInt matters here: a frame of 2^32 is held at 2147483647 and refused instead of
    // saving frame 0.
    if (frame >= sprite->m_NumFrames || !HasBitmap(sprite, frame))
    {
        RunnerConsole.Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    const char* file = name.Get();
    if (file == nullptr) return;
    // Each side is widened to size_t before multiplying; in plain int, 32768 by 32768 by 4 would
    // already be 2^32. HasBitmap has matched the bitmap to these sides, so the copy fills the
    // buffer exactly.
    std::vector<uint8_t> pixels(size_t(sprite->m_Width) * size_t(sprite->m_Height) * 4);
    CopyAsRgba(sprite->m_ppBitmaps[frame], pixels.data(), sprite->m_Width, 0);
    write_png_file(file, pixels.data(), sprite->m_Width, sprite->m_Height);
}

GRAPHICS_BUILTIN(F_SpriteSaveStrip)
{
    Args a{argumentCount, arguments};
    const TextArgument text(arguments, argumentCount, 1);
    // The text argument has been taken before this lookup and the index is the one number here, so
    // the pointer is used without a StillSprite test.
    const CSprite* sprite = SpriteArgument(a, 0);
    const char* name = text.Get();
    if (sprite == nullptr || name == nullptr) return;
    if (sprite->m_Kind == SPRITE_KIND_VECTOR)
    {
        Error_ShowAction("sprite_save_strip: not supported for vector sprites", false);
        return;
    }
    const int32_t frames = sprite->m_NumFrames;
    // With no frames there is no strip to write, and the call ends without a message.
    if (frames <= 0) return;
    // All frames are checked before any memory is taken, so one missing bitmap means no file at
    // all rather than a strip with a gap.
    for (int32_t f = 0; f < frames; ++f)
        if (!HasBitmap(sprite, f))
        {
            RunnerConsole.Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
    // The strip is held in 32 bits like every image the writer takes.
    const int64_t width = int64_t(sprite->m_Width) * frames;
    // The size is worked out in 64 bits so that the test itself cannot overflow. INT32_MAX / 4 is
    // 536870911 pixels: 511 frames of 1024 by 1024 pass, while 512 make 536870912 and are refused.
    // The console text is the same as for a missing frame.
    if (width > INT32_MAX || width * sprite->m_Height > INT32_MAX / 4)
    {
        RunnerConsole.Output("sprite_save_strip() failed - Missing bitmap data\n");
        return;
    }
    std::vector<uint8_t> pixels(size_t(width) * size_t(sprite->m_Height) * 4, 0);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    // Frames go side by side from left to right, frame f starting at column f * m_Width, with the
    // full strip width as the stride. The width fits an int32_t because of the test above.
    for (int32_t f = 0; f < frames; ++f)
        CopyAsRgba(sprite->m_ppBitmaps[f], pixels.data(), int32_t(width), f * sprite->m_Width);
    write_png_file(name, pixels.data(), int32_t(width), sprite->m_Height);
}

GRAPHICS_BUILTIN(F_SpriteCollisionMask)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    if (sprite->m_Kind == SPRITE_KIND_VECTOR)
    {
        Error_ShowAction("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    const bool separate = a.Above0(1);
    // A box mode or mask kind beyond the 32-bit range is held at the end it lies past, which is none of them, and
    // an edge there is held at the image's edge on its side.
    int32_t v[9];
    // v is indexed by argument number, so v[0] and v[1] stay unset and must not be read. The last
    // value goes through the ordinary integer getter instead of HeldInt. All conversions finish
    // here, before the sprite is tested again and changed.
    for (int32_t i = 2; i < 9; ++i)
        v[i] = i < 8 ? HeldInt(a, i) : a.Int(i);
    if ((sprite = StillSprite(index, sprite)) == nullptr) return;
    // On a 32 by 16 sprite, edges of -5, 3, 3e9 and 40 become 0, 3, 31 and 15. The inner max keeps
    // the upper bound at 0 for a sprite with no width or height, because std::clamp requires that
    // the upper bound not lie below the lower one.
    const CollisionRect box{
        std::clamp(v[3], 0, std::max(sprite->m_Width - 1, 0)), std::clamp(v[4], 0, std::max(sprite->m_Height - 1, 0)),
        std::clamp(v[5], 0, std::max(sprite->m_Width - 1, 0)), std::clamp(v[6], 0, std::max(sprite->m_Height - 1, 0))};
    // Set before the mask is built, so SetCollisionMask already sees the sprite as precise.
    sprite->m_Precise = 1;
    sprite->SetCollisionMask(separate, v[2], box, v[7], v[8]);
    Run_MarkInstancesOfSprite(index);
}

GRAPHICS_BUILTIN(F_SpriteSetOffset)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    // Both values are converted before either is stored, so script run by the second conversion
    // cannot see or delete a half-changed sprite.
    const int32_t x = HeldInt(a, 1), y = HeldInt(a, 2);
    if ((sprite = StillSprite(index, sprite)) == nullptr) return;
    sprite->m_XOrigin = x;
    sprite->m_YOrigin = y;
    // Called after both origins are stored so that it works from the new pair. Any other code that
    // writes m_XOrigin or m_YOrigin directly needs the same call.
    sprite->ComputeCullRadius();
    Run_MarkInstancesOfSprite(index);
}

GRAPHICS_BUILTIN(F_SpriteSetBBoxMode)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    // A mode that is no whole number of 32 bits is none of the three: ignored, as any other.
    const int32_t mode = a.Index(1);
    if ((sprite = StillSprite(index, sprite)) == nullptr) return;
    sprite->SetBoundingBoxMode(mode);
    Run_MarkInstancesOfSprite(index);
}

GRAPHICS_BUILTIN(F_SpriteSetBBox)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    // The edges are passed on in the order left, top, right, bottom, held to the 32-bit range but,
    // unlike those of sprite_collision_mask, not clamped to the image here.
    const int32_t left = HeldInt(a, 1), top = HeldInt(a, 2), right = HeldInt(a, 3), bottom = HeldInt(a, 4);
    if ((sprite = StillSprite(index, sprite)) == nullptr) return;
    sprite->SetBoundingBox(left, top, right, bottom);
    Run_MarkInstancesOfSprite(index);
}

GRAPHICS_BUILTIN(F_SpriteSetPrecise)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) return;
    const bool precise = a.Above0(1);
    if ((sprite = StillSprite(index, sprite)) == nullptr) return;
    // Only switching precise on is refused for a vector sprite without masks; switching it off
    // goes through. The refusal returns before anything is changed or marked.
    if (precise && sprite->m_Kind == SPRITE_KIND_VECTOR && sprite->m_MaskCount == 0)
    {
        Error_ShowAction("sprite_set_precise: can't set precise collision on vector sprite with no collision masks "
                         "generated",
                         false);
        return;
    }
    sprite->SetPrecise(precise);
    Run_MarkInstancesOfSprite(index);
}

// Prefetch: the device texture behind a texture value, a slot or a texture-page entry.
void PrefetchTexture(int64_t value)
{
    // The value is first tried as a texture-page handle, then as a plain slot from 0 up to but not
    // including TPAGE_HANDLE_BASE. A value that is neither leaves slot at -1, and nothing happens.
    int32_t slot = -1;
    if (const TexturePageEntry* entry = TPage_FromHandle(value))
        slot = TexturePage_Slot(entry);
    else if (value >= 0 && value < TPAGE_HANDLE_BASE)
        slot = int32_t(value);
    // The slot test comes first so that -1 is not looked up, and a slot with no device texture is
    // passed over silently.
    if (DeviceTexture* texture = slot >= 0 ? Texture_GetDeviceTexture(slot) : nullptr) DeviceTexture_Prefetch(texture);
}

// False for a vector sprite, which has no textures to make resident.
bool PrefetchSprite(const CSprite* sprite)
{
    if (sprite->m_Kind == SPRITE_KIND_VECTOR) return false;
    // A skeletal sprite is given no frames to walk, so the function returns true without
    // prefetching anything and callers count it as a success.
    const int32_t frames = sprite->m_Kind == SPRITE_KIND_SKELETAL ? 0 : sprite->m_NumFrames;
    for (int32_t f = 0; f < frames; ++f)
        PrefetchTexture(sprite->GetTexture(f));
    return true;
}

GRAPHICS_BUILTIN(F_SpritePrefetch)
{
    const int32_t index = Args{argumentCount, arguments}.Index(0);
    // The answer starts at -1 and is what a vector sprite leaves behind. A sprite that is not
    // found answers 0 after its message, the same as a successful prefetch, so script cannot tell
    // those two apart by the result.
    ZVSetReal(result, -1.0);
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr)
    {
        RunnerConsole.Output("sprite_prefetch: Sprite id %d not found\n", index);
        ZVSetReal(result, 0.0);
        return;
    }
    if (!PrefetchSprite(sprite))
    {
        RunnerConsole.Output("sprite_prefetch: not supported for vector sprites (sprite id %d)\n", index);
        return;
    }
    ZVSetReal(result, 0.0);
}

// The one-row array of a _multi prefetch, or null after its message.
RValue* PrefetchArray(const Args& a, const char* what, int32_t* count)
{
    // The kind is tested before pRefArray is read, since the value holds an array only when the
    // kind says so.
    const RValue* value = a.Value(0);
    if (value == nullptr || value->Kind() != VALUE_ARRAY)
    {
        RunnerConsole.Output("%s: parameter should be array of sprite indices\n", what);
        return nullptr;
    }
    // Exactly one row with data is accepted. Count is written only on success, and the returned
    // pointer belongs to the array, so the caller must not free it.
    const RefArray* array = value->pRefArray;
    if (array == nullptr || array->rowCount != 1 || array->pRows == nullptr || array->pRows[0].pData == nullptr)
    {
        RunnerConsole.Output("%s: array parameter invalid\n", what);
        return nullptr;
    }
    *count = array->pRows[0].length;
    return array->pRows[0].pData;
}

GRAPHICS_BUILTIN(F_SpritePrefetchMulti)
{
    Args a{argumentCount, arguments};
    // Set first so that the early returns, for a bad array or a vector sprite, both answer -1 with
    // no further code.
    ZVSetReal(result, -1.0);
    int32_t count = 0;
    RValue* items = PrefetchArray(a, "sprite_prefetch_multi", &count);
    if (items == nullptr) return;
    // An entry that is not a number, or that names no sprite, gets a message and is skipped; the
    // rest are still handled and the call can still answer 0.
    for (int32_t i = 0; i < count; ++i)
    {
        // An index held as an integer or a truth value is a number as a real is.
        if (!ZVIsNumber(items[i]))
        {
            RunnerConsole.Output("sprite_prefetch_multi: array entry %d has wrong type\n", i);
            continue;
        }
        const int32_t index = ZVGetIndex(items, i);
        const CSprite* sprite = Sprite_Data(index);
        if (sprite == nullptr)
        {
            RunnerConsole.Output("sprite_prefetch_multi: Sprite id %d not found\n", index);
            continue;
        }
        // A vector sprite stops the whole call instead of being skipped, leaving -1 as the answer.
        // In a list of a good sprite, a vector one and another good one, the first stays
        // prefetched and the third is not reached.
        if (!PrefetchSprite(sprite))
        {
            RunnerConsole.Output("sprite_prefetch_multi: not supported for vector sprites (sprite id %d)\n", index);
            return;
        }
    }
    ZVSetReal(result, 0.0);
}

GRAPHICS_BUILTIN(F_Unsupported)
{
    // Names bound to this function can still be called: they print a line and answer -1 without
    // reading their arguments.
    RunnerConsole.Output("unsupported function\n");
    ZVSetReal(result, -1.0);
}

GRAPHICS_BUILTIN(F_NoEffect)
{
    // Answers 0 without a message, so scripts that call one of these names carry on undisturbed.
    ZVSetReal(result, 0.0);
}

// Background queries: a missing background answers -1 for sizes and flags.

template <typename Get> void BackgroundQuery(RValue* result, int32_t argc, RValue* args, Get get)
{
    // Works as SpriteQuery does: the expression sees only a background that exists, and its value
    // is converted to double.
    const CBackground* background = Background_Data(Args{argc, args}.Index(0));
    ZVSetReal(result, background != nullptr ? double(get(background)) : -1.0);
}

// Here the expression names its background b. As with SPRITE_QUERY, it cannot reach the arguments.
#define BACKGROUND_QUERY(name, expression)                                                                          \
    GRAPHICS_BUILTIN(name)                                                                                          \
    {                                                                                                               \
        BackgroundQuery(result, argumentCount, arguments, [](const CBackground* b) { return expression; });         \
    }

BACKGROUND_QUERY(F_BackgroundGetWidth, b->GetWidth())
BACKGROUND_QUERY(F_BackgroundGetHeight, b->GetHeight())
BACKGROUND_QUERY(F_BackgroundGetTransparent, b->GetTransparent())
BACKGROUND_QUERY(F_BackgroundGetSmooth, b->GetSmooth())
BACKGROUND_QUERY(F_BackgroundGetPreload, b->GetPreload())

GRAPHICS_BUILTIN(F_BackgroundExists)
{
    ZVSetReal(result, Background_Exists(Args{argumentCount, arguments}.Index(0)) ? 1.0 : 0.0);
}

GRAPHICS_BUILTIN(F_BackgroundGetName)
{
    const int32_t index = Args{argumentCount, arguments}.Index(0);
    const char* name = Background_Exists(index) ? Background_GetName(index) : nullptr;
    ZVSetString(result, name != nullptr ? name : "<undefined>");
}

// Each number is one above the count registered for that function in kFunctions, because the long
// background forms add just a preload flag at the end. The sprite limits are two above, for
// precise and preload. A changed count in the table has to be matched here.
constexpr int32_t kOldBackgroundAdd = 4, kOldBackgroundReplace = 5, kOldColour = 4, kOldGradient = 6,
                  kOldBackgroundFromScreen = 7, kOldBackgroundFromSurface = 8;

GRAPHICS_BUILTIN(F_BackgroundAdd)
{
    Args a{argumentCount, arguments};
    const TextArgument name(arguments, argumentCount, 0);
    // Read with Bool where sprite_add uses Above0. Since the extra flag comes last, remove and
    // smooth keep their places in both forms, and a short call preloads.
    const bool remove = a.Bool(1), smooth = a.Bool(2);
    const bool preload = argumentCount >= kOldBackgroundAdd ? a.Bool(3) : true;
    ZVSetReal(result, Background_Add(name.Get(), remove, smooth, preload));
}

// A replace names a background that exists; one that does not is reported and answers 0.
bool BackgroundToReplace(int32_t index, RValue* result)
{
    // On false the error has been shown and result written, so the caller just returns. On true
    // result is untouched and the caller still has to set it.
    if (Background_Exists(index)) return true;
    Error_ShowAction("Trying to replace non-existing background.", false);
    ZVSetReal(result, 0.0);
    return false;
}

GRAPHICS_BUILTIN(F_BackgroundReplace)
{
    Args a{argumentCount, arguments};
    const TextArgument name(arguments, argumentCount, 1);
    const int32_t index = a.Index(0);
    // Tested before the flags are converted, so a missing background ends the call without reading
    // them.
    if (!BackgroundToReplace(index, result)) return;
    const bool remove = a.Bool(2), smooth = a.Bool(3);
    const bool preload = argumentCount >= kOldBackgroundReplace ? a.Bool(4) : true;
    ZVSetReal(result, Background_Replace(index, name.Get(), remove, smooth, preload) ? 1.0 : 0.0);
}

// The alpha forms keep the image's own alpha; the background counts as transparent.
GRAPHICS_BUILTIN(F_BackgroundAddAlpha)
{
    Args a{argumentCount, arguments};
    const TextArgument name(arguments, argumentCount, 0);
    ZVSetReal(result, Background_AddAlpha(name.Get(), a.Bool(1)));
}

GRAPHICS_BUILTIN(F_BackgroundReplaceAlpha)
{
    Args a{argumentCount, arguments};
    const TextArgument name(arguments, argumentCount, 1);
    const int32_t index = a.Index(0);
    // Shares the check of background_replace, so a missing background gives the same error and the
    // same 0; a replace that fails also answers 0, but without that message.
    if (!BackgroundToReplace(index, result)) return;
    ZVSetReal(result, Background_ReplaceAlpha(index, name.Get(), a.Bool(2)) ? 1.0 : 0.0);
}

GRAPHICS_BUILTIN(F_BackgroundCreateColour)
{
    Args a{argumentCount, arguments};
    // All arguments are converted before the new background is added, so script run by a
    // conversion cannot find or delete the half-made entry.
    const int32_t width = HeldInt(a, 0), height = HeldInt(a, 1);
    const uint32_t colour = a.Colour(2);
    const bool preload = argumentCount >= kOldColour ? a.Bool(3) : true;
    const int32_t index = Background_AddEmpty();
    // The entry is dereferenced without a null test, which relies on Background_AddEmpty having
    // just made it. The index is returned whatever CreateFromColour makes of the size.
    Background_Data(index)->CreateFromColour(width, height, colour, preload);
    ZVSetReal(result, index);
}

GRAPHICS_BUILTIN(F_BackgroundCreateGradient)
{
    Args a{argumentCount, arguments};
    const int32_t width = HeldInt(a, 0), height = HeldInt(a, 1);
    const uint32_t first = a.Colour(2), second = a.Colour(3);
    // The kind is passed to CreateGradient as read, with no range check here.
    const int32_t kind = a.Whole(4);
    const bool preload = argumentCount >= kOldGradient ? a.Bool(5) : true;
    const int32_t index = Background_AddEmpty();
    Background_Data(index)->CreateGradient(width, height, first, second, kind, preload);
    ZVSetReal(result, index);
}

void CreateBackgroundFrom(RValue* result, std::unique_ptr<TBitmap> grabbed, bool remove, bool smooth, bool preload)
{
    const int32_t index = Background_AddEmpty();
    // A failed grab leaves the new background empty, and its index is returned all the same, as
    // CreateSpriteFrom does. The last argument is the opposite of remove and must stay so,
    // matching ConversionMode.
    if (grabbed != nullptr) Background_Data(index)->CreateFromBitmap(grabbed.get(), remove, smooth, preload, !remove);
    ZVSetReal(result, index);
}

GRAPHICS_BUILTIN(F_BackgroundCreateFromScreen)
{
    Args a{argumentCount, arguments};
    std::unique_ptr<TBitmap> grabbed(Graphics_GrabScreen(HeldInt(a, 0), HeldInt(a, 1), HeldInt(a, 2), HeldInt(a, 3)));
    // Seven arguments add preload at 6; the short form fixes it at false. The flags are read with
    // Above0 here, while the surface form below uses Bool.
    if (argumentCount >= kOldBackgroundFromScreen)
        CreateBackgroundFrom(result, std::move(grabbed), a.Above0(4), a.Above0(5), a.Above0(6));
    else
        CreateBackgroundFrom(result, std::move(grabbed), a.Above0(4), a.Above0(5), false);
}

GRAPHICS_BUILTIN(F_BackgroundCreateFromSurface)
{
    Args a{argumentCount, arguments};
    std::unique_ptr<TBitmap> grabbed(
        GrabSurface(a.Index(0), HeldInt(a, 1), HeldInt(a, 2), HeldInt(a, 3), HeldInt(a, 4)));
    // The surface index pushes preload to place 7, and the short form fixes it at true. It is
    // converted after the grab, so it cannot affect the pixels taken.
    const bool preload = argumentCount >= kOldBackgroundFromSurface ? a.Bool(7) : true;
    CreateBackgroundFrom(result, std::move(grabbed), a.Bool(5), a.Bool(6), preload);
}

GRAPHICS_BUILTIN(F_BackgroundDelete)
{
    const int32_t index = Args{argumentCount, arguments}.Index(0);
    // A missing background shows an error and answers 0, where sprite_delete answers -1 without
    // one. A delete that fails also answers 0.
    if (!Background_Exists(index))
    {
        Error_ShowAction("Trying to delete non-existing background.", false);
        ZVSetReal(result, 0.0);
        return;
    }
    ZVSetReal(result, Background_Delete(index) ? 1.0 : 0.0);
}

GRAPHICS_BUILTIN(F_BackgroundDuplicate)
{
    const int32_t index = Args{argumentCount, arguments}.Index(0);
    // Here the missing case answers -1, since 0 could be read as the index of a background.
    if (!Background_Exists(index))
    {
        Error_ShowAction("Trying to duplicate non-existing background.", false);
        ZVSetReal(result, -1.0);
        return;
    }
    ZVSetReal(result, Background_Duplicate(index));
}

GRAPHICS_BUILTIN(F_BackgroundAssign)
{
    Args a{argumentCount, arguments};
    // There is no existence test of its own: the return value of Background_Assign alone decides
    // whether the error is shown.
    if (!Background_Assign(a.Index(0), a.Index(1))) Error_ShowAction("Error assigning a background.", false);
}

GRAPHICS_BUILTIN(F_BackgroundSetAlphaFromBackground)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0), sourceIndex = a.Index(1);
    CBackground* destination = Background_Data(index);
    const CBackground* source = Background_Data(sourceIndex);
    // Both pointers were fetched after both conversions, so they are current. If either is missing
    // the call does nothing and shows no message.
    if (destination != nullptr && source != nullptr) destination->SetAlphaFromBackground(source);
}

GRAPHICS_BUILTIN(F_BackgroundSave)
{
    Args a{argumentCount, arguments};
    const TextArgument text(arguments, argumentCount, 1);
    const CBackground* background = Background_Data(a.Index(0));
    const char* name = text.Get();
    // A missing background and a null file name share one message, so the text alone does not tell
    // which it was.
    if (background == nullptr || name == nullptr)
    {
        Error_ShowAction("Trying to save non-existing background bitmap.", false);
        return;
    }
    const CBitmap32* bitmap = background->m_pBitmap;
    // The buffer below is sized from the bitmap itself, so sides of zero or less must be turned
    // away first: a negative side cast to size_t would become an enormous number.
    if (bitmap == nullptr || !bitmap->IsValid() || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0)
    {
        RunnerConsole.Output("background_save() failed - no bitmap data available\n");
        return;
    }
    std::vector<uint8_t> pixels(size_t(bitmap->GetWidth()) * size_t(bitmap->GetHeight()) * 4);
    CopyAsRgba(bitmap, pixels.data(), bitmap->GetWidth(), 0);
    write_png_file(name, pixels.data(), bitmap->GetWidth(), bitmap->GetHeight());
}

GRAPHICS_BUILTIN(F_BackgroundPrefetch)
{
    const int32_t index = Args{argumentCount, arguments}.Index(0);
    ZVSetReal(result, -1.0);
    const CBackground* background = Background_Data(index);
    // A missing background is reported on the console and still answers 0, like a successful
    // prefetch.
    if (background == nullptr)
        RunnerConsole.Output("background_prefetch: Background id %d not found\n", index);
    else
        PrefetchTexture(background->GetTexture());
    ZVSetReal(result, 0.0);
}

GRAPHICS_BUILTIN(F_BackgroundPrefetchMulti)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, -1.0);
    int32_t count = 0;
    RValue* items = PrefetchArray(a, "background_prefetch_multi", &count);
    // PrefetchArray has already printed its message, and the -1 set above stands as the answer.
    if (items == nullptr) return;
    // No entry ends this loop early, since backgrounds have no kind to refuse: wrong types and
    // missing indices are reported and passed over, and the answer is 0 in the end.
    for (int32_t i = 0; i < count; ++i)
    {
        if (!ZVIsNumber(items[i]))
        {
            RunnerConsole.Output("background_prefetch_multi: array entry %d has wrong type\n", i);
            continue;
        }
        const int32_t index = ZVGetIndex(items, i);
        const CBackground* background = Background_Data(index);
        if (background == nullptr)
            RunnerConsole.Output("background_prefetch_multi: Background id %d not found\n", index);
        else
            PrefetchTexture(background->GetTexture());
    }
    ZVSetReal(result, 0.0);
}

// One row of the table handed to Function_Add.
struct Registration
{
    const char* name;
    TRoutine function;
    // For functions with two argument lists this is the length of the shorter one; the longer is
    // recognised inside the function by its argumentCount.
    int32_t arguments;
};

// Several names can share one function, as the two spellings of colour do. The argument positions
// read inside a function must fit the count given here: sprite_collision_mask reads places 0 to 8
// and is registered with 9.
const Registration kFunctions[] = {
    {"sprite_exists", F_SpriteExists, 1},
    {"sprite_get_name", F_SpriteGetName, 1},
    {"sprite_name", F_SpriteGetName, 1},
    {"sprite_get_number", F_SpriteGetNumber, 1},
    {"sprite_get_width", F_SpriteGetWidth, 1},
    {"sprite_get_height", F_SpriteGetHeight, 1},
    {"sprite_get_transparent", F_SpriteGetTransparent, 1},
    {"sprite_get_smooth", F_SpriteGetSmooth, 1},
    {"sprite_get_preload", F_SpriteGetPreload, 1},
    {"sprite_get_precise", F_SpriteGetPrecise, 1},
    {"sprite_get_xoffset", F_SpriteGetXOffset, 1},
    {"sprite_get_yoffset", F_SpriteGetYOffset, 1},
    {"sprite_get_bbox_mode", F_SpriteGetBBoxMode, 1},
    {"sprite_get_bbox_left", F_SpriteGetBBoxLeft, 1},
    {"sprite_get_bbox_right", F_SpriteGetBBoxRight, 1},
    {"sprite_get_bbox_top", F_SpriteGetBBoxTop, 1},
    {"sprite_get_bbox_bottom", F_SpriteGetBBoxBottom, 1},
    {"sprite_add", F_SpriteAdd, 6},
    {"sprite_replace", F_SpriteReplace, 7},
    {"sprite_add_alpha", F_SpriteAddAlpha, 6},
    {"sprite_replace_alpha", F_SpriteReplaceAlpha, 7},
    {"sprite_create_from_screen", F_SpriteCreateFromScreen, 8},
    {"sprite_add_from_screen", F_SpriteAddFromScreen, 7},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9},
    {"sprite_add_from_surface", F_SpriteAddFromSurface, 8},
    {"sprite_delete", F_SpriteDelete, 1},
    {"sprite_duplicate", F_SpriteDuplicate, 1},
    {"sprite_assign", F_SpriteAssign, 2},
    {"sprite_merge", F_SpriteMerge, 2},
    {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
    {"sprite_save", F_SpriteSave, 3},
    {"sprite_save_strip", F_SpriteSaveStrip, 2},
    {"sprite_collision_mask", F_SpriteCollisionMask, 9},
    {"sprite_set_offset", F_SpriteSetOffset, 3},
    {"sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2},
    {"sprite_set_bbox", F_SpriteSetBBox, 5},
    {"sprite_set_precise", F_SpriteSetPrecise, 2},
    {"sprite_prefetch", F_SpritePrefetch, 1},
    {"sprite_prefetch_multi", F_SpritePrefetchMulti, 1},
    {"sprite_add_sprite", F_Unsupported, 1},
    {"sprite_replace_sprite", F_Unsupported, 2},
    {"sprite_set_cache_size", F_NoEffect, 2},
    {"sprite_set_cache_size_ext", F_NoEffect, 3},
    {"sprite_get_tpe", F_NoEffect, 2},
    {"background_exists", F_BackgroundExists, 1},
    {"background_get_name", F_BackgroundGetName, 1},
    {"background_name", F_BackgroundGetName, 1},
    {"background_get_width", F_BackgroundGetWidth, 1},
    {"background_get_height", F_BackgroundGetHeight, 1},
    {"background_get_transparent", F_BackgroundGetTransparent, 1},
    {"background_get_smooth", F_BackgroundGetSmooth, 1},
    {"background_get_preload", F_BackgroundGetPreload, 1},
    {"background_add", F_BackgroundAdd, 3},
    {"background_replace", F_BackgroundReplace, 4},
    {"background_add_alpha", F_BackgroundAddAlpha, 2},
    {"background_replace_alpha", F_BackgroundReplaceAlpha, 3},
    {"background_create_color", F_BackgroundCreateColour, 3},
    {"background_create_colour", F_BackgroundCreateColour, 3},
    {"background_create_gradient", F_BackgroundCreateGradient, 5},
    {"background_create_from_screen", F_BackgroundCreateFromScreen, 6},
    {"background_create_from_surface", F_BackgroundCreateFromSurface, 7},
    {"background_delete", F_BackgroundDelete, 1},
    {"background_duplicate", F_BackgroundDuplicate, 1},
    {"background_assign", F_BackgroundAssign, 2},
    {"background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2},
    {"background_save", F_BackgroundSave, 2},
    {"background_prefetch", F_BackgroundPrefetch, 1},
    {"background_prefetch_multi", F_BackgroundPrefetchMulti, 1},
    {"background_add_background", F_Unsupported, 1},
    {"background_replace_background", F_Unsupported, 2},
};
} // namespace

void Function_ResourceSprite_Register()
{
    // Gives the sprite code the same marking function that the built-ins here call, so a change
    // reported through the hook marks instances as well.
    Sprite_SetChangedHook(Run_MarkInstancesOfSprite);
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}
