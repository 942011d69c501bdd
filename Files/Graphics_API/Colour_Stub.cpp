// Least stand-in for the colour helpers (see Colour_Stub.h).
#include "Files/Graphics_API/Colour_Stub.h"

#include <cmath>

// Scales an alpha to a byte, swaps a colour's first and third bytes while putting an alpha on top,
// and blends two colours byte by byte.
uint32_t Colour_FloatToByte(double alpha)
{
    if (alpha > 1.0) return 255;
    if (alpha < 0.0 || std::isnan(alpha)) return 0;
    return static_cast<uint32_t>(alpha * 255.0);
}

uint32_t Colour_ToARGB(uint32_t colour, uint32_t alphaByte)
{
    return (alphaByte & 0xFFu) << 24 | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
}

uint32_t Colour_Lerp(uint32_t a, uint32_t b, double t)
{
    // The loop covers three bytes, so the top byte of the result stays 0.
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const double ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        const long c = std::lround(cb * t + ca * (1.0 - t));
        result |= static_cast<uint32_t>(c < 0 ? 0 : (c > 255 ? 255 : c)) << shift;
    }
    return result;
}
