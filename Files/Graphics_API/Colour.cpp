// Colour helpers behind the colour built-ins and the device colours.
#include "Files/Graphics_API/Colour.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Rounded to the nearest byte: the truncated value, clamped to 0..255.
uint8_t ToByte(double channel)
{
    const double v = std::trunc(channel * 255.0 + 0.5);
    // Written as a negated test so that a NaN also ends here as 0 instead of reaching the cast.
    if (!(v >= 0.0)) return 0;
    return v > 254.0 ? 255 : uint8_t(v);
}

uint32_t PerChannel(uint32_t a, uint32_t b, double wa, double wb)
{
    uint32_t out = 0;
    // Only the three low bytes are mixed; the top byte of the result stays 0, so the alpha of
    // either input is dropped.
    for (int shift = 0; shift < 24; shift += 8)
    {
        // Held to a byte before rounding: a weight far outside 0..1 must not reach the conversion.
        const double c = double(a >> shift & 0xFF) * wa + double(b >> shift & 0xFF) * wb;
        // Halves round up: 10 and 21 at equal weights give 15.5, stored as 16. A NaN fails both
        // comparisons and becomes 0.
        out |= (c >= 255.0 ? 255u : c > 0.0 ? uint32_t(std::lround(c)) : 0u) << shift;
    }
    return out;
}
} // namespace

uint32_t Colour_FloatToByte(double value)
{
    if (value > 1.0) return 255;
    if (!(value >= 0.0)) return 0;
    // Truncates where ToByte rounds: 0.5 gives 127 here and 128 there.
    return uint32_t(value * 255.0);
}

uint32_t Colour_ToARGB(uint32_t colour, uint32_t alphaByte)
{
    // Swaps the outer colour bytes, since red is lowest in the input but blue is lowest in ARGB:
    // 0x0000FF with alpha 0x80 becomes 0x80FF0000. The input's own top byte is lost.
    return (alphaByte & 0xFFu) << 24 | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
}

uint32_t Colour_ReplaceAlpha(uint32_t argb, uint32_t alphaByte)
{
    return (argb & 0xFFFFFFu) | (alphaByte & 0xFFu) << 24;
}

uint32_t Colour_Lerp(uint32_t a, uint32_t b, double t)
{
    return PerChannel(a, b, 1.0 - t, t);
}

uint32_t Colour_Merge(uint32_t a, uint32_t b, double t)
{
    // A weight beyond what a float holds (an infinity among them) has 1 - t as no float: each channel goes to
    // the end the merge runs towards, and one where both colours agree keeps its value.
    if (std::fabs(t) > double(FLT_MAX))
    {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const uint32_t from = a >> shift & 0xFF, to = b >> shift & 0xFF;
            // With t at plus infinity, 10 towards 200 gives 255 and 200 towards 10 gives 0; minus
            // infinity swaps the two.
            out |= (from == to ? from : (to > from) == (t > 0.0) ? 255u : 0u) << shift;
        }
        return out;
    }
    const float weight = float(t);
    // The first weight is rounded to float while t keeps double precision, so the two need not add
    // up to exactly 1.
    return PerChannel(a, b, double(1.0f - weight), t);
}

uint32_t Colour_FromBytes(const uint8_t bytes[3])
{
    return uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
}

void Colour_PackBGR(uint32_t first, uint32_t second, uint32_t third, uint8_t out[3])
{
    // Reversed order: 1, 2, 3 is stored as 3, 2, 1, which Colour_FromBytes turns into 0x030201,
    // with the first channel lowest.
    out[0] = uint8_t(third);
    out[1] = uint8_t(second);
    out[2] = uint8_t(first);
}

void Colour_PackHSV(uint32_t hue, uint32_t saturation, uint32_t value, uint8_t out[3])
{
    out[0] = uint8_t(hue);
    out[1] = uint8_t(saturation);
    out[2] = uint8_t(value);
}

void Colour_RGBToHSV(uint32_t rByte, uint32_t gByte, uint32_t bByte, uint8_t out[3])
{
    const double r = rByte / 255.0, g = gByte / 255.0, b = bByte / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double s = mx == 0.0 ? 0.0 : (mx - mn) / mx;
    double h = 0.0;
    // Nonzero saturation means mx and mn differ, so the divisions below are never by zero; greys
    // keep hue 0.
    if (s != 0.0)
    {
        if (mx == r) h = 60.0 * (g - b) / (mx - mn);
        else if (mx == g) h = 120.0 + 60.0 * (b - r) / (mx - mn);
        else h = 240.0 - 60.0 * (g - r) / (mx - mn);
        // Reds leaning to blue come out negative: 255, 0, 128 gives about -30, wrapped to 330 and
        // stored as 234.
        if (h < 0) h += 360.0;
    }
    out[0] = ToByte(h / 360.0);
    out[1] = ToByte(s);
    out[2] = ToByte(mx);
}

void Colour_HSVToRGB(uint32_t hue, uint32_t sat, uint32_t val, uint8_t out[3])
{
    const double s = (sat & 0xFF) / 255.0, v = (val & 0xFF) / 255.0;
    double r = v, g = v, b = v;
    if (s != 0.0)
    {
        double h = (hue & 0xFF) * 360.0 / 255.0;
        // Hue byte 255 is the full circle and equals hue 0; without the wrap, i would reach 6.
        if (h >= 360.0) h = 0.0;
        h /= 60.0;
        const int i = int(h);
        // At full saturation and value, hue 20 falls in sector 0 with f = 120/255, giving 255,
        // 120, 0.
        const double f = h - i, p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
        switch (i)
        {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
        }
    }
    out[0] = ToByte(r);
    out[1] = ToByte(g);
    out[2] = ToByte(b);
}

void Colour_GetHSV(uint32_t colour, uint8_t out[3])
{
    Colour_RGBToHSV(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, out);
}

uint32_t Colour_MakeHSV(uint32_t hue, uint32_t saturation, uint32_t value)
{
    uint8_t rgb[3];
    Colour_HSVToRGB(hue, saturation, value, rgb);
    // Red goes lowest, the layout Colour_GetHSV reads; byte rounding means a round trip may not be
    // exact.
    return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
}
