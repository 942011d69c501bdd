// The property setters as a tween's value reaches them, the extended property value, the direct-call setter
// table and the one-call simple tweens of an instance.
#include "tests/GameTween/TweenWorld.h"

using namespace Game;

class TweenSetters : public TweenWorld
{
protected:
    void SetUp() override
    {
        TweenWorld::SetUp();
        m_Target = NewInstance();
    }
    Value As(int32_t script, std::initializer_list<Value> arguments)
    {
        CInstance* self = m_Target;
        CInstance* other = m_Target;
        return CallScriptWith(script, self, other, arguments);
    }
    CInstance* m_Target = nullptr;
};

TEST_F(TweenSetters, PlainSettersWriteTheirVariablesRoundedWhereTheySaySo)
{
    const struct
    {
        int32_t setter;
        double value;
        const VariableSlotRecord* variable;
        double expected;
    } cases[] = {
        {Script::x__, 2.5, &VAR(x), 2.5},
        {Script::roundx__, 2.5, &VAR(x), 2},
        {Script::roundx__, 3.5, &VAR(x), 4},
        {Script::x__int, 2.5, &VAR(x), 2},
        {Script::y__int, 3.5, &VAR(y), 4},
        {Script::roundy__, -1.5, &VAR(y), -2},
        {Script::image_alpha__, 0.25, &VAR(image_alpha), 0.25},
        {Script::image_angle__, 45, &VAR(image_angle), 45},
        {Script::depth__, -7, &VAR(depth), -7},
        {Script::image_speed__, 0.5, &VAR(image_speed), 0.5},
        {Script::barf__, 2.1, &VAR(barf), 3},
        {Script::barf__, -2.9, &VAR(barf), -2},
        {Script::more_text_y__, 7.2, &VAR(more_text_y), 8},
        {Script::shake_amount__, 3.25, &VAR(shake_amount), 3.25},
        {Script::zoom_current__, 1.5, &VAR(zoom_current), 1.5},
    };
    for (const auto& c : cases)
    {
        As(c.setter, {c.value});
        EXPECT_EQ(GetReal(m_Target, *c.variable), c.expected) << c.variable->pName << " from " << c.value;
    }
    As(Script::image_scale__, {2});
    EXPECT_EQ(GetReal(m_Target, VAR(image_xscale)), 2);
    EXPECT_EQ(GetReal(m_Target, VAR(image_yscale)), 2);
    As(Script::GUI_SHADOW_ALPHA__, {0.4});
    EXPECT_EQ(Global(VAR(GUI_SHADOW_ALPHA)), 0.4);
    EXPECT_EQ(As(Script::speed__, {3}).Real(), 0) << "a setter gives nothing";
}

TEST_F(TweenSetters, ExtendedSettersInterpolateWithoutClamping)
{
    const Value property = Run(Script::TPSetExt, {Script::ext_xy__, 0, 100, 50, 50});
    ASSERT_EQ(TweenLib::Length(property), 2);
    EXPECT_EQ(TweenLib::Real(property, 0), Script::ext_xy__);
    const Value data = TweenLib::Cell(property, 1);
    ASSERT_EQ(TweenLib::Length(data), 4);
    EXPECT_EQ(TweenLib::Real(data, 1), 100);
    As(Script::ext_xy__, {0.5, data});
    EXPECT_EQ(X(m_Target), 50);
    EXPECT_EQ(Y(m_Target), 50);
    As(Script::ext_xy__, {1.2, data});
    EXPECT_EQ(X(m_Target), 120);
    const Value rounded = TweenLib::Cell(Run(Script::TPSetExt, {Script::ext_roundxy__, 0, 20, 0, 4}), 1);
    As(Script::ext_roundxy__, {0.125, rounded});
    EXPECT_EQ(X(m_Target), 2) << "2.5 rounds to even";
    EXPECT_EQ(Y(m_Target), 0);
    const Value scale = TweenLib::NewArray({1, 3, 2, 4});
    As(Script::ext_image_xyscale__, {0.5, scale});
    EXPECT_EQ(GetReal(m_Target, VAR(image_xscale)), 2);
    EXPECT_EQ(GetReal(m_Target, VAR(image_yscale)), 3);
    const Value one = Run(Script::TPSetExt, {Script::ext_xy__, 7});
    EXPECT_EQ(TweenLib::Length(one), 2) << "one value still makes an extended property, not a value holder";
    EXPECT_EQ(TweenLib::Length(TweenLib::Cell(one, 1)), 1);
}

TEST_F(TweenSetters, TheDirectCallTableWritesWhatTheSetterScriptsWrite)
{
    As(Script::TVTS_Optimised_PSet, {Script::image_scale__, 3});
    EXPECT_EQ(GetReal(m_Target, VAR(image_xscale)), 3);
    EXPECT_EQ(GetReal(m_Target, VAR(image_yscale)), 3);
    As(Script::TVTS_Optimised_PSet, {Script::x__int + 0.7, 4.5});
    EXPECT_EQ(X(m_Target), 4);
    As(Script::TVTS_Optimised_PSet, {Script::shake_amount__, 9});
    EXPECT_FALSE(Game::Exists(m_Target, VAR(shake_amount))) << "the game's own setters are not in the table";
    As(Script::TVTS_Optimised_PSetExt, {Script::ext_xy__, 0.5, TweenLib::NewArray({0, 10, 0, 30})});
    EXPECT_EQ(X(m_Target), 5);
    EXPECT_EQ(Y(m_Target), 15);
}

TEST_F(TweenSetters, EachRowOfTheDirectCallTableSetsItsOwnVariableRoundedByTheBuiltIn)
{
    const struct
    {
        int32_t setter;
        const VariableSlotRecord* variable;
        double value, expected;
    } rows[] = {
        {Script::x__, &VAR(x), 12.25, 12.25},
        {Script::y__, &VAR(y), 13.25, 13.25},
        {Script::roundx__, &VAR(x), 2.5, 2},
        {Script::roundy__, &VAR(y), 3.5, 4},
        {Script::speed__, &VAR(speed), 3.5, 3.5},
        {Script::hspeed__, &VAR(hspeed), -2, -2},
        {Script::vspeed__, &VAR(vspeed), 1.5, 1.5},
        {Script::direction__, &VAR(direction), 45, 45},
        {Script::depth__, &VAR(depth), -7, -7},
        {Script::friction__, &VAR(friction), 0.25, 0.25},
        {Script::gravity__, &VAR(gravity), 0.75, 0.75},
        {Script::gravity_direction__, &VAR(gravity_direction), 180, 180},
        {Script::image_speed__, &VAR(image_speed), 0.5, 0.5},
        {Script::image_index__, &VAR(image_index), 2, 2},
        {Script::image_alpha__, &VAR(image_alpha), 0.25, 0.25},
        {Script::image_angle__, &VAR(image_angle), 30, 30},
        {Script::image_xscale__, &VAR(image_xscale), 1.5, 1.5},
        {Script::image_yscale__, &VAR(image_yscale), 2.5, 2.5},
        {Script::health__, &VAR(health), 64, 64},
        {Script::score__, &VAR(score), 99, 99},
        {Script::x__int, &VAR(x), -0.5, 0},
        {Script::y__int, &VAR(y), 6.5, 6},
        // Beyond the whole numbers the built-in keeps, its rounding gives its lowest one.
        {Script::y__int, &VAR(y), 3e9, -2147483648.0},
    };
    for (const auto& row : rows)
    {
        As(Script::TVTS_Optimised_PSet, {row.setter + 0.5, row.value});
        EXPECT_EQ(GetReal(m_Target, *row.variable), row.expected) << Script_GetData(row.setter)->m_pName;
    }
}

TEST_F(TweenSetters, TheOptimisedStepGivesTheSameValuesAsThePlainOne)
{
    CInstance* plain = NewInstance();
    CInstance* direct = NewInstance();
    Run(Script::TweenFire, {Id(plain), Script::x__, 0, Script::EaseOutBounce, 0, 100, 10});
    Run(Script::TweenFire, {Id(direct), Script::x__, 0, Script::EaseOutBounce, 0, 100, 10});
    CInstance* tweener = Tweener();
    for (int32_t i = 0; i < 4; ++i)
    {
        CInstance* self = tweener;
        CInstance* other = tweener;
        CallScript(Script::TVTS_Tweener_Step_Optimised, self, other);
    }
    EXPECT_DOUBLE_EQ(X(direct), X(plain));
    // x is held in single precision.
    EXPECT_NEAR(X(plain), Run(Script::EaseOutBounce, {4, 0, 100, 10}).Real(), 1e-4);
}

TEST_F(TweenSetters, SimpleTweensKeepOneTweenPerInstanceAndKind)
{
    const double fade = As(Script::TweenSimpleFade, {1, 0, 4, Script::EaseLinear}).Real();
    EXPECT_EQ(GetReal(m_Target, VAR(image_alpha)), 1);
    const double again = As(Script::TweenSimpleFade, {0.5, 0, 4, Script::EaseLinear}).Real();
    EXPECT_EQ(again, fade) << "a second call restarts the same tween";
    EXPECT_EQ(GetReal(m_Target, VAR(image_alpha)), 0.5);
    const double rotate = As(Script::TweenSimpleRotate, {0, 90, 2, Script::EaseLinear}).Real();
    EXPECT_NE(rotate, fade);
    const double move = As(Script::TweenSimpleMove, {0, 0, 10, 20, 2, Script::EaseLinear}).Real();
    EXPECT_EQ(As(Script::TweenSimpleMoveInt, {0, 0, 5, 5, 2, Script::EaseLinear}).Real(), move);
    Step();
    EXPECT_EQ(GetReal(m_Target, VAR(image_angle)), 45);
    EXPECT_EQ(X(m_Target), 2) << "the rounded move took the tween over: 2.5 rounds to 2";
    Step(3);
    EXPECT_EQ(GetReal(m_Target, VAR(image_alpha)), 0);
    EXPECT_EQ(X(m_Target), 5);
    const double next = As(Script::TweenSimpleFade, {1, 0, 4, Script::EaseLinear}).Real();
    EXPECT_GT(next, fade) << "a finished simple tween is destroyed and a new one made";
    Run(Script::TweenSimpleUseDelta, {1});
    const double turn = As(Script::TweenSimpleTurn, {0, 90, 1, Script::EaseLinear}).Real();
    EXPECT_EQ(Cell(turn, TweenCell::Delta), 1);
    EXPECT_EQ(Global(VAR(TVTS_SimpleTweensUseDelta)), 1);
}

TEST_F(TweenSetters, ADelayedSimpleTweenTakesItsPropertyWhenItStarts)
{
    const Value pair = As(Script::TweenSimpleMoveDelay, {0, 0, 10, 10, 2, Script::EaseLinear, 1});
    ASSERT_EQ(TweenLib::Length(pair), 2);
    const double id = TweenLib::Real(pair, 0);
    EXPECT_EQ(Cell(id, TweenCell::Property), 0) << "no property until the delay starts it";
    Step();
    EXPECT_EQ(X(m_Target), 5);
    EXPECT_EQ(Y(m_Target), 5);
}

TEST_F(TweenSetters, APathTweenIsKeptPerInstanceAndARelativeOneStartsWhereTheInstanceStands)
{
    Set(m_Target, VAR(x), 40);
    Set(m_Target, VAR(y), 70);
    // The game carries no paths: the path queries answer -1, and a relative path still starts in place.
    const double id = As(Script::TweenPathFire, {Id(m_Target), 0, 0, 0, 10, Script::EaseLinear}).Real();
    EXPECT_EQ(X(m_Target), 40);
    EXPECT_EQ(Y(m_Target), 70);
    const Value data = TweenLib::Cell(Record(id), TweenCell::Property);
    ASSERT_EQ(TweenLib::Length(data), 2);
    EXPECT_EQ(TweenLib::Real(data, 0), Script::ext_path__);
    EXPECT_EQ(TweenLib::Real(TweenLib::Cell(data, 1), 6), 0) << "no repeat flag without play mode 4";
    EXPECT_EQ(As(Script::TweenPathFireRepeat, {Id(m_Target), 0, 0, 0, 10, Script::EaseLinear}).Real(), id);
    EXPECT_EQ(TweenLib::Real(TweenLib::Cell(TweenLib::Cell(Record(id), TweenCell::Property), 1), 6), 1);
    EXPECT_EQ(Cell(id, TweenCell::PlayMode), 4);
    const Value pair = As(Script::TweenPathFireDelay, {Id(m_Target), 0, 1, 0, 10, Script::EaseLinear, 5});
    EXPECT_EQ(TweenLib::Real(pair, 0), id);
    const Value none = Run(Script::TweenPathFire, {-4, 0, 0, 0, 10, Script::EaseLinear});
    EXPECT_EQ(none.Real(), 0) << "no instance, no tween";
}
