// The drawing built-ins: the registrar that fixes their ids, and the direct-call forms that compiled game
// code uses instead of the table.
#pragma once

// The colour, alpha and rectangle direct forms live with the primitives, the font and alignment forms with
// the text layer.
#include "Files/Font/Graphics_Text.h"
#include "Files/Graphics_API/Primitives.h"

#include <cstdint>

class CInstance;

void Graphics_InitFunctions();

// Direct-call forms, the same bodies as the built-ins of the same names.
void Window_SetCaptionDirect(const char* text);
int32_t Colour_MakeRGB(int32_t red, int32_t green, int32_t blue);
void Draw_SetBlendMode(int32_t mode);
void Draw_Self(CInstance* instance);
void Draw_SpriteExt(CInstance* instance, int32_t sprite, int32_t subImage, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha);
