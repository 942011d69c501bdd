// Building sites as the player meets them: peasants hammering on a scaffold that grows into a building,
// and a site the monster wrecks, which sends the builders home and frees the ground.
#include "tests/GameBuildings/BuildingsWorld.h"

#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"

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

TEST_F(ConstructionTest, EachKindOfSiteBuildsItsOwnBuilding)
{
    struct Case
    {
        const char* type;
        int32_t object;
    };
    for (const Case& c : {Case{"SPR_CONSTRUCTION_BARRACKS_001", Object::obj_barracks_001},
                          Case{"SPR_CONSTRUCTION_TOWER_001", Object::obj_tower_001},
                          Case{"SPR_CONSTRUCTION_TURRET_001", Object::obj_turret_001},
                          Case{"SPR_CONSTRUCTION_WALL_001", Object::obj_wall_001}})
    {
        CInstance* site = Site(c.type, 1);
        Step(site, 2);
        Set(site, VAR(num_health), 49.99);
        Step(site);
        EXPECT_FALSE(Alive(site)) << c.type;
        EXPECT_EQ(Count(c.object), 1) << c.type;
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

TEST_F(ConstructionTest, ASiteThatSurvivesAHitRestsAHundredStepsThenResumes)
{
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 5);
    Step(site, 30);
    Set(site, VAR(num_health), 20);
    Strike(site, 2, true);
    Step(site);
    EXPECT_EQ(Real(site, VAR(is_burning)), 1);
    const double health = Real(site, VAR(num_health));
    Step(site, 98);
    EXPECT_EQ(Real(site, VAR(num_health)), health) << "no work while reeling";
    Step(site, 2);
    EXPECT_EQ(Real(site, VAR(is_burning)), 0);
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

TEST_F(ConstructionTest, AVanishedBuilderAddsNothing)
{
    CInstance* site = Site("SPR_CONSTRUCTION_HOUSE_001", 2);
    Call(BUILTIN(instance_destroy), m_Builders[1], m_Builders[1]);
    Step(site, 101);
    EXPECT_NEAR(Real(site, VAR(num_health)), 2, 1e-9);
}
