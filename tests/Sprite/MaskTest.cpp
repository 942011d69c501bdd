// Collision masks: how a placed sprite maps room pixels into its masks (origin, negative and double
// scales, rotation), the shape and tolerance kinds of built masks, and precise rotated instances meeting.
#include "Files/Base/Textures.h"
#include "Files/Instance/Instance.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/fixtures/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
class MaskTest : public ::testing::Test
{
protected:
    void TearDown() override { Sprite_FreeAll(); }

    // 32 × 32, origin (16, 16), solid only in column 16 and column 15 of row 16 as the tests need.
    static CSprite* Marked(const std::vector<std::pair<int32_t, int32_t>>& solid, int32_t masks = 1,
                           int32_t frames = 1)
    {
        CSprite* s = Fixture_NewSprite(32, 32, frames, 16, 16);
        s->m_Precise = 1;
        Fixture_SetMasks(s, masks,
                         [&](int32_t, int32_t x, int32_t y)
                         {
                             for (auto [sx, sy] : solid)
                                 if (sx == x && sy == y) return true;
                             return false;
                         });
        return s;
    }

    static SpritePlacement At(int32_t x, int32_t y, float xs = 1, float ys = 1, float angle = 0, int32_t frame = 0)
    {
        return {frame, {-1000, -1000, 1000, 1000}, x, y, xs, ys, angle};
    }

    // A sprite with an own frame made from pixels (alpha in the top byte).
    static CSprite* FromPixels(int32_t w, int32_t h, const std::vector<uint32_t>& argb, int32_t frames = 1)
    {
        const int32_t index = Sprite_AddEmpty();
        CSprite* s = Sprite_Data(index);
        std::vector<uint32_t> strip;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t f = 0; f < frames; ++f)
                strip.insert(strip.end(), argb.begin() + y * w, argb.begin() + (y + 1) * w);
        s->LoadFromImage(strip.data(), w * frames, h, frames, true, true, false, 0, 0, 1);
        return s;
    }

    // A solid bar of 100 × 8 about its middle, and the 4 × 4 outline of a square from its corner.
    static CSprite* Bar()
    {
        CSprite* bar = Fixture_NewSprite(100, 8, 1, 50, 4);
        Fixture_SetMasks(bar, 1, [](int32_t, int32_t, int32_t) { return true; });
        return bar;
    }
    static CSprite* Ring()
    {
        CSprite* ring = Fixture_NewSprite(4, 4, 1, 0, 0);
        Fixture_SetMasks(ring, 1, [](int32_t, int32_t x, int32_t y) { return x == 0 || y == 0 || x == 3 || y == 3; });
        return ring;
    }
};
} // namespace

TEST_F(MaskTest, PointsMapThroughOriginAndScale)
{
    CSprite* s = Marked({{16, 16}, {15, 16}});
    struct Case
    {
        const char* name;
        float xscale;
        int32_t px;
        bool hit;
    } cases[] = {
        {"the origin itself", 1, 100, true},
        {"one right of the origin", 1, 101, false},
        {"origin mirrored: floor(0 / -1 + 16) = 16", -1, 100, true},
        {"one right mirrored: floor(-1 + 16) = 15", -1, 101, true},
        {"two right mirrored: 14 is empty", -1, 102, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s->CollidePoint(At(100, 50, c.xscale), c.px, 50), c.hit) << c.name;
}

TEST_F(MaskTest, OneMaskServesEveryFrameAndNoMaskMeansTheBoxDecides)
{
    CSprite* s = Marked({{16, 16}}, 1, 6);
    for (int32_t frame = -1; frame < 7; ++frame)
        EXPECT_TRUE(s->CollidePoint(At(0, 0, 1, 1, 0, frame), 0, 0)) << "frame " << frame;
    CSprite* bare = Fixture_NewSprite(8, 8, 1);
    EXPECT_TRUE(bare->CollidePoint(At(0, 0), 500, 500));
    CSprite* empty = Marked({{16, 16}}, 1, 0);
    EXPECT_FALSE(empty->CollidePoint(At(0, 0), 0, 0));
}

TEST_F(MaskTest, ScaleZeroFindsNothingInsteadOfAStrayPixel)
{
    CSprite* s = Marked({{16, 16}, {0, 0}});
    for (float scale : {0.0f, -0.0f})
    {
        EXPECT_FALSE(s->CollidePoint(At(10, 10, scale, 1), 11, 10));
        EXPECT_FALSE(s->CollideRectangle(At(10, 10, scale, 1, 30), {0, 0, 40, 40}));
        EXPECT_FALSE(s->CollideSprite(At(10, 10, scale, 1), s, At(10, 10)));
    }
}

TEST_F(MaskTest, RotationTurnsTheMaskAboutTheOrigin)
{
    // A bar to the right of the origin: (17..24, 16). Turned 90° counter-clockwise it points up.
    std::vector<std::pair<int32_t, int32_t>> bar;
    for (int32_t x = 17; x < 25; ++x)
        bar.push_back({x, 16});
    CSprite* s = Marked(bar);
    EXPECT_TRUE(s->CollidePoint(At(100, 100), 105, 100));
    EXPECT_FALSE(s->CollidePoint(At(100, 100), 100, 95));
    EXPECT_TRUE(s->CollidePoint(At(100, 100, 1, 1, 90), 100, 95));
    EXPECT_FALSE(s->CollidePoint(At(100, 100, 1, 1, 90), 105, 100));
    EXPECT_TRUE(s->CollideLine(At(100, 100, 1, 1, 90), 90, 95, 110, 96));
    EXPECT_TRUE(s->CollideEllipse(At(100, 100, 1, 1, 90), {97, 90, 103, 96}));
    EXPECT_FALSE(s->CollideRectangle(At(100, 100, 1, 1, 90), {101, 90, 110, 110}));
}

TEST_F(MaskTest, SpriteAgainstSpriteTruncatesWhereTheOtherTestsFloor)
{
    // At scale 2 pixel (-1, 0) maps to -0.5: truncation gives column 0 (solid), floor gives -1 (outside).
    CSprite* a = Marked({{0, 16}});
    a->m_XOrigin = 0;
    CSprite* b = Fixture_NewSprite(4, 4, 1);
    Fixture_SetMasks(b, 1, [](int32_t, int32_t, int32_t) { return true; });
    SpritePlacement pa = At(100, 100, 2, 2);
    pa.box = {99, 100, 99, 101};
    SpritePlacement pb = At(96, 98, 1, 1);
    pb.box = {96, 98, 99, 101};
    EXPECT_TRUE(a->CollideSprite(pa, b, pb));
    EXPECT_FALSE(a->CollidePoint(pa, 99, 100));
    EXPECT_FALSE(a->CollideRectangle(pa, {99, 100, 99, 101}));
}

TEST_F(MaskTest, BuiltMasksFollowKindModeAndTolerance)
{
    // Ellipse on a 10 × 10 sprite, mode 0: centre 4, radius 4.5 — columns 0..8 of row 4 are inside.
    CSprite* e = FromPixels(10, 10, std::vector<uint32_t>(100, 0xFF000000u));
    e->SetCollisionMask(true, 0, {0, 0, 0, 0}, 2, 0);
    ASSERT_TRUE(e->m_MasksPresent);
    for (int32_t x = 0; x < 10; ++x)
        EXPECT_EQ(e->m_pMasks[0].bytes[4 * 10 + x], x <= 8 ? 1 : 0) << "column " << x;
    EXPECT_EQ(e->m_pMasks[0].bytes[0], 0) << "corner outside the ellipse";

    std::vector<uint32_t> faint(16, 0);
    faint[5] = 0x01FFFFFFu;
    faint[6] = 0xC8FFFFFFu;
    CSprite* t = FromPixels(4, 4, faint);
    t->SetCollisionMask(true, 1, {0, 0, 0, 0}, 0, 200);
    EXPECT_EQ(t->m_pMasks[0].bytes[5], 1) << "alpha 1 passes tolerance 200 (compared as the top byte)";
    EXPECT_EQ(t->m_pMasks[0].bytes[0], 0);

    struct Case
    {
        const char* name;
        int32_t kind;
        CollisionRect rect;
        int32_t x, y;
        uint8_t solid;
    } cases[] = {
        {"rectangle inside the manual box", 1, {2, 2, 5, 5}, 3, 3, 1},
        {"rectangle outside the manual box", 1, {2, 2, 5, 5}, 6, 6, 0},
        {"manual box clamped into the image", 1, {-5, -5, 50, 50}, 9, 9, 1},
        {"diamond centre", 3, {0, 0, 9, 9}, 4, 4, 1},
        {"diamond corner", 3, {0, 0, 9, 9}, 0, 0, 0},
        {"unknown kind is empty", 7, {0, 0, 9, 9}, 4, 4, 0},
    };
    CSprite* shapes = FromPixels(10, 10, std::vector<uint32_t>(100, 0xFF000000u));
    for (const Case& c : cases)
    {
        shapes->SetCollisionMask(true, 2, c.rect, c.kind, 0);
        EXPECT_EQ(shapes->m_pMasks[0].bytes[c.y * 10 + c.x], c.solid) << c.name;
    }
    EXPECT_EQ(shapes->m_BBoxMode, 0) << "the stored mode is not changed";
}

TEST_F(MaskTest, MasksFromAlphaAndTheContainerCase)
{
    std::vector<uint32_t> px(4, 0);
    px[3] = 0xFF00FF00u;
    CSprite* s = FromPixels(2, 2, px, 3);
    EXPECT_EQ(s->m_MaskCount, 3);
    EXPECT_EQ(s->m_pMasks[2].bytes[3], 1);
    EXPECT_EQ(s->m_pMasks[2].bytes[0], 0);
    s->SetPrecise(false);
    EXPECT_FALSE(s->m_MasksPresent) << "turning precise off frees the masks";

    // A sprite drawn from the container's entries has no pixels to build from.
    CSprite* c = Fixture_NewSprite(4, 4, 1);
    static TexturePageEntry entry{};
    c->m_ppFrames = static_cast<TexturePageEntry**>(MemoryManager::Alloc(sizeof(void*), __FILE__, __LINE__, true));
    c->m_ppFrames[0] = &entry;
    Fixture_SetMasks(c, 1, [](int32_t, int32_t, int32_t) { return true; });
    c->SetCollisionMask(true, 0, {0, 0, 0, 0}, 1, 0);
    EXPECT_FALSE(c->m_MasksPresent);
    EXPECT_EQ(c->m_MaskCount, 0);
}

TEST_F(MaskTest, RotatedPreciseInstancesMeetOnlyWhereTheirMasksDo)
{
    // Two thin bars 21 pixels long; crossed at 90° they meet at their centres, side by side they do not.
    int32_t index = -1;
    CSprite* bar = Fixture_NewSprite(21, 21, 1, 10, 10, &index);
    bar->m_Precise = 1;
    Fixture_SetMasks(bar, 1, [](int32_t, int32_t, int32_t y) { return y == 10; });
    auto make = [&](float x, float y, float angle, int32_t id)
    {
        auto instance = std::make_unique<CInstance>(x, y, id, 5000, false);
        instance->SetSpriteIndex(index);
        instance->m_ImageAngle = angle;
        instance->m_BBoxDirty = 1;
        return instance;
    };
    auto a = make(50, 50, 0, 100001);
    auto crossed = make(50, 50, 90, 100002);
    auto parallel = make(50, 53, 0, 100003);
    auto turned = make(50, 53, 45, 100004);
    EXPECT_TRUE(a->CollidesWithInstance(crossed.get(), true));
    EXPECT_FALSE(a->CollidesWithInstance(parallel.get(), true)) << "boxes overlap, masks do not";
    EXPECT_TRUE(a->CollidesWithInstance(parallel.get(), false)) << "without precise checking the boxes decide";
    EXPECT_TRUE(a->CollidesWithInstance(turned.get(), true)) << "turned 45° the bar crosses row 50";
}

TEST_F(MaskTest, BoxesReachingTheEdgeOfTheIntegerRangeEndTheirWalk)
{
    CSprite* a = Marked({});
    CSprite* b = Marked({});
    constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1;
    for (const CollisionRect box : {CollisionRect{kMax - 2, kMax - 2, kMax, kMax}, CollisionRect{kMin, kMin, kMin + 2, kMin + 2}})
    {
        const SpritePlacement p{0, box, box.left, box.top, 1, 1, 0};
        const SpritePlacement turned{0, box, box.left, box.top, 2, 2, 30};
        EXPECT_FALSE(a->CollideRectangle(p, box));
        EXPECT_FALSE(a->CollideRectangle(turned, box));
        EXPECT_FALSE(a->CollideEllipse(p, box));
        EXPECT_FALSE(a->CollideLine(turned, box.left, box.top, box.right, box.bottom - 1));
        EXPECT_FALSE(a->CollideLine(turned, box.left, box.top, box.right - 1, box.bottom));
        EXPECT_FALSE(a->CollideLine(turned, box.left, box.top, box.right, box.top));
        EXPECT_FALSE(a->CollideSprite(p, b, p));
        EXPECT_FALSE(a->CollideSprite(turned, b, turned));
    }
    const CollisionRect all{kMin, kMin, kMax, kMax};
    const SpritePlacement far{0, all, kMin, kMin, 1, 1, 0};
    EXPECT_FALSE(a->CollidePoint(far, kMax, kMax));
    EXPECT_FALSE(a->CollideLine({0, {-4, -4, 4, 4}, 0, 0, 1, 1, 30}, kMin, kMin + 1, kMax, kMax));
    EXPECT_FALSE(a->CollideLine({0, {-4, -4, 4, 4}, 0, 0, 1, 1, 30}, kMin + 1, kMin, kMax, kMax));
}

// Placed with boxes over the whole integer range, a block of the walk has more pixels than 64 bits count.
TEST_F(MaskTest, TurnedSpritesOverTheWholeIntegerRangeEndTheirWalk)
{
    constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1;
    const CollisionRect all{kMin, kMin, kMax, kMax};
    // Scaled past any room along x, each maps the room onto a band of its column at the origin.
    CSprite* bar = Bar();
    CSprite* ring = Ring();
    const SpritePlacement along{0, all, 0, 0, 1e30f, 1, 30};
    struct Case
    {
        SpritePlacement ring;
        bool meets;
    } cases[] = {
        {{0, all, 0, 0, 1e30f, 1, 120}, true},
        {{0, all, kMin + 2, kMin + 2, 1e30f, 1, 142.348877f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ring.x << ", " << c.ring.y << " turned " << c.ring.angle);
        EXPECT_EQ(bar->CollideSprite(along, ring, c.ring), c.meets);
        EXPECT_EQ(ring->CollideSprite(c.ring, bar, along), c.meets);
    }
}

// Scaled past any room along x and turned alike, two sprites map the room onto two long bands: side by side they
// meet nowhere, and the pair test says so at once rather than walking the bands' length.
TEST_F(MaskTest, SpritesScaledFarUpAndTurnedAlikeSideBySideMissAtOnce)
{
    constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1;
    const CollisionRect all{kMin, kMin, kMax, kMax};
    CSprite* bar = Bar();
    CSprite* ring = Ring();
    struct Case
    {
        float angle;
        int32_t x, y;
        bool meets;
    } cases[] = {
        // Turned a quarter the bar's band covers columns -4 to 3, the ring's columns x to x + 3.
        {90, 50, 0, false}, {90, 2, 0, true}, {90, -20, 1000, false},
        // Unturned the bar's band covers rows -4 to 3, the ring's rows y to y + 3.
        {0, 0, 50, false}, {0, 0, -6, true}, {0, 7000, -30, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "turned " << c.angle << ", the ring at " << c.x << ", " << c.y);
        const SpritePlacement along{0, all, 0, 0, 1e30f, 1, c.angle};
        const SpritePlacement beside{0, all, c.x, c.y, 1e30f, 1, c.angle};
        EXPECT_EQ(bar->CollideSprite(along, ring, beside), c.meets);
        EXPECT_EQ(ring->CollideSprite(beside, bar, along), c.meets);
    }
}

TEST_F(MaskTest, ManualBoxesAsWideAsTheIntegerRangeGiveBoxesAndShapesThatCoverTheImage)
{
    constexpr int32_t kMax = 2147483647, kMin = -2147483647 - 1;
    // The instance's box of a manual box spanning the whole range covers the instance, turned or not.
    int32_t index = -1;
    CSprite* s = Fixture_NewSprite(8, 8, 1, 4, 4, &index);
    s->m_BBoxMode = 2;
    s->m_BBoxLeft = s->m_BBoxTop = kMin;
    s->m_BBoxRight = s->m_BBoxBottom = kMax;
    for (float angle : {0.0f, 30.0f})
    {
        auto instance = std::make_unique<CInstance>(10.0f, 10.0f, 100001, 5000, false);
        instance->SetSpriteIndex(index);
        instance->m_ImageAngle = angle;
        instance->m_BBoxDirty = 1;
        EXPECT_TRUE(instance->CollidesWithPoint(10, 10, false)) << "angle " << angle;
        EXPECT_TRUE(instance->CollidesWithPoint(-5000, 7000, false)) << "angle " << angle;
        EXPECT_LT(instance->m_BBoxLeft, instance->m_BBoxRight);
    }

    // An ellipse over a stored box far wider than the image fills the rows of its middle.
    CSprite* wide = FromPixels(4, 4, std::vector<uint32_t>(16, 0xFF000000u));
    wide->m_BBoxMode = 2;
    wide->m_BBoxLeft = kMin;
    wide->m_BBoxRight = kMax;
    wide->m_BBoxTop = 0;
    wide->m_BBoxBottom = 3;
    wide->SetCollisionMask(true, 5, {0, 0, 0, 0}, 2, 0);
    ASSERT_TRUE(wide->m_MasksPresent);
    for (int32_t x = 0; x < 4; ++x)
    {
        EXPECT_EQ(wide->m_pMasks[0].bytes[1 * 4 + x], 1) << "column " << x << " of the middle row";
        EXPECT_EQ(wide->m_pMasks[0].bytes[3 * 4 + x], 0) << "column " << x << " of the bottom row";
    }
    wide->m_BBoxLeft = wide->m_BBoxRight = kMax;
    wide->m_BBoxTop = kMin;
    wide->m_BBoxBottom = kMax;
    for (int32_t kind : {2, 3})
    {
        wide->SetCollisionMask(true, 5, {0, 0, 0, 0}, kind, 0);
        EXPECT_EQ(std::count(wide->m_pMasks[0].bytes, wide->m_pMasks[0].bytes + 16, 1), 0)
            << "kind " << kind << ": a box beyond the image's right marks nothing";
    }
}

// An ellipse two pixels across has a half width of 0 in whole pixels: both of its columns lie on its axis, as
// the single column of an ellipse one pixel across does, which is tested as its rectangle.
TEST_F(MaskTest, AnEllipseTwoPixelsAcrossMeetsWhatItCovers)
{
    int32_t index = -1;
    CSprite* s = Fixture_NewSprite(10, 10, 1, 0, 0, &index);
    s->m_Precise = 1;
    Fixture_SetMasks(s, 1, [](int32_t, int32_t, int32_t) { return true; });
    auto instance = std::make_unique<CInstance>(0.0f, 0.0f, 100001, 5000, false);
    instance->SetSpriteIndex(index);
    struct Case
    {
        float x1, y1, x2, y2;
    } cases[] = {
        {4, 4, 4, 4}, {4, 4, 5, 5}, {4, 0, 5, 9}, {0, 4, 9, 5}, {4, 4, 6, 6}, {5, 5, 4, 4}, {-1, 4, 0, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
        EXPECT_TRUE(instance->CollidesWithEllipse(c.x1, c.y1, c.x2, c.y2, false));
        EXPECT_TRUE(instance->CollidesWithEllipse(c.x1, c.y1, c.x2, c.y2, true));
    }
    EXPECT_FALSE(instance->CollidesWithEllipse(10, 4, 11, 5, true)) << "beside the sprite";
}

// A manual box may reach far beyond the image. The walks keep to the pixels that can map into the image, so a
// box as wide as the range an instance box is held in still finds the image's edge pixels and ends at once.
TEST_F(MaskTest, AManualBoxFarBeyondTheImageWalksOnlyThePixelsOfTheImage)
{
    constexpr int32_t kFar = 1 << 30;
    const CollisionRect huge{-kFar, -kFar, kFar, kFar};
    // 4 × 4, origin (1, 1): solid in its top-left and bottom-right corners only.
    CSprite* s = Fixture_NewSprite(4, 4, 1, 1, 1);
    s->m_Precise = 1;
    Fixture_SetMasks(s, 1, [](int32_t, int32_t x, int32_t y) { return (x == 0 && y == 0) || (x == 3 && y == 3); });
    CSprite* empty = Fixture_NewSprite(4, 4, 1, 1, 1);
    empty->m_Precise = 1;
    Fixture_SetMasks(empty, 1, [](int32_t, int32_t, int32_t) { return false; });
    struct Case
    {
        float xscale, yscale, angle;
    } cases[] = {{1, 1, 0}, {-1, 1, 0}, {2.5f, 0.75f, 0}, {1, 1, 30}, {-2, 3, 200}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.xscale << " × " << c.yscale << ", angle " << c.angle);
        const SpritePlacement p{0, huge, 100, -50, c.xscale, c.yscale, c.angle};
        EXPECT_TRUE(s->CollideRectangle(p, huge));
        EXPECT_TRUE(s->CollideEllipse(p, huge));
        EXPECT_TRUE(s->CollideSprite(p, s, p));
        EXPECT_FALSE(empty->CollideRectangle(p, huge));
        EXPECT_FALSE(empty->CollideEllipse(p, huge));
        EXPECT_FALSE(empty->CollideSprite(p, s, p));
        EXPECT_FALSE(s->CollideSprite(p, empty, p));
        EXPECT_FALSE(empty->CollideLine(p, -kFar, -kFar + 7, kFar, kFar - 3));
        EXPECT_FALSE(empty->CollideLine(p, -kFar + 7, -kFar, kFar - 3, kFar));
    }
    // The line through the corner pixels of the unturned image at (100, -50) meets them, steep or level.
    const SpritePlacement plain{0, huge, 100, -50, 1, 1, 0};
    EXPECT_TRUE(s->CollideLine(plain, -kFar, -51, kFar, -51)) << "level, through the top-left pixel";
    EXPECT_TRUE(s->CollideLine(plain, 102, -kFar, 102, kFar)) << "upright, through the bottom-right pixel";
    EXPECT_TRUE(s->CollideLine(plain, 99 - 1000, -51 - 1000, 99 + 1000, -51 + 1000)) << "diagonal";

    // Near the image the walks find every pixel that the point test finds, scaled, mirrored and turned.
    struct Turn
    {
        float xscale, yscale, angle;
    } turns[] = {{1, 1, 0}, {2, 0.5f, 0.5f}, {-1, 1, 45}, {3, -2, 90}, {-0.75f, 1.5f, 333}, {4, 4, 180}};
    for (const Turn& t : turns)
    {
        const SpritePlacement p{0, huge, 7, 3, t.xscale, t.yscale, t.angle};
        for (int32_t py = -20; py <= 26; ++py)
            for (int32_t px = -20; px <= 34; ++px)
            {
                auto point = [&](int32_t dx, int32_t dy) { return s->CollidePoint(p, px + dx, py + dy); };
                SCOPED_TRACE(testing::Message() << "scale " << t.xscale << " × " << t.yscale << ", angle " << t.angle
                                                << ", pixel " << px << ", " << py);
                EXPECT_EQ(s->CollideRectangle(p, {px, py, px, py}), point(0, 0));
                EXPECT_EQ(s->CollideEllipse(p, {px - 1, py - 1, px + 1, py + 1}),
                          point(0, 0) || point(-1, 0) || point(1, 0) || point(0, -1) || point(0, 1));
                EXPECT_EQ(s->CollideLine(p, px - 1, py - 1, px + 1, py + 1),
                          point(-1, -1) || point(0, 0) || point(1, 1));
            }
    }
}

// Unturned, a sprite maps room columns to image columns and rows to rows apart, so the walks go by runs of
// pixels that map to one image pixel: the answers are those of the walk pixel by pixel, and a sprite scaled up
// a million times is tested at once.
TEST_F(MaskTest, UnturnedScaledSpritesAreWalkedByTheRunsOfTheirPixels)
{
    // 5 × 4, origin (2, 1): an L of pixels (0, 0) to (0, 3) and (1, 3) to (4, 3).
    auto shape = [](int32_t x, int32_t y) { return x == 0 || y == 3; };
    CSprite* s = Fixture_NewSprite(5, 4, 1, 2, 1);
    s->m_Precise = 1;
    Fixture_SetMasks(s, 1, [&](int32_t, int32_t x, int32_t y) { return shape(x, y); });
    CSprite* dot = Fixture_NewSprite(1, 1, 1);
    dot->m_Precise = 1;
    Fixture_SetMasks(dot, 1, [](int32_t, int32_t, int32_t) { return true; });
    const CollisionRect all{-1000, -1000, 1000, 1000};
    // The pair test truncates the mapped place toward zero; the single-sprite tests round it down.
    auto Truncated = [&](const SpritePlacement& at, int32_t px, int32_t py)
    {
        const double u = std::trunc((px - at.x) / double(at.xscale) + 2);
        const double v = std::trunc((py - at.y) / double(at.yscale) + 1);
        return u >= 0 && v >= 0 && u < 5 && v < 4 && shape(int32_t(u), int32_t(v));
    };
    struct Scale
    {
        float x, y;
    } scales[] = {{2, 3}, {-2, 0.5f}, {0.5f, -4}, {2.5f, 1}, {-0.75f, -1.5f}, {1, 2}, {6, 5}, {-7, 3}};
    for (const Scale& k : scales)
    {
        const SpritePlacement p{0, all, 3, -2, k.x, k.y, 0};
        auto truncated = [&](int32_t px, int32_t py) { return Truncated(p, px, py); };
        // Rectangles and ellipses many times the image's size, whose walks go by runs.
        for (int32_t top = -40; top <= 30; top += 7)
            for (int32_t left = -50; left <= 45; left += 9)
            {
                const CollisionRect box{left, top, left + 23, top + 17};
                // The ellipse's centre and half sizes in whole pixels, halved toward zero.
                const float ex = float((2 * left + 23) / 2), ey = float((2 * top + 17) / 2);
                bool inRectangle = false, inEllipse = false;
                for (int32_t py = box.top; py <= box.bottom; ++py)
                    for (int32_t px = box.left; px <= box.right; ++px)
                    {
                        const float dx = (float(px) - ex) / 11.0f, dy = (float(py) - ey) / 8.0f;
                        const bool solid = s->CollidePoint(p, px, py);
                        inRectangle = inRectangle || solid;
                        inEllipse = inEllipse || (solid && dx * dx + dy * dy <= 1.0f);
                    }
                SCOPED_TRACE(testing::Message()
                             << "scale " << k.x << " × " << k.y << ", box at " << left << ", " << top);
                EXPECT_EQ(s->CollideRectangle(p, box), inRectangle);
                EXPECT_EQ(s->CollideEllipse(p, box), inEllipse);
            }
        for (int32_t py = -16; py <= 14; ++py)
            for (int32_t px = -12; px <= 18; ++px)
            {
                SCOPED_TRACE(testing::Message() << "scale " << k.x << " × " << k.y << ", pixel " << px << ", " << py);
                auto point = [&](int32_t dx, int32_t dy) { return s->CollidePoint(p, px + dx, py + dy); };
                EXPECT_EQ(s->CollideRectangle(p, {px, py, px, py}), point(0, 0));
                EXPECT_EQ(s->CollideRectangle(p, {px, py, px + 1, py + 1}),
                          point(0, 0) || point(1, 0) || point(0, 1) || point(1, 1));
                EXPECT_EQ(s->CollideEllipse(p, {px - 1, py - 1, px + 1, py + 1}),
                          point(0, 0) || point(-1, 0) || point(1, 0) || point(0, -1) || point(0, 1));
                const SpritePlacement at{0, {px, py, px, py}, px, py, 1, 1, 0};
                EXPECT_EQ(s->CollideSprite(p, dot, at), truncated(px, py));
                EXPECT_EQ(dot->CollideSprite(at, s, p), truncated(px, py));
            }
        // Segments steep and shallow, each way: the single-sprite walk's heights, rounded down in the image.
        auto floored = [&](double px, double py)
        {
            const double u = std::floor((px - p.x) / double(p.xscale) + 2);
            const double v = std::floor((py - p.y) / double(p.yscale) + 1);
            return u >= 0 && v >= 0 && u < 5 && v < 4 && shape(int32_t(u), int32_t(v));
        };
        for (int32_t from = -21; from <= 30; from += 3)
        {
            const int32_t x1 = from, y1 = -30, x2 = 25 - from / 2, y2 = 28;
            bool steep = false, shallow = false;
            for (int32_t py = y1; py <= y2; ++py)
                steep = steep || floored(x1 + double(py - y1) * (x2 - x1) / (y2 - y1), py);
            const float slope = float(x2 - x1) / float(y2 - y1);
            for (int32_t px = y1; px <= y2; ++px)
                shallow = shallow || floored(px, double(float(px - y1) * slope + float(x1)));
            EXPECT_EQ(s->CollideLine(p, x1, y1, x2, y2), steep) << "steep from " << x1 << ", " << y1;
            EXPECT_EQ(s->CollideLine(p, x2, y2, x1, y1), steep) << "steep to " << x1 << ", " << y1;
            EXPECT_EQ(s->CollideLine(p, y1, x1, y2, x2), shallow) << "shallow from " << y1 << ", " << x1;
        }
        // Against another L, placed and scaled otherwise, over runs where either one's column changes.
        const SpritePlacement others[] = {{0, all, 5, 1, 1, 1, 0},
                                          {0, all, -4, 3, -2, 2, 0},
                                          {0, all, 0, 0, 0.5f, 3, 0},
                                          {0, all, 7, -6, 2.5f, -1, 0},
                                          {0, all, 1, -1, 4, 0.25f, 0}};
        for (const SpritePlacement& q : others)
        {
            bool meet = false;
            for (int32_t py = -40; py <= 40 && !meet; ++py)
                for (int32_t px = -40; px <= 40 && !meet; ++px)
                    meet = Truncated(p, px, py) && Truncated(q, px, py);
            EXPECT_EQ(s->CollideSprite(p, s, q), meet) << "scale " << k.x << " × " << k.y << " against " << q.x
                                                        << ", " << q.y << " scale " << q.xscale << " × " << q.yscale;
        }
    }

    // Scaled a million times about its origin the L spans the range boxes are held in; its empty middle is
    // met nowhere, its arms everywhere they reach.
    constexpr int32_t kFar = 1 << 30;
    const SpritePlacement huge{0, {-kFar, -kFar, kFar, kFar}, 0, 0, 1e6f, 1e6f, 0};
    EXPECT_FALSE(s->CollideRectangle(huge, {-900000, -900000, 1900000, 1900000}));
    EXPECT_TRUE(s->CollideRectangle(huge, {-900000, -900000, 1900000, 2100000}));
    EXPECT_FALSE(s->CollideEllipse(huge, {-900000, -900000, 1900000, 1900000}));
    EXPECT_TRUE(s->CollideEllipse(huge, {-2000000, -1000000, -1000000, 3000000}));
    const SpritePlacement far{0, {-kFar, -kFar, kFar, kFar}, 0, 0, -1e6f, 1e6f, 0};
    EXPECT_TRUE(s->CollideSprite(huge, s, far)) << "the mirrored L's foot crosses the L's";
    EXPECT_FALSE(s->CollideLine(huge, -900000, -900000, 1900000, 1800000)) << "across the empty middle";
    EXPECT_TRUE(s->CollideLine(huge, -900000, -900000, 1900000, 2100000)) << "into the foot";
    EXPECT_TRUE(s->CollideLine(huge, -1500000, -kFar + 1, -1400000, kFar - 1)) << "down the arm";
    const SpritePlacement middle{0, {-900000, -900000, 1900000, 1900000}, -900000, -900000, 2.8e6f, 2.8e6f, 0};
    CSprite* block = Fixture_NewSprite(1, 1, 1);
    EXPECT_FALSE(s->CollideSprite(huge, block, middle)) << "a block over the L's empty middle";
}

// Turned, a sprite scaled far up covers more room pixels than a walk can visit one by one: the precise tests go
// by blocks of the room that map onto no solid pixel, or onto solid pixels alone, and answer at once.
TEST_F(MaskTest, TurnedSpritesScaledFarUpMeetOrMissAtOnce)
{
    // The L of 5 × 4, origin (2, 1), turned a quarter about its origin and scaled a million times: its column 0
    // lies a million to two million pixels below the origin, its empty middle above that.
    CSprite* s = Fixture_NewSprite(5, 4, 1, 2, 1);
    s->m_Precise = 1;
    Fixture_SetMasks(s, 1, [](int32_t, int32_t x, int32_t y) { return x == 0 || y == 3; });
    constexpr int32_t kFar = 1 << 30;
    const CollisionRect all{-kFar, -kFar, kFar, kFar};
    const SpritePlacement turned{0, all, 0, 0, 1e6f, 1e6f, 90};
    const CollisionRect middle{-900000, -2900000, 1900000, 900000};
    const CollisionRect arm{-900000, 1100000, 1900000, 1900000};
    EXPECT_FALSE(s->CollideRectangle(turned, middle));
    EXPECT_TRUE(s->CollideRectangle(turned, {-900000, -2900000, 1900000, 1100000}));
    EXPECT_FALSE(s->CollideEllipse(turned, middle));
    EXPECT_TRUE(s->CollideEllipse(turned, arm));
    EXPECT_FALSE(s->CollideLine(turned, -900000, -2900000, 1900000, 900000)) << "across the empty middle";
    EXPECT_TRUE(s->CollideLine(turned, -900000, -2900000, 1900000, 1100000)) << "into the arm";
    EXPECT_TRUE(s->CollideSprite(turned, s, turned));
    CSprite* block = Fixture_NewSprite(1, 1, 1);
    const SpritePlacement overMiddle{0, middle, middle.left, middle.top, 2.8e6f, 3.8e6f, 0};
    const SpritePlacement overArm{0, arm, arm.left, arm.top, 2.8e6f, 0.8e6f, 0};
    EXPECT_FALSE(s->CollideSprite(turned, block, overMiddle)) << "a block over the L's empty middle";
    EXPECT_TRUE(s->CollideSprite(turned, block, overArm)) << "a block over its arm";

    // A scale past the float range maps every place onto the origin's column and row: for the L that is (2, 1),
    // which is empty, so two such instances over the whole range meet nowhere; a y scale of 1 leaves a strip of
    // the foot's row.
    int32_t index = -1;
    CSprite* l = Fixture_NewSprite(5, 4, 1, 2, 1, &index);
    l->m_Precise = 1;
    Fixture_SetMasks(l, 1, [](int32_t, int32_t x, int32_t y) { return x == 0 || y == 3; });
    auto make = [&](double yscale, int32_t id)
    {
        auto instance = std::make_unique<CInstance>(10.0f, 10.0f, id, 5000, false);
        instance->SetSpriteIndex(index);
        instance->SetImageXScale(float(1e300));
        instance->SetImageYScale(float(yscale));
        instance->m_ImageAngle = 30;
        instance->m_BBoxDirty = 1;
        return instance;
    };
    auto a = make(1e300, 100001), b = make(1e300, 100002);
    EXPECT_FALSE(a->CollidesWithInstance(b.get(), true));
    EXPECT_TRUE(a->CollidesWithInstance(b.get(), false)) << "their boxes cover the range";
    EXPECT_FALSE(a->CollidesWithRectangle(-1e8f, -1e8f, 1e8f, 1e8f, true));
    auto strip = make(1, 100003), other = make(1, 100004);
    EXPECT_TRUE(strip->CollidesWithInstance(other.get(), true));
    EXPECT_TRUE(strip->CollidesWithRectangle(-1e8f, -1e8f, 1e8f, 1e8f, true));
    EXPECT_TRUE(strip->CollidesWithLine(-100000, -100000, 100000, 100000, true));
    EXPECT_FALSE(a->CollidesWithLine(-100000, -100000, 100000, 100000, true));
}

TEST_F(MaskTest, QuarterTurnedSpritesScaledFarUpAlongOneAxisMeetOrMissAtOnce)
{
    // The diagonal of 5 × 5, origin (2, 2), turned a quarter and scaled up past any room along its own x only:
    // every place maps onto the image's column 2, and only the columns within a few pixels of x = 100 map onto
    // its rows, where the row at y = 100 is the solid (2, 2). Far above and below the band leans by the cosine of
    // the single-precision quarter turn (under 50 pixels at the ends of the range).
    CSprite* s = Fixture_NewSprite(5, 5, 1, 2, 2);
    s->m_Precise = 1;
    Fixture_SetMasks(s, 1, [](int32_t, int32_t x, int32_t y) { return x == y; });
    constexpr int32_t kFar = 1 << 30;
    const SpritePlacement turned{0, {-kFar, -kFar, kFar, kFar}, 100, 100, 1e30f, 1, 90};
    EXPECT_FALSE(s->CollideRectangle(turned, {200, -kFar, kFar, kFar})) << "right of the band";
    EXPECT_FALSE(s->CollideRectangle(turned, {-kFar, -kFar, 0, kFar})) << "left of it";
    EXPECT_FALSE(s->CollideLine(turned, -50, -kFar, -50, kFar)) << "a column beside it";
    EXPECT_TRUE(s->CollideLine(turned, 100, -kFar, 100, kFar)) << "the column through the solid pixel";
    CSprite* block = Fixture_NewSprite(1, 1, 1);
    const CollisionRect right{200, -kFar, kFar, kFar};
    EXPECT_FALSE(s->CollideSprite(turned, block, {0, right, right.left, right.top, 1e9f, 2.2e9f, 0}));
    const CollisionRect across{0, 90, 1000, 110};
    EXPECT_TRUE(s->CollideSprite(turned, block, {0, across, across.left, across.top, 1001, 21, 0}));
}

// Far from the origin a room place's offset from the instance is rounded to single precision in steps of up to
// hundreds of pixels, and no block along a long band of a sprite scaled far up and turned by another angle can be
// shown to map onto none, or onto all, of its solid pixels. The walk goes near the instance first, where the
// mapping is exact, and ends after a bounded number of blocks.
TEST_F(MaskTest, TurnedSpritesScaledFarUpAlongOneAxisEndTheirWalkAndMeetWhatLiesNearThem)
{
    // The outline of 4 × 4 about its middle: (0, -2) maps onto its row 0 turned 45 degrees either way or 30,
    // (0, 2) turned 180.
    int32_t index = -1;
    CSprite* ring = Fixture_NewSprite(4, 4, 1, 2, 2, &index);
    ring->m_Precise = 1;
    Fixture_SetMasks(ring, 1, [](int32_t, int32_t x, int32_t y) { return x == 0 || y == 0 || x == 3 || y == 3; });
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float xscale, angle;
    };
    for (const Case& k : {Case{1e30f, -45}, Case{1e30f, 45}, Case{3e38f, 180}, Case{inf, 180}, Case{1e30f, 30}})
    {
        SCOPED_TRACE(testing::Message() << "xscale " << k.xscale << ", angle " << k.angle);
        auto make = [&](int32_t id)
        {
            auto instance = std::make_unique<CInstance>(0.0f, 0.0f, id, 5000, false);
            instance->SetSpriteIndex(index);
            instance->SetImageXScale(k.xscale);
            instance->m_ImageAngle = k.angle;
            instance->m_BBoxDirty = 1;
            return instance;
        };
        auto a = make(100001), b = make(100002);
        EXPECT_TRUE(a->CollidesWithRectangle(-1e8f, -1e8f, 0, 55, true)) << "it holds a solid place beside the origin";
        EXPECT_TRUE(a->CollidesWithEllipse(-1e8f, -1e8f, 1e8f, 1e8f, true));
        EXPECT_TRUE(a->CollidesWithInstance(b.get(), true));
        EXPECT_TRUE(a->CollidesWithRectangle(-2e9f, -2e9f, 2e9f, 2e9f, true));
        // Far from the instance the walk runs out of blocks: it ends, and answers the same each time.
        const bool far = a->CollidesWithRectangle(-2e9f, -2e9f, -1e9f, -1e9f, true);
        EXPECT_EQ(far, a->CollidesWithRectangle(-2e9f, -2e9f, -1e9f, -1e9f, true));
        const bool line = a->CollidesWithLine(-2e9f, -2e9f - 7, -1e9f, -1e9f + 3, true);
        EXPECT_EQ(line, a->CollidesWithLine(-2e9f, -2e9f - 7, -1e9f, -1e9f + 3, true));
    }
}
