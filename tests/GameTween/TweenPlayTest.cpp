// Tweens made, fired and stepped by the shared tweener as the game uses them: the values a target receives
// step by step, each play mode's end of run, and the events each end raises.
#include "tests/GameTween/TweenWorld.h"

#include "Files/Support/DS_IdTable.h"

#include <cmath>
#include <set>
#include <string>

using namespace Game;

// Runs the tween scripts against live instances and checks what comes out: the target's x or y,
// the cells of the tween's record, and the calls caught by the recorder callback. A typical test
// makes or fires a tween, advances the system with Step and then compares. The watcher instance
// runs most of the callbacks, so a recorded call can be told from the target's own. The recorded
// calls sit in one shared list, so a test that compares events in several rounds has to empty it
// between them.
class TweenPlay : public TweenWorld
{
protected:
    // A step-timed linear tween of the target's x, in the given play mode, with every event recorded.
    double Fired(CInstance* target, double from, double to, double duration, double mode = 0)
    {
        // Firing applies the start value before the callbacks below are attached, so the tween is
        // already playing when this helper returns.
        const double id =
            Run(Script::TweenFire, {Id(target), Script::x__, 0, Script::EaseLinear, from, to, duration, mode}).Real();
        // Each adder's own script id is passed as the callback's argument, so a recorded number
        // tells which kind of event raised it.
        for (int32_t adder :
             {Script::TweenOnFinishAdd, Script::TweenOnBounceAdd, Script::TweenOnLoopAdd, Script::TweenOnRepeatAdd})
            Run(adder, {id, Id(m_Watcher), kRecorder, adder});
        return id;
    }
    // Gives the first argument of each recorded call in the order they came, and empties the list,
    // so a second call reports just what happened since. A callback recorded without an argument
    // would make at(0) throw.
    std::vector<double> Events()
    {
        std::vector<double> kinds;
        for (const Recorded& r : s_Recorded)
            kinds.push_back(r.arguments.at(0));
        s_Recorded.clear();
        return kinds;
    }
    void SetUp() override
    {
        TweenWorld::SetUp();
        m_Watcher = NewInstance();
    }
    // An instance of the same object as the targets, so a tween aimed at the object itself counts
    // this one too.
    CInstance* m_Watcher = nullptr;
};

TEST_F(TweenPlay, InitialisationGivesTheDefaultRecordsAndEmptyRegistries)
{
    const Value tween = GetGlobal(VAR(TVTS_TweenDefault));
    const double expected[18] = {0, 0, 1, 1, -10, 1, 0, double(Script::EaseLinear), 0, -4, 0, 1, -1, -1, 0, -1, 0, 0};
    // Asserted, not just expected, because the loop below reads 18 cells by index.
    ASSERT_EQ(TweenLib::Length(tween), 18);
    for (int32_t cell = 0; cell < 18; ++cell)
        EXPECT_EQ(TweenLib::Real(tween, cell), expected[cell]) << "cell " << cell;
    const Value delay = GetGlobal(VAR(TVTS_DelayDefault));
    ASSERT_EQ(TweenLib::Length(delay), 11);
    EXPECT_EQ(TweenLib::Real(delay, 2), Script::EaseLinear);
    EXPECT_EQ(TweenLib::Real(delay, 7), 1);
    EXPECT_EQ(TweenLib::Real(delay, 9), -1);
    EXPECT_EQ(TweenLib::Cell(delay, 10).Raw()->Kind(), uint32_t(VALUE_UNDEFINED)) << "cell 10 is undefined, not 0";
    // -4 is GameMaker's noone.
    EXPECT_EQ(Global(VAR(TVTS_SharedTweener)), -4) << "the tweener is made on demand";
    EXPECT_EQ(Global(VAR(TVTS_INDEX_TWEEN)), 0);
}

TEST_F(TweenPlay, ASecondInitialisationRestartsTheCountersDefaultsAndRegistries)
{
    CInstance* target = NewInstance();
    // Called again after the second initialisation, so that both ids come from identical
    // arguments.
    const auto created = [&] {
        return Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 1, 5}).Real();
    };
    const double id = created();
    // One tween, one callback and one delay put exactly one entry in each registry, which is how
    // the old maps are recognised further down.
    Run(Script::TweenOnPlayAdd, {id, Id(target), kRecorder});
    Run(Script::TweenPlayOnceDelay, {id, 5});
    Run(Script::TweenDefaultSetGroup, {7});
    Run(Script::TweenDefaultSetTimeScale, {3});
    Run(Script::TweenDefaultDestroyWhenDone, {2});
    Run(Script::TweenSystemOptimise, {1});
    const double registries[] = {Global(VAR(TVTS_MAP_TWEEN)), Global(VAR(TVTS_MAP_DELAY)),
                                 Global(VAR(TVTS_MAP_CALLBACK))};
    // Taken before the second initialisation and read after it: the reset values seen through this
    // handle show that the existing array is rewritten, not swapped for a new one.
    const Value defaults = GetGlobal(VAR(TVTS_TweenDefault));
    Run(Script::TweenVTS_Init);
    EXPECT_EQ(TweenLib::Real(defaults, TweenCell::Group), 0);
    EXPECT_EQ(TweenLib::Real(defaults, TweenCell::Rate), 1);
    EXPECT_EQ(TweenLib::Real(defaults, TweenCell::DestroyWhenDone), 0);
    EXPECT_EQ(Global(VAR(TVTS_OptimiseZVC)), 0);
    const double fresh[] = {Global(VAR(TVTS_MAP_TWEEN)), Global(VAR(TVTS_MAP_DELAY)), Global(VAR(TVTS_MAP_CALLBACK))};
    for (int32_t k = 0; k < 3; ++k)
    {
        EXPECT_NE(fresh[k], registries[k]) << "registry " << k << " is a new map";
        EXPECT_EQ(TweenLib::MapSize(fresh[k]), 0) << "registry " << k;
        // The old maps keep their single entry, so initialising again neither empties nor frees
        // them.
        EXPECT_EQ(TweenLib::MapSize(registries[k]), 1) << "the earlier registry " << k << " stays allocated";
    }
    // This new tween has id 1, which the delay and the callback below then name.
    EXPECT_EQ(created(), 1) << "tween ids start again at 1";
    EXPECT_EQ(Run(Script::TweenPlayOnceDelay, {1, 5}).Real(), 1) << "and so do delay ids";
    EXPECT_EQ(Run(Script::TweenOnPlayAdd, {1, Id(target), kRecorder}).Real(), 1) << "and callback ids";
}

TEST_F(TweenPlay, TheFinalisationDestroysTheThreeRegistriesAndLeavesTheirIds)
{
    const VariableSlotRecord* registries[] = {&VAR(TVTS_MAP_TWEEN), &VAR(TVTS_MAP_DELAY), &VAR(TVTS_MAP_CALLBACK)};
    double ids[3];
    for (int k = 0; k < 3; ++k)
    {
        // The ids are noted while the maps exist, since afterwards they serve both to look for the
        // maps and to compare with the globals.
        ids[k] = Global(*registries[k]);
        ASSERT_TRUE(DS_Exists(ToIndex(ids[k]), 1)) << registries[k]->pName;
    }
    Run(Script::TweenVTS_Final);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FALSE(DS_Exists(ToIndex(ids[k]), 1)) << registries[k]->pName;
        // Because the global is not reset, its value alone cannot tell whether the map is still
        // there.
        EXPECT_EQ(Global(*registries[k]), ids[k]) << registries[k]->pName << " keeps its stale id";
    }
}

TEST_F(TweenPlay, TheFirstTweenerTakesTheDefaultSettingsAndALaterOneTheSettingsInForce)
{
    CInstance* tweener = Tweener();
    ASSERT_NE(tweener, nullptr);
    EXPECT_EQ(Global(VAR(TVTS_FirstLoad)), 0);
    EXPECT_EQ(GetReal(tweener, VAR(minDeltaFPS)), 10);
    // Matches the minimum of 10 frames per second above: 1 / 10 = 0.1.
    EXPECT_DOUBLE_EQ(GetReal(tweener, VAR(maxDelta)), 0.1);
    EXPECT_EQ(GetReal(tweener, VAR(updateInterval)), 1);
    EXPECT_EQ(Tweener(), tweener) << "a second call gives the same tweener";
    // Set on the first tweener and found on its successor, so the setting outlives the instance it
    // was made on.
    Run(Script::TweenSystemSetTimeScale, {2});
    Run(Script::SharedTweenerDestroy);
    EXPECT_EQ(Global(VAR(TVTS_SharedTweener)), -4);
    CInstance* next = Tweener();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, tweener);
    EXPECT_EQ(GetReal(next, VAR(timeScale)), 2);
}

TEST_F(TweenPlay, CreatedTweensAreStoppedWithTheirValuesAndConsecutiveIds)
{
    CInstance* target = NewInstance();
    // With three arguments the rest comes from the defaults, here a duration and a change of 1.
    const double a = Run(Script::TweenCreate, {Id(target), Script::x__, 0}).Real();
    const double b = Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseInQuad, 4, 10, 30}).Real();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(Cell(a, TweenCell::Duration), 1);
    EXPECT_EQ(Cell(a, TweenCell::Change), 1);
    // The record holds a start and a change, not a destination: 10 - 4 = 6.
    EXPECT_EQ(Cell(b, TweenCell::Change), 6);
    EXPECT_EQ(Cell(b, TweenCell::Duration), 30);
    EXPECT_EQ(Cell(b, TweenCell::Ease), Script::EaseInQuad);
    EXPECT_EQ(Run(Script::TweenIsStopped, {b}).Real(), 1);
    EXPECT_EQ(Run(Script::TweenIsPlaying, {b}).Real(), 0);
    EXPECT_EQ(X(target), 0) << "nothing is applied before the tween plays";
    // The duration is the seventh argument; without it the ease, start and destination given here
    // are ignored too, so the start stays 0 and not 4.
    const double c = Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseInQuad, 4, 10}).Real();
    EXPECT_EQ(Cell(c, TweenCell::Start), 0) << "six arguments set only target, property and timing";
}

TEST_F(TweenPlay, AFiredTweenReachesEveryStepValueThenTheExactEndAndIsDestroyed)
{
    CInstance* target = NewInstance();
    const double id = Fired(target, 0, 100, 10);
    EXPECT_EQ(X(target), 0) << "the start value is applied at once";
    // The run covers 100 in 10 steps, so each step adds 10; the last one is left out of the loop
    // because it also ends the run.
    for (int32_t step = 1; step <= 9; ++step)
    {
        Step();
        EXPECT_DOUBLE_EQ(X(target), step * 10) << "step " << step;
    }
    EXPECT_TRUE(Events().empty());
    Step();
    // Compared exactly, unlike the values on the way, since the end must be the destination itself
    // without rounding.
    EXPECT_EQ(X(target), 100);
    EXPECT_EQ(Events(), std::vector<double>{double(Script::TweenOnFinishAdd)});
    EXPECT_FALSE(Exists(id)) << "a fired tween destroys itself when it finishes";
}

TEST_F(TweenPlay, EachPlayModeHandlesTheEndOfARun)
{
    // The run is 0 to 100 over 4, so 25 a step. Bounce meets the far end at step 4 and is back at
    // time 3, x 75, at step 5; at step 8 it reaches 0 and finishes. Patrol turns at steps 4 and 8,
    // so step 9 gives time 1. Loop wraps at step 4 and stands at 25 one step later; repeat has by
    // then moved its start to 100 and gives 100 + 25 = 125.
    const struct
    {
        double mode;
        int32_t steps;
        double time, x;
        std::vector<double> events;
    } cases[] = {
        // Bounce turns at the far end and finishes back at the start.
        {1, 5, 3, 75, {double(Script::TweenOnBounceAdd)}},
        {1, 8, 0, 0, {double(Script::TweenOnBounceAdd), double(Script::TweenOnFinishAdd)}},
        // Patrol turns at both ends and never finishes.
        {2, 9, 1, 25, {double(Script::TweenOnBounceAdd), double(Script::TweenOnBounceAdd)}},
        // Loop jumps back to the start; repeat does too, moving its start on by the change.
        {3, 5, 1, 25, {double(Script::TweenOnLoopAdd)}},
        {4, 5, 1, 125, {double(Script::TweenOnRepeatAdd)}},
    };
    for (const auto& c : cases)
    {
        CInstance* target = NewInstance();
        // The record is kept: a finished bounce tween is destroyed and its id no longer names it.
        const Value record = Record(Fired(target, 0, 100, 4, c.mode));
        Step(c.steps);
        EXPECT_EQ(TweenLib::Real(record, TweenCell::Time), c.time) << "mode " << c.mode << " after " << c.steps;
        EXPECT_DOUBLE_EQ(X(target), c.x) << "mode " << c.mode << " after " << c.steps;
        EXPECT_EQ(Events(), c.events) << "mode " << c.mode << " after " << c.steps;
        // Patrol, loop and repeat tweens do not end by themselves, and would go on stepping and
        // recording during the next case.
        Run(Script::TweenDestroyAll, {1});
    }
}

TEST_F(TweenPlay, AnInvalidPlayModeIsReportedOnceAndEndsAsOnce)
{
    CInstance* target = NewInstance();
    const double id = Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 10, 2}).Real();
    // With two arguments the second is the play mode; 7 lies outside the modes 0 to 4.
    Run(Script::TweenPlayOnce, {id, 7});
    testing::internal::CaptureStdout();
    // Both streams are captured, so the check does not depend on which of them carries the report.
    testing::internal::CaptureStderr();
    // The duration is 2, so the second step meets the end of the run, where the mode matters and
    // is rewritten to 0.
    Step(2);
    const std::string shown = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Invalid Tween Play Mode! --> Reverting to TWEEN_PLAY.ONCE"), std::string::npos) << shown;
    EXPECT_EQ(Cell(id, TweenCell::PlayMode), 0);
    Step();
    EXPECT_EQ(X(target), 10);
    // The id is still valid here because a created tween, unlike a fired one, is not destroyed
    // when it finishes.
    EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), 1);
}

TEST_F(TweenPlay, PlayOnceRestartsForwardWithItsArgumentsAndFiresPlay)
{
    CInstance* target = NewInstance();
    const double id = Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 10, 2}).Real();
    Run(Script::TweenOnPlayAdd, {id, Id(m_Watcher), kRecorder, 5});
    // Turns the tween backward first, so that the rate of 1 checked below can come only from the
    // play call.
    Run(Script::TweenReverse, {id});
    Run(Script::TweenPlayOnce, {id, Script::EaseLinear, 10, 30, 60});
    EXPECT_EQ(Cell(id, TweenCell::Start), 10);
    EXPECT_EQ(Cell(id, TweenCell::Change), 20);
    EXPECT_EQ(Cell(id, TweenCell::Duration), 60);
    EXPECT_EQ(Cell(id, TweenCell::PlayMode), 0);
    EXPECT_EQ(Cell(id, TweenCell::Rate), 1) << "forward again with the same magnitude";
    // While a tween plays, its state cell holds the id of its target; a stopped one holds -10.
    EXPECT_EQ(Cell(id, TweenCell::State), Id(target));
    EXPECT_EQ(X(target), 10);
    // One play call gives one event, and the callback runs as the watcher that was registered, not
    // as the tween's target.
    ASSERT_EQ(s_Recorded.size(), 1u);
    EXPECT_EQ(s_Recorded[0].self, Id(m_Watcher));
    EXPECT_EQ(s_Recorded[0].arguments, std::vector<double>{5});
    // The play mode may follow the full set of arguments as a seventh one, or stand alone after
    // the id, as in the next call.
    Run(Script::TweenPlayOnce, {id, Script::EaseLinear, 10, 30, 60, 2});
    EXPECT_EQ(Cell(id, TweenCell::PlayMode), 2);
    Run(Script::TweenPlayOnce, {id, 3});
    EXPECT_EQ(Cell(id, TweenCell::PlayMode), 3);
}

TEST_F(TweenPlay, AValueHolderPropertyReceivesTheValuesWithoutASetter)
{
    CInstance* target = NewInstance();
    // An array passed in place of a property script: the tween writes its value to cell 0, and the
    // -1 is overwritten as soon as the tween fires.
    const Value holder = TweenLib::NewArray({-1});
    Run(Script::TweenFire, {Id(target), holder, 0, Script::EaseLinear, 5, 15, 4});
    EXPECT_EQ(TweenLib::Real(holder, 0), 5);
    Step(2);
    // Half of the run of 4: 5 + 10 * 2 / 4 = 10.
    EXPECT_EQ(TweenLib::Real(holder, 0), 10);
}

TEST_F(TweenPlay, AnObjectTargetAdvancesOncePerActiveInstance)
{
    CInstance* a = NewInstance();
    CInstance* b = NewInstance();
    const double id =
        Run(Script::TweenCreate, {Object::obj_graphics_scale, Script::x__, 0, Script::EaseLinear, 0, 100, 10}).Real();
    Run(Script::TweenPlayOnce, {id});
    Step();
    // Every instance of the object (the watcher too) advances the one tween in turn, and receives the value
    // of its own turn.
    EXPECT_EQ(Cell(id, TweenCell::Time), 3);
    // A set, because the order in which the instances take their turns is not fixed by this test;
    // three distinct values also show that no two shared a turn.
    std::set<double> values{X(a), X(b), X(m_Watcher)};
    EXPECT_EQ(values, (std::set<double>{10, 20, 30}));
}

TEST_F(TweenPlay, ATargetThatIsNoIntegerNamesNoInstance)
{
    // The tweener and the caller stand in for "self" wherever a target is taken for one.
    CInstance* tweener = Tweener();
    // Not a number, the two infinities, and two values beyond the 32-bit integer range, which ends
    // near 2.1e9.
    for (const double target : {std::nan(""), double(INFINITY), -double(INFINITY), 3e9, -3e9})
    {
        // Both marks lie away from what the tweens would write early in their run, such as 0 or
        // 10, so a value sent to the wrong instance shows.
        Set(tweener, VAR(x), -1000000);
        Set(m_pSelf, VAR(x), 5);
        const double fired = Run(Script::TweenFire, {target, Script::x__, 0, Script::EaseLinear, 0, 100, 10}).Real();
        Run(Script::TweenOnFinishAdd, {fired, target, kRecorder, 1});
        // With a duration of 1, the single manual step below already carries this tween to its
        // end.
        const double created = Run(Script::TweenCreate, {target, Script::x__, 0, Script::EaseLinear, 0, 100, 1}).Real();
        Run(Script::TweenStepNext, {created});
        Step();
        Run(Script::TweenFinish, {fired, 1});
        Step();
        EXPECT_EQ(GetReal(m_pSelf, VAR(x)), 5) << target;
        EXPECT_EQ(X(tweener), -1000000) << target;
        EXPECT_EQ(Run(Script::TweenExists, {fired}).Real(), 0) << target;
        EXPECT_EQ(Run(Script::TweenExists, {created}).Real(), 0) << target;
        EXPECT_TRUE(s_Recorded.empty()) << target << ": a callback of such a target runs as no instance";
        // A failed expectation does not stop the loop, so the list is emptied to keep one target's
        // calls out of the next one's check.
        s_Recorded.clear();
    }
}

TEST_F(TweenPlay, TimeScaleUpdateIntervalAndEnabledHoldTheSystem)
{
    CInstance* target = NewInstance();
    // 0 to 100 over 100 makes x equal to the time advanced, so the expectations below read as step
    // counts.
    const double id = Fired(target, 0, 100, 100);
    Run(Script::TweenSystemSetTimeScale, {0});
    Step(3);
    EXPECT_EQ(X(target), 0);
    // A time scale of 0 holds the tween in place but does not stop it.
    EXPECT_EQ(Run(Script::TweenIsPlaying, {id}).Real(), 1);
    Run(Script::TweenSystemSetTimeScale, {2});
    Step();
    EXPECT_EQ(X(target), 2);
    Run(Script::TweenSystemSetTimeScale, {1});
    Run(Script::TweenSystemSetUpdateInterval, {3});
    // Three steps with an interval of 3 make one advance, from 2 to 3; the interval of 0 below
    // then adds one for each of two steps, giving 5.
    Step(3);
    EXPECT_EQ(X(target), 3) << "one advance every third step";
    Run(Script::TweenSystemSetUpdateInterval, {0});
    Step(2);
    EXPECT_EQ(X(target), 5) << "an interval of 0 gives one pass per step instead of hanging";
    Run(Script::TweenSystemSetUpdateInterval, {1});
    Run(Script::TweenSystemSetEnabled, {0});
    Step(2);
    EXPECT_EQ(X(target), 5);
}

TEST_F(TweenPlay, EachModeScriptPlaysAndFiresInItsOwnMode)
{
    struct Case
    {
        int32_t play;
        int32_t fire;
        double mode;
    };
    const Case cases[] = {{Script::TweenPlayBounce, Script::TweenFireBounce, 1},
                          {Script::TweenPlayPatrol, Script::TweenFirePatrol, 2},
                          {Script::TweenPlayLoop, Script::TweenFireLoop, 3},
                          {Script::TweenPlayRepeat, Script::TweenFireRepeat, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        CInstance* target = NewInstance();
        const double id =
            Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 10, 2}).Real();
        // With the id alone the created values stay and only the mode changes; the second call
        // below passes ease, start, destination and duration as well.
        Run(c.play, {id});
        EXPECT_EQ(Cell(id, TweenCell::PlayMode), c.mode);
        EXPECT_EQ(Cell(id, TweenCell::State), Id(target));
        Run(Script::TweenStop, {id});
        Run(c.play, {id, Script::EaseInQuad, 4, 10, 8});
        EXPECT_EQ(Cell(id, TweenCell::PlayMode), c.mode);
        EXPECT_EQ(Cell(id, TweenCell::Ease), Script::EaseInQuad);
        EXPECT_EQ(Cell(id, TweenCell::Start), 4);
        EXPECT_EQ(Cell(id, TweenCell::Change), 6);
        EXPECT_EQ(Cell(id, TweenCell::Duration), 8);
        EXPECT_EQ(X(target), 4);

        // Fired on y, so its start value of 3 cannot be confused with the 4 that the played tween
        // left in x. The 1 after the property is the timing, checked below in the delta cell.
        const double fired =
            Run(c.fire, {Id(target), Script::y__, 1, Script::EaseInQuad, 3, 9, 5}).Real();
        EXPECT_EQ(fired, id + 1) << "the next id";
        EXPECT_EQ(Cell(fired, TweenCell::PlayMode), c.mode);
        EXPECT_EQ(Cell(fired, TweenCell::Delta), 1);
        EXPECT_EQ(Cell(fired, TweenCell::Ease), Script::EaseInQuad);
        EXPECT_EQ(Cell(fired, TweenCell::Start), 3);
        EXPECT_EQ(Cell(fired, TweenCell::Change), 6);
        EXPECT_EQ(Cell(fired, TweenCell::Duration), 5);
        EXPECT_EQ(Cell(fired, TweenCell::DestroyWhenDone), 1);
        EXPECT_EQ(Cell(fired, TweenCell::State), Id(target));
        EXPECT_EQ(Y(target), 3);
    }
    EXPECT_TRUE(s_Recorded.empty());
}

TEST_F(TweenPlay, AFiredTweenIsOncePlayingAndSelfDestroyingAndFiresNoPlayEvent)
{
    CInstance* target = NewInstance();
    const double first = Run(Script::TweenFire, {Id(target), Script::x__, 0, Script::EaseLinear, 2, 6, 4}).Real();
    // Aimed at y and running downward, so each start value can be seen on its own and the change
    // is negative: 1 - 7 = -6.
    const double second = Run(Script::TweenFire, {Id(target), Script::y__, 0, Script::EaseLinear, 7, 1, 3}).Real();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Cell(first, TweenCell::PlayMode), 0);
    EXPECT_EQ(Cell(first, TweenCell::DestroyWhenDone), 1);
    EXPECT_EQ(Cell(first, TweenCell::Rate), 1);
    EXPECT_EQ(Cell(first, TweenCell::Direction), 1);
    EXPECT_EQ(Cell(first, TweenCell::Group), 0);
    // With no callback and no delay added, both cells hold -1.
    EXPECT_EQ(Cell(first, TweenCell::Events), -1);
    EXPECT_EQ(Cell(first, TweenCell::Delays), -1);
    EXPECT_EQ(Cell(second, TweenCell::Change), -6);
    EXPECT_EQ(X(target), 2);
    EXPECT_EQ(Y(target), 7);
    // Long enough for both runs, of 4 and of 3 steps.
    Step(4);
    EXPECT_FALSE(Exists(first)) << "destroyed at the end of its run";
}

TEST_F(TweenPlay, PlayingATweenOfADeactivatedTargetSetsItPlayingWithoutASetterCall)
{
    // x starts at 50 while the tween starts at 0, so a setter call made on play would be visible.
    CInstance* target = NewInstance(50);
    const double id = Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 10, 2}).Real();
    Run(Script::TweenOnPlayAdd, {id, Id(m_Watcher), kRecorder, 9});
    Deactivate(target);
    Run(Script::TweenPlayOnce, {id});
    EXPECT_EQ(Cell(id, TweenCell::State), Id(target));
    EXPECT_EQ(X(target), 50) << "no setter reaches a deactivated instance";
    // The play event still arrives, because the callback belongs to the watcher, which remains
    // active.
    ASSERT_EQ(s_Recorded.size(), 1u);
    EXPECT_EQ(s_Recorded[0].arguments, std::vector<double>{9});
}

TEST_F(TweenPlay, GroupAndTargetRestartsSelectTheirTweensAndKeepTheirModes)
{
    // Three active instances of the object: the watcher and these two.
    CInstance* a = NewInstance();
    CInstance* b = NewInstance();
    // Playing and then stopping stores the mode in a tween that is at rest. The callback is added
    // last, so this first play is not recorded, and it passes the tween's own id so that a
    // recorded call names its tween.
    const auto made = [&](double target, double group, double mode) {
        const double id = Run(Script::TweenCreate, {target, Script::x__, 0, Script::EaseLinear, 0, 10, 5}).Real();
        Run(Script::TweenSetGroup, {id, group});
        Run(Script::TweenPlayOnce, {id, mode});
        Run(Script::TweenStop, {id});
        Run(Script::TweenOnPlayAdd, {id, Id(m_Watcher), kRecorder, id});
        return id;
    };
    const double ofObject = made(Object::obj_graphics_scale, 7, 3);
    const double ofA = made(Id(a), 7, 2);
    const double ofB = made(Id(b), 8, 1);
    // Lists the ids of the tweens played since the last call, in order, and clears the record for
    // the next round.
    const auto plays = [&] {
        std::vector<double> ids;
        for (const Recorded& r : s_Recorded)
            ids.push_back(r.arguments.at(0));
        s_Recorded.clear();
        return ids;
    };

    // With 0 as second argument, just active targets count: the object tween is played once for
    // each of its three active instances, and the tween of a once.
    Run(Script::TweenPlayOnceGroup, {7, 0});
    EXPECT_EQ(plays(), (std::vector<double>{ofObject, ofObject, ofObject, ofA})) << "once per active instance";
    EXPECT_EQ(Cell(ofObject, TweenCell::PlayMode), 3);
    EXPECT_EQ(Cell(ofA, TweenCell::PlayMode), 2);
    // Its group is 8, so it remains stopped.
    EXPECT_EQ(Cell(ofB, TweenCell::State), -10);

    Run(Script::TweenPlayOnceGroup, {7, 1});
    EXPECT_EQ(plays(), (std::vector<double>{ofObject, ofA})) << "once each when deactivated ones count";

    // Two active instances of the object are left, hence two plays of its tween below instead of
    // three.
    Deactivate(a);
    Run(Script::TweenPlayOnceGroup, {7, 0});
    EXPECT_EQ(plays(), (std::vector<double>{ofObject, ofObject})) << "the deactivated target restarts nothing";
    // With 1 the deactivated target counts again, and the object tween is back to a single play.
    Run(Script::TweenPlayOnceGroup, {7, 1});
    EXPECT_EQ(plays(), (std::vector<double>{ofObject, ofA}));

    Run(Script::TweenStop, {ofB});
    Run(Script::TweenPlayOnceTarget, {Id(b)});
    EXPECT_EQ(plays(), (std::vector<double>{ofB}));
    EXPECT_EQ(Cell(ofB, TweenCell::PlayMode), 1);
    EXPECT_EQ(Cell(ofB, TweenCell::State), Id(b));
    // Matches the tween created with the object as its target, not the one made for b; it also
    // plays once here, not once per instance.
    Run(Script::TweenPlayOnceTarget, {Object::obj_graphics_scale});
    EXPECT_EQ(plays(), (std::vector<double>{ofObject})) << "an object and its instances are different targets";
    // The watcher is an instance of that object but no tween names it as target, so nothing plays.
    Run(Script::TweenPlayOnceTarget, {Id(m_Watcher)});
    EXPECT_TRUE(plays().empty());
}
