// Conversions between engine colours (red in the low byte) and device colours (ARGB), blending and HSV.
#pragma once

#include <cstdint>

// 0..255: above 1 gives 255, below 0 (or not a number) gives 0, else truncated.
uint32_t Colour_FloatToByte(double value);
uint32_t Colour_ToARGB(uint32_t colour, uint32_t alphaByte);
uint32_t Colour_ReplaceAlpha(uint32_t argb, uint32_t alphaByte);
uint32_t Colour_Lerp(uint32_t a, uint32_t b, double t);
uint32_t Colour_Merge(uint32_t a, uint32_t b, double t);
uint32_t Colour_FromBytes(const uint8_t bytes[3]);
void Colour_PackBGR(uint32_t first, uint32_t second, uint32_t third, uint8_t out[3]);
void Colour_PackHSV(uint32_t hue, uint32_t saturation, uint32_t value, uint8_t out[3]);
void Colour_RGBToHSV(uint32_t r, uint32_t g, uint32_t b, uint8_t out[3]);
void Colour_HSVToRGB(uint32_t h, uint32_t s, uint32_t v, uint8_t out[3]);
void Colour_GetHSV(uint32_t colour, uint8_t out[3]);
uint32_t Colour_MakeHSV(uint32_t hue, uint32_t saturation, uint32_t value);
