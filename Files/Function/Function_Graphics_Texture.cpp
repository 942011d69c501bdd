// Texture built-ins: texture values of sprite frames and backgrounds, their coordinates on the texture page,
// and texture sampling and residency. Texture values are slot indexes or texture-page handles; a number that
// is neither is refused by the texture layer, never followed.
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Args.h"

#include "Files/Background/Background_Main.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Sprite/Sprite_Main.h"

#include <cmath>
#include <cstdint>

using namespace GraphicsArgs;

namespace
{

// A texture argument as a slot index; what no slot can be named by becomes -1. A number is taken by its whole
// value: NaN and the infinities name no texture, and a 64-bit integer keeps all its bits, where the
// pointer-or-integer getter reads NaN as the first texture and such an integer by its low 32 bits.
int32_t SlotArgument(const Args& a, int32_t i)
{
    int64_t value = a.PtrOrInt(i);
    if (const RValue* argument = a.Has(i) ? a.Value(i) : nullptr; argument != nullptr)
    {
        if (argument->Kind() == VALUE_INT64) value = argument->v64;
        if (argument->Kind() == VALUE_REAL && !std::isfinite(argument->val)) value = -1;
    }
    return value >= INT32_MIN && value <= INT32_MAX ? int32_t(value) : -1;
}

CSprite* TextureSprite(const Args& a, CInstance* self, int32_t* frame)
{
    const int64_t subImage = a.SubImage(1);
    // An index that is no whole number of 32 bits names no sprite.
    CSprite* sprite = Sprite_Data(a.Index(0));
    if (sprite == nullptr)
    {
        Error_ShowAction("Trying to get texture from non-existing sprite.", false);
        return nullptr;
    }
    *frame = subImage < 0 ? InstanceFrame(self) : WholeFrame(subImage, sprite->m_NumFrames);
    return sprite;
}

GRAPHICS_BUILTIN(F_SpriteGetTexture)
{
    Args a{argumentCount, arguments};
    int32_t frame;
    CSprite* sprite = TextureSprite(a, self, &frame);
    if (sprite == nullptr) return;
    if (sprite->m_Kind != SPRITE_KIND_BITMAP)
    {
        ZVSetReal(result, -1.0);
        Error_ShowAction(sprite->m_Kind == SPRITE_KIND_VECTOR
                             ? "sprite_get_texture: not supported for vector sprites"
                             : "sprite_get_texture: not supported for skeleton based sprites",
                         false);
        return;
    }
    SetTexture(result, sprite->GetTexture(frame));
}

GRAPHICS_BUILTIN(F_SpriteGetUvs)
{
    Args a{argumentCount, arguments};
    int32_t frame;
    CSprite* sprite = TextureSprite(a, self, &frame);
    if (sprite == nullptr) return;
    if (sprite->m_Kind != SPRITE_KIND_BITMAP)
    {
        Error_ShowAction("sprite_get_uvs: not supported for vector sprites", false);
        return;
    }
    double uvs[8];
    SetRealArray(result, uvs, Graphics_TextureUVs(sprite->GetTexture(frame), uvs, 8));
}

GRAPHICS_BUILTIN(F_BackgroundGetTexture)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    if (!Background_Exists(index))
    {
        Error_ShowAction("Trying to get texture from non-existing background.", false);
        return;
    }
    SetTexture(result, Background_Data(index)->GetTexture());
}

GRAPHICS_BUILTIN(F_BackgroundGetUvs)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    if (!Background_Exists(index))
    {
        Error_ShowAction("Trying to get texture from non-existing background.", false);
        return;
    }
    double uvs[4];
    SetRealArray(result, uvs, Graphics_TextureUVs(Background_Data(index)->GetTexture(), uvs, 4));
}

GRAPHICS_BUILTIN(F_TextureExists)
{
    Args a{argumentCount, arguments};
    ZVSetBool(result, Texture_Exists(SlotArgument(a, 0)));
}

GRAPHICS_BUILTIN(F_TextureGetWidth)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, Texture_GetUsedWidth(SlotArgument(a, 0)));
}

GRAPHICS_BUILTIN(F_TextureGetHeight)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, Texture_GetUsedHeight(SlotArgument(a, 0)));
}

GRAPHICS_BUILTIN(F_TextureSetInterpolation)
{
    Args a{argumentCount, arguments};
    Graphics_SetTextureInterpolation(a.Bool(0));
}

// A stage that is no whole number of 32 bits names none, where it would be read as stage 0 or by its low bits.
GRAPHICS_BUILTIN(F_TextureSetInterpolationExt)
{
    Args a{argumentCount, arguments};
    Graphics_SetTextureInterpolationExt(a.Index(0), a.Bool(1));
}

GRAPHICS_BUILTIN(F_TextureSetBlending)
{
    Args a{argumentCount, arguments};
    Graphics_SetTextureBlending(a.Bool(0));
}

GRAPHICS_BUILTIN(F_TextureSetRepeat)
{
    Args a{argumentCount, arguments};
    Graphics_SetTextureRepeat(a.Bool(0));
}

GRAPHICS_BUILTIN(F_TextureSetRepeatExt)
{
    Args a{argumentCount, arguments};
    Graphics_SetTextureRepeatExt(a.Index(0), a.Bool(1));
}

GRAPHICS_BUILTIN(F_TexturePreload)
{
    Args a{argumentCount, arguments};
    Texture_Preload(SlotArgument(a, 0));
}

GRAPHICS_BUILTIN(F_TextureSetPriority)
{
    Args a{argumentCount, arguments};
    Texture_SetPriority(SlotArgument(a, 0), a.Int(1));
}

} // namespace

int32_t Graphics_TextureUVs(int64_t texture, double* out, int32_t count)
{
    const TexturePageEntry* e = TPage_FromHandle(texture);
    const DeviceTexture* page = e != nullptr ? Texture_GetDeviceTexture(TexturePage_Slot(e)) : nullptr;
    if (page == nullptr)
    {
        // An image with a texture of its own covers all of it.
        const double whole[8] = {0, 0, 1, 1, 0, 0, 1, 1};
        for (int32_t i = 0; i < count; ++i)
            out[i] = whole[i];
        return count;
    }
    const float iw = 1.0f / float(page->Width()), ih = 1.0f / float(page->Height());
    const double values[8] = {
        double(float(e->x) * iw),
        double(float(e->y) * ih),
        double(float(e->x + e->drawnW) * iw),
        double(float(e->y + e->drawnH) * ih),
        double(e->offsetX),
        double(e->offsetY),
        e->frameW != 0 ? double(e->sourceW) / double(e->frameW) : 1.0,
        e->frameH != 0 ? double(e->sourceH) / double(e->frameH) : 1.0,
    };
    for (int32_t i = 0; i < count; ++i)
        out[i] = values[i];
    return count;
}

void GraphicsFunctions_AddTextures()
{
    Function_Add("sprite_get_texture", F_SpriteGetTexture, 2, true);
    Function_Add("sprite_get_uvs", F_SpriteGetUvs, 2, true);
    Function_Add("background_get_texture", F_BackgroundGetTexture, 1, true);
    Function_Add("background_get_uvs", F_BackgroundGetUvs, 2, true);
    Function_Add("font_get_texture", F_FontGetTexture, 1, true);
    Function_Add("font_get_uvs", F_FontGetUvs, 2, true);
    Function_Add("texture_exists", F_TextureExists, 1, true);
    Function_Add("texture_get_width", F_TextureGetWidth, 1, true);
    Function_Add("texture_get_height", F_TextureGetHeight, 1, true);
    Function_Add("texture_set_interpolation", F_TextureSetInterpolation, 1, true);
    Function_Add("texture_set_interpolation_ext", F_TextureSetInterpolationExt, 2, true);
    Function_Add("texture_set_blending", F_TextureSetBlending, 1, true);
    Function_Add("texture_set_repeat", F_TextureSetRepeat, 1, true);
    Function_Add("texture_set_repeat_ext", F_TextureSetRepeatExt, 2, true);
    Function_Add("texture_preload", F_TexturePreload, 1, true);
    Function_Add("texture_set_priority", F_TextureSetPriority, 2, true);
}
