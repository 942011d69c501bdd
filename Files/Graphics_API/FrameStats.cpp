// Per-pass counters of the device's work (see FrameStats.h).
#include "Files/Graphics_API/FrameStats.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Host/D3D9/D3D9.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>

// Charges the device's running counters to passes and to named items by differences. At each
// change of pass or item the batch is flushed, the counters are read, and the growth since the
// last reading goes to whatever was current until then. Passes and items keep separate baselines,
// s_Last and s_ItemMark, so each moves on by itself. Item counting can only be switched on while
// pass counting is on, and switching passes off stops both.
bool g_FrameStatsOn = false;
bool g_FrameStatsItemsOn = false;

namespace
{
FramePass s_Current = FRAME_PASS_OTHER;
D3D9HostStats s_Last{};
FramePassStats s_Totals[FRAME_PASS_COUNT]{};
// Draw calls per pass that item changes forced out, held until Attribute takes them off.
uint64_t s_ForcedDraws[FRAME_PASS_COUNT]{};
const char* s_Item = nullptr;
uint64_t s_ItemMark = 0;
std::map<std::string, uint64_t> s_Items;

// The fragments drawn since the last mark go to the thing being drawn.
void AttributeItem()
{
    D3D9HostStats now{};
    D3D9Host_GetStats(g_pD3DDevice, &now);
    if (now.fragments > s_ItemMark) s_Items[s_Item != nullptr ? s_Item : "(other)"] += now.fragments - s_ItemMark;
    s_ItemMark = now.fragments;
}

void Attribute()
{
    D3D9HostStats now{};
    D3D9Host_GetStats(g_pD3DDevice, &now);
    FramePassStats& t = s_Totals[s_Current];
    // With 107 calls now, 100 at the last reading and 5 forced, the pass gains 2. The cap keeps
    // the unsigned subtraction from wrapping when forced draws are left over from before
    // FrameStats_Enable moved s_Last.
    const uint64_t forced = std::min(s_ForcedDraws[s_Current], now.drawCalls - s_Last.drawCalls);
    t.drawCalls += now.drawCalls - s_Last.drawCalls - forced;
    s_ForcedDraws[s_Current] -= forced;
    t.vertices += now.vertices - s_Last.vertices;
    t.fragments += now.fragments - s_Last.fragments;
    t.clears += now.clears - s_Last.clears;
    t.clearPixels += now.clearPixels - s_Last.clearPixels;
    t.copies += now.copies - s_Last.copies;
    t.copyPixels += now.copyPixels - s_Last.copyPixels;
    t.uploadBytes += now.uploadBytes - s_Last.uploadBytes;
    t.readbackPixels += now.readbackPixels - s_Last.readbackPixels;
    s_Last = now;
}
} // namespace

void FrameStats_Enable(bool on)
{
    if (g_pD3DDevice == nullptr) return;
    // Vertices already waiting are drawn before the baseline is read, so they are charged to no
    // pass.
    FlushVertexBatch();
    D3D9Host_CountFragments(g_pD3DDevice, on);
    D3D9Host_GetStats(g_pD3DDevice, &s_Last);
    s_Current = FRAME_PASS_OTHER;
    g_FrameStatsOn = on;
    if (!on) g_FrameStatsItemsOn = false;
}

void FrameStats_PassSlow(FramePass pass)
{
    if (g_pD3DDevice == nullptr) return;
    // The flush and the reading come while s_Current is still the old pass; otherwise its waiting
    // vertices would count for the new one.
    FlushVertexBatch();
    Attribute();
    s_Current = pass;
}

void FrameStats_Take(FramePassStats (&out)[FRAME_PASS_COUNT])
{
    if (g_FrameStatsOn && g_pD3DDevice != nullptr) Attribute();
    for (int32_t i = 0; i < FRAME_PASS_COUNT; ++i)
    {
        out[i] = s_Totals[i];
        s_Totals[i] = {};
    }
}

void FrameStats_EnableItems(bool on)
{
    if (g_pD3DDevice == nullptr) return;
    FlushVertexBatch();
    D3D9HostStats now{};
    D3D9Host_GetStats(g_pD3DDevice, &now);
    s_ItemMark = now.fragments;
    s_Item = nullptr;
    g_FrameStatsItemsOn = on && g_FrameStatsOn;
}

const char* FrameStats_ItemSlow(const char* name)
{
    // The name is kept as a copy: the thing that gave it may be freed while it draws (a sprite that an event
    // of its drawing deletes), and the copies stay, one per name, as long as the process.
    static std::unordered_set<std::string> names;
    // One copy per name also lets the pointer comparison below stand for a comparison of names.
    // Elements of the set stay in place when it grows, so pointers handed out earlier remain good.
    if (name != nullptr) name = names.emplace(name).first->c_str();
    const char* previous = s_Item;
    if (g_pD3DDevice == nullptr || name == s_Item) return previous;
    D3D9HostStats before{}, after{};
    D3D9Host_GetStats(g_pD3DDevice, &before);
    FlushVertexBatch();
    D3D9Host_GetStats(g_pD3DDevice, &after);
    s_ForcedDraws[s_Current] += after.drawCalls - before.drawCalls;
    // Runs before s_Item changes, since the fragments just flushed belong to the item being left.
    AttributeItem();
    s_Item = name;
    return previous;
}

std::vector<std::pair<std::string, uint64_t>> FrameStats_TakeItems()
{
    if (g_FrameStatsItemsOn && g_pD3DDevice != nullptr)
    {
        FlushVertexBatch();
        AttributeItem();
    }
    std::vector<std::pair<std::string, uint64_t>> out(s_Items.begin(), s_Items.end());
    s_Items.clear();
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

const char* FrameStats_PassName(FramePass pass)
{
    static const char* const names[FRAME_PASS_COUNT] = {
        "other",     "Pre-Draw",  "clears",          "Draw Begin/End", "backgrounds", "instances and tiles",
        "particles", "foregrounds", "Post-Draw",     "application surface copy", "GUI", "cursor", "present"};
    // The table follows the order of the enum; FRAME_PASS_COUNT itself gives "?".
    return pass >= 0 && pass < FRAME_PASS_COUNT ? names[pass] : "?";
}
