// The stage's scenery as the player sees it: which copies of the layers reach the screen, in which colour
// and at which depth; the sky's light and overlays; the plots that raise building sites; the breath fire.
#include "Files/Run/Run_Room.h"
#include "tests/GameScenery/StageScene.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Game;

// Creates scenery objects, steps them and draws them, then compares the recorded drawing calls and
// instance variables with the expected picture. DrawnSprites clears the log, runs one Draw event
// and returns the sprite calls, so a test sets the view and the globals before it and reads the
// result after. A layer has to be stepped once before it shows. GroundTiles extends the fixture
// with free building slots and willing peasants, GroundFire with breath blobs and a record of
// their attack calls. Tests that need the tweener or whole frames use Tweens and Frame; the others
// step a single instance.
class StageScenery : public StageScene
{
protected:
    void SetUp() override
    {
        StageScene::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so every override has to
        // stop itself before it uses a world that was not built.
        if (HasFatalFailure()) return;
        // The label has to match the name DrawnSprites asks for, or the recorded calls would not
        // be found.
        Record(BUILTIN(draw_sprite_ext), "draw_sprite_ext");
    }
    double Medium() { return Global(VAR(RULER_MEDIUM)); }
    double Tiny() { return Global(VAR(RULER_TINY)); }
    // An instance of the object without its events, for the scenery to look at.
    CInstance* Bare(int32_t object, double x = 0, double y = 0)
    {
        // Bypasses Create, so variables such as has_spawned have to be set by the test. Positions
        // are narrowed to float, which matters where a distance is meant to be exact.
        return Run_Room->CreateInstance(float(x), float(y), object);
    }
};

// Runs the same checks over four layers. Earlier layers stay in the room, but only the layer in
// hand is drawn and the log is cleared first, so the counts don't mix.
TEST_F(StageScenery, EachLayerDrawsAllItsCopiesOnlyWhenTheViewReachesThem)
{
    const struct
    {
        int32_t object;
        int32_t copies;
        double depth;
        int32_t sprite;
    } layers[] = {
        {Object::obj_bg_trees_draw_001, 76, 2000, Sprite::spr_tree_001_25},
        {Object::obj_bg_trees_draw_002, 171, 2010, Sprite::spr_tree_002_25},
        {Object::obj_bg_mountain_draw_001, 26, 2010, Sprite::spr_mountain_001},
        {Object::obj_bg_mountain_draw_002, 38, 2020, Sprite::spr_mountain_002},
    };
    for (const auto& l : layers)
    {
        // The number of copies differs in every row and so names the failing one; the depth would
        // not, as two rows share 2010.
        SCOPED_TRACE(l.copies);
        CInstance* layer = Create(l.object, 0, 700);
        EXPECT_EQ(Real(layer, VAR(depth)), l.depth);
        EXPECT_FALSE(Get(layer, VAR(visible)).Truth()) << "hidden until its first step";
        Step(layer);
        EXPECT_TRUE(Get(layer, VAR(visible)).Truth());
        // Spans -6000 to 6000, wide enough for every copy to be drawn, so the count below is that
        // of the whole layer.
        View(-6000, 12000);
        std::vector<Recorded> drawn = DrawnSprites(layer);
        ASSERT_EQ(int32_t(drawn.size()), l.copies);
        for (const Recorded& d : drawn)
        {
            // Arguments are counted from 0 in the order of draw_sprite_ext: 0 is the sprite, 2 and
            // 3 are x and y, 7 is the blend colour.
            EXPECT_EQ(d.Real(0), l.sprite);
            EXPECT_EQ(d.Real(7), 16777215) << "white";
        }
        // In a stage-sized view only the copies within a medium ruler of it.
        View(-480, 960);
        drawn = DrawnSprites(layer);
        EXPECT_GT(drawn.size(), 0u);
        EXPECT_LT(int32_t(drawn.size()), l.copies);
        for (const Recorded& d : drawn)
        {
            EXPECT_GT(d.Real(2), -480 - Medium());
            EXPECT_LT(d.Real(2), 480 + Medium());
        }
        // The camera's parallax moves the layer; every copy follows it.
        View(-6000, 12000);
        // The wide view matters here: in a narrow one a shift of 10 could change which copy is
        // drawn first, and the two front entries would be different copies.
        const double before = DrawnSprites(layer).front().Real(2);
        Set(layer, VAR(x), 10);
        EXPECT_DOUBLE_EQ(DrawnSprites(layer).front().Real(2), before + 10);
        Set(layer, VAR(x), 0);

        // No Step follows the change, so the black has to be chosen while drawing, before any fade
        // can begin. The flag is cleared again so that the next row starts white.
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
        drawn = DrawnSprites(layer);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.front().Real(7), 0) << "a black silhouette in the rampage";
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    }
}

TEST_F(StageScenery, LayersFadeOutAndHideDuringARampageAndComeBackAfter)
{
    CInstance* trees = Create(Object::obj_bg_trees_draw_001, 0, 700);
    CInstance* mountains = Create(Object::obj_bg_mountain_draw_001, 0, 700);
    // Layers start hidden, so this frame shows them first; otherwise the hidden state checked
    // below would prove nothing about the rampage.
    Frame();
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    // Seventeen frames lie between the two fade lengths of 15 and 25, and the ten after them make
    // 27, past both. Frame advances the tweener before the Steps, so a tween started in a Step
    // first moves one frame later; the spare frames leave room for that.
    Frame(17);
    EXPECT_FALSE(Get(mountains, VAR(visible)).Truth()) << "15 steps for the mountains";
    EXPECT_TRUE(Get(trees, VAR(visible)).Truth()) << "25 for the trees";
    Frame(10);
    EXPECT_FALSE(Get(trees, VAR(visible)).Truth());
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    Frame();
    EXPECT_TRUE(Get(trees, VAR(visible)).Truth());
    Frame(51);
    EXPECT_EQ(Real(trees, VAR(image_alpha)), 1);
}

TEST_F(StageScenery, CloudsDriftWrapRoundAndStandStillInThePause)
{
    CInstance* clouds = Create(Object::obj_bg_cloud_draw_001);
    EXPECT_EQ(Real(clouds, VAR(depth)), 2030);
    Step(clouds);
    View(-9000, 18000);
    ASSERT_EQ(DrawnSprites(clouds).size(), 50u);
    const double right = Global(VAR(ROOM_RIGHT)), left = Global(VAR(ROOM_LEFT)), large = Global(VAR(RULER_LARGE));
    // Row 7 stands for any cloud. Its columns used here are 0 for x, 1 for height, 3 for size and
    // 7 for the drift per draw.
    const double size = GetAt(clouds, VAR(TREES_ARRAY), At(7, 3)).Real();
    const double drift = GetAt(clouds, VAR(TREES_ARRAY), At(7, 7)).Real();
    const double height = GetAt(clouds, VAR(TREES_ARRAY), At(7, 1)).Real();
    // Places the cloud half a drift short of its turning point, so the next move crosses it. With
    // a drift of 2 it stands 1 short and would end 1 past, and is put at the left limit instead.
    SetAt(clouds, VAR(TREES_ARRAY), At(7, 0), right + large * size - drift / 2);
    std::vector<Recorded> drawn = DrawnSprites(clouds);
    bool wrapped = false;
    for (const Recorded& d : drawn)
        wrapped = wrapped || (std::fabs(d.Real(2) - (left - large * size)) < 1e-6 && d.Real(3) == height);
    EXPECT_TRUE(wrapped) << "reappears at the left at the same height";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    const double at = GetAt(clouds, VAR(TREES_ARRAY), At(7, 0)).Real();
    // Called for its side effect: clouds move while they are drawn, not in their Step, so drawing
    // is what could shift them in the pause.
    DrawnSprites(clouds);
    EXPECT_EQ(GetAt(clouds, VAR(TREES_ARRAY), At(7, 0)).Real(), at);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    DrawnSprites(clouds);
    // Exactly one drift on from the paused position, so the pause is not made up for afterwards.
    EXPECT_DOUBLE_EQ(GetAt(clouds, VAR(TREES_ARRAY), At(7, 0)).Real(), at + drift);
}

TEST_F(StageScenery, TheForegroundStripIsFortyThreePiecesInFrontOfEverything)
{
    CInstance* strip = Create(Object::obj_fg_draw_001, 0, 700);
    EXPECT_EQ(Real(strip, VAR(depth)), -2000);
    Step(strip);
    View(-6000, 12000);
    std::vector<Recorded> drawn = DrawnSprites(strip);
    ASSERT_EQ(drawn.size(), 43u);
    // Pieces stand 177 apart from -21 to 21, which gives 21 + 1 + 21 = 43 of them, from -3717 to
    // 3717.
    EXPECT_EQ(drawn.front().Real(2), -21 * 177);
    EXPECT_EQ(drawn.back().Real(2), 21 * 177);
    EXPECT_EQ(drawn.front().Real(0), Sprite::spr_fg_001_25) << "the sprite of the art size in use";
    // A piece exactly a medium ruler left of the view is not drawn; one a pixel nearer is.
    View(177 + Medium(), 960);
    drawn = DrawnSprites(strip);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().Real(2), 2 * 177);
    View(177 + Medium() - 1, 960);
    EXPECT_EQ(DrawnSprites(strip).front().Real(2), 177);
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    EXPECT_EQ(DrawnSprites(strip).front().Real(7), 0);
}

TEST_F(StageScenery, TheSkyDarkensWithEachBurningHouseUpToACap)
{
    Record(BUILTIN(draw_set_alpha), "draw_set_alpha");
    Record(BUILTIN(draw_rectangle), "draw_rectangle");
    Record(BUILTIN(draw_rectangle_colour), "draw_rectangle_colour");
    CInstance* lighting = Create(Object::obj_lighting);
    EXPECT_EQ(Real(lighting, VAR(depth)), 10000);
    EXPECT_EQ(Count(Object::obj_haze_001), 1) << "the haze comes with the light";
    // Returns the first alpha set in one Draw, or -1 if none was set, so a missing call fails the
    // comparison instead of reading an empty list. Drawing also recounts the burning houses, which
    // is why some calls below ignore the result.
    const auto veil = [&]
    {
        ClearLog();
        Draw(lighting);
        const std::vector<Recorded> alphas = Calls("draw_set_alpha");
        return alphas.empty() ? -1.0 : alphas.front().Real(0);
    };
    EXPECT_NEAR(veil(), 0.11, 1e-9) << "no burning house";
    // Still reads the log of the veil() call above, since nothing has cleared it since.
    ASSERT_EQ(Calls("draw_rectangle_colour").size(), 1u);
    EXPECT_EQ(Calls("draw_rectangle_colour")[0].Real(4), 16777215) << "white at the top of the gradient";
    EXPECT_EQ(Calls("draw_rectangle_colour")[0].Real(6), 0) << "black at the bottom";

    // Burning houses count only while spawned, shown and standing; other buildings never.
    const auto house = [&](bool spawned, bool visible, double health)
    {
        // Made without events and never stepped here, so its health and burning state stay as set
        // while the tweener runs.
        CInstance* h = Bare(Object::obj_house_001);
        Set(h, VAR(has_spawned), spawned ? 1 : 0);
        Set(h, VAR(is_burning), 1);
        Set(h, VAR(visible), visible ? 1 : 0);
        Set(h, VAR(num_health), health);
    };
    // Each of these three misses a single condition: not spawned, not visible, no health left.
    // They stay in the room uncounted for the rest of the test.
    house(false, true, 10);
    house(true, false, 10);
    house(true, true, 0);
    // Meets every condition a house has to meet, so only its object type can keep it out of the
    // count.
    CInstance* barracks = Bare(Object::obj_barracks_001);
    Set(barracks, VAR(has_spawned), 1);
    Set(barracks, VAR(is_burning), 1);
    Set(barracks, VAR(visible), 1);
    Set(barracks, VAR(num_health), 10);
    veil();
    // The count starts from 1, not 0: no house gives 1 and the first one that counts gives 2.
    EXPECT_EQ(Real(lighting, VAR(num_burning)), 1);
    house(true, true, 10);
    veil();
    EXPECT_EQ(Real(lighting, VAR(num_burning)), 2);
    // Half of the 200-step tween, so the smoothed value has left 1 but is still on its way. The
    // 101 steps after it make 201, one past the end.
    Tweens(100);
    EXPECT_GT(Real(lighting, VAR(num_burning_sky)), 1) << "the sky follows smoothly";
    Tweens(101);
    EXPECT_NEAR(veil(), 0.24, 1e-9) << "one burning house, once the 200-step tween is done";
    house(true, true, 10);
    house(true, true, 10);
    veil();
    Tweens(201);
    // The checked alphas rise by 0.13 a house: 0.11 with none, 0.24 with one, and 0.11 + 3 * 0.13
    // = 0.5 with three.
    EXPECT_NEAR(veil(), 0.5, 1e-9) << "three or more reach the cap";
}

TEST_F(StageScenery, TheHazeGlowsAboveTheGroundExceptInTheRampage)
{
    Record(BUILTIN(draw_set_alpha), "draw_set_alpha");
    Record(BUILTIN(draw_rectangle_colour), "draw_rectangle_colour");
    CInstance* haze = Create(Object::obj_haze_001);
    EXPECT_EQ(Real(haze, VAR(depth)), 99) << "just in front of the buildings";
    ClearLog();
    Draw(haze);
    const std::vector<Recorded> glows = Calls("draw_rectangle_colour");
    ASSERT_EQ(glows.size(), 2u);
    // Arguments 1 and 3 of draw_rectangle_colour are the top and bottom y, and 6 is the colour of
    // the lower right corner.
    EXPECT_EQ(glows[0].Real(1), kGround - Global(VAR(RULER_LARGE)));
    EXPECT_EQ(glows[0].Real(3), kGround + Global(VAR(RULER_SMALL)));
    // Colours hold red in the low byte, then green, then blue, so this is red 20, green 40, blue
    // 80.
    EXPECT_EQ(glows[0].Real(6), 20 + 40 * 256 + 80 * 65536) << "dark blue at the bottom";
    // The drawing alpha is shared state that outlasts the event, so the last call has to put it
    // back to 1.
    EXPECT_EQ(Calls("draw_set_alpha").back().Real(0), 1) << "later drawing is not left faded";
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    ClearLog();
    Draw(haze);
    EXPECT_TRUE(Calls("draw_rectangle_colour").empty());
}

TEST_F(StageScenery, SkyOverlaysComeUpAtOnceAndGoWhenFadedOut)
{
    Record(BUILTIN(draw_set_alpha), "draw_set_alpha");
    CInstance* sheet = Create(Object::obj_fennQuill);
    ASSERT_EQ(Count(Object::obj_fennQuill_fg), 1);
    Frame();
    EXPECT_EQ(Real(sheet, VAR(image_alpha)), 1);
    ClearLog();
    Draw(sheet);
    EXPECT_EQ(Calls("draw_set_alpha").front().Real(0), 0.5) << "half black whatever its alpha";
    // Only a Draw follows, without a Step, so it is the drawing that removes a sheet whose alpha
    // has reached 0.
    Set(sheet, VAR(image_alpha), 0);
    Draw(sheet);
    EXPECT_FALSE(Alive(sheet));
    EXPECT_EQ(Count(Object::obj_fennQuill_fg), 1) << "the glow waits for its own fade";
}

TEST_F(StageScenery, ASmokePuffRisesAndFadesAway)
{
    CInstance* puff = Create(Object::obj_fx_smoke_001, 0, 500);
    // A known starting alpha makes the number of steps until the puff goes predictable.
    Set(puff, VAR(image_alpha), 1);
    Frame();
    EXPECT_TRUE(Get(puff, VAR(visible)).Truth());
    // With the frame above this makes 229 steps at 2 pixels each, so y goes from 500 to 42. The
    // next frame is the 230th and the last.
    Frame(228);
    ASSERT_TRUE(Alive(puff));
    EXPECT_EQ(Real(puff, VAR(y)), 500 - 2 * 229);
    Frame();
    EXPECT_FALSE(Alive(puff)) << "below a tenth of its alpha after 230 steps";
}

class GroundTiles : public StageScenery
{
protected:
    void SetUp() override
    {
        StageScenery::SetUp();
        if (HasFatalFailure()) return;
        SetGlobal(VAR(DO_EXIT_DEFAULT), 100);
        // A slot holding 0 is a free plot and a taken one holds the id of its building. Slot 100
        // is included.
        for (int32_t slot = 0; slot <= 100; ++slot)
            SetAt(m_Engine, VAR(buildings_array), slot, 0);
        SetCell(0, 3, 0);
        SetCell(6, 3, 0);
    }
    // The slot is given after creation and has to be there before the first Step, as the tile
    // finds its plot through it.
    CInstance* Tile(double x, double slot)
    {
        CInstance* tile = Create(Object::obj_fg_001, x, kGround);
        Set(tile, VAR(my_slot), slot);
        return tile;
    }
    // Fulfils every condition for joining a site, so a test can break one of them and know that it
    // alone made the difference.
    CInstance* Peasant(double x)
    {
        CInstance* p = Bare(Object::obj_peasant_001, x, kGround);
        Set(p, VAR(has_spawned), 1);
        Set(p, VAR(timer_invincible), 0);
        Set(p, VAR(fsm_state), "IDLE [EXE]");
        Set(p, VAR(num_health), 10);
        Set(p, VAR(timer_cant_flee), 0);
        return p;
    }
    double Slot(int32_t slot) { return GetAt(m_Engine, VAR(buildings_array), slot).Real(); }
};

TEST_F(GroundTiles, AFreePlotWithAPeasantOnItStartsAHouseSite)
{
    CInstance* tile = Tile(400, 52);
    Step(tile, 2);
    EXPECT_EQ(Slot(52), 0) << "no peasant in reach";
    EXPECT_EQ(Count(Object::obj_construction_001), 0);
    // One pixel inside the reach, which is strict: a peasant exactly a tiny ruler away does not
    // count.
    CInstance* peasant = Peasant(400 + Tiny() - 1);
    // A single Step both gathers the peasant and starts the site, which takes over the tile's list
    // of builders.
    Step(tile);
    ASSERT_EQ(Count(Object::obj_construction_001), 1);
    CInstance* site = FindInstance(ToIndex(Slot(52)));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->m_ObjectIndex, Object::obj_construction_001);
    EXPECT_EQ(Real(site, VAR(x)), 400);
    EXPECT_EQ(Real(site, VAR(my_slot)), 52);
    EXPECT_EQ(Real(site, VAR(my_tile)), tile->m_ID);
    EXPECT_EQ(Text(site, VAR(my_type)), "SPR_CONSTRUCTION_HOUSE_001") << "few houses and peasants: a house";
    EXPECT_EQ(GetAt(site, VAR(builders_array), 0).Real(), peasant->m_ID);
    // -4 is the engine's "noone" and marks an empty place in the list.
    EXPECT_EQ(GetAt(site, VAR(builders_array), 1).Real(), -4);
}

TEST_F(GroundTiles, OnlyIdleLivingPeasantsWithinReachJoinAndEachOnce)
{
    // A ruler that positions hold exactly, to stand a peasant exactly one away.
    SetGlobal(VAR(RULER_TINY), 80);
    CInstance* tile = Tile(400, 50);
    Step(tile);
    // Keep the plot busy with a site so that peasants gather without a new site being started.
    CInstance* site = Bare(Object::obj_construction_001, 400, kGround);
    Set(site, VAR(has_spawned), 1);
    Set(site, VAR(num_health), 10);
    SetAt(m_Engine, VAR(buildings_array), 50, site->m_ID);
    const struct
    {
        const char* what;
        // Refers to the variable itself, so each row can spoil a different one with the same loop.
        const VariableSlotRecord& variable;
        Value value;
    } refused[] = {
        {"building already", VAR(fsm_state), "BUILD [EXE]"}, {"dead", VAR(num_health), 0},
        {"just out of a house", VAR(timer_invincible), 3},   {"not done fleeing", VAR(timer_cant_flee), 2},
        {"exactly a tiny ruler away", VAR(x), 480},
    };
    for (const auto& r : refused)
    {
        CInstance* p = Peasant(400);
        Set(p, r.variable, r.value);
    }
    Step(tile);
    EXPECT_EQ(GetAt(tile, VAR(builders_array), 0).Real(), -4) << "none of them joins";
    CInstance* first = Peasant(400);
    // Several steps, because the peasant is found again in each and would fill a second place if
    // the list were not checked for it.
    Step(tile, 3);
    EXPECT_EQ(GetAt(tile, VAR(builders_array), 0).Real(), first->m_ID);
    EXPECT_EQ(GetAt(tile, VAR(builders_array), 1).Real(), -4) << "listed once";
    // With the first one, seven willing peasants now compete for five places.
    for (int i = 0; i < 6; ++i)
        Peasant(400);
    Step(tile);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_GT(GetAt(tile, VAR(builders_array), i).Real(), 0) << "five places filled";
    EXPECT_EQ(Count(Object::obj_construction_001), 1) << "a plot with a site starts no other";
}

TEST_F(GroundTiles, NoSiteStartsOnceTheStageClockHasRunOut)
{
    CInstance* tile = Tile(400, 50);
    Peasant(400);
    Set(m_Engine, VAR(timer_gameplay), 34);
    // Only the tile is stepped, yet the engine's state changes too: the tile is what notices that
    // the clock has run out and ends the stage.
    Step(tile, 3);
    EXPECT_EQ(Count(Object::obj_construction_001), 0);
    // A timer set just once would have gone on falling to 997 and lower; 998 after several steps
    // shows that it is set anew each time.
    EXPECT_EQ(Real(tile, VAR(timer_can_build)), 998) << "set to 999 and counted down, every step";
    EXPECT_EQ(Text(m_Engine, VAR(fsm_state)), "GAMEOVER");
}

// Tiles that settle only after the stage clock has run out never reach the plot's decision.
TEST_F(GroundTiles, ATileSettledAfterTheClockRanOutDrawsItsDebugText)
{
    CaughtErrors caught;
    Record(BUILTIN(draw_text), "draw_text");
    Set(m_Engine, VAR(timer_gameplay), 34);
    CInstance* tile = Tile(0, 50);
    Step(tile, 2);
    // Switched on only around the Draw, so the steps before it run as in normal play.
    SetGlobal(VAR(DEBUG_MODE), 1);
    ClearLog();
    Draw(tile);
    SetGlobal(VAR(DEBUG_MODE), 0);
    EXPECT_TRUE(Fixture::Reported(""));
    bool shown = false;
    // Argument 2 of draw_text is the string. One matching line is enough, so other debug lines may
    // come and go.
    for (const Recorded& line : Calls("draw_text"))
        shown = shown || line.Text(2) == "can_build: 0";
    EXPECT_TRUE(shown);
}

// The houses step before the tiles: at the start of a stage a house can fall on a plot whose tile has only
// spawned, as when a quit from a pause at once ends the stage.
TEST_F(GroundTiles, AHouseFallingOnAPlotBeforeItsTileHasSettledLeavesTheTileFree)
{
    CaughtErrors caught;
    CInstance* tile = Tile(400, 52);
    CInstance* house = Raise(Object::obj_house_001, 400, 52);
    // One Step leaves the tile spawned but not settled; the second, after the house has fallen,
    // settles it.
    Step(tile);
    // Brings the house down. It is cleared before the tile steps again, so the tile settles under
    // normal conditions.
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Step(house, 3);
    SetGlobal(VAR(GAMEPLAY_ENDING), 0);
    ASSERT_EQ(Text(house, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_TRUE(Fixture::Reported(""));
    Step(tile);
    EXPECT_EQ(Text(tile, VAR(fsm_state)), "IDLE [EXE]");
    EXPECT_EQ(Real(tile, VAR(timer_can_build_init)), 360);
    EXPECT_EQ(Real(tile, VAR(timer_can_build)), 0) << "settling starts the plot without a wait";
}

TEST_F(GroundTiles, ATileFarFromTheViewIsHiddenButKeepsBuilding)
{
    // Far outside the view from -480 to 480 that SetUp leaves in place.
    CInstance* tile = Tile(2000, 60);
    Peasant(2000);
    Step(tile, 2);
    EXPECT_FALSE(Get(tile, VAR(visible)).Truth());
    EXPECT_EQ(Count(Object::obj_construction_001), 1);
}

class GroundFire : public StageScenery
{
protected:
    void SetUp() override
    {
        StageScenery::SetUp();
        if (HasFatalFailure()) return;
        RecordScript(Script::scr_attack_exe, "scr_attack_exe");
    }
    // Values are set between creation and the first Step, which derives size and damage from
    // num_attack and replaces the small starting scale. speed and pause_speed start equal because
    // a pause zeroes the first and restores it from the second.
    CInstance* Breathe(double attack, double y, double speed = 8, double direction = 300)
    {
        CInstance* fire = Create(Object::obj_fx_fire_001, 0, y);
        Set(fire, VAR(direction), direction);
        Set(fire, VAR(image_angle), direction);
        Set(fire, VAR(image_xscale), 0.4);
        Set(fire, VAR(image_yscale), 0.4);
        Set(fire, VAR(num_attack), attack);
        Set(fire, VAR(is_facing), 1);
        Set(fire, VAR(speed), speed);
        Set(fire, VAR(pause_speed), speed);
        return fire;
    }
};

TEST_F(GroundFire, TheBreathsStrengthSetsTheBlobsSizeAndDamage)
{
    const struct
    {
        // Damage is twice the strength. The scale is half of it but not below 1: 5 gives 2.5 and 3
        // gives 1.5, while 1 gives 1 and not 0.5.
        double attack, scale, damage;
    } cases[] = {{5, 2.5, 10}, {1, 1, 2}, {3, 1.5, 6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attack);
        ClearLog();
        CInstance* fire = Breathe(c.attack, 100);
        Step(fire);
        EXPECT_EQ(Text(fire, VAR(fsm_state)), "IDLE [EXE]");
        EXPECT_EQ(Real(fire, VAR(image_yscale)), c.scale);
        EXPECT_EQ(Real(fire, VAR(sprite_index)), Sprite::spr_attack_fire_001);
        const std::vector<Recorded> attacks = Calls("scr_attack_exe");
        ASSERT_EQ(attacks.size(), 1u);
        // Arguments 4, 5 and 7 of the attack are the object it can hit, the damage and the kind of
        // attack.
        EXPECT_EQ(attacks[0].Real(4), Object::obj_playerCanHit);
        EXPECT_EQ(attacks[0].Real(5), c.damage);
        EXPECT_EQ(attacks[0].Text(7), "FIRE");
        Call(BUILTIN(instance_destroy), fire, fire);
    }
}

TEST_F(GroundFire, ABlobBelowTheGroundBurnsOutAndGoes)
{
    // One pixel below the landing limit, so the blob meets the condition in its first step.
    CInstance* fire = Breathe(2, kGround + Global(VAR(RULER_SMALL)) + 1);
    Frame();
    EXPECT_EQ(Text(fire, VAR(fsm_state)), "HIT GROUND [EXE]") << "lands in its first step";
    EXPECT_EQ(Calls("scr_attack_exe").size(), 1u) << "after one attack pass";
    EXPECT_NEAR(Real(fire, VAR(speed)), 0.1, 1e-6);
    EXPECT_FALSE(Get(fire, VAR(is_burning)).Truth());
    // Drops the one attack made before landing, so the empty log below speaks for the landed steps
    // alone.
    ClearLog();
    Frame(100);
    EXPECT_TRUE(Alive(fire));
    EXPECT_TRUE(Calls("scr_attack_exe").empty()) << "a landed blob attacks no more";
    Frame();
    EXPECT_FALSE(Alive(fire)) << "gone in the 101st step after landing";
}

TEST_F(GroundFire, APausedBlobStandsStillAndFliesOnAfter)
{
    CInstance* fire = Breathe(2, 100, 8);
    Frame();
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    // More than one paused frame is needed: if each paused step saved the speed, the second would
    // overwrite the stored 8 with 0.
    Frame(3);
    EXPECT_EQ(Real(fire, VAR(speed)), 0);
    EXPECT_EQ(Real(fire, VAR(pause_speed)), 8);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Frame();
    EXPECT_EQ(Real(fire, VAR(speed)), 8);
}

// Breathed in the step before the pause, the blob is shown near the view from its first, paused step on, before
// it has an attack box of its own.
TEST_F(GroundFire, ABlobFirstSteppedInThePauseDrawsNoAttackBoxInDebugMode)
{
    CaughtErrors caught;
    Record(BUILTIN(draw_rectangle), "draw_rectangle");
    CInstance* fire = Breathe(2, 100, 8);
    // Set before the first Step, so the blob shows itself without ever having run an attack pass.
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    SetGlobal(VAR(DEBUG_MODE), 1);
    Frame();
    // A hidden blob might draw nothing at all and pass the check below for the wrong reason.
    ASSERT_EQ(Real(fire, VAR(visible)), 1);
    ClearLog();
    Draw(fire);
    EXPECT_TRUE(Fixture::Reported(""));
    EXPECT_TRUE(Calls("draw_rectangle").empty());
    SetGlobal(VAR(DEBUG_MODE), 0);
}
