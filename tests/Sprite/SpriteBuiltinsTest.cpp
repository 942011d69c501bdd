// The sprite and background resource built-ins through the built-in table: queries of present, deleted and
// skeleton sprites, the box setters' edges, copies refused by kind, PNG saves read back from the save area,
// and the prefetch walks with their console lines.
#include "Files/Background/Background_Main.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/PNG_Reader.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Instance/Instance.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Runtime/Paths.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/SpriteFixtures.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
// Column x of the image has red x, so frames can be told apart by their first column.
std::vector<uint8_t> StripPng(int32_t w, int32_t h)
{
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {uint8_t(x), 0, 200, 255});
    return Pack::MakePng(w, h, rgba);
}

class SpriteBuiltins : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        static const bool registered = [] {
            Function_Resource_Init();
            Function_Action_Init();
            return true;
        }();
        (void)registered;
        folder = std::filesystem::temp_directory_path() / ("sprite-builtins-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Run_SetSaveDirectory((folder.string() + "/").c_str());
        ASSERT_TRUE(Fixture::WriteFile((folder / "strip.png").string(), StripPng(30, 10)));
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        Background_FreeAll();
        Run_SetSaveDirectory("");
        std::filesystem::remove_all(folder);
        DeviceRunnerFixture::TearDown();
    }

    // The decoded pixels (blue, green, red, alpha words) of a PNG written into the save area; empty when
    // there is none.
    std::vector<uint32_t> ReadPng(const char* name, int32_t* w, int32_t* h)
    {
        std::ifstream in(folder / name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        if (bytes.empty()) return {};
        const uint32_t* pixels = PNG_Decode(bytes.data(), int32_t(bytes.size()), w, h, false);
        std::vector<uint32_t> out(pixels, pixels + size_t(*w) * size_t(*h));
        PNG_Release();
        return out;
    }

    std::filesystem::path folder;
};
} // namespace

TEST_F(SpriteBuiltins, QueriesOfPresentDeletedAndSkeletonSprites)
{
    int32_t plain = -1, bones = -1;
    Fixture_NewSprite(12, 8, 3, 2, 1, &plain);
    Fixture_NewSprite(4, 4, 1, 0, 0, &bones)->m_Kind = SPRITE_KIND_SKELETAL;
    EXPECT_EQ(Call("sprite_get_number", {R(plain)}).Real(), 3.0);
    EXPECT_EQ(Call("sprite_get_number", {R(bones)}).Real(), 2147483647.0);
    EXPECT_EQ(Call("sprite_get_width", {R(plain)}).Real(), 12.0);
    EXPECT_EQ(Call("sprite_get_xoffset", {R(plain)}).Real(), 2.0);
    EXPECT_EQ(Call("sprite_get_bbox_right", {R(plain)}).Real(), 11.0);

    EXPECT_EQ(Call("sprite_delete", {R(plain)}).Real(), 1.0);
    EXPECT_EQ(Call("sprite_delete", {R(plain)}).Real(), -1.0);
    for (const char* query : {"sprite_get_width", "sprite_get_number", "sprite_get_precise", "sprite_get_bbox_mode"})
        EXPECT_EQ(Call(query, {R(plain)}).Real(), -1.0) << query << " of a deleted sprite";
    EXPECT_EQ(Call("sprite_exists", {R(plain)}).Real(), 0.0);
    EXPECT_EQ(Call("sprite_get_name", {R(plain)}).Text(), "<undefined>");
    EXPECT_EQ(Call("sprite_duplicate", {R(plain)}).Real(), -1.0);

    testing::internal::CaptureStdout();
    EXPECT_EQ(Call("sprite_add_sprite", {R(0)}).Real(), -1.0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("unsupported function"), std::string::npos);
    EXPECT_EQ(Call("sprite_set_cache_size", {R(bones), R(4)}).Real(), 0.0);
}

// A sprite, background or font given as NaN, an infinity or a 64-bit integer past 32 bits is none, where the
// getter read it as 0: sprite_delete, background_delete and font_delete deleted asset 0 of their kind, and the
// queries, setters and copies reached it.
TEST_F(SpriteBuiltins, AnAssetNamedByANumberThatIsNoWholeNumberOf32BitsIsNone)
{
    int32_t sprite = -1;
    Fixture_NewSprite(12, 8, 3, 2, 1, &sprite);
    ASSERT_EQ(sprite, 0);
    const double background = Call("background_create_gradient", {R(8), R(4), R(0xFF), R(0xFF0000), R(0)}).Real();
    ASSERT_EQ(background, 0);
    const double font = Call("font_add_sprite", {R(sprite), R(65), R(1), R(2)}).Real();
    ASSERT_GE(font, 0);
    for (const RValue& bad : {R(std::nan("")), R(INFINITY), Fixture::Kind(VALUE_INT64, int64_t{1} << 32)})
    {
        ErrorCapture errors;
        EXPECT_EQ(Call("sprite_exists", {bad}).Real(), 0.0);
        EXPECT_EQ(Call("background_exists", {bad}).Real(), 0.0);
        EXPECT_EQ(Call("font_exists", {bad}).Real(), 0.0);
        EXPECT_EQ(Call("sprite_duplicate", {bad}).Real(), -1.0);
        Call("sprite_set_offset", {bad, R(5), R(5)});
        EXPECT_EQ(Call("sprite_delete", {bad}).Real(), -1.0);
        EXPECT_EQ(Call("background_delete", {bad}).Real(), 0.0);
        EXPECT_TRUE(errors.Reported("Trying to delete non-existing background."));
        errors.Reset();
        if (font == 0)
        {
            EXPECT_EQ(Call("font_delete", {bad}).Real(), 0.0);
            EXPECT_TRUE(errors.Reported("Trying to delete non-existing font."));
        }
        EXPECT_EQ(Call("sprite_exists", {R(sprite)}).Real(), 1.0);
        EXPECT_EQ(Call("sprite_get_xoffset", {R(sprite)}).Real(), 2.0);
        EXPECT_EQ(Call("background_exists", {R(background)}).Real(), 1.0);
        EXPECT_EQ(Call("font_exists", {R(font)}).Real(), 1.0);
    }
    Call("font_delete", {R(font)});
}

TEST_F(SpriteBuiltins, BoxModeAndBoxKeepToTheirRules)
{
    int32_t s = -1;
    CSprite* sprite = Fixture_NewSprite(10, 10, 1, 0, 0, &s);
    Call("sprite_set_bbox", {R(s), R(2), R(3), R(4), R(5)});
    EXPECT_EQ(sprite->m_BBoxLeft, 0) << "the box is set only in manual mode";
    for (double mode : {3.0, -1.0})
    {
        Call("sprite_set_bbox_mode", {R(s), R(mode)});
        EXPECT_EQ(sprite->m_BBoxMode, 0) << "mode " << mode << " is ignored";
    }
    Call("sprite_set_bbox_mode", {R(s), R(2)});
    Call("sprite_set_bbox", {R(s), R(2), R(3), R(4), R(5)});
    EXPECT_EQ(Call("sprite_get_bbox_left", {R(s)}).Real(), 2.0);
    EXPECT_EQ(Call("sprite_get_bbox_bottom", {R(s)}).Real(), 5.0);
    Call("sprite_set_offset", {R(s), R(5), R(6)});
    EXPECT_EQ(Call("sprite_get_yoffset", {R(s)}).Real(), 6.0);
    // A mode that is no whole number of 32 bits is no mode either, where NaN was read as automatic and a 64-bit
    // integer by its low bits.
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = (int64_t(1) << 32) + 1;
    for (const RValue& mode : {R(std::nan("")), R(INFINITY), wide})
    {
        Call("sprite_set_bbox_mode", {R(s), mode});
        EXPECT_EQ(sprite->m_BBoxMode, 2) << "kind " << mode.Kind() << ", " << mode.val;
        EXPECT_EQ(Call("sprite_get_bbox_left", {R(s)}).Real(), 2.0) << "the manual box stays";
    }
}

// sprite_collision_mask given a box mode or mask kind as a 64-bit integer past 32 bits takes it by its whole value,
// which is none of the modes and kinds: the box stays and the masks mark nothing, where it was read by its low bits,
// so that 2^32 + 2 laid a manual box and 2^32 + 1 filled it.
TEST_F(SpriteBuiltins, ACollisionMaskModeOrKindPast32BitsIsNone)
{
    Str strip("strip.png");
    const double s = Call("sprite_add", {strip, R(1), R(0), R(0), R(0), R(0)}).Real();
    ASSERT_GE(s, 0.0);
    const CSprite* sprite = Sprite_Data(int32_t(s));
    RValue mode = R(0), kind = R(0);
    mode.kind = kind.kind = VALUE_INT64;
    mode.v64 = (int64_t(1) << 32) + 2;
    kind.v64 = (int64_t(1) << 32) + 1;
    Call("sprite_collision_mask", {R(s), R(0), R(2), R(1), R(1), R(5), R(5), R(1), R(0)});
    ASSERT_EQ(Call("sprite_get_bbox_right", {R(s)}).Real(), 5.0);
    Call("sprite_collision_mask", {R(s), R(0), mode, R(0), R(0), R(20), R(9), kind, R(0)});
    EXPECT_EQ(Call("sprite_get_bbox_right", {R(s)}).Real(), 5.0) << "the box stays";
    ASSERT_GT(sprite->m_MaskCount, 0);
    EXPECT_EQ(sprite->m_pMasks[0].bytes[2 * 30 + 2], 0) << "no kind marks a pixel";
}

// A box edge, an origin or a saved frame past the 32-bit range, as a real or a 64-bit integer, lies beyond the end
// it is past: a manual box or an origin reaches that far, a mask's box is held at the image's edge on that side and
// no such frame is there to save. The integer getter read a real there as the lowest integer and a 64-bit integer by
// its low word, so a box or origin of 3e9 reached the other way and 2^32 was 0, a frame there.
TEST_F(SpriteBuiltins, EdgesOriginsFramesAndImageCountsPast32BitsLieBeyondTheirEnd)
{
    Str strip("strip.png"), saved("past.png");
    const double s = Call("sprite_add", {strip, R(1), R(0), R(0), R(0), R(0)}).Real();
    ASSERT_GE(s, 0.0);
    const CSprite* sprite = Sprite_Data(int32_t(s));
    auto wide = [](int64_t v)
    {
        RValue r = R(0);
        r.kind = VALUE_INT64;
        r.v64 = v;
        return r;
    };
    struct Case
    {
        RValue value;
        bool high;
    };
    const Case cases[] = {{R(3e9), true},
                          {R(1e12), true},
                          {wide(int64_t(1) << 32), true},
                          {R(-3e9), false},
                          {wide(-(int64_t(1) << 32)), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.value.Kind() << ", " << c.value.val << " / " << c.value.v64);
        const double end = c.high ? 2147483647.0 : -2147483648.0;
        Call("sprite_collision_mask", {R(s), R(0), R(2), R(0), R(0), c.value, c.value, R(1), R(0)});
        EXPECT_EQ(Call("sprite_get_bbox_right", {R(s)}).Real(), c.high ? 29.0 : 0.0);
        EXPECT_EQ(Call("sprite_get_bbox_bottom", {R(s)}).Real(), c.high ? 9.0 : 0.0);
        ASSERT_GT(sprite->m_MaskCount, 0);
        EXPECT_EQ(sprite->m_pMasks[0].bytes[9 * 30 + 29], c.high ? 1 : 0) << "the far corner";
        Call("sprite_set_bbox_mode", {R(s), R(2)});
        Call("sprite_set_bbox", {R(s), R(0), R(0), c.value, c.value});
        EXPECT_EQ(Call("sprite_get_bbox_right", {R(s)}).Real(), end);
        EXPECT_EQ(Call("sprite_get_bbox_bottom", {R(s)}).Real(), end);
        Call("sprite_set_bbox_mode", {R(s), R(0)});
        Call("sprite_set_offset", {R(s), c.value, c.value});
        EXPECT_EQ(Call("sprite_get_xoffset", {R(s)}).Real(), end);
        EXPECT_EQ(Call("sprite_get_yoffset", {R(s)}).Real(), end);
        const double added = Call("sprite_add", {strip, R(1), R(0), R(0), c.value, c.value}).Real();
        EXPECT_EQ(Call("sprite_get_xoffset", {R(added)}).Real(), end) << "an added sprite's origin";
        Call("sprite_replace", {R(added), strip, R(1), R(0), R(0), R(0), c.value});
        EXPECT_EQ(Call("sprite_get_yoffset", {R(added)}).Real(), end) << "a replaced sprite's origin";
        // An image count past the strip's width leaves no column for a frame; below 1 it counts as 1.
        const double cut = Call("sprite_add", {strip, c.value, R(0), R(0), R(0), R(0)}).Real();
        EXPECT_EQ(Call("sprite_get_number", {R(cut)}).Real(), c.high ? 0.0 : 1.0) << "an added strip's image count";
        Call("sprite_replace", {R(added), strip, c.value, R(0), R(0), R(0), R(0)});
        EXPECT_EQ(Call("sprite_get_number", {R(added)}).Real(), c.high ? 0.0 : 1.0) << "a replaced strip's image count";
        Call("sprite_replace_alpha", {R(added), strip, c.value, R(0), R(0), R(0), R(0)});
        EXPECT_EQ(Call("sprite_get_number", {R(added)}).Real(), c.high ? 0.0 : 1.0) << "an alpha strip's image count";
        std::filesystem::remove(folder / "past.png");
        testing::internal::CaptureStdout();
        Call("sprite_save", {R(s), c.value, saved});
        EXPECT_NE(testing::internal::GetCapturedStdout().find("sprite_save() failed - no bitmap data available"),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder / "past.png")) << "no frame is saved";
    }
}

TEST_F(SpriteBuiltins, CopiesBetweenKindsAreRefusedInOrder)
{
    int32_t bitmap = -1, vector = -1, skeleton = -1;
    Fixture_NewSprite(4, 4, 1, 0, 0, &bitmap);
    Fixture_NewSprite(4, 4, 1, 0, 0, &vector)->m_Kind = SPRITE_KIND_VECTOR;
    Fixture_NewSprite(4, 4, 1, 0, 0, &skeleton)->m_Kind = SPRITE_KIND_SKELETAL;
    struct Case
    {
        const char* name;
        int32_t destination, source;
        const char* message;
    };
    const Case cases[] = {
        {"sprite_assign", bitmap, 99, "Cannot assign to or from non-existing sprite"},
        {"sprite_assign", vector, skeleton,
         "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_assign", skeleton, vector,
         "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_merge", skeleton, bitmap,
         "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_merge", bitmap, skeleton,
         "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {"sprite_merge", 99, bitmap, "Cannot merge to or from non-existing sprite"},
        {"sprite_merge", bitmap, bitmap, "sprite_merge() requires the destination sprite to have been duplicated"},
        {"sprite_set_alpha_from_sprite", vector, bitmap,
         "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite"},
    };
    for (const Case& c : cases)
    {
        ErrorCapture errors;
        Call(c.name, {R(c.destination), R(c.source)});
        EXPECT_TRUE(errors.Reported(c.message)) << c.name << ": " << errors.Report();
    }
    ErrorCapture errors;
    EXPECT_TRUE(Call("sprite_duplicate", {R(vector)}).Undefined());
    EXPECT_TRUE(errors.Reported("sprite_duplicate: not supported for vector sprites"));
    errors.Reset();
    Call("sprite_collision_mask", {R(vector), R(0), R(0), R(0), R(0), R(3), R(3), R(0), R(0)});
    EXPECT_TRUE(errors.Reported("sprite_collision_mask: not supported for vector sprites"));
    errors.Reset();
    Call("sprite_set_precise", {R(vector), R(1)});
    EXPECT_TRUE(errors.Reported("sprite_set_precise: can't set precise collision on vector sprite"));
}

TEST_F(SpriteBuiltins, SavedFramesAndStripsReadBack)
{
    Str strip("strip.png");
    const double whole = Call("sprite_add", {strip, R(0), R(0), R(0), R(0), R(0)}).Real();
    ASSERT_GE(whole, 0.0);
    EXPECT_EQ(Call("sprite_get_number", {R(whole)}).Real(), 1.0) << "imgnumb 0 counts as 1";
    const double three = Call("sprite_add", {strip, R(3), R(0), R(0), R(1), R(2)}).Real();
    ASSERT_EQ(three, whole + 1);
    EXPECT_EQ(Call("sprite_get_width", {R(three)}).Real(), 10.0);
    Str missing("no-such.png");
    EXPECT_EQ(Call("sprite_add", {missing, R(1), R(0), R(0), R(0), R(0)}).Real(), -1.0);

    Str one("one.png"), all("all.png");
    Call("sprite_save", {R(three), R(2), one});
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels = ReadPng("one.png", &w, &h);
    ASSERT_EQ(pixels.size(), 100u);
    EXPECT_EQ((pixels[0] >> 16) & 0xFF, 20u) << "frame 2 starts at column 20";
    EXPECT_EQ(pixels[0] & 0xFF, 200u) << "blue stays blue";

    Call("sprite_save_strip", {R(three), all});
    pixels = ReadPng("all.png", &w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 10);
    ASSERT_EQ(pixels.size(), 300u);
    EXPECT_EQ((pixels[29] >> 16) & 0xFF, 29u);

    // Frames without pixels of their own, and frame numbers past the end, write nothing.
    int32_t container = -1;
    Fixture_NewSprite(4, 4, 1, 0, 0, &container);
    for (double frame : {0.0, 7.0})
    {
        const double sprite = frame == 0.0 ? container : three;
        Str none("none.png");
        testing::internal::CaptureStdout();
        Call("sprite_save", {R(sprite), R(frame), none});
        EXPECT_NE(testing::internal::GetCapturedStdout().find("sprite_save() failed - no bitmap data available"),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder / "none.png"));
    }
}

TEST_F(SpriteBuiltins, BackgroundsMadeAtRunTime)
{
    const int32_t before = Background_Count();
    const double gradient = Call("background_create_gradient", {R(8), R(4), R(0xFF), R(0xFF0000), R(0)}).Real();
    EXPECT_EQ(gradient, before);
    EXPECT_EQ(Background_Count(), before + 1);
    EXPECT_EQ(Call("background_get_width", {R(gradient)}).Real(), 8.0);
    EXPECT_EQ(Call("background_get_preload", {R(gradient)}).Real(), 1.0);
    const double copy = Call("background_duplicate", {R(gradient)}).Real();
    EXPECT_EQ(copy, gradient + 1);
    Str saved("back.png");
    Call("background_save", {R(copy), saved});
    int32_t w = 0, h = 0;
    EXPECT_EQ(ReadPng("back.png", &w, &h).size(), 32u);

    struct Case
    {
        const char* name;
        double result;
        const char* message;
    };
    const Case cases[] = {
        {"background_delete", 0, "Trying to delete non-existing background."},
        {"background_duplicate", -1, "Trying to duplicate non-existing background."},
        {"background_save", -2, "Trying to save non-existing background bitmap."},
        {"background_assign", -2, "Error assigning a background."},
    };
    for (const Case& c : cases)
    {
        ErrorCapture errors;
        const BuiltinCall::Result r = Call(c.name, {R(99), saved});
        EXPECT_TRUE(errors.Reported(c.message)) << c.name;
        if (c.result != -2)
        {
            EXPECT_EQ(r.Real(), c.result) << c.name;
        }
    }
    EXPECT_EQ(Call("background_get_width", {R(99)}).Real(), -1.0);
    EXPECT_EQ(Call("background_get_smooth", {R(99)}).Real(), -1.0);
    EXPECT_EQ(Call("background_get_name", {R(99)}).Text(), "<undefined>");
    EXPECT_EQ(Call("background_delete", {R(gradient)}).Real(), 1.0);
    EXPECT_EQ(Call("background_exists", {R(gradient)}).Real(), 0.0);
}

TEST_F(SpriteBuiltins, PrefetchMultiSkipsWrongEntriesAndStopsAtAVectorSprite)
{
    int32_t bitmap = -1, vector = -1;
    Fixture_NewSprite(4, 4, 1, 0, 0, &bitmap);
    Fixture_NewSprite(4, 4, 1, 0, 0, &vector)->m_Kind = SPRITE_KIND_VECTOR;
    RValue list = Fixture::Undefined();
    list.kind = VALUE_ARRAY;
    list.pRefArray = RefArray_Create(&list);
    const RValue first = R(bitmap), third = R(vector);
    Str x("x");
    const RValue second = x;
    RefArray_SetElement(&list, &first, 0);
    RefArray_SetElement(&list, &second, 1);
    RefArray_SetElement(&list, &third, 2);

    testing::internal::CaptureStdout();
    const double answer = Call("sprite_prefetch_multi", {list}).Real();
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answer, -1.0);
    EXPECT_NE(lines.find("sprite_prefetch_multi: array entry 1 has wrong type"), std::string::npos) << lines;
    EXPECT_NE(lines.find("not supported for vector sprites (sprite id " + std::to_string(vector) + ")"),
              std::string::npos);
    RValueRelease(&list);

    testing::internal::CaptureStdout();
    EXPECT_EQ(Call("sprite_prefetch", {R(77)}).Real(), 0.0) << "a missing index answers 0 all the same";
    EXPECT_EQ(Call("sprite_prefetch", {R(bitmap)}).Real(), 0.0);
    EXPECT_EQ(Call("sprite_prefetch_multi", {R(3)}).Real(), -1.0);
    const std::string more = testing::internal::GetCapturedStdout();
    EXPECT_NE(more.find("sprite_prefetch: Sprite id 77 not found"), std::string::npos);
    EXPECT_NE(more.find("sprite_prefetch_multi: parameter should be array of sprite indices"), std::string::npos);
}

// Compiled code and the bytecode machine hold whole numbers as 32- or 64-bit integers and truth values as bools:
// an array of such indices names its sprites and backgrounds like one of reals, where every entry was refused as of
// the wrong type and nothing was made resident.
TEST_F(SpriteBuiltins, PrefetchMultiTakesIndicesHeldAsIntegersOrBools)
{
    int32_t vector = -1;
    Fixture_NewSprite(4, 4, 1, 0, 0, &vector)->m_Kind = SPRITE_KIND_VECTOR;
    const int32_t background = Background_AddEmpty();
    const auto listOf = [](std::initializer_list<RValue> entries)
    {
        RValue list = Fixture::Undefined();
        list.kind = VALUE_ARRAY;
        list.pRefArray = RefArray_Create(&list);
        int32_t i = 0;
        for (const RValue& entry : entries)
            RefArray_SetElement(&list, &entry, i++);
        return list;
    };
    RValue sprites = listOf({Fixture::Kind(VALUE_INT64, 77), Fixture::Kind(VALUE_INT32, vector)});
    RValue backgrounds = listOf({Fixture::Kind(VALUE_INT32, background), Fixture::Kind(VALUE_INT64, 55),
                                 Fixture::Kind(VALUE_BOOL, 0)});
    backgrounds.pRefArray->pRows[0].pData[2].val = 1.0;

    testing::internal::CaptureStdout();
    EXPECT_EQ(Call("sprite_prefetch_multi", {sprites}).Real(), -1.0) << "the vector sprite stops the walk";
    EXPECT_EQ(Call("background_prefetch_multi", {backgrounds}).Real(), 0.0);
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines.find("wrong type"), std::string::npos) << lines;
    EXPECT_NE(lines.find("sprite_prefetch_multi: Sprite id 77 not found"), std::string::npos) << lines;
    EXPECT_NE(lines.find("not supported for vector sprites (sprite id " + std::to_string(vector) + ")"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("background_prefetch_multi: Background id 55 not found"), std::string::npos) << lines;
    RValueRelease(&sprites);
    RValueRelease(&backgrounds);
}

// The older, longer argument lists set the flags the registered forms fix, each read as a test above 0 like
// their registered neighbours, so 0.7 counts as false.
TEST_F(SpriteBuiltins, GrabbedAndReplacedSpritesTakeTheirFlagsFromEitherArgumentForm)
{
    const int32_t surface = Surface_Create(8, 8, -1);
    ASSERT_GE(surface, 0);
    struct Case
    {
        std::vector<double> args; // after the surface
        double transparent, smooth, precise, preload;
    };
    const Case cases[] = {
        {{0, 0, 4, 4, 0, 1, 1, 2}, 0, 1, 1, 0},
        {{0, 0, 4, 4, 0.7, 0.7, 1, 2}, 0, 0, 1, 0},
        {{0, 0, 4, 4, 0.7, 0, 0, 1, 1, 2}, 0, 0, 0, 1},
        {{0, 0, 4, 4, 1, 0.7, 1, 0.7, 1, 2}, 0, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args{R(surface)};
        for (double v : c.args)
            args.push_back(R(v));
        const double s = Call("sprite_create_from_surface", args).Real();
        const std::string form = std::to_string(args.size()) + " arguments, flag " + std::to_string(c.args[4]);
        EXPECT_EQ(Call("sprite_get_width", {R(s)}).Real(), 4.0) << form;
        EXPECT_EQ(Call("sprite_get_xoffset", {R(s)}).Real(), 1.0) << form;
        EXPECT_EQ(Call("sprite_get_transparent", {R(s)}).Real(), c.transparent) << form;
        EXPECT_EQ(Call("sprite_get_smooth", {R(s)}).Real(), c.smooth) << form;
        EXPECT_EQ(Call("sprite_get_precise", {R(s)}).Real(), c.precise) << form;
        EXPECT_EQ(Call("sprite_get_preload", {R(s)}).Real(), c.preload) << form;
    }

    Str strip("strip.png");
    const double loaded = Call("sprite_add", {strip, R(1), R(0), R(0), R(0), R(0)}).Real();
    EXPECT_EQ(Call("sprite_get_precise", {R(loaded)}).Real(), 0.0) << "sprite_add loads imprecise";
    EXPECT_EQ(Call("sprite_replace", {R(loaded), strip, R(3), R(0), R(0), R(0), R(0)}).Real(), 1.0);
    EXPECT_EQ(Call("sprite_get_precise", {R(loaded)}).Real(), 1.0) << "sprite_replace loads precise";
    EXPECT_EQ(Call("sprite_get_number", {R(loaded)}).Real(), 3.0);
    EXPECT_EQ(Call("sprite_replace", {R(loaded), strip, R(2), R(0.7), R(0), R(0), R(1), R(0), R(0)}).Real(), 1.0);
    EXPECT_EQ(Call("sprite_get_precise", {R(loaded)}).Real(), 0.0) << "the older form's precise flag, 0.7";
    EXPECT_EQ(Call("sprite_get_number", {R(loaded)}).Real(), 2.0);
    EXPECT_EQ(Call("sprite_replace", {R(999), strip, R(1), R(0), R(0), R(0), R(0)}).Real(), -1.0);

    // The older sprite_add names precise and preload between its count and its origin.
    struct AddCase
    {
        std::vector<double> flags; // precise, remove background, smooth, preload
        double precise, transparent, smooth;
    };
    const AddCase adds[] = {
        {{1, 0, 0, 0}, 1, 0, 0},
        {{0.7, 1, 1, 1}, 0, 1, 1},
        {{0, 0.7, 1, 0}, 0, 0, 1},
    };
    for (const AddCase& c : adds)
    {
        std::vector<RValue> args{strip, R(2)};
        for (double v : c.flags)
            args.push_back(R(v));
        args.push_back(R(7));
        args.push_back(R(3));
        const double added = Call("sprite_add", args).Real();
        const std::string form = "8 arguments, precise " + std::to_string(c.flags[0]);
        ASSERT_GE(added, 0.0) << form;
        EXPECT_EQ(Call("sprite_get_number", {R(added)}).Real(), 2.0) << form;
        EXPECT_EQ(Call("sprite_get_xoffset", {R(added)}).Real(), 7.0) << form;
        EXPECT_EQ(Call("sprite_get_yoffset", {R(added)}).Real(), 3.0) << form;
        EXPECT_EQ(Call("sprite_get_precise", {R(added)}).Real(), c.precise) << form;
        EXPECT_EQ(Call("sprite_get_transparent", {R(added)}).Real(), c.transparent) << form;
        EXPECT_EQ(Call("sprite_get_smooth", {R(added)}).Real(), c.smooth) << form;
    }
    Surface_Free(surface, true);

    // A background grabbed from the screen reads its flags as its registered form does.
    const double grabbed =
        Call("background_create_from_screen", {R(0), R(0), R(4), R(4), R(0.7), R(1), R(0.7)}).Real();
    EXPECT_EQ(Call("background_get_width", {R(grabbed)}).Real(), 4.0);
    EXPECT_EQ(Call("background_get_transparent", {R(grabbed)}).Real(), 0.0);
    EXPECT_EQ(Call("background_get_smooth", {R(grabbed)}).Real(), 1.0);
    EXPECT_EQ(Call("background_get_preload", {R(grabbed)}).Real(), 0.0);
}

// A flag tested above 0 is read by its own value: one beyond the 32-bit range, as a real or a 64-bit integer, is
// above 0 or not by its sign, where the integer getter read 3e9 as the lowest integer and 2^32 by its low word, 0.
TEST_F(SpriteBuiltins, AFlagBeyond32BitsIsSetBySign)
{
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t(1) << 32;
    RValue negative = wide;
    negative.v64 = -(int64_t(1) << 32);
    const int32_t surface = Surface_Create(8, 8, -1);
    ASSERT_GE(surface, 0);
    Str strip("strip.png");
    for (const auto& [flag, set] : {std::pair{R(3e9), 1.0}, std::pair{wide, 1.0}, std::pair{R(-3e9), 0.0},
                                    std::pair{negative, 0.0}})
    {
        SCOPED_TRACE(flag.kind == VALUE_INT64 ? "64-bit integer " + std::to_string(flag.v64)
                                              : "real " + std::to_string(flag.val));
        const double added = Call("sprite_add", {strip, R(1), flag, flag, R(0), R(0)}).Real();
        EXPECT_EQ(Call("sprite_get_transparent", {R(added)}).Real(), set);
        EXPECT_EQ(Call("sprite_get_smooth", {R(added)}).Real(), set);
        Call("sprite_set_precise", {R(added), flag});
        EXPECT_EQ(Call("sprite_get_precise", {R(added)}).Real(), set);
        Call("sprite_replace", {R(added), strip, R(1), flag, R(0), R(0), flag, R(0), R(0)});
        EXPECT_EQ(Call("sprite_get_precise", {R(added)}).Real(), set) << "the older form";
        const double alpha = Call("sprite_add_alpha", {strip, R(1), flag, flag, R(0), R(0)}).Real();
        EXPECT_EQ(Call("sprite_get_precise", {R(alpha)}).Real(), set);
        const double grabbed =
            Call("sprite_create_from_surface", {R(surface), R(0), R(0), R(4), R(4), flag, flag, R(0), R(0)}).Real();
        EXPECT_EQ(Call("sprite_get_transparent", {R(grabbed)}).Real(), set);
        EXPECT_EQ(Call("sprite_get_smooth", {R(grabbed)}).Real(), set);
        const double screen = Call("background_create_from_screen", {R(0), R(0), R(4), R(4), flag, flag, flag}).Real();
        EXPECT_EQ(Call("background_get_transparent", {R(screen)}).Real(), set);
        EXPECT_EQ(Call("background_get_preload", {R(screen)}).Real(), set);
    }
    Surface_Free(surface, true);
}

TEST_F(SpriteBuiltins, ASpriteOrBackgroundCopiedIntoItselfStaysWhole)
{
    Str strip("strip.png");
    const double s = Call("sprite_add", {strip, R(3), R(0), R(0), R(0), R(0)}).Real();
    ASSERT_GE(s, 0.0);
    ErrorCapture errors;
    Call("sprite_merge", {R(s), R(s)});
    EXPECT_EQ(Call("sprite_get_number", {R(s)}).Real(), 6.0) << "merging with itself doubles the frames";
    const CSprite* sprite = Sprite_Data(int32_t(s));
    ASSERT_EQ(sprite->m_BitmapCount, 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(sprite->m_ppBitmaps[i]->At(0, 0) >> 16 & 0xFF, uint32_t(10 * (i % 3))) << "frame " << i;

    Call("sprite_assign", {R(s), R(s)});
    EXPECT_EQ(Call("sprite_get_number", {R(s)}).Real(), 6.0) << "assigning a sprite to itself keeps it";
    EXPECT_EQ(Call("sprite_get_width", {R(s)}).Real(), 10.0);
    Call("sprite_set_alpha_from_sprite", {R(s), R(s)});
    EXPECT_EQ(sprite->m_ppBitmaps[5]->At(5, 5) >> 24, uint32_t((25 + 200) / 3)) << "alpha from its own grey";
    EXPECT_EQ(Call("sprite_get_number", {R(s)}).Real(), 6.0);

    const double b = Call("background_create_gradient", {R(8), R(4), R(0xFF), R(0xFF0000), R(0)}).Real();
    Call("background_assign", {R(b), R(b)});
    Call("background_set_alpha_from_background", {R(b), R(b)});
    EXPECT_EQ(Call("background_get_width", {R(b)}).Real(), 8.0);
    EXPECT_EQ(Call("background_get_height", {R(b)}).Real(), 4.0);
    EXPECT_EQ(errors.Report(), "");
}

TEST_F(SpriteBuiltins, GrabsOfRectanglesOutsideTheSurfaceNeverReadPastIt)
{
    const int32_t surface = Surface_Create(8, 8, -1);
    ASSERT_GE(surface, 0);
    struct Case
    {
        double x, y, w, h;
    } cases[] = {
        {-5, -5, 4, 4}, {6, 6, 4, 4}, {0, 0, 0, 0}, {0, 0, -3, 4}, {0, 0, 100000, 100000},
        {2147483647.0, 0, 4, 4}, {-2147483648.0, -2147483648.0, 8, 8}, {0, 0, 1e12, 1e12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << " x " << c.h);
        const double made = Call("sprite_create_from_surface",
                                 {R(surface), R(c.x), R(c.y), R(c.w), R(c.h), R(0), R(0), R(0), R(0), R(0), R(0)})
                                .Real();
        ASSERT_GE(made, 0.0);
        Call("sprite_add_from_surface", {R(made), R(surface), R(c.x), R(c.y), R(c.w), R(c.h), R(0), R(0)});
        const CSprite* s = Sprite_Data(int32_t(made));
        ASSERT_NE(s, nullptr);
        EXPECT_LE(s->m_NumFrames, 2);
        const double grabbed = Call("sprite_create_from_screen", {R(c.x), R(c.y), R(c.w), R(c.h), R(0), R(0), R(0),
                                                                   R(0), R(0), R(0)})
                                   .Real();
        EXPECT_GE(grabbed, 0.0);
        EXPECT_GE(Call("background_create_from_surface",
                       {R(surface), R(c.x), R(c.y), R(c.w), R(c.h), R(0), R(0), R(1)})
                      .Real(),
                  0.0);
    }
    Surface_Free(surface, false);
}

// A grab's place and size past the 32-bit range, as a real or a 64-bit integer, lie beyond the far end of the range
// and grab what a place or size of 2e9 grabs: nothing at such a place, the visible part of the screen at such a size.
// The integer getter read 3e9 as the lowest integer (a place before the edge, taken as 0) and 2^32 + 4 by its low
// word, and the corner of the surface or screen was grabbed.
TEST_F(SpriteBuiltins, AGrabPlacedOrSizedPast32BitsGrabsAsOnePlacedOrSizedAtTheFarEnd)
{
    const int32_t surface = Surface_Create(8, 8, -1);
    ASSERT_GE(surface, 0);
    // Frame count and width of each of the four grabs of the rectangle, in a sprite of its own.
    auto grabs = [&](const std::vector<RValue>& r) {
        std::vector<double> out;
        auto call = [&](const char* name, std::vector<RValue> head, const std::vector<RValue>& tail) {
            head.insert(head.end(), r.begin(), r.end());
            head.insert(head.end(), tail.begin(), tail.end());
            return Call(name, head).Real();
        };
        const double fromSurface = call("sprite_create_from_surface", {R(surface)}, {R(0), R(0), R(0), R(0)});
        const double fromScreen = call("sprite_create_from_screen", {}, {R(0), R(0), R(0), R(0)});
        const double added = call("sprite_create_from_surface", {R(surface)}, {R(0), R(0), R(0), R(0)});
        call("sprite_add_from_surface", {R(added), R(surface)}, {R(0), R(0)});
        const double addedScreen = call("sprite_create_from_screen", {}, {R(0), R(0), R(0), R(0)});
        call("sprite_add_from_screen", {R(addedScreen)}, {R(0), R(0)});
        for (double made : {fromSurface, fromScreen, added, addedScreen})
        {
            const CSprite* sprite = Sprite_Data(int32_t(made));
            out.insert(out.end(), {double(sprite->m_NumFrames), double(sprite->m_Width)});
        }
        return out;
    };
    const RValue far = R(3e9), wide = Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 4), end = R(2e9);
    const std::vector<RValue> rectangles[][2] = {
        {{far, R(0), R(4), R(4)}, {end, R(0), R(4), R(4)}},   {{R(0), far, R(4), R(4)}, {R(0), end, R(4), R(4)}},
        {{wide, R(0), R(4), R(4)}, {end, R(0), R(4), R(4)}},  {{R(0), wide, R(4), R(4)}, {R(0), end, R(4), R(4)}},
        {{R(0), R(0), wide, R(4)}, {R(0), R(0), end, R(4)}},  {{R(0), R(0), R(4), far}, {R(0), R(0), R(4), end}},
    };
    for (size_t n = 0; n < std::size(rectangles); ++n)
        EXPECT_EQ(grabs(rectangles[n][0]), grabs(rectangles[n][1])) << "rectangle " << n;
    // Nothing lies at the far end, and a place before the edge by as much is taken as the edge, as every one is.
    EXPECT_EQ(grabs({far, R(0), R(4), R(4)}), (std::vector<double>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(grabs({R(-3e9), R(0), R(4), R(4)}), (std::vector<double>{1, 4, 1, 4, 2, 4, 2, 4}));
    Surface_Free(surface, false);
}

// A background grabbed from a place past the 32-bit range grabs what one from 2e9 grabs, nothing, where the integer
// getter read 3e9 as the lowest integer, a place before the edge, and grabbed the corner.
TEST_F(SpriteBuiltins, ABackgroundGrabbedPast32BitsGrabsAsOneAtTheFarEnd)
{
    const int32_t surface = Surface_Create(8, 8, -1);
    ASSERT_GE(surface, 0);
    auto widths = [&](RValue x) {
        const double fromSurface =
            Call("background_create_from_surface", {R(surface), x, R(0), R(4), R(4), R(0), R(0), R(1)}).Real();
        const double fromScreen = Call("background_create_from_screen", {x, R(0), R(4), R(4), R(0), R(0)}).Real();
        std::vector<int32_t> out;
        for (double made : {fromSurface, fromScreen})
        {
            const CBackground* background = Background_Data(int32_t(made));
            out.push_back(background != nullptr ? background->GetWidth() : -1);
        }
        return out;
    };
    EXPECT_EQ(widths(R(3e9)), widths(R(2e9)));
    EXPECT_EQ(widths(Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1)), widths(R(2e9)));
    EXPECT_NE(widths(R(2e9)), widths(R(0))) << "nothing lies at the far end";
    Surface_Free(surface, false);
}

// An instance keeps the box it last worked out from its sprite, or its mask, until something about it changes;
// a sprite changed under it by these built-ins is such a change.
TEST_F(SpriteBuiltins, InstancesShowingOrMaskedByAChangedSpriteCollideWithWhatItIsNow)
{
    ASSERT_TRUE(Fixture::WriteFile((folder / "wide.png").string(), StripPng(60, 40)));
    Str strip("strip.png"), wide("wide.png");
    struct Case
    {
        const char* what;
        void (*change)(double sprite, double other);
        bool nearHit, farHit; // at (5, 5) and at (45, 30)
    };
    const Case cases[] = {
        {"sprite_replace",
         [](double s, double) { Call("sprite_replace", {R(s), Str("wide.png"), R(1), R(0), R(0), R(0), R(0)}); },
         true, true},
        {"action_replace_sprite",
         [](double s, double) { Call("action_replace_sprite", {R(s), Str("wide.png"), R(1)}); }, true, true},
        {"sprite_assign", [](double s, double other) { Call("sprite_assign", {R(s), R(other)}); }, true, true},
        {"sprite_delete", [](double s, double) { Call("sprite_delete", {R(s)}); }, false, false},
        {"sprite_set_offset", [](double s, double) { Call("sprite_set_offset", {R(s), R(-40), R(-25)}); }, false,
         true},
    };
    for (const Case& c : cases)
        for (const bool asMask : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.what << (asMask ? ", as the mask" : ", as the sprite"));
            CRoom room;
            Run_SetCurrentRoom(&room);
            const double s = Call("sprite_add", {strip, R(1), R(0), R(0), R(0), R(0)}).Real();
            const double other = Call("sprite_add", {wide, R(1), R(0), R(0), R(0), R(0)}).Real();
            ASSERT_GE(s, 0.0);
            ASSERT_GE(other, 0.0);
            CInstance instance(0.0f, 0.0f, 100001, 5000, false);
            room.m_Active.Append(&instance);
            if (asMask)
                instance.SetMaskIndex(int32_t(s));
            else
                instance.SetSpriteIndex(int32_t(s));
            EXPECT_TRUE(instance.CollidesWithPoint(5, 5, false));
            EXPECT_FALSE(instance.CollidesWithPoint(45, 30, false));
            c.change(s, other);
            EXPECT_EQ(instance.CollidesWithPoint(5, 5, false), c.nearHit);
            EXPECT_EQ(instance.CollidesWithPoint(45, 30, false), c.farHit);
            room.m_Active.Remove(&instance);
            Run_SetCurrentRoom(nullptr);
        }
}

// An instance may name an index before any sprite is there; once one is added at that index, the box it worked
// out without a sprite is out of date.
TEST_F(SpriteBuiltins, AnInstanceNamingTheNextIndexCollidesWithTheSpriteAddedThere)
{
    Str strip("strip.png");
    const double source = Call("sprite_add", {strip, R(1), R(0), R(0), R(0), R(0)}).Real();
    ASSERT_GE(source, 0.0);
    struct Case
    {
        const char* what;
        double (*add)(double source);
    };
    const Case cases[] = {
        {"sprite_add",
         [](double) { return Call("sprite_add", {Str("strip.png"), R(1), R(0), R(0), R(0), R(0)}).Real(); }},
        {"sprite_duplicate", [](double s) { return Call("sprite_duplicate", {R(s)}).Real(); }},
    };
    for (const Case& c : cases)
        for (const bool asMask : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.what << (asMask ? ", as the mask" : ", as the sprite"));
            CRoom room;
            Run_SetCurrentRoom(&room);
            CInstance instance(0.0f, 0.0f, 100001, 5000, false);
            room.m_Active.Append(&instance);
            const int32_t next = Sprite_Count();
            if (asMask)
                instance.SetMaskIndex(next);
            else
                instance.SetSpriteIndex(next);
            EXPECT_FALSE(instance.CollidesWithPoint(5, 5, false)) << "no sprite: a box of one pixel at (0, 0)";
            ASSERT_EQ(c.add(source), double(next));
            EXPECT_TRUE(instance.CollidesWithPoint(5, 5, false));
            EXPECT_FALSE(instance.CollidesWithPoint(30, 5, false)) << "the strip is 30 pixels wide";
            room.m_Active.Remove(&instance);
            Run_SetCurrentRoom(nullptr);
        }
}

// The alpha forms keep the image's own alpha, count the sprite as transparent and take precise and preload.
TEST_F(SpriteBuiltins, AlphaFormsKeepTheImagesAlpha)
{
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            rgba.insert(rgba.end(), {200, 10, 10, uint8_t(x < 4 ? 40 : 255)});
    ASSERT_TRUE(Fixture::WriteFile((folder / "alpha.png").string(), Pack::MakePng(8, 4, rgba)));
    Str alpha("alpha.png"), missing("missing.png"), strip("strip.png");

    const int32_t count = Sprite_Count();
    EXPECT_EQ(Call("sprite_add_alpha", {missing, R(1), R(0), R(0), R(0), R(0)}).Real(), -1.0);
    EXPECT_EQ(Sprite_Count(), count) << "a missing file leaves no slot";
    const double s = Call("sprite_add_alpha", {alpha, R(2), R(1), R(0), R(3), R(1)}).Real();
    ASSERT_GE(s, 0.0);
    EXPECT_EQ(Call("sprite_get_number", {R(s)}).Real(), 2.0);
    EXPECT_EQ(Call("sprite_get_width", {R(s)}).Real(), 4.0);
    EXPECT_EQ(Call("sprite_get_xoffset", {R(s)}).Real(), 3.0);
    EXPECT_EQ(Call("sprite_get_transparent", {R(s)}).Real(), 1.0);
    EXPECT_EQ(Call("sprite_get_precise", {R(s)}).Real(), 1.0);
    const CSprite* sprite = Sprite_Data(int32_t(s));
    ASSERT_EQ(sprite->m_BitmapCount, 2);
    EXPECT_EQ(sprite->m_ppBitmaps[0]->At(0, 3) >> 24, 40u) << "the image's alpha, not a removed background";
    EXPECT_EQ(sprite->m_ppBitmaps[1]->At(0, 3) >> 24, 255u);

    const double t = Call("sprite_add", {strip, R(1), R(0), R(0), R(0), R(0)}).Real();
    EXPECT_EQ(Call("sprite_replace_alpha", {R(t), alpha, R(1), R(0.7), R(1), R(0), R(2)}).Real(), 1.0);
    EXPECT_EQ(Call("sprite_get_width", {R(t)}).Real(), 8.0);
    EXPECT_EQ(Call("sprite_get_yoffset", {R(t)}).Real(), 2.0);
    EXPECT_EQ(Call("sprite_get_precise", {R(t)}).Real(), 0.0) << "0.7 is no true flag";
    EXPECT_EQ(Call("sprite_get_transparent", {R(t)}).Real(), 1.0);
    EXPECT_EQ(Call("sprite_replace_alpha", {R(t), missing, R(1), R(0), R(0), R(0), R(0)}).Real(), 0.0);
    EXPECT_EQ(Call("sprite_get_width", {R(t)}).Real(), 8.0) << "a missing file leaves the sprite as it was";
    EXPECT_EQ(Call("sprite_replace_alpha", {R(999), alpha, R(1), R(0), R(0), R(0), R(0)}).Real(), 0.0);
    Call("sprite_delete", {R(s)});
    EXPECT_EQ(Call("sprite_replace_alpha", {R(s), alpha, R(1), R(0), R(0), R(0), R(0)}).Real(), 0.0);
    EXPECT_EQ(Call("sprite_exists", {R(s)}).Real(), 0.0) << "a deleted sprite stays deleted";
}

// The background forms load an image keeping its own alpha, the background counting as transparent (the colour of
// its bottom-left pixel is taken out, as remove background does); a replace of a missing background is reported as
// background_replace reports it.
TEST_F(SpriteBuiltins, BackgroundAlphaFormsKeepTheImagesAlpha)
{
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            rgba.insert(rgba.end(), {200, uint8_t(x == 0 && y == 3 ? 90 : 10), 10, uint8_t(x < 4 ? 40 : 255)});
    ASSERT_TRUE(Fixture::WriteFile((folder / "alpha.png").string(), Pack::MakePng(8, 4, rgba)));
    Str alpha("alpha.png"), missing("missing.png"), strip("strip.png");

    const int32_t count = Background_Count();
    EXPECT_EQ(Call("background_add_alpha", {missing, R(1)}).Real(), -1.0);
    EXPECT_EQ(Background_Count(), count) << "a missing file leaves no slot";
    const double b = Call("background_add_alpha", {alpha, R(0)}).Real();
    EXPECT_EQ(b, count);
    EXPECT_EQ(Call("background_get_width", {R(b)}).Real(), 8.0);
    EXPECT_EQ(Call("background_get_transparent", {R(b)}).Real(), 1.0);
    EXPECT_EQ(Call("background_get_preload", {R(b)}).Real(), 0.0);
    const CBackground* background = Background_Data(int32_t(b));
    ASSERT_TRUE(background != nullptr && background->m_pBitmap != nullptr);
    EXPECT_EQ(background->m_pBitmap->At(1, 3) >> 24, 40u) << "the image's alpha";
    EXPECT_EQ(background->m_pBitmap->At(7, 3) >> 24, 255u);
    EXPECT_EQ(background->m_pBitmap->At(0, 3) >> 24, 0u) << "the bottom-left colour taken out";

    const double t = Call("background_add", {strip, R(0), R(0)}).Real();
    ASSERT_TRUE(Background_Exists(int32_t(t)));
    EXPECT_EQ(Call("background_replace_alpha", {R(t), alpha, R(1)}).Real(), 1.0);
    EXPECT_EQ(Call("background_get_width", {R(t)}).Real(), 8.0);
    EXPECT_EQ(Call("background_get_transparent", {R(t)}).Real(), 1.0);
    EXPECT_EQ(Call("background_get_preload", {R(t)}).Real(), 1.0);
    EXPECT_EQ(Background_Data(int32_t(t))->m_pBitmap->At(1, 0) >> 24, 40u);
    EXPECT_EQ(Call("background_replace_alpha", {R(t), missing, R(1)}).Real(), 0.0);
    EXPECT_EQ(Call("background_get_width", {R(t)}).Real(), 8.0) << "a missing file leaves the background as it was";
    Call("background_delete", {R(b)});
    ErrorCapture errors;
    EXPECT_EQ(Call("background_replace_alpha", {R(b), alpha, R(1)}).Real(), 0.0);
    EXPECT_TRUE(errors.Reported("Trying to replace non-existing background."));
    EXPECT_EQ(Call("background_exists", {R(b)}).Real(), 0.0) << "a deleted background stays deleted";
}

// A sprite grabbed from a surface or the screen is named in the table's name, as every other sprite is: a draw
// of it that fails says which sprite it was, where the grab left the sprite without its name.
TEST_F(SpriteBuiltins, AGrabbedSpriteKnowsItsName)
{
    const int32_t surface = Surface_Create(8, 8, -1);
    ASSERT_GE(surface, 0);
    const std::vector<std::vector<RValue>> grabs = {
        {R(surface), R(0), R(0), R(4), R(4), R(0), R(0), R(0), R(0)},
        {R(0), R(0), R(4), R(4), R(0), R(0), R(0), R(0)},
    };
    for (const std::vector<RValue>& args : grabs)
    {
        const char* builtin = args.size() == 9 ? "sprite_create_from_surface" : "sprite_create_from_screen";
        SCOPED_TRACE(builtin);
        const int32_t made = int32_t(Call(builtin, args).Real());
        CSprite* sprite = Sprite_Data(made);
        ASSERT_NE(sprite, nullptr);
        ASSERT_EQ(sprite->m_NumFrames, 1);
        Texture_Free(int32_t(sprite->GetTexture(0)));
        testing::internal::CaptureStdout();
        sprite->DrawStretched(0, 0, 0, 4, 4, 0xFFFFFF, 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Error attempting to draw sprite __newsprite" + std::to_string(made) + "\n"),
                  std::string::npos)
            << out;
    }
    Surface_Free(surface, false);
}

// A sprite index that is no whole number of 32 bits names no sprite: the number getter would read NaN and the
// infinities as 0, and a 64-bit integer by its low bits, so the game's first sprite would be deleted, replaced,
// copied over or changed in its stead.
TEST_F(SpriteBuiltins, AnIndexThatIsNoWholeNumberNamesNoSprite)
{
    ASSERT_EQ(Sprite_Count(), 0);
    int32_t first = -1, other = -1;
    CSprite* sprite = Fixture_NewSprite(12, 8, 3, 2, 1, &first);
    Fixture_NewSprite(4, 4, 1, 0, 0, &other);
    ASSERT_EQ(first, 0);
    Str strip("strip.png");
    const double inf = std::numeric_limits<double>::infinity();
    const RValue values[] = {R(std::numeric_limits<double>::quiet_NaN()), R(inf), R(-inf),
                             Fixture::Kind(VALUE_INT64, int64_t(1) << 32)};
    for (const RValue& v : values)
    {
        SCOPED_TRACE(testing::Message() << "kind " << v.kind << " value " << v.val);
        EXPECT_EQ(Call("sprite_exists", {v}).Real(), 0.0);
        EXPECT_EQ(Call("sprite_get_width", {v}).Real(), -1.0);
        EXPECT_EQ(Call("sprite_get_name", {v}).Text(), "<undefined>");
        EXPECT_EQ(Call("sprite_duplicate", {v}).Real(), -1.0);
        EXPECT_EQ(Call("sprite_delete", {v}).Real(), -1.0);
        EXPECT_EQ(Call("sprite_replace", {v, strip, R(1), R(0), R(0), R(0), R(0)}).Real(), -1.0);
        struct Copy
        {
            const char* builtin;
            RValue destination, source;
            const char* message;
        };
        const Copy copies[] = {
            {"sprite_assign", v, R(other), "Cannot assign to or from non-existing sprite"},
            {"sprite_assign", R(other), v, "Cannot assign to or from non-existing sprite"},
            {"sprite_merge", v, R(other), "Cannot merge to or from non-existing sprite"},
        };
        for (const Copy& c : copies)
        {
            std::string report;
            {
                ErrorCapture errors;
                Call(c.builtin, {c.destination, c.source});
                report = errors.Report();
            }
            EXPECT_NE(report.find(c.message), std::string::npos) << c.builtin << ": " << report;
        }
        Call("sprite_set_alpha_from_sprite", {v, R(other)});
        Call("sprite_set_offset", {v, R(7), R(7)});
        Call("sprite_set_bbox_mode", {v, R(1)});
        Call("sprite_set_precise", {v, R(1)});
        Call("sprite_collision_mask", {v, R(0), R(0), R(0), R(0), R(3), R(3), R(1), R(0)});
        ASSERT_TRUE(Sprite_Exists(first));
        EXPECT_EQ(sprite->m_NumFrames, 3);
        EXPECT_EQ(sprite->m_Width, 12);
        EXPECT_EQ(sprite->m_XOrigin, 2);
        EXPECT_EQ(sprite->m_Precise, 0);
        EXPECT_EQ(sprite->m_MasksPresent, 0);
        EXPECT_EQ(Sprite_Data(other)->m_Width, 4) << "assigned from the first sprite";
    }
    EXPECT_EQ(Sprite_Count(), 2);
}

// The game's variables reach a built-in as bare copies: action_replace_sprite converts its image count after it
// is given the file name, and a conversion that frees the name's variable leaves it the name it was given.
TEST_F(SpriteBuiltins, ActionReplaceSpriteKeepsAFileNameThatItsCountConversionFrees)
{
    Str strip("strip.png");
    const double sprite = Call("sprite_add", {strip, R(1), R(0), R(0), R(0), R(0)}).Real();
    ASSERT_GE(sprite, 0.0);
    Fixture::HeldText held;
    Fixture::ValueOfObject freeing([&] { held.Free(); }, 3);
    ErrorCapture errors;
    Call("action_replace_sprite", {R(sprite), held.Hold("strip.png"), freeing});
    EXPECT_EQ(errors.Report(), "");
    EXPECT_EQ(Call("sprite_get_number", {R(sprite)}).Real(), 3.0);
    EXPECT_EQ(Call("sprite_get_width", {R(sprite)}).Real(), 10.0);
}

// The replace actions convert the resource before anything else: a conversion that frees the variable holding
// the file name (a script object's valueOf given as the index) leaves them the name they were given.
TEST_F(SpriteBuiltins, ReplaceActionsKeepAFileNameThatTheIndexConversionFrees)
{
    Str strip("strip.png");
    const double sprite = Call("sprite_add", {strip, R(1), R(0), R(0), R(0), R(0)}).Real();
    ASSERT_GE(sprite, 0.0);
    const int32_t background = Background_AddEmpty();
    struct Case
    {
        const char* action;
        double index;
    } cases[] = {{"action_replace_sprite", sprite}, {"action_replace_background", double(background)}};
    for (const Case& c : cases)
    {
        Fixture::HeldText held;
        Fixture::ValueOfObject freeing([&] { held.Free(); }, c.index);
        ErrorCapture errors;
        std::vector<RValue> arguments{freeing, held.Hold("strip.png")};
        if (std::string(c.action) == "action_replace_sprite") arguments.push_back(R(3));
        Call(c.action, arguments);
        EXPECT_EQ(errors.Report(), "") << c.action;
    }
    EXPECT_EQ(Call("sprite_get_number", {R(sprite)}).Real(), 3.0);
    EXPECT_EQ(Background_Data(background)->GetWidth(), 30);
}

// A gradient's kind is chosen by its whole value: a 64-bit integer past 32 bits is none of the six and leaves the
// image black, where its low word drew the horizontal gradient.
TEST_F(SpriteBuiltins, AGradientKindPast32BitsIsNoneOfTheKinds)
{
    const RValue past = Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 0);
    const double index = Call("background_create_gradient", {R(8), R(4), R(0xFF), R(0xFF0000), past}).Real();
    ASSERT_GE(index, 0);
    const CBitmap32* image = Background_Data(int32_t(index))->m_pBitmap;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->At(0, 0), 0xFF000000u);
    EXPECT_EQ(image->At(7, 3), 0xFF000000u);
}

// A colour or gradient background's size is its whole value: one past the 32-bit range is more than any image may
// be, and makes an empty background, where the integer getter read a 64-bit integer by its low word (a small
// picture of another size) and a real past the range as the lowest integer (a picture of one pixel).
TEST_F(SpriteBuiltins, AColourOrGradientBackgroundSizedPast32BitsIsEmpty)
{
    const RValue sizes[] = {Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 8), R(3e9)};
    for (const RValue& side : sizes)
    {
        const double colour = Call("background_create_color", {side, R(4), R(0xFF)}).Real();
        const double gradient = Call("background_create_gradient", {R(4), side, R(0xFF), R(0xFF0000), R(0)}).Real();
        ASSERT_GE(colour, 0);
        ASSERT_GE(gradient, 0);
        EXPECT_EQ(Call("background_get_width", {R(colour)}).Real(), 0.0);
        EXPECT_EQ(Call("background_get_height", {R(gradient)}).Real(), 0.0);
    }
    // A size in the range is the size it gives.
    const double small = Call("background_create_color", {R(6), R(3), R(0xFF)}).Real();
    EXPECT_EQ(Call("background_get_width", {R(small)}).Real(), 6.0);
    EXPECT_EQ(Call("background_get_height", {R(small)}).Real(), 3.0);
}
