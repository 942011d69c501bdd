// Counting in a rectangle, thousands separators, the effects level, splitting texts and the background fade.
#include "tests/GameEntities/EntitiesWorld.h"

#include <gtest/gtest.h>

using namespace Game;

// Runs small utility scripts on an instance and checks what they return and what they leave in its
// variables. An asker is made with Create, the arguments go through Run, and the answer is read
// from the result or from the asker. The fade test instead records the calls to TweenFire and
// judges a fade by their arguments, setting image_alpha by hand to stand for a fade's progress.
class UtilityScripts : public EntitiesWorld
{
};

TEST_F(UtilityScripts, InstancesOnAnEdgeOfTheRectangleAreNotCounted)
{
    CInstance* asker = Create(Object::obj_graphics_scale);
    EXPECT_EQ(Run(asker, Script::scr_instance_num_rectangle, {0, 0, 100, 100, Object::obj_spine}).Real(), 0);
    // (50, 50) and (1, 99) lie inside, the next four exactly on an edge and (150, 50) outside, so
    // two of the seven count.
    for (const auto& [x, y] : {std::pair{50.0, 50.0}, {1, 99}, {0, 50}, {100, 50}, {50, 0}, {50, 100}, {150, 50}})
        Create(Object::obj_spine, x, y);
    Create(Object::obj_building, 20, 20);
    EXPECT_EQ(Run(asker, Script::scr_instance_num_rectangle, {0, 0, 100, 100, Object::obj_spine}).Real(), 3)
        << "two spines and the building, a child of the spine";
}

TEST_F(UtilityScripts, CommasAreCountedFromTheEndOfTheWholeText)
{
    struct Case
    {
        double number;
        const char* text;
    };
    // Groups of three are taken from the end of the text, with decimals and sign counted as
    // characters: 1234.5 becomes 1234.50 and is cut as 1 / 234 / .50, and -123 is cut as - / 123.
    const Case cases[] = {{0, "0"},           {123, "123"},         {100, "100"},   {1000, "1,000"},
                          {1234, "1,234"},    {999999, "999,999"}, {1234567, "1,234,567"},
                          {1234.5, "1,234,.50"}, {-123, "-,123"},   {-1234, "-1,234"}};
    CInstance* asker = Create(Object::obj_graphics_scale);
    for (const Case& c : cases)
    {
        const Value text = Run(asker, Script::scr_num_add_commas, {c.number});
        ASSERT_NE(text.Text(), nullptr);
        EXPECT_STREQ(text.Text(), c.text) << c.number;
    }
    // A text is passed through as it is and counted in characters: a comma never splits one.
    const Value text = Run(asker, Script::scr_num_add_commas, {"\u00e9\u00e9\u00e9\u00e9\u00e9"});
    ASSERT_NE(text.Text(), nullptr);
    // Each letter takes two bytes in UTF-8, so counting bytes would put commas after bytes 1, 4
    // and 7 of ten, two of them inside a letter.
    EXPECT_STREQ(text.Text(), "\u00e9\u00e9,\u00e9\u00e9\u00e9");
}

TEST_F(UtilityScripts, EffectsLevelChoosesItsValue)
{
    CInstance* asker = Create(Object::obj_graphics_scale);
    // Levels are matched with their case. The asker is shared by the rounds, so the 0 that follows
    // HIGH also shows that an unknown level overwrites the earlier effects_value.
    for (const auto& [level, value] : {std::pair{"LOW", 1.0}, {"MED", 2.0}, {"HIGH", 3.0}, {"high", 0.0}, {"", 0.0}})
    {
        SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), level);
        EXPECT_EQ(Run(asker, Script::scr_options_graphics_effects, {1, 2, 3}).Real(), value) << level;
        EXPECT_EQ(Real(asker, VAR(effects_value)), value);
    }
}

TEST_F(UtilityScripts, ExplodeKeepsThePiecesBeforeEachDelimiter)
{
    struct Case
    {
        const char *text, *delimiter;
        std::vector<std::string> pieces;
        const char* rest;
    };
    // Each cut removes the piece and one character after it, even for a delimiter of two: with ",
    // " the space stays, giving " two" and a rest of " ".
    const Case cases[] = {
        {"a|b|c|", "|", {"a", "b", "c"}, ""},
        {"a|b|c", "|", {"a", "b"}, "c"},
        {"a||b|", "|", {"a", "", "b"}, ""},
        {"one, two, ", ", ", {"one", " two"}, " "},
        {"é|ü|", "|", {"é", "ü"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A fresh asker keeps the array free of pieces from the case before, since the script does
        // not clear them.
        CInstance* asker = Create(Object::obj_graphics_scale);
        Run(asker, Script::scr_string_explode, {c.text, c.delimiter});
        ASSERT_EQ(Real(asker, VAR(numbers)), double(c.pieces.size()));
        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            const Value piece = GetAt(asker, VAR(arr_string_explode), int32_t(i));
            ASSERT_NE(piece.Text(), nullptr);
            EXPECT_EQ(piece.Text(), c.pieces[i]);
        }
        EXPECT_EQ(Text(asker, VAR(my_string)), c.rest);
    }
}

TEST_F(UtilityScripts, ExplodeWithoutADelimiterLeavesEarlierPieces)
{
    CInstance* asker = Create(Object::obj_graphics_scale);
    Run(asker, Script::scr_string_explode, {"x|y|z|", "|"});
    Run(asker, Script::scr_string_explode, {"q|", "|"});
    EXPECT_EQ(std::string(GetAt(asker, VAR(arr_string_explode), 0).Text()), "q");
    EXPECT_EQ(std::string(GetAt(asker, VAR(arr_string_explode), 1).Text()), "y") << "not cleared";
    // With no delimiter found, numbers is 0 and the array still holds old pieces, so a reader must
    // go by numbers and not by the array.
    Run(asker, Script::scr_string_explode, {"plain", "|"});
    EXPECT_EQ(Real(asker, VAR(numbers)), 0);
    EXPECT_EQ(std::string(GetAt(asker, VAR(arr_string_explode), 0).Text()), "q");
    EXPECT_EQ(Text(asker, VAR(my_string)), "plain");
    Run(asker, Script::scr_string_explode, {"a|b", ""});
    EXPECT_EQ(Text(asker, VAR(my_string)), "a|b") << "an empty delimiter is never found, so nothing is cut";
}

TEST_F(UtilityScripts, BackgroundLayersFadeOutDuringARampageAndBackAfter)
{
    RecordScript(Script::TweenFire, "TweenFire");
    struct Case
    {
        int32_t layer;
        double duration;
    };
    const Case cases[] = {{Object::obj_bg_trees_draw_001, 25},    {Object::obj_bg_trees_draw_002, 25},
                          {Object::obj_bg_mountain_draw_001, 15}, {Object::obj_bg_mountain_draw_002, 15},
                          {Object::obj_bg_cloud_draw_001, 15}};
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    for (const Case& c : cases)
    {
        ClearLog();
        CInstance* layer = Create(c.layer);
        Set(layer, VAR(image_alpha), 1);
        Set(layer, VAR(visible), 1);
        Run(layer, Script::scr_bg_fader_001);
        ASSERT_EQ(Calls("TweenFire").size(), 1u);
        // The arguments checked are the target, the property, the easing, then the start, the end
        // and the duration.
        const Recorded fade = Calls("TweenFire")[0];
        EXPECT_EQ(fade.Real(0), layer->m_ID);
        EXPECT_EQ(fade.Real(1), Script::image_alpha__);
        EXPECT_EQ(fade.Real(3), Script::EaseOutSine);
        EXPECT_EQ(fade.Real(4), 1);
        EXPECT_EQ(fade.Real(5), 0);
        EXPECT_EQ(fade.Real(6), c.duration);
        EXPECT_TRUE(Get(layer, VAR(visible)).Truth()) << "hidden only once its alpha is 0";
    }

    ClearLog();
    CInstance* trees = Create(Object::obj_bg_trees_draw_001);
    Set(trees, VAR(visible), 1);
    Set(trees, VAR(image_alpha), 0.5);
    Run(trees, Script::scr_bg_fader_001);
    // Alpha 0 stands for a finished fade: this second run is the one that hides the layer.
    Set(trees, VAR(image_alpha), 0);
    Run(trees, Script::scr_bg_fader_001);
    EXPECT_TRUE(Log().empty()) << "half-way and hidden layers start no fade";
    EXPECT_FALSE(Get(trees, VAR(visible)).Truth());

    // The layer is hidden at alpha 0 and the rampage is over, so only the pause holds back the
    // fade in.
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    Run(trees, Script::scr_bg_fader_001);
    EXPECT_TRUE(Log().empty()) << "nothing while paused";

    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Run(trees, Script::scr_bg_fader_001);
    ASSERT_EQ(Calls("TweenFire").size(), 1u);
    EXPECT_EQ(Calls("TweenFire")[0].Real(4), 0);
    EXPECT_EQ(Calls("TweenFire")[0].Real(5), 1);
    EXPECT_EQ(Calls("TweenFire")[0].Real(6), 50);
    EXPECT_TRUE(Get(trees, VAR(visible)).Truth());
}
