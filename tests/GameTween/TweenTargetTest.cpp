// Targets that name no instance: a tween, a path tween or a callback given a target that is no integer
// (NaN, an infinity, one beyond the range) drives nothing, neither the caller nor the shared tweener.
#include "tests/GameTween/TweenWorld.h"

#include <cmath>
#include <limits>

using namespace Game;

class TweenTargets : public TweenWorld
{
protected:
    static constexpr double kNotIntegers[] = {std::numeric_limits<double>::quiet_NaN(),
                                              std::numeric_limits<double>::infinity(), -1e300, 3e9};
};

TEST_F(TweenTargets, ATargetThatIsNoIntegerNamesNoInstance)
{
    const Value path = Builtin("path_add");
    Builtin("path_add_point", {path, 200, 300, 100});
    Builtin("path_add_point", {path, 600, 300, 100});
    for (const double target : kNotIntegers)
    {
        CInstance* caller = NewInstance(7, 8);
        CInstance* self = caller;
        CInstance* other = caller;
        const double tweenerX = X(Tweener());

        const double fired =
            CallScriptWith(Script::TweenFire, self, other, {target, Script::x__, 0, Script::EaseLinear, 50, 100, 10})
                .Real();
        EXPECT_EQ(X(caller), 7) << "the start value: " << target;
        EXPECT_FALSE(Exists(fired)) << target;

        const Value answer = CallScriptWith(Script::TweenPathFire, self, other, {target, path, 1, 0, 10, Script::EaseLinear});
        EXPECT_EQ(answer.Real(), 0) << "no path tween: " << target;
        EXPECT_EQ(X(caller), 7) << target;

        // A playing tween sent to such a target leaves its old one and moves no one.
        const double retargeted =
            CallScriptWith(Script::TweenFire, self, other, {Id(caller), Script::x__, 0, Script::EaseLinear, 0, 100, 10})
                .Real();
        Run(Script::TweenSetTarget, {retargeted, target});
        Run(Script::TweenSetTime, {retargeted, 5});
        Step(3);
        EXPECT_EQ(X(caller), 0) << target;
        EXPECT_EQ(X(Tweener()), tweenerX) << "the tweener stays where it is: " << target;

        // A callback of such a target runs as no one.
        const double id = Run(Script::TweenCreate, {Id(caller), Script::x__, 0}).Real();
        Run(Script::TweenOnPlayAdd, {id, target, kRecorder});
        s_Recorded.clear();
        Run(Script::TweenPlayOnce, {id});
        EXPECT_TRUE(s_Recorded.empty()) << target;
        Call(BUILTIN(instance_destroy), caller, caller);
    }
}

TEST_F(TweenTargets, AskingAfterATargetThatIsNoIntegerActivatesNothing)
{
    // Object 0 is what the activation built-in would take such a target for.
    CInstance* engine = Run_Room->CreateInstance(0, 0, Object::obj_main_engine);
    Deactivate(engine);
    CInstance* caller = NewInstance();
    const double id = Run(Script::TweenCreate, {Id(caller), Script::x__, 0}).Real();
    Run(Script::TweenSetTarget, {id, std::nan("")});
    EXPECT_FALSE(Exists(id));
    Run(Script::TweenSystemFlushDestroyed);
    EXPECT_FALSE(Instance_IsActive(engine)) << "the flush";
    const double parked = Run(Script::TweenCreate, {Id(caller), Script::x__, 0}).Real();
    Run(Script::TweenSetTarget, {parked, std::nan("")});
    CInstance* tweener = Tweener();
    CInstance* self = tweener;
    CInstance* other = tweener;
    CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
    EXPECT_FALSE(Instance_IsActive(engine)) << "the end of the room";
    EXPECT_FALSE(Exists(parked));
}

TEST_F(TweenTargets, ATweenOfNoInstanceLeavesWithWhatItOwnsOnceTheAutoCleanDropsIt)
{
    for (const bool madeSo : {true, false})
    {
        CInstance* target = NewInstance();
        const double id = Run(Script::TweenCreate, {madeSo ? -4 : Id(target), Script::x__, 0}).Real();
        Run(Script::TweenOnFinishAdd, {id, Id(target), kRecorder});
        Run(Script::TweenPlayOnceDelay, {id, 100});
        if (!madeSo) Run(Script::TweenSetTarget, {id, -4});
        Step(2);
        EXPECT_FALSE(TweenLib::IsArray(Record(id))) << "out of the registry with its list: " << madeSo;

        // The next tween's events map and delay list take the ids that the auto-clean freed.
        const double next = Run(Script::TweenCreate, {Id(target), Script::x__, 0}).Real();
        const double callback = Run(Script::TweenOnFinishAdd, {next, Id(target), kRecorder}).Real();
        const double delay = Run(Script::TweenPlayOnceDelay, {next, 100}).Real();
        Run(Script::TweenDestroy, {id});
        EXPECT_EQ(Run(Script::TweenCallbackExists, {callback}).Real(), 1) << madeSo;
        EXPECT_EQ(Run(Script::TweenDelayExists, {delay}).Real(), 1) << madeSo;
        Run(Script::TweenDestroy, {next});
        Step(2);
    }
}
