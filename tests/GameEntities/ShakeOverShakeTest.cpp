// A shake started while another runs: the object still comes to rest where the first shake found it.
#include "tests/GameEntities/EntitiesWorld.h"

#include <gtest/gtest.h>

using namespace Game;

class ShakeOverShake : public EntitiesWorld
{
protected:
    void SetUp() override
    {
        EntitiesWorld::SetUp();
        RecordScript(Script::TweenFire, "TweenFire", 31);
        m_Entity = Create(Object::obj_graphics_scale, 100, 200);
        Run(m_Entity, Script::scr_components_init);
        Run(m_Entity, Script::scr_shake_init, {1});
    }
    CInstance* m_Entity = nullptr;
};

TEST_F(ShakeOverShake, RepeatedHitsDuringAShakeLeaveTheObjectWhereItStood)
{
    // A building hit again and again while it trembles: every new shake starts on a displaced step.
    for (int hit = 0; hit < 30; ++hit)
    {
        Run(m_Entity, Script::scr_shake_exe, {6, 15});
        Run(m_Entity, Script::scr_shake_update);
        const double ox = Real(m_Entity, VAR(shake_offset_x)), oy = Real(m_Entity, VAR(shake_offset_y));
        ASSERT_NE(ox + oy, 0) << "the step pushed the object";
        EXPECT_EQ(Real(m_Entity, VAR(shake_x_init)), 100) << hit;
        EXPECT_EQ(Real(m_Entity, VAR(shake_y_init)), 200) << hit;
    }
    Set(m_Entity, VAR(shake_amount), 0);
    Run(m_Entity, Script::scr_shake_update);
    EXPECT_EQ(Real(m_Entity, VAR(is_shaking)), 0);
    EXPECT_EQ(Real(m_Entity, VAR(x)), 100);
    EXPECT_EQ(Real(m_Entity, VAR(y)), 200);

    // Once at rest, a move is kept: the next shake centres on the new place.
    Set(m_Entity, VAR(x), 140);
    Run(m_Entity, Script::scr_shake_exe, {6, 15});
    EXPECT_EQ(Real(m_Entity, VAR(shake_x_init)), 140);
    EXPECT_EQ(Real(m_Entity, VAR(shake_y_init)), 200);
}

TEST_F(ShakeOverShake, TheCameraKeepsTakingTheOffsetsOnItsOwnPosition)
{
    SetGlobal(VAR(ID_CAMERA), m_Entity->m_ID);
    Run(m_Entity, Script::scr_shake_exe, {3, 30});
    Run(m_Entity, Script::scr_shake_update);
    const double x = Real(m_Entity, VAR(x)), y = Real(m_Entity, VAR(y));
    Run(m_Entity, Script::scr_shake_exe, {3, 30});
    EXPECT_EQ(Real(m_Entity, VAR(x)), x) << "starting a shake moves nothing";
    EXPECT_EQ(Real(m_Entity, VAR(y)), y);
    Run(m_Entity, Script::scr_shake_update);
    EXPECT_EQ(Real(m_Entity, VAR(x)), x + Real(m_Entity, VAR(shake_offset_x)));
    EXPECT_EQ(Real(m_Entity, VAR(y)), y + Real(m_Entity, VAR(shake_offset_y)));
}

TEST_F(ShakeOverShake, AGroundedObjectHitDuringItsShakeComesToRestOnTheGround)
{
    // A building: each step its shake pins it, then gravity holds it on the ground line, so a step pushed
    // below the line stands on it again before the next hit comes.
    SetGlobal(VAR(ROOM_GROUND), 200);
    Run(m_Entity, Script::scr_gravity_init, {1, 1, 0, 0, 20, 1});
    for (int hit = 0; hit < 40; ++hit)
    {
        Run(m_Entity, Script::scr_shake_exe, {6, 15});
        EXPECT_EQ(Real(m_Entity, VAR(shake_y_init)), 200) << hit;
        Run(m_Entity, Script::scr_shake_update);
        Run(m_Entity, Script::scr_gravity_exe, {1});
    }
    Set(m_Entity, VAR(shake_amount), 0);
    Run(m_Entity, Script::scr_shake_update);
    Run(m_Entity, Script::scr_gravity_exe, {1});
    EXPECT_EQ(Real(m_Entity, VAR(x)), 100);
    EXPECT_EQ(Real(m_Entity, VAR(y)), 200);
    EXPECT_EQ(Real(m_Entity, VAR(is_touching_ground)), 1);
}
