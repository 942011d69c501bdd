// The property setters as a tween's value reaches them, the extended property value, the direct-call setter
// table and the one-call simple tweens of an instance.
#include "tests/GameTween/TweenWorld.h"

using namespace Game;

// Calls setter scripts with the amounts and data a tween would pass, reads the variables back,
// then fires whole tweens and checks their records and movement. As makes m_Target both self and
// other, so a setter's writes land on that instance. An extended property is a pair of setter
// script and data array; the data holds start and destination side by side for each variable, and
// the setter receives an amount between them. Tests of simple and path tweens fire again on the
// same instance and compare ids, since one key stands for one tween.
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
    // Ties go to the even neighbour in the rounding setters: 2.5 gives 2, 3.5 gives 4 and -1.5
    // gives -2. The barf and more_text_y setters round up instead, so 2.1 gives 3 and -2.9 gives
    // -2. The inputs are exact binary fractions wherever a value passes through unrounded, which
    // is why a plain equality check will do.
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
    // One value drives both scale axes here, which the one-variable table above cannot express.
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
    // The pair is the setter's index, then its data. The four values after the setter are x start,
    // x destination, y start and y destination, so cell 1 of the data is 100.
    ASSERT_EQ(TweenLib::Length(property), 2);
    EXPECT_EQ(TweenLib::Real(property, 0), Script::ext_xy__);
    const Value data = TweenLib::Cell(property, 1);
    ASSERT_EQ(TweenLib::Length(data), 4);
    EXPECT_EQ(TweenLib::Real(data, 1), 100);
    As(Script::ext_xy__, {0.5, data});
    EXPECT_EQ(X(m_Target), 50);
    EXPECT_EQ(Y(m_Target), 50);
    // An overshooting ease yields amounts above 1, so the setter must carry on past the
    // destination: 0 + 100 * 1.2 = 120. Clamping would stop x at 100.
    As(Script::ext_xy__, {1.2, data});
    EXPECT_EQ(X(m_Target), 120);
    // Rounding comes after the interpolation: 20 * 0.125 = 2.5 becomes 2, and 4 * 0.125 = 0.5
    // becomes 0, both to the even neighbour.
    const Value rounded = TweenLib::Cell(Run(Script::TPSetExt, {Script::ext_roundxy__, 0, 20, 0, 4}), 1);
    As(Script::ext_roundxy__, {0.125, rounded});
    EXPECT_EQ(X(m_Target), 2) << "2.5 rounds to even";
    EXPECT_EQ(Y(m_Target), 0);
    // Start and destination alternate per axis: x runs 1 to 3 and y runs 2 to 4, so halfway gives
    // 2 and 3. Reading the array as two points would give 1.5 and 3.5.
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
    // The fraction of the setter's number is cut, not rounded: x__int + 0.7 still selects x__int,
    // while rounding would select the next index. The value then rounds to even, 4.5 to 4.
    As(Script::TVTS_Optimised_PSet, {Script::x__int + 0.7, 4.5});
    EXPECT_EQ(X(m_Target), 4);
    // The variable must not even come into being on the instance, so this checks existence and not
    // a value.
    As(Script::TVTS_Optimised_PSet, {Script::shake_amount__, 9});
    EXPECT_FALSE(Game::Exists(m_Target, VAR(shake_amount))) << "the game's own setters are not in the table";
    As(Script::TVTS_Optimised_PSetExt, {Script::ext_xy__, 0.5, TweenLib::NewArray({0, 10, 0, 30})});
    EXPECT_EQ(X(m_Target), 5);
    EXPECT_EQ(Y(m_Target), 15);
    // The lowest whole number is no setter of the table either.
    As(Script::TVTS_Optimised_PSetExt, {-2147483648.0, 0.75, TweenLib::NewArray({0, 10, 0, 30})});
    // Had the call been applied, the amount 0.75 would have moved x from 5 to 7.5.
    EXPECT_EQ(X(m_Target), 5);
}

TEST_F(TweenSetters, EachRowOfTheDirectCallTableSetsItsOwnVariableRoundedByTheBuiltIn)
{
    // Rows run in order on one instance, and several write the same variable, so each row is
    // checked straight after its own call. That also matters for the motion variables: speed and
    // direction are tied to hspeed and vspeed, and a later row changes what an earlier one wrote.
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
        // Adding 0.5 to the index repeats the check that the fraction is cut, this time for each
        // setter of the table.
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
    // A step call on the tweener advances the tweens in its list, so both instances reach time 4
    // of 10 together.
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
    // Firing writes the start value at once, so image_alpha is already 1 before a step has run.
    // The second call likewise shows 0.5 immediately, under the id of the first.
    const double fade = As(Script::TweenSimpleFade, {1, 0, 4, Script::EaseLinear}).Real();
    EXPECT_EQ(GetReal(m_Target, VAR(image_alpha)), 1);
    const double again = As(Script::TweenSimpleFade, {0.5, 0, 4, Script::EaseLinear}).Real();
    EXPECT_EQ(again, fade) << "a second call restarts the same tween";
    EXPECT_EQ(GetReal(m_Target, VAR(image_alpha)), 0.5);
    const double rotate = As(Script::TweenSimpleRotate, {0, 90, 2, Script::EaseLinear}).Real();
    EXPECT_NE(rotate, fade);
    const double move = As(Script::TweenSimpleMove, {0, 0, 10, 20, 2, Script::EaseLinear}).Real();
    // Both move forms use the same kind, so the second call reuses the tween and replaces its
    // setter and destination. Without the takeover the next step would put x at 5, half of 10,
    // instead of 2.
    EXPECT_EQ(As(Script::TweenSimpleMoveInt, {0, 0, 5, 5, 2, Script::EaseLinear}).Real(), move);
    Step();
    EXPECT_EQ(GetReal(m_Target, VAR(image_angle)), 45);
    EXPECT_EQ(X(m_Target), 2) << "the rounded move took the tween over: 2.5 rounds to 2";
    // These three steps bring the total to four, the fade's whole duration. The move needed two
    // and rests on its destination 5.
    Step(3);
    EXPECT_EQ(GetReal(m_Target, VAR(image_alpha)), 0);
    EXPECT_EQ(X(m_Target), 5);
    // Ids count upwards, so a larger one proves a new tween. The old one was destroyed on
    // finishing, which frees its key for this call.
    const double next = As(Script::TweenSimpleFade, {1, 0, 4, Script::EaseLinear}).Real();
    EXPECT_GT(next, fade) << "a finished simple tween is destroyed and a new one made";
    // The switch is a global read when a simple tween is fired, so it has to be set before the
    // turn whose Delta cell is checked.
    Run(Script::TweenSimpleUseDelta, {1});
    const double turn = As(Script::TweenSimpleTurn, {0, 90, 1, Script::EaseLinear}).Real();
    EXPECT_EQ(Cell(turn, TweenCell::Delta), 1);
    EXPECT_EQ(Global(VAR(TVTS_SimpleTweensUseDelta)), 1);
}

TEST_F(TweenSetters, AFlushLeavesTheKeyOfTheSimpleTweenThatTookOverFromADestroyedOne)
{
    // The destroyed fade and the path tween still wait in the tweener's list when the next ones take their keys.
    const double fade = As(Script::TweenSimpleFade, {1, 0, 4, Script::EaseLinear}).Real();
    const double path = As(Script::TweenPathFire, {Id(m_Target), 0, 0, 0, 10, Script::EaseLinear}).Real();
    // Order matters from here: destroy both, fire replacements under the same keys, and only then
    // flush. Flushing before the replacements exist would leave no newer owner of the keys to
    // protect.
    Run(Script::TweenDestroy, {fade});
    Run(Script::TweenDestroy, {path});
    const double newFade = As(Script::TweenSimpleFade, {1, 0, 4, Script::EaseLinear}).Real();
    const double newPath = As(Script::TweenPathFire, {Id(m_Target), 0, 0, 0, 10, Script::EaseLinear}).Real();
    Run(Script::TweenSystemFlushDestroyed);
    // If the flush dropped keys by value alone, it would forget the replacements, and these calls
    // would make further tweens with other ids. Getting newFade and newPath back, and a count of
    // 2, shows that the keys still lead to them.
    EXPECT_EQ(As(Script::TweenSimpleFade, {0.5, 0, 4, Script::EaseLinear}).Real(), newFade)
        << "a second fade would run against the first";
    EXPECT_EQ(As(Script::TweenPathFire, {Id(m_Target), 0, 0, 0, 10, Script::EaseLinear}).Real(), newPath);
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), 2);
}

TEST_F(TweenSetters, ADelayedSimpleTweenTakesItsPropertyWhenItStarts)
{
    // The Delay form answers a pair, the tween's id and then its delay, where the immediate form
    // answers the id alone.
    const Value pair = As(Script::TweenSimpleMoveDelay, {0, 0, 10, 10, 2, Script::EaseLinear, 1});
    ASSERT_EQ(TweenLib::Length(pair), 2);
    const double id = TweenLib::Real(pair, 0);
    EXPECT_EQ(Cell(id, TweenCell::Property), 0) << "no property until the delay starts it";
    // This one step both ends the delay of 1 and advances the tween by one: 10 * 1 / 2 = 5 on each
    // axis.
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
    // The property has the extended form, ext_path__ and its data. Cell 6 of that data is the
    // repeat flag, which is stored apart from the tween's play mode.
    const Value data = TweenLib::Cell(Record(id), TweenCell::Property);
    ASSERT_EQ(TweenLib::Length(data), 2);
    EXPECT_EQ(TweenLib::Real(data, 0), Script::ext_path__);
    EXPECT_EQ(TweenLib::Real(TweenLib::Cell(data, 1), 6), 0) << "no repeat flag without play mode 4";
    // The repeat form takes over the tween already kept for this instance, so the id stays while
    // its data and PlayMode are rewritten.
    EXPECT_EQ(As(Script::TweenPathFireRepeat, {Id(m_Target), 0, 0, 0, 10, Script::EaseLinear}).Real(), id);
    EXPECT_EQ(TweenLib::Real(TweenLib::Cell(TweenLib::Cell(Record(id), TweenCell::Property), 1), 6), 1);
    EXPECT_EQ(Cell(id, TweenCell::PlayMode), 4);
    const Value pair = As(Script::TweenPathFireDelay, {Id(m_Target), 0, 1, 0, 10, Script::EaseLinear, 5});
    EXPECT_EQ(TweenLib::Real(pair, 0), id);
    // In GameMaker -4 is noone, so no target is found and the script answers 0 in place of an id.
    const Value none = Run(Script::TweenPathFire, {-4, 0, 0, 0, 10, Script::EaseLinear});
    EXPECT_EQ(none.Real(), 0) << "no instance, no tween";
}

TEST_F(TweenSetters, EachSimpleKindTakesItsKeySetterArgumentsAndDelay)
{
    // Arguments: starts and destinations, then the duration 7 and the ease; the Delay forms add the delay 3.
    const double ease = Script::EaseInQuad;
    // Two-axis kinds take their values as a start point and a destination point, but store them
    // per axis: 1, 2, 3, 4 becomes 1, 3, 2, 4. Both move forms carry kind 1 and therefore share a
    // key. The colour kind has only two values yet needs data, because its amount blends between
    // two colours.
    const struct
    {
        int32_t immediate, delayed;
        std::vector<double> values; // before the duration and the ease
        double kind;
        int32_t setter;
        std::vector<double> data; // empty for a plain setter
    } kinds[] = {
        {Script::TweenSimpleMove, Script::TweenSimpleMoveDelay, {1, 2, 3, 4}, 1, Script::ext_xy__, {1, 3, 2, 4}},
        {Script::TweenSimpleMoveInt, Script::TweenSimpleMoveIntDelay, {1, 2, 3, 4}, 1, Script::ext_roundxy__, {1, 3, 2, 4}},
        {Script::TweenSimpleFade, Script::TweenSimpleFadeDelay, {0.5, 0.25}, 2, Script::image_alpha__, {}},
        {Script::TweenSimpleScale, Script::TweenSimpleScaleDelay, {1, 2, 3, 4}, 3, Script::ext_image_xyscale__, {1, 3, 2, 4}},
        {Script::TweenSimpleTurn, Script::TweenSimpleTurnDelay, {10, 20}, 4, Script::direction__, {}},
        {Script::TweenSimpleRotate, Script::TweenSimpleRotateDelay, {30, 40}, 5, Script::image_angle__, {}},
        {Script::TweenSimpleImageCycle, Script::TweenSimpleImageCycleDelay, {0, 3}, 6, Script::image_index__, {}},
        {Script::TweenSimpleSpeedRamp, Script::TweenSimpleSpeedRampDelay, {5, 6}, 7, Script::speed__, {}},
        {Script::TweenSimpleHVSpeedRamp, Script::TweenSimpleHVSpeedRampDelay, {1, 2, 3, 4}, 8, Script::ext_hvspeed__, {1, 3, 2, 4}},
        {Script::TweenSimpleColour, Script::TweenSimpleColourDelay, {0x0000FF, 0xFF0000}, 9, Script::ext_image_blend__, {0x0000FF, 0xFF0000}},
    };
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.immediate);
        CInstance* instance = NewInstance();
        const auto call = [&](int32_t script, bool delayed)
        {
            std::vector<Value> arguments(k.values.begin(), k.values.end());
            arguments.push_back(7);
            arguments.push_back(ease);
            if (delayed) arguments.push_back(3);
            CInstance* self = instance;
            CInstance* other = instance;
            // A braced argument list has its length fixed in the source, so each count needs its
            // own call. Two values plus duration and ease make 4, or 5 with the delay; four values
            // make 6, or 7 with the delay. A kind with another number of values needs a new case.
            switch (arguments.size())
            {
            case 4:
                return CallScript(script, self, other, {arguments[0], arguments[1], arguments[2], arguments[3]});
            case 5:
                return CallScript(script, self, other,
                                  {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]});
            case 6:
                return CallScript(script, self, other,
                                  {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]});
            default:
                return CallScript(script, self, other,
                                  {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5],
                                   arguments[6]});
            }
        };
        // An extended tween runs its amount from 0 to 1 and leaves the real values to the data
        // array, whereas a plain one runs between the values themselves. The fade therefore starts
        // at 0.5 with a change of -0.25, and the move starts at 0 with a change of 1.
        const bool extended = !k.data.empty();
        const double start = extended ? 0 : k.values[0];
        const double destination = extended ? 1 : k.values[1];
        // Lengths are compared before cells, so a property of the wrong shape gives false and no
        // cell beyond its end is read.
        const auto sameProperty = [&](const Value& property)
        {
            if (!extended) return property.Real() == k.setter;
            if (TweenLib::Length(property) != 2 || TweenLib::Real(property, 0) != k.setter) return false;
            const Value data = TweenLib::Cell(property, 1);
            if (TweenLib::Length(data) != int32_t(k.data.size())) return false;
            for (size_t i = 0; i < k.data.size(); ++i)
                if (TweenLib::Real(data, int32_t(i)) != k.data[i]) return false;
            return true;
        };

        const double id = call(k.immediate, false).Real();
        // The key is the instance's id plus the kind times a fixed step, which keeps the kinds of
        // one instance apart. For the fade, kind 2, the offset is 390451572.
        EXPECT_EQ(Cell(id, TweenCell::SimpleKey), Id(instance) + k.kind * 195225786);
        EXPECT_EQ(Cell(id, TweenCell::DestroyWhenDone), 1);
        EXPECT_EQ(Cell(id, TweenCell::Target), Id(instance));
        EXPECT_EQ(Cell(id, TweenCell::Ease), ease);
        EXPECT_EQ(Cell(id, TweenCell::Duration), 7);
        EXPECT_EQ(Cell(id, TweenCell::Start), start);
        EXPECT_EQ(Cell(id, TweenCell::Change), destination - start);
        EXPECT_TRUE(sameProperty(TweenLib::Cell(Record(id), TweenCell::Property)));

        // Fired on the same instance as the immediate form, so it must find that tween by its key.
        // What it will start with waits in the delay's own record, found through the second cell
        // of the pair.
        const Value pair = call(k.delayed, true);
        ASSERT_EQ(TweenLib::Length(pair), 2);
        EXPECT_EQ(TweenLib::Real(pair, 0), id) << "the Delay form shares the kind's tween";
        const Value d = TweenLib::FindDelay(TweenLib::Real(pair, 1));
        ASSERT_TRUE(TweenLib::IsArray(d));
        EXPECT_EQ(TweenLib::Real(d, DelayCell::Time), 3);
        EXPECT_EQ(TweenLib::Real(d, DelayCell::Ease), ease);
        EXPECT_EQ(TweenLib::Real(d, DelayCell::Start), start);
        EXPECT_EQ(TweenLib::Real(d, DelayCell::Destination), destination);
        EXPECT_EQ(TweenLib::Real(d, DelayCell::Duration), 7);
        // For a plain setter the delay's property cell stays undefined; only the extended kinds
        // store their pair there.
        if (extended)
            EXPECT_TRUE(sameProperty(TweenLib::Cell(d, DelayCell::Property)));
        else
            EXPECT_EQ(TweenLib::Cell(d, DelayCell::Property).Raw()->Kind(), VALUE_UNDEFINED);
    }
}

TEST_F(TweenSetters, PathFormsStoreTheirModeAndRepeatFlagAndTakeTheFirstInstanceOnly)
{
    const double ease = Script::EaseLinear;
    // A mode may be given to the base forms as an extra argument, or is implied by the named
    // forms. Mode 4 sets the repeat flag either way, and modes 0 to 3 leave it at 0.
    const struct
    {
        int32_t script;
        bool delayed;
        int mode; // -1: the base form without a mode
        double playMode, repeat;
    } forms[] = {
        {Script::TweenPathFire, false, -1, 0, 0},          {Script::TweenPathFire, false, 4, 4, 1},
        {Script::TweenPathFireBounce, false, -1, 1, 0},    {Script::TweenPathFirePatrol, false, -1, 2, 0},
        {Script::TweenPathFireLoop, false, -1, 3, 0},      {Script::TweenPathFireRepeat, false, -1, 4, 1},
        {Script::TweenPathFireDelay, true, -1, 0, 0},      {Script::TweenPathFireDelay, true, 4, 4, 1},
        {Script::TweenPathFireBounceDelay, true, -1, 1, 0}, {Script::TweenPathFirePatrolDelay, true, -1, 2, 0},
        {Script::TweenPathFireLoopDelay, true, -1, 3, 0},  {Script::TweenPathFireRepeatDelay, true, -1, 4, 1},
    };
    // An object target: the first instance that the iteration visits gets the tween, and no other.
    const double before = Global(VAR(TVTS_INDEX_TWEEN));
    const double first = As(Script::TweenPathFire, {Object::obj_graphics_scale, 0, 1, 0, 10, ease}).Real();
    // The counter rises by one for each tween made, so a rise of exactly 1 rules out a tween per
    // instance of the object.
    EXPECT_EQ(Global(VAR(TVTS_INDEX_TWEEN)), before + 1);
    const double target = Cell(first, TweenCell::Target);
    EXPECT_NE(FindInstance(ToIndex(target)), nullptr);
    // The path offset is ten times the step of the simple kinds, 10 * 195225786, which keeps it
    // clear of kinds 1 to 9 on the same instance.
    EXPECT_EQ(Cell(first, TweenCell::SimpleKey), target + 1952257860);
    for (const auto& f : forms)
    {
        SCOPED_TRACE(f.script);
        std::vector<Value> arguments = {Id(m_Target), 0, 1, 1, 10, ease};
        // The delay goes in before the mode, because the mode is the optional last argument of
        // both forms.
        if (f.delayed) arguments.push_back(2);
        if (f.mode >= 0) arguments.push_back(f.mode);
        CInstance* self = m_Target;
        CInstance* other = m_Target;
        // Six arguments are an immediate form without a mode, and eight a delayed one with a mode.
        // Seven can be either a delay or a mode, depending on the script called.
        const Value answer =
            arguments.size() == 6
                ? CallScript(f.script, self, other,
                             {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]})
            : arguments.size() == 7
                ? CallScript(f.script, self, other,
                             {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5],
                              arguments[6]})
                : CallScript(f.script, self, other,
                             {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5],
                              arguments[6], arguments[7]});
        const double id = f.delayed ? TweenLib::Real(answer, 0) : answer.Real();
        EXPECT_EQ(Cell(id, TweenCell::SimpleKey), Id(m_Target) + 1952257860);
        EXPECT_EQ(Cell(id, TweenCell::Delta), 1) << "argument 3";
        // The Delay form keeps the new property in the delay's record until it starts. The tween
        // is shared by all rows, so its own cell could still hold what an earlier row stored.
        const Value property = f.delayed ? TweenLib::Cell(TweenLib::FindDelay(TweenLib::Real(answer, 1)), DelayCell::Property)
                                         : TweenLib::Cell(Record(id), TweenCell::Property);
        ASSERT_EQ(TweenLib::Length(property), 2);
        EXPECT_EQ(TweenLib::Real(property, 0), Script::ext_path__);
        EXPECT_EQ(TweenLib::Real(TweenLib::Cell(property, 1), 6), f.repeat);
        if (f.delayed)
        {
            const Value d = TweenLib::FindDelay(TweenLib::Real(answer, 1));
            EXPECT_EQ(TweenLib::Real(d, DelayCell::PlayMode), f.playMode);
            EXPECT_EQ(TweenLib::Real(d, DelayCell::Time), 2);
            EXPECT_EQ(TweenLib::Real(d, DelayCell::Duration), 10);
        }
        else
        {
            EXPECT_EQ(Cell(id, TweenCell::PlayMode), f.playMode);
            EXPECT_EQ(Cell(id, TweenCell::Duration), 10);
        }
    }
}

TEST_F(TweenSetters, APathPlacesItsTargetAlongItAndBeyondItsEnds)
{
    // An open path from (0, 0) to (100, 0) and a closed square of side 100.
    const Value open = Builtin("path_add");
    Builtin("path_set_kind", {open, 0});
    Builtin("path_set_closed", {open, 0});
    Builtin("path_add_point", {open, 0, 0, 100});
    Builtin("path_add_point", {open, 100, 0, 100});
    const Value square = Builtin("path_add");
    Builtin("path_set_kind", {square, 0});
    Builtin("path_set_closed", {square, 1});
    // The closing side back to the first point makes the outline 400 long, so each quarter of the
    // amount ends on a corner.
    for (const auto& [px, py] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}})
        Builtin("path_add_point", {square, px, py, 100});
    // The offset 5, 7 is added to each place. Past its ends the open path carries on in a straight
    // line: 1.5 gives 150 + 5 = 155 and -0.25 gives -25 + 5 = -20. The closed one wraps: 1.25
    // lands on the corner 100, 0 and -0.25 on 0, 100, while -1.5 is expected at the start. With
    // the repeat flag each whole pass adds the open path's length, so 2.25 gives 200 + 25 + 5 =
    // 230.
    const struct
    {
        const Value* path;
        double repeat, amount, x, y;
    } cases[] = {
        {&open, 0, 0, 5, 7},      {&open, 0, 0.5, 55, 7},     {&open, 0, 1, 105, 7},   {&open, 0, 1.5, 155, 7},
        {&open, 0, -0.25, -20, 7}, {&square, 0, 1.25, 105, 7}, {&square, 0, -0.25, 5, 107},
        {&square, 0, -1.5, 5, 7}, {&open, 1, 2.25, 230, 7},   {&open, 1, -0.25, -20, 7}, {&open, 1, 1, 105, 7},
        {&open, 1, 0.999, 104.9, 7},
    };
    for (const auto& c : cases)
    {
        // The data cells are the path, the absolute flag, two zeros, the x and y offset and the
        // repeat flag.
        const Value data = TweenLib::NewArray({*c.path, 1, 0, 0, 5, 7, c.repeat});
        As(Script::ext_path__, {c.amount, data});
        EXPECT_NEAR(X(m_Target), c.x, 1e-3) << c.amount << (c.repeat > 0 ? " repeating" : "");
        EXPECT_NEAR(Y(m_Target), c.y, 1e-3) << c.amount << (c.repeat > 0 ? " repeating" : "");
    }
    // An absolute path tween first puts its target on the path's start; a relative one leaves it standing.
    Set(m_Target, VAR(x), 40);
    Set(m_Target, VAR(y), 70);
    // Argument 2 is 0 here for a relative path and 1 in the second call for an absolute one. The
    // relative call must come first, while the target still stands at 40, 70.
    As(Script::TweenPathFire, {Id(m_Target), square, 0, 0, 10, Script::EaseLinear});
    EXPECT_EQ(X(m_Target), 40);
    EXPECT_EQ(Y(m_Target), 70);
    As(Script::TweenPathFire, {Id(m_Target), square, 1, 0, 10, Script::EaseLinear});
    EXPECT_EQ(X(m_Target), 0);
    EXPECT_EQ(Y(m_Target), 0);
    // Paths are made in the runner's own list and not owned by the fixture, so they would outlast
    // the test without these calls.
    Builtin("path_delete", {open});
    Builtin("path_delete", {square});
}

TEST_F(TweenSetters, BackgroundSettersAddressTheBackgroundOfTheirFirstDataElement)
{
    // Data starts with the background's number, then start and destination per variable. The
    // number loses its fraction, 2.9 addressing 2, and numbers outside 0 to 7 such as 9 and -1
    // address 0. Amounts beyond 0 to 1 extrapolate: for hvspeed, 1 + 1 * 2 = 3 and 3 + 1 * 2 = 5.
    // The hspeed and vspeed setters each write both speeds, and the scale setter spreads one pair
    // over both axes.
    const struct
    {
        int32_t setter;
        std::vector<double> data;
        const VariableSlotRecord* first;
        const VariableSlotRecord* second; // null: one variable
        int32_t background;
        double a, expectFirst, expectSecond;
    } cases[] = {
        {Script::ext_background_xy__, {2.9, 0, 10, 20, 40}, &VAR(background_x), &VAR(background_y), 2, 0.5, 5, 30},
        {Script::ext_background_xy__, {9, 0, 10, 20, 40}, &VAR(background_x), &VAR(background_y), 0, 1, 10, 40},
        {Script::ext_background_hspeed__, {3, 0, 4, 0, 8}, &VAR(background_hspeed), &VAR(background_vspeed), 3, 0.25, 1, 2},
        {Script::ext_background_vspeed__, {3, 0, 4, 0, 8}, &VAR(background_hspeed), &VAR(background_vspeed), 3, 0.5, 2, 4},
        {Script::ext_background_hvspeed__, {4, 1, 2, 3, 4}, &VAR(background_hspeed), &VAR(background_vspeed), 4, 2, 3, 5},
        {Script::ext_background_scale__, {5, 1, 3}, &VAR(background_xscale), &VAR(background_yscale), 5, 0.5, 2, 2},
        {Script::ext_background_xyscale__, {6, 1, 3, 2, 6}, &VAR(background_xscale), &VAR(background_yscale), 6, 0.5, 2, 4},
        {Script::ext_background_xscale__, {7, 1, 3}, &VAR(background_xscale), nullptr, 7, 1.5, 4, 0},
        {Script::ext_background_yscale__, {1, 1, 3}, &VAR(background_yscale), nullptr, 1, -0.5, 0, 0},
        {Script::ext_background_alpha__, {-1, 0, 1}, &VAR(background_alpha), nullptr, 0, 0.25, 0.25, 0},
    };
    for (const auto& c : cases)
    {
        // The rows differ in length, which is only known at run time, so the array is sized first
        // and then filled cell by cell.
        const Value data = TweenLib::NewArrayOfLength(int32_t(c.data.size()));
        for (size_t i = 0; i < c.data.size(); ++i)
            TweenLib::SetCell(data, int32_t(i), c.data[i]);
        As(c.setter, {c.a, data});
        EXPECT_NEAR(GetAt(m_Target, *c.first, c.background).Real(), c.expectFirst, 1e-6) << c.setter << " " << c.data[0];
        if (c.second != nullptr)
        {
            EXPECT_NEAR(GetAt(m_Target, *c.second, c.background).Real(), c.expectSecond, 1e-6)
                << c.setter << " " << c.data[0];
        }
    }
    // This setter takes no background number: its data is just the two colours, and amount 0 gives
    // the first. The blend setter below does take one, so at amount 1 its result is the third
    // cell, read back from background 2.
    As(Script::ext_background_colour__, {0, TweenLib::NewArray({0x0000FF, 0x00FF00})});
    EXPECT_EQ(GetReal(m_Target, VAR(background_colour)), 0x0000FF);
    As(Script::ext_background_blend__, {1, TweenLib::NewArray({2, 0x0000FF, 0x00FF00})});
    EXPECT_EQ(GetAt(m_Target, VAR(background_blend), 2).Real(), 0x00FF00);
    As(Script::ext_image_blend__, {0, TweenLib::NewArray({0x123456, 0x654321})});
    EXPECT_EQ(GetReal(m_Target, VAR(image_blend)), 0x123456);
    // Here too the axes alternate: hspeed runs 0 to 4 and vspeed 2 to 6, which gives 2 and 4
    // halfway.
    As(Script::ext_hvspeed__, {0.5, TweenLib::NewArray({0, 4, 2, 6})});
    EXPECT_NEAR(GetReal(m_Target, VAR(hspeed)), 2, 1e-6);
    EXPECT_NEAR(GetReal(m_Target, VAR(vspeed)), 4, 1e-6);
}
