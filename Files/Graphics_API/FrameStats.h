// What each part of a frame asks of the device: draw calls, vertices, fragments, clears, copies, texture data
// sent and pixels read back, split by the pass that asked. Off unless a measuring run switches it on; then
// every pass boundary flushes the batch so that each draw is counted in the pass that made it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum FramePass
{
    FRAME_PASS_OTHER,
    FRAME_PASS_PRE_DRAW,
    FRAME_PASS_CLEAR,
    FRAME_PASS_DRAW_EVENTS, // Draw Begin and Draw End
    FRAME_PASS_BACKGROUNDS,
    FRAME_PASS_INSTANCES, // instances and tiles
    FRAME_PASS_PARTICLES,
    FRAME_PASS_FOREGROUNDS,
    FRAME_PASS_POST_DRAW,
    FRAME_PASS_APP_SURFACE,
    FRAME_PASS_GUI,
    FRAME_PASS_CURSOR,
    FRAME_PASS_PRESENT,
    FRAME_PASS_COUNT
};

struct FramePassStats
{
    uint64_t drawCalls;
    uint64_t vertices;
    uint64_t fragments;
    uint64_t clears;
    uint64_t clearPixels;
    uint64_t copies;
    uint64_t copyPixels;
    uint64_t uploadBytes;
    uint64_t readbackPixels;
};

extern bool g_FrameStatsOn;

// Counting with fragments waits for each draw: for measuring runs only.
void FrameStats_Enable(bool on);
void FrameStats_PassSlow(FramePass pass);
inline void FrameStats_Pass(FramePass pass)
{
    if (g_FrameStatsOn) FrameStats_PassSlow(pass);
}
// The totals since the last take, by pass; the counters start again from zero.
void FrameStats_Take(FramePassStats (&out)[FRAME_PASS_COUNT]);
const char* FrameStats_PassName(FramePass pass);

// What each drawn thing costs, for measuring runs: with items on, the draws of one sprite, background or font
// are flushed on their own and their fragments are added to its name; the draw calls these flushes add are
// taken off the pass counts again. Draws of no named thing count as "(other)".
extern bool g_FrameStatsItemsOn;
void FrameStats_EnableItems(bool on);
// Makes 'name' the thing being drawn (null: none); gives the one it replaces.
const char* FrameStats_ItemSlow(const char* name);
// The fragments of each thing since the last take, largest first; the counters start again from zero.
std::vector<std::pair<std::string, uint64_t>> FrameStats_TakeItems();

class FrameStatsItem
{
public:
    explicit FrameStatsItem(const char* name)
    {
        if (g_FrameStatsItemsOn)
        {
            m_Previous = FrameStats_ItemSlow(name);
            m_On = true;
        }
    }
    ~FrameStatsItem()
    {
        if (m_On && g_FrameStatsItemsOn) FrameStats_ItemSlow(m_Previous);
    }
    FrameStatsItem(const FrameStatsItem&) = delete;
    FrameStatsItem& operator=(const FrameStatsItem&) = delete;

private:
    const char* m_Previous = nullptr;
    bool m_On = false;
};
