// Callbacks on tween and delay events as the game hangs them on its tweens, and delayed starts counted
// down by the shared tweener.
#include "tests/GameTween/TweenWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include <cmath>
#include <limits>

using namespace Game;

// Drives the tween scripts through Run and checks both what gets called and what stays stored.
// Callbacks are registered with kRecorder as their script, so a fired event shows up in s_Recorded
// with its self, other and arguments. Stored state is read back from the tween's cells, the
// per-event lists in its events map, and the callback and delay records found by id. Playing,
// stopping or pausing raises its event within the call itself, while delays and the sweep of dead
// callbacks need Step. Because s_Recorded keeps growing, a test that counts calls again has to
// clear it first.
class TweenEvents : public TweenWorld
{
protected:
    // Leaves a stopped tween on x__ running linearly from 0 to 100, so the default 4 steps move it
    // 25 a step. Tests that play it through a delay with values of its own replace these numbers.
    double Created(CInstance* target, double duration = 4)
    {
        return Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 100, duration}).Real();
    }
    // The events cell holds a map from event to list id. It is -1 until an add or enable call
    // makes the map, so call this only after one of those for the same event.
    double ListOf(double id, double event) { return TweenLib::MapGet(Cell(id, TweenCell::Events), event).Real(); }
    void SetUp() override
    {
        TweenWorld::SetUp();
        m_Target = NewInstance();
        m_Watcher = NewInstance();
    }
    CInstance* m_Target = nullptr;
    // Serves mainly as a callback target apart from the tween's own, so a recorded self shows
    // whose callback ran.
    CInstance* m_Watcher = nullptr;
};

TEST_F(TweenEvents, CallbacksRunAsTheirTargetWithTheirStoredArgumentsInOrder)
{
    const double id = Created(m_Target);
    // Callback ids count up from 1 in the order of registration, which is why the two adds answer
    // 1 and 2.
    const double first = Run(Script::TweenOnPlayAdd, {id, Id(m_Watcher), kRecorder}).Real();
    const double second = Run(Script::TweenOnPlayAdd, {id, Id(m_Target), kRecorder, 5, 7}).Real();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    const double list = ListOf(id, TweenEvent::Play);
    // Three elements are the enabled flag and two callbacks; callbacks therefore start at index 1.
    EXPECT_EQ(TweenLib::ListSize(list), 3);
    EXPECT_EQ(TweenLib::ListGet(list, 0).Real(), 1) << "element 0 is the enabled flag";
    // Changed only after both callbacks are registered, so the number can reach the recorded other
    // only from the instance that calls the play script.
    m_pSelf->m_ID = 123456;
    // The play event fires inside this call, before any update, so no Step is needed.
    Run(Script::TweenPlayOnce, {id});
    ASSERT_EQ(s_Recorded.size(), 2u);
    EXPECT_EQ(s_Recorded[0].self, Id(m_Watcher));
    EXPECT_EQ(s_Recorded[0].other, 123456) << "other is the instance that fired the event";
    EXPECT_TRUE(s_Recorded[0].arguments.empty());
    EXPECT_EQ(s_Recorded[1].self, Id(m_Target));
    EXPECT_EQ(s_Recorded[1].arguments, (std::vector<double>{5, 7}));
}

TEST_F(TweenEvents, AnEventsMapThatIsNotThereIsTheDataStructureErrorButNoneIsNot)
{
    const double id = Created(m_Target);
    Run(Script::TweenOnStopAdd, {id, Id(m_Watcher), kRecorder});
    const double events = Cell(id, TweenCell::Events);
    // Made after the tween's own events map so that the two ids differ. No later line of this test
    // creates a map, so the destroyed id is not handed out again before the cases use it.
    const double destroyed = Call(BUILTIN(ds_map_create), m_pSelf, m_pSelf).Real();
    Call(BUILTIN(ds_map_destroy), m_pSelf, m_pSelf, {destroyed});
    struct Case
    {
        double map, event;
        // An empty text means that no error is expected.
        const char* report;
        size_t runs;
    };
    CaughtErrors errors;
    // -1 is what the events cell holds without a map and passes silently, as does a map lacking a
    // list for the event. An id that names no map, whether destroyed or far above those in use, is
    // reported and runs nothing.
    for (const Case c : {Case{-1, TweenEvent::Stop, "", 0}, Case{events, TweenEvent::Play, "", 0},
                         Case{events, TweenEvent::Stop, "", 1},
                         Case{destroyed, TweenEvent::Stop, "Data structure with index does not exist.", 0},
                         Case{events + 5000, TweenEvent::Stop, "Data structure with index does not exist.", 0}})
    {
        // Reports and recorded calls carry over from case to case unless both are cleared, and a
        // stale error would satisfy the next check.
        errors.Reset();
        s_Recorded.clear();
        Run(Script::TVTS_ExecuteEvent, {c.map, c.event});
        EXPECT_TRUE(Fixture::Reported(c.report)) << c.map << " " << c.event;
        EXPECT_EQ(s_Recorded.size(), c.runs) << c.map << " " << c.event;
    }
}

TEST_F(TweenEvents, RemovedClearedAndDisabledCallbacksDoNotRun)
{
    const double id = Created(m_Target);
    const double removed = Run(Script::TweenOnStopAdd, {id, Id(m_Watcher), kRecorder, 1}).Real();
    Run(Script::TweenOnStopAdd, {id, Id(m_Watcher), kRecorder, 2});
    Run(Script::TweenOnStopRemove, {id, removed});
    // Removing the same id twice is deliberate: the second call finds nothing under that id and
    // must leave the other callback alone.
    Run(Script::TweenOnStopRemove, {id, removed});
    EXPECT_EQ(Run(Script::TweenCallbackExists, {removed}).Real(), 0);
    // The tween was never played, yet stopping it still raises the stop event.
    Run(Script::TweenStop, {id});
    ASSERT_EQ(s_Recorded.size(), 1u);
    EXPECT_EQ(s_Recorded[0].arguments, std::vector<double>{2});
    // Removal only marks the record, so the list still held flag, dead and live callback until the
    // stop event ran; dropping the dead one takes it from 3 to 2.
    EXPECT_EQ(TweenLib::ListSize(ListOf(id, TweenEvent::Stop)), 2) << "the dead callback is dropped when it is met";

    s_Recorded.clear();
    // Enabling before any callback exists creates the list with just its flag, here 0. The add
    // that follows joins that list and does not switch the event back on.
    Run(Script::TweenOnPauseEnable, {id, 0});
    EXPECT_EQ(TweenLib::ListSize(ListOf(id, TweenEvent::Pause)), 1) << "the list holds only its flag";
    Run(Script::TweenOnPauseAdd, {id, Id(m_Watcher), kRecorder});
    Run(Script::TweenPlayOnce, {id});
    Run(Script::TweenPause, {id});
    EXPECT_TRUE(s_Recorded.empty());
    Run(Script::TweenOnPauseEnable, {id, 1});
    // The tween is still paused from the disabled round, so it has to be resumed before a second
    // pause can raise the event.
    Run(Script::TweenResume, {id});
    Run(Script::TweenPause, {id});
    EXPECT_EQ(s_Recorded.size(), 1u);

    s_Recorded.clear();
    // The tween is paused at this point, so the resume below would fire this callback if the clear
    // had left it behind.
    const double cleared = Run(Script::TweenOnResumeAdd, {id, Id(m_Watcher), kRecorder}).Real();
    Run(Script::TweenOnResumeClear, {id});
    EXPECT_EQ(Run(Script::TweenCallbackExists, {cleared}).Real(), 0);
    Run(Script::TweenResume, {id});
    EXPECT_TRUE(s_Recorded.empty());
    Run(Script::TweenOnResumeAdd, {id, Id(m_Watcher), kRecorder});
    Run(Script::TweenPause, {id});
    // The pause above ran the pause callback, which was enabled again earlier. Its record is
    // dropped so that the final count covers the resume alone.
    s_Recorded.clear();
    Run(Script::TweenResume, {id});
    EXPECT_EQ(s_Recorded.size(), 1u) << "a new callback after a clear runs";
}

// An event enabled with a flag above 1 runs each of its callbacks once, however large the flag: a flag of 1e9 made
// the run set aside places for a billion times its callbacks (32 GB for two), and one past 32 bits ran none.
TEST_F(TweenEvents, AnEventEnabledAboveOneRunsEachCallbackOnce)
{
    // The values go from just above 1, through a large one that still fits 32 bits and one that
    // does not, to infinity. A new tween per flag keeps callbacks of earlier rounds out of the
    // count.
    for (const double flag : {2.0, 1e9, 1e12, std::numeric_limits<double>::infinity()})
    {
        const double id = Created(m_Target);
        Run(Script::TweenOnStopAdd, {id, Id(m_Watcher), kRecorder, 1});
        Run(Script::TweenOnStopAdd, {id, Id(m_Watcher), kRecorder, 2});
        // Enabled after the adds, so this overwrites the flag at element 0 of a list that already
        // holds two callbacks.
        Run(Script::TweenOnStopEnable, {id, flag});
        Run(Script::TweenPlayOnce, {id});
        s_Recorded.clear();
        Run(Script::TweenStop, {id});
        ASSERT_EQ(s_Recorded.size(), 2u) << flag;
        // Two calls alone could be the first callback run twice; the second one's argument rules
        // that out.
        EXPECT_EQ(s_Recorded[1].arguments, std::vector<double>{2}) << flag;
    }
}

TEST_F(TweenEvents, CallbacksOfVanishedTargetsAreDroppedAndOfDeactivatedOnesKept)
{
    const double id = Created(m_Target);
    CInstance* gone = NewInstance();
    CInstance* asleep = NewInstance();
    Run(Script::TweenOnStopAdd, {id, Id(m_Watcher), kRecorder, 1});
    const double dropped = Run(Script::TweenOnStopAdd, {id, Id(gone), kRecorder, 2}).Real();
    const double sleeping = Run(Script::TweenOnStopAdd, {id, Id(asleep), kRecorder, 3}).Real();
    Run(Script::TweenOnStopAdd, {id, Id(m_Watcher), kRecorder, 4});
    // Destroyed only after registration, so the list holds a record whose target no longer exists
    // when the event runs.
    Call(BUILTIN(instance_destroy), gone, gone);
    Deactivate(asleep);
    // A callback whose target is merely deactivated still counts as existing.
    EXPECT_EQ(Run(Script::TweenCallbackExists, {sleeping}).Real(), 1);
    Run(Script::TweenStop, {id});
    // The vanished and the sleeping target sit between the two live ones, so the recorded 1 and 4
    // also show that skipping a record does not end the walk.
    ASSERT_EQ(s_Recorded.size(), 2u);
    EXPECT_EQ(s_Recorded[0].arguments, std::vector<double>{1});
    EXPECT_EQ(s_Recorded[1].arguments, std::vector<double>{4});
    // Five elements, the flag and four callbacks, lose just the vanished target's. The sleeping
    // target's record stays, though it did not run this time.
    EXPECT_EQ(TweenLib::ListSize(ListOf(id, TweenEvent::Stop)), 4);
    EXPECT_FALSE(TweenLib::IsArray(TweenLib::FindCallback(dropped)));
    // Running the event must not leave the sleeping instance activated.
    EXPECT_FALSE(asleep->IsActive());
}

TEST_F(TweenEvents, TheEventCleanerSweepsAListThatReachedTenElements)
{
    const double id = Created(m_Target);
    std::vector<CInstance*> doomed;
    // Nine callbacks and the flag make exactly ten elements; one callback fewer would leave the
    // list short of the length this test is about.
    for (int32_t i = 0; i < 9; ++i)
    {
        doomed.push_back(NewInstance());
        Run(Script::TweenOnLoopAdd, {id, Id(doomed.back()), kRecorder});
    }
    const double list = ListOf(id, TweenEvent::Loop);
    EXPECT_EQ(TweenLib::ListSize(list), 10);
    for (CInstance* instance : doomed)
        Call(BUILTIN(instance_destroy), instance, instance);
    // The loop event is never raised here, so the records can only have gone through the sweep in
    // the update.
    Step();
    EXPECT_EQ(TweenLib::ListSize(list), 1) << "only the flag is left";
    // No other callbacks are registered in this test, so an empty map shows that the nine left the
    // registry as well as the list.
    EXPECT_EQ(TweenLib::MapSize(Global(VAR(TVTS_MAP_CALLBACK))), 0);
}

TEST_F(TweenEvents, ADelayStartsItsTweenWhenItRunsOut)
{
    const double id = Created(m_Target, 10);
    // After the tween id come the delay of 3 steps, then ease, start 50, destination 60, duration
    // 10 and play mode 3.
    const double delay = Run(Script::TweenPlayOnceDelay, {id, 3, Script::EaseLinear, 50, 60, 10, 3}).Real();
    EXPECT_EQ(delay, 1);
    Run(Script::TweenDelayOnFinishAdd, {delay, Id(m_Watcher), kRecorder, 9});
    Run(Script::TweenOnPlayAdd, {id, Id(m_Watcher), kRecorder, 8});
    Step(2);
    EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), 1);
    // Two updates take the delay from 3 to 1, and the tween has not started.
    EXPECT_EQ(Run(Script::TweenDelayGetTime, {delay}).Real(), 1);
    Step();
    // Started in the third update, played once in the same update's tween phase.
    EXPECT_EQ(X(m_Target), 51);
    EXPECT_EQ(Cell(id, TweenCell::PlayMode), 3);
    ASSERT_EQ(s_Recorded.size(), 2u);
    EXPECT_EQ(s_Recorded[0].arguments, std::vector<double>{8}) << "the play event first";
    EXPECT_EQ(s_Recorded[1].arguments, std::vector<double>{9}) << "then the delay's finish";
    EXPECT_EQ(Run(Script::TweenDelayExists, {delay}).Real(), 0);
    // The last delay to go takes the tween's delay list with it, and the cell returns to -1.
    EXPECT_EQ(Cell(id, TweenCell::Delays), -1);
    EXPECT_EQ(TweenLib::ListSize(GetReal(Tweener(), VAR(delayedTweens))), 0);
}

TEST_F(TweenEvents, DelaysPauseCancelFinishAndWaitWhileGameplayIsPaused)
{
    const double id = Created(m_Target, 10);
    const double a = Run(Script::TweenPlayOnceDelay, {id, 2}).Real();
    // Without a delay id the call covers the tween's delays as a whole; the resume below names one
    // delay instead.
    Run(Script::TweenDelayPause, {id});
    Step(4);
    EXPECT_EQ(Run(Script::TweenDelayGetTime, {a}).Real(), 2) << "a paused delay keeps its time";
    Run(Script::TweenDelayResume, {id, a});
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    // Four updates are more than the 2 steps left, so a delay that still counted would have run
    // out and started the tween.
    Step(4);
    EXPECT_EQ(Run(Script::TweenDelayGetTime, {a}).Real(), 2) << "nor does it count while gameplay is paused";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Run(Script::TweenDelayCancel, {id, a});
    EXPECT_EQ(Run(Script::TweenDelayExists, {a}).Real(), 0);
    Step(4);
    EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), 1) << "a cancelled delay never starts its tween";
    EXPECT_EQ(Cell(id, TweenCell::Delays), -1);

    const double b = Run(Script::TweenPlayOnceDelay, {id, 50, Script::EaseLinear, 20, 40, 10}).Real();
    Run(Script::TweenDelayOnFinishAdd, {b, Id(m_Watcher), kRecorder});
    // Far from its 50 steps, the delay is ended by hand. No update follows before the check, so x
    // holds the start value 20 and not yet a step towards 40.
    Run(Script::TweenDelayFinish, {id});
    EXPECT_EQ(X(m_Target), 20) << "finishing a delay starts its tween at once";
    EXPECT_EQ(s_Recorded.size(), 1u);
    EXPECT_EQ(Run(Script::TweenDelayExists, {b}).Real(), 0);
}

// A paused delay keeps its time on a tween whose time scale is infinite or no number, and a delay on a tween of
// time scale 0 keeps its own under an infinite tweener scale, where that 0 times the infinite or undefined scale
// made the time no number and the delay started the tween at the next update.
TEST_F(TweenEvents, APausedOrStillDelayStandsStillWhateverTheTimeScales)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        // When set, the delay itself is paused and the scales must not matter; otherwise only the
        // tween's scale of 0 holds it still.
        bool paused;
        double tweenScale, systemScale;
    } cases[] = {{true, infinity, 1}, {true, std::nan(""), 1}, {false, 0, infinity}};
    for (const auto& c : cases)
    {
        const double id = Created(m_Target, 10);
        const double delay = Run(Script::TweenPlayOnceDelay, {id, 5}).Real();
        if (c.paused) Run(Script::TweenDelayPause, {id});
        Run(Script::TweenSetTimeScale, {id, c.tweenScale});
        Run(Script::TweenSystemSetTimeScale, {c.systemScale});
        // Fewer updates than the delay of 5, so an ordinary countdown would show as 2 and not yet
        // as a started tween.
        Step(3);
        SCOPED_TRACE(testing::Message() << "paused " << c.paused << ", scales " << c.tweenScale << " and "
                                        << c.systemScale);
        EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), 1);
        // Asserted because reading the time of an unregistered delay raises an error of its own.
        ASSERT_EQ(Run(Script::TweenDelayExists, {delay}).Real(), 1);
        // Comparing with 5 also catches a time that is no number, since that equals nothing.
        EXPECT_EQ(Run(Script::TweenDelayGetTime, {delay}).Real(), 5);
        Run(Script::TweenDestroy, {id});
        // The system scale is shared by all tweens, so it goes back to 1 before the next case sets
        // its own.
        Run(Script::TweenSystemSetTimeScale, {1});
    }
}

TEST_F(TweenEvents, ADelayedFireWaitsStoppedAndInstallsItsPropertyWhenItStarts)
{
    // Moves from 0 to 10 in 2 steps after a delay of 1; the delay comes last here, unlike in the
    // play forms. The answer is an array of tween id and delay id.
    const Value pair = Run(Script::TweenFireDelay, {Id(m_Target), Script::x__, 0, Script::EaseLinear, 0, 10, 2, 1});
    const double id = TweenLib::Real(pair, 0);
    const double delay = TweenLib::Real(pair, 1);
    EXPECT_TRUE(Exists(id));
    EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), 1);
    // Stored with the delay and not yet applied to the tween; the update that starts the tween
    // installs it.
    Run(Script::TweenDelayPropertySetter, {delay, Script::y__});
    Step();
    EXPECT_EQ(Cell(id, TweenCell::Property), Script::y__);
    // The update that ends the delay also plays the first step, 10 / 2 = 5, and it already goes to
    // y.
    EXPECT_EQ(Y(m_Target), 5) << "the new property takes the values";
    Step();
    EXPECT_EQ(Y(m_Target), 10);
    EXPECT_FALSE(Exists(id)) << "destroyed when done once its delay has gone";
}

// A flush of the tweens whose target has gone frees a waiting tween's delay list: the tween leaves the delayed
// starts with it, and the callback list that takes the freed id next is not walked as its delays (whose
// callback records have no delay state, which ended the game).
TEST_F(TweenEvents, AFlushedDelayedTweenLeavesTheDelayedStarts)
{
    CaughtErrors errors;
    CInstance* gone = NewInstance();
    const double flushed = Created(gone, 10);
    Run(Script::TweenPlayOnceDelay, {flushed, 50});
    // Read before the flush, since the tween's cells are gone afterwards.
    const double freed = Cell(flushed, TweenCell::Delays);
    Call(BUILTIN(instance_destroy), gone, gone);
    Run(Script::TweenSystemFlushDestroyed);
    const double id = Created(m_Target, 10);
    Run(Script::TweenOnFinishAdd, {id, Id(m_Watcher), kRecorder});
    // The precondition of the whole test: unless the callback list reuses the id, a leftover
    // delayed start could not mistake it for delays.
    ASSERT_EQ(ListOf(id, TweenEvent::Finish), freed) << "the next list takes the freed id";
    // This update walks the delayed starts and would meet the flushed tween if it were still
    // listed.
    Step();
    EXPECT_TRUE(Fixture::Reported(""));
    EXPECT_EQ(TweenLib::ListSize(GetReal(Tweener(), VAR(delayedTweens))), 0);
    // The flag and one callback make 2.
    EXPECT_EQ(TweenLib::ListSize(ListOf(id, TweenEvent::Finish)), 2) << "the callback list is untouched";
}

TEST_F(TweenEvents, RemovingFindsTheCallbackByItsIdOnceTheTweenHasAListForTheEvent)
{
    const double t = Created(m_Target);
    const double u = Created(m_Watcher);
    const double finish = Run(Script::TweenOnFinishAdd, {t, Id(m_Watcher), kRecorder, 1}).Real();
    const double elsewhere = Run(Script::TweenOnFinishAdd, {u, Id(m_Watcher), kRecorder, 2}).Real();
    // The tween has an events map from its finish callback but no list for stop, so the removal
    // returns without looking up the id.
    Run(Script::TweenOnStopRemove, {t, finish});
    EXPECT_EQ(Run(Script::TweenCallbackExists, {finish}).Real(), 1) << "no stop list on the tween: the gate is shut";
    // Added only to give the tween a stop list, after which removal through the stop event acts on
    // ids of other events and tweens.
    Run(Script::TweenOnStopAdd, {t, Id(m_Watcher), kRecorder, 3});
    // The null callback is a valid thing to remove and leaves the finish callback in place for the
    // lines below.
    Run(Script::TweenOnFinishRemove, {t, Run(Script::TweenCallbackNull)});
    Run(Script::TweenOnStopRemove, {t, finish});
    Run(Script::TweenOnStopRemove, {t, elsewhere});
    EXPECT_EQ(Run(Script::TweenCallbackExists, {finish}).Real(), 0) << "found by its id, whatever its event";
    EXPECT_EQ(Run(Script::TweenCallbackExists, {elsewhere}).Real(), 0) << "whatever its tween";
    // The removed record keeps its place in the finish list, at index 1 behind the flag, with
    // target -4 and id 0 marking it dead.
    const Value dead = TweenLib::ListGet(ListOf(t, TweenEvent::Finish), 1);
    EXPECT_EQ(TweenLib::Real(dead, CallbackCell::Target), -4);
    EXPECT_EQ(TweenLib::Real(dead, CallbackCell::Id), 0);
    Run(Script::TweenFinish, {t, 1});
    Run(Script::TweenFinish, {u, 1});
    // The live stop callback did not run either, so finishing a tween raises no stop event.
    EXPECT_TRUE(s_Recorded.empty());
    EXPECT_EQ(TweenLib::ListSize(ListOf(t, TweenEvent::Finish)), 1) << "the dead record is dropped when its event runs";
}

TEST_F(TweenEvents, UpToThirteenStoredArgumentsArePassedOnAndALongerCallbackNeverRuns)
{
    const double t = Created(m_Target);
    double expectedId = 0;
    // No arguments, one, the largest number passed on, and one more than that.
    for (int32_t stored : {0, 1, 13, 14})
    {
        SCOPED_TRACE(stored);
        // The tween id travels in the packed array only to name the tween. With 13 arguments the
        // array has 16 cells.
        std::vector<Value> packed = {t, Id(m_Watcher), kRecorder};
        std::vector<double> values;
        for (int32_t k = 0; k < stored; ++k)
        {
            packed.push_back(10 + k);
            values.push_back(10 + k);
        }
        const Value array = TweenLib::NewArrayOfLength(int32_t(packed.size()));
        for (size_t k = 0; k < packed.size(); ++k)
            TweenLib::SetCell(array, int32_t(k), packed[k]);
        const double id = Run(Script::TVTS_TweenOnEventAdd, {array, TweenEvent::Reverse}).Real();
        EXPECT_EQ(id, ++expectedId);
        const Value record = TweenLib::FindCallback(id);
        // The record has three fixed cells, which include target, script and id, and then the
        // stored arguments; 14 of them are kept in full even though the callback will not run.
        ASSERT_EQ(TweenLib::Length(record), 3 + stored);
        EXPECT_EQ(TweenLib::Real(record, CallbackCell::Target), Id(m_Watcher));
        EXPECT_EQ(TweenLib::Real(record, CallbackCell::Script), kRecorder);
        s_Recorded.clear();
        // Raised directly from the events map, so the tween need not play in reverse.
        Run(Script::TVTS_ExecuteEvent, {Cell(t, TweenCell::Events), TweenEvent::Reverse});
        if (stored <= 13)
        {
            ASSERT_EQ(s_Recorded.size(), 1u);
            EXPECT_EQ(s_Recorded[0].arguments, values);
        }
        else
            EXPECT_TRUE(s_Recorded.empty());
        EXPECT_EQ(Run(Script::TweenCallbackExists, {id}).Real(), 1);
        // Without the clear, the callbacks of earlier rounds would run again and spoil the count
        // of one.
        Run(Script::TweenOnReverseClear, {t});
    }
    // Delay callbacks draw from the same counter.
    const double delay = Run(Script::TweenPlayOnceDelay, {t, 5}).Real();
    EXPECT_EQ(Run(Script::TweenDelayOnPauseAdd, {delay, Id(m_Watcher), kRecorder}).Real(), expectedId + 1);
    EXPECT_EQ(Run(Script::TweenOnPlayAdd, {t, Id(m_Watcher), kRecorder}).Real(), expectedId + 2);
    EXPECT_EQ(Run(Script::TweenOnPlayAdd, {0, Id(m_Watcher), kRecorder}).Real(), 0) << "the null tween registers nothing";
    EXPECT_EQ(Global(VAR(TVTS_INDEX_CALLBACK)), expectedId + 2);
}

TEST_F(TweenEvents, BulkEnablingSelectsByGroupTargetAndActiveInstances)
{
    CInstance* asleep = NewInstance();
    const double awake = Created(m_Target);
    const double sleeping = Created(asleep);
    // Bound to an object rather than to one instance, which lets the target forms select it by
    // object.
    const double object = Run(Script::TweenCreate, {Object::obj_graphics_scale, Script::x__, 0}).Real();
    Run(Script::TweenSetGroup, {sleeping, 7});
    Deactivate(asleep);
    // The flag of an event list that an enable made: -1 while the tween has no events map.
    const auto flag = [&](double id)
    {
        // The flags used below are 0 or more, so -1 cannot be mistaken for one.
        if (Cell(id, TweenCell::Events) == -1) return -1.0;
        return TweenLib::ListGet(ListOf(id, TweenEvent::Finish), 0).Real();
    };
    // The rows run in order and build on each other. The value before the flag says whether tweens
    // of deactivated targets are included: group 7 holds only the sleeping tween, so with 0
    // nothing changes from 0.25, and with 1 only its flag becomes 1.
    const struct
    {
        int32_t script;
        std::vector<Value> arguments;
        double awake, sleeping, object;
    } steps[] = {
        {Script::TweenOnFinishEnableAll, {0, 0}, 0, -1, 0},
        {Script::TweenOnFinishEnableAll, {1, 0.25}, 0.25, 0.25, 0.25},
        {Script::TweenOnFinishEnableGroup, {7, 0, 1}, 0.25, 0.25, 0.25},
        {Script::TweenOnFinishEnableGroup, {7, 1, 1}, 0.25, 1, 0.25},
        {Script::TweenOnFinishEnableTarget, {Object::obj_graphics_scale, 0}, 0.25, 1, 0},
        {Script::TweenOnFinishEnableTarget, {Id(m_Target), 1}, 1, 1, 0},
    };
    for (const auto& s : steps)
    {
        CInstance* self = m_pSelf;
        CInstance* other = m_pSelf;
        // The arguments are written out as a list of matching length, so the script receives
        // exactly as many as the row gives.
        switch (s.arguments.size())
        {
        case 2:
            CallScript(s.script, self, other, {s.arguments[0], s.arguments[1]});
            break;
        default:
            CallScript(s.script, self, other, {s.arguments[0], s.arguments[1], s.arguments[2]});
            break;
        }
        EXPECT_EQ(flag(awake), s.awake) << s.script;
        EXPECT_EQ(flag(sleeping), s.sleeping) << s.script;
        EXPECT_EQ(flag(object), s.object) << s.script;
    }
    // Reaching tweens of sleeping targets must not wake those targets.
    EXPECT_FALSE(asleep->IsActive());
}

TEST_F(TweenEvents, ADelayThatIsNotRegisteredIsAnErrorAndTouchesNothing)
{
    const double t = Created(m_Target);
    const double delay = Run(Script::TweenPlayOnceDelay, {t, 5}).Real();
    // Gives the delay a real callback, so the registry is not empty and the closing resume can
    // show that it survived.
    Run(Script::TweenDelayOnResumeAdd, {delay, Id(m_Watcher), kRecorder});
    const double missing = delay + 40;
    // The counter is the last id given out, so it is also the id of the resume callback. The
    // remove call below passes it, and a removal that wrongly went through would shrink the
    // registry.
    const double counter = Global(VAR(TVTS_INDEX_CALLBACK));
    const double registered = TweenLib::MapSize(Global(VAR(TVTS_MAP_CALLBACK)));
    CaughtErrors errors;
    const struct
    {
        int32_t script;
        std::vector<Value> arguments;
    } calls[] = {
        {Script::TweenDelayOnResumeAdd, {missing, Id(m_Watcher), kRecorder}},
        {Script::TweenDelayOnResumeRemove, {missing, counter}},
        {Script::TweenDelayOnResumeEnable, {missing, 0}},
        {Script::TweenDelayOnResumeClear, {missing}},
        {Script::TweenDelayCancel, {t, missing}},
        {Script::TweenDelayResume, {t, missing}},
        {Script::TweenDelayPause, {t, missing}},
        {Script::TweenDelayFinish, {t, missing}},
        {Script::TweenDelayGetTime, {missing}},
        {Script::TweenDelaySetTime, {missing, 0}},
    };
    for (const auto& c : calls)
    {
        errors.Reset();
        s_Recorded.clear();
        CInstance* self = m_pSelf;
        CInstance* other = m_pSelf;
        const Value answer = c.arguments.size() == 1 ? CallScript(c.script, self, other, {c.arguments[0]})
                             : c.arguments.size() == 2
                                 ? CallScript(c.script, self, other, {c.arguments[0], c.arguments[1]})
                                 : CallScript(c.script, self, other, {c.arguments[0], c.arguments[1], c.arguments[2]});
        EXPECT_TRUE(Fixture::Reported("trying to index variable that is not an array")) << c.script;
        // After the error is caught the script still answers 0, and the checks below show that it
        // stopped before using up an id or changing the registry.
        EXPECT_EQ(answer.Real(), 0) << c.script;
        EXPECT_TRUE(s_Recorded.empty()) << c.script;
        EXPECT_EQ(Global(VAR(TVTS_INDEX_CALLBACK)), counter) << c.script;
        EXPECT_EQ(TweenLib::MapSize(Global(VAR(TVTS_MAP_CALLBACK))), registered) << c.script;
    }
    // These calls accept a delay that is not registered: the existence check answers 0, and the
    // other two do nothing.
    errors.Reset();
    EXPECT_EQ(Run(Script::TweenDelayExists, {missing}).Real(), 0);
    EXPECT_EQ(Run(Script::TweenDelayExists, {Run(Script::TweenDelayNull)}).Real(), 0);
    Run(Script::TweenDelayFinish, {t, Run(Script::TweenDelayNull)});
    Run(Script::TweenDelayPropertySetter, {missing, Script::y__});
    EXPECT_TRUE(Fixture::Reported("")) << "these take any id";
    EXPECT_EQ(Run(Script::TweenDelayGetTime, {delay}).Real(), 5) << "the registered delay is untouched";
    // Only a paused delay can be resumed with effect, so it is paused first; the one recorded call
    // is its resume callback.
    Run(Script::TweenDelayPause, {t});
    Run(Script::TweenDelayResume, {t});
    EXPECT_EQ(s_Recorded.size(), 1u);
}

TEST_F(TweenEvents, EachDelayFormTakesItsValuesAndPlayModeByArgumentCount)
{
    // The tween's own values: ease linear, from 0 to 100 over 4 steps.
    const double ease = Script::EaseInQuad;
    // Without extras the tween's own values are taken, and one extra is the play mode. Two extras
    // fit neither form, so {2, 5} gives own values and mode 0. Four are ease, start, destination
    // and duration, and a fifth adds the mode. With six the values still count but the mode falls
    // back to 0, not the 3 given.
    const struct
    {
        int32_t script;
        std::vector<Value> extra; // after the tween id and the delay
        double ease, start, destination, duration, mode;
    } forms[] = {
        {Script::TweenPlayOnceDelay, {}, Script::EaseLinear, 0, 100, 4, 0},
        {Script::TweenPlayOnceDelay, {2}, Script::EaseLinear, 0, 100, 4, 2},
        {Script::TweenPlayOnceDelay, {2, 5}, Script::EaseLinear, 0, 100, 4, 0},
        {Script::TweenPlayOnceDelay, {ease, 5, 6, 7}, ease, 5, 6, 7, 0},
        {Script::TweenPlayOnceDelay, {ease, 5, 6, 7, 3}, ease, 5, 6, 7, 3},
        {Script::TweenPlayOnceDelay, {ease, 5, 6, 7, 3, 9}, ease, 5, 6, 7, 0},
        {Script::TweenPlayBounceDelay, {}, Script::EaseLinear, 0, 100, 4, 1},
        {Script::TweenPlayPatrolDelay, {ease, 5, 6, 7}, ease, 5, 6, 7, 2},
        {Script::TweenPlayLoopDelay, {}, Script::EaseLinear, 0, 100, 4, 3},
        {Script::TweenPlayRepeatDelay, {ease, 5, 6, 7}, ease, 5, 6, 7, 4},
    };
    const double t = Created(m_Target);
    for (const auto& f : forms)
    {
        std::vector<Value> a = {t, 9};
        a.insert(a.end(), f.extra.begin(), f.extra.end());
        CInstance* self = m_pSelf;
        CInstance* other = m_pSelf;
        Value id;
        // The sizes are the extras plus two, so 5 does not occur and the default stands for 8
        // alone. A row with another number of extras needs a case of its own, as the default reads
        // eight elements.
        switch (a.size())
        {
        case 2: id = CallScript(f.script, self, other, {a[0], a[1]}); break;
        case 3: id = CallScript(f.script, self, other, {a[0], a[1], a[2]}); break;
        case 4: id = CallScript(f.script, self, other, {a[0], a[1], a[2], a[3]}); break;
        case 6: id = CallScript(f.script, self, other, {a[0], a[1], a[2], a[3], a[4], a[5]}); break;
        case 7: id = CallScript(f.script, self, other, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]}); break;
        default: id = CallScript(f.script, self, other, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]}); break;
        }
        const Value d = TweenLib::FindDelay(id.Real());
        ASSERT_TRUE(TweenLib::IsArray(d)) << f.script << " with " << a.size();
        // Listed in the order of the delay's cells from Time to State, which the loop below relies
        // on for its index. The closing 1 is the state of a delay that is counting.
        const double expected[] = {9, f.ease, f.start, f.destination, f.duration, f.mode, 1};
        for (int32_t cell = DelayCell::Time; cell <= DelayCell::State; ++cell)
            EXPECT_EQ(TweenLib::Real(d, cell), expected[cell - DelayCell::Time])
                << f.script << " with " << a.size() << ", cell " << cell;
    }
    // An id of 0.5 is treated as the null tween and answers 0 instead of a delay id.
    EXPECT_EQ(Run(Script::TweenPlayOnceDelay, {0.5, 9}).Real(), 0) << "the null tween delays nothing";
    EXPECT_EQ(Cell(t, TweenCell::State), -10) << "the tween waits stopped";

    // The fire forms make a self-destroying tween and delay it in their mode.
    const std::pair<int32_t, double> fires[] = {{Script::TweenFireDelay, 0},       {Script::TweenFireBounceDelay, 1},
                                                {Script::TweenFirePatrolDelay, 2}, {Script::TweenFireLoopDelay, 3},
                                                {Script::TweenFireRepeatDelay, 4}};
    for (const auto& [script, mode] : fires)
    {
        // Start 5, destination 6, duration 7 and then the delay of 8; the play mode comes from the
        // script and is not passed.
        const Value pair = Run(script, {Id(m_Target), Script::x__, 0, ease, 5, 6, 7, 8});
        ASSERT_EQ(TweenLib::Length(pair), 2) << script;
        const double id = TweenLib::Real(pair, 0);
        const Value d = TweenLib::FindDelay(TweenLib::Real(pair, 1));
        EXPECT_EQ(Cell(id, TweenCell::DestroyWhenDone), 1) << script;
        EXPECT_EQ(Cell(id, TweenCell::State), -10) << script;
        EXPECT_EQ(TweenLib::Real(d, DelayCell::Time), 8) << script;
        EXPECT_EQ(TweenLib::Real(d, DelayCell::PlayMode), mode) << script;
        EXPECT_EQ(TweenLib::Real(d, DelayCell::Destination), 6) << script;
    }
}

TEST_F(TweenEvents, DelaysAreControlledInBulkByGroupTargetAndActiveInstances)
{
    CInstance* asleep = NewInstance();
    const double awake = Created(m_Target);
    const double sleeping = Created(asleep);
    const double object = Run(Script::TweenCreate, {Object::obj_graphics_scale, Script::x__, 0}).Real();
    Run(Script::TweenSetGroup, {sleeping, 7});
    const double a = Run(Script::TweenPlayOnceDelay, {awake, 50}).Real();
    const double b = Run(Script::TweenPlayOnceDelay, {sleeping, 50}).Real();
    const double c = Run(Script::TweenPlayOnceDelay, {object, 50}).Real();
    Run(Script::TweenDelayOnPauseAdd, {c, Id(m_Watcher), kRecorder});
    Deactivate(asleep);
    // 1 is a counting delay and 0 a paused one.
    const auto state = [&](double delay) { return TweenLib::Real(TweenLib::FindDelay(delay), DelayCell::State); };
    // The rows build on each other as well. Pausing all without deactivated targets gives 0, 1, 0;
    // resuming by object brings back the third; group 7 reaches the sleeping tween only when its
    // second argument is 1; resuming all with 1 restores the three.
    const struct
    {
        int32_t script;
        std::vector<Value> arguments;
        double a, b, c;
    } steps[] = {
        {Script::TweenDelayPauseAll, {0}, 0, 1, 0},
        {Script::TweenDelayResumeTarget, {Object::obj_graphics_scale}, 0, 1, 1},
        {Script::TweenDelayPauseGroup, {7, 0}, 0, 1, 1},
        {Script::TweenDelayPauseGroup, {7, 1}, 0, 0, 1},
        {Script::TweenDelayResumeAll, {1}, 1, 1, 1},
        {Script::TweenDelayPauseTarget, {Id(m_Target)}, 0, 1, 1},
    };
    for (const auto& s : steps)
    {
        CInstance* self = m_pSelf;
        CInstance* other = m_pSelf;
        if (s.arguments.size() == 1)
            CallScript(s.script, self, other, {s.arguments[0]});
        else
            CallScript(s.script, self, other, {s.arguments[0], s.arguments[1]});
        // All three are checked after a call, so a selection that reaches too far shows as well as
        // one that misses.
        EXPECT_EQ(state(a), s.a) << s.script;
        EXPECT_EQ(state(b), s.b) << s.script;
        EXPECT_EQ(state(c), s.c) << s.script;
    }
    EXPECT_EQ(s_Recorded.size(), 1u) << "one pause event although the object has two active instances";

    // Finishing restarts the tween at once with the delay's values but not its property; the step would
    // have installed it.
    Run(Script::TweenDelayPropertySetter, {a, Script::y__});
    // The delay is still paused from the last row, and finishing it starts the tween all the same.
    Run(Script::TweenDelayFinish, {awake});
    EXPECT_EQ(Cell(awake, TweenCell::Property), Script::x__);
    EXPECT_EQ(Run(Script::TweenIsPlaying, {awake}).Real(), 1);
    EXPECT_EQ(Run(Script::TweenDelayExists, {a}).Real(), 0);
    Run(Script::TweenDelayCancelTarget, {Object::obj_graphics_scale});
    EXPECT_EQ(Run(Script::TweenDelayExists, {c}).Real(), 0);
    // The cancel names only the object, so the sleeping tween's delay has to survive it.
    EXPECT_EQ(Run(Script::TweenDelayExists, {b}).Real(), 1) << "deactivated, still there";
    Step();
    EXPECT_EQ(TweenLib::ListSize(GetReal(Tweener(), VAR(delayedTweens))), 1) << "only the sleeping tween waits on";
}
