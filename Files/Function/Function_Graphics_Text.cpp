// Font and text built-ins: the text of the draw_text family is made from any value, the string_width family
// takes strings only; layout and drawing are the text layer's.
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Args.h"

#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Function/TextArgument.h"
#include "Platform/MemoryManager.h"

using namespace GraphicsArgs;

namespace
{

// The text form of one argument in engine memory for the length of one call. The buffer is kept from call to
// call; a call made while it is in use (an object's text may come from a script that draws text itself) takes
// one of its own.
class ValueText
{
public:
    explicit ValueText(const RValue* value) : m_Spare(!s_SpareInUse)
    {
        if (m_Spare && s_pSpare != nullptr)
        {
            m_pBuffer = s_pSpare;
            m_Capacity = s_SpareCapacity;
            s_pSpare = nullptr;
        }
        else
        {
            m_Capacity = 1024;
            m_pBuffer = static_cast<char*>(MemoryManager::Alloc(size_t(m_Capacity), __FILE__, __LINE__, false));
        }
        if (m_Spare) s_SpareInUse = true;
        // A value without a text form appends nothing: it is the empty text, not what the buffer held before.
        m_pBuffer[0] = 0;
        char* write = m_pBuffer;
        RValueAppendText(&write, &m_pBuffer, &m_Capacity, value);
    }
    ~ValueText()
    {
        if (!m_Spare)
        {
            MemoryManager::Free(m_pBuffer);
            return;
        }
        s_pSpare = m_pBuffer;
        s_SpareCapacity = m_Capacity;
        s_SpareInUse = false;
    }
    ValueText(const ValueText&) = delete;
    ValueText& operator=(const ValueText&) = delete;

    const char* Text() const { return m_pBuffer; }

private:
    char* m_pBuffer = nullptr;
    int32_t m_Capacity = 0;
    bool m_Spare;

    static inline bool s_SpareInUse = false;
    static inline char* s_pSpare = nullptr;
    static inline int32_t s_SpareCapacity = 0;
};

GRAPHICS_BUILTIN(F_DrawSetFont)
{
    Args a{argumentCount, arguments};
    Draw_SetFont(a.Index(0));
}

GRAPHICS_BUILTIN(F_DrawSetHAlign)
{
    Args a{argumentCount, arguments};
    Draw_SetHAlign(a.Whole(0));
}

GRAPHICS_BUILTIN(F_DrawSetVAlign)
{
    Args a{argumentCount, arguments};
    Draw_SetVAlign(a.Whole(0));
}

// The measured text must be a string; a variable never given a value measures as no text rather than ending
// the game, while any other kind stays a type error of the getter. It is taken before the separation and width
// are converted, whose valueOf may free the text the variable held.
class MeasuredText
{
public:
    explicit MeasuredText(const Args& a) : m_Given(a.values, a.count, 0)
    {
        const uint32_t kind = a.Value(0)->Kind();
        m_None = kind == VALUE_UNDEFINED || kind == VALUE_UNSET;
    }
    const char* Get() const { return m_None ? nullptr : m_Given.Get(); }

private:
    TextArgument m_Given;
    bool m_None;
};

GRAPHICS_BUILTIN(F_StringWidth)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, Text_Width(MeasuredText(a).Get(), -1, -1));
}

GRAPHICS_BUILTIN(F_StringHeight)
{
    Args a{argumentCount, arguments};
    ZVSetReal(result, Text_Height(MeasuredText(a).Get(), -1, -1));
}

GRAPHICS_BUILTIN(F_StringWidthExt)
{
    Args a{argumentCount, arguments};
    const MeasuredText text(a);
    const int32_t separation = a.Whole(1), width = a.Whole(2);
    ZVSetReal(result, Text_Width(text.Get(), separation, width));
}

GRAPHICS_BUILTIN(F_StringHeightExt)
{
    Args a{argumentCount, arguments};
    const MeasuredText text(a);
    const int32_t separation = a.Whole(1), width = a.Whole(2);
    ZVSetReal(result, Text_Height(text.Get(), separation, width));
}

GRAPHICS_BUILTIN(F_DrawText)
{
    Args a{argumentCount, arguments};
    ValueText text(a.Value(2));
    Text_Draw(a.Float(0), a.Float(1), text.Text(), -1, -1);
}

GRAPHICS_BUILTIN(F_DrawTextExt)
{
    Args a{argumentCount, arguments};
    ValueText text(a.Value(2));
    Text_Draw(a.Float(0), a.Float(1), text.Text(), a.Whole(3), a.Whole(4));
}

GRAPHICS_BUILTIN(F_DrawTextTransformed)
{
    Args a{argumentCount, arguments};
    ValueText text(a.Value(2));
    Text_DrawTransformed(a.Float(0), a.Float(1), text.Text(), -1, -1, a.Float(3), a.Float(4), a.Float(5));
}

GRAPHICS_BUILTIN(F_DrawTextExtTransformed)
{
    Args a{argumentCount, arguments};
    ValueText text(a.Value(2));
    Text_DrawTransformed(a.Float(0), a.Float(1), text.Text(), a.Whole(3), a.Whole(4), a.Float(5), a.Float(6),
                         a.Float(7));
}

GRAPHICS_BUILTIN(F_DrawTextColour)
{
    Args a{argumentCount, arguments};
    ValueText text(a.Value(2));
    Text_DrawColour(a.Float(0), a.Float(1), text.Text(), -1, -1, a.Colour(3), a.Colour(4), a.Colour(5), a.Colour(6),
                    a.Float(7));
}

GRAPHICS_BUILTIN(F_DrawTextExtColour)
{
    Args a{argumentCount, arguments};
    ValueText text(a.Value(2));
    Text_DrawColour(a.Float(0), a.Float(1), text.Text(), a.Whole(3), a.Whole(4), a.Colour(5), a.Colour(6),
                    a.Colour(7), a.Colour(8), a.Float(9));
}

GRAPHICS_BUILTIN(F_DrawTextTransformedColour)
{
    Args a{argumentCount, arguments};
    ValueText text(a.Value(2));
    Text_DrawTransformedColour(a.Float(0), a.Float(1), text.Text(), -1, -1, a.Float(3), a.Float(4), a.Float(5),
                               a.Colour(6), a.Colour(7), a.Colour(8), a.Colour(9), a.Float(10));
}

GRAPHICS_BUILTIN(F_DrawTextExtTransformedColour)
{
    Args a{argumentCount, arguments};
    ValueText text(a.Value(2));
    Text_DrawTransformedColour(a.Float(0), a.Float(1), text.Text(), a.Whole(3), a.Whole(4), a.Float(5), a.Float(6),
                               a.Float(7), a.Colour(8), a.Colour(9), a.Colour(10), a.Colour(11), a.Float(12));
}

CFontVT* TextureFont(const Args& a)
{
    const int32_t index = a.Index(0);
    if (Font_Exists(index)) return Font_Data(index);
    Error_ShowAction("trying to get texture from non-existing font", false);
    return nullptr;
}

} // namespace

GRAPHICS_BUILTIN(F_FontGetTexture)
{
    if (CFontVT* font = TextureFont({argumentCount, arguments})) SetTexture(result, font->GetTexture());
}

GRAPHICS_BUILTIN(F_FontGetUvs)
{
    if (CFontVT* font = TextureFont({argumentCount, arguments}))
    {
        double uvs[4];
        SetRealArray(result, uvs, Graphics_TextureUVs(font->GetTexture(), uvs, 4));
    }
}

void GraphicsFunctions_AddText()
{
    Function_Add("draw_set_font", F_DrawSetFont, 1, false);
    Function_Add("draw_set_halign", F_DrawSetHAlign, 1, false);
    Function_Add("draw_set_valign", F_DrawSetVAlign, 1, false);
    Function_Add("string_width", F_StringWidth, 1, false);
    Function_Add("string_height", F_StringHeight, 1, false);
    Function_Add("string_width_ext", F_StringWidthExt, 3, false);
    Function_Add("string_height_ext", F_StringHeightExt, 3, false);
    Function_Add("draw_text", F_DrawText, 3, false);
    Function_Add("draw_text_ext", F_DrawTextExt, 5, false);
    Function_Add("draw_text_transformed", F_DrawTextTransformed, 6, true);
    Function_Add("draw_text_ext_transformed", F_DrawTextExtTransformed, 8, true);
    Function_Add("draw_text_color", F_DrawTextColour, 8, true);
    Function_Add("draw_text_colour", F_DrawTextColour, 8, true);
    Function_Add("draw_text_ext_color", F_DrawTextExtColour, 10, true);
    Function_Add("draw_text_ext_colour", F_DrawTextExtColour, 10, true);
    Function_Add("draw_text_transformed_color", F_DrawTextTransformedColour, 11, true);
    Function_Add("draw_text_transformed_colour", F_DrawTextTransformedColour, 11, true);
    Function_Add("draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13, true);
    Function_Add("draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13, true);
}
