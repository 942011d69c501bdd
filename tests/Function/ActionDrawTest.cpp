// The drawing and window actions on the runner's own window and device: each drawing action is drawn on a
// black screen and read back at a few points, plain and relative to self; the window actions change the
// settings that their built-in counterparts change.
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/Textures.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/SpriteFixtures.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <cmath>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000; // engine colours, red low

class ActionDraw : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        static const bool registered = (Function_Action_Init(), Function_Interaction_Init(), true);
        (void)registered;
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        Draw_SetAlpha(1.0);
        g_ArgumentRelative = false;
    }
    void TearDown() override
    {
        g_ArgumentRelative = false;
        DeviceRunnerFixture::TearDown();
    }
    void Clear()
    {
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    }
    static void Call(const char* name, CInstance* self, std::vector<double> args)
    {
        std::vector<RValue> values;
        for (double a : args)
            values.push_back(ZVReal(a));
        CallValues(name, self, std::move(values));
    }
    static void CallValues(const char* name, CInstance* self, std::vector<RValue> values)
    {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
        std::vector<RValue*> pointers;
        for (RValue& v : values)
            pointers.push_back(&v);
        RValue result;
        RValue_SetUndefined(&result);
        ZVCallBuiltin(self, self, &result, int32_t(pointers.size()), id, pointers.data());
        RValueRelease(&result);
    }
};

// 'R', 'G', 'B' for a pixel where that channel leads clearly, 'K' for black, '?' otherwise.
char Tone(uint32_t argb)
{
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (r < 40 && g < 40 && b < 40) return 'K';
    if (r > 160 && g < 90 && b < 90) return 'R';
    if (g > 160 && r < 90 && b < 90) return 'G';
    if (b > 160 && r < 90 && g < 90) return 'B';
    return '?';
}
} // namespace

TEST_F(ActionDraw, EachDrawingActionDrawsInItsBoxPlainAndRelative)
{
    struct Probe
    {
        int32_t x, y;
        char tone;
    };
    struct Case
    {
        const char* name;
        std::vector<double> args;
        std::vector<Probe> probes; // where self is at (0, 0); relative runs move them by self's offset
    };
    const std::vector<Case> cases = {
        {"action_draw_rectangle", {10, 10, 30, 30, 0}, {{20, 20, 'R'}, {40, 20, 'K'}}},
        {"action_draw_rectangle", {10, 10, 30, 30, 1}, {{20, 20, 'K'}}},
        {"action_draw_rectangle", {10, 10, 30, 30, 1e10}, {{20, 20, 'K'}}}, // above 0 past 32 bits: outline
        {"action_draw_gradient_hor", {10, 10, 50, 30, kRed, kBlue}, {{11, 20, 'R'}, {49, 20, 'B'}}},
        {"action_draw_gradient_vert", {10, 10, 30, 50, kRed, kBlue}, {{20, 11, 'R'}, {20, 49, 'B'}}},
        {"action_draw_ellipse", {10, 10, 50, 50, 0}, {{30, 30, 'R'}, {11, 11, 'K'}}},
        {"action_draw_ellipse", {10, 10, 50, 50, 1}, {{30, 30, 'K'}}},
        {"action_draw_ellipse_gradient", {10, 10, 50, 50, kGreen, kBlue}, {{30, 30, 'G'}, {30, 11, 'B'}, {11, 11, 'K'}}},
        {"action_draw_line", {10, 20, 60, 20}, {{35, 30, 'K'}}},
        {"action_draw_arrow", {10, 20, 60, 20, 12}, {{35, 30, 'K'}}},
    };
    CInstance self(60, 40, 100001, -1, false);
    for (const bool relative : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " " << c.args.back() << (relative ? " relative" : ""));
            Clear();
            Draw_SetColour(kRed);
            g_ArgumentRelative = relative;
            Call(c.name, &self, c.args);
            g_ArgumentRelative = false;
            const std::vector<uint32_t> pixels = Pixels();
            const int32_t dx = relative ? 60 : 0, dy = relative ? 40 : 0;
            for (const Probe& p : c.probes)
                EXPECT_EQ(Tone(Pixel(pixels, p.x + dx, p.y + dy)), p.tone) << "at " << p.x << "," << p.y;
            // Something of the shape lies in its box, and nothing in the other run's place.
            int32_t inside = 0, elsewhere = 0;
            for (int32_t y = 8; y <= 52; ++y)
                for (int32_t x = 8; x <= 62; ++x)
                {
                    inside += Tone(Pixel(pixels, x + dx, y + dy)) != 'K';
                    elsewhere += Tone(Pixel(pixels, x + 60 - dx, y + 40 - dy)) != 'K' &&
                                 (x + 60 - dx < 8 + dx || y + 40 - dy < 8 + dy);
                }
            EXPECT_GT(inside, 0);
            EXPECT_EQ(elsewhere, 0);
        }
}

TEST_F(ActionDraw, ASpriteDrawnAtSelfsFrameTakesTheIndexTruncatedAndFrame0BeyondTheIntegerRange)
{
    // Three frames of 4 x 4 pixels, each of one channel.
    int32_t index = -1;
    CSprite* sprite = Fixture_NewSprite(4, 4, 3, 0, 0, &index);
    sprite->m_pTextures = static_cast<int32_t*>(MemoryManager::Alloc(3 * sizeof(int32_t), __FILE__, __LINE__, true));
    sprite->m_TextureCount = 3;
    const uint32_t channels[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int32_t f = 0; f < 3; ++f)
    {
        const std::vector<uint32_t> pixels(16, channels[f]);
        sprite->m_pTextures[f] = Texture_CreateFromPixels(4, 4, pixels.data(), 64);
    }
    const auto drawn = [&](CInstance* self, double subimage)
    {
        Clear();
        Call("action_draw_sprite", self, {double(index), 20, 20, subimage});
        return Tone(Pixel(Pixels(), 22, 22));
    };
    char tones[3];
    for (int32_t f = 0; f < 3; ++f)
        tones[f] = drawn(nullptr, f);
    ASSERT_TRUE(tones[0] != tones[1] && tones[1] != tones[2] && tones[0] != tones[2] && tones[0] != 'K');

    CInstance self(0, 0, 100001, -1, false);
    struct Case
    {
        float imageIndex;
        int32_t frame;
    } cases[] = {{1.75f, 1}, {2.5f, 2}, {-0.5f, 0}, {3e9f, 0}, {-3e9f, 0}, {std::nanf(""), 0}, {INFINITY, 0}};
    for (const Case& c : cases)
    {
        self.m_ImageIndex = c.imageIndex;
        EXPECT_EQ(drawn(&self, -1), tones[c.frame]) << "image index " << c.imageIndex;
    }
    // A sub-image past the 32-bit range wraps by the frame count, as draw_sprite's does: it was read as the lowest
    // integer, a negative one, and drew self's frame.
    EXPECT_EQ(drawn(nullptr, 3e9 + 1), tones[1]);
    EXPECT_EQ(drawn(nullptr, 3e9 + 2), tones[2]);
    Sprite_Delete(index);
}

TEST_F(ActionDraw, ColourActionsSetTheDrawColour)
{
    for (const char* name : {"action_color", "action_colour"})
    {
        SCOPED_TRACE(name);
        Draw_SetColour(kRed);
        Call(name, nullptr, {double(kGreen)});
        Clear();
        Call("action_draw_rectangle", nullptr, {10, 10, 30, 30, 0});
        EXPECT_EQ(Tone(Pixel(Pixels(), 20, 20)), 'G');
    }
}

// A font named by NaN or an infinity is none: the action selects the built-in font, where it was read as font 0;
// an alignment past 32 bits is out of range.
TEST_F(ActionDraw, AFontActionNamingNoWholeNumberSelectsTheBuiltInFont)
{
    Font_Init();
    Font_AddSpriteExt(-1, "ab", false, 0);
    for (double font : {std::nan(""), double(INFINITY), -double(INFINITY)})
    {
        Text_SetFont(0);
        Call("action_font", nullptr, {font, 1});
        EXPECT_EQ(Text_GetFont(), -1) << font;
        EXPECT_EQ(Text_GetHAlign(), 1) << font;
    }
    Call("action_font", nullptr, {0, 2});
    EXPECT_EQ(Text_GetFont(), 0);
    // An alignment past 32 bits is out of range, where a 64-bit integer was read by its low word.
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("action_font", &id));
    RValue values[] = {ZVReal(0), Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1)};
    RValue* pointers[] = {&values[0], &values[1]};
    RValue result;
    RValue_SetUndefined(&result);
    ZVCallBuiltin(nullptr, nullptr, &result, 2, id, pointers);
    EXPECT_EQ(Text_GetHAlign(), TEXT_HALIGN_LEFT);
    Text_ResetState();
    Font_Init();
}

TEST_F(ActionDraw, WindowActionsChangeTheWindowAndTheSettingsOfTheirBuiltins)
{
    Window_SetFullscreen(false);
    struct Mode
    {
        double mode;
        bool after;
    };
    for (const Mode& m : {Mode{2, true}, Mode{1, false}, Mode{0, true}, Mode{7, false}, Mode{1, false}})
    {
        Call("action_fullscreen", nullptr, {m.mode});
        EXPECT_EQ(Window_GetFullscreen(), m.after) << "mode " << m.mode;
    }

    const int32_t savedSprite = g_CursorSprite;
    Call("action_set_cursor", nullptr, {3, 0});
    EXPECT_EQ(g_CursorSprite, 3);
    EXPECT_EQ(Window_GetCursor(), -1) << "the system cursor is hidden";
    Call("action_set_cursor", nullptr, {-1, 1});
    EXPECT_EQ(g_CursorSprite, -1);
    EXPECT_EQ(Window_GetCursor(), 0);
    Call("action_set_cursor", nullptr, {NAN, 1});
    EXPECT_EQ(g_CursorSprite, -1) << "a sprite of NaN is none, as cursor_sprite takes it, not sprite 0";
    g_CursorSprite = savedSprite;

    // The video action keeps only its two splash settings, those that the splash built-ins set.
    const SplashSettings saved = g_SplashSettings;
    for (const bool full : {true, false})
    {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find("action_show_video", &id));
        RValue args[3];
        ZVCreateString(&args[0], "intro.avi");
        args[1] = ZVReal(full ? 1 : 0);
        args[2] = ZVReal(0);
        RValue* pointers[3] = {&args[0], &args[1], &args[2]};
        RValue result;
        RValue_SetUndefined(&result);
        ZVCallBuiltin(nullptr, nullptr, &result, 3, id, pointers);
        RValueRelease(&args[0]);
        EXPECT_EQ(g_SplashSettings.fullscreen, full);
        EXPECT_EQ(g_SplashSettings.main, !full);
    }
    g_SplashSettings.fullscreen = saved.fullscreen;
    g_SplashSettings.main = saved.main;

    IO_SetLastKey(65);
    Call("action_show_info", nullptr, {});
    EXPECT_EQ(IO_GetLastKey(), 0) << "the keyboard state is cleared";
}

// A colour number, mode or flag given past 32 bits is the number it is, not the one its low word names (as a
// 64-bit integer, as bytecode passes a wide literal) nor the lowest integer (as a real): bar colour 2^32 + 12 drew
// the red bar of colour 12, mode 2^32 + 2 kept full screen where every mode but 1 and 2 switches, and a tiling
// flag of 1e10 drew one copy.
TEST_F(ActionDraw, AColourNumberModeOrFlagPast32BitsIsTakenByItsWholeValue)
{
    const auto wide = [](int64_t low)
    {
        RValue value = ZVReal(0);
        value.kind = VALUE_INT64;
        value.v64 = (int64_t(1) << 32) + low;
        return value;
    };
    const double health = g_Health;
    g_Health = 100;
    Clear();
    CallValues("action_draw_health", nullptr, {ZVReal(10), ZVReal(10), ZVReal(50), ZVReal(30), ZVReal(0), wide(12)});
    FlushVertexBatch();
    EXPECT_EQ(Tone(Pixel(Pixels(), 30, 20)), 'K') << "no colour number of the table: a black bar";
    g_Health = health;

    Window_SetFullscreen(true);
    CallValues("action_fullscreen", nullptr, {wide(2)});
    EXPECT_FALSE(Window_GetFullscreen()) << "no mode of the table: switched";

    CRoom room;
    room.m_Width = kWidth;
    room.m_Height = kHeight;
    Run_SetCurrentRoom(&room);
    const int32_t background = Background_AddEmpty();
    Background_Data(background)->CreateFromColour(4, 4, 0xFFFFFF, true);
    Clear();
    Call("action_draw_background", nullptr, {double(background), 0, 0, 1e10});
    FlushVertexBatch();
    EXPECT_NE(Tone(Pixel(Pixels(), 100, 100)), 'K') << "above 0: tiled over the room";
    Run_SetCurrentRoom(nullptr);
    Background_Delete(background);
}

TEST_F(ActionDraw, WebpageActionOpensOnlyWebAddresses)
{
    ErrorCapture errors;
    for (const char* address : {"", "/bin/sh", "file:///etc/passwd", "javascript:alert(1)"})
    {
        SCOPED_TRACE(address);
        errors.Reset();
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find("action_webpage", &id));
        RValue arg;
        ZVCreateString(&arg, address);
        RValue* pointers[1] = {&arg};
        RValue result;
        RValue_SetUndefined(&result);
        ZVCallBuiltin(nullptr, nullptr, &result, 1, id, pointers);
        RValueRelease(&arg);
        EXPECT_TRUE(errors.Reported("Failed to open the webpage."));
    }
}

// The sprite or background an action draws, deleted by the conversion of its frame or tiling argument (a
// script object's valueOf), is not drawn.
TEST_F(ActionDraw, AnArgumentThatDeletesTheImageDrawsNothing)
{
    const std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    const auto call = [](const char* name, std::vector<RValue> values)
    {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
        std::vector<RValue*> pointers;
        for (RValue& v : values)
            pointers.push_back(&v);
        RValue result;
        RValue_SetUndefined(&result);
        ZVCallBuiltin(nullptr, nullptr, &result, int32_t(pointers.size()), id, pointers.data());
        RValueRelease(&result);
    };
    const int32_t sprite = Sprite_AddEmpty();
    ASSERT_TRUE(Sprite_Data(sprite)->LoadFromImage(white.data(), 4, 4, 1, false, false, false, 0, 0, 1));
    {
        Fixture::ValueOfObject doom([&] { Sprite_Delete(sprite); }, 0);
        call("action_draw_sprite", {ZVReal(sprite), ZVReal(8), ZVReal(8), doom});
        EXPECT_FALSE(Sprite_Exists(sprite));
    }
    const int32_t background = Background_AddEmpty();
    Background_Data(background)->CreateFromColour(4, 4, 0xFFFFFF, true);
    Fixture::ValueOfObject doom([&] { Background_Delete(background); }, 0);
    call("action_draw_background", {ZVReal(background), ZVReal(8), ZVReal(8), doom});
    EXPECT_FALSE(Background_Exists(background));
    FlushVertexBatch();
    Sprite_FreeAll();
    Background_FreeAll();
}

// The life images' sprite named by a number past 32 bits is none, not the sprite of its low bits.
TEST_F(ActionDraw, LifeImagesOfASpritePast32BitsDrawNothing)
{
    const std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    const int32_t sprite = Sprite_AddEmpty();
    ASSERT_TRUE(Sprite_Data(sprite)->LoadFromImage(white.data(), 4, 4, 1, false, false, false, 0, 0, 1));
    const int32_t lives = g_Lives;
    g_Lives = 2;
    RValue beyond = ZVReal(0);
    beyond.kind = VALUE_INT64;
    beyond.v64 = (int64_t(1) << 32) + sprite;
    for (const RValue& named : {beyond, ZVReal(sprite)})
    {
        Clear();
        RValue args[3] = {ZVReal(8), ZVReal(8), named};
        RValue* pointers[3] = {&args[0], &args[1], &args[2]};
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find("action_draw_life_images", &id));
        RValue result;
        RValue_SetUndefined(&result);
        ZVCallBuiltin(nullptr, nullptr, &result, 3, id, pointers);
        FlushVertexBatch();
        EXPECT_EQ(Tone(Pixel(Pixels(), 10, 10)) == 'K', named.Kind() == VALUE_INT64) << "kind " << named.Kind();
    }
    g_Lives = lives;
    FlushVertexBatch();
    Sprite_Delete(sprite);
}

// The text actions draw their text as draw_text draws it, once: a "#" is a line break and a "\#" a "#", where the
// actions turned "\#" into a "#" that the drawing then broke the line at.
TEST_F(ActionDraw, TextActionsDrawAnEscapedHashAsDrawTextDoes)
{
    // The built-in font with solid glyphs of 5 x 4 pixels on a white texture.
    Font_Init();
    Text_Shutdown();
    Graphics_SetTextureInterpolation(false);
    const std::vector<uint32_t> white(256 * 128, 0xFFFFFFFFu);
    const int32_t slot = Texture_CreateFromPixels(256, 128, white.data(), int32_t(white.size() * 4));
    CFontVT* font = Text_GetDefaultFont();
    font->m_Pad = 0.0f;
    font->GetTexturePageEntry()->texture = int16_t(slot);
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
    {
        FontGlyph* g = font->GetGlyph(i);
        g->x = g->y = 8;
        g->width = g->advance = 5;
        g->height = 4;
    }
    Draw_SetColour(0xFFFFFF);
    const auto drawn = [&](const std::function<void()>& draw)
    {
        Clear();
        draw();
        FlushVertexBatch();
        return Pixels();
    };
    const auto action = [&](const char* name, std::vector<RValue> args)
    {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
        std::vector<RValue*> pointers;
        for (RValue& v : args)
            pointers.push_back(&v);
        RValue result;
        RValue_SetUndefined(&result);
        ZVCallBuiltin(nullptr, nullptr, &result, int32_t(pointers.size()), id, pointers.data());
        RValueRelease(&result);
        for (RValue& v : args)
            RValueRelease(&v);
    };
    g_Score = 7;
    for (const char* text : {"a\\#b", "a#b"})
    {
        SCOPED_TRACE(text);
        const std::vector<uint32_t> expected = drawn([&] { Text_Draw(10, 10, text, -1, -1); });
        ASSERT_FALSE(expected == drawn([] {})) << "the text is drawn";
        EXPECT_TRUE(drawn([&] { action("action_draw_text", {Fixture::String(text), ZVReal(10), ZVReal(10)}); }) ==
                    expected);
        EXPECT_TRUE(drawn([&] {
                        action("action_draw_text_transformed",
                               {Fixture::String(text), ZVReal(10), ZVReal(10), ZVReal(1), ZVReal(1), ZVReal(0)});
                    }) == expected);
        const std::string withScore = text + std::string("7");
        const std::vector<uint32_t> scored = drawn([&] { Text_Draw(10, 10, withScore.c_str(), -1, -1); });
        EXPECT_TRUE(drawn([&] { action("action_draw_score", {ZVReal(10), ZVReal(10), Fixture::String(text)}); }) ==
                    scored);
    }
    g_Score = 0;
    Text_Shutdown();
    Texture_Free(slot);
    Font_Init();
}
