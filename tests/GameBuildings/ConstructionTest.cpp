// Building sites as the player meets them: peasants hammering on a scaffold that grows into a building,
// and a site the monster wrecks, which sends the builders home and frees the ground.
#include "tests/GameBuildings/BuildingsWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace Game;

class ConstructionTest : public BuildingsWorld
{
protected:
    static constexpr double kSiteX = 800;
    static constexpr double kSlot = 4;

    void SetUp() override
    {
        BuildingsWorld::SetUp();
        RecordScript(Script::scr_audio_play, "scr_audio_play", 5);
        m_Tile = Run_Room->CreateInstance(float(kSiteX), float(kGround), Object::obj_fg_001);
        Set(m_Tile, VAR(my_slot), kSlot);
        Set(m_Tile, VAR(timer_can_build), 0);
        Set(m_Tile, VAR(timer_can_build_init), 700);
    }
    // What the ground tile does when it starts a site with its gathered builders.
    CInstance* Site(const char* type, int builders)
    {
        CInstance* site = Create(Object::obj_construction_001, kSiteX, kGround);
        Set(site, VAR(my_tile), m_Tile->m_ID);
        Set(site, VAR(my_type), type);
        Set(site, VAR(my_slot), kSlot);
        for (int i = 0; i < 5; ++i)
        {
            double id = -4;
            if (i < builders)
            {
                CInstance* peasant = Create(Object::obj_peasant_001, kSiteX + 10 * i, kGround);
                Set(peasant, VAR(depth), -40 - i);
                // The health its spawn gives it: only a spawned peasant in health is gathered.
                Set(peasant, VAR(num_health), 1);
                m_Builders.push_back(peasant);
                id = peasant->m_ID;
            }
            SetAt(site, VAR(builders_array), i, id);
            SetAt(m_Tile, VAR(builders_array), i, id);
        }
        SetAt(m_Engine, VAR(buildings_array), int32_t(kSlot), site->m_ID);
        return site;
    }
    double Slot() { return GetAt(m_Engine, VAR(buildings_array), int32_t(kSlot)).Real(); }

    CInstance* m_Tile = nullptr;
    std::vector<CInstance*> m_Builders;
};

TEST_F(ConstructionTest, FiveBuildersRaiseAHouseInFiveHundredSteps)
{
    const double houses = Cell(0, 3);
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 5);
    Step(site);
    EXPECT_EQ(Cell(0, 3), houses + 1);
    EXPECT_EQ(Real(site, VAR(num_health)), 0);
    EXPECT_EQ(Animation(site), "destroyed_001");
    Step(site, 2);
    for (CInstance* builder : m_Builders)
    {
        EXPECT_EQ(Text(builder, VAR(fsm_state)), "BUILD [INI]");
        EXPECT_EQ(Real(builder, VAR(depth)), 99);
    }
    EXPECT_FALSE(Calls("scr_audio_play").empty()) << "hammering from the first build step";
    Step(site, 200);
    EXPECT_EQ(Animation(site), "damaged_001");
    Step(site, 200);
    EXPECT_EQ(Animation(site), "idle_001");
    EXPECT_EQ(Count(Object::obj_house_001), 0);
    Step(site, 150);
    EXPECT_FALSE(Alive(site));
    ASSERT_EQ(Count(Object::obj_house_001), 1);
    const double house = Call(BUILTIN(instance_find), m_pSelf, m_pSelf, {Object::obj_house_001, 0}).Real();
    CInstance* building = FindInstance(ToIndex(house));
    EXPECT_EQ(Real(building, VAR(x)), kSiteX);
    EXPECT_EQ(Real(building, VAR(y)), kGround);
    EXPECT_EQ(Real(building, VAR(my_slot)), kSlot);
    EXPECT_EQ(Slot(), house);
    EXPECT_EQ(Cell(0, 3), houses + 1) << "the house stands for the site";
    for (size_t i = 0; i < m_Builders.size(); ++i)
    {
        EXPECT_EQ(Text(m_Builders[i], VAR(fsm_state)), "IDLE [INI]");
        EXPECT_EQ(Real(m_Builders[i], VAR(y)), kGround);
        EXPECT_EQ(Real(m_Builders[i], VAR(depth)), -40 - double(i));
        EXPECT_EQ(Real(m_Builders[i], VAR(has_gravity)), 1);
        EXPECT_EQ(Real(m_Builders[i], VAR(ai_active)), 1);
    }
    EXPECT_EQ(Real(m_Tile, VAR(timer_can_build)), 700);
    EXPECT_EQ(GetAt(m_Tile, VAR(builders_array), 0).Real(), -4);
}

// The finished building takes the site's place in the live count of its kind, the wall included, which counts
// itself when it starts; its death then gives the place back.
TEST_F(ConstructionTest, EachKindOfSiteBuildsItsOwnBuilding)
{
    struct Case
    {
        const char* type;
        int32_t object;
        int32_t row;
    };
    for (const Case& c : {Case{"SPR_CONSTRUCTION_BARRACKS_001", Object::obj_barracks_001, 6},
                          Case{"SPR_CONSTRUCTION_TOWER_001", Object::obj_tower_001, 14},
                          Case{"SPR_CONSTRUCTION_TURRET_001", Object::obj_turret_001, 4},
                          Case{"SPR_CONSTRUCTION_WALL_001", Object::obj_wall_001, 7}})
    {
        SCOPED_TRACE(c.type);
        const double before = Cell(c.row, 3);
        CInstance* site = Site(c.type, 1);
        Step(site, 2);
        Set(site, VAR(num_health), 49.99);
        Step(site);
        EXPECT_FALSE(Alive(site));
        ASSERT_EQ(Count(c.object), 1);
        CInstance* building =
            FindInstance(ToIndex(Call(BUILTIN(instance_find), m_pSelf, m_pSelf, {c.object, 0}).Real()));
        ASSERT_NE(building, nullptr);
        Step(building);
        EXPECT_EQ(Cell(c.row, 3), before + 1);
        Set(building, VAR(fsm_state), "DIE [INI]");
        Step(building);
        EXPECT_EQ(Cell(c.row, 3), before);
    }
}

TEST_F(ConstructionTest, OneBuilderWorksAFifthAsFast)
{
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 1);
    // The start-up step, then a hundred build steps.
    Step(site, 101);
    EXPECT_NEAR(Real(site, VAR(num_health)), 2, 1e-9);
}

TEST_F(ConstructionTest, AWreckedSiteSendsItsBuildersHomeAndFreesTheGround)
{
    const double houses = Cell(0, 3);
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 3);
    Step(site, 30);
    Strike(site, 5);
    for (int i = 0; i < 200 && Alive(site); ++i)
        Step(site);
    EXPECT_FALSE(Alive(site));
    EXPECT_EQ(Cell(0, 3), houses);
    EXPECT_EQ(Slot(), 0);
    EXPECT_EQ(Real(m_Tile, VAR(timer_can_build)), 700);
    EXPECT_EQ(Count(Object::obj_house_001), 0);
    for (CInstance* builder : m_Builders)
    {
        EXPECT_EQ(Text(builder, VAR(fsm_state)), "IDLE [INI]");
        EXPECT_EQ(Real(builder, VAR(y)), kGround);
    }
}

TEST_F(ConstructionTest, ASiteThatSurvivesAHitRestsAHundredStepsThenResumesWithItsFireOut)
{
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 5);
    Step(site, 30);
    Set(site, VAR(num_health), 20);
    // The site's fire crackles in a voice of its own, looping.
    const Value crackle = Call(BUILTIN(audio_play_sound), site, site, {Sound::sfx_burning, 1, 1});
    Set(site, VAR(sfx_is_burning), crackle);
    Strike(site, 2, true);
    Step(site);
    EXPECT_EQ(Real(site, VAR(is_burning)), 1);
    const double health = Real(site, VAR(num_health));
    Step(site, 98);
    EXPECT_EQ(Real(site, VAR(num_health)), health) << "no work while reeling";
    EXPECT_TRUE(Call(BUILTIN(audio_exists), site, site, {crackle}).Truth());
    Step(site, 2);
    EXPECT_EQ(Real(site, VAR(is_burning)), 0);
    EXPECT_FALSE(Call(BUILTIN(audio_exists), site, site, {crackle}).Truth()) << "the fire out, its crackle goes on";
    Step(site, 3);
    EXPECT_GT(Real(site, VAR(num_health)), health);
}

TEST_F(ConstructionTest, TheStageEndWrecksASite)
{
    CInstance* site = Site("SPR_CONSTRUCTION_TOWER_001", 2);
    Step(site, 5);
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    Step(site, 2);
    EXPECT_FALSE(Alive(site));
    EXPECT_EQ(Slot(), 0);
    EXPECT_EQ(Text(m_Builders[0], VAR(fsm_state)), "IDLE [INI]");
}

// At the stage's end the builders die with everyone else. One whose own step came first is already dying when
// its site is wrecked: the site leaves it to its death, where it sent it home alive to die a second time.
TEST_F(ConstructionTest, TheStageEndLeavesABuilderThatIsDyingToItsDeath)
{
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 2);
    for (int i = 0; i < 3; ++i)
    {
        for (CInstance* builder : m_Builders)
            Step(builder);
        Step(site);
    }
    ASSERT_EQ(Text(m_Builders[0], VAR(fsm_state)), "BUILD [EXE]");
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    for (int i = 0; i < 5 && Alive(site); ++i)
    {
        Step(m_Builders[0]);
        Step(site);
    }
    ASSERT_FALSE(Alive(site));
    EXPECT_EQ(Text(m_Builders[0], VAR(fsm_state)), "DIE [EXE]");
    // The other one had not stepped since the stage ended: it is sent home, and dies there.
    EXPECT_EQ(Text(m_Builders[1], VAR(fsm_state)), "IDLE [INI]");
    EXPECT_EQ(Real(m_Builders[1], VAR(y)), kGround);
    SetGlobal(VAR(GAMEPLAY_ENDING), 0);
}

// A builder killed or caught by the monster before it took up its work is not called back to the scaffold:
// it dies or is eaten as any peasant, where the site would have made a builder of its corpse.
TEST_F(ConstructionTest, ADyingOrEatenBuilderIsNotCalledBackToWork)
{
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 3);
    Set(m_Builders[0], VAR(fsm_state), "DIE [EXE]");
    Set(m_Builders[1], VAR(fsm_state), "EAT [INI]");
    Step(site, 2);
    EXPECT_EQ(Text(m_Builders[0], VAR(fsm_state)), "DIE [EXE]");
    EXPECT_EQ(Text(m_Builders[1], VAR(fsm_state)), "EAT [INI]");
    for (CInstance* lost : {m_Builders[0], m_Builders[1]})
        EXPECT_EQ(Real(lost, VAR(depth)), -40 - double(lost == m_Builders[1]));
    EXPECT_EQ(Text(m_Builders[2], VAR(fsm_state)), "BUILD [INI]");
}

TEST_F(ConstructionTest, AVanishedBuilderAddsNothing)
{
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 2);
    Call(BUILTIN(instance_destroy), m_Builders[1], m_Builders[1]);
    Step(site, 101);
    EXPECT_NEAR(Real(site, VAR(num_health)), 2, 1e-9);
}

TEST_F(ConstructionTest, ASiteTurnsIntoItsBuildingInTheStepItsWorkReachesTheGoal)
{
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 5);
    // The start-up step, then 499 build steps of 0.1 each.
    Step(site, 500);
    ASSERT_TRUE(Alive(site));
    EXPECT_NEAR(Real(site, VAR(num_health)), 49.9, 1e-6);
    ClearLog();
    Step(site);
    EXPECT_FALSE(Alive(site));
    std::vector<std::string> lines;
    for (const Recorded& call : Calls("show_debug_message"))
        lines.push_back(call.Text(0));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Job's done!");
    EXPECT_EQ(lines[1].rfind("Release em! - " + std::to_string(site->m_ID) + ": ", 0), 0u) << lines[1];
    for (size_t i = 0; i < m_Builders.size(); ++i)
        EXPECT_EQ(lines[2 + i], std::to_string(m_Builders[i]->m_ID) + " is FREE!!");
    EXPECT_EQ(lines[7].rfind("Job's done! - " + std::to_string(site->m_ID) + ": ", 0), 0u) << lines[7];
    EXPECT_NE(lines[7].find("-4"), std::string::npos) << "every place is cleared before the last line";
    EXPECT_EQ(lines[7].find(std::to_string(m_Builders[0]->m_ID)), std::string::npos) << lines[7];
}

// A finished site whose building cannot be made (the runner reports it) leaves nothing standing for itself: the
// ground is free for a new site and the kind's count is back, where the slot kept the gone site's id for good.
TEST_F(ConstructionTest, ASiteWhoseBuildingCannotBeMadeFreesTheGroundAndItsCount)
{
    for (const auto& [type, object, row] : {std::tuple{"SPR_CONSTRUCTION_HOUSE_001", Object::obj_house_001, 0},
                                            std::tuple{"SPR_CONSTRUCTION_WALL_001", Object::obj_wall_001, 7}})
    {
        const double before = Cell(row, 3);
        m_Builders.clear();
        CInstance* site = Site(type, 5);
        Step(site, 500);
        ASSERT_TRUE(Alive(site)) << type;
        CObject* building = FindObject(object);
        ASSERT_NE(building, nullptr);
        g_pObjectMap->Delete(object, HASH_KEEP_VALUE);
        Fixture::ForgetLastError();
        Step(site);
        g_pObjectMap->Insert(object, building);
        EXPECT_TRUE(Fixture::Reported("Creating instance for non-existing object: " + std::to_string(object)))
            << type;
        EXPECT_FALSE(Alive(site)) << type;
        EXPECT_EQ(Count(object), 0) << type;
        EXPECT_EQ(Slot(), 0) << type;
        EXPECT_EQ(Cell(row, 3), before) << type;
        for (CInstance* builder : m_Builders)
            EXPECT_EQ(Text(builder, VAR(fsm_state)), "IDLE [INI]") << type;
    }
}

TEST_F(ConstructionTest, TheScaffoldShowsTheStageOfItsWorkByThirds)
{
    struct Case
    {
        double health;
        const char* animation;
    };
    for (const Case& c : {Case{0, "destroyed_001"}, Case{16.99, "destroyed_001"}, Case{17, "damaged_001"},
                          Case{32.99, "damaged_001"}, Case{33, "idle_001"}, Case{49.9, "idle_001"}})
    {
        CInstance* site = Site("SPR_CONSTRUCTION_WALL_001", 0);
        Step(site, 2);
        Set(site, VAR(num_health), c.health);
        Step(site);
        EXPECT_EQ(Animation(site), c.animation) << c.health;
        EXPECT_EQ(Text(site, VAR(fsm_anim)), "NONE") << c.health;
    }
}

// The graphics options, opened from the pause menu, rebuild every skeleton at the new scale. A scaffold in its
// first third asks for no look while it works, nor any site while it reels from a hit: each keeps the look it
// had, where the rebuilt skeleton showed the finished building.
TEST_F(ConstructionTest, AChangeOfGraphicsScaleLeavesTheScaffoldAtItsStage)
{
    struct Case
    {
        double health;
        bool hit;
        const char* animation;
    };
    for (const Case& c : {Case{0, false, "destroyed_001"}, Case{10, true, "destroyed_001"},
                          Case{20, true, "damaged_001"}})
    {
        SCOPED_TRACE(c.health);
        CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 0);
        Step(site, 2);
        Set(site, VAR(num_health), c.health);
        Step(site, 20);
        if (c.hit)
        {
            Strike(site, 1);
            Step(site, 2);
            ASSERT_EQ(Text(site, VAR(fsm_state)), "BEING HIT [EXE]");
        }
        ASSERT_EQ(Animation(site), c.animation);
        Set(site, VAR(image_index), 2);
        SetGlobal(VAR(ASSET_TYPE), 50);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        Set(site, VAR(change_graphics_scale), 1);
        Step(site);
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        EXPECT_EQ(Animation(site), c.animation);
        EXPECT_EQ(Real(site, VAR(image_index)), 2);
        Step(site, 5);
        EXPECT_EQ(Animation(site), c.animation);
        SetGlobal(VAR(ASSET_TYPE), 25);
        Call(BUILTIN(instance_destroy), site, site);
    }
}

TEST_F(ConstructionTest, BuildersHangOnTheScaffoldAndChangeSpotsEveryTwentyToFortySteps)
{
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 3);
    Step(site, 2);
    const double wait = Real(site, VAR(timer_builders));
    ASSERT_TRUE(wait == 19 || wait == 29 || wait == 39) << wait;
    Step(site, int(wait));
    EXPECT_EQ(Real(site, VAR(timer_builders)), 0);
    Step(site);
    const double next = Real(site, VAR(timer_builders));
    EXPECT_TRUE(next == 20 || next == 30 || next == 40) << next;
    const double halfWidth = std::trunc(0.5 * Real(site, VAR(sprite_width)));
    const double halfHeight = std::trunc(0.5 * Real(site, VAR(sprite_height)));
    for (CInstance* builder : m_Builders)
    {
        EXPECT_EQ(Real(builder, VAR(is_invincible)), 1);
        EXPECT_EQ(Real(builder, VAR(has_gravity)), 0);
        const double angle = Real(builder, VAR(image_angle));
        EXPECT_TRUE(angle >= -30 && angle <= 30 && angle == std::trunc(angle)) << angle;
        const double dx = Real(builder, VAR(x)) - kSiteX;
        EXPECT_TRUE(dx >= -halfWidth && dx <= halfWidth) << dx;
        const double dy = Real(builder, VAR(y)) - kGround;
        EXPECT_TRUE(dy >= -halfHeight && dy <= 0) << dy;
    }
}

TEST_F(ConstructionTest, ANewSiteCannotBeHurtForItsFirstNineteenSteps)
{
    struct Case
    {
        int steps;
        double invincible;
    };
    for (const Case& c : {Case{1, 1}, Case{18, 1}, Case{19, 0}, Case{25, 0}})
    {
        CInstance* site = Site("SPR_CONSTRUCTION_TURRET_001", 0);
        Step(site, c.steps);
        EXPECT_EQ(Real(site, VAR(is_invincible)), c.invincible) << c.steps;
        EXPECT_EQ(Real(site, VAR(timer_invincible)), std::max(0, 20 - c.steps)) << c.steps;
    }
}

TEST_F(ConstructionTest, AWallOrTurretRaisedOnASiteIsCountedOnceAndNotAtAllOnceItFalls)
{
    struct Case
    {
        const char* type;
        int32_t object, row;
    };
    for (const Case& c : {Case{"SPR_CONSTRUCTION_WALL_001", Object::obj_wall_001, 7},
                          Case{"SPR_CONSTRUCTION_TURRET_001", Object::obj_turret_001, 4}})
    {
        SCOPED_TRACE(c.type);
        const double before = Cell(c.row, 3);
        CInstance* site = Site(c.type, 1);
        Step(site, 2);
        Set(site, VAR(num_health), 49.99);
        Step(site);
        ASSERT_FALSE(Alive(site));
        CInstance* building = FindInstance(ToIndex(Slot()));
        ASSERT_NE(building, nullptr);
        Step(building, 2);
        EXPECT_EQ(Cell(c.row, 3), before + 1) << "one standing";
        Set(building, VAR(num_health), 1);
        Strike(building, 1);
        for (int i = 0; i < 200 && !StateIs(Get(building, VAR(fsm_state)), "DIE [EXE]"); ++i)
            Step(building);
        ASSERT_EQ(Text(building, VAR(fsm_state)), "DIE [EXE]");
        EXPECT_EQ(Cell(c.row, 3), before) << "none standing";
        Call(BUILTIN(instance_destroy), building, building);
    }
}

// A peasant gathered for the site but caught by the monster before the work starts stays in the monster's
// jaws and dies there: the site neither puts it to work nor, when it falls, sends it home.
TEST_F(ConstructionTest, APeasantEatenBeforeTheWorkStartsIsNeitherPutToWorkNorSentHome)
{
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 2);
    CInstance* eaten = m_Builders[1];
    Set(eaten, VAR(fsm_state), "EAT [INI]");
    Set(eaten, VAR(num_health), 0);
    Step(site, 3);
    EXPECT_EQ(Text(m_Builders[0], VAR(fsm_state)), "BUILD [INI]");
    EXPECT_EQ(Text(eaten, VAR(fsm_state)), "EAT [INI]");
    // It fades out in the jaws while the site is knocked down.
    Set(eaten, VAR(fsm_state), "DIE [EXE]");
    Strike(site, 5);
    for (int i = 0; i < 200 && Alive(site); ++i)
        Step(site);
    ASSERT_FALSE(Alive(site));
    EXPECT_EQ(Text(m_Builders[0], VAR(fsm_state)), "IDLE [INI]");
    EXPECT_EQ(Text(eaten, VAR(fsm_state)), "DIE [EXE]");
}
