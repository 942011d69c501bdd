// The drawing built-ins on a real device: screen and surface captures, surface sizes, pixels and messages,
// shapes called with fewer arguments than they read, the caption, and the text made of any value.
#include "tests/GraphicsFunctions/GraphicsCall.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runtime/Paths.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/ErrorReport.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

using GraphicsCall::Call;
using GraphicsCall::R;
using GraphicsCall::Str;

namespace
{

struct Image
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // ARGB
};

class GraphicsDevice : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        g_HeadlessNoDialogs = true;
        ClearError();
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        folder = std::filesystem::temp_directory_path() / ("graphics-builtins-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Run_SetSaveDirectory((folder.string() + "/").c_str());
        ASSERT_TRUE(Graphics_BeginFrame());
        // The built-in font draws from the compiled-in glyph sheet, as start-up makes it available.
        DeviceTexture_SetBuiltinImages();
        // The text state starts black; the tests draw in white.
        Text_ResetState();
        Draw_SetAlpha(1.0);
        Draw_SetColour(0xFFFFFF);
    }
    void TearDown() override
    {
        while (Surface_ResetTarget())
        {
        }
        Surface_FreeAll();
        Text_Shutdown();
        // The backgrounds a test made go with it, as the table of a new process starts empty.
        Background_FreeAll();
        Run_SetSaveDirectory("");
        if (!folder.empty()) std::filesystem::remove_all(folder);
        DeviceRunnerFixture::TearDown();
    }

    static void ClearError() { Fixture::ForgetLastError(); }
    static ::testing::AssertionResult Reported(const std::string& message) { return Fixture::Reported(message); }

    void ClearTo(uint32_t argb)
    {
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0);
    }

    // A PNG of the save area, or an empty image when there is no file.
    Image Load(const char* name)
    {
        Image image;
        std::ifstream in(folder / name, std::ios::binary);
        if (!in) return image;
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const uint32_t* p = PNG_Decode(bytes.data(), int32_t(bytes.size()), &image.width, &image.height, false);
        if (p != nullptr)
        {
            // Bytes blue, green, red, alpha read as one little-endian word are ARGB.
            image.pixels.assign(p, p + size_t(image.width) * size_t(image.height));
            PNG_Release();
        }
        return image;
    }

    std::filesystem::path folder;
};

} // namespace

TEST_F(GraphicsDevice, AScreenCaptureIsOpaqueWhateverTheBackBufferHolds)
{
    ClearTo(0x40FF0000u);
    Str name("shot.png");
    Call("screen_save", {name});
    const Image image = Load("shot.png");
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    for (uint32_t p : image.pixels)
        ASSERT_EQ(p >> 24, 0xFFu);
    EXPECT_EQ(image.pixels[0] & 0xFFFFFFu, 0xFF0000u) << "red stays red";
}

TEST_F(GraphicsDevice, ACapturedPartIsClippedToTheClientArea)
{
    ClearTo(0xFF000000u);
    Draw_SetColour(0x0000FF);
    Call("draw_rectangle", {R(0), R(0), R(4), R(200), R(0)});
    Str part("part.png"), outside("outside.png"), empty("empty.png");
    Call("screen_save_part", {part, R(-10), R(0), R(30), R(8)});
    const Image image = Load("part.png");
    ASSERT_EQ(image.width, 20) << "ten columns lie left of the window";
    ASSERT_EQ(image.height, 8);
    EXPECT_EQ(image.pixels[0], 0xFFFF0000u) << "the window's first column is the capture's first";
    EXPECT_EQ(image.pixels[19], 0xFF000000u);
    Call("screen_save_part", {outside, R(kWidth), R(0), R(10), R(10)});
    Call("screen_save_part", {empty, R(0), R(0), R(0), R(10)});
    EXPECT_FALSE(std::filesystem::exists(folder / "outside.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.png"));
    // A size beyond the integer range, as a real or a 64-bit integer, reaches the window's edge.
    Str rest("rest.png"), wide("wide.png");
    Call("screen_save_part", {rest, R(2), R(3), R(3e9), R(1e12)});
    const Image restImage = Load("rest.png");
    EXPECT_EQ(restImage.width, kWidth - 2);
    EXPECT_EQ(restImage.height, kHeight - 3);
    Call("screen_save_part", {wide, R(0), R(0), Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 5), R(4)});
    EXPECT_EQ(Load("wide.png").width, kWidth) << "not the 5 of its low word";
}

TEST_F(GraphicsDevice, SurfaceSizesAreCheckedAndTheApplicationSurfaceResizesLater)
{
    const double id = Call("surface_create", {R(16), R(8)}).Real();
    ASSERT_GE(id, 0);
    const double bad[][2] = {{16, 0}, {9000, 8}, {0, 8}, {-1, 8}, {8, 8193}};
    for (const auto& size : bad)
    {
        ClearError();
        EXPECT_TRUE(Call("surface_resize", {R(id), R(size[0]), R(size[1])}).Undefined());
        EXPECT_TRUE(Reported("Invalid surface dimensions")) << size[0] << " x " << size[1];
        EXPECT_EQ(Call("surface_get_width", {R(id)}).Real(), 16);
    }
    EXPECT_EQ(Call("surface_resize", {R(id), R(32), R(4)}).Real(), 1);
    EXPECT_EQ(Call("surface_get_width", {R(id)}).Real(), 32);
    Call("surface_resize", {R(id + 1000), R(4), R(4)});
    EXPECT_TRUE(Reported("Surface does not exist"));

    const int32_t saved = g_ApplicationSurface;
    g_ApplicationSurface = int32_t(Call("surface_create", {R(8), R(8)}).Real());
    EXPECT_EQ(Call("surface_resize", {R(g_ApplicationSurface), R(1280), R(720)}).Real(), 1);
    EXPECT_EQ(Call("surface_get_width", {R(g_ApplicationSurface)}).Real(), 1280);
    g_ApplicationSurface = saved;

    EXPECT_EQ(Call("surface_create_ext", {R(8), R(8), R(0)}).Real(), -1);
    EXPECT_TRUE(Reported("surface_create_ext() not supported"));
}

TEST_F(GraphicsDevice, SurfacePixelsCarryRedLowAndAlphaHigh)
{
    const double id = Call("surface_create", {R(8), R(8)}).Real();
    ASSERT_EQ(Call("surface_set_target", {R(id)}).Real(), 1);
    Call("draw_clear_alpha", {R(255), R(1)});
    ASSERT_EQ(Call("surface_reset_target", {}).Real(), 1);
    EXPECT_EQ(Call("surface_getpixel_ext", {R(id), R(1), R(1)}).Real(), 4278190335.0);
    EXPECT_EQ(Call("surface_getpixel", {R(id), R(1), R(1)}).Real(), 255);
    EXPECT_EQ(Call("surface_getpixel_ext", {R(id), R(100), R(1)}).Real(), 0) << "outside the surface";

    // Half of the part lies outside: the file keeps its size and the outside half is transparent black.
    Str name("half.png");
    Call("surface_save_part", {R(id), name, R(4), R(0), R(8), R(2)});
    const Image image = Load("half.png");
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(image.pixels[3], 0xFFFF0000u);
    EXPECT_EQ(image.pixels[4], 0u);
    EXPECT_EQ(image.pixels[7], 0u);
    Str huge("huge.png");
    Call("surface_save_part", {R(id), huge, R(0), R(0), R(9000), R(2)});
    EXPECT_FALSE(std::filesystem::exists(folder / "huge.png"));
}

// A PNG that cannot be written whole (a full disk, a folder or a pipe in its place, a name outside the save
// area) leaves what was at its name as it was and no part of a file, and says on the console why.
TEST_F(GraphicsDevice, APictureThatCannotBeWrittenLeavesNoPartOfAFileAndSaysWhy)
{
    const double id = Call("surface_create", {R(32), R(32)}).Real();
    ASSERT_EQ(Call("surface_set_target", {R(id)}).Real(), 1);
    for (int32_t i = 0; i < 32; ++i)
    {
        Draw_SetColour(uint32_t(i * 0x91F3A7u) & 0xFFFFFFu);
        Call("draw_rectangle", {R(i), R(0), R(i), R(31 - i), R(0)});
    }
    ASSERT_EQ(Call("surface_reset_target", {}).Real(), 1);
    std::filesystem::create_directory(folder / "folder.png");
    ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    {
        std::ofstream old(folder / "shot.png", std::ios::binary);
        old << "old";
    }
    struct Case
    {
        const char* name;
        bool fullDisk;
        const char* reason;
    };
    const Case cases[] = {{"shot.png", true, "File too large"},
                          {"folder.png", false, "not a regular file"},
                          {"pipe.png", false, "not a regular file"},
                          {"../out.png", false, "outside the save area"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
        if (c.fullDisk)
        {
            rlimit limit = before;
            limit.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        Str name(c.name);
        testing::internal::CaptureStdout();
        Call("surface_save", {R(id), name});
        const std::string out = testing::internal::GetCapturedStdout();
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, ignored);
        EXPECT_NE(out.find(std::string("[write_png_file] Could not write ") + c.name), std::string::npos) << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    }
    std::ifstream in(folder / "shot.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "old");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "folder.png"));
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "pipe.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "out.png"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 3u) << "no temporary is left behind";
    Str fine("fine.png");
    Call("surface_save", {R(id), fine});
    EXPECT_EQ(Load("fine.png").width, 32);
}

// A pixel or a small part read from a large surface or from the screen reads that part from the device, not
// the whole surface each time.
TEST_F(GraphicsDevice, AReadOfAFewPixelsReadsOnlyThoseFromTheDevice)
{
    const double id = Call("surface_create", {R(1024), R(1024)}).Real();
    ASSERT_EQ(Call("surface_set_target", {R(id)}).Real(), 1);
    Call("draw_clear_alpha", {R(255), R(1)});
    Draw_SetColour(0x00FF00);
    Call("draw_rectangle", {R(100), R(50), R(100), R(50), R(0)});
    const auto readPixels = [](const auto& read)
    {
        D3D9HostStats before{}, after{};
        D3D9Host_GetStats(g_pD3DDevice, &before);
        read();
        D3D9Host_GetStats(g_pD3DDevice, &after);
        return after.readbackPixels - before.readbackPixels;
    };
    double target = 0, screen = 0;
    EXPECT_EQ(readPixels([&] { target = Call("draw_getpixel", {R(100), R(50)}).Real(); }), 1u);
    EXPECT_EQ(target, double(0x00FF00)) << "the pixel of the target surface";
    ASSERT_EQ(Call("surface_reset_target", {}).Real(), 1);
    double pixel = 0, beside = 0;
    EXPECT_EQ(readPixels([&] { pixel = Call("surface_getpixel_ext", {R(id), R(100), R(50)}).Real(); }), 1u);
    EXPECT_EQ(pixel, double(0xFF00FF00u));
    beside = Call("surface_getpixel", {R(id), R(101), R(50)}).Real();
    EXPECT_EQ(beside, 255.0);
    ClearTo(0xFF0000FFu);
    EXPECT_EQ(readPixels([&] { screen = Call("draw_getpixel", {R(3), R(4)}).Real(); }), 1u);
    EXPECT_EQ(screen, double(0xFF0000));
}

TEST_F(GraphicsDevice, AFreedSurfaceIsReportedWhetherTestedOrDrawn)
{
    const double id = Call("surface_create", {R(8), R(8)}).Real();
    Call("surface_free", {R(id)});
    EXPECT_EQ(Call("surface_exists", {R(id)}).Real(), 0);
    const char* names[] = {"draw_surface", "draw_surface_part", "draw_surface_stretched", "surface_getpixel",
                           "surface_copy"};
    for (const char* name : names)
    {
        ClearError();
        Call(name, {R(id), R(0), R(0), R(4), R(4), R(0), R(0)});
        EXPECT_TRUE(Reported("Trying to use non-existing surface.")) << name;
    }
}

// Each drawing of a missing surface is one report, whichever call finds it missing: the part drawings, whose
// surface is looked for by the drawing itself, showed the message a second time.
TEST_F(GraphicsDevice, AMissingSurfaceDrawnIsReportedOnce)
{
    static int32_t reports = 0;
    void (*const kept)() = g_ErrorReportHooks.IO_Clear;
    g_ErrorReportHooks.IO_Clear = [] { ++reports; };
    const RValue missing = R(12345);
    const std::vector<std::pair<const char*, std::vector<RValue>>> draws = {
        {"draw_surface", {missing, R(0), R(0)}},
        {"draw_surface_part", {missing, R(0), R(0), R(4), R(4), R(0), R(0)}},
        {"draw_surface_part_ext",
         {missing, R(0), R(0), R(4), R(4), R(0), R(0), R(1), R(1), R(16777215), R(1)}},
        {"draw_surface_stretched", {missing, R(0), R(0), R(4), R(4)}},
    };
    for (const auto& [name, args] : draws)
    {
        reports = 0;
        ClearError();
        Call(name, args);
        EXPECT_TRUE(Reported("Trying to use non-existing surface.")) << name;
        EXPECT_EQ(reports, 1) << name;
    }
    g_ErrorReportHooks.IO_Clear = kept;
}

// A surface named by NaN, an infinity or a 64-bit integer past 32 bits is none: it does not exist, is not
// freed, drawn, targeted or measured, where the getter read it as 0 and reached surface 0.
TEST_F(GraphicsDevice, ASurfaceNamedByANumberThatIsNoWholeNumberOf32BitsIsNone)
{
    const double zero = Call("surface_create", {R(4), R(2)}).Real();
    ASSERT_EQ(zero, 0);
    for (const RValue& bad : {R(std::nan("")), R(INFINITY), Fixture::Kind(VALUE_INT64, int64_t{1} << 32)})
    {
        EXPECT_EQ(Call("surface_exists", {bad}).Real(), 0);
        EXPECT_EQ(Call("surface_get_width", {bad}).Real(), -1);
        EXPECT_EQ(Call("surface_get_height", {bad}).Real(), -1);
        EXPECT_EQ(Call("surface_set_target", {bad}).Real(), 0);
        EXPECT_EQ(Call("surface_set_target_ext", {R(1), bad}).Real(), 0);
        EXPECT_EQ(Call("surface_resize", {bad, R(8), R(8)}).Real(), 0);
        for (const char* name : {"draw_surface", "draw_surface_part", "surface_getpixel", "surface_save"})
        {
            ClearError();
            Call(name, {bad, R(0), R(0), R(4), R(4), R(0), R(0)});
            EXPECT_TRUE(Reported("Trying to use non-existing surface.")) << name;
        }
        Call("surface_free", {bad});
        ASSERT_EQ(Call("surface_exists", {R(zero)}).Real(), 1);
        EXPECT_EQ(Call("surface_get_width", {R(zero)}).Real(), 4);
    }
    EXPECT_EQ(Call("surface_reset_target", {}).Real(), 0) << "no surface was set as the target";
}

// An id that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past 32 bits) names no surface,
// nor does a target index of that kind name target 0: surface 0 is neither found, freed, resized, set, drawn,
// read nor copied through it.
TEST_F(GraphicsDevice, AnIdThatIsNoWholeNumberOf32BitsNamesNoSurface)
{
    const double id = Call("surface_create", {R(8), R(8)}).Real();
    ASSERT_EQ(id, 0);
    ASSERT_EQ(Call("surface_set_target", {R(id)}).Real(), 1);
    Call("draw_clear_alpha", {R(255), R(1)});
    ASSERT_EQ(Call("surface_reset_target", {}).Real(), 1);
    const double red = 4278190335.0;
    const char* kNone = "Trying to use non-existing surface.";
    for (const RValue& bad : {R(std::nan("")), R(HUGE_VAL), R(-HUGE_VAL), Fixture::Kind(VALUE_INT64, int64_t{1} << 32)})
    {
        EXPECT_EQ(Call("surface_exists", {bad}).Real(), 0);
        EXPECT_EQ(Call("surface_get_width", {bad}).Real(), -1);
        EXPECT_EQ(Call("surface_get_texture", {bad}).v.v64, -1);
        EXPECT_EQ(Call("surface_set_target", {bad}).Real(), 0);
        EXPECT_EQ(Call("surface_set_target_ext", {bad, R(id)}).Real(), 0) << "no target index";
        EXPECT_EQ(Surface_StackDepth(), 0);
        Call("surface_free", {bad});
        ClearError();
        Call("surface_resize", {bad, R(4), R(4)});
        EXPECT_TRUE(Reported("Surface does not exist"));
        const std::vector<std::pair<const char*, std::vector<RValue>>> reported = {
            {"draw_surface", {bad, R(0), R(0)}},
            {"draw_surface_part", {bad, R(0), R(0), R(4), R(4), R(0), R(0)}},
            {"surface_getpixel_ext", {bad, R(0), R(0)}},
            {"surface_copy", {bad, R(4), R(4), R(id)}},
            {"surface_copy", {R(id), R(4), R(4), bad}},
        };
        for (const auto& [name, args] : reported)
        {
            ClearError();
            Call(name, args);
            EXPECT_TRUE(Reported(kNone)) << name;
        }
    }
    EXPECT_EQ(Call("surface_get_width", {R(id)}).Real(), 8);
    EXPECT_EQ(Call("surface_getpixel_ext", {R(id), R(0), R(0)}).Real(), red);
    EXPECT_EQ(Call("surface_getpixel_ext", {R(id), R(7), R(7)}).Real(), red);
}

TEST_F(GraphicsDevice, ClearsAreOpaqueAndPixelReadsLeaveOutAlpha)
{
    Call("draw_clear", {R(double(0x12345678u))});
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, 3, 3), 0xFF785634u);
    const double pixel = Call("draw_getpixel", {R(3), R(3)}).Real();
    EXPECT_LE(pixel, 16777215.0);
    EXPECT_EQ(pixel, double(0x345678));
}

TEST_F(GraphicsDevice, RoundRectOutlinesFollowTheirOwnSwitchAndShortCallsDrawSafely)
{
    ClearTo(0xFF000000u);
    Draw_SetColour(0xFFFFFF);
    Call("draw_roundrect_ext", {R(10), R(10), R(60), R(60), R(4), R(4), R(0.3)});
    Call("draw_roundrect", {R(80), R(10), R(130), R(60), R(0.3)});
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(Pixel(pixels, 35, 35), 0xFF000000u) << "0.3 counts as an outline for draw_roundrect_ext";
    EXPECT_EQ(Pixel(pixels, 105, 35), 0xFFFFFFFFu) << "and as filled for draw_roundrect";
    // Registered with fewer arguments than they read: the missing ones are undefined.
    Call("draw_roundrect_ext", {R(1), R(1), R(5), R(5), R(0)});
    Call("draw_roundrect_colour_ext", {R(1), R(1), R(5), R(5), R(2), R(2), R(255)});
    Call("draw_healthbar", {R(1), R(1), R(20), R(4)});
    FlushVertexBatch();
}

TEST_F(GraphicsDevice, TheCaptionSetIsTheCaptionRead)
{
    Str empty(""), title("Title");
    Call("window_set_caption", {title});
    GraphicsCall::Result a = Call("window_get_caption", {});
    EXPECT_STREQ(RValueStringPtr(&a.v), "Title");
    Call("window_set_caption", {empty});
    GraphicsCall::Result b = Call("window_get_caption", {});
    ASSERT_EQ(b.v.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValueStringPtr(&b.v), "");
}

// The text drawn of a value is its text form: a whole real without decimals, another with two.
TEST_F(GraphicsDevice, DrawTextOfAnyValueDrawsItsTextForm)
{
    struct Case
    {
        RValue value;
        const char* text;
    };
    Str five("5"), twoAndAHalf("2.50"), undefinedText("undefined");
    const Case cases[] = {{R(5), "5"}, {R(2.5), "2.50"}, {Fixture::Undefined(), "undefined"}};
    for (const Case& c : cases)
    {
        ClearTo(0xFF000000u);
        Str text(c.text);
        Call("draw_text", {R(2), R(2), c.value});
        const std::vector<uint32_t> fromValue = Pixels();
        ClearTo(0xFF000000u);
        Call("draw_text", {R(2), R(2), text});
        const std::vector<uint32_t> fromText = Pixels();
        EXPECT_EQ(fromValue, fromText) << c.text;
        bool drewSomething = false;
        for (uint32_t p : fromText)
            drewSomething = drewSomething || p != 0xFF000000u;
        EXPECT_TRUE(drewSomething) << c.text;
    }
    Str text("55");
    EXPECT_EQ(Call("string_width", {text}).Real(), 2 * Call("string_width", {five}).Real());
    EXPECT_EQ(Call("string_width", {Fixture::Undefined()}).Real(), 0) << "no text";
    EXPECT_EQ(Call("string_height", {Fixture::Kind(VALUE_UNSET)}).Real(), 0);
}

// The line separation and the width of the drawing built-ins past 32 bits stay beyond their ends: a separation of
// 3e9 or of a 64-bit integer past 32 bits puts the second line far below the screen, and a width there wraps
// nothing, where the lines were laid one line height or 2 pixels apart and a width read as 1 drew no line at all.
TEST_F(GraphicsDevice, DrawnTextSeparationsAndWidthsPast32BitsStayBeyondTheirEnds)
{
    const RValue past = Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 2);
    Str one("a"), twoLines("a#a");
    const RValue white = R(0xFFFFFF), opaque = R(1), unit = R(1), none = R(0);
    for (const char* drawer :
         {"draw_text_ext", "draw_text_ext_colour", "draw_text_ext_transformed", "draw_text_ext_transformed_colour"})
    {
        // The arguments after the width: scales and angle, then the colours and alpha, as the built-in takes them.
        std::vector<RValue> rest;
        if (std::strstr(drawer, "transformed") != nullptr) rest = {unit, unit, none};
        if (std::strstr(drawer, "colour") != nullptr) rest.insert(rest.end(), {white, white, white, white, opaque});
        auto draw = [&](const RValue& text, const RValue& separation, const RValue& width)
        {
            ClearTo(0xFF000000u);
            std::vector<RValue> args = {R(2), R(2), text, separation, width};
            args.insert(args.end(), rest.begin(), rest.end());
            Call(drawer, args);
            return Pixels();
        };
        const std::vector<uint32_t> alone = draw(one, R(-1), R(-1));
        ASSERT_TRUE(std::any_of(alone.begin(), alone.end(), [](uint32_t p) { return p != 0xFF000000u; })) << drawer;
        EXPECT_TRUE(draw(twoLines, R(3e9), R(-1)) == alone) << drawer << " separation 3e9";
        EXPECT_TRUE(draw(twoLines, past, R(-1)) == alone) << drawer << " separation 2^32 + 2";
        EXPECT_TRUE(draw(one, R(-1), past) == alone) << drawer << " width 2^32 + 2";
    }
}

// A value whose text form is no text (a string value carrying none, a value never set, a kind without a text
// form) draws nothing, whichever text the call before it drew.
TEST_F(GraphicsDevice, DrawTextOfAValueWithoutTextDrawsNothing)
{
    Str hello("Hello");
    const RValue noText[] = {Fixture::Kind(VALUE_STRING), Fixture::Kind(VALUE_UNSET), Fixture::Kind(VALUE_NULL),
                             Fixture::Kind(VALUE_VEC3)};
    for (const RValue& value : noText)
    {
        ClearTo(0xFF000000u);
        Call("draw_text", {R(2), R(2), hello});
        ClearTo(0xFF000000u);
        Call("draw_text", {R(2), R(2), value});
        const std::vector<uint32_t> pixels = Pixels();
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0xFF000000u; }))
            << "kind " << value.Kind();
    }
}

// Rectangles at the ends of the integer range clip to nothing or to the surface, without overflowing.
TEST_F(GraphicsDevice, ExtremeRectanglesClipWithoutOverflow)
{
    const double a = Call("surface_create", {R(8), R(8)}).Real(), b = Call("surface_create", {R(8), R(8)}).Real();
    const double big = 2147483647.0, small = -2147483648.0;
    const double rects[][4] = {{small, small, big, big}, {big, big, big, big}, {small, 0, small, 4}, {-4, -4, big, 8}};
    Str name("extreme.png");
    for (const auto& r : rects)
    {
        Call("screen_save_part", {name, R(r[0]), R(r[1]), R(r[2]), R(r[3])});
        Call("surface_copy_part", {R(a), R(r[0]), R(r[1]), R(b), R(r[0]), R(r[1]), R(r[2]), R(r[3])});
        Call("surface_copy", {R(a), R(r[0]), R(r[1]), R(b)});
        Call("surface_getpixel_ext", {R(a), R(r[0]), R(r[1])});
    }
    const Image image = Load("extreme.png");
    EXPECT_EQ(image.width, kWidth) << "the last rectangle keeps the whole width";
    EXPECT_EQ(image.height, 4);
}

// Positions and sizes beyond the integer range, as reals or as 64-bit integers, keep their side: a pixel far to
// the right is outside the surface, a part as wide as that reaches the surface's edge, and no such size is taken
// for its low 32 bits.
TEST_F(GraphicsDevice, SurfacePositionsAndSizesBeyondTheIntegerRangeKeepTheirSide)
{
    const double a = Call("surface_create", {R(8), R(8)}).Real(), b = Call("surface_create", {R(8), R(8)}).Real();
    ASSERT_EQ(Call("surface_set_target", {R(a)}).Real(), 1);
    Call("draw_clear_alpha", {R(255), R(1)});
    ASSERT_EQ(Call("surface_reset_target", {}).Real(), 1);
    const double red = 4278190335.0;
    const RValue far = R(3e9), wide = Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1);
    for (const RValue& v : {far, wide})
    {
        EXPECT_EQ(Call("surface_getpixel_ext", {R(a), v, R(0)}).Real(), 0) << "outside the surface";
        EXPECT_EQ(Call("surface_getpixel", {R(a), R(0), v}).Real(), 0) << "outside the surface";
        EXPECT_EQ(Call("surface_create", {v, R(8)}).Real(), -1) << "no texture is that wide";
        EXPECT_EQ(Call("surface_create", {R(8), v}).Real(), -1) << "no texture is that high";
        ClearError();
        Call("surface_resize", {R(b), v, R(8)});
        EXPECT_TRUE(Reported("Invalid surface dimensions"));
        EXPECT_EQ(Call("surface_get_width", {R(b)}).Real(), 8);
        Str name("far.png");
        Call("surface_save_part", {R(a), name, v, R(0), R(4), R(4)});
        EXPECT_FALSE(std::filesystem::exists(folder / "far.png")) << "nothing of the surface lies there";
        Call("surface_copy", {R(b), v, R(0), R(a)});
        EXPECT_EQ(Call("surface_getpixel_ext", {R(b), R(7), R(7)}).Real(), 0) << "copied past the right edge";
    }
    for (const RValue& v : {far, wide})
    {
        Call("surface_copy_part", {R(b), R(0), R(0), R(a), R(0), R(0), v, v});
        EXPECT_EQ(Call("surface_getpixel_ext", {R(b), R(7), R(7)}).Real(), red) << "the whole source";
        ASSERT_EQ(Call("surface_set_target", {R(b)}).Real(), 1);
        Call("draw_clear_alpha", {R(0), R(0)});
        ASSERT_EQ(Call("surface_reset_target", {}).Real(), 1);
    }
}

// Window and mouse positions beyond the integer range are held toward their side, and the window's frame and
// place on the screen are taken off and added to them without overflowing.
TEST_F(GraphicsDevice, PositionsBeyondTheIntegerRangeKeepTheirSide)
{
    Call("window_set_position", {R(3e9), R(-1e20)});
    EXPECT_GT(Call("window_get_x", {}).Real(), 0);
    EXPECT_LT(Call("window_get_y", {}).Real(), 0);
    Call("window_set_rectangle", {R(-1e20), R(3e9), R(kWidth), R(kHeight)});
    EXPECT_LT(Call("window_get_x", {}).Real(), 0);
    EXPECT_GT(Call("window_get_y", {}).Real(), 0);
    Call("window_mouse_set", {R(3e9), R(-3e9)});
    Call("window_set_position", {R(0), R(0)});
    // A size at the top of the range is held where the frame can still be added to it.
    Call("window_set_size", {R(2147483647.0), R(2147483647.0)});
    EXPECT_EQ(g_RequestedWidth, INT32_MAX / 2);
    EXPECT_EQ(g_RequestedHeight, INT32_MAX / 2);
    g_RequestedWidth = g_RequestedHeight = -1;
    g_DisplayChangeCountdown = 0;
}

// A position given as a text or a script object that converts to no number is 0, as a real that is no number is:
// not the far end of the range, which put the window some sixteen million pixels off every screen and made a
// captured part start far left of the window, so that nothing was written.
TEST_F(GraphicsDevice, APositionThatConvertsToNoNumberIsZero)
{
    Str text("abc");
    Fixture::ValueOfObject object([] {}, NAN);
    const struct
    {
        const char* what;
        RValue value;
    } cases[] = {{"a text", text}, {"a script object", object}, {"a real", R(NAN)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Call("window_set_position", {R(30), R(40)});
        Call("window_set_position", {c.value, R(40)});
        EXPECT_EQ(Call("window_get_x", {}).Real(), 0);
        Call("window_set_rectangle", {R(30), c.value, R(kWidth), R(kHeight)});
        EXPECT_EQ(Call("window_get_y", {}).Real(), 0);
        std::filesystem::remove(folder / "part.png");
        Str name("part.png");
        Call("screen_save_part", {name, c.value, R(0), R(4), R(4)});
        EXPECT_EQ(Load("part.png").width, 4) << "the part from the window's left edge";
    }
    Call("window_set_position", {R(0), R(0)});
    g_RequestedWidth = g_RequestedHeight = -1;
    g_DisplayChangeCountdown = 0;
}

// Eight reals per monitor: the part of the rectangle inside its work area, then the work area.
TEST_F(GraphicsDevice, VisibleRectsGiveEightRealsPerMonitor)
{
    GraphicsCall::Result r = Call("window_get_visible_rects", {R(-100000), R(-100000), R(100000), R(100000)});
    ASSERT_EQ(r.v.Kind(), VALUE_ARRAY);
    const std::vector<double> values = r.Reals();
    ASSERT_EQ(values.size() % 8, 0u);
    if (values.empty()) GTEST_SKIP() << "the display layer enumerated no monitors";
    for (size_t m = 0; m < values.size(); m += 8)
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(values[m + i], values[m + 4 + i]) << "a rectangle over everything shows each whole work area";
    GraphicsCall::Result none = Call("window_get_visible_rects", {R(-300000), R(-300000), R(-200000), R(-200000)});
    const std::vector<double> missed = none.Reals();
    for (size_t m = 0; m < missed.size(); m += 8)
        EXPECT_EQ(missed[m + 2], 0) << "no overlap gives four zeros";
}

// A trimmed frame on a 64 x 64 page: its rectangle on the page, its offsets and the trimmed fractions.
TEST_F(GraphicsDevice, UvsOfAPageFrameDescribeItsPlaceAndItsTrim)
{
    g_LoadGameHooks.Texture_CreateFromImage = [](const uint8_t* image, uint32_t limit, int32_t, bool bit0)
    { return Texture_CreateFromImage(image, static_cast<int32_t>(limit), bit0 ? 1 : 0); };
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    Pack::Sprite s;
    s.name = "spr_trimmed";
    s.width = s.height = 40;
    s.frames = {0};
    w.AddSprites({s});
    w.AddTexturePages({{8, 4, 30, 20, 5, 6, 30, 20, 40, 40, 0}});
    w.AddTextures({{0, Pack::MakePng(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255))}});
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({});
    auto loaded = std::make_unique<Fixture::CLoadedContainer>(w.Finish());
    ASSERT_TRUE(loaded->fullPass) << loaded->log;
    const double sprite = Sprite_Find("spr_trimmed");
    GraphicsCall::Result t = Call("sprite_get_texture", {R(sprite), R(0)});
    EXPECT_NE(TPage_FromHandle(t.v.v64), nullptr) << "a page frame is named by its handle";
    const std::vector<double> uvs = Call("sprite_get_uvs", {R(sprite), R(0)}).Reals();
    const std::vector<double> expected = {8 / 64.0, 4 / 64.0, 38 / 64.0, 24 / 64.0, 5, 6, 0.75, 0.5};
    EXPECT_EQ(uvs, expected);
    loaded.reset();
    Sprite_FreeAll();
    g_LoadGameHooks.Texture_CreateFromImage = nullptr;
}

// Pixels written into a surface go through a staging surface (a render target cannot be locked); a copy
// with a negative destination corner shrinks and moves the source rectangle instead.
TEST_F(GraphicsDevice, PixelsWrittenIntoASurfaceAndCopiedPartlyOffItsEdge)
{
    const double a = Call("surface_create", {R(8), R(8)}).Real(), b = Call("surface_create", {R(8), R(8)}).Real();
    DeviceTexture* target = Texture_GetDeviceTexture(Surface_GetTexture(int32_t(a)));
    ASSERT_NE(target, nullptr);
    const std::vector<uint32_t> block(9, 0xFF0000FFu); // opaque, bytes blue-green-red-alpha: blue
    Graphics_WriteTexturePixels(block.data(), target, 2, 2, 3, 3);
    const auto pixel = [&](double surface, int x, int y) {
        return uint32_t(Call("surface_getpixel_ext", {R(surface), R(x), R(y)}).Real());
    };
    const uint32_t written = pixel(a, 2, 2);
    EXPECT_NE(written, pixel(a, 1, 1)) << "outside the block stays as it was";
    EXPECT_EQ(pixel(a, 4, 4), written);
    EXPECT_NE(pixel(a, 5, 5), written);

    Call("surface_copy_part", {R(b), R(-1), R(-1), R(a), R(2), R(2), R(3), R(3)});
    EXPECT_EQ(pixel(b, 0, 0), written) << "the copy lost its first row and column";
    EXPECT_EQ(pixel(b, 1, 1), written);
    EXPECT_NE(pixel(b, 2, 2), written) << "only two of the three rows and columns remain";
}

// A surface copied onto itself copies the source as it was, whether or not the rectangles overlap.
TEST_F(GraphicsDevice, ASurfaceCopiedOntoItself)
{
    const double a = Call("surface_create", {R(8), R(8)}).Real();
    DeviceTexture* target = Texture_GetDeviceTexture(Surface_GetTexture(int32_t(a)));
    ASSERT_NE(target, nullptr);
    const std::vector<uint32_t> column(8, 0xFF0000FFu);
    Graphics_WriteTexturePixels(column.data(), target, 0, 0, 1, 8);
    const auto pixel = [&](int x, int y) {
        return uint32_t(Call("surface_getpixel_ext", {R(a), R(x), R(y)}).Real());
    };
    const uint32_t blue = pixel(0, 0), other = pixel(1, 0);
    ASSERT_NE(blue, other);
    Call("surface_copy_part", {R(a), R(6), R(0), R(a), R(0), R(0), R(1), R(8)});
    EXPECT_EQ(pixel(6, 3), blue) << "apart: copied";
    Call("surface_copy_part", {R(a), R(1), R(0), R(a), R(0), R(0), R(4), R(8)});
    EXPECT_EQ(pixel(1, 0), blue) << "overlapping: the blue column moves one to the right";
    EXPECT_EQ(pixel(2, 0), other) << "the copy read what it had just written";
    EXPECT_EQ(pixel(0, 0), blue);
    Call("surface_copy", {R(a), R(1), R(1), R(a)});
    EXPECT_EQ(pixel(1, 1), blue) << "the whole surface moved down and right";
    EXPECT_EQ(pixel(2, 1), blue);
    EXPECT_EQ(pixel(3, 1), other);
    EXPECT_EQ(pixel(7, 4), blue) << "column 6 moved to 7";
    EXPECT_EQ(pixel(0, 1), blue) << "outside the destination stays as it was";
}

// With antialiasing on, a surface is drawn into through a multisampled surface: pixels written into it and
// rectangles copied into it, from another surface or from itself, land there all the same.
TEST_F(GraphicsDevice, PixelsWrittenAndCopiedIntoASurfaceUnderAntialiasing)
{
    Graphics_EndFrame(false);
    Display_SetAntialias(4);
    ASSERT_TRUE(Graphics_ResetDevice());
    ASSERT_TRUE(Graphics_BeginFrame());
    struct Restore
    {
        ~Restore()
        {
            Surface_FreeAll();
            Graphics_EndFrame(false);
            Display_SetAntialias(0);
            Graphics_ResetDevice();
            Graphics_BeginFrame();
        }
    } restore;
    if (g_MultisampleLevel == 0) GTEST_SKIP() << "the device offers no multisampling";
    const double a = Call("surface_create", {R(8), R(8)}).Real(), b = Call("surface_create", {R(8), R(8)}).Real();
    DeviceTexture* target = Texture_GetDeviceTexture(Surface_GetTexture(int32_t(a)));
    ASSERT_NE(target, nullptr);
    const std::vector<uint32_t> block(2, 0xFF0000FFu); // opaque blue, bytes blue-green-red-alpha
    Graphics_WriteTexturePixels(block.data(), target, 1, 2, 2, 1);
    const auto pixel = [&](double surface, int x, int y) {
        return uint32_t(Call("surface_getpixel_ext", {R(surface), R(x), R(y)}).Real());
    };
    const uint32_t blue = 0xFFFF0000u; // red in the low byte, alpha in the top byte
    EXPECT_EQ(pixel(a, 1, 2), blue) << "the written pixels were lost";
    EXPECT_EQ(pixel(a, 2, 2), blue);
    EXPECT_NE(pixel(a, 1, 1), blue);
    EXPECT_NE(pixel(a, 1, 3), blue);

    Call("surface_copy_part", {R(b), R(4), R(5), R(a), R(1), R(2), R(2), R(1)});
    EXPECT_EQ(pixel(b, 4, 5), blue) << "the copy between surfaces was lost";
    EXPECT_EQ(pixel(b, 5, 5), blue);
    EXPECT_NE(pixel(b, 4, 4), blue) << "rows kept their order";
    EXPECT_NE(pixel(b, 4, 6), blue);
    EXPECT_NE(pixel(b, 6, 5), blue);

    Call("surface_copy", {R(a), R(1), R(0), R(a)});
    EXPECT_EQ(pixel(a, 3, 2), blue) << "the copy onto itself was lost";
    EXPECT_EQ(pixel(a, 2, 2), blue);
    EXPECT_NE(pixel(a, 1, 2), blue) << "the copy read what it had just written";
}

TEST_F(GraphicsDevice, BuffersTakeAndGiveSurfacePixelsRowByRow)
{
    const int32_t id = int32_t(Call("surface_create", {R(2), R(2)}).Real());
    ASSERT_EQ(Call("surface_set_target", {R(id)}).Real(), 1);
    Call("draw_clear_alpha", {R(255), R(1)});
    ASSERT_EQ(Call("surface_reset_target", {}).Real(), 1);

    // Rows of 8 bytes, the second 3 bytes after the first's end; the gap is left as it was.
    Buffer_Standard buffer(1 + 8 + 3 + 8, BUFFER_FIXED, 1);
    std::memset(buffer.m_pData, 0x11, size_t(buffer.m_Size));
    buffer.GetSurface(id, 0, 1, 3);
    const std::string red("\x00\x00\xFF\xFF", 4);
    const std::string bytes(reinterpret_cast<const char*>(buffer.m_pData), size_t(buffer.m_Size));
    EXPECT_EQ(bytes, "\x11" + red + red + "\x11\x11\x11" + red + red);

    Buffer_Standard small(19, BUFFER_FIXED, 1);
    std::memset(small.m_pData, 0x11, 19);
    small.GetSurface(id, 0, 1, 3);
    EXPECT_EQ(small.m_pData[1], 0x11) << "a last row past the end: nothing is read";
    small.GetSurface(id + 1000, 0, 0, 0);
    EXPECT_EQ(small.m_pData[0], 0x11) << "no such surface";

    // The pixels count as written: a buffer grown from one byte holds them in what it has written.
    Buffer_Standard grown(1, BUFFER_GROW, 1);
    grown.Resize(24);
    grown.GetSurface(id, 0, 2, 0);
    EXPECT_EQ(grown.m_UsedSize, 18);

    // Four green pixels written back, rows packed; then a range too short is refused.
    Buffer_Standard green(16, BUFFER_FIXED, 1);
    for (int32_t i = 0; i < 4; ++i)
        std::memcpy(green.m_pData + i * 4, "\x00\xFF\x00\xFF", 4);
    green.SetSurface(id, 0, 99);
    EXPECT_EQ(Call("surface_getpixel_ext", {R(id), R(1), R(1)}).Real(), double(0xFF00FF00u));
    green.SetSurface(id, 1, 0);
    EXPECT_EQ(Call("surface_getpixel_ext", {R(id), R(0), R(0)}).Real(), double(0xFF00FF00u)) << "16 bytes from 1 do not fit";
}

// Images with their own textures tile the room from (0, 0); tiles wholly outside what the view shows change no
// pixel, so a tiny image in a huge room costs what the view holds, not what the room holds.
TEST_F(GraphicsDevice, TiledImagesWithTheirOwnTexturesCostWhatTheViewShows)
{
    CRoom room;
    room.m_Width = room.m_Height = 1024;
    Run_SetCurrentRoom(&room);
    const double surface = Call("surface_create", {R(2), R(2)}).Real();
    Call("surface_set_target", {R(surface)});
    Call("draw_clear", {R(0xFFFFFF)});
    Call("surface_reset_target", {});
    Graphics_SetViewport(0, 0, kWidth, kHeight);
    Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
    const std::vector<uint32_t> white(2 * 2, 0xFFFFFFFFu);
    const int32_t sprite = Sprite_AddEmpty();
    Sprite_Data(sprite)->LoadFromImage(white.data(), 2, 2, 1, false, false, false, 0, 0, 1);
    const int32_t background = Background_AddEmpty();
    Background_Data(background)->CreateFromColour(2, 2, 0xFFFFFF, false);
    struct Case
    {
        const char* builtin;
        std::vector<RValue> args;
    };
    const Case cases[] = {
        {"draw_surface_tiled", {R(surface), R(1), R(1)}},
        {"draw_surface_tiled_ext", {R(surface), R(1), R(1), R(1), R(1), R(0xFFFFFF), R(1)}},
        {"draw_sprite_tiled", {R(sprite), R(0), R(1), R(1)}},
        {"draw_sprite_tiled_ext", {R(sprite), R(0), R(1), R(1), R(1), R(1), R(0xFFFFFF), R(1)}},
        {"draw_background_tiled", {R(background), R(1), R(1)}},
        {"draw_background_tiled_ext", {R(background), R(1), R(1), R(1), R(1), R(0xFFFFFF), R(1)}},
    };
    // 2-pixel tiles over the 160 x 120 view, with one more at each edge.
    const int32_t visible = 2 * (kWidth / 2 + 2) * (kHeight / 2 + 2);
    for (const Case& c : cases)
    {
        ClearTo(0xFF000000u);
        FlushVertexBatch();
        Batch_ResetFrame();
        Call(c.builtin, c.args);
        FlushVertexBatch();
        EXPECT_GT(Batch_GetTriangles(), 0) << c.builtin;
        EXPECT_LE(Batch_GetTriangles(), visible) << c.builtin;
        const std::vector<uint32_t> p = Pixels();
        EXPECT_EQ(Pixel(p, 0, 0), 0xFFFFFFFFu) << c.builtin << ": the tile at -1 reaches into the view";
        EXPECT_EQ(Pixel(p, kWidth - 1, kHeight - 1), 0xFFFFFFFFu) << c.builtin;
    }
    // Drawn into a surface, what the view shows is the surface.
    const double target = Call("surface_create", {R(8), R(8)}).Real();
    Call("surface_set_target", {R(target)});
    FlushVertexBatch();
    Batch_ResetFrame();
    Call("draw_background_tiled", {R(background), R(1), R(1)});
    FlushVertexBatch();
    EXPECT_LE(Batch_GetTriangles(), 2 * 6 * 6);
    Call("surface_reset_target", {});
    EXPECT_EQ(uint32_t(Call("surface_getpixel_ext", {R(target), R(7), R(7)}).Real()), 0xFFFFFFFFu);
    EXPECT_EQ(Fixture::LastError(), "");
    Sprite_Delete(sprite);
    Background_Delete(background);
    Run_SetCurrentRoom(nullptr);
}

// A draw or read given a script object whose valueOf deletes the sprite, background or surface it names, in an
// argument converted after the lookup (a colour, a frame, a coordinate), draws or reads nothing.
TEST_F(GraphicsDevice, AnArgumentThatDeletesWhatIsDrawnOrReadLeavesTheCallWithNothingToDo)
{
    const std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    int32_t doomed = -1;
    std::function<void()> destroy;
    Fixture::ValueOfObject doom([&] { destroy(); }, 0xFFFFFF);
    const RValue k = R(0xFFFFFF);
    struct Case
    {
        const char* call;
        std::vector<RValue> rest;
    };
    const std::vector<Case> sprites = {
        {"draw_sprite_ext", {R(0), R(8), R(8), R(1), R(1), R(0), doom, R(1)}},
        {"draw_sprite_pos", {doom, R(0), R(0), R(4), R(0), R(4), R(4), R(0), R(4), R(1)}},
        {"draw_sprite_part_ext", {R(0), R(0), R(0), R(4), R(4), R(8), R(8), R(1), R(1), doom, R(1)}},
        {"draw_sprite_general", {R(0), R(0), R(0), R(4), R(4), R(8), R(8), R(1), R(1), R(0), k, k, doom, k, R(1)}},
        {"draw_sprite_stretched_ext", {R(0), R(8), R(8), R(4), R(4), doom, R(1)}},
        {"draw_sprite_tiled_ext", {R(0), R(8), R(8), R(1), R(1), doom, R(1)}},
    };
    destroy = [&] { Sprite_Delete(doomed); };
    for (const Case& c : sprites)
    {
        SCOPED_TRACE(c.call);
        doomed = Sprite_AddEmpty();
        ASSERT_TRUE(Sprite_Data(doomed)->LoadFromImage(white.data(), 4, 4, 1, false, false, false, 0, 0, 1));
        std::vector<RValue> args = c.rest;
        args.insert(args.begin(), R(doomed));
        Call(c.call, args);
        FlushVertexBatch();
        EXPECT_FALSE(Sprite_Exists(doomed));
    }
    const std::vector<Case> backgrounds = {
        {"draw_background_ext", {R(8), R(8), R(1), R(1), R(0), doom, R(1)}},
        {"draw_background_part_ext", {R(0), R(0), R(4), R(4), R(8), R(8), R(1), R(1), doom, R(1)}},
        {"draw_background_general", {R(0), R(0), R(4), R(4), R(8), R(8), R(1), R(1), R(0), doom, k, k, k, R(1)}},
        {"draw_background_stretched_ext", {R(8), R(8), R(4), R(4), doom, R(1)}},
        {"draw_background_tiled_ext", {R(8), R(8), R(1), R(1), doom, R(1)}},
    };
    destroy = [&] { Background_Delete(doomed); };
    for (const Case& c : backgrounds)
    {
        SCOPED_TRACE(c.call);
        doomed = Background_AddEmpty();
        Background_Data(doomed)->CreateFromColour(4, 4, 0xFFFFFF, true);
        std::vector<RValue> args = c.rest;
        args.insert(args.begin(), R(doomed));
        Call(c.call, args);
        FlushVertexBatch();
        EXPECT_FALSE(Background_Exists(doomed));
    }
    // A surface freed by a coordinate's conversion, with another made at once, is neither read nor written.
    int32_t fresh = -1;
    destroy = [&]
    {
        Surface_Free(doomed, false);
        fresh = Surface_Create(8, 8, -1);
    };
    const std::vector<std::pair<const char*, std::function<std::vector<RValue>(double, double)>>> surfaces = {
        {"surface_getpixel",
         [&](double s, double) {
             return std::vector<RValue>{R(s), doom, R(0)};
         }},
        {"surface_getpixel_ext",
         [&](double s, double) {
             return std::vector<RValue>{R(s), R(0), doom};
         }},
        {"surface_copy",
         [&](double s, double other) {
             return std::vector<RValue>{R(other), doom, R(0), R(s)};
         }},
        {"surface_copy_part", [&](double s, double other)
         { return std::vector<RValue>{R(other), R(0), R(0), R(s), doom, R(0), R(8), R(8)}; }},
    };
    for (const auto& [call, args] : surfaces)
    {
        SCOPED_TRACE(call);
        const double other = Call("surface_create", {R(8), R(8)}).Real();
        doomed = int32_t(Call("surface_create", {R(8), R(8)}).Real());
        Call(call, args(doomed, other));
        FlushVertexBatch();
        EXPECT_FALSE(Surface_Exists(doomed));
        Call("surface_free", {R(fresh)});
        Call("surface_free", {R(other)});
    }
}

// The game's variables reach a built-in as bare copies: a file name whose variable the conversion of the
// surface or of the rectangle frees is the name the call was given.
TEST_F(GraphicsDevice, ASurfaceSavedUnderANameThatAConversionFreesIsSavedUnderTheNameGiven)
{
    const double id = Call("surface_create", {R(4), R(2)}).Real();
    Fixture::HeldText held;
    Fixture::ValueOfObject freeing([&] { held.Free(); }, id);
    Call("surface_save", {freeing, held.Hold("whole.png")});
    EXPECT_EQ(Load("whole.png").width, 4);
    Fixture::ValueOfObject::SetAnswer(2);
    Call("surface_save_part", {R(id), held.Hold("part.png"), R(0), R(0), freeing, R(1)});
    EXPECT_EQ(Load("part.png").width, 2);
}

// A captured part is saved under the name it was given, though converting a side frees the variable's text.
TEST_F(GraphicsDevice, AScreenPartSavedUnderANameThatAConversionFreesIsSavedUnderTheNameGiven)
{
    ClearTo(0xFF000000u);
    Fixture::HeldText held;
    Fixture::ValueOfObject freeing([&] { held.Free(); }, 3);
    Call("screen_save_part", {held.Hold("capture.png"), R(0), R(0), freeing, R(2)});
    EXPECT_EQ(Load("capture.png").width, 3);
}

// A user primitive draws with the texture it was begun with or not at all: a surface freed before the end, with
// or without another made in its slot since, leaves the primitive undrawn.
TEST_F(GraphicsDevice, APrimitiveWhoseTextureIsFreedBeforeItsEndDrawsNothing)
{
    auto filled = [&](double colour)
    {
        const double s = Call("surface_create", {R(8), R(8)}).Real();
        Call("surface_set_target", {R(s)});
        Call("draw_clear", {R(colour)});
        Call("surface_reset_target", {});
        return s;
    };
    auto triangle = [&]
    {
        Call("draw_vertex_texture", {R(0), R(0), R(0), R(0)});
        Call("draw_vertex_texture", {R(40), R(0), R(1), R(0)});
        Call("draw_vertex_texture", {R(0), R(40), R(0), R(1)});
        Call("draw_primitive_end", {});
        return Pixel(Pixels(), 5, 5);
    };
    const double blue = filled(0xFF0000);
    GraphicsCall::Result texture = Call("surface_get_texture", {R(blue)});
    ClearTo(0xFF000000u);
    Call("draw_primitive_begin_texture", {R(4), texture.v});
    EXPECT_EQ(triangle(), 0xFF0000FFu) << "the surface's own texture";

    for (const bool remade : {false, true})
    {
        SCOPED_TRACE(remade ? "another surface in the slot" : "the slot left free");
        ClearTo(0xFF000000u);
        const double doomed = filled(0xFF0000);
        GraphicsCall::Result t = Call("surface_get_texture", {R(doomed)});
        Call("draw_primitive_begin_texture", {R(4), t.v});
        Call("surface_free", {R(doomed)});
        const double green = remade ? filled(0x00FF00) : -1;
        if (remade)
        {
            EXPECT_EQ(Call("surface_get_texture", {R(green)}).v.v64, t.v.v64) << "the slot is taken again";
        }
        EXPECT_EQ(triangle(), 0xFF000000u);
        // A second end repeats the primitive, and draws nothing of it either.
        Call("draw_primitive_end", {});
        EXPECT_EQ(Pixel(Pixels(), 5, 5), 0xFF000000u);
        if (remade) Call("surface_free", {R(green)});
    }
    Call("surface_free", {R(blue)});
}

// A user primitive's texture is taken by its whole value: NaN and the infinities name none, and a 64-bit integer
// past 32 bits is refused as no texture the game was given, where both were read as the first texture or the one
// its low 32 bits named.
TEST_F(GraphicsDevice, APrimitiveTextureThatIsNoWholeNumberOf32BitsNamesNone)
{
    const double green = Call("surface_create", {R(8), R(8)}).Real();
    Call("surface_set_target", {R(green)});
    Call("draw_clear", {R(0x00FF00)});
    Call("surface_reset_target", {});
    GraphicsCall::Result texture = Call("surface_get_texture", {R(green)});
    const int64_t slot = texture.v.v64;
    struct Case
    {
        const char* what;
        RValue texture;
        uint32_t pixel; // white without a texture, green with the surface's
        bool refused;
    };
    const Case cases[] = {
        {"the texture as a 64-bit integer", Fixture::Kind(VALUE_INT64, slot), 0xFF00FF00u, false},
        {"not a number", R(std::nan("")), 0xFFFFFFFFu, false},
        {"an infinity", R(-HUGE_VAL), 0xFFFFFFFFu, false},
        {"a 64-bit integer past 32 bits", Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + slot), 0xFF000000u, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearTo(0xFF000000u);
        g_ErrorAborting = false;
        ClearError();
        Call("draw_primitive_begin_texture", {R(4), c.texture});
        Call("draw_vertex_texture", {R(0), R(0), R(0), R(0)});
        Call("draw_vertex_texture", {R(40), R(0), R(1), R(0)});
        Call("draw_vertex_texture", {R(0), R(40), R(0), R(1)});
        Call("draw_primitive_end", {});
        FlushVertexBatch();
        EXPECT_EQ(bool(Reported("Illegal texture supplied.")), c.refused);
        IDirect3DBaseTexture9* bound = nullptr;
        g_pD3DDevice->GetTexture(DWORD(g_BaseTextureStage), &bound);
        if (bound != nullptr) bound->Release();
        if (!c.refused)
        {
            EXPECT_EQ(bound != nullptr, c.pixel == 0xFF00FF00u) << "a texture is bound";
        }
        EXPECT_EQ(Pixel(Pixels(), 5, 5), c.pixel);
        g_ErrorAborting = false;
        RoomRequest = -1;
    }
    Call("surface_free", {R(green)});
}

// The texture queries take a texture by its whole value, as the primitives do: NaN and the infinities name none and
// a 64-bit integer past 32 bits is no slot, where they were read as the first texture or the one the low 32 bits
// named.
TEST_F(GraphicsDevice, ATextureQueryOfANumberThatIsNoWholeNumberOf32BitsNamesNone)
{
    const double surface = Call("surface_create", {R(6), R(6)}).Real();
    GraphicsCall::Result texture = Call("surface_get_texture", {R(surface)});
    const int64_t slot = texture.v.v64;
    ASSERT_TRUE(Texture_Exists(0)) << "the first texture, which NaN was read as";
    EXPECT_EQ(Call("texture_exists", {Fixture::Kind(VALUE_INT64, slot)}).Real(), 1);
    for (const RValue& bad : {R(std::nan("")), R(-HUGE_VAL), Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + slot)})
    {
        SCOPED_TRACE(bad.Kind() == VALUE_INT64 ? "a 64-bit integer past 32 bits" : "no finite number");
        EXPECT_EQ(Call("texture_exists", {bad}).Real(), 0);
        EXPECT_EQ(Call("texture_get_width", {bad}).Real(), 1);
        EXPECT_EQ(Call("texture_get_height", {bad}).Real(), 1);
        Call("texture_preload", {bad});
        Call("texture_set_priority", {bad, R(1)});
    }
    Call("surface_free", {R(surface)});
}

// A pixel read while a surface is the target is read from the whole surface, also where it reaches past the
// window's size, and past the surface's own edge there is none.
TEST_F(GraphicsDevice, APixelReadFromASurfaceLargerThanTheWindowReachesItsEdge)
{
    const double id = Call("surface_create", {R(kWidth * 3), R(kHeight * 3)}).Real();
    ASSERT_EQ(Call("surface_set_target", {R(id)}).Real(), 1);
    Call("draw_clear", {R(0x0000FF)});
    Draw_SetColour(0x00FF00);
    const double x = kWidth * 3 - 1, y = kHeight * 3 - 1;
    Call("draw_rectangle", {R(x - 1), R(y - 1), R(x - 1), R(y - 1), R(0)});
    EXPECT_EQ(Call("draw_getpixel", {R(x - 1), R(y - 1)}).Real(), double(0x00FF00)) << "the corner drawn";
    EXPECT_EQ(Call("draw_getpixel_ext", {R(x), R(y)}).Real(), double(0xFF0000FFu)) << "the surface's last pixel";
    EXPECT_EQ(Call("draw_getpixel", {R(kWidth + 5), R(5)}).Real(), double(0x0000FF)) << "right of the window's size";
    EXPECT_EQ(Call("draw_getpixel_ext", {R(x + 1), R(5)}).Real(), 0) << "past the surface";
    ASSERT_EQ(Call("surface_reset_target", {}).Real(), 1);
    ClearTo(0xFF0000FFu);
    EXPECT_EQ(Call("draw_getpixel", {R(kWidth - 1), R(kHeight - 1)}).Real(), double(0xFF0000)) << "the screen's";
    EXPECT_EQ(Call("draw_getpixel_ext", {R(kWidth), R(0)}).Real(), 0) << "past the screen";
    Call("surface_free", {R(id)});
}

// A primitive kind and a health bar's direction are choices by their whole value: a 64-bit integer past 32 bits
// names no kind and no direction, where its low word chose the triangle list or the bar that fills from the right.
TEST_F(GraphicsDevice, APrimitiveKindOrBarDirectionPast32BitsChoosesNone)
{
    const RValue pastKind = Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 4);
    const RValue pastDirection = Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1);
    for (const char* begin : {"draw_primitive_begin", "draw_primitive_begin_texture"})
    {
        SCOPED_TRACE(begin);
        ClearTo(0xFF000000u);
        Call(begin, {pastKind, R(-1)});
        for (const double xy : {0.0, 40.0})
            Call("draw_vertex", {R(xy), R(0)});
        Call("draw_vertex", {R(0), R(40)});
        Call("draw_primitive_end", {});
        EXPECT_EQ(Call("draw_getpixel", {R(5), R(5)}).Real(), 0) << "no triangle is drawn";
    }
    ClearTo(0xFF000000u);
    Call("draw_healthbar", {R(0), R(0), R(19), R(3), R(50), R(0), R(0xFF), R(0xFF), pastDirection, R(0), R(0)});
    EXPECT_EQ(Call("draw_getpixel", {R(2), R(1)}).Real(), double(0xFF)) << "the bar fills from the left";
    EXPECT_EQ(Call("draw_getpixel", {R(17), R(1)}).Real(), 0);
}

// A blend mode, a blend factor, the alpha test's reference and the window's cursor are chosen by their whole value:
// a 64-bit integer past 32 bits chooses none of them, where its low word chose additive blending, the factor one,
// a reference of 128 and the hidden cursor.
TEST_F(GraphicsDevice, ABlendAlphaReferenceOrCursorPast32BitsChoosesNone)
{
    auto past = [](int64_t low) { return Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + low); };
    // A dark red square over dark red: normal blending keeps its red, adding doubles it, factors of zero draw black.
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        double red;
    };
    const Case cases[] = {{"draw_set_blend_mode", {past(1)}, 0x60},
                          {"draw_set_blend_mode_ext", {past(2), past(2)}, 0}};
    Call("draw_set_colour", {R(0x60)});
    for (const Case& c : cases)
    {
        ClearTo(0xFF600000u);
        Call(c.name, c.args);
        Call("draw_rectangle", {R(0), R(0), R(9), R(9), R(0)});
        EXPECT_EQ(Call("draw_getpixel", {R(5), R(5)}).Real(), c.red) << c.name;
        Call("draw_set_blend_mode", {R(0)});
    }
    Call("draw_set_alpha_test_ref_value", {past(128)});
    EXPECT_GT(Call("draw_get_alpha_test_ref_value", {}).Real(), 255) << "beyond every alpha";
    Call("draw_set_alpha_test_ref_value", {R(0)});
    Call("window_set_cursor", {R(0)});
    Call("window_set_cursor", {past(-1)});
    EXPECT_NE(Call("window_get_cursor", {}).Real(), -1) << "the cursor is not hidden";
    Call("window_set_cursor", {R(0)});
}
