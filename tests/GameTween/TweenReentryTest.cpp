// Callbacks that change the library under its own walk: tweens restarted, destroyed or reversed from their own
// events, and the shared tweener taken away while it steps.
#include "tests/GameTween/TweenWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <functional>
#include <string>

using namespace Game;

class TweenReentry : public TweenWorld
{
protected:
    void SetUp() override
    {
        TweenWorld::SetUp();
        m_ActionEntry = Script_GetData(Script::Default_Property_Setters)->m_pEntry;
        m_SavedAction = m_ActionEntry->pFunc;
        m_ActionEntry->pFunc = CodeTable_Function(Action);
        s_Action = nullptr;
        m_Target = NewInstance();
    }
    void TearDown() override
    {
        s_Action = nullptr;
        m_ActionEntry->pFunc = m_SavedAction;
        TweenWorld::TearDown();
    }
    static constexpr int32_t kAction = Script::Default_Property_Setters;
    static RValue* Action(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
    {
        if (s_Action) s_Action(self, other);
        return result;
    }
    static inline std::function<void(CInstance*, CInstance*)> s_Action;

    double Fired(CInstance* target, double duration, double destination = 100)
    {
        return Run(Script::TweenFire, {Id(target), Script::x__, 0, Script::EaseLinear, 0, destination, duration})
            .Real();
    }
    double Created(CInstance* target, double duration, double destination = 100)
    {
        return Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, destination, duration})
            .Real();
    }
    CInstance* m_Target = nullptr;

private:
    CodeTableEntry* m_ActionEntry = nullptr;
    PFUNC_EVENT m_SavedAction = nullptr;
};

// A move chained from the finish of the one before it is the same simple tween played again: it plays on.
TEST_F(TweenReentry, ASimpleMoveStartedFromTheFinishOfTheLastOnePlays)
{
    CInstance* s = m_Target;
    CInstance* o = m_Target;
    const double id = CallScriptWith(Script::TweenSimpleMove, s, o, {0, 0, 10, 0, 2, Script::EaseLinear}).Real();
    Run(Script::TweenOnFinishAdd, {id, Id(m_Target), kAction});
    int finishes = 0;
    s_Action = [&](CInstance* self, CInstance* other)
    {
        if (finishes++ == 0)
            CallScriptWith(Script::TweenSimpleMove, self, other, {10, 0, 50, 0, 4, Script::EaseLinear});
    };
    Step(2);
    EXPECT_EQ(X(m_Target), 10);
    ASSERT_TRUE(Exists(id)) << "the second move is the same tween, played again";
    Step(2);
    EXPECT_EQ(X(m_Target), 30);
    Step(2);
    EXPECT_EQ(X(m_Target), 50);
    EXPECT_EQ(finishes, 2);
    EXPECT_FALSE(Exists(id)) << "once done for good, it goes";
}

// A fired tween played again from its own finish or stop event keeps playing, however it came to its end;
// one left stopped is destroyed as before.
TEST_F(TweenReentry, AFiredTweenPlayedAgainFromItsEndEventIsNotDestroyed)
{
    enum class End
    {
        Run,
        Finish,
        Stop
    };
    for (const End end : {End::Run, End::Finish, End::Stop})
        for (const bool replay : {true, false})
        {
            const double id = Fired(m_Target, 4);
            Run(end == End::Stop ? Script::TweenOnStopAdd : Script::TweenOnFinishAdd, {id, Id(m_Target), kAction});
            s_Action = [&](CInstance* self, CInstance* other)
            {
                if (replay) CallScriptWith(Script::TweenPlayOnce, self, other, {id});
            };
            Step();
            if (end == End::Run) Step(3);
            if (end == End::Finish) Run(Script::TweenFinish, {id, 1});
            if (end == End::Stop) Run(Script::TweenStop, {id});
            s_Action = nullptr;
            const int which = int(end);
            ASSERT_EQ(Exists(id), replay) << which << " " << replay;
            if (!replay) continue;
            EXPECT_EQ(Cell(id, TweenCell::State), Id(m_Target)) << which;
            Step();
            EXPECT_EQ(X(m_Target), 25) << which;
            Run(Script::TweenDestroy, {id});
        }
}

// The shared tweener destroyed by a callback of its own step frees every list it walks: the step ends there,
// without a report, and a tween fired by the same callback (on a new tweener) first moves in the next step.
TEST_F(TweenReentry, TheSharedTweenerDestroyedInItsOwnStepEndsTheStepQuietly)
{
    for (const bool fireAgain : {false, true})
    {
        CaughtErrors errors;
        const double id = Fired(m_Target, 2);
        Fired(m_Target, 5);
        Run(Script::TweenOnFinishAdd, {id, Id(m_Target), kAction});
        double again = 0;
        s_Action = [&](CInstance* self, CInstance* other)
        {
            CallScriptWith(Script::SharedTweenerDestroy, self, other, {});
            if (fireAgain)
                again = CallScriptWith(Script::TweenFire, self, other,
                                       {Id(m_Target), Script::y__, 0, Script::EaseLinear, 0, 40, 4})
                            .Real();
        };
        CInstance* old = Tweener();
        Step(2);
        s_Action = nullptr;
        EXPECT_TRUE(Fixture::Reported("")) << fireAgain;
        if (!fireAgain) continue;
        ASSERT_NE(Tweener(), old);
        EXPECT_EQ(Y(m_Target), 0) << "fired during the old tweener's last step";
        Step();
        EXPECT_EQ(Y(m_Target), 10);
        EXPECT_TRUE(Fixture::Reported(""));
        Run(Script::TweenDestroy, {again});
    }
}

// A copy of an instance's simple tween is not that instance's simple tween: when the copy goes, the
// instance's next simple move still restarts the one it has, instead of starting a second that fights it.
TEST_F(TweenReentry, ACopyOfASimpleTweenLeavesTheOriginalsKey)
{
    CInstance* other = NewInstance();
    CInstance* s = m_Target;
    CInstance* o = m_Target;
    const double id = CallScriptWith(Script::TweenSimpleMove, s, o, {0, 0, 100, 0, 10, Script::EaseLinear}).Real();
    const double copy = Run(Script::TweenCopy, {id, Id(other)}).Real();
    Run(Script::TweenSetDuration, {copy, 2});
    Step(3);
    EXPECT_FALSE(Exists(copy)) << "the copy ran to its end";
    EXPECT_EQ(X(m_Target), 30);
    const double again = CallScriptWith(Script::TweenSimpleMove, s, o, {0, 0, -100, 0, 10, Script::EaseLinear}).Real();
    EXPECT_EQ(again, id);
    Step();
    EXPECT_EQ(X(m_Target), -10) << "only the new move drives the instance";
}

// A finish or stop callback that finishes or stops every tween meets its own tween, already stopped: that
// tween is not finished or stopped again inside its own event, so the event runs once instead of calling
// itself until the stack gives out. The other tweens are finished or stopped as asked.
TEST_F(TweenReentry, FinishingOrStoppingAllFromAFinishOrStopEventRunsEachEventOnce)
{
    enum class End
    {
        Run,
        Finish,
        Stop
    };
    for (const End end : {End::Run, End::Finish, End::Stop})
        for (const int32_t bulk : {Script::TweenFinishAll, Script::TweenStopAll, Script::TweenFinishTarget})
        {
            const int which = int(end);
            const double id = Fired(m_Target, 2);
            const double second = Created(m_Target, 8);
            Run(Script::TweenPlayOnce, {second});
            Run(end == End::Stop ? Script::TweenOnStopAdd : Script::TweenOnFinishAdd, {id, Id(m_Target), kAction});
            int runs = 0;
            s_Action = [&](CInstance* self, CInstance* other)
            {
                ++runs;
                if (bulk == Script::TweenFinishTarget)
                    CallScriptWith(bulk, self, other, {Id(m_Target), 1});
                else
                    CallScriptWith(bulk, self, other, {1, 1});
            };
            if (end == End::Run) Step(2);
            if (end == End::Finish) Run(Script::TweenFinish, {id, 1});
            if (end == End::Stop) Run(Script::TweenStop, {id});
            s_Action = nullptr;
            EXPECT_EQ(runs, 1) << which << " " << bulk;
            EXPECT_FALSE(Exists(id)) << which << " " << bulk;
            EXPECT_EQ(Run(Script::TweenIsStopped, {second}).Real(), 1) << which << " " << bulk;
            Run(Script::TweenDestroy, {second});
        }
}

// A finish event that steps its own tween, or every tween, by hand past the end again leaves the ended tween
// where it stopped, and steps the others.
TEST_F(TweenReentry, StepsByHandFromAFinishEventRunItOnce)
{
    for (const int32_t manual : {Script::TweenStepNext, Script::TweenStepNextAll, Script::TweenStepNextTarget})
    {
        const double id = Created(m_Target, 2);
        const double second = Created(m_Target, 8);
        Run(Script::TweenPlayOnce, {id});
        Run(Script::TweenOnFinishAdd, {id, Id(m_Target), kAction});
        int runs = 0;
        s_Action = [&](CInstance* self, CInstance* other)
        {
            ++runs;
            CallScriptWith(manual, self, other, {manual == Script::TweenStepNextTarget ? Id(m_Target) : id});
        };
        Step(2);
        s_Action = nullptr;
        EXPECT_EQ(runs, 1) << manual;
        EXPECT_EQ(Cell(id, TweenCell::State), -10) << manual;
        EXPECT_EQ(Cell(id, TweenCell::Time), 2) << manual;
        EXPECT_EQ(X(m_Target), manual == Script::TweenStepNext ? 100 : 12.5) << manual << ": the other tween stepped";
        Run(Script::TweenDestroy, {id});
        Run(Script::TweenDestroy, {second});
    }
}

// A bounce, loop or repeat event that steps its own tween, or every tween, by hand as far as its next end
// leaves the tween where its turn or wrap put it, and steps the others: the end is not met again from inside
// the event it raised.
TEST_F(TweenReentry, StepsByHandFromATurnOrWrapEventRunItOnce)
{
    const struct
    {
        double mode;
        int32_t adder;
        double time, rate, start, x;
    } cases[] = {
        {2, Script::TweenOnBounceAdd, 1, -1, 0, 100},
        {3, Script::TweenOnLoopAdd, 0, 1, 0, 0},
        {4, Script::TweenOnRepeatAdd, 0, 1, 100, 100},
    };
    for (const auto& c : cases)
        for (const int32_t manual : {Script::TweenStepNext, Script::TweenStepNextAll})
        {
            CInstance* elsewhere = NewInstance();
            const double id = Created(m_Target, 1);
            const double second = Created(elsewhere, 8);
            Run(Script::TweenPlayOnce, {id, Script::EaseLinear, 0, 100, 1, c.mode});
            Run(c.adder, {id, Id(m_Target), kAction});
            int runs = 0;
            s_Action = [&](CInstance* self, CInstance* other)
            {
                ++runs;
                CallScriptWith(manual, self, other, {manual == Script::TweenStepNextAll ? 1 : id});
            };
            Step();
            s_Action = nullptr;
            const std::string label = "mode " + std::to_string(c.mode) + " by " + std::to_string(manual);
            EXPECT_EQ(runs, 1) << label;
            EXPECT_EQ(Cell(id, TweenCell::Time), c.time) << label;
            EXPECT_EQ(Cell(id, TweenCell::Rate), c.rate) << label;
            EXPECT_EQ(Cell(id, TweenCell::Start), c.start) << label;
            EXPECT_EQ(X(m_Target), c.x) << label;
            EXPECT_EQ(Cell(second, TweenCell::Time), manual == Script::TweenStepNextAll ? 1 : 0) << label;
            Run(Script::TweenDestroy, {id});
            Run(Script::TweenDestroy, {second});
        }
}

// A stop event that plays its tween again and then stops every tween stops it again, as asked.
TEST_F(TweenReentry, AStopEventThatPlaysItsTweenAgainCanStopItAgain)
{
    const double id = Created(m_Target, 8);
    Run(Script::TweenPlayOnce, {id});
    Run(Script::TweenOnStopAdd, {id, Id(m_Target), kAction});
    int runs = 0;
    s_Action = [&](CInstance* self, CInstance* other)
    {
        if (runs++ > 0) return;
        CallScriptWith(Script::TweenPlayOnce, self, other, {id});
        CallScriptWith(Script::TweenStopAll, self, other, {1});
    };
    Run(Script::TweenStop, {id});
    s_Action = nullptr;
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), 1);
}

// A delay's finish event that destroys the tween's target and flushes the tweens whose target has gone frees
// the tween's delay list inside the step's walk of it: the walk leaves that list there, so a list the same
// event makes next, which takes the freed id, keeps what it holds.
TEST_F(TweenReentry, ADelayListFreedByItsOwnFinishEventIsLeftAlone)
{
    CaughtErrors errors;
    const double id = Created(m_Target, 10);
    const double delay = Run(Script::TweenPlayOnceDelay, {id, 1}).Real();
    const double freed = Cell(id, TweenCell::Delays);
    Run(Script::TweenDelayOnFinishAdd, {delay, Id(m_Target), kAction});
    double list = -1;
    s_Action = [&](CInstance* self, CInstance* other)
    {
        Call(BUILTIN(instance_destroy), self, other);
        CallScriptWith(Script::TweenSystemFlushDestroyed, self, other, {});
        list = Call(BUILTIN(ds_list_create), self, other).Real();
        TweenLib::ListAdd(list, 42);
    };
    Step();
    s_Action = nullptr;
    ASSERT_EQ(list, freed) << "the game's list takes the freed id";
    EXPECT_TRUE(Fixture::Reported(""));
    ASSERT_NE(TweenLib::List(list), nullptr);
    EXPECT_EQ(TweenLib::ListSize(list), 1);
    Step();
    EXPECT_EQ(TweenLib::ListSize(GetReal(Tweener(), VAR(delayedTweens))), 0);
    EXPECT_EQ(TweenLib::ListSize(list), 1);
    Call(BUILTIN(ds_list_destroy), m_pSelf, m_pSelf, {list});
}

// A tween of every instance of an object, destroyed by its finish event at the first instance's end while a
// delayed start of it waits, is ended again (stopped) at the next instance's turn and stays among the delayed
// starts. Once the auto-clean has freed its delay list, the next delay list made takes that id: it is the new
// tween's alone, so a fired tween whose delay was cancelled is still destroyed at its end.
TEST_F(TweenReentry, ATweenOfAnObjectDestroyedAtOneInstanceNamesNoDelayListOnceItIsCleanedUp)
{
    NewInstance();
    const double id =
        Run(Script::TweenCreate, {Object::obj_graphics_scale, Script::x__, 0, Script::EaseLinear, 0, 100, 1}).Real();
    const Value record = Record(id);
    Run(Script::TweenPlayOnce, {id});
    Run(Script::TweenPlayOnceDelay, {id, 1000});
    const double freed = Cell(id, TweenCell::Delays);
    Run(Script::TweenOnFinishAdd, {id, Id(m_Target), kAction});
    s_Action = [&](CInstance* self, CInstance* other) { CallScriptWith(Script::TweenDestroy, self, other, {id}); };
    Step(2);
    s_Action = nullptr;
    EXPECT_EQ(TweenLib::Real(record, TweenCell::Delays), -1) << "its delay list is freed";
    const double fired =
        TweenLib::Real(Run(Script::TweenFireDelay, {Id(m_Target), Script::y__, 0, Script::EaseLinear, 0, 10, 2, 5}), 0);
    ASSERT_EQ(Cell(fired, TweenCell::Delays), freed) << "the new delay list takes the freed id";
    Run(Script::TweenDelayCancel, {fired});
    Step();
    EXPECT_EQ(TweenLib::ListSize(GetReal(Tweener(), VAR(delayedTweens))), 0);
    Run(Script::TweenPlayOnce, {fired});
    Step(2);
    EXPECT_FALSE(Exists(fired)) << "destroyed at its end";
}

// A callback that destroys the shared tweener, or its own target and then flushes the tweens whose target has
// gone, frees the list of the event that runs it: the run ends there, and the callbacks that a new tween's list,
// made by the same callback on the freed id, holds are not run by it.
TEST_F(TweenReentry, AnEventWhoseListTheTweenerFreedRunsNoOtherTweensCallbacks)
{
    CInstance* watcher = NewInstance();
    for (const bool flush : {false, true})
    {
        CInstance* target = NewInstance();
        const double id = Created(target, 10);
        Run(Script::TweenOnFinishAdd, {id, Id(target), kAction});
        Run(Script::TweenOnFinishAdd, {id, Id(watcher), kRecorder, 1});
        const double freed = TweenLib::MapGet(Cell(id, TweenCell::Events), TweenEvent::Finish).Real();
        double list = -1, next = 0;
        s_Action = [&](CInstance* self, CInstance* other)
        {
            if (flush)
            {
                Call(BUILTIN(instance_destroy), self, other);
                CallScriptWith(Script::TweenSystemFlushDestroyed, self, other, {});
            }
            else
                CallScriptWith(Script::SharedTweenerDestroy, self, other, {});
            next = CallScriptWith(Script::TweenCreate, self, other,
                                  {Id(watcher), Script::y__, 0, Script::EaseLinear, 0, 10, 4})
                       .Real();
            for (const double argument : {7, 8})
                CallScriptWith(Script::TweenOnFinishAdd, self, other, {next, Id(watcher), kRecorder, argument});
            list = TweenLib::MapGet(Cell(next, TweenCell::Events), TweenEvent::Finish).Real();
        };
        s_Recorded.clear();
        Run(Script::TweenFinish, {id, 1});
        s_Action = nullptr;
        ASSERT_EQ(list, freed) << "the new tween's list takes the freed id " << flush;
        EXPECT_TRUE(s_Recorded.empty()) << flush;
        EXPECT_EQ(TweenLib::ListSize(list), 3) << flush;
        // Every list goes with the tweener, so that the next case starts from the same ids.
        Run(Script::SharedTweenerDestroy);
    }
}

// A finish of a tween of every instance of an object, whose first finish event takes the tween away with its
// events map (a destroy and a flush, or the shared tweener destroyed), fires no event for the later instances
// through the map that a new tween made there gets on the freed id.
TEST_F(TweenReentry, AFinishWhoseEventsMapWasFreedUnderItFiresNoOtherTweensEvent)
{
    CInstance* watcher = NewInstance();
    for (const bool flush : {true, false})
    {
        const double id =
            Run(Script::TweenCreate, {Object::obj_graphics_scale, Script::x__, 0, Script::EaseLinear, 0, 10, 5})
                .Real();
        Run(Script::TweenOnFinishAdd, {id, Id(watcher), kAction});
        const double freed = Cell(id, TweenCell::Events);
        double taken = -1;
        s_Action = [&](CInstance* self, CInstance* other)
        {
            if (taken != -1) return;
            if (flush)
            {
                CallScriptWith(Script::TweenDestroy, self, other, {id});
                CallScriptWith(Script::TweenSystemFlushDestroyed, self, other, {});
            }
            else
                CallScriptWith(Script::SharedTweenerDestroy, self, other, {});
            const double next = CallScriptWith(Script::TweenCreate, self, other, {Id(watcher), Script::y__, 0}).Real();
            CallScriptWith(Script::TweenOnFinishAdd, self, other, {next, Id(watcher), kRecorder});
            taken = Cell(next, TweenCell::Events);
        };
        s_Recorded.clear();
        Run(Script::TweenFinish, {id, 1});
        s_Action = nullptr;
        ASSERT_EQ(taken, freed) << flush;
        EXPECT_TRUE(s_Recorded.empty()) << flush;
        Run(Script::SharedTweenerDestroy);
    }
}

// A bulk stop whose first stop event destroys the shared tweener and fires tweens on the new one ends with the
// old tweener's list: the new tweener's list, on the freed id, is not walked, so the new tweens play on.
TEST_F(TweenReentry, ABulkFormWhoseListTheTweenerFreedLeavesTheNewTweenersTweens)
{
    const double id = Created(m_Target, 10);
    Run(Script::TweenPlayOnce, {id});
    Run(Script::TweenOnStopAdd, {id, Id(m_Target), kAction});
    Created(m_Target, 10);
    const double freed = GetReal(Tweener(), VAR(tweens));
    std::vector<double> fired;
    s_Action = [&](CInstance* self, CInstance* other)
    {
        CallScriptWith(Script::SharedTweenerDestroy, self, other, {});
        fired = {Fired(m_Target, 10), Fired(m_Target, 10)};
    };
    Run(Script::TweenStopAll, {1});
    s_Action = nullptr;
    ASSERT_EQ(GetReal(Tweener(), VAR(tweens)), freed) << "the new tweener's list takes the freed id";
    for (const double t : fired)
    {
        ASSERT_TRUE(Exists(t)) << t;
        EXPECT_EQ(Run(Script::TweenIsPlaying, {t}).Real(), 1) << t;
    }
}

// A bulk form by all or by group acts on a tween of an object once per instance of it. An event that destroys the
// shared tweener at the first instance's turn takes every tween out with it: the later instances' turns act on
// nothing, where they took the tween up again by its old id and stopped the game with the error of a tween that is
// not registered.
TEST_F(TweenReentry, AnEventThatDestroysTheTweenerEndsABulkFormAtTheInstanceItRanFor)
{
    CaughtErrors errors;
    NewInstance();
    struct Case
    {
        const char* name;
        std::function<void()> bulk;
        int32_t add;
        bool delayed;
    };
    const Case cases[] = {
        {"finish the delays of all", [&] { Run(Script::TweenDelayFinishAll, {0}); }, Script::TweenOnPlayAdd, true},
        {"cancel the delays of a group", [&] { Run(Script::TweenDelayCancelGroup, {7, 0}); },
         Script::TweenDelayOnCancelAdd, true},
        {"step all by hand", [&] { Run(Script::TweenStepNextAll, {0}); }, Script::TweenOnFinishAdd, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        errors.Reset();
        const double id =
            Run(Script::TweenCreate, {Object::obj_graphics_scale, Script::x__, 0, Script::EaseLinear, 0, 100, 1})
                .Real();
        Run(Script::TweenSetGroup, {id, 7});
        const double delay = Run(Script::TweenPlayOnceDelay, {id, 5}).Real();
        if (!c.delayed) Run(Script::TweenDelayCancel, {id, delay});
        Run(Script::TweenPlayOnce, {id});
        Run(c.add, {c.delayed && c.add != Script::TweenOnPlayAdd ? delay : id, Id(m_Target), kAction});
        s_Action = [&](CInstance* self, CInstance* other)
        { CallScriptWith(Script::SharedTweenerDestroy, self, other, {}); };
        c.bulk();
        s_Action = nullptr;
        EXPECT_TRUE(Fixture::Reported(""));
        EXPECT_FALSE(Exists(id));
    }
}

// A reverse or play callback that reverses or restarts every tween of the target or group meets its own tween
// inside that event: it is left as the event found it (reversed once, started), so the event runs once instead
// of calling itself until the stack gave out; the other tween is reversed or restarted as asked.
TEST_F(TweenReentry, ReversingOrPlayingAllFromAReverseOrPlayEventRunsEachEventOnce)
{
    struct Case
    {
        int32_t add;
        int32_t bulk;
        std::vector<double> arguments;
    };
    const std::vector<Case> cases = {
        {Script::TweenOnReverseAdd, Script::TweenReverseAll, {1}},
        {Script::TweenOnReverseAdd, Script::TweenReverseTarget, {Id(m_Target)}},
        {Script::TweenOnPlayAdd, Script::TweenPlayOnceTarget, {Id(m_Target)}},
        {Script::TweenOnPlayAdd, Script::TweenPlayOnceGroup, {0, 1}},
    };
    for (const Case& c : cases)
    {
        const bool reverse = c.add == Script::TweenOnReverseAdd;
        const double id = Created(m_Target, 8);
        const double second = Created(m_Target, 8);
        Run(Script::TweenPlayOnce, {id});
        Run(Script::TweenPlayOnce, {second});
        Step(2);
        Run(c.add, {id, Id(m_Target), kAction});
        int runs = 0;
        s_Action = [&](CInstance* self, CInstance* other)
        {
            ++runs;
            if (c.arguments.size() == 1)
                CallScriptWith(c.bulk, self, other, {c.arguments[0]});
            else
                CallScriptWith(c.bulk, self, other, {c.arguments[0], c.arguments[1]});
        };
        Run(reverse ? Script::TweenReverse : Script::TweenPlayOnce, {id});
        s_Action = nullptr;
        EXPECT_EQ(runs, 1) << c.bulk;
        EXPECT_EQ(Cell(id, TweenCell::Direction), reverse ? -1 : 1) << c.bulk;
        EXPECT_EQ(Cell(id, TweenCell::Time), reverse ? 2 : 0) << c.bulk;
        EXPECT_EQ(Cell(second, TweenCell::Direction), reverse ? -1 : 1) << c.bulk;
        EXPECT_EQ(Cell(second, TweenCell::Time), reverse ? 2 : 0) << c.bulk << " restarted";
        Run(Script::TweenDestroy, {id});
        Run(Script::TweenDestroy, {second});
    }
}

// A delay's finish event that destroys its tween, while TweenDelayFinish ends every delay of that tween, leaves
// the delays after it alone: they start nothing and run no finish event, where the next one looked the destroyed
// tween up and ended the game with a fatal index error.
TEST_F(TweenReentry, ADelayFinishEventThatDestroysItsTweenEndsTheFinishOfItsDelays)
{
    CaughtErrors errors;
    const double id = Created(m_Target, 10);
    const double first = Run(Script::TweenPlayOnceDelay, {id, 5}).Real();
    const double second = Run(Script::TweenPlayOnceDelay, {id, 5, Script::EaseLinear, 50, 60, 10}).Real();
    Run(Script::TweenDelayOnFinishAdd, {first, Id(m_Target), kAction});
    Run(Script::TweenDelayOnFinishAdd, {second, Id(m_Target), kRecorder});
    s_Action = [&](CInstance* self, CInstance* other) { CallScriptWith(Script::TweenDestroy, self, other, {id}); };
    Run(Script::TweenDelayFinish, {id});
    s_Action = nullptr;
    EXPECT_TRUE(Fixture::Reported(""));
    EXPECT_EQ(X(m_Target), 0) << "the second delay started nothing";
    EXPECT_TRUE(s_Recorded.empty());
    Step();
    EXPECT_EQ(TweenLib::ListSize(GetReal(Tweener(), VAR(delayedTweens))), 0);
}

// A cancel event that destroys the shared tweener frees the delay list that TweenDelayCancel walks: the walk ends
// there, and the delays of a tween made by the same callback, in a list on the freed id, keep counting.
TEST_F(TweenReentry, ADelayWalkWhoseListTheTweenerFreedLeavesTheNewTweensDelays)
{
    const double id = Created(m_Target, 10);
    const double first = Run(Script::TweenPlayOnceDelay, {id, 5}).Real();
    Run(Script::TweenPlayOnceDelay, {id, 5});
    const double freed = Cell(id, TweenCell::Delays);
    Run(Script::TweenDelayOnCancelAdd, {first, Id(m_Target), kAction});
    double next = 0;
    std::vector<double> delays;
    s_Action = [&](CInstance* self, CInstance* other)
    {
        CallScriptWith(Script::SharedTweenerDestroy, self, other, {});
        next = Created(m_Target, 10);
        for (int k = 0; k < 2; ++k)
            delays.push_back(CallScriptWith(Script::TweenPlayOnceDelay, self, other, {next, 5}).Real());
    };
    Run(Script::TweenDelayCancel, {id});
    s_Action = nullptr;
    ASSERT_EQ(Cell(next, TweenCell::Delays), freed) << "the new tween's list takes the freed id";
    for (const double d : delays)
        EXPECT_EQ(Run(Script::TweenDelayExists, {d}).Real(), 1) << d;
}

// A finish event that flushes the tweens whose targets are gone takes records out of the list the step walks:
// the tweens after them still advance in that step, as do those a bulk form walks on to.
TEST_F(TweenReentry, AFlushFromAnEventLeavesNoLaterTweenOut)
{
    CInstance* gone = NewInstance();
    CInstance* mover = NewInstance();
    Fired(gone, 10);
    const double finishing = Fired(m_Target, 1);
    const double later = Fired(mover, 10);
    Call(BUILTIN(instance_destroy), gone, gone);
    Run(Script::TweenOnFinishAdd, {finishing, Id(m_Target), kAction});
    s_Action = [&](CInstance* self, CInstance* other)
    { CallScriptWith(Script::TweenSystemFlushDestroyed, self, other, {}); };
    Step();
    EXPECT_EQ(Cell(later, TweenCell::Time), 1) << "the tween after the flushed one advanced";
    EXPECT_EQ(X(mover), 10);

    // A bulk stop whose first stop event flushes: the tweens after the flushed one are stopped too.
    CInstance* goneToo = NewInstance();
    Fired(goneToo, 10);
    const double first = Created(m_Target, 10);
    const double second = Created(mover, 10);
    Call(BUILTIN(instance_destroy), goneToo, goneToo);
    for (const double id : {first, second})
        Run(Script::TweenPlayOnce, {id});
    Run(Script::TweenOnStopAdd, {first, Id(m_Target), kAction});
    CaughtErrors errors;
    Run(Script::TweenStopAll, {1});
    s_Action = nullptr;
    EXPECT_EQ(Run(Script::TweenIsStopped, {second}).Real(), 1);
    EXPECT_FALSE(Exists(later)) << "a fired tween after it is stopped, and so destroyed";
    EXPECT_TRUE(Fixture::Reported(""));

    // A step by target whose finish event destroys that target and flushes: the target's later tween, flushed
    // with it, is passed over rather than stepped by the id it no longer has a record for.
    CInstance* doomed = NewInstance();
    const double ending = Fired(doomed, 1);
    Fired(doomed, 10);
    Run(Script::TweenOnFinishAdd, {ending, Id(doomed), kAction});
    s_Action = [&](CInstance* self, CInstance* other)
    {
        Call(BUILTIN(instance_destroy), self, other);
        CallScriptWith(Script::TweenSystemFlushDestroyed, self, other, {});
    };
    Run(Script::TweenStepNextTarget, {Id(doomed)});
    s_Action = nullptr;
    EXPECT_TRUE(Fixture::Reported(""));

    // A tween flushed while its delayed start waits stays among the delayed starts until the next step drops it;
    // the delay forms by target pass over it.
    CInstance* waiting = NewInstance();
    const double delayed = Created(waiting, 10);
    Run(Script::TweenPlayOnceDelay, {delayed, 5});
    Call(BUILTIN(instance_destroy), waiting, waiting);
    Run(Script::TweenSystemFlushDestroyed);
    Run(Script::TweenDelayCancelTarget, {Id(waiting)});
    Run(Script::TweenDelayFinishTarget, {Id(waiting)});
    EXPECT_TRUE(Fixture::Reported(""));
}

// A stop callback that plays its tween again and stops it runs a second stop inside the first, which drops a
// callback whose target has gone and moves the later ones down: the first run still visits each callback it
// found, and drops only its own callback when that one's target goes, never the live one that moved into its
// place.
TEST_F(TweenReentry, AStopRunInsideAStopRunLeavesTheOuterRunOnItsOwnCallbacks)
{
    CInstance* gone = NewInstance();
    CInstance* own = NewInstance();
    CInstance* watcher = NewInstance();
    const double id = Created(m_Target, 10);
    Run(Script::TweenPlayOnce, {id});
    Run(Script::TweenOnStopAdd, {id, Id(gone), kRecorder, 1});
    Run(Script::TweenOnStopAdd, {id, Id(own), kAction});
    const double kept = Run(Script::TweenOnStopAdd, {id, Id(watcher), kRecorder, 3}).Real();
    int runs = 0;
    s_Action = [&](CInstance* self, CInstance*)
    {
        if (runs++ > 0) return;
        Call(BUILTIN(instance_destroy), gone, gone);
        Run(Script::TweenPlayOnce, {id});
        Run(Script::TweenStop, {id});
        Call(BUILTIN(instance_destroy), self, self);
    };
    Run(Script::TweenStop, {id});
    std::vector<double> ran;
    for (const Recorded& r : s_Recorded)
        ran.push_back(r.arguments.at(0));
    EXPECT_EQ(ran, (std::vector<double>{1, 3, 3})) << "the outer run reaches the watcher's callback too";
    const double list = TweenLib::MapGet(Cell(id, TweenCell::Events), TweenEvent::Stop).Real();
    ASSERT_EQ(TweenLib::ListSize(list), 2);
    EXPECT_TRUE(TweenLib::Same(TweenLib::ListGet(list, 1), TweenLib::FindCallback(kept)))
        << "the watcher's callback stays in the list";
    EXPECT_EQ(Run(Script::TweenCallbackExists, {kept}).Real(), 1);
}
