// The atlas text: pages, each followed by its regions (see FORMAT.md).
#include "Host/Skeleton/Skeleton.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// One pair of callbacks serves all atlases. The loader is used while an atlas is read, the
// disposer when one is destroyed, so set them before the first atlas and keep them as long as any
// lives.
SkPageLoader g_PageLoader = nullptr;
SkPageDisposer g_PageDisposer = nullptr;

// Larger sizes or positions than this are no texture the device could hold.
constexpr long kMaxPixels = 1 << 16;

std::string Trim(const std::string& s)
{
    // The carriage return counts as blank, so text with Windows line ends reads the same.
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// "a, b" or "a" into whole numbers; false when any part is not one or is out of range.
bool ParseInts(const std::string& value, int32_t* out, int32_t count)
{
    const char* p = value.c_str();
    for (int32_t i = 0; i < count; ++i)
    {
        while (*p == ' ' || *p == '\t') ++p;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        // Refuses a part without digits, one too large for long, and anything beyond 65536 either
        // way. Negative numbers pass, since offsets need them; callers that cannot use them check
        // for themselves.
        if (end == p || errno != 0 || v < -kMaxPixels || v > kMaxPixels) return false;
        out[i] = int32_t(v);
        p = end;
        while (*p == ' ' || *p == '\t') ++p;
        if (i + 1 < count)
        {
            if (*p != ',') return false;
            ++p;
        }
    }
    while (*p == ' ' || *p == '\t') ++p;
    // The count must match exactly: for two numbers "12, 34" passes, "12" fails at the missing
    // comma and "12,34,5" fails here. On failure out may be partly written.
    return *p == '\0';
}

// Turns a region's pixel rectangle into fractions of its page.
void ComputeUVs(SkAtlasRegion* r)
{
    const SkAtlasPage* page = r->page;
    // A page whose size is not known gives zeros instead of a division by zero.
    if (page->width <= 0 || page->height <= 0)
    {
        r->u = r->v = r->u2 = r->v2 = 0;
        return;
    }
    const float w = float(page->width), h = float(page->height);
    r->u = float(r->x) / w;
    r->v = float(r->y) / h;
    if (r->rotate)
    {
        // A rotated region lies on its side in the page, so its width and height change places: 30
        // by 10 at the origin of a 100 by 100 page ends at u2 0.1, v2 0.3.
        r->u2 = float(r->x + r->height) / w;
        r->v2 = float(r->y + r->width) / h;
    }
    else
    {
        r->u2 = float(r->x + r->width) / w;
        r->v2 = float(r->y + r->height) / h;
    }
}
} // namespace

void SkAtlas_SetPageCallbacks(SkPageLoader load, SkPageDisposer dispose)
{
    g_PageLoader = load;
    g_PageDisposer = dispose;
}

SkAtlas::~SkAtlas()
{
    // This also runs when reading fails part way, so the disposer can be given pages the loader
    // never saw.
    if (g_PageDisposer != nullptr)
        for (auto& page : pages)
            g_PageDisposer(page.get());
}

SkAtlasPage* SkAtlas::AddPage(const std::string& name)
{
    // Pages are held by pointer, so the address handed out, which regions keep, survives growth of
    // the vector.
    pages.push_back(std::make_unique<SkAtlasPage>());
    pages.back()->name = name;
    return pages.back().get();
}

SkAtlasRegion* SkAtlas::AddRegion(const std::string& name, SkAtlasPage* page)
{
    regions.push_back(std::make_unique<SkAtlasRegion>());
    regions.back()->name = name;
    regions.back()->page = page;
    return regions.back().get();
}

SkAtlasRegion* SkAtlas::FindRegion(const std::string& name) const
{
    // With several regions of one name, the first in the text wins.
    for (const auto& r : regions)
        if (r->name == name) return r.get();
    return nullptr;
}

// Reads the text line by line, with page and region as the whole state: a bare line names a page
// when none is open, otherwise a region of that page, and "key: value" lines fill in the latest
// one. The caller owns the atlas returned. On failure the answer is null, with the reason in error
// if that is given.
SkAtlas* SkAtlas::CreateFromText(const char* text, size_t length, const char* folder, std::string* error)
{
    auto fail = [&](const std::string& why, size_t line) -> SkAtlas* {
        if (error != nullptr) *error = "Error reading atlas (line " + std::to_string(line) + "): " + why;
        return nullptr;
    };
    if (text == nullptr) return fail("no text", 0);
    std::unique_ptr<SkAtlas> atlas = std::make_unique<SkAtlas>();
    SkAtlasPage* page = nullptr;
    SkAtlasRegion* region = nullptr;
    size_t pos = 0, lineNo = 0;
    while (pos < length)
    {
        size_t end = pos;
        while (end < length && text[end] != '\n') ++end;
        // Bounded by length, so the text needs no closing zero.
        const std::string raw(text + pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // ParseInts works on a C string and would stop at a zero byte, missing whatever follows
        // it.
        if (raw.find('\0') != std::string::npos) return fail("a zero byte", lineNo);
        const std::string line = Trim(raw);
        if (line.empty())
        {
            // A blank line closes the page, so the next bare line starts a new one.
            page = nullptr;
            region = nullptr;
            continue;
        }
        // The colon alone tells a value from a name, so page and region names cannot contain one.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
        {
            if (page == nullptr)
            {
                page = atlas->AddPage(line);
                continue;
            }
            region = atlas->AddRegion(line, page);
            continue;
        }
        const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        if (page == nullptr) return fail("a value before any page", lineNo);
        int32_t v[4];
        // Until the first region is named, values belong to the page.
        if (region == nullptr)
        {
            if (key == "size")
            {
                if (!ParseInts(value, v, 2) || v[0] < 0 || v[1] < 0) return fail("bad page size", lineNo);
                page->width = v[0];
                page->height = v[1];
            }
            // format, filter, repeat and anything newer do not change what is drawn here.
            continue;
        }
        // Keys not listed below are passed over without an error.
        if (key == "rotate")
        {
            if (value == "true") region->rotate = true;
            else if (value == "false") region->rotate = false;
            else return fail("bad rotate", lineNo);
        }
        else if (key == "xy")
        {
            if (!ParseInts(value, v, 2) || v[0] < 0 || v[1] < 0) return fail("bad region position", lineNo);
            region->x = v[0];
            region->y = v[1];
        }
        else if (key == "size")
        {
            if (!ParseInts(value, v, 2) || v[0] < 0 || v[1] < 0) return fail("bad region size", lineNo);
            region->width = v[0];
            region->height = v[1];
        }
        else if (key == "orig")
        {
            if (!ParseInts(value, v, 2) || v[0] < 0 || v[1] < 0) return fail("bad original size", lineNo);
            region->originalWidth = v[0];
            region->originalHeight = v[1];
        }
        else if (key == "offset")
        {
            if (!ParseInts(value, v, 2)) return fail("bad offset", lineNo);
            region->offsetX = float(v[0]);
            region->offsetY = float(v[1]);
        }
        else if (key == "index")
        {
            if (!ParseInts(value, v, 1)) return fail("bad index", lineNo);
            region->index = v[0];
        }
    }
    // Put straight in front of the page name, so folder must bring its own trailing separator.
    // Pages are loaded only now, after the whole text was read, so a faulty atlas loads none.
    const std::string dir = folder != nullptr ? folder : "";
    for (auto& p : atlas->pages)
        if (g_PageLoader != nullptr) g_PageLoader(p.get(), (dir + p->name).c_str());
    for (auto& r : atlas->regions)
    {
        // A region without an original size is untrimmed.
        if (r->originalWidth == 0 && r->originalHeight == 0)
        {
            r->originalWidth = r->width;
            r->originalHeight = r->height;
        }
        // Done after the loader has run, so the page size used is the one that stands then.
        ComputeUVs(r.get());
    }
    return atlas.release();
}
