// Text layout, measuring and drawing in the current font, and the text state behind draw_set_font,
// draw_set_halign and draw_set_valign. In every text "#" breaks the line and "\#" is a literal "#".
#pragma once

#include <cstdint>

class CFontVT;

// The lines of one layout: offsets into one 16-bit buffer, each line ending in a 0 there.
struct TStringList
{
    uint16_t* buffer = nullptr;
    int32_t length = 0;   // characters in the buffer, without its final 0
    int32_t capacity = 0; // characters the buffer holds
    int32_t* lineStarts = nullptr;
    int32_t lineCount = 0;
    int32_t lineCapacity = 0;
    // A short text, nearly every one drawn, is decoded and split into the list itself.
    static constexpr int32_t kInlineCharacters = 128, kInlineLines = 8;
    uint16_t inlineBuffer[kInlineCharacters];
    int32_t inlineStarts[kInlineLines];

    TStringList() = default;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;
    ~TStringList() { Clear(); }
    void Clear();
    // Frees the decoded text unless it lies in the list itself.
    void FreeBuffer();
    const uint16_t* Line(int32_t index) const { return buffer + lineStarts[index]; }
};

constexpr int32_t TEXT_HALIGN_LEFT = 0, TEXT_HALIGN_CENTRE = 1, TEXT_HALIGN_RIGHT = 2;
constexpr int32_t TEXT_VALIGN_TOP = 0, TEXT_VALIGN_MIDDLE = 1, TEXT_VALIGN_BOTTOM = 2;

void Text_SetFont(int32_t index);
int32_t Text_GetFont();
void Text_SetHAlign(int32_t value);
int32_t Text_GetHAlign();
void Text_SetVAlign(int32_t value);
int32_t Text_GetVAlign();
void Text_CreateDefaultFont();
// The built-in font, made on first need.
CFontVT* Text_GetDefaultFont();
// The font the next operation uses: the current font when it exists, else the built-in font.
CFontVT* Text_ChooseFont();
void Text_ResetState();
// The default font's glyph sheet is a texture of the device: it goes with the device (Graphics_Shutdown) and
// the font is made again on the next one when it is next used.
void Text_FreeDefaultFont();
// Registers it as the display device's service at its shut-down (Files/Base/FrameServices.h).
void Text_RegisterDisplayService();
void Text_Shutdown();

// Splits a UTF-8 text of 'length' bytes (the text ends earlier at a 0) for the given wrapping width (below 0:
// none) in the given font.
void Text_SplitLines(CFontVT* font, const char* text, int32_t length, int32_t width, TStringList* list);
void Text_SplitLines(CFontVT* font, const char* text, int32_t width, TStringList* list);

int32_t Text_Width(const char* text, int32_t separation, int32_t width);
int32_t Text_Height(const char* text, int32_t separation, int32_t width);
// Called with every text drawn, its anchor as the caller gave it and its alpha; null unless a frame inspection
// asks for the texts on screen.
extern void (*g_pTextDrawnHook)(float x, float y, const char* text, float alpha);

// Colours are engine colours (red in the low byte); angles in degrees.
void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                          float yscale, float angle);
void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4, float alpha);
void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha);

// Direct-call forms used by compiled game code: the bodies of draw_set_font, draw_set_halign, draw_set_valign.
void Draw_SetFont(int32_t font);
void Draw_SetHAlign(int32_t alignment);
void Draw_SetVAlign(int32_t alignment);
