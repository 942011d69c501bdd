// Least stand-in for the colour helpers of the colour and readback module until it lands; the owner
// deletes this pair and callers include the real header.
#pragma once

#include <cstdint>

uint32_t Colour_FloatToByte(double alpha);
uint32_t Colour_ToARGB(uint32_t colour, uint32_t alphaByte);
uint32_t Colour_Lerp(uint32_t a, uint32_t b, double t);
