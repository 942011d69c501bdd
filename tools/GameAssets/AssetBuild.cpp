// skarnhold-assets: makes the game's placeholder art, glyph sheets and sounds from the asset description and
// writes them as container chunk files that the game's container description includes.
//   skarnhold-assets <assets folder> <output folder> <font folder> <fallback face>
// Sprites become placeholder pictures of the shape their use needs (see PlaceholderArt.h), packed into texture
// pages; skeleton sprites carry a one-slot skeleton with every animation the game plays and a bounding box the
// size of the art, on a page of their own whose sides are powers of two; fonts are rendered with FreeType,
// Han, kana and Hangul from the fallback face; a language character that no face holds stops the build;
// effects are short WAV tones, music is Ogg Vorbis with seamless loops.
#include "Files/Sprite/SkeletonScramble.h"
#include "tools/ContainerWriter/ContainerWriter.h"
#include "tools/GameAssets/PlaceholderArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <json-c/json.h>
#include <vorbis/vorbisenc.h>

namespace fs = std::filesystem;

namespace
{
struct BuildError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BuildError("cannot read " + path.string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.good()) throw BuildError("cannot write " + path.string());
}

void WriteText(const fs::path& path, const std::string& text)
{
    WriteBytes(path, text.data(), text.size());
}

struct Json
{
    json_object* root = nullptr;
    explicit Json(const fs::path& path)
    {
        root = json_tokener_parse(ReadText(path).c_str());
        if (!root) throw BuildError(path.string() + " is not JSON");
    }
    ~Json() { json_object_put(root); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
};

json_object* Get(json_object* o, const char* key)
{
    json_object* v = nullptr;
    return json_object_object_get_ex(o, key, &v) ? v : nullptr;
}

std::string GetText(json_object* o, const char* key, const std::string& fallback = "")
{
    json_object* v = Get(o, key);
    return v ? json_object_get_string(v) : fallback;
}

double GetNumber(json_object* o, const char* key, double fallback)
{
    json_object* v = Get(o, key);
    return v ? json_object_get_double(v) : fallback;
}

// JSON text with the quoting a name or a file name needs.
std::string Quote(const std::string& s)
{
    json_object* o = json_object_new_string(s.c_str());
    std::string out = json_object_to_json_string_ext(o, JSON_C_TO_STRING_PLAIN);
    json_object_put(o);
    return out;
}

std::string Num(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

// ---------------------------------------------------------------------------------------------------------
// Pixels.

using Art::Image;

class CFace
{
public:
    CFace(FT_Library library, const fs::path& file)
    {
        if (FT_New_Face(library, file.c_str(), 0, &m_Face) != 0) throw BuildError("cannot open the face " + file.string());
    }
    ~CFace() { FT_Done_Face(m_Face); }
    CFace(const CFace&) = delete;
    CFace& operator=(const CFace&) = delete;
    FT_Face operator->() const { return m_Face; }
    FT_Face Get() const { return m_Face; }

private:
    FT_Face m_Face = nullptr;
};

// A colour word of the name: the seed of its sound's noise and pitch.
uint32_t ColourOf(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    const uint32_t r = 128 + (h & 0x7F), g = 128 + ((h >> 8) & 0x7F), b = 128 + ((h >> 16) & 0x7F);
    return 0xFF000000u | (b << 16) | (g << 8) | r;
}

// ---------------------------------------------------------------------------------------------------------
// Texture pages: a shelf packer over pages of one size; a picture larger than a page gets a page of its own.

constexpr int32_t PAGE_SIZE = 2048;

struct Rect
{
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// The part of a picture that a draw needs: what is not wholly clear, with a clear pixel kept round it where
// there is one, so that a filtered draw fades out at the same place as the whole picture does. A wholly clear
// picture keeps one clear pixel.
Rect ShownPart(const Image& image)
{
    int32_t left = image.w, top = image.h, right = -1, bottom = -1;
    for (int32_t y = 0; y < image.h; ++y)
        for (int32_t x = 0; x < image.w; ++x)
            if ((image.At(x, y) >> 24) != 0)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {0, 0, 1, 1};
    left = std::max(0, left - 1);
    top = std::max(0, top - 1);
    right = std::min(image.w - 1, right + 1);
    bottom = std::min(image.h - 1, bottom + 1);
    return {left, top, right - left + 1, bottom - top + 1};
}

struct PagePlacement
{
    int32_t texture = 0, x = 0, y = 0;
};

class CPages
{
public:
    // Places the part 'r' of the picture.
    PagePlacement Place(const Image& image, const Rect& r)
    {
        const int32_t w = r.w + 2, h = r.h + 2; // a pixel of gap round every picture
        if (w > PAGE_SIZE || h > PAGE_SIZE)
        {
            m_Pages.emplace_back(r.w, r.h);
            m_Shelves.push_back({});
            m_Full.push_back(true);
            Blit(m_Pages.back(), image, r, 0, 0);
            return {static_cast<int32_t>(m_Pages.size()) - 1, 0, 0};
        }
        for (size_t p = 0; p < m_Pages.size(); ++p)
        {
            if (m_Full[p]) continue;
            PagePlacement at;
            if (Fit(p, w, h, at))
            {
                Blit(m_Pages[p], image, r, at.x, at.y);
                return at;
            }
        }
        m_Pages.emplace_back(PAGE_SIZE, PAGE_SIZE);
        m_Shelves.push_back({});
        m_Full.push_back(false);
        PagePlacement at;
        Fit(m_Pages.size() - 1, w, h, at);
        Blit(m_Pages.back(), image, r, at.x, at.y);
        return at;
    }
    const std::vector<Image>& Pages() const { return m_Pages; }

private:
    struct Shelf
    {
        int32_t y, height, used;
    };
    bool Fit(size_t page, int32_t w, int32_t h, PagePlacement& at)
    {
        std::vector<Shelf>& shelves = m_Shelves[page];
        for (Shelf& s : shelves)
            if (h <= s.height && s.used + w <= PAGE_SIZE)
            {
                at = {static_cast<int32_t>(page), s.used + 1, s.y + 1};
                s.used += w;
                return true;
            }
        const int32_t top = shelves.empty() ? 0 : shelves.back().y + shelves.back().height;
        if (top + h > PAGE_SIZE) return false;
        shelves.push_back({top, h, w});
        at = {static_cast<int32_t>(page), 1, top + 1};
        return true;
    }
    // Copies the part of the picture and, into the gap round it, the picture's own pixels beyond the part: at
    // a cut edge the clear pixels that were there, at the picture's own edge its outermost pixels again, so that
    // a picture drawn stretched and filtered (a slice of a box) does not fade towards its neighbour's gap.
    static void Blit(Image& page, const Image& image, const Rect& r, int32_t x, int32_t y)
    {
        for (int32_t row = -1; row <= r.h; ++row)
            for (int32_t col = -1; col <= r.w; ++col)
            {
                const bool inside = row >= 0 && col >= 0 && row < r.h && col < r.w;
                if (!inside && (x + col < 0 || y + row < 0 || x + col >= page.w || y + row >= page.h)) continue;
                page.Put(x + col, y + row,
                         image.At(std::clamp(r.x + col, 0, image.w - 1), std::clamp(r.y + row, 0, image.h - 1)));
            }
    }
    std::vector<Image> m_Pages;
    std::vector<std::vector<Shelf>> m_Shelves;
    std::vector<bool> m_Full; // a page of its own for one large picture
};

// An entry draws its part at the part's place inside the whole frame.
struct PageEntry
{
    PagePlacement at;
    Rect part;
    int32_t frameW, frameH;
};

// ---------------------------------------------------------------------------------------------------------
// Skeleton sprites.

struct SpriteDescription
{
    std::string name;
    std::string art, label; // the placeholder's shape and text (PlaceholderArt.h)
    int32_t w = 64, h = 64, originX = 0, originY = 0, frames = 1;
    int32_t bboxLeft = -1, bboxTop = -1, bboxRight = -1, bboxBottom = -1;
    std::vector<std::pair<std::string, double>> animations; // empty: a plain sprite
    std::vector<std::string> bones;
};

// 'part' is the part of the art that the body's region holds (see ShownPart); the hit box is the whole art.
std::string SkeletonJson(const SpriteDescription& s, const Rect& part)
{
    // Image pixel (px, py) sits at (px - origin x, origin y - py) in the skeleton's y-up space.
    const double left = -s.originX, right = s.w - s.originX, top = s.originY, bottom = s.originY - s.h;
    const double partX = part.x + part.w / 2.0 - s.originX, partY = s.originY - (part.y + part.h / 2.0);
    std::string j = "{\"skeleton\":{\"width\":" + Num(s.w) + ",\"height\":" + Num(s.h) + ",\"images\":\"\"},";
    j += "\"bones\":[{\"name\":\"root\"}";
    for (const std::string& b : s.bones)
        j += ",{\"name\":" + Quote(b) + ",\"parent\":\"root\"}";
    j += "],\"slots\":[{\"name\":\"body\",\"bone\":\"root\",\"attachment\":\"body\"},"
         "{\"name\":\"hitbox\",\"bone\":\"root\",\"attachment\":\"hitbox\"}],";
    j += "\"skins\":{\"default\":{\"body\":{\"body\":{\"x\":" + Num(partX) + ",\"y\":" + Num(partY) +
         ",\"width\":" + Num(part.w) + ",\"height\":" + Num(part.h) + "}},";
    j += "\"hitbox\":{\"hitbox\":{\"type\":\"boundingbox\",\"vertexCount\":4,\"vertices\":[" + Num(left) + "," +
         Num(bottom) + "," + Num(right) + "," + Num(bottom) + "," + Num(right) + "," + Num(top) + "," + Num(left) +
         "," + Num(top) + "]}}}},";
    j += "\"animations\":{";
    bool first = true;
    for (const auto& [name, seconds] : s.animations)
    {
        if (!first) j += ",";
        first = false;
        // A slight sway, so that a playing animation can be told from a still one; the last key sets the length.
        j += Quote(name) + ":{\"bones\":{\"root\":{\"rotate\":[{\"time\":0,\"angle\":0},{\"time\":" + Num(seconds / 2) +
             ",\"angle\":3},{\"time\":" + Num(seconds) + ",\"angle\":0}]}}}";
    }
    j += "}}";
    return j;
}

// The page of a skeleton: the art in its top-left corner of an image whose sides are powers of two. A device
// that pads a texture to such sides then keeps the region where the atlas says it is.
int32_t PageSide(int32_t side)
{
    int32_t p = 1;
    while (p < side)
        p *= 2;
    return p;
}

// Beside the region, where the page has room, a column and a row of the art's pixels beyond the part (the
// part's own outermost pixels again where the art ends): a filtered draw reads half a texel past the region's
// edge, and copies of a picture that fills its width (the ground) set side by side would otherwise fade there
// into the page's clear rest and leave a seam.
Image SkeletonPage(const Image& art, const Rect& part)
{
    Image page(PageSide(part.w), PageSide(part.h));
    const int32_t w = std::min(page.w, part.w + 1), h = std::min(page.h, part.h + 1);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col)
            page.Put(col, row, art.At(std::min(part.x + col, art.w - 1), std::min(part.y + row, art.h - 1)));
    return page;
}

std::string SkeletonAtlas(const SpriteDescription& s, const Rect& part)
{
    const std::string w = std::to_string(part.w), h = std::to_string(part.h);
    return "\n" + s.name + ".png\nsize: " + std::to_string(PageSide(part.w)) + "," + std::to_string(PageSide(part.h)) +
           "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nbody\n  rotate: false\n  xy: 0, 0\n  size: " + w +
           ", " + h + "\n  orig: " + w + ", " + h + "\n  offset: 0, 0\n  index: -1\n";
}

void PutWord(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> SkeletonBlock(const SpriteDescription& s, const Image& art)
{
    const Rect part = ShownPart(art);
    std::string json = SkeletonJson(s, part), atlas = SkeletonAtlas(s, part);
    const Image page = SkeletonPage(art, part);
    std::vector<uint8_t> png = Pack::MakePng(page.w, page.h, page.rgba);
    std::vector<uint8_t> block;
    PutWord(block, static_cast<uint32_t>(json.size()));
    PutWord(block, static_cast<uint32_t>(atlas.size()));
    PutWord(block, static_cast<uint32_t>(png.size()));
    PutWord(block, static_cast<uint32_t>(page.w));
    PutWord(block, static_cast<uint32_t>(page.h));
    const size_t jsonAt = block.size();
    block.insert(block.end(), json.begin(), json.end());
    Skeleton_Scramble(block.data() + jsonAt, json.size());
    const size_t atlasAt = block.size();
    block.insert(block.end(), atlas.begin(), atlas.end());
    Skeleton_Scramble(block.data() + atlasAt, atlas.size());
    block.insert(block.end(), png.begin(), png.end());
    return block;
}

// ---------------------------------------------------------------------------------------------------------
// Fonts.

std::u32string Utf8ToCodes(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0)
        {
            ++i;
            continue;
        }
        if (i + size_t(extra) >= text.size()) break;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return out;
}

void AddRange(std::set<char32_t>& set, char32_t first, char32_t last)
{
    for (char32_t c = first; c <= last; ++c)
        set.insert(c);
}

// The language files by the font group that draws them (the group of the language's row); the two Chinese
// files also feed the unused Chinese fonts.
struct LanguageTexts
{
    std::map<std::string, std::set<char32_t>> byGroup;      // every text of the group's files
    std::map<std::string, std::set<char32_t>> comboByGroup; // the texts drawn in the huge combo font
    std::set<char32_t> names;                               // every file's own name, drawn in any language
    std::set<char32_t> all;
};

const char* GroupOf(const std::string& file)
{
    static const std::map<std::string, const char*> groups = {
        {"l_dutch.txt", "latin1"},      {"l_german.txt", "latin1"},     {"l_italian.txt", "latin1"},
        {"l_swedish.txt", "latin1"},    {"l_chinese_s.txt", "wide"},    {"l_chinese_t.txt", "wide"},
        {"l_french.txt", "wide"},       {"l_japanese.txt", "wide"},     {"l_korean.txt", "wide"},
        {"l_portuguese.txt", "wide"},   {"l_spanish.txt", "wide"},      {"l_polish.txt", "cyrillic"},
        {"l_romanian.txt", "cyrillic"}, {"l_russian.txt", "cyrillic"},  {"l_turkish.txt", "cyrillic"},
        {"l_ukranian.txt", "cyrillic"}};
    const auto found = groups.find(file);
    return found != groups.end() ? found->second : "ascii";
}

LanguageTexts ReadLanguages(const fs::path& folder)
{
    // The closing lines of a stage and the combo label are drawn in the combo font.
    static const std::set<size_t> comboLines = {210, 216, 229};
    LanguageTexts texts;
    if (!fs::is_directory(folder)) return texts;
    for (const fs::directory_entry& file : fs::directory_iterator(folder))
    {
        const std::string name = file.path().filename().string();
        const std::string group = GroupOf(name);
        std::istringstream in(ReadText(file.path()));
        size_t line = 0;
        for (std::string text; std::getline(in, text); ++line)
            for (char32_t c : Utf8ToCodes(text))
            {
                if (c < 32) continue;
                texts.all.insert(c);
                texts.byGroup[group].insert(c);
                if (line == 0) texts.names.insert(c);
                if (comboLines.count(line)) texts.comboByGroup[group].insert(c);
                if (comboLines.count(line) && name.rfind("l_chinese", 0) == 0) texts.comboByGroup["chinese"].insert(c);
            }
    }
    return texts;
}

std::set<char32_t> CharacterSet(const std::string& kind, const LanguageTexts& languages)
{
    std::set<char32_t> set;
    if (kind == "ascii")
    {
        AddRange(set, 32, 127);
        return set;
    }
    const auto add = [&](const std::map<std::string, std::set<char32_t>>& by, const std::string& group) {
        const auto found = by.find(group);
        if (found != by.end()) set.insert(found->second.begin(), found->second.end());
    };
    if (kind.rfind("combo", 0) == 0)
    {
        AddRange(set, 32, 95); // space, digits, punctuation and the capitals of the combo banners
        set.insert('x');
        add(languages.comboByGroup, kind == "combo" ? "ascii" : kind.substr(6));
        return set;
    }
    AddRange(set, 32, 126);
    AddRange(set, 0xA0, 0xFF);
    for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122})
        set.insert(c);
    if (kind == "wide" || kind == "cyrillic") AddRange(set, 0x100, 0x17F);
    if (kind == "cyrillic") AddRange(set, 0x400, 0x45F);
    // A group font draws every text of its own languages and the names of all seventeen.
    add(languages.byGroup, kind);
    set.insert(languages.names.begin(), languages.names.end());
    return set;
}

struct FontResult
{
    Image sheet;
    std::vector<Pack::Glyph> glyphs;
};

std::string Hex(uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", code);
    return text;
}

// The face that draws a character: the font's own face, else the fallback face; null when neither has it.
FT_Face FaceFor(FT_Face face, FT_Face fallback, char32_t code)
{
    if (FT_Get_Char_Index(face, code) != 0) return face;
    if (fallback != nullptr && FT_Get_Char_Index(fallback, code) != 0) return fallback;
    return nullptr;
}

FontResult RenderFont(FT_Face face, FT_Face fallback, int32_t size, const std::set<char32_t>& characters)
{
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    if (fallback != nullptr) FT_Set_Pixel_Sizes(fallback, 0, static_cast<FT_UInt>(size));
    const int32_t ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
    const int32_t lineHeight = static_cast<int32_t>((face->size->metrics.height + 63) >> 6) + 2;
    struct Rendered
    {
        char32_t code;
        Image image;
        int32_t advance, offset, top;
    };
    std::vector<Rendered> rendered;
    int64_t area = 0;
    for (char32_t code : characters)
    {
        Rendered r{code, {}, 0, 0, 0};
        const FT_Face from = FaceFor(face, fallback, code);
        if (from != nullptr && FT_Load_Char(from, code, FT_LOAD_RENDER) == 0)
        {
            const FT_GlyphSlot g = from->glyph;
            r.advance = static_cast<int32_t>(g->advance.x >> 6);
            r.offset = g->bitmap_left;
            r.top = ascent - g->bitmap_top;
            r.image = Image(static_cast<int32_t>(g->bitmap.width), static_cast<int32_t>(g->bitmap.rows));
            for (uint32_t y = 0; y < g->bitmap.rows; ++y)
                for (uint32_t x = 0; x < g->bitmap.width; ++x)
                {
                    const uint8_t a = g->bitmap.buffer[y * static_cast<uint32_t>(g->bitmap.pitch) + x];
                    r.image.Put(int32_t(x), int32_t(y), uint32_t(a) << 24 | 0xFFFFFF);
                }
        }
        area += int64_t(std::max(r.advance, r.image.w) + 2) * lineHeight;
        rendered.push_back(std::move(r));
    }
    // Glyph cells are one line high, so a glyph's y in the sheet is the top of its line.
    const int32_t sheetWidth = std::min<int32_t>(PAGE_SIZE - 2, std::max<int32_t>(256, int32_t(std::sqrt(double(area)) * 1.2)));
    int32_t x = 0, y = 0;
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const Rendered& r : rendered)
    {
        const int32_t cw = std::max(r.advance, r.offset + r.image.w) + 2;
        if (x + cw > sheetWidth)
        {
            x = 0;
            y += lineHeight;
        }
        cells.emplace_back(x, y);
        x += cw;
    }
    FontResult result;
    result.sheet = Image(sheetWidth, y + lineHeight);
    for (size_t i = 0; i < rendered.size(); ++i)
    {
        const Rendered& r = rendered[i];
        const int32_t cx = cells[i].first, cy = cells[i].second;
        const int32_t left = std::max(0, r.offset);
        for (int32_t gy = 0; gy < r.image.h; ++gy)
            for (int32_t gx = 0; gx < r.image.w; ++gx)
            {
                uint32_t p;
                std::memcpy(&p, &r.image.rgba[(size_t(gy) * size_t(r.image.w) + size_t(gx)) * 4], 4);
                if (p >> 24) result.sheet.Put(cx + left + gx, cy + r.top + gy, p);
            }
        Pack::Glyph g;
        g.character = static_cast<uint16_t>(r.code);
        g.x = static_cast<int16_t>(cx);
        g.y = static_cast<int16_t>(cy);
        g.width = static_cast<int16_t>(std::max(r.advance, left + r.image.w));
        g.height = static_cast<int16_t>(lineHeight - 2);
        g.advance = static_cast<int16_t>(r.advance);
        g.offset = static_cast<int16_t>(std::min(0, r.offset));
        result.glyphs.push_back(g);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Sounds.

constexpr int32_t SAMPLE_RATE = 22050;

std::vector<float> Synthesise(const std::string& name, double seconds, bool loop)
{
    const size_t n = static_cast<size_t>(seconds * SAMPLE_RATE);
    std::vector<float> out(n, 0.0f);
    uint32_t seed = static_cast<uint32_t>(ColourOf(name));
    auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    };
    const bool noisy = name.find("smash") != std::string::npos || name.find("burning") != std::string::npos ||
                       name.find("scream") != std::string::npos || name.find("gasp") != std::string::npos ||
                       name.find("fire") != std::string::npos || name.find("dash") != std::string::npos ||
                       name.find("gallop") != std::string::npos || name.find("build") != std::string::npos ||
                       name.find("debris") != std::string::npos;
    // Whole cycles over the sound's length, so that a loop joins without a click.
    const double base = 220.0 + double(ColourOf(name) & 0xFF) * 2.0;
    const double cycles = std::round(base * seconds);
    const double frequency = cycles / seconds;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / SAMPLE_RATE;
        double v = std::sin(2 * M_PI * frequency * t) * 0.35 + std::sin(2 * M_PI * frequency * 1.5 * t) * 0.15;
        if (noisy) v = v * 0.3 + noise() * 0.5;
        out[i] = float(v);
    }
    if (noisy && loop)
    {
        // A circular smoothing pass keeps the noise continuous across the loop point.
        std::vector<float> smooth(n);
        for (size_t i = 0; i < n; ++i)
            smooth[i] = (out[(i + n - 1) % n] + out[i] + out[(i + 1) % n]) / 3.0f;
        out.swap(smooth);
    }
    if (!loop)
    {
        const size_t fade = std::min<size_t>(n / 4, SAMPLE_RATE / 50);
        for (size_t i = 0; i < n; ++i)
        {
            const double decay = std::exp(-3.0 * double(i) / double(n));
            double gain = decay;
            if (i < fade) gain *= double(i) / double(fade);
            if (n - i < fade) gain *= double(n - i) / double(fade);
            out[i] = float(out[i] * gain);
        }
    }
    return out;
}

std::vector<uint8_t> Wav(const std::vector<float>& samples)
{
    std::vector<uint8_t> out;
    auto text = [&out](const char* t)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(t[i]));
    };
    auto u16 = [&out](uint16_t v)
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    text("RIFF");
    PutWord(out, 36 + dataSize);
    text("WAVE");
    text("fmt ");
    PutWord(out, 16);
    u16(1);
    u16(1);
    PutWord(out, SAMPLE_RATE);
    PutWord(out, SAMPLE_RATE * 2);
    u16(2);
    u16(16);
    text("data");
    PutWord(out, dataSize);
    for (float s : samples)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
    return out;
}

std::vector<uint8_t> Ogg(const std::vector<float>& samples)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, SAMPLE_RATE, 0.1f) != 0) throw BuildError("the Ogg Vorbis encoder refused its settings");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::vector<uint8_t> out;
    auto writePage = [&out](const ogg_page& page)
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);
    size_t at = 0;
    bool ended = false;
    while (!ended)
    {
        const size_t chunk = std::min<size_t>(4096, samples.size() - at);
        if (chunk == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            std::memcpy(buffer[0], samples.data() + at, chunk * sizeof(float));
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            at += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    writePage(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        if (chunk == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// ---------------------------------------------------------------------------------------------------------

struct Output
{
    fs::path folder;
    CPages pages;
    std::vector<PageEntry> entries;

    // 'trim': the entry keeps only the part a draw shows (see ShownPart); else the whole picture.
    int32_t AddEntry(const Image& image, bool trim)
    {
        const Rect part = trim ? ShownPart(image) : Rect{0, 0, image.w, image.h};
        entries.push_back({pages.Place(image, part), part, image.w, image.h});
        return static_cast<int32_t>(entries.size()) - 1;
    }
};

SpriteDescription ReadSprite(json_object* e)
{
    SpriteDescription s;
    s.name = GetText(e, "name");
    s.art = GetText(e, "art");
    s.label = GetText(e, "label");
    if (!Art::KnownKind(s.art)) throw BuildError("sprite " + s.name + " asks for the unknown art \"" + s.art + "\"");
    if (json_object* size = Get(e, "size"))
    {
        s.w = json_object_get_int(json_object_array_get_idx(size, 0));
        s.h = json_object_get_int(json_object_array_get_idx(size, 1));
    }
    if (json_object* origin = Get(e, "origin"))
    {
        s.originX = json_object_get_int(json_object_array_get_idx(origin, 0));
        s.originY = json_object_get_int(json_object_array_get_idx(origin, 1));
    }
    if (json_object* box = Get(e, "bbox"))
    {
        s.bboxLeft = json_object_get_int(json_object_array_get_idx(box, 0));
        s.bboxTop = json_object_get_int(json_object_array_get_idx(box, 1));
        s.bboxRight = json_object_get_int(json_object_array_get_idx(box, 2));
        s.bboxBottom = json_object_get_int(json_object_array_get_idx(box, 3));
    }
    s.frames = static_cast<int32_t>(GetNumber(e, "frames", 1));
    if (s.w <= 0 || s.h <= 0 || s.w > 8192 || s.h > 8192 || s.frames < 1 || s.frames > 1000)
        throw BuildError("sprite " + s.name + " has a size or frame count out of range");
    if (json_object* skeleton = Get(e, "skeleton"))
    {
        json_object_object_foreach(Get(skeleton, "animations"), name, seconds)
            s.animations.emplace_back(name, json_object_get_double(seconds));
        if (json_object* bones = Get(skeleton, "bones"))
            for (size_t i = 0; i < json_object_array_length(bones); ++i)
                s.bones.emplace_back(json_object_get_string(json_object_array_get_idx(bones, i)));
    }
    return s;
}

// Pictures drawn once for a sprite with many frames; further frames show them again in turn. Every frame of
// a shorter sprite (the nine slices of a box) has its own picture.
constexpr int32_t DISTINCT_FRAMES = 16;

void BuildSprites(const fs::path& assets, Output& out, FT_Face face)
{
    Json description(assets / "sprites.json");
    json_object* list = Get(description.root, "sprites");
    std::string chunk = "{\"tag\":\"SPRT\",\"sprites\":[\n";
    for (size_t i = 0; i < json_object_array_length(list); ++i)
    {
        const SpriteDescription s = ReadSprite(json_object_array_get_idx(list, i));
        const bool boxGiven = s.bboxLeft >= 0;
        std::string e = "{\"name\":" + Quote(s.name) + ",\"width\":" + std::to_string(s.w) +
                        ",\"height\":" + std::to_string(s.h) + ",\"originX\":" + std::to_string(s.originX) +
                        ",\"originY\":" + std::to_string(s.originY) +
                        ",\"bboxLeft\":" + std::to_string(boxGiven ? s.bboxLeft : 0) +
                        ",\"bboxTop\":" + std::to_string(boxGiven ? s.bboxTop : 0) +
                        ",\"bboxRight\":" + std::to_string(boxGiven ? s.bboxRight : s.w - 1) +
                        ",\"bboxBottom\":" + std::to_string(boxGiven ? s.bboxBottom : s.h - 1);
        if (!s.animations.empty())
        {
            const std::string file = "skeleton_" + std::to_string(i) + ".bin";
            std::vector<uint8_t> block = SkeletonBlock(s, Art::Draw(face, {s.name, s.art, s.label, s.w, s.h, 0, 1}));
            WriteBytes(out.folder / file, block.data(), block.size());
            e += ",\"specialKind\":2,\"file\":" + Quote(file) + "}";
        }
        else
        {
            std::vector<int32_t> distinct;
            for (int32_t f = 0; f < std::min(s.frames, DISTINCT_FRAMES); ++f)
                distinct.push_back(out.AddEntry(Art::Draw(face, {s.name, s.art, s.label, s.w, s.h, f, s.frames}), true));
            e += ",\"frames\":[";
            for (int32_t f = 0; f < s.frames; ++f)
                e += (f ? "," : "") + std::to_string(distinct[size_t(f) % distinct.size()]);
            e += "]}";
        }
        chunk += (i ? ",\n" : "") + e;
    }
    chunk += "\n]}\n";
    WriteText(out.folder / "sprites.json", chunk);
}

void BuildFonts(const fs::path& assets, Output& out, FT_Library library, const fs::path& fontFolder,
                const fs::path& fallbackFace)
{
    const LanguageTexts languages = ReadLanguages(assets / "languages");
    CFace regular(library, fontFolder / "DejaVuSans.ttf");
    CFace bold(library, fontFolder / "DejaVuSans-Bold.ttf");
    CFace fallback(library, fallbackFace);
    // A text the player would see as empty boxes is a fault of the language files or of the faces.
    for (char32_t c : languages.all)
        if (FaceFor(regular.Get(), fallback.Get(), c) == nullptr || FaceFor(bold.Get(), fallback.Get(), c) == nullptr)
            throw BuildError("no face has a glyph for the language character U+" + Hex(uint32_t(c)));
    Json description(assets / "fonts.json");
    json_object* list = Get(description.root, "fonts");
    std::string chunk = "{\"tag\":\"FONT\",\"fonts\":[\n";
    for (size_t i = 0; i < json_object_array_length(list); ++i)
    {
        json_object* f = json_object_array_get_idx(list, i);
        const std::string name = GetText(f, "name");
        const int32_t size = static_cast<int32_t>(GetNumber(f, "size", 12));
        const bool isBold = GetNumber(f, "bold", 0) != 0;
        if (size < 4 || size > 512) throw BuildError("font " + name + " has a size out of range");
        const std::set<char32_t> characters = CharacterSet(GetText(f, "characters", "ascii"), languages);
        FontResult r = RenderFont(isBold ? bold.Get() : regular.Get(), fallback.Get(), size, characters);
        // Glyph places are given inside the sheet: it is kept whole.
        const int32_t page = out.AddEntry(r.sheet, false);
        std::string e = "{\"name\":" + Quote(name) + ",\"displayName\":" +
                        Quote(isBold ? "DejaVu Sans Bold" : "DejaVu Sans") + ",\"size\":" + std::to_string(size) +
                        ",\"bold\":" + (isBold ? "1" : "0") + ",\"italic\":0,\"firstWord\":" +
                        std::to_string((1u << 24) | uint32_t(*characters.begin())) +
                        ",\"last\":" + std::to_string(uint32_t(*characters.rbegin())) + ",\"page\":" +
                        std::to_string(page) + ",\"glyphs\":[";
        for (size_t g = 0; g < r.glyphs.size(); ++g)
        {
            const Pack::Glyph& x = r.glyphs[g];
            e += (g ? "," : "") + std::string("{\"character\":") + std::to_string(x.character) +
                 ",\"x\":" + std::to_string(x.x) + ",\"y\":" + std::to_string(x.y) + ",\"width\":" +
                 std::to_string(x.width) + ",\"height\":" + std::to_string(x.height) + ",\"advance\":" +
                 std::to_string(x.advance) + ",\"offset\":" + std::to_string(x.offset) + "}";
        }
        chunk += (i ? ",\n" : "") + e + "]}";
    }
    chunk += "\n]}\n";
    WriteText(out.folder / "fonts.json", chunk);
}

void BuildSounds(const fs::path& assets, Output& out)
{
    Json description(assets / "sounds.json");
    json_object* list = Get(description.root, "sounds");
    std::string sounds = "{\"tag\":\"SOND\",\"sounds\":[\n", audio = "{\"tag\":\"AUDO\",\"entries\":[\n";
    for (size_t i = 0; i < json_object_array_length(list); ++i)
    {
        json_object* s = json_object_array_get_idx(list, i);
        const std::string name = GetText(s, "name");
        const bool music = json_object_get_boolean(Get(s, "music")) != 0;
        const bool loop = json_object_get_boolean(Get(s, "loop")) != 0;
        // Music is long enough to hear a start offset of 0.7 s; effects are short.
        const double seconds = GetNumber(s, "seconds", music ? (name == "bgm_rampage" ? 1.5 : 2.0) : loop ? 1.0 : 0.3);
        const std::vector<float> samples = Synthesise(name, seconds, loop);
        // Music is Ogg Vorbis decoded whole at preparation (kind 103); effects are plain WAV (kind 101).
        const std::vector<uint8_t> bytes = music ? Ogg(samples) : Wav(samples);
        const std::string file = name + (music ? ".ogg" : ".wav");
        WriteBytes(out.folder / file, bytes.data(), bytes.size());
        sounds += (i ? ",\n" : "") + std::string("{\"name\":") + Quote(name) + ",\"kind\":" + (music ? "103" : "101") +
                  ",\"fileType\":" + Quote(music ? ".ogg" : ".wav") + ",\"fileName\":" + Quote(file) +
                  ",\"volume\":1,\"pitch\":1,\"group\":0,\"audioIndex\":" + std::to_string(i) + "}";
        audio += (i ? ",\n" : "") + std::string("{\"file\":") + Quote(file) + "}";
    }
    WriteText(out.folder / "sounds.json", sounds + "\n]}\n");
    WriteText(out.folder / "audio.json", audio + "\n]}\n");
}

void WritePages(Output& out)
{
    std::string pages = "{\"tag\":\"TPAG\",\"pages\":[\n";
    for (size_t i = 0; i < out.entries.size(); ++i)
    {
        const PageEntry& p = out.entries[i];
        const std::string w = std::to_string(p.part.w), h = std::to_string(p.part.h);
        pages += (i ? ",\n" : "") + std::string("{\"x\":") + std::to_string(p.at.x) + ",\"y\":" + std::to_string(p.at.y) +
                 ",\"sourceW\":" + w + ",\"sourceH\":" + h + ",\"offsetX\":" + std::to_string(p.part.x) +
                 ",\"offsetY\":" + std::to_string(p.part.y) + ",\"drawnW\":" + w + ",\"drawnH\":" + h +
                 ",\"frameW\":" + std::to_string(p.frameW) + ",\"frameH\":" + std::to_string(p.frameH) +
                 ",\"texture\":" + std::to_string(p.at.texture) + "}";
    }
    WriteText(out.folder / "pages.json", pages + "\n]}\n");
    std::string textures = "{\"tag\":\"TXTR\",\"textures\":[\n";
    const std::vector<Image>& images = out.pages.Pages();
    for (size_t i = 0; i < images.size(); ++i)
    {
        const std::string file = "page_" + std::to_string(i) + ".png";
        const std::vector<uint8_t> png = Pack::MakePng(images[i].w, images[i].h, images[i].rgba);
        WriteBytes(out.folder / file, png.data(), png.size());
        textures += (i ? ",\n" : "") + std::string("{\"file\":") + Quote(file) + "}";
    }
    WriteText(out.folder / "textures.json", textures + "\n]}\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: skarnhold-assets <assets folder> <output folder> <font folder> <fallback face>\n");
        return 2;
    }
    try
    {
        const fs::path assets = argv[1];
        Output out;
        out.folder = argv[2];
        fs::create_directories(out.folder);
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) throw BuildError("FreeType did not start");
        {
            CFace labels(library, fs::path(argv[3]) / "DejaVuSans-Bold.ttf");
            BuildSprites(assets, out, labels.Get());
            BuildFonts(assets, out, library, argv[3], argv[4]);
        }
        FT_Done_FreeType(library);
        BuildSounds(assets, out);
        WritePages(out);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "skarnhold-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
