// Sprite, background and texture built-ins without drawing: their messages, the sprite kinds they refuse,
// the caller's frame for a negative sub-image, and texture values and coordinates.
#include "tests/GraphicsFunctions/GraphicsCall.h"

#include "Files/Background/Background_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Instance/Instance.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/SpriteFixtures.h"
#include "tests/fixtures/Values.h"

#include <cmath>
#include <string>
#include <tuple>

using GraphicsCall::Call;
using GraphicsCall::R;

namespace
{
class GraphicsSprites : public GraphicsCall::ErrorLog
{
protected:
    void SetUp() override
    {
        ErrorLog::SetUp();
        // From empty tables, as the tear-down leaves them: a test before this one may have deleted its sprites
        // and backgrounds, which leaves their slots in the tables.
        Sprite_FreeAll();
        Background_FreeAll();
        sprite = Fixture_NewSprite(8, 8, 4, 0, 0, &index);
        // Frames with textures of their own, named by slot values that need no device to be handed out.
        sprite->m_pTextures = static_cast<int32_t*>(MemoryManager::Alloc(4 * sizeof(int32_t), __FILE__, __LINE__, true));
        for (int32_t i = 0; i < 4; ++i)
            sprite->m_pTextures[i] = 10 + i;
        sprite->m_TextureCount = 4;
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < Sprite_Count(); ++i)
            if (CSprite* s = Sprite_Data(i))
            {
                MemoryManager::Free(s->m_pTextures);
                s->m_pTextures = nullptr;
                s->m_TextureCount = 0;
            }
        Sprite_FreeAll();
        Background_FreeAll();
    }

    CSprite* sprite = nullptr;
    int32_t index = -1;
};
} // namespace

TEST_F(GraphicsSprites, ANegativeSubImageIsTheCallersFrame)
{
    CInstance self(0, 0, 1, 0, false);
    self.m_ImageIndex = 2.9f;
    GraphicsCall::Result t = Call("sprite_get_texture", {R(index), R(-1)}, &self);
    EXPECT_EQ(t.v.Kind(), VALUE_PTR);
    EXPECT_EQ(t.v.v64, 12);
    // Frames wrap modulo the count.
    EXPECT_EQ(Call("sprite_get_texture", {R(index), R(9)}, &self).v.v64, 11);
}

// A sub-image past the 32-bit range, as a real or a 64-bit integer, wraps by its whole value as any other, where
// the integer getter read 3e9 as the lowest integer (so the caller's frame) and 2^32 + 1 by its low word.
TEST_F(GraphicsSprites, ASubImagePast32BitsWrapsByItsWholeValue)
{
    CInstance self(0, 0, 1, 0, false);
    self.m_ImageIndex = 2.9f;
    sprite->m_NumFrames = 3;
    const std::pair<RValue, int64_t> cases[] = {
        {R(3e9), 10},                                              // 3e9 mod 3 = 0
        {R(3e9 + 1), 11},                                          // frame 1
        {Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1), 12},  // 2^32 + 1 mod 3 = 2
        {Fixture::Kind(VALUE_INT64, int64_t{1} << 40), 11},        // 2^40 mod 3 = 1
        {R(-3e9), 12},                                             // negative: the caller's frame
        {Fixture::Kind(VALUE_INT64, -(int64_t{1} << 32)), 12},
        {R(std::nan("")), 10},
        {R(4), 11},
    };
    for (size_t n = 0; n < std::size(cases); ++n)
        EXPECT_EQ(Call("sprite_get_texture", {R(index), cases[n].first}, &self).v.v64, cases[n].second) << "case " << n;
    sprite->m_NumFrames = 4;
}

TEST_F(GraphicsSprites, FramesWithTheirOwnTexturesCoverTheWholeTexture)
{
    EXPECT_EQ(Call("sprite_get_uvs", {R(index), R(0)}).Reals(), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    const int32_t background = Background_AddEmpty();
    EXPECT_EQ(Call("background_get_uvs", {R(background)}).Reals(), (std::vector<double>{0, 0, 1, 1}));
}

TEST_F(GraphicsSprites, MissingResourcesAndRefusedKindsAreReported)
{
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        int32_t kind;
        const char* message;
        bool resultMinusOne;
    };
    const double missing = 999;
    const Case cases[] = {
        {"sprite_get_texture", {R(missing), R(0)}, 0, "Trying to get texture from non-existing sprite.", false},
        {"sprite_get_uvs", {R(missing), R(0)}, 0, "Trying to get texture from non-existing sprite.", false},
        {"sprite_get_texture", {R(index), R(0)}, 1, "sprite_get_texture: not supported for vector sprites", true},
        {"sprite_get_texture", {R(index), R(0)}, 2, "sprite_get_texture: not supported for skeleton based sprites",
         true},
        {"sprite_get_uvs", {R(index), R(0)}, 2, "sprite_get_uvs: not supported for vector sprites", false},
        {"background_get_texture", {R(missing)}, 0, "Trying to get texture from non-existing background.", false},
        {"background_get_uvs", {R(missing)}, 0, "Trying to get texture from non-existing background.", false},
        {"draw_sprite", {R(missing), R(0), R(0), R(0)}, 0, "Trying to draw non-existing sprite.", false},
        {"draw_sprite_ext", {R(-1), R(0), R(0), R(0), R(1), R(1), R(0), R(0), R(1)}, 0,
         "Trying to draw non-existing sprite.", false},
        {"draw_sprite_pos", {R(missing), R(0)}, 0, "Trying to draw non-existing sprite.", false},
        {"draw_sprite_pos", {R(index), R(0)}, 1, "draw_sprite_pos: not supported for vector sprites", false},
        {"draw_sprite_pos", {R(index), R(0)}, 2, "draw_sprite_pos: not supported for skeleton based sprites", false},
        {"draw_sprite_part", {R(index), R(0)}, 2, "draw_sprite_part: not supported for skeleton based sprites", false},
        {"draw_sprite_part", {R(index), R(0)}, 1, "draw_sprite_part: not supported for vector sprites", false},
        {"draw_sprite_part_ext", {R(index), R(0)}, 1, "draw_sprite_part_ext: not supported for vector sprites",
         false},
        {"draw_sprite_part_ext", {R(index), R(0)}, 2,
         "draw_sprite_part_ext: not supported for skeleton based sprites", false},
        {"draw_sprite_general", {R(index), R(0)}, 1, "draw_sprite_general: not supported for vector sprites", false},
        {"draw_sprite_general", {R(index), R(0)}, 2,
         "draw_sprite_general: not supported for skeleton based sprites", false},
        // The stretched drawing ignores skeleton sprites without a word.
        {"draw_sprite_stretched", {R(index), R(0), R(0), R(0), R(8), R(8)}, 2, "", false},
        {"draw_background", {R(missing), R(0), R(0)}, 0, "Trying to draw non-existing background.", false},
        {"draw_background_tiled_ext", {R(missing)}, 0, "Trying to draw non-existing background.", false},
        {"draw_path", {R(missing), R(0), R(0), R(1)}, 0, "Trying to drawn non-existing path.", false},
    };
    for (const Case& c : cases)
    {
        Clear();
        sprite->m_Kind = c.kind;
        GraphicsCall::Result r = Call(c.name, c.args);
        EXPECT_TRUE(Reported(c.message)) << c.name << " of kind " << c.kind;
        if (c.resultMinusOne)
            EXPECT_EQ(r.Real(), -1) << c.name;
        else
            EXPECT_TRUE(r.Undefined()) << c.name;
    }
    sprite->m_Kind = SPRITE_KIND_BITMAP;
}

// A sprite, background or path named by NaN, an infinity or a 64-bit integer past 32 bits is none: the draw is
// reported, where the getter read it as 0 and drew the first sprite, background or path.
TEST_F(GraphicsSprites, ADrawOfAnAssetNamedByANumberThatIsNoWholeNumberOf32BitsIsReported)
{
    ASSERT_EQ(index, 0);
    ASSERT_EQ(Background_AddEmpty(), 0);
    Path_Free();
    const int32_t path = Path_Add();
    ASSERT_EQ(path, 0);
    Path_Data(path)->AddPoint(0, 0, 100);
    Path_Data(path)->AddPoint(8, 8, 100);
    const char* const sprite = "Trying to draw non-existing sprite.";
    for (const RValue& bad : {R(std::nan("")), R(INFINITY), Fixture::Kind(VALUE_INT64, int64_t{1} << 32)})
    {
        const std::tuple<const char*, std::vector<RValue>, const char*> draws[] = {
            {"draw_sprite", {bad, R(0), R(0), R(0)}, sprite},
            {"draw_sprite_ext", {bad, R(0), R(0), R(0), R(1), R(1), R(0), R(0), R(1)}, sprite},
            {"draw_sprite_pos", {bad, R(0), R(0), R(0), R(8), R(0), R(8), R(8), R(0), R(8), R(1)}, sprite},
            {"draw_background", {bad, R(0), R(0)}, "Trying to draw non-existing background."},
            {"draw_path", {bad, R(0), R(0), R(1)}, "Trying to drawn non-existing path."},
        };
        for (const auto& [name, args, message] : draws)
        {
            Clear();
            Call(name, args);
            EXPECT_TRUE(Reported(message)) << name;
        }
    }
    Path_Free();
}

// The texture and coordinate queries of a sprite, background or font named by NaN, an infinity or a 64-bit
// integer past 32 bits report the missing asset, where the getter read it as 0 and answered the first one's.
TEST_F(GraphicsSprites, ATextureOfAnAssetNamedByANumberThatIsNoWholeNumberOf32BitsIsReported)
{
    ASSERT_EQ(index, 0);
    ASSERT_EQ(Background_AddEmpty(), 0);
    Font_Shutdown();
    ASSERT_EQ(Font_AddSprite(index, 65, false, 1), 0);
    const char* const sprite = "Trying to get texture from non-existing sprite.";
    const char* const background = "Trying to get texture from non-existing background.";
    const char* const font = "trying to get texture from non-existing font";
    for (const RValue& bad : {R(std::nan("")), R(INFINITY), Fixture::Kind(VALUE_INT64, int64_t{1} << 32)})
    {
        const std::tuple<const char*, std::vector<RValue>, const char*> queries[] = {
            {"sprite_get_texture", {bad, R(0)}, sprite},
            {"sprite_get_uvs", {bad, R(0)}, sprite},
            {"background_get_texture", {bad}, background},
            {"background_get_uvs", {bad}, background},
            {"font_get_texture", {bad}, font},
            {"font_get_uvs", {bad, R(0)}, font},
        };
        for (const auto& [name, args, message] : queries)
        {
            Clear();
            GraphicsCall::Result r = Call(name, args);
            EXPECT_TRUE(Reported(message)) << name;
            EXPECT_TRUE(r.Undefined()) << name;
        }
    }
    Font_Shutdown();
}

TEST_F(GraphicsSprites, DrawSelfOfAnInstanceWithoutASpriteIsReported)
{
    CInstance self(0, 0, 1, 0, false);
    self.m_SpriteIndex = -1;
    Call("draw_self", {}, &self);
    EXPECT_TRUE(Reported("Trying to draw non-existing sprite."));
    Clear();
    // The direct form makes no check of its own.
    Draw_SpriteExt(&self, 999, -1, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_TRUE(Reported(""));
}

TEST_F(GraphicsSprites, TextureArgumentsThatNameNoSlotAreRefused)
{
    const double values[] = {-1, 12345, double(TPAGE_HANDLE_BASE) + 77, 1e12, -1e12};
    for (double v : values)
    {
        EXPECT_EQ(Call("texture_exists", {R(v)}).Real(), 0) << v;
        EXPECT_EQ(Call("texture_get_width", {R(v)}).Real(), 1) << v;
        Call("texture_preload", {R(v)});
        Call("texture_set_priority", {R(v), R(3)});
    }
}
