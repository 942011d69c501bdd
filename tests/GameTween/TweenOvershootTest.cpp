// A step that carries a tween further than a whole run (a time scale or a frame longer than the tween): the
// time still lands inside the run, as if it had turned or wrapped at every end it passed.
#include "tests/GameTween/TweenWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <cmath>
#include <string>

using namespace Game;

class TweenOvershoot : public TweenWorld
{
protected:
    void SetUp() override
    {
        TweenWorld::SetUp();
        m_Watcher = NewInstance();
    }
    std::vector<double> Events()
    {
        std::vector<double> kinds;
        for (const Recorded& r : s_Recorded)
            kinds.push_back(r.arguments.at(0));
        s_Recorded.clear();
        return kinds;
    }
    CInstance* m_Watcher = nullptr;
};

TEST_F(TweenOvershoot, AStepPastMoreThanOneEndLandsInsideTheRun)
{
    const double bounce = Script::TweenOnBounceAdd, loop = Script::TweenOnLoopAdd, repeat = Script::TweenOnRepeatAdd,
                 finish = Script::TweenOnFinishAdd;
    // A linear tween of x from 0 to 100 over 10, moved by 25 in one step from 9 (forward) or 1 (backward).
    const struct
    {
        double mode, time, rate;
        double wantTime, wantRate, wantStart, wantX, wantState; // wantState 1: still playing
        std::vector<double> events;
    } cases[] = {
        {1, 9, 25, 0, -25, 0, 0, -10, {bounce, finish}},
        {2, 9, 25, 6, -25, 0, 60, 1, {bounce}},
        {2, 1, -25, 4, 25, 0, 40, 1, {bounce}},
        {3, 9, 25, 4, 25, 0, 40, 1, {loop}},
        {3, 1, -25, 6, -25, 0, 60, 1, {loop}},
        {4, 9, 25, 4, 25, 300, 340, 1, {repeat}},
        {4, 1, -25, 6, -25, -300, -240, 1, {repeat}},
    };
    for (const auto& c : cases)
    {
        CInstance* target = NewInstance();
        const double id = Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 100, 10}).Real();
        for (int32_t adder :
             {Script::TweenOnFinishAdd, Script::TweenOnBounceAdd, Script::TweenOnLoopAdd, Script::TweenOnRepeatAdd})
            Run(adder, {id, Id(m_Watcher), kRecorder, adder});
        Run(Script::TweenPlayOnce, {id, Script::EaseLinear, 0, 100, 10, c.mode});
        const Value t = Record(id);
        TweenLib::SetCell(t, TweenCell::Time, c.time);
        TweenLib::SetCell(t, TweenCell::Rate, c.rate);
        TweenLib::SetCell(t, TweenCell::Direction, c.rate > 0 ? 1 : -1);
        s_Recorded.clear();
        Step();
        const std::string label = "mode " + std::to_string(c.mode) + " from " + std::to_string(c.time);
        EXPECT_DOUBLE_EQ(TweenLib::Real(t, TweenCell::Time), c.wantTime) << label;
        EXPECT_EQ(TweenLib::Real(t, TweenCell::Rate), c.wantRate) << label;
        EXPECT_EQ(TweenLib::Real(t, TweenCell::Direction), c.wantRate > 0 ? 1 : -1) << label;
        EXPECT_EQ(TweenLib::Real(t, TweenCell::Start), c.wantStart) << label;
        EXPECT_DOUBLE_EQ(X(target), c.wantX) << label;
        EXPECT_EQ(TweenLib::Real(t, TweenCell::State), c.wantState == 1 ? Id(target) : c.wantState) << label;
        EXPECT_EQ(Events(), c.events) << label;
        Run(Script::TweenDestroy, {id});
    }
}

// A bounce carried past its far end and back past its start in one step finishes there, as a step that only
// reaches its start does, whether the tweener steps it while it plays or a manual step moves it while it is
// stopped or paused; a bounce event that plays it again has the last word.
TEST_F(TweenOvershoot, ABounceBackPastItsStartInOneStepFinishesWhateverItsState)
{
    const double bounce = Script::TweenOnBounceAdd, finish = Script::TweenOnFinishAdd;
    enum Stepped
    {
        Playing,
        Stopped,
        Paused,
        PlayedAgain,
    };
    for (const Stepped stepped : {Playing, Stopped, Paused, PlayedAgain})
    {
        CInstance* target = NewInstance();
        const double id = Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 100, 10}).Real();
        Run(Script::TweenOnBounceAdd, {id, Id(m_Watcher), kRecorder, bounce});
        if (stepped == PlayedAgain) Run(Script::TweenOnBounceAdd, {id, Id(target), Script::TweenPlayBounce, id});
        Run(Script::TweenOnFinishAdd, {id, Id(m_Watcher), kRecorder, finish});
        Run(Script::TweenPlayBounce, {id});
        if (stepped == Stopped) Run(Script::TweenStop, {id});
        if (stepped == Paused) Run(Script::TweenPause, {id});
        const Value t = Record(id);
        TweenLib::SetCell(t, TweenCell::Time, 9);
        TweenLib::SetCell(t, TweenCell::Rate, 25);
        Set(target, VAR(x), 90);
        s_Recorded.clear();
        if (stepped == Stopped || stepped == Paused)
            Run(Script::TweenStepNext, {id});
        else
            Step();
        const std::string label = "stepped " + std::to_string(int(stepped));
        if (stepped == PlayedAgain)
        {
            EXPECT_EQ(TweenLib::Real(t, TweenCell::State), Id(target)) << label << ": still playing";
            EXPECT_EQ(TweenLib::Real(t, TweenCell::Time), 0) << label;
            EXPECT_EQ(TweenLib::Real(t, TweenCell::Rate), 25) << label << ": forward again";
            EXPECT_EQ(Events(), std::vector<double>{bounce}) << label;
        }
        else
        {
            EXPECT_EQ(TweenLib::Real(t, TweenCell::State), -10) << label;
            EXPECT_EQ(TweenLib::Real(t, TweenCell::Time), 0) << label;
            EXPECT_EQ(X(target), 0) << label << ": the start value";
            EXPECT_EQ(Events(), (std::vector<double>{bounce, finish})) << label;
        }
        Run(Script::TweenDestroy, {id});
    }
}

// A loop or patrol three times faster than its run stays between its two ends step after step.
TEST_F(TweenOvershoot, AFastLoopOrPatrolStaysBetweenItsEnds)
{
    for (const double mode : {2.0, 3.0})
    {
        CInstance* target = NewInstance();
        const double id = Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 100, 2}).Real();
        Run(Script::TweenPlayOnce, {id, Script::EaseLinear, 0, 100, 2, mode});
        Run(Script::TweenSetTimeScale, {id, 3});
        const std::vector<double> want = mode == 2 ? std::vector<double>{50, 100, 50, 0, 50, 100}
                                                   : std::vector<double>{50, 100, 50, 100, 50, 100};
        std::vector<double> seen;
        for (size_t k = 0; k < want.size(); ++k)
        {
            Step();
            seen.push_back(X(target));
        }
        EXPECT_EQ(seen, want) << "mode " << mode;
        Run(Script::TweenDestroy, {id});
    }
}

// A time scale of 0.1 adds up to 0.9999999999999999 after ten steps, which meets the end of a run of 1 within
// the comparison's tolerance: the turn or wrap puts the time on that end, not a hair outside the run, where the
// Circ eases took the square root of a negative number and reported it.
TEST_F(TweenOvershoot, AnEndMetWithinTheToleranceTurnsOrWrapsOntoTheRun)
{
    CaughtErrors errors;
    for (const double mode : {1.0, 2.0, 3.0, 4.0})
        for (const int32_t ease : {Script::EaseInCirc, Script::EaseOutCirc, Script::EaseInOutCirc})
        {
            CInstance* target = NewInstance();
            const double id = Run(Script::TweenCreate, {Id(target), Script::x__, 0, ease, 0, 100, 1}).Real();
            Run(Script::TweenPlayOnce, {id, ease, 0, 100, 1, mode});
            Run(Script::TweenSetTimeScale, {id, 0.1});
            for (int32_t k = 0; k < 25; ++k)
            {
                Step();
                const double time = Cell(id, TweenCell::Time);
                ASSERT_TRUE(time >= 0 && time <= 1) << "mode " << mode << " ease " << ease << " step " << k;
            }
            EXPECT_TRUE(Fixture::Reported("")) << "mode " << mode << " ease " << ease;
            Fixture::ForgetLastError();
            Run(Script::TweenDestroy, {id});
        }
}

// A run of no length is at its start and its destination at once: each end it meets puts the target on the
// end value the turn or wrap leaves it at, one turn or wrap a step, and the ease, which divides by the
// duration, gives no infinite or undefined value on the way. So does a run whose duration is no number or
// below 0, which would otherwise send its target further off at every turn or wrap.
TEST_F(TweenOvershoot, ARunOfNoLengthTurnsOrWrapsOntoItsEndValues)
{
    const double bounce = Script::TweenOnBounceAdd, loop = Script::TweenOnLoopAdd, repeat = Script::TweenOnRepeatAdd,
                 finish = Script::TweenOnFinishAdd;
    // x from 0 to 100 over 0, stepped three times forward (rate 1) or backward (rate -1).
    const struct
    {
        double mode, rate;
        std::vector<double> xs, starts;
        std::vector<double> events;
    } cases[] = {
        {0, 1, {100, 100, 100}, {0, 0, 0}, {finish}},
        {1, 1, {0, 0, 0}, {0, 0, 0}, {bounce, finish}},
        {2, 1, {100, 0, 100}, {0, 0, 0}, {bounce, bounce, bounce}},
        {2, -1, {0, 100, 0}, {0, 0, 0}, {bounce, bounce, bounce}},
        {3, 1, {0, 0, 0}, {0, 0, 0}, {loop, loop, loop}},
        {3, -1, {100, 100, 100}, {0, 0, 0}, {loop, loop, loop}},
        {4, 1, {100, 200, 300}, {100, 200, 300}, {repeat, repeat, repeat}},
        {4, -1, {0, -100, -200}, {-100, -200, -300}, {repeat, repeat, repeat}},
    };
    for (const double duration : {0.0, std::nan(""), -10.0})
        for (const auto& c : cases)
        {
            CInstance* target = NewInstance();
            const double id =
                Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseInQuad, 0, 100, 0}).Real();
            for (int32_t adder :
                 {Script::TweenOnFinishAdd, Script::TweenOnBounceAdd, Script::TweenOnLoopAdd, Script::TweenOnRepeatAdd})
                Run(adder, {id, Id(m_Watcher), kRecorder, adder});
            Run(Script::TweenPlayOnce, {id, Script::EaseInQuad, 0, 100, duration, c.mode});
            const Value t = Record(id);
            TweenLib::SetCell(t, TweenCell::Rate, c.rate);
            TweenLib::SetCell(t, TweenCell::Direction, c.rate);
            s_Recorded.clear();
            std::vector<double> xs, starts;
            for (int32_t k = 0; k < 3; ++k)
            {
                Step();
                xs.push_back(X(target));
                starts.push_back(TweenLib::Real(t, TweenCell::Start));
                // Once finished, the time is the duration.
                if (c.mode != 0 || duration == 0)
                {
                    EXPECT_EQ(TweenLib::Real(t, TweenCell::Time), 0) << "mode " << c.mode << " step " << k;
                }
            }
            const std::string label = "mode " + std::to_string(c.mode) + " rate " + std::to_string(c.rate) +
                                      " duration " + std::to_string(duration);
            EXPECT_EQ(xs, c.xs) << label;
            EXPECT_EQ(starts, c.starts) << label;
            EXPECT_EQ(Events(), c.events) << label;
            Run(Script::TweenDestroy, {id});
        }
}
