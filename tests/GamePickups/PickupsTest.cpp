// The meat, the power-ups and the egg as a player meets them on the stage: where they fly and rest, what
// touching them does to the monster, the score of sounds and banners, and how they are drawn.
#include "tests/GameScenery/StageScene.h"
#include "tests/fixtures/ErrorReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Game;

namespace
{
// Tests pick-ups and eggs by creating the objects on the stage, running frames and reading back
// their variables, the sounds noted by the fake platform and the calls logged by the recorder. The
// usual path for a pick-up is to create it, let it land, put a monster on it, run a frame and
// check both. Eggs are run frame by frame until they vanish, with the warning text script replaced
// by a recorder. The sound log grows until it is cleared, so a count of plays covers the time
// since the last clearing.
int32_t Plays(int32_t sound)
{
    int32_t n = 0;
    for (const FakePlatform::Play& p : g_Fake.plays)
        n += p.sound == sound ? 1 : 0;
    return n;
}
} // namespace

class Pickups : public StageScene
{
protected:
    void SetUp() override
    {
        StageScene::SetUp();
        if (HasFatalFailure()) return;
        // Sounds from setting up the stage would otherwise be counted by Plays.
        g_Fake.plays.clear();
        // The drift can carry a pick-up far from the centre: the whole street is in view.
        View(-3600, 7200);
    }

    // A monster standing where a pick-up comes to rest, with a mask to be touched by.
    CInstance* Toucher(double x, double y)
    {
        CInstance* monster = Monster(x, y);
        Set(monster, VAR(sprite_index), Sprite::spr_meat_001);
        Set(monster, VAR(has_health), 1);
        // Health starts well below the maximum, so a heal shows as a change and a refused pick-up
        // shows as exactly 100.
        Set(monster, VAR(num_health), 100);
        Set(monster, VAR(num_health_max), 1000);
        return monster;
    }

    // Steps a fresh pick-up until it rests; the number of frames it flew.
    int Land(CInstance* pickup)
    {
        int frames = 0;
        // The limit keeps a pick-up that never rests from hanging the run; the caller's next check
        // of state or height then reports it. The state is tested before the first frame, so a
        // pick-up already at rest costs no frames.
        while (frames < 200 && Text(pickup, VAR(fsm_state)) != "IDLE [EXE]")
        {
            Frame();
            ++frames;
        }
        return frames;
    }

    double Tiny() { return Global(VAR(RULER_TINY)); }
    // Rounded because tests compare the resting height for exact equality. With the default
    // rounding mode nearbyint sends halves to the even neighbour: 986.5 becomes 986 and 987.5
    // becomes 988.
    double RestY() { return std::nearbyint(kGround - 0.5 * Global(VAR(RULER_MEDIUM))); }
};

TEST_F(Pickups, MeatIsThrownFromBelowTheGroundAtTheCentreAndComesToRestAboveIt)
{
    // Created far from where it is expected, which shows that the throw picks its own start and
    // ignores the creation point.
    CInstance* meat = Create(Object::obj_meat_001, 900, 40);
    ASSERT_NE(meat, nullptr);
    Frame();
    EXPECT_EQ(Text(meat, VAR(fsm_state)), "THROW [EXE]");
    // Heights grow downwards: the start is one small ruler below the ground line, and the first
    // flight step lifts it by a tiny ruler less 0.04 of one, so by 0.96 tiny.
    EXPECT_NEAR(Real(meat, VAR(y)), kGround + Global(VAR(RULER_SMALL)) - Tiny() + 0.04 * Tiny(), 1e-3)
        << "placed below the ground line and given its first flight step in the same step";
    EXPECT_NEAR(Real(meat, VAR(x)), 100, 0.3 * Tiny() + 1) << "at the centre, with a small drift";
    EXPECT_EQ(Real(meat, VAR(image_xscale)), 3) << "shown three times its size at first";
    EXPECT_EQ(Plays(Sound::sfx_meat_spawn_001), 1);
    EXPECT_EQ(Real(meat, VAR(depth)), -5001);

    Land(meat);
    EXPECT_EQ(Real(meat, VAR(y)), RestY());
    EXPECT_EQ(Real(meat, VAR(depth)), -100) << "it came in front of the entities at the top of its flight";
    EXPECT_EQ(Real(meat, VAR(image_xscale)), 1) << "back to its size after the pop";
    EXPECT_EQ(Real(meat, VAR(image_angle)), 0);
    // Bobbing: up by a quarter tiny ruler over 25 steps, down over 10.
    Frame(26);
    // Taken at the top of the bob; the ten frames after it bring the meat back down, so the two
    // checks cover one full swing.
    EXPECT_NEAR(Real(meat, VAR(y)), std::nearbyint(RestY() - 0.25 * Tiny()), 1e-9);
    Frame(10);
    EXPECT_NEAR(Real(meat, VAR(y)), RestY(), 1e-9);
}

TEST_F(Pickups, MeatAtRestHealsTheTouchingMonsterThenVanishes)
{
    CInstance* banner = Create(Object::obj_gib_unlimited, 0, 0);
    // Put straight into its idle state, so the test sees a banner that is already on show being
    // sent off.
    Set(banner, VAR(fsm_state), "IDLE [EXE]");
    CInstance* meat = Create(Object::obj_meat_001);
    Frame();
    // In flight it passes the monster without being collected.
    CInstance* monster = Toucher(Real(meat, VAR(x)), Real(meat, VAR(y)));
    Frame();
    EXPECT_EQ(Text(meat, VAR(fsm_state)), "THROW [EXE]");
    EXPECT_EQ(Real(monster, VAR(num_health)), 100);

    Land(meat);
    // The meat has flown on since the monster was placed, so the monster is moved to where it came
    // to rest.
    Set(monster, VAR(x), Real(meat, VAR(x)));
    Set(monster, VAR(y), Real(meat, VAR(y)));
    Frame();
    EXPECT_EQ(Text(meat, VAR(fsm_state)), "DIE [EXE]");
    // From 100, a whole meter of 1000 would make 1100; the expected 1000 is the monster's maximum,
    // so the heal must stop there.
    EXPECT_EQ(Real(monster, VAR(num_health)), 1000) << "healed by its whole meter";
    EXPECT_EQ(Plays(Sound::sfx_meat_collect_001), 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that accepts both "DIE [INI]" and "DIE [EXE]".
    EXPECT_EQ(Text(banner, VAR(fsm_state)).rfind("DIE [", 0), 0u)
        << "an unlimited banner is ended (it may already have begun to leave in the same frame)";
    Frame(20);
    ASSERT_TRUE(Alive(meat));
    EXPECT_LT(Real(meat, VAR(image_alpha)), 1) << "fading";
    // 20 and 11 frames make 31 after the one that collected the meat, just past the 30-step fade.
    Frame(11);
    EXPECT_FALSE(Alive(meat)) << "gone once its fade is over, 30 steps after the pick-up";
}

TEST_F(Pickups, NothingIsCollectedByARampagingMonsterOrWithoutOne)
{
    CInstance* meat = Create(Object::obj_meat_001);
    Land(meat);
    Frame(5);
    EXPECT_EQ(Text(meat, VAR(fsm_state)), "IDLE [EXE]") << "no monster: it bobs on";
    CInstance* monster = Toucher(Real(meat, VAR(x)), Real(meat, VAR(y)));
    // The monster stands right on the resting meat, as in the healing test, so the refusal comes
    // from this flag.
    Set(monster, VAR(is_rampaging), 1);
    Frame(5);
    EXPECT_EQ(Text(meat, VAR(fsm_state)), "IDLE [EXE]");
    EXPECT_EQ(Real(monster, VAR(num_health)), 100);
}

// The stage's end throws in the reward of the combo it closes; the game-over screen is up before it lands,
// and the hidden monster under it takes nothing.
TEST_F(Pickups, NothingIsCollectedOnceTheGameIsOver)
{
    for (int32_t object : {Object::obj_meat_001, Object::obj_powerup_attack_fire_001})
    {
        SCOPED_TRACE(object);
        CInstance* pickup = Create(object);
        Land(pickup);
        CInstance* monster = Toucher(Real(pickup, VAR(x)), Real(pickup, VAR(y)));
        Set(monster, VAR(visible), 0);
        // Sounds from the throw and the flight are dropped, so counting starts with the game-over
        // frames.
        g_Fake.plays.clear();
        // Raised only once the pick-up has landed and lowered before the next round, so both kinds
        // fly under normal play.
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
        Frame(5);
        SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
        EXPECT_EQ(Text(pickup, VAR(fsm_state)), "IDLE [EXE]");
        EXPECT_EQ(Real(monster, VAR(num_health)), 100);
        EXPECT_EQ(Real(monster, VAR(timer_unlimited_attack_fire)), 0);
        EXPECT_EQ(Count(Object::obj_gib_unlimited), 0) << "no banner over the game-over screen";
        EXPECT_EQ(Plays(Sound::sfx_meat_collect_001), 0);
        // Both go before the next round: its landing runs frames with the game-over flag down, in
        // which this monster could still collect this pick-up.
        Call(BUILTIN(instance_destroy), pickup, pickup);
        Call(BUILTIN(instance_destroy), monster, monster);
    }
}

TEST_F(Pickups, PowerUpsGiveTheirTimerAndRaiseTheirBanner)
{
    const struct
    {
        int32_t object;
        const VariableSlotRecord& timer;
        const char* type;
        // GameMaker packs a colour as red + green * 256 + blue * 65536. So 255 + 255 * 256 = 65535
        // is yellow, 160 * 256 + 255 * 65536 = 16752640 is a light blue, and 255 alone is red. A
        // blend of 1 is additive and 0 is normal.
        double colour, blend; // of the banner's text
    } cases[] = {
        {Object::obj_powerup_dash_001, VAR(timer_unlimited_dash), "DASH", 255 + 255 * 256, 0},
        {Object::obj_powerup_jump_001, VAR(timer_unlimited_jump), "JUMP", 160 * 256 + 255 * 65536, 1},
        {Object::obj_powerup_attack_fire_001, VAR(timer_unlimited_attack_fire), "ATTACK FIRE", 255, 1},
    };
    CInstance* monster = nullptr;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        CInstance* powerup = Create(c.object);
        Land(powerup);
        EXPECT_EQ(Real(powerup, VAR(y)), RestY()) << "the meat's flight";
        // Made after the first power-up has landed and then reused, so no monster is near during
        // that first flight.
        if (monster == nullptr) monster = Toucher(0, 0);
        // A leftover of 12 tells setting from adding: the timer must read 500 afterwards, not 512.
        Set(monster, c.timer, 12);
        Set(monster, VAR(x), Real(powerup, VAR(x)));
        Set(monster, VAR(y), Real(powerup, VAR(y)));
        const int32_t bannersBefore = Count(Object::obj_gib_unlimited);
        Frame();
        EXPECT_EQ(Text(powerup, VAR(fsm_state)), "DIE [EXE]");
        EXPECT_EQ(Real(monster, c.timer), 500);
        EXPECT_EQ(Real(monster, VAR(num_health)), 100) << "no healing";
        EXPECT_EQ(Count(Object::obj_gib_unlimited), bannersBefore + 1);
        int newest = -1, ended = 0;
        // With points s and o at each instance it visits, which is why the lambda captures them by
        // reference.
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gib_unlimited, s, o,
             [&]
             {
                 // Sent off: a banner that steps after the pick-up starts leaving in the same frame.
                 ended += StateIs(Get(s, VAR(fsm_state)), "DIE [INI]") || StateIs(Get(s, VAR(fsm_state)), "DIE [EXE]");
                 // Later instances have higher ids, so the match with the highest id is the banner
                 // just raised. If none matches, newest stays at -1 and the check after the loop
                 // fails.
                 if (!StateIs(Get(s, VAR(my_type)), c.type) || s->m_ID <= newest) return;
                 newest = s->m_ID;
                 EXPECT_EQ(GetReal(s, VAR(my_color_font)), c.colour);
                 EXPECT_EQ(GetReal(s, VAR(my_blend_mode)), c.blend);
                 EXPECT_EQ(GetReal(s, VAR(my_color_font_outline)), 0);
             });
        EXPECT_GE(newest, 0) << "a banner of the kind";
        // The new banner must not be among those sent off, or the count would be one higher.
        EXPECT_EQ(ended, bannersBefore) << "every earlier banner is ended";
        Frame(31);
        EXPECT_FALSE(Alive(powerup));
        // Moved far away so that it does not touch the next power-up while that one lands.
        Set(monster, VAR(x), -3000);
    }
}

TEST_F(Pickups, PickUpsTakenInOneStepLeaveTheBannerOfTheLastOneTaken)
{
    const struct
    {
        // The pair is taken in this order, and the second one decides what remains on screen.
        int32_t first, second;
        const VariableSlotRecord& timer; // the first one's
        const char* banner;              // the one left on screen; none after meat
    } cases[] = {
        {Object::obj_powerup_dash_001, Object::obj_powerup_jump_001, VAR(timer_unlimited_dash), "JUMP"},
        {Object::obj_powerup_attack_fire_001, Object::obj_meat_001, VAR(timer_unlimited_attack_fire), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.second);
        CInstance* first = Create(c.first);
        CInstance* second = Create(c.second);
        Land(first);
        // Frames run the whole stage, so this one has been flying during the first one's landing
        // and needs few frames more, if any.
        Land(second);
        // Both now lie on the same spot, so a single monster touches the two of them at once.
        Set(second, VAR(x), Real(first, VAR(x)));
        Set(second, VAR(y), Real(first, VAR(y)));
        CInstance* monster = Toucher(Real(first, VAR(x)), Real(first, VAR(y)));
        // One step in which the first is taken before the second.
        Tweens(1);
        // Running the Step events by hand fixes the order, so the test does not hang on the order
        // in which a whole frame would visit the pick-ups.
        for (CInstance* pickup : {first, second})
            PerformInstanceEvent(pickup, pickup, EVENT_STEP, 0);
        ASSERT_EQ(Text(first, VAR(fsm_state)), "DIE [EXE]");
        ASSERT_EQ(Text(second, VAR(fsm_state)), "DIE [EXE]");
        EXPECT_EQ(Real(monster, c.timer), 500) << "the first pick-up's grant stands";
        // The first banner is sent off before its first step, and leaves.
        Frame(25);
        // After 25 frames the banner that was sent off has gone, while the surviving one is still
        // in its spawn state, as checked below.
        EXPECT_EQ(Count(Object::obj_gib_unlimited), c.banner != nullptr ? 1 : 0);
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gib_unlimited, s, o,
             [&]
             {
                 // A null expected banner goes with a count of zero, in which case this body does
                 // not run.
                 EXPECT_STREQ(Text(s, VAR(my_type)).c_str(), c.banner);
                 EXPECT_EQ(Text(s, VAR(fsm_state)), "SPAWN [EXE]");
             });
        Call(BUILTIN(instance_destroy), monster, monster);
        s = m_pSelf;
        o = m_pSelf;
        With(Object::obj_gib_unlimited, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        // With the 25 frames above this makes 65, well past the 30-step fade, so neither pick-up
        // is left to disturb the next case.
        Frame(40);
    }
}

TEST_F(Pickups, PowerUpsGlowAdditivelyAndHideOnlyInTheFullPause)
{
    Record(BUILTIN(draw_sprite_ext), "draw_sprite_ext");
    Record(BUILTIN(draw_set_blend_mode), "draw_set_blend_mode");
    CInstance* jump = Create(Object::obj_powerup_jump_001);
    CInstance* fire = Create(Object::obj_powerup_attack_fire_001);
    EXPECT_TRUE(DrawnSprites(jump).empty()) << "nothing before its first step";
    Land(jump);
    ClearLog();
    Draw(jump);
    ASSERT_EQ(Calls("draw_sprite_ext").size(), 1u);
    ASSERT_EQ(Calls("draw_set_blend_mode").size(), 2u);
    EXPECT_EQ(Calls("draw_set_blend_mode")[0].Real(0), 1) << "drawn as an additive glow";
    // The normal mode is put back after the glow, or whatever is drawn next would be added too.
    EXPECT_EQ(Calls("draw_set_blend_mode")[1].Real(0), 0);

    ClearLog();
    Draw(fire);
    const std::vector<Recorded> sprites = Calls("draw_sprite_ext");
    ASSERT_EQ(sprites.size(), 2u);
    // Argument 8 of draw_sprite_ext, counted from 0, is the alpha, and argument 7 is the colour.
    EXPECT_EQ(sprites[0].Real(8), 0.25) << "a faint plain copy under the fire glow";
    EXPECT_EQ(sprites[1].Real(8), 1);
    // The faintness is passed to the draw call alone; the instance's own alpha stays full.
    EXPECT_EQ(Real(fire, VAR(image_alpha)), 1);

    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    EXPECT_EQ(DrawnSprites(jump).size(), 1u) << "a gameplay pause leaves it drawn";
    // The gameplay pause is still set, so the full pause tested here is both flags together.
    SetGlobal(VAR(PAUSE_CONTROLS), 1);
    EXPECT_TRUE(DrawnSprites(jump).empty()) << "the full pause hides it";
}

TEST_F(Pickups, MeatInTheRampageLookIsOneBlackCopy)
{
    Record(BUILTIN(draw_sprite_ext), "draw_sprite_ext");
    Record(BUILTIN(draw_self), "draw_self");
    CInstance* meat = Create(Object::obj_meat_001);
    Land(meat);
    ClearLog();
    Draw(meat);
    ASSERT_EQ(Calls("draw_sprite_ext").size(), 1u);
    // 16777215 is 255 in red, green and blue, the white that leaves a sprite's own colours
    // unchanged. In the rampage look the same argument is 0, which blacks the sprite out.
    EXPECT_EQ(Calls("draw_sprite_ext")[0].Real(7), 16777215);
    EXPECT_EQ(Calls("draw_self").size(), 1u) << "and a plain copy over it";
    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    ClearLog();
    Draw(meat);
    ASSERT_EQ(Calls("draw_sprite_ext").size(), 1u);
    EXPECT_EQ(Calls("draw_sprite_ext")[0].Real(7), 0) << "black";
    EXPECT_TRUE(Calls("draw_self").empty());
}

class Eggs : public StageScene
{
protected:
    void SetUp() override
    {
        StageScene::SetUp();
        if (HasFatalFailure()) return;
        CInstance* monster = Monster(300);
        // The egg slides to the monster's back, so the facing has to be fixed for the tests to
        // know which way it goes.
        Set(monster, VAR(is_facing), 1);
        // The script is only logged, and -4 is GameMaker's noone, so no warning text comes to
        // exist on the stage.
        RecordScript(Script::scr_create_gib_text, "scr_create_gib_text", -4);
    }
    // The step, counted from the egg's first, in which it hatched; 0 if not within `limit`.
    int HatchStep(CInstance* egg, int limit)
    {
        for (int step = 1; step <= limit; ++step)
        {
            Frame();
            // Vanishing is all that is tested here, so a test that needs to know a baby came out
            // counts the babies itself.
            if (!Alive(egg)) return step;
        }
        return 0;
    }
};

TEST_F(Eggs, AnEggHatchesABabyOnTheGroundInItsFiveHundredthStep)
{
    CInstance* egg = Create(Object::obj_egg_001, 300, kGround);
    Frame();
    EXPECT_LT(Real(egg, VAR(x)), 300) << "it slides to the monster's back";
    // Health grows by one a step, so 2 after the first step means the egg began with 1.
    EXPECT_EQ(Real(egg, VAR(num_health)), 2);
    EXPECT_EQ(Global(VAR(GAMEPLAY_FML)), 1);
    // One frame has already run, so the 499th of these is the egg's 500th step.
    EXPECT_EQ(HatchStep(egg, 600), 499);
    EXPECT_EQ(Count(Object::obj_baby_001), 1);
}

TEST_F(Eggs, TheEndOfTheStageHatchesEggsWithinSixSteps)
{
    // Made before the egg, so the stage's end is in force from the egg's first step.
    Create(Object::obj_ENDGAME);
    CInstance* egg = Create(Object::obj_egg_001, 300, kGround);
    EXPECT_EQ(HatchStep(egg, 20), 6);
}

TEST_F(Eggs, TheThirdEggAliveMakesAFamily)
{
    Create(Object::obj_egg_001, 300, kGround);
    Create(Object::obj_egg_001, 300, kGround);
    // No frame is run in this test: the family is noticed as the third egg is created, and two
    // eggs must leave the entry unset.
    EXPECT_FALSE(GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 6, 0).Truth());
    Create(Object::obj_egg_001, 300, kGround);
    EXPECT_TRUE(GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 6, 0).Truth());
}

TEST_F(Eggs, TheFirstWarningComesWhenTheGraceEndsAndNoSecondWhileItShows)
{
    CInstance* egg = Create(Object::obj_egg_001, 300, kGround);
    Frame(59);
    EXPECT_TRUE(Calls("scr_create_gib_text").empty());
    EXPECT_EQ(Real(egg, VAR(depth)), -1);
    EXPECT_EQ(Real(egg, VAR(is_invincible)), 0);
    // 59 quiet frames and then a warning in the 60th pin the end of the grace to the exact step.
    Frame();
    ASSERT_EQ(Calls("scr_create_gib_text").size(), 1u);
    EXPECT_EQ(Calls("scr_create_gib_text")[0].Text(8), "FONT_DEFAULT_MEDIUM");
    EXPECT_EQ(Text(egg, VAR(fsm_state)), "NONE");
}

TEST_F(Eggs, AHitEggWarnsAgainAndASmashedOneFadesWithoutHatching)
{
    CInstance* egg = Create(Object::obj_egg_001, 300, kGround);
    Frame(60);
    ASSERT_EQ(Calls("scr_create_gib_text").size(), 1u);
    EXPECT_EQ(Text(egg, VAR(fsm_state)), "NONE");
    // The egg has grown to about 61 health by now, 2 after its first step and one more in each
    // later step, so a strike of 5 leaves it alive.
    Strike(egg, 5);
    Frame();
    EXPECT_NE(Text(egg, VAR(fsm_state)), "NONE") << "knocked about";
    // The limit ends the wait if the egg never settles.
    for (int i = 0; i < 200 && Text(egg, VAR(fsm_state)) != "NONE"; ++i)
        Frame();
    EXPECT_GT(Real(egg, VAR(num_health)), 0) << "still growing";
    // The recorder made no warning instance, so the egg raises the next one at once.
    ASSERT_EQ(Calls("scr_create_gib_text").size(), 2u);

    // Far beyond what an egg can hold, since it gains one health a step and hatches in its 500th.
    Strike(egg, 10000);
    for (int i = 0; i < 300 && Alive(egg); ++i)
        Frame();
    EXPECT_FALSE(Alive(egg));
    EXPECT_EQ(Count(Object::obj_baby_001), 0) << "a smashed egg hatches nothing";
}

TEST_F(Pickups, TheBlankCoinShowsOnItsFirstStepWithAnAddedGlow)
{
    Record(BUILTIN(draw_sprite_ext), "draw_sprite_ext");
    Record(BUILTIN(draw_self), "draw_self");
    Record(BUILTIN(draw_set_blend_mode), "draw_set_blend_mode");
    CInstance* coin = Create(Object::OBJ_BLANK, 50, 300);
    EXPECT_EQ(Real(coin, VAR(depth)), 1);
    EXPECT_TRUE(DrawnSprites(coin).empty()) << "hidden before its first step";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    // This frame passes under the pause and does not count as the coin's first step; that comes
    // with the frame after the pause is lifted.
    Frame();
    EXPECT_TRUE(DrawnSprites(coin).empty()) << "a pause holds its spawn back";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Frame();
    ClearLog();
    Draw(coin);
    const std::vector<Recorded> sprites = Calls("draw_sprite_ext");
    ASSERT_EQ(sprites.size(), 2u);
    // The order matters: the coin is drawn first and its glow goes on top.
    EXPECT_EQ(sprites[0].Real(0), Sprite::spr_coin_001_25);
    EXPECT_EQ(sprites[1].Real(0), Sprite::spr_coin_001_glow_25);
    EXPECT_EQ(Calls("draw_self").size(), 1u);
    ASSERT_EQ(Calls("draw_set_blend_mode").size(), 2u);
    EXPECT_EQ(Calls("draw_set_blend_mode")[0].Real(0), 1) << "the glow is added";
}

// The coin has no attack of its own: in debug mode it shows no attack box, and drawing it is no error.
TEST_F(Pickups, TheBlankCoinDrawsNoAttackBoxInDebugMode)
{
    // Declared first, so it is in place while the coin is created, stepped and drawn.
    CaughtErrors caught;
    Record(BUILTIN(draw_rectangle), "draw_rectangle");
    Record(BUILTIN(draw_sprite_ext), "draw_sprite_ext");
    CInstance* coin = Create(Object::OBJ_BLANK, 50, 300);
    Frame();
    // A hidden coin would draw nothing, and the missing attack box would then prove nothing.
    ASSERT_EQ(Real(coin, VAR(visible)), 1);
    SetGlobal(VAR(DEBUG_MODE), 1);
    ClearLog();
    Draw(coin);
    // Switched off straight after the one draw, so debug mode covers nothing else in the test.
    SetGlobal(VAR(DEBUG_MODE), 0);
    EXPECT_TRUE(Fixture::Reported(""));
    EXPECT_TRUE(Calls("draw_rectangle").empty());
    EXPECT_EQ(Calls("draw_sprite_ext").size(), 2u) << "the coin and its glow are drawn all the same";
}

TEST_F(Eggs, TheWobbleQuickensAndNarrowsAsTheEggGrows)
{
    const struct
    {
        // The step adds one to the health first, and what is still missing from 500 sets the
        // wobble. From 75 it becomes 76 with 424 missing, giving an angle factor of 1 + 0.0025 *
        // 424 = 2.06 and a duration of 1.2 * (1 + 42.4) = 52.08. From 449 it becomes 450 with 50
        // missing, giving 1.125 and 7.2. Past 450 both are fixed at 1 and 3. The last case ends on
        // 499, when the egg still exists and can be read.
        double health; // before the step
        double angleMod, duration;
    } cases[] = {
        {75, 1 + 0.0025 * 424, 1.2 * (1 + 42.4)}, // first step past 15 %
        {300, 1 + 0.0025 * 199, 1.2 * (1 + 19.9)},
        {449, 1 + 0.0025 * 50, 1.2 * (1 + 5)}, // exactly 90 % is not yet past it
        {450, 1, 3},
        {498, 1, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.health);
        CInstance* egg = Create(Object::obj_egg_001, 300, kGround);
        // Gets the egg's first step over with, so the next frame is plain growth from the health
        // written by hand.
        Frame();
        Set(egg, VAR(num_health), c.health);
        Frame();
        ASSERT_EQ(Real(egg, VAR(num_health)), c.health + 1);
        EXPECT_NEAR(Real(egg, VAR(my_tween_angle_mod)), c.angleMod, 1e-9);
        EXPECT_NEAR(Real(egg, VAR(my_tween_duration)), c.duration, 1e-9);
        // Removed so that one egg at a time is alive, each starting from the same conditions.
        Call(BUILTIN(instance_destroy), egg, egg);
    }
}

TEST_F(Pickups, APowerUpTouchedInThePauseIsTakenOnceWhenThePauseEnds)
{
    CInstance* powerup = Create(Object::obj_powerup_dash_001);
    Land(powerup);
    CInstance* monster = Toucher(Real(powerup, VAR(x)), Real(powerup, VAR(y)));
    Set(monster, VAR(timer_unlimited_dash), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    Frame(3);
    EXPECT_EQ(Text(powerup, VAR(fsm_state)), "IDLE [EXE]") << "the pause holds the pick-up test";
    // Unlike a delayed banner or sound, the grant itself must wait too, so the timer is still the
    // 0 set above.
    EXPECT_EQ(Real(monster, VAR(timer_unlimited_dash)), 0);
    EXPECT_EQ(Count(Object::obj_gib_unlimited), 0);
    EXPECT_EQ(Plays(Sound::sfx_meat_collect_001), 0);

    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Frame();
    EXPECT_EQ(Text(powerup, VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Real(monster, VAR(timer_unlimited_dash)), 500);
    // The monster still stands on the vanishing pick-up: it grants nothing more.
    Set(monster, VAR(timer_unlimited_dash), 7);
    // Five frames stay well inside the 30-step fade, so the pick-up still exists under the
    // monster. A second grant would put the timer back to 500, and the marker value of 7 would be
    // lost.
    Frame(5);
    EXPECT_EQ(Real(monster, VAR(timer_unlimited_dash)), 7);
    // One banner and one sound in the whole test: none came during the pause and none after the
    // first grant.
    EXPECT_EQ(Count(Object::obj_gib_unlimited), 1);
    EXPECT_EQ(Plays(Sound::sfx_meat_collect_001), 1);
}
