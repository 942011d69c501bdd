// Per-pass counters of the device's work (see FrameStats.h).
#include "Files/Graphics_API/FrameStats.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Host/D3D9/D3D9.h"

bool g_FrameStatsOn = false;

namespace
{
FramePass s_Current = FRAME_PASS_OTHER;
D3D9HostStats s_Last{};
FramePassStats s_Totals[FRAME_PASS_COUNT]{};

void Attribute()
{
    D3D9HostStats now{};
    D3D9Host_GetStats(g_pD3DDevice, &now);
    FramePassStats& t = s_Totals[s_Current];
    t.drawCalls += now.drawCalls - s_Last.drawCalls;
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
    FlushVertexBatch();
    D3D9Host_CountFragments(g_pD3DDevice, on);
    D3D9Host_GetStats(g_pD3DDevice, &s_Last);
    s_Current = FRAME_PASS_OTHER;
    g_FrameStatsOn = on;
}

void FrameStats_PassSlow(FramePass pass)
{
    if (g_pD3DDevice == nullptr) return;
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

const char* FrameStats_PassName(FramePass pass)
{
    static const char* const names[FRAME_PASS_COUNT] = {
        "other",     "Pre-Draw",  "clears",          "Draw Begin/End", "backgrounds", "instances and tiles",
        "particles", "foregrounds", "Post-Draw",     "application surface copy", "GUI", "cursor", "present"};
    return pass >= 0 && pass < FRAME_PASS_COUNT ? names[pass] : "?";
}
