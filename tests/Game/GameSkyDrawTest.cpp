// The stage's sky on a real device, read back as pixels: the room's own colour under the sky lighting, as
// the view clears to it, and the rampage's overlays over that.
#include "tests/Game/GameRun.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "tests/Host/DevicePixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int32_t kSkyWidth = 96, kSkyHeight = 64;

struct SkyRgb
{
    int32_t r, g, b;
};
SkyRgb SkyChannels(uint32_t argb)
{
    return {int32_t((argb >> 16) & 0xFF), int32_t((argb >> 8) & 0xFF), int32_t(argb & 0xFF)};
}
} // namespace

class GameSkyDraw : public GameRun
{
protected:
    void SetUp() override
    {
        GameRun::SetUp();
        ASSERT_TRUE(StartBuiltStage());
        if (!OpenDevice(kSkyWidth, kSkyHeight)) GTEST_SKIP() << SkipReason();
        // A stage-sized view of the sky just above the ground line.
        const double ground = Game::GetGlobalReal(VAR(ROOM_GROUND));
        Graphics_SetViewProjection(-480, float(ground - 640), 960, 640, 0);
    }

    // What the view draws of the sky: the room's clear, then the given objects' Draw events, in depth order.
    std::vector<uint32_t> DrawSky(std::vector<int32_t> objects)
    {
        FlushVertexBatch();
        EXPECT_TRUE(Run_Room->m_ShowColour) << "the view clears to the room's colour";
        Graphics_Clear(uint32_t(Run_Room->m_Colour) | 0xFF000000u, 1.0f, 0, CLEAR_TARGET);
        for (int32_t object : objects)
        {
            CInstance* instance = First(object);
            EXPECT_NE(instance, nullptr) << object;
            if (instance != nullptr) PerformInstanceEvent(instance, instance, EVENT_DRAW, 0);
        }
        FlushVertexBatch();
        return Device_ReadPixels(g_pD3DDevice);
    }
    static SkyRgb At(const std::vector<uint32_t>& pixels, int32_t x, int32_t y)
    {
        return SkyChannels(pixels[size_t(y) * kSkyWidth + size_t(x)]);
    }
};

// With every scenery layer faded out, as in a rampage, the sky is all that stands behind the black
// silhouettes: the room's colour darkened towards the top by the lighting, never black.
TEST_F(GameSkyDraw, TheSkyIsLitAndDarkensTowardsTheTop)
{
    const std::vector<uint32_t> pixels = DrawSky({Object::obj_lighting});
    ASSERT_EQ(pixels.size(), size_t(kSkyWidth) * kSkyHeight);
    const SkyRgb top = At(pixels, kSkyWidth / 2, 1), bottom = At(pixels, kSkyWidth / 2, kSkyHeight - 2);
    EXPECT_GT(bottom.r + bottom.g + bottom.b, 120) << "the sky is not black above the ground";
    EXPECT_GT(top.r + top.g + top.b, 60) << "nor at the top of the view";
    EXPECT_LT(top.r + top.g + top.b, bottom.r + bottom.g + bottom.b) << "darker towards the top";
    // The tutorial's lines are red added to the sky: they stay readable only where the sky has little red.
    for (int32_t y = 1; y < kSkyHeight - 1; ++y)
        EXPECT_LT(At(pixels, kSkyWidth / 2, y).r, 100) << "row " << y << ": added red would not show";
}

// The rampage's overlays come up in one step: the sky turns dark red, red well above green and blue.
TEST_F(GameSkyDraw, TheRampageTurnsTheSkyDarkRed)
{
    CInstance* sheet = Create(Object::obj_fennQuill);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(Count(Object::obj_fennQuill_fg), 1);
    Frame();
    ASSERT_EQ(Game::GetReal(First(Object::obj_fennQuill_fg), VAR(image_alpha)), 1);
    const std::vector<uint32_t> pixels =
        DrawSky({Object::obj_lighting, Object::obj_fennQuill, Object::obj_fennQuill_fg});
    ASSERT_EQ(pixels.size(), size_t(kSkyWidth) * kSkyHeight);
    for (int32_t y : {1, kSkyHeight / 2, kSkyHeight - 2})
    {
        const SkyRgb sky = At(pixels, kSkyWidth / 2, y);
        EXPECT_GE(sky.r, 120) << "row " << y;
        EXPECT_LT(sky.r, 220) << "a dark red, row " << y;
        EXPECT_GT(sky.r, sky.g + 60) << "row " << y;
        EXPECT_GT(sky.r, sky.b + 60) << "row " << y;
    }
}
