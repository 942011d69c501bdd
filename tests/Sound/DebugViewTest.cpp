// The overlay's audio views on a real device: one line per playing source with its queue boxes and the
// position marker, and the sync group's lines coloured by member gain and group state.
#include "AudioFixture.h"

#include "../Graphics_API/DeviceRunnerFixture.h"
#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

using namespace AudioFixture;

namespace
{
constexpr int32_t kW = 720, kH = 200;

class AudioDebugView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Flags = g_OverlayFlags;
        DeviceTexture_SetBuiltinImages();
        g_GameHeader.infoFlags = 0;
        g_DisplayChangeCountdown = 0;
        Display_CreateWindow(kW, kH);
        if (!g_hMainWindow) GTEST_SKIP() << "no window could be made (no video driver answers)";
        if (!Graphics_Init(g_hMainWindow, kW, kH, 0) || !g_pD3DDevice)
            GTEST_SKIP() << "no OpenGL 3.3 device on this machine";
        Graphics_Start();
    }
    void TearDown() override
    {
        g_OverlayFlags = m_Flags;
        g_AudioDebugSyncGroup = -1;
        if (g_SceneDepth) Graphics_EndFrame(false);
        Graphics_Shutdown();
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
    }

    std::vector<uint32_t> Frame()
    {
        EXPECT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewport(0, 0, kW, kH);
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        EXPECT_TRUE(Graphics_EndFrame(false));
        return Device_ReadPixels(g_pD3DDevice);
    }

    static uint32_t At(const std::vector<uint32_t>& p, int32_t x, int32_t y) { return p[size_t(y) * kW + size_t(x)]; }

    // Pixels in rows [y0, y1) and columns [x0, x1) that the test calls the colour.
    static int32_t Count(const std::vector<uint32_t>& p, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                         const std::function<bool(uint32_t)>& is)
    {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                n += is(At(p, x, y)) ? 1 : 0;
        return n;
    }

    int32_t m_Flags = 0;
};

// Blending leaves the target's alpha as it may: colours are compared without it.
bool White(uint32_t c)
{
    return (c & 0xFFFFFFu) == 0xFFFFFFu;
}
bool NotBlack(uint32_t c)
{
    return (c & 0xFFFFFFu) != 0;
}
// Strong in the channels of the mask (0xRRGGBB bytes 0xFF) and weak in the others; glyph edges are
// blended, so only their solid pixels count.
std::function<bool(uint32_t)> Hue(uint32_t mask)
{
    return [mask](uint32_t c)
    {
        for (int32_t shift : {0, 8, 16})
        {
            const uint32_t v = c >> shift & 0xFF;
            if ((mask >> shift & 0xFF) != 0 ? v < 0x80 : v > 0x30) return false;
        }
        return true;
    };
}
} // namespace

TEST_F(AudioDebugView, OneLinePerPlayingSourceWithItsQueueAndMarker)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_loop", 101, 0)};
    spec.audio = {Wav(1, 22050, 22050)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    g_OverlayFlags = DEBUG_OVERLAY_AUDIO;
    std::vector<uint32_t> p = Frame();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(Count(p, 0, kW, 0, kH, NotBlack), 0) << "with no source playing the view draws nothing";

    const int32_t voice = Audio_PlaySimpleSound(0, 0.0f, true);
    ASSERT_GT(voice, 0);
    // At the lowest pitch the position hardly moves: the marker stays at the box's left edge.
    Audio_SetPitch(voice, 0.0f);
    p = Frame();
    const int32_t line = int32_t(DebugOverlay_GetLineHeight());
    const int32_t w3 = DebugOverlay_TextWidth("MMM", 3), w5 = DebugOverlay_TextWidth("MMMMM", 5);
    const int32_t w8 = DebugOverlay_TextWidth("MMMMMMMM", 8);
    const int32_t box = 10 + 3 * w8 + 2 * w3 + w5;
    ASSERT_LT(box + 110, kW);
    EXPECT_GT(Count(p, 10, 10 + w8, 100, 100 + line, NotBlack), 5) << "the source's name at x 10";
    EXPECT_EQ(Count(p, box + 2, box + 30, 100, 100 + line, White), 28 * line) << "one white box per queued buffer";
    EXPECT_TRUE(White(At(p, box + 99, 100 + line / 2)));
    EXPECT_FALSE(White(At(p, box, 100 + line - 1))) << "the marker at the first box's left edge";
    EXPECT_FALSE(NotBlack(At(p, box + 101, 100 + line / 2))) << "boxes are 100 pixels wide";
    EXPECT_EQ(Count(p, box + 105, box + 205 < kW ? box + 205 : kW, 100, 100 + line, White), 0)
        << "a static buffer is the only one queued";
    // Text colours are given as 0xAARRGGBB and drawn with red and blue exchanged: 0xFF0000FF shows red.
    EXPECT_GT(Count(p, box + 38, box + 50, 100, 100 + line, Hue(0xFF0000)), 3) << "the box's index label";
    EXPECT_EQ(Count(p, 0, kW, 100 + line + 1, kH, NotBlack), 0) << "one line: one playing source";
    EXPECT_EQ(Count(p, 0, kW, 0, 98, NotBlack), 0) << "the view starts at y 100";
}

// A source whose gain is far above 1 (a gain set at the largest float, or an emitter's infinite one) has its line
// too: the gain column is held to what the integer it is written as can show.
TEST_F(AudioDebugView, ASourceOfAHugeGainIsDrawnLikeAnyOther)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_loop", 101, 0)};
    spec.audio = {Wav(1, 22050, 22050)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    g_OverlayFlags = DEBUG_OVERLAY_AUDIO;
    const int32_t voice = Audio_PlaySimpleSound(0, 0.0f, true);
    ASSERT_GT(voice, 0);
    for (const float gain : {std::numeric_limits<float>::infinity(), 40000.0f})
    {
        Audio_SetGain(voice, gain, 0);
        Ticks(1);
        ASSERT_GT(SourceGain(voice), 30000.0f) << gain;
        const std::vector<uint32_t> p = Frame();
        ASSERT_FALSE(p.empty());
        const int32_t line = int32_t(DebugOverlay_GetLineHeight());
        EXPECT_GT(Count(p, 10, kW, 100, 100 + line, NotBlack), 20) << gain;
    }
}

TEST_F(AudioDebugView, SyncGroupLinesTakeTheirColourFromGainAndGroupState)
{
    if (StereoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 102, 0), Sound("snd_b", 102, 0)};
    spec.audio = {ReadFile(StereoOgaPath())};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    Audio_SetSyncGroupDebug(-1);
    std::vector<uint32_t> p = Frame();
    EXPECT_EQ(Count(p, 0, kW, 0, kH, NotBlack), 0) << "no debug group: nothing";

    ASSERT_EQ(Audio_PlayInSyncGroup(group, 0), 0);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, 1), 1);
    Audio_SetSyncGroupDebug(group);
    EXPECT_EQ(g_OverlayFlags, DEBUG_OVERLAY_AUDIO_SYNC);
    const int32_t line = int32_t(DebugOverlay_GetLineHeight());
    const int32_t first = 100 + 4 * line, second = first + line;
    auto band = [&](const std::vector<uint32_t>& q, int32_t y, uint32_t hue)
    { return Count(q, 10, kW, y, y + line, Hue(hue)); };

    p = Frame();
    EXPECT_GT(Count(p, 10, 200, 100, 100 + line, Hue(0xFFFFFF)), 20) << "the heading";
    // As drawn, with red and blue exchanged: 0xFF00FFFF shows yellow, 0xFF0000FF red, 0xFFFF0000 blue.
    EXPECT_GT(band(p, first, 0xFFFF00), 20) << "a group that never started";
    EXPECT_GT(band(p, second, 0xFFFF00), 20);
    EXPECT_EQ(Count(p, 0, kW, second + line + 1, kH, NotBlack), 0) << "one line a member";

    // The group's thread takes requests at its next pass, and a start queues and mixes before it plays.
    auto frameWhen = [&](int32_t y, uint32_t hue)
    {
        p = Frame();
        for (int32_t i = 0; i < 6000 && band(p, y, hue) <= 20; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            p = Frame();
        }
        return band(p, y, hue);
    };
    Audio_StartSyncGroup(group);
    Audio_SetGain(1, 0.0f, 0);
    Ticks(1);
    EXPECT_GT(frameWhen(first, 0x00FF00), 20) << "a playing member above 0.01: green";
    EXPECT_GT(band(p, second, 0xFF0000), 20) << "a silent member";
    EXPECT_EQ(band(p, second, 0x00FF00), 0);

    Audio_PauseSyncGroup(group);
    EXPECT_GT(frameWhen(first, 0x0000FF), 20) << "a paused group";
    EXPECT_GT(band(p, second, 0x0000FF), 20) << "the state's colour wins over the gain's";
    Audio_DestroySyncGroup(group);
    EXPECT_EQ(g_AudioDebugSyncGroup, -1);
}
