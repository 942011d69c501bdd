// Sprite and background built-ins given a script object whose valueOf deletes the sprite or background the
// call names: the call does nothing once the conversion has run.
#include "Files/Sprite/Sprite_Main.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/Function/SpriteStripFixture.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
class SpriteConversions : public SpriteStripFixture
{
protected:
    void SetUp() override { SetUpStrip("sprite-conversion", 8); }
    double AddStrip()
    {
        BuiltinCall::Str strip("strip.png");
        return BuiltinCall::Call("sprite_add", {strip, BuiltinCall::R(2), BuiltinCall::R(0), BuiltinCall::R(0),
                                                BuiltinCall::R(0), BuiltinCall::R(0)})
            .Real();
    }
};
} // namespace

TEST_F(SpriteConversions, AnArgumentThatDeletesTheSpriteLeavesTheCallWithNothingToDo)
{
    using BuiltinCall::Call;
    using BuiltinCall::R;
    double doomed = -1;
    Fixture::ValueOfObject doom([&] { Call("sprite_delete", {R(doomed)}); }, 0);
    const double surface = Surface_Create(8, 8, -1);
    const double source = AddStrip();
    ASSERT_GE(source, 0.0);
    BuiltinCall::Str name("saved.png");
    // Each call's arguments after the sprite; a second sprite, where the call takes one, is the strip.
    const std::vector<std::pair<const char*, std::vector<RValue>>> cases = {
        {"sprite_add_from_screen", {R(0), R(0), doom, R(4), R(0), R(0)}},
        {"sprite_add_from_surface", {R(surface), R(0), R(0), R(4), doom, R(0), R(0)}},
        {"sprite_merge", {doom}},
        {"sprite_set_alpha_from_sprite", {doom}},
        {"sprite_save", {doom, name}},
        {"sprite_collision_mask", {R(0), R(0), R(0), R(0), doom, R(3), R(0), R(0)}},
        {"sprite_set_offset", {doom, R(2)}},
        {"sprite_set_bbox_mode", {doom}},
        {"sprite_set_bbox", {R(0), R(0), doom, R(3)}},
        {"sprite_set_precise", {doom}},
    };
    for (const auto& [call, rest] : cases)
    {
        SCOPED_TRACE(call);
        doomed = AddStrip();
        ASSERT_GE(doomed, 0.0);
        Fixture::ValueOfObject::SetAnswer(
            std::string(call) == "sprite_merge" || std::string(call) == "sprite_set_alpha_from_sprite" ? source : 1);
        std::vector<RValue> args = rest;
        args.insert(args.begin(), R(doomed));
        Call(call, args);
        EXPECT_EQ(Call("sprite_exists", {R(doomed)}).Real(), 0.0);
        EXPECT_FALSE(std::filesystem::exists(m_Folder / "saved.png"));
    }
    EXPECT_EQ(Call("sprite_get_number", {R(source)}).Real(), 2.0) << "the source is as it was";
}

TEST_F(SpriteConversions, AnArgumentThatDeletesTheBackgroundLeavesTheCallWithNothingToDo)
{
    using BuiltinCall::Call;
    using BuiltinCall::R;
    const double source = Call("background_create_color", {R(4), R(4), R(0xFF)}).Real();
    double doomed = Call("background_create_color", {R(4), R(4), R(0xFF00)}).Real();
    Fixture::ValueOfObject doom([&] { Call("background_delete", {R(doomed)}); }, source);
    Call("background_set_alpha_from_background", {R(doomed), doom});
    EXPECT_EQ(Call("background_exists", {R(doomed)}).Real(), 0.0);

    // A new background is made only once its arguments are converted: one that the conversion deletes as the
    // newest is not the one the call makes.
    const double made = Call("background_create_color", {R(4), R(4), R(0xFF0000)}).Real();
    Fixture::ValueOfObject::SetAnswer(4);
    doomed = made + 1;
    for (const char* call : {"background_create_color", "background_create_gradient"})
    {
        SCOPED_TRACE(call);
        const double created = Call(call, {doom, R(4), R(0xFF), R(0xFF00), R(0)}).Real();
        EXPECT_EQ(Call("background_exists", {R(created)}).Real(), 1.0);
        EXPECT_EQ(Call("background_get_width", {R(created)}).Real(), 4.0);
        doomed = created + 1;
    }
}

// The sprite index of sprite_get_name is converted once: a script object's valueOf runs once, and the name is
// that of the sprite it answered first.
TEST_F(SpriteConversions, TheNameOfASpriteIsAskedWithOneConversion)
{
    using BuiltinCall::Call;
    const double first = AddStrip(), second = AddStrip();
    int32_t runs = 0;
    Fixture::ValueOfObject index([&] { Fixture::ValueOfObject::SetAnswer(++runs == 1 ? first : second); }, first);
    const std::string name = Call("sprite_get_name", {index}).Text();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(name, Call("sprite_get_name", {BuiltinCall::R(first)}).Text());
}

// The game's variables reach a built-in as bare copies: a file name whose variable a conversion frees is the
// name the call was given.
TEST_F(SpriteConversions, AFileNameThatAConversionFreesIsTheNameGiven)
{
    using BuiltinCall::Call;
    using BuiltinCall::R;
    const double sprite = AddStrip();
    const double background = Call("background_create_color", {R(4), R(4), R(0xFF)}).Real();
    Fixture::HeldText held;
    Fixture::ValueOfObject freeing([&] { held.Free(); }, 0);
    // The name, and what the conversion answers.
    auto named = [&](const char* text, double converts) {
        Fixture::ValueOfObject::SetAnswer(converts);
        return held.Hold(text);
    };
    const double added = Call("sprite_add", {named("strip.png", 0), R(2), freeing, R(0), R(0), R(0)}).Real();
    EXPECT_GE(added, 0.0);
    EXPECT_EQ(Call("sprite_get_number", {R(added)}).Real(), 2.0);
    EXPECT_EQ(Call("sprite_replace", {freeing, named("strip.png", sprite), R(4), R(0), R(0), R(0), R(0)}).Real(),
              1.0);
    EXPECT_EQ(Call("sprite_get_number", {R(sprite)}).Real(), 4.0);
    EXPECT_EQ(Call("background_replace", {freeing, named("strip.png", background), R(0), R(0)}).Real(), 1.0);
    EXPECT_EQ(Call("background_get_width", {R(background)}).Real(), 8.0);

    Call("sprite_save", {R(sprite), freeing, named("frame.png", 0)});
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "frame.png"));
    Call("sprite_save_strip", {freeing, named("whole.png", sprite)});
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "whole.png"));
    Call("background_save", {freeing, named("ground.png", background)});
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "ground.png"));
}

// sprite_replace of a sprite that a conversion deletes leaves it deleted.
TEST_F(SpriteConversions, AReplaceWhoseConversionDeletesTheSpriteLeavesItDeleted)
{
    using BuiltinCall::Call;
    using BuiltinCall::R;
    BuiltinCall::Str strip("strip.png");
    const double sprite = AddStrip();
    Fixture::ValueOfObject deleteSprite([&] { Call("sprite_delete", {R(sprite)}); }, 2);
    EXPECT_EQ(Call("sprite_replace", {R(sprite), strip, deleteSprite, R(0), R(0), R(0), R(0)}).Real(), -1.0);
    EXPECT_EQ(Call("sprite_exists", {R(sprite)}).Real(), 0.0);
    EXPECT_EQ(Call("sprite_get_name", {R(sprite)}).Text(), "<undefined>");
}
