// Placeholder pictures drawn from a few filled shapes: a silhouette is painted with an outline and shading,
// soft spots and frames are written pixel by pixel, and labels come from the given face.
#include "tools/GameAssets/PlaceholderArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace Art
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------------------
// Colours: 0xBBGGRR words (red in the low byte); alpha is added when a pixel is written.

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return (b << 16) | (g << 8) | r;
}

uint32_t Channel(uint32_t rgb, int shift)
{
    return (rgb >> shift) & 0xFF;
}

uint32_t Scale(uint32_t rgb, double f)
{
    auto c = [&](int shift) { return uint32_t(std::clamp(double(Channel(rgb, shift)) * f, 0.0, 255.0)); };
    return Rgb(c(0), c(8), c(16));
}

uint32_t Lighten(uint32_t rgb, double f)
{
    auto c = [&](int shift)
    { return uint32_t(std::clamp(Channel(rgb, shift) + (255.0 - Channel(rgb, shift)) * f, 0.0, 255.0)); };
    return Rgb(c(0), c(8), c(16));
}

uint32_t Grey(uint32_t rgb)
{
    const uint32_t v = (Channel(rgb, 0) * 3 + Channel(rgb, 8) * 6 + Channel(rgb, 16)) / 10;
    return Rgb(v, v, v);
}

uint32_t Opaque(uint32_t rgb, uint32_t alpha = 255)
{
    return (alpha << 24) | (rgb & 0xFFFFFF);
}

uint32_t Hash(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

// A light colour of the name, so that dark outlines and labels stay readable on it.
uint32_t ColourOf(const std::string& name)
{
    const uint32_t h = Hash(name);
    return Rgb(128 + (h & 0x7F), 128 + ((h >> 8) & 0x7F), 128 + ((h >> 16) & 0x7F));
}

// ---------------------------------------------------------------------------------------------------------
// Labels.

void DrawText(Image& image, FT_Face face, const std::string& text, int32_t x, int32_t y, int32_t pixels,
              uint32_t rgb)
{
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    const int32_t ascent = static_cast<int32_t>(face->size->metrics.ascender >> 6);
    int32_t pen = x;
    for (unsigned char c : text)
    {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        for (uint32_t row = 0; row < g->bitmap.rows; ++row)
            for (uint32_t col = 0; col < g->bitmap.width; ++col)
                if (g->bitmap.buffer[row * static_cast<uint32_t>(g->bitmap.pitch) + col] > 96)
                    image.Put(pen + g->bitmap_left + int32_t(col), y + ascent - g->bitmap_top + int32_t(row), Opaque(rgb));
        pen += static_cast<int32_t>(g->advance.x >> 6);
    }
}

int32_t TextWidth(FT_Face face, const std::string& text, int32_t pixels)
{
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    int32_t w = 0;
    for (unsigned char c : text)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) w += static_cast<int32_t>(face->glyph->advance.x >> 6);
    return w;
}

// The largest size up to 'most' at which the text fits 'width'; 0 when it would be smaller than readable.
int32_t FitText(FT_Face face, const std::string& text, int32_t width, int32_t most)
{
    constexpr int32_t least = 7;
    for (int32_t pixels = std::max(least, most); pixels >= least; --pixels)
        if (TextWidth(face, text, pixels) <= width) return pixels;
    return 0;
}

// The text centred on (cx, cy), on a light plate with a dark rim when 'plate' holds; nothing when it does
// not fit.
void Label(Image& image, FT_Face face, const std::string& text, double cx, double cy, int32_t width, int32_t most,
           bool plate, uint32_t rgb = 0)
{
    const int32_t margin = plate ? 3 : 0;
    const int32_t pixels = FitText(face, text, width - 2 * margin, most);
    if (pixels == 0 || text.empty()) return;
    const int32_t tw = TextWidth(face, text, pixels), th = pixels + pixels / 5;
    const int32_t x = int32_t(std::lround(cx - tw * 0.5)), y = int32_t(std::lround(cy - th * 0.5));
    if (plate)
        for (int32_t py = y - margin; py < y + th + margin; ++py)
            for (int32_t px = x - margin; px < x + tw + margin; ++px)
            {
                const bool rim = py == y - margin || py == y + th + margin - 1 || px == x - margin || px == x + tw + margin - 1;
                image.Put(px, py, Opaque(rim ? Rgb(40, 40, 40) : Rgb(250, 248, 236)));
            }
    DrawText(image, face, text, x, y, pixels, rgb);
}

// ---------------------------------------------------------------------------------------------------------
// Silhouettes: shapes fill a canvas of paint codes in unit coordinates (0..1 across, 0..1 down), then the
// canvas is painted with an outline, a top-down shade, dark details and light details.

enum Paint : uint8_t
{
    NONE = 0,
    BODY = 1,
    DARK = 2,
    LIGHT = 3,
};

struct Point
{
    double x, y;
};

class CCanvas
{
public:
    CCanvas(int32_t w, int32_t h) : m_W(w), m_H(h), m_Paint(size_t(w) * size_t(h), NONE) {}
    int32_t W() const { return m_W; }
    int32_t H() const { return m_H; }
    uint8_t At(int32_t x, int32_t y) const { return m_Paint[size_t(y) * size_t(m_W) + size_t(x)]; }

    void Ellipse(double cx, double cy, double rx, double ry, uint8_t paint = BODY)
    {
        Fill([&](double u, double v) { return Sq((u - cx) / rx) + Sq((v - cy) / ry) <= 1; }, cx - rx, cy - ry, cx + rx,
             cy + ry, paint);
    }
    void Rect(double x0, double y0, double x1, double y1, uint8_t paint = BODY)
    {
        Fill([&](double u, double v) { return u >= x0 && u <= x1 && v >= y0 && v <= y1; }, x0, y0, x1, y1, paint);
    }
    // Even-odd fill of a closed polygon.
    void Polygon(const std::vector<Point>& p, uint8_t paint = BODY)
    {
        double x0 = 1, y0 = 1, x1 = 0, y1 = 0;
        for (const Point& q : p)
        {
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
        Fill(
            [&](double u, double v)
            {
                bool inside = false;
                for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                    if ((p[i].y > v) != (p[j].y > v) && u < (p[j].x - p[i].x) * (v - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                        inside = !inside;
                return inside;
            },
            x0, y0, x1, y1, paint);
    }
    // A line of the given thickness (in units of the width).
    void Line(Point a, Point b, double thickness, uint8_t paint = BODY)
    {
        const double dx = (b.x - a.x) * m_W, dy = (b.y - a.y) * m_H, length = std::hypot(dx, dy);
        if (length == 0) return;
        const double nx = -dy / length * thickness * 0.5, ny = dx / length * thickness * 0.5 * m_W / m_H;
        Polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, paint);
    }

private:
    static double Sq(double v) { return v * v; }
    void Fill(const std::function<bool(double, double)>& inside, double x0, double y0, double x1, double y1,
              uint8_t paint)
    {
        const int32_t px0 = std::max(0, int32_t(std::floor(x0 * m_W)) - 1), px1 = std::min(m_W, int32_t(std::ceil(x1 * m_W)) + 1);
        const int32_t py0 = std::max(0, int32_t(std::floor(y0 * m_H)) - 1), py1 = std::min(m_H, int32_t(std::ceil(y1 * m_H)) + 1);
        for (int32_t y = py0; y < py1; ++y)
            for (int32_t x = px0; x < px1; ++x)
                if (inside((x + 0.5) / m_W, (y + 0.5) / m_H)) m_Paint[size_t(y) * size_t(m_W) + size_t(x)] = paint;
    }
    int32_t m_W, m_H;
    std::vector<uint8_t> m_Paint;
};

struct Palette
{
    uint32_t body, dark, light, outline;
    int32_t outlineWidth; // 0: none
    bool shade = true;
};

Palette PaletteOf(uint32_t body, int32_t w, int32_t h)
{
    return {body, Scale(body, 0.55), Lighten(body, 0.6), Scale(body, 0.22), std::max(1, std::min(w, h) / 40)};
}

Image PaintCanvas(const CCanvas& c, const Palette& p)
{
    const int32_t w = c.W(), h = c.H();
    Image image(w, h);
    // Chessboard distance of each painted pixel to the nearest unpainted one (the image's rim counts as
    // unpainted), in two passes.
    std::vector<int32_t> d(size_t(w) * size_t(h), 0);
    auto at = [&](int32_t x, int32_t y) -> int32_t
    { return x < 0 || y < 0 || x >= w || y >= h ? 0 : d[size_t(y) * size_t(w) + size_t(x)]; };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (c.At(x, y) != NONE)
                d[size_t(y) * size_t(w) + size_t(x)] =
                    1 + std::min({at(x - 1, y), at(x, y - 1), at(x - 1, y - 1), at(x + 1, y - 1)});
    for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = w - 1; x >= 0; --x)
            if (c.At(x, y) != NONE)
            {
                int32_t& v = d[size_t(y) * size_t(w) + size_t(x)];
                v = std::min(v, 1 + std::min({at(x + 1, y), at(x, y + 1), at(x + 1, y + 1), at(x - 1, y + 1)}));
            }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const uint8_t paint = c.At(x, y);
            if (paint == NONE) continue;
            uint32_t rgb;
            if (d[size_t(y) * size_t(w) + size_t(x)] <= p.outlineWidth)
                rgb = p.outline;
            else if (paint == DARK)
                rgb = p.dark;
            else if (paint == LIGHT)
                rgb = p.light;
            else
                rgb = p.shade ? Scale(p.body, 1.08 - 0.25 * y / h) : p.body;
            image.Put(x, y, Opaque(rgb));
        }
    return image;
}

// ---------------------------------------------------------------------------------------------------------
// Figures. Each fills the canvas and gives the point where its name goes.

using Figure = std::function<Point(CCanvas&)>;

Point Person(CCanvas& c, const std::string& kind)
{
    c.Ellipse(0.5, 0.14, 0.19, 0.12);
    c.Polygon({{0.3, 0.26}, {0.7, 0.26}, {0.84, 0.72}, {0.16, 0.72}});
    c.Polygon({{0.32, 0.28}, {0.12, 0.34}, {0.04, 0.6}, {0.14, 0.62}, {0.24, 0.42}});
    c.Polygon({{0.68, 0.28}, {0.88, 0.34}, {0.96, 0.6}, {0.86, 0.62}, {0.76, 0.42}});
    c.Rect(0.28, 0.7, 0.46, 1.0);
    c.Rect(0.54, 0.7, 0.72, 1.0);
    if (kind == "soldier")
    {
        c.Polygon({{0.28, 0.14}, {0.5, 0.0}, {0.72, 0.14}}, DARK);
        c.Line({0.92, 0.02}, {0.92, 0.8}, 0.07, DARK);
    }
    else if (kind == "royal")
        c.Polygon({{0.3, 0.1}, {0.3, 0.0}, {0.4, 0.06}, {0.5, 0.0}, {0.6, 0.06}, {0.7, 0.0}, {0.7, 0.1}}, LIGHT);
    else if (kind == "caster")
    {
        c.Polygon({{0.26, 0.14}, {0.5, 0.0}, {0.74, 0.14}}, DARK);
        c.Line({0.94, 0.05}, {0.9, 0.95}, 0.06, DARK);
        c.Ellipse(0.94, 0.06, 0.07, 0.05, LIGHT);
    }
    return {0.5, 0.48};
}

Point Monster(CCanvas& c)
{
    c.Polygon({{0.22, 0.5}, {0.0, 0.86}, {0.06, 0.9}, {0.32, 0.7}}); // tail
    c.Ellipse(0.45, 0.58, 0.28, 0.24);                               // body
    c.Polygon({{0.58, 0.5}, {0.7, 0.22}, {0.86, 0.3}, {0.72, 0.6}}); // neck
    c.Ellipse(0.8, 0.26, 0.17, 0.13);                                // head
    c.Polygon({{0.84, 0.3}, {1.0, 0.34}, {0.86, 0.4}});              // jaw
    c.Rect(0.28, 0.7, 0.4, 1.0);
    c.Rect(0.52, 0.7, 0.64, 1.0);
    for (int i = 0; i < 4; ++i)
    {
        const double x = 0.26 + i * 0.1;
        c.Polygon({{x, 0.4 - 0.01 * i}, {x + 0.05, 0.22 - 0.01 * i}, {x + 0.1, 0.38 - 0.01 * i}}, DARK); // back spikes
    }
    c.Ellipse(0.84, 0.22, 0.025, 0.035, LIGHT); // eye
    return {0.45, 0.6};
}

Point Rider(CCanvas& c)
{
    c.Ellipse(0.48, 0.6, 0.3, 0.14);                                   // horse
    c.Polygon({{0.7, 0.55}, {0.82, 0.28}, {0.92, 0.3}, {0.82, 0.6}}); // neck
    c.Ellipse(0.9, 0.32, 0.08, 0.06);
    c.Polygon({{0.2, 0.55}, {0.06, 0.8}, {0.12, 0.82}, {0.24, 0.62}}); // tail
    for (double x : {0.24, 0.34, 0.6, 0.7})
        c.Rect(x, 0.64, x + 0.06, 1.0);
    c.Ellipse(0.46, 0.1, 0.06, 0.07); // rider
    c.Polygon({{0.38, 0.18}, {0.54, 0.18}, {0.56, 0.5}, {0.36, 0.5}});
    c.Line({0.4, 0.36}, {1.0, 0.12}, 0.04, DARK); // lance
    return {0.48, 0.6};
}

Point Machine(CCanvas& c)
{
    c.Line({0.3, 0.6}, {0.82, 0.08}, 0.07, DARK); // arm
    c.Ellipse(0.82, 0.1, 0.09, 0.07, DARK);
    c.Rect(0.06, 0.5, 0.94, 0.78);
    c.Ellipse(0.24, 0.84, 0.13, 0.16, DARK);
    c.Ellipse(0.76, 0.84, 0.13, 0.16, DARK);
    c.Ellipse(0.24, 0.84, 0.04, 0.05, LIGHT);
    c.Ellipse(0.76, 0.84, 0.04, 0.05, LIGHT);
    return {0.5, 0.64};
}

void Battlements(CCanvas& c, double x0, double x1, double top, double bottom, int count)
{
    const double step = (x1 - x0) / (2 * count - 1);
    for (int i = 0; i < count; ++i)
        c.Rect(x0 + 2 * i * step, top, x0 + (2 * i + 1) * step, bottom);
}

Point House(CCanvas& c)
{
    c.Rect(0.1, 0.45, 0.9, 1.0);
    c.Polygon({{0.02, 0.48}, {0.5, 0.04}, {0.98, 0.48}}, DARK);
    c.Rect(0.43, 0.74, 0.57, 1.0, DARK);
    c.Rect(0.16, 0.74, 0.3, 0.88, LIGHT);
    c.Rect(0.7, 0.74, 0.84, 0.88, LIGHT);
    return {0.5, 0.6};
}

Point Barracks(CCanvas& c)
{
    c.Rect(0.05, 0.35, 0.95, 1.0);
    Battlements(c, 0.05, 0.95, 0.25, 0.36, 7);
    c.Rect(0.49, 0.0, 0.51, 0.26, DARK);
    c.Polygon({{0.51, 0.01}, {0.68, 0.06}, {0.51, 0.11}}, LIGHT);
    c.Rect(0.42, 0.74, 0.58, 1.0, DARK);
    return {0.5, 0.55};
}

Point Tower(CCanvas& c, double x0, double x1)
{
    c.Rect(x0, 0.12, x1, 1.0);
    Battlements(c, x0 - 0.05, x1 + 0.05, 0.04, 0.14, 3);
    c.Rect(x0 - 0.05, 0.12, x1 + 0.05, 0.18);
    c.Rect(0.46, 0.26, 0.54, 0.36, DARK);
    c.Rect(0.42, 0.86, 0.58, 1.0, DARK);
    return {0.5, 0.55};
}

Point Wall(CCanvas& c)
{
    c.Rect(0.0, 0.3, 1.0, 1.0);
    Battlements(c, 0.0, 1.0, 0.15, 0.31, 8);
    for (double y : {0.5, 0.75})
        c.Rect(0.0, y, 1.0, y + 0.02, DARK);
    return {0.5, 0.62};
}

Point Prop(CCanvas& c)
{
    c.Rect(0.12, 0.15, 0.88, 1.0);
    c.Line({0.14, 0.18}, {0.86, 0.97}, 0.05, DARK);
    c.Line({0.86, 0.18}, {0.14, 0.97}, 0.05, DARK);
    return {0.5, 0.58};
}

Point Spikes(CCanvas& c)
{
    c.Rect(0.0, 0.78, 1.0, 0.95, DARK);
    for (int i = 0; i < 9; ++i)
    {
        const double x = 0.04 + i * 0.1;
        c.Polygon({{x, 0.8}, {x + 0.05, 0.25}, {x + 0.1, 0.8}});
    }
    return {0.5, 0.6};
}

Point Tree(CCanvas& c)
{
    c.Rect(0.44, 0.6, 0.56, 1.0, DARK);
    c.Ellipse(0.5, 0.34, 0.4, 0.3);
    c.Ellipse(0.3, 0.5, 0.24, 0.16);
    c.Ellipse(0.7, 0.5, 0.24, 0.16);
    return {-1, -1};
}

Point Mountain(CCanvas& c)
{
    c.Polygon({{0.0, 1.0}, {0.45, 0.05}, {0.6, 0.3}, {0.72, 0.18}, {1.0, 1.0}});
    c.Polygon({{0.37, 0.22}, {0.45, 0.05}, {0.55, 0.2}, {0.5, 0.25}, {0.44, 0.21}}, LIGHT);
    return {-1, -1};
}

// A low bank in the lower half of its frame: the clouds are drawn many times larger than the frame, and a
// flat bank leaves most of the frame clear, which the texture page does not keep.
Point Cloud(CCanvas& c)
{
    c.Ellipse(0.5, 0.7, 0.3, 0.2);
    c.Ellipse(0.28, 0.77, 0.22, 0.16);
    c.Ellipse(0.72, 0.77, 0.24, 0.16);
    c.Ellipse(0.5, 0.86, 0.46, 0.12);
    return {-1, -1};
}

Point Egg(CCanvas& c)
{
    c.Ellipse(0.5, 0.6, 0.47, 0.39);
    c.Ellipse(0.5, 0.42, 0.38, 0.4);
    return {-1, -1};
}

Point Meat(CCanvas& c)
{
    c.Rect(0.55, 0.4, 0.88, 0.52, LIGHT);
    c.Ellipse(0.9, 0.36, 0.08, 0.12, LIGHT);
    c.Ellipse(0.9, 0.56, 0.08, 0.12, LIGHT);
    c.Ellipse(0.34, 0.46, 0.32, 0.42);
    return {-1, -1};
}

Point Arrow(CCanvas& c)
{
    c.Rect(0.08, 0.42, 0.8, 0.58);
    c.Polygon({{0.74, 0.1}, {1.0, 0.5}, {0.74, 0.9}}, DARK);
    c.Polygon({{0.0, 0.12}, {0.16, 0.42}, {0.16, 0.58}, {0.0, 0.88}}, LIGHT);
    return {-1, -1};
}

// A rough round stone; the same name always gives the same outline.
Point Boulder(CCanvas& c, uint32_t seed, int corners)
{
    std::vector<Point> p;
    for (int i = 0; i < corners; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const double r = 0.38 + 0.1 * double((seed >> 16) & 0xFF) / 255.0;
        const double a = 2 * kPi * i / corners;
        p.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    c.Polygon(p);
    return {-1, -1};
}

// ---------------------------------------------------------------------------------------------------------
// Pictures written pixel by pixel.

// A soft white spot for particles, whose colour comes from the effect: 'stretch' narrows it across.
Image SoftSpot(int32_t w, int32_t h, double size, double stretch)
{
    Image image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const double u = ((x + 0.5) / w - 0.5) * 2 / size, v = ((y + 0.5) / h - 0.5) * 2 / size;
            const double r = std::sqrt(u * u * stretch + v * v);
            if (r < 1) image.Put(x, y, Opaque(Rgb(255, 255, 255), uint32_t(255 * std::pow(1 - r, 1.5))));
        }
    return image;
}

// A horizontal streak: full along the middle, fading to the ends and the edges.
Image Streak(int32_t w, int32_t h)
{
    Image image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const double u = std::fabs((x + 0.5) / w - 0.5) * 2, v = std::fabs((y + 0.5) / h - 0.5) * 2;
            const double a = (1 - v) * (1 - std::pow(u, 4));
            if (a > 0) image.Put(x, y, Opaque(Rgb(255, 255, 255), uint32_t(255 * a)));
        }
    return image;
}

// One of the nine slices of a box with rounded corners, cut from a box three slices across: a frame is its
// rim alone (the middle slice stays clear), a panel its face.
Image BoxSlice(int32_t w, int32_t h, int32_t slice, bool frame, uint32_t rgb, uint32_t alpha)
{
    const int32_t W = 3 * w, H = 3 * h, ox = (slice % 3) * w, oy = (slice / 3) * h;
    const double radius = std::min(w, h) * 0.375;
    const int32_t inset = frame ? 0 : 2;
    // Distance inside the rounded rectangle (negative outside).
    auto inside = [&](double x, double y)
    {
        const double l = inset + radius, t = inset + radius, r = W - inset - radius, b = H - inset - radius;
        const double cx = std::clamp(x, l, r), cy = std::clamp(y, t, b);
        if (cx == x && cy == y) return std::min({x - inset, y - inset, W - inset - x, H - inset - y});
        return radius - std::hypot(x - cx, y - cy);
    };
    const double rim = std::max(4.0, std::min(w, h) * 0.19);
    Image image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const double d = inside(ox + x + 0.5, oy + y + 0.5);
            if (d <= 0) continue;
            if (!frame)
            {
                image.Put(x, y, Opaque(rgb, alpha));
                continue;
            }
            if (d > rim) continue;
            // Dark outer and inner lines round a bright band.
            const bool line = d <= 1.25 || d > rim - 1.25;
            image.Put(x, y, Opaque(line ? Scale(rgb, 0.3) : (d < rim * 0.45 ? Lighten(rgb, 0.35) : rgb)));
        }
    return image;
}

// An opaque picture: the name's colour inside a dark border, with the label.
Image Picture(FT_Face face, const Request& r, const std::string& label)
{
    Image image(r.w, r.h);
    uint32_t colour = ColourOf(r.name);
    if (r.frames > 1)
    {
        // Frames differ visibly: each shifts the blue a little.
        const uint32_t shift = uint32_t(r.frame * 37 % 64);
        colour = (colour & 0x00FFFFu) | (((Channel(colour, 16) - shift) & 0xFF) << 16);
    }
    const int32_t border = std::max(1, std::min(r.w, r.h) / 64);
    for (int32_t y = 0; y < r.h; ++y)
        for (int32_t x = 0; x < r.w; ++x)
        {
            const bool edge = x < border || y < border || x >= r.w - border || y >= r.h - border;
            image.Put(x, y, Opaque(edge ? Rgb(48, 48, 48) : colour));
        }
    const std::string text = r.frames > 1 ? label + " " + std::to_string(r.frame) : label;
    Label(image, face, text, r.w * 0.5, r.h * 0.5, r.w - 2 * border - 2, std::min(48, std::max(7, r.h / 5)), false);
    return image;
}

// Ground seen from the side: earth under a grassy edge that rises and falls about 'surface' (a fraction of
// the height), clear above. 'waves' whole periods across the width let copies placed side by side join; the
// bumps and the grass are sized by the width, so the sizes of one set look alike.
Image Ground(int32_t w, int32_t h, double surface, int waves, double bump, double grass)
{
    Image image(w, h);
    for (int32_t x = 0; x < w; ++x)
    {
        const double u = (x + 0.5) / w;
        const double edge = h * surface + w * bump * (0.6 * std::sin(2 * kPi * waves * u) + 0.4 * std::sin(2 * kPi * 3 * waves * u + 1));
        for (int32_t y = std::max(0, int32_t(edge)); y < h; ++y)
        {
            const uint32_t rgb = y - edge < w * grass ? Rgb(70, 120, 48) : Scale(Rgb(96, 70, 46), 1 - 0.45 * y / h);
            image.Put(x, y, Opaque(rgb));
        }
    }
    return image;
}

// A logo: a ring and the label, light on a clear ground, so that a tint or an additive blend shows it.
Image Logo(FT_Face face, const Request& r, const std::string& label)
{
    CCanvas c(r.w, r.h);
    const double ry = 0.42, rx = ry * r.h / r.w;
    c.Ellipse(rx + 0.02, 0.5, rx, ry);
    c.Ellipse(rx + 0.02, 0.5, rx * 0.5, ry * 0.5, NONE);
    Palette p = PaletteOf(Rgb(250, 250, 250), r.w, r.h);
    p.shade = false;
    p.outline = Rgb(90, 90, 90);
    Image image = PaintCanvas(c, p);
    const double textLeft = 2 * rx + 0.05;
    const int32_t width = int32_t(r.w * (1 - textLeft) - 2);
    Label(image, face, label, r.w * (textLeft + (1 - textLeft) * 0.5), r.h * 0.5, width, std::max(7, int32_t(r.h * 0.45)),
          false, Rgb(250, 250, 250));
    return image;
}

Image Silhouette(FT_Face face, const Request& r, const std::string& label, const Figure& figure, uint32_t body,
                 bool named)
{
    CCanvas c(r.w, r.h);
    const Point at = figure(c);
    Image image = PaintCanvas(c, PaletteOf(body, r.w, r.h));
    if (named && at.x >= 0)
        Label(image, face, label, r.w * at.x, r.h * at.y, r.w, std::min(48, std::max(7, r.h / 7)), true);
    return image;
}

const std::map<std::string, Figure>& Figures()
{
    static const std::map<std::string, Figure> figures = {
        {"person", [](CCanvas& c) { return Person(c, "person"); }},
        {"soldier", [](CCanvas& c) { return Person(c, "soldier"); }},
        {"royal", [](CCanvas& c) { return Person(c, "royal"); }},
        {"caster", [](CCanvas& c) { return Person(c, "caster"); }},
        {"monster", Monster},
        {"rider", Rider},
        {"machine", Machine},
        {"house", House},
        {"barracks", Barracks},
        {"tower", [](CCanvas& c) { return Tower(c, 0.22, 0.78); }},
        {"turret", [](CCanvas& c) { return Tower(c, 0.28, 0.72); }},
        {"wall", Wall},
        {"prop", Prop},
        {"spikes", Spikes},
    };
    return figures;
}

// Shapes on a clear ground, with a fixed colour where the thing has one.
const std::map<std::string, std::pair<Figure, uint32_t>>& Things()
{
    static const std::map<std::string, std::pair<Figure, uint32_t>> things = {
        {"tree", {Tree, Rgb(60, 130, 60)}},
        {"mountain", {Mountain, Rgb(110, 118, 140)}},
        {"cloud", {Cloud, Rgb(150, 160, 180)}},
        {"egg", {Egg, Rgb(240, 228, 196)}},
        {"meat", {Meat, Rgb(176, 70, 48)}},
        {"arrow", {Arrow, Rgb(150, 110, 70)}},
    };
    return things;
}

const char* const kOtherKinds[] = {"picture", "frame",  "panel",   "warning", "icon",   "orb",    "coin",     "spot",
                                   "flame",   "streak", "boulder", "debris",  "pointer", "button", "ground", "strip",
                                   "logo"};
} // namespace

std::string ShortName(const std::string& name)
{
    std::string s = name.rfind("spr_", 0) == 0 ? name.substr(4) : name;
    // Trailing number groups (serials and asset sizes) and the "_JIC" mark go.
    for (;;)
    {
        const size_t cut = s.rfind('_');
        if (cut == std::string::npos || cut == 0) break;
        const std::string tail = s.substr(cut + 1);
        const bool number = !tail.empty() && std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!number && tail != "JIC") break;
        s.erase(cut);
    }
    return s;
}

bool KnownKind(const std::string& kind)
{
    if (kind.empty() || Figures().count(kind) != 0 || Things().count(kind) != 0) return true;
    return std::any_of(std::begin(kOtherKinds), std::end(kOtherKinds), [&](const char* k) { return kind == k; });
}

Image Draw(FT_Face face, const Request& r)
{
    const std::string label = r.label.empty() ? ShortName(r.name) : r.label;
    const std::string& k = r.kind;
    if (k.empty() || k == "picture") return Picture(face, r, label);
    if (const auto f = Figures().find(k); f != Figures().end())
        return Silhouette(face, r, label, f->second, ColourOf(label), true);
    if (const auto t = Things().find(k); t != Things().end())
        return Silhouette(face, r, label, t->second.first, t->second.second, false);
    if (k == "frame") return BoxSlice(r.w, r.h, r.frame % 9, true, Rgb(214, 170, 72), 255);
    if (k == "panel") return BoxSlice(r.w, r.h, r.frame % 9, false, Rgb(28, 32, 46), 232);
    if (k == "warning") return BoxSlice(r.w, r.h, r.frame % 9, false, Rgb(74, 20, 20), 238);
    if (k == "spot") return SoftSpot(r.w, r.h, 1.0, 1.0);
    if (k == "flame") return SoftSpot(r.w, r.h, 1.0 - 0.12 * r.frame, 2.0);
    if (k == "streak") return Streak(r.w, r.h);
    if (k == "ground") return Ground(r.w, r.h, 0.075, 1, 0.02, 0.04);
    if (k == "strip") return Ground(r.w, r.h, 0.35, 5, 0.02, 0.012);
    if (k == "logo") return Logo(face, r, label);
    if (k == "icon")
    {
        // A plate with its label; the second frame (not achieved) is greyed.
        const uint32_t body = r.frame == 1 ? Grey(ColourOf(label)) : ColourOf(label);
        Image image = Silhouette(face, r, label,
                                 [](CCanvas& c)
                                 {
                                     c.Rect(0.08, 0.16, 0.92, 0.84);
                                     c.Rect(0.16, 0.08, 0.84, 0.92);
                                     c.Ellipse(0.16, 0.16, 0.08, 0.08), c.Ellipse(0.84, 0.16, 0.08, 0.08);
                                     c.Ellipse(0.16, 0.84, 0.08, 0.08), c.Ellipse(0.84, 0.84, 0.08, 0.08);
                                     return Point{-1, -1};
                                 },
                                 body, false);
        Label(image, face, label, r.w * 0.5, r.h * 0.5, r.w - 8, std::max(7, r.h / 4), false, Rgb(20, 20, 20));
        return image;
    }
    if (k == "orb" || k == "coin")
    {
        // A disc with a rim; a coin turns by narrowing from frame to frame.
        const double turn = k == "coin" ? std::max(0.2, std::fabs(std::cos(kPi * r.frame / std::max(1, r.frames)))) : 1.0;
        const uint32_t body = k == "coin" ? Rgb(240, 200, 60) : ColourOf(label);
        Image image = Silhouette(face, r, label,
                                 [&](CCanvas& c)
                                 {
                                     c.Ellipse(0.5, 0.5, 0.46 * turn, 0.46);
                                     c.Ellipse(0.5, 0.5, 0.32 * turn, 0.32, LIGHT);
                                     return Point{-1, -1};
                                 },
                                 body, false);
        if (k == "orb") Label(image, face, label, r.w * 0.5, r.h * 0.5, r.w * 2 / 3, r.h / 2, false, Rgb(20, 20, 20));
        return image;
    }
    if (k == "boulder") return Silhouette(face, r, label, [&](CCanvas& c) { return Boulder(c, Hash(r.name), 11); }, Rgb(130, 120, 110), false);
    if (k == "debris")
        return Silhouette(face, r, label, [&](CCanvas& c) { return Boulder(c, Hash(r.name) + uint32_t(r.frame) * 7919u, 5 + r.frame % 3); },
                          ColourOf(label), false);
    if (k == "pointer")
    {
        // A bright arrow pointing down at what it marks; the rampage frame is red.
        const uint32_t body = r.frame == 1 ? Rgb(255, 80, 60) : ColourOf(label);
        return Silhouette(face, r, label,
                          [](CCanvas& c)
                          {
                              c.Polygon({{0.08, 0.2}, {0.92, 0.2}, {0.5, 0.92}});
                              return Point{-1, -1};
                          },
                          body, false);
    }
    if (k == "button")
    {
        // A triangle pointing right: orange with a yellow rim, or plain yellow.
        CCanvas c(r.w, r.h);
        c.Polygon({{0.06, 0.04}, {0.96, 0.5}, {0.06, 0.96}});
        Palette p = PaletteOf(r.frame == 0 ? Rgb(240, 120, 30) : Rgb(255, 220, 40), r.w, r.h);
        p.outline = Rgb(255, 220, 40);
        p.outlineWidth = std::max(2, r.w / 10);
        p.shade = false;
        return PaintCanvas(c, p);
    }
    return Picture(face, r, label);
}
} // namespace Art
