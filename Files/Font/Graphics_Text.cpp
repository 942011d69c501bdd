// Text state, line splitting, measuring and drawing in the current font.
#include "Files/Font/Graphics_Text.h"

#include "Files/Base/FrameServices.h"
#include "Files/Base/FrameTimers.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/FrameStats.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Turns UTF-8 text into lines of 16-bit characters and measures or draws them with the current
// font and alignment. Measuring and drawing both go through LayOut, which picks the font, splits
// the text and settles the line separation. DrawPlain and DrawTurned then place each line and pass
// it to a lambda that makes the matching font call. The font handle and the alignments are shared
// state that holds until it is set again or reset. When the handle names no font, a default font
// built on first need stands in.
int32_t s_CurrentFont = -1;
CFontVT* s_pDefaultFont = nullptr;
int32_t s_HAlign = TEXT_HALIGN_LEFT;
int32_t s_VAlign = TEXT_VALIGN_TOP;

constexpr uint16_t kCR = 13, kLF = 10, kSpace = ' ';
// Widths from this value up are not wrapped, and Text_SplitLines turns a negative width into it.
constexpr int32_t kNoWrap = 10000000;

// A line is recorded as an index into the list's buffer, not as a pointer. Each line ends at its
// own 0, so no lengths are kept.
void AddLine(TStringList* list, int32_t start)
{
    if (list->lineCount == list->lineCapacity)
    {
        if (list->lineStarts == nullptr)
        {
            // The first lines go into the array inside the list, so a short text needs no
            // allocation for them.
            list->lineStarts = list->inlineStarts;
            list->lineCapacity = TStringList::kInlineLines;
        }
        else
        {
            const int32_t grown = list->lineCapacity * 2 + 8;
            auto* starts = static_cast<int32_t*>(
                MemoryManager::Alloc(sizeof(int32_t) * size_t(grown), __FILE__, __LINE__, false));
            std::memcpy(starts, list->lineStarts, sizeof(int32_t) * size_t(list->lineCount));
            // The inline array is part of the list and must not be freed. A capacity of 16 would
            // grow to 40 here.
            if (list->lineStarts != list->inlineStarts) MemoryManager::Free(list->lineStarts);
            list->lineStarts = starts;
            list->lineCapacity = grown;
        }
    }
    list->lineStarts[list->lineCount++] = start;
}

// '#' marks and UTF-8 decoding (Font_DecodeChar) in one pass, within 'length' bytes; a sequence cut by the end
// ends the text.
void Decode(const char* text, int32_t length, TStringList* list)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    int32_t n = 0;
    while (n < length && bytes[n] != 0)
        ++n;
    // Each character uses up at least one byte, so n bytes give at most n characters, and one more
    // place holds the closing 0.
    list->capacity = n + 1;
    list->buffer = list->capacity <= TStringList::kInlineCharacters
                       ? list->inlineBuffer
                       : static_cast<uint16_t*>(MemoryManager::Alloc(sizeof(uint16_t) * size_t(list->capacity),
                                                                     __FILE__, __LINE__, false));
    int32_t count = 0;
    for (int32_t i = 0; i < n;)
    {
        const uint8_t b = bytes[i];
        // "a#b" becomes a, 13, b, while "a\#b" becomes a, #, b. Testing the byte is enough, since
        // '#' cannot occur inside a multi-byte UTF-8 sequence.
        if (b == '#')
        {
            // "\#" is a literal '#': it takes the backslash's place.
            if (count > 0 && list->buffer[count - 1] == '\\' && i > 0 && bytes[i - 1] == '\\')
                list->buffer[count - 1] = '#';
            else
                list->buffer[count++] = kCR;
            ++i;
            continue;
        }
        uint16_t c;
        const int32_t taken = Font_DecodeChar(bytes + i, bytes + n, &c);
        if (taken == 0) break;
        list->buffer[count++] = c;
        i += taken;
    }
    list->buffer[count] = 0;
    list->length = count;
}

// Works in place: each break is overwritten with 0, which turns the decoded buffer itself into a
// row of terminated lines.
void SplitUnwrapped(TStringList* list)
{
    uint16_t* buffer = list->buffer;
    const int32_t n = list->length;
    int32_t position = 0;
    while (position < n)
    {
        const int32_t start = position;
        while (position < n && buffer[position] != kCR && buffer[position] != kLF)
            ++position;
        AddLine(list, start);
        if (position >= n) break;
        const uint16_t breaker = buffer[position];
        buffer[position++] = 0;
        // CR LF and LF CR count as one break, but two CRs are two and leave an empty line between
        // them. The characters 97, 13, 10, 98 give lines starting at 0 and 3. A break at the very
        // end adds no empty line.
        if (position < n && buffer[position] == (breaker == kCR ? kLF : kCR)) buffer[position++] = 0;
    }
}

// The lines are copied, each with its closing 0, from the decoded text into a buffer of their own: a break
// inside a word that does not fit puts a 0 between two characters of the text without moving the rest of it.
void SplitWrapped(CFontVT* font, int32_t width, TStringList* list)
{
    const uint16_t* text = list->buffer;
    const int32_t n = list->length;
    // Every line takes at most one character more than it uses of the text.
    const size_t room = 2 * size_t(n) + 1;
    auto* lines = static_cast<uint16_t*>(MemoryManager::Alloc(sizeof(uint16_t) * room, __FILE__, __LINE__, false));
    int32_t written = 0;
    auto addLine = [&](int32_t from, int32_t to)
    {
        AddLine(list, written);
        std::memcpy(lines + written, text + from, sizeof(uint16_t) * size_t(to - from));
        written += to - from;
        lines[written++] = 0;
    };
    int32_t s = 0;
    while (s < n)
    {
        // Leading spaces are left out of the measured width but stay in the copied line, because
        // addLine starts at s.
        int32_t p = s;
        while (p < n && text[p] == kSpace)
            ++p;
        const int32_t firstCharacter = p;
        int64_t sum = 0;
        // Stops as soon as the width is reached or passed. Only kCR ends a line here; a line feed
        // is measured like other characters.
        while (sum < width && p < n && text[p] != kCR)
        {
            sum += font->GlyphAdvance(text[p]);
            ++p;
        }
        // The last character went over the edge and is given back. With advances of 8 and width 20
        // the sum runs 8, 16, 24, so p goes from 3 back to 2; with width 16 it stops at exactly 16
        // and keeps both.
        if (sum > width) --p;
        // A break mark that is reached comes before any word wrapping. The line keeps its trailing
        // spaces and may be empty, so blank lines survive.
        if (p < n && text[p] == kCR)
        {
            addLine(s, p);
            s = p + 1;
            continue;
        }
        // Not even one character fits: the rest of the text is not laid out.
        if (p == firstCharacter && p < n) break;
        int32_t breakAt = p;
        // A word too long for the line alone is cut where it stops fitting; the next line starts with the rest.
        bool cut = false;
        // The line ended inside a word, so the break moves back to the last space. With advances
        // of 8 and width 40, "aaa bbb" stops at p = 5 and goes back to 3, giving "aaa" and "bbb".
        // "abcdefg" has no space and is cut into "abcde" and "fg".
        if (p < n && text[p] != kSpace)
        {
            int32_t k = p - 1;
            while (k > s && text[k] != kSpace)
                --k;
            if (k > s)
                breakAt = k;
            else
                cut = true;
        }
        // Spaces before the break are dropped from the line's end, so they do not shift centred or
        // right-aligned text.
        while (breakAt > s && text[breakAt - 1] == kSpace)
            --breakAt;
        if (breakAt == s)
        {
            // Only spaces lie before the break. When they run to the end, no later start adds a line; before a
            // word too wide for the line, every start up to the last of them finds the same break and adds
            // nothing, so the layout goes on from that last space.
            if (firstCharacter >= n) break;
            s = std::max(s + 1, firstCharacter - 1);
            continue;
        }
        addLine(s, breakAt);
        // A normal break uses up one space, a cut none, since the character at a cut still has to
        // be drawn. Of two spaces between words, the second starts the next line.
        s = cut ? breakAt : breakAt + 1;
    }
    lines[written] = 0;
    // The decoded text can go only now that all lines are copied. The line starts recorded by
    // addLine are indices into the new buffer.
    list->FreeBuffer();
    list->buffer = lines;
    // Counts the 0 after each line as well, so it is more than the number of visible characters.
    list->length = written;
    list->capacity = int32_t(std::min<size_t>(room, INT32_MAX));
}

struct Layout
{
    CFontVT* font;
    TStringList lines;
    int32_t separation;
};

// Settles everything the measuring and drawing functions share, so that both see the same line
// breaks. A negative separation means the font's own height; zero is kept and puts all lines at
// the same height.
void LayOut(Layout& layout, const char* text, int32_t separation, int32_t width)
{
    layout.font = Text_ChooseFont();
    Text_SplitLines(layout.font, text, width, &layout.lines);
    layout.separation = separation < 0 ? layout.font->GetHeight(nullptr) : separation;
}

float AlignOffset(CFontVT* font, const uint16_t* line)
{
    switch (s_HAlign)
    {
    case TEXT_HALIGN_CENTRE: return float(font->TextWidth(line) / -2);
    // In 64 bits: the widest negative width (glyphs that step back) has no 32-bit negation.
    case TEXT_HALIGN_RIGHT: return float(-int64_t(font->TextWidth(line)));
    default: return 0.0f;
    }
}

float AlignOffsetScaled(CFontVT* font, const uint16_t* line, float xscale)
{
    switch (s_HAlign)
    {
    // Stays in floating point, so a width of 15 at scale 1 gives -7.5 here.
    case TEXT_HALIGN_CENTRE: return -(float(font->TextWidth(line)) * xscale * 0.5f);
    case TEXT_HALIGN_RIGHT: return -(float(font->TextWidth(line)) * xscale);
    default: return 0.0f;
    }
}

// Closes the overlay's "Text" bar on every way out.
struct TextTimer
{
    TextTimer() { DebugOverlay_PushTimer("Text", 0x00FFFF00u); }
    ~TextTimer() { DebugOverlay_PopTimer(); }
};

template <typename DrawLineFn> void DrawPlain(float x, float y, const char* text, int32_t separation, int32_t width, DrawLineFn draw)
{
    if (text == nullptr) return;
    Layout layout;
    LayOut(layout, text, separation, width);
    const int32_t lines = layout.lines.lineCount;
    // In 64 bits: a game may pass any separation.
    if (s_VAlign == TEXT_VALIGN_MIDDLE)
        y -= float((int64_t(layout.separation) * lines) / 2);
    else if (s_VAlign == TEXT_VALIGN_BOTTOM)
        y -= float(int64_t(layout.separation) * lines);
    for (int32_t i = 0; i < lines; ++i)
    {
        const uint16_t* line = layout.lines.Line(i);
        // Empty lines are not drawn but still move y on, so blank lines keep their space.
        if (line[0] != 0) draw(layout.font, x + AlignOffset(layout.font, line), y, line);
        y += float(layout.separation);
    }
}

template <typename DrawLineFn>
void DrawTurned(float x, float y, const char* text, int32_t separation, int32_t width, float xscale, float yscale,
                float angle, DrawLineFn draw)
{
    if (text == nullptr) return;
    Layout layout;
    LayOut(layout, text, separation, width);
    const float r = angle * 3.1415927f / 180.0f;
    const float s = std::sin(r), c = std::cos(r);
    // The step from one line to the next, turned with the text. At angle 0 it is straight down; at
    // 90 degrees with separation 20 and yscale 2 it is 40 to the right and about 0 down.
    const float dx = s * yscale * float(layout.separation), dy = c * yscale * float(layout.separation);
    const int32_t lines = layout.lines.lineCount;
    if (s_VAlign == TEXT_VALIGN_MIDDLE)
    {
        // Goes back along the same step, so the block stays centred on the given point at any
        // angle. No halves are dropped, unlike in DrawPlain.
        x -= float(lines) * dx * 0.5f;
        y -= float(lines) * dy * 0.5f;
    }
    else if (s_VAlign == TEXT_VALIGN_BOTTOM)
    {
        x -= float(lines) * dx;
        y -= float(lines) * dy;
    }
    for (int32_t i = 0; i < lines; ++i)
    {
        const uint16_t* line = layout.lines.Line(i);
        if (line[0] != 0)
        {
            const float h = AlignOffsetScaled(layout.font, line, xscale);
            draw(layout.font, x + h * c, y - h * s, line);
        }
        x += dx;
        y += dy;
    }
}
} // namespace

// Leaves length and capacity alone, so a caller must set them again, as Clear and SplitWrapped do.
void TStringList::FreeBuffer()
{
    if (buffer != inlineBuffer) MemoryManager::Free(buffer);
    buffer = nullptr;
}

void TStringList::Clear()
{
    FreeBuffer();
    if (lineStarts != inlineStarts) MemoryManager::Free(lineStarts);
    // A null pointer with zero capacity makes the next AddLine start over with the inline array.
    lineStarts = nullptr;
    length = capacity = lineCount = lineCapacity = 0;
}

void Text_SetFont(int32_t index)
{
    if (Font_Exists(index))
    {
        s_CurrentFont = index;
        return;
    }
    // An unknown handle selects the default font, which is built right away instead of at the
    // first draw.
    Text_CreateDefaultFont();
    s_CurrentFont = -1;
}

int32_t Text_GetFont()
{
    return s_CurrentFont;
}

void Text_SetHAlign(int32_t value)
{
    // Unknown values fall back to left, so the getter returns one of the three constants.
    s_HAlign = value == TEXT_HALIGN_CENTRE || value == TEXT_HALIGN_RIGHT ? value : TEXT_HALIGN_LEFT;
}

int32_t Text_GetHAlign()
{
    return s_HAlign;
}

void Text_SetVAlign(int32_t value)
{
    s_VAlign = value == TEXT_VALIGN_MIDDLE || value == TEXT_VALIGN_BOTTOM ? value : TEXT_VALIGN_TOP;
}

int32_t Text_GetVAlign()
{
    return s_VAlign;
}

void Text_CreateDefaultFont()
{
    // Makes repeated calls harmless, so callers need not ask whether the font exists.
    if (s_pDefaultFont != nullptr) return;
    // The font keeps its own texture of the glyph sheet, so that neither it nor the overlay frees the other's.
    DeviceTexture* sheet = DeviceTexture_CreateBuiltin(BUILTIN_IMAGE_GLYPHS);
    // Without a sheet the slot is -1 and the font is still made, so measuring has a font to work
    // with. The last character is inclusive: a first of 32 with 96 glyphs would give 127.
    const int32_t slot = sheet != nullptr ? Texture_AddDeviceTexture(sheet, BUILTIN_SHEET_WIDTH, BUILTIN_SHEET_HEIGHT) : -1;
    s_pDefaultFont = new CFontVT(g_BuiltinGlyphs, BUILTIN_GLYPH_FIRST, BUILTIN_GLYPH_FIRST + BUILTIN_GLYPH_COUNT - 1, slot);
}

// Builds the font again if Text_FreeDefaultFont has run, so a pointer kept from before that call
// must not be used.
CFontVT* Text_GetDefaultFont()
{
    Text_CreateDefaultFont();
    return s_pDefaultFont;
}

CFontVT* Text_ChooseFont()
{
    // Checked at each use, because the font may have been deleted since Text_SetFont chose it.
    if (Font_Exists(s_CurrentFont)) return Font_Data(s_CurrentFont);
    return Text_GetDefaultFont();
}

void Text_ResetState()
{
    s_CurrentFont = -1;
    s_HAlign = TEXT_HALIGN_LEFT;
    s_VAlign = TEXT_VALIGN_TOP;
    // The drawing colour and alpha go back to black and opaque too, not just the text settings.
    Draw_SetColour(0);
    Draw_SetAlpha(1.0);
}

void Text_FreeDefaultFont()
{
    // The font frees its own texture of the sheet.
    delete s_pDefaultFont;
    s_pDefaultFont = nullptr;
}

void Text_Shutdown()
{
    Text_FreeDefaultFont();
    Text_ResetState();
}

// The list is emptied first, so it can be reused and a null or empty text leaves it with no lines.
// The font is used only when the text is wrapped.
void Text_SplitLines(CFontVT* font, const char* text, int32_t length, int32_t width, TStringList* list)
{
    list->Clear();
    if (text == nullptr || length <= 0) return;
    if (width < 0) width = kNoWrap;
    Decode(text, length, list);
    if (width >= kNoWrap)
        SplitUnwrapped(list);
    else
        SplitWrapped(font, width, list);
}

void Text_SplitLines(CFontVT* font, const char* text, int32_t width, TStringList* list)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // Lengths are 32-bit from here on, so a longer text is cut at INT32_MAX bytes.
    Text_SplitLines(font, text, length > size_t(INT32_MAX) ? INT32_MAX : int32_t(length), width, list);
}

int32_t Text_Width(const char* text, int32_t separation, int32_t width)
{
    if (text == nullptr) return 0;
    Layout layout;
    LayOut(layout, text, separation, width);
    // Starting from 0 means that lines with a negative width, or no lines at all, give 0.
    int32_t widest = 0;
    for (int32_t i = 0; i < layout.lines.lineCount; ++i)
    {
        const int32_t w = layout.font->TextWidth(layout.lines.Line(i));
        if (w > widest) widest = w;
    }
    return widest;
}

int32_t Text_Height(const char* text, int32_t separation, int32_t width)
{
    if (text == nullptr) return 0;
    Layout layout;
    LayOut(layout, text, separation, width);
    if (layout.lines.lineCount == 0) return 0;
    // The last line counts with the font's height, the ones before it with the separation. Three
    // lines with height 16 and separation 20 make 16 + 40 = 56. A negative total is possible when
    // glyph height or separation is negative.
    const int64_t height =
        int64_t(layout.font->GetHeight(nullptr)) + int64_t(layout.separation) * (layout.lines.lineCount - 1);
    return static_cast<int32_t>(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
}

// Optional, and null until set. It gets the text as passed in, before decoding and line splitting,
// and the position before alignment.
void (*g_pTextDrawnHook)(float x, float y, const char* text, float alpha);

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width)
{
    TextTimer timer;
    // Read once before the layout, so all lines of the text share one colour and alpha.
    const uint32_t colour = Draw_GetColour();
    const float alpha = float(Draw_GetAlpha());
    if (g_pTextDrawnHook != nullptr && text != nullptr) g_pTextDrawnHook(x, y, text, alpha);
    const FrameStatsItem item("(text)");
    DrawPlain(x, y, text, separation, width, [&](CFontVT* font, float lx, float ly, const uint16_t* line)
              { font->DrawLine(lx, ly, line, colour, alpha); });
}

void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4, float alpha)
{
    if (g_pTextDrawnHook != nullptr && text != nullptr) g_pTextDrawnHook(x, y, text, alpha);
    const FrameStatsItem item("(text)");
    // Each line is given the same four colours, so they apply line by line and not across the
    // whole block.
    DrawPlain(x, y, text, separation, width, [&](CFontVT* font, float lx, float ly, const uint16_t* line)
              { font->DrawLineColour(lx, ly, line, c1, c2, c3, c4, alpha); });
}

void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                          float yscale, float angle)
{
    TextTimer timer;
    const uint32_t colour = Draw_GetColour();
    const float alpha = float(Draw_GetAlpha());
    if (g_pTextDrawnHook != nullptr && text != nullptr) g_pTextDrawnHook(x, y, text, alpha);
    const FrameStatsItem item("(text)");
    // Scale and angle go two ways: DrawTurned uses them to place the lines, the font to draw the
    // glyphs within a line. Both need the same values, or the lines would not match their spacing.
    DrawTurned(x, y, text, separation, width, xscale, yscale, angle,
               [&](CFontVT* font, float lx, float ly, const uint16_t* line)
               { font->DrawLineTransformed(lx, ly, line, xscale, yscale, angle, colour, alpha); });
}

void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha)
{
    if (g_pTextDrawnHook != nullptr && text != nullptr) g_pTextDrawnHook(x, y, text, alpha);
    const FrameStatsItem item("(text)");
    DrawTurned(x, y, text, separation, width, xscale, yscale, angle,
               [&](CFontVT* font, float lx, float ly, const uint16_t* line)
               { font->DrawLineTransformedColour(lx, ly, line, xscale, yscale, angle, c1, c2, c3, c4, alpha); });
}

void Draw_SetFont(int32_t font)
{
    Text_SetFont(font);
}

void Draw_SetHAlign(int32_t alignment)
{
    Text_SetHAlign(alignment);
}

void Draw_SetVAlign(int32_t alignment)
{
    Text_SetVAlign(alignment);
}

void Text_RegisterDisplayService()
{
    // After the service has freed the font, the next text that needs it builds a new one with a
    // new texture.
    FrameService_Register(DISPLAY_SERVICE_FONT_GONE, Text_FreeDefaultFont);
}
