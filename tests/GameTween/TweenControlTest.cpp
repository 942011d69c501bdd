// Controlling tweens as the game does: stop, pause, resume and reverse, finish and destroy, singly and in
// bulk; the accessors; manual stepping; and the tweener's clean-up of destroyed tweens and vanished targets.
#include "tests/GameTween/TweenWorld.h"
#include "tests/fixtures/ErrorReport.h"

#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Support/DS_IdTable.h"

#include <limits>
#include <string>

using namespace Game;

// Drives tweens through the script table and checks their record cells, the target's x, the
// recorded callbacks and the tweener's counts. A test makes a tween with one of the two creating
// helpers, attaches the recorder to it, runs the control scripts and then reads back which events
// fired. Most numbers rest on a linear run from 0 to 100 over 10 steps, so one step moves x by 10.
// In the state cell a playing tween holds its target's id, a stopped one -10, a paused one -11 and
// a destroyed one -4. Room changes are played by calling the tweener's room end and room start
// scripts with the tweener as self.
class TweenControl : public TweenWorld
{
protected:
    // The tween comes back stopped and outlives a stop, so a test must play it before stepping it
    // with the tweener and destroy it itself if it must not linger.
    double Created(CInstance* target, double from = 0, double to = 100, double duration = 10)
    {
        return Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, from, to, duration}).Real();
    }
    // Takes the same arguments as Created, but the tween plays at once and is destroyed when it
    // stops or finishes.
    double Fired(CInstance* target, double from = 0, double to = 100, double duration = 10)
    {
        return Run(Script::TweenFire, {Id(target), Script::x__, 0, Script::EaseLinear, from, to, duration}).Real();
    }
    // Records every event of the tween as its event word's Add script.
    void Watch(double id)
    {
        // The adder's own script index is passed as the callback's argument, so the first recorded
        // argument later tells which of the six events fired.
        for (int32_t adder : {Script::TweenOnPlayAdd, Script::TweenOnFinishAdd, Script::TweenOnStopAdd,
                              Script::TweenOnPauseAdd, Script::TweenOnResumeAdd, Script::TweenOnReverseAdd})
            Run(adder, {id, Id(m_Watcher), kRecorder, adder});
        // Anything recorded during the set-up is dropped, so a test that plays or pauses first and
        // watches afterwards sees only what follows.
        s_Recorded.clear();
    }
    // Reading also empties the record, so each call returns the events since the last one, in
    // firing order. Calling it twice in one check would lose them.
    std::vector<double> Events()
    {
        std::vector<double> kinds;
        for (const Recorded& r : s_Recorded)
            kinds.push_back(r.arguments.at(0));
        s_Recorded.clear();
        return kinds;
    }
    // The tests pass kind 1, the data structure type GameMaker uses for maps, when they ask
    // whether a map handle is still live.
    bool DsExists(double id, double kind) { return DS_Exists(ToIndex(id), ToIndex(kind)); }
    // The base set-up has to run first, because the watcher is created in the world it prepares.
    void SetUp() override
    {
        TweenWorld::SetUp();
        m_Watcher = NewInstance();
    }
    // Receives the callbacks in place of the target, so destroying a target does not take the
    // receiver along. It also counts as an active instance in bulk calls that go through
    // instances.
    CInstance* m_Watcher = nullptr;
};

// Follows one tween through all its states and compares the events once at the end, so their order
// is checked as well as their number.
TEST_F(TweenControl, PauseResumeStopAndReverseChangeOnlyTheStateOrDirectionAndFireTheirEvents)
{
    CInstance* target = NewInstance();
    const double id = Created(target);
    Watch(id);
    Run(Script::TweenPause, {id});
    Run(Script::TweenResume, {id});
    EXPECT_TRUE(Events().empty()) << "pausing a stopped tween and resuming a non-paused one do nothing";

    Run(Script::TweenPlayOnce, {id});
    // Three steps bring x to 30; the five steps taken while paused must add nothing, and the first
    // step after the resume gives 40.
    Step(3);
    Run(Script::TweenPause, {id});
    EXPECT_EQ(Run(Script::TweenIsPaused, {id}).Real(), 1);
    Step(5);
    EXPECT_EQ(X(target), 30) << "a paused tween stands still";
    Run(Script::TweenResume, {id});
    Step();
    EXPECT_EQ(X(target), 40) << "and goes on from the same time";
    Run(Script::TweenReverse, {id});
    Step();
    EXPECT_EQ(X(target), 30) << "a reversed playing tween turns back at once";
    EXPECT_EQ(Cell(id, TweenCell::Direction), -1);
    // The time scale is read without its sign: the rate cell is -1 here, yet the script returns 1.
    EXPECT_EQ(Run(Script::TweenGetTimeScale, {id}).Real(), 1);
    Run(Script::TweenReverse, {id});
    EXPECT_EQ(Cell(id, TweenCell::Rate), 1);
    Run(Script::TweenStop, {id});
    // The second stop changes no state but still fires the stop event, which is why the expected
    // list ends with two of them.
    Run(Script::TweenStop, {id});
    EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), 1);
    EXPECT_TRUE(Exists(id)) << "a created tween is kept when it stops";
    const std::vector<double> expected = {
        Script::TweenOnPlayAdd,    Script::TweenOnPauseAdd, Script::TweenOnResumeAdd, Script::TweenOnReverseAdd,
        Script::TweenOnReverseAdd, Script::TweenOnStopAdd,  Script::TweenOnStopAdd};
    EXPECT_EQ(Events(), expected);
}

TEST_F(TweenControl, StoppingAFiredTweenDestroysItUnlessItWaitsOnADelay)
{
    // A tween's delay is a reason to keep it: a stop destroys a fired tween at once, but not one
    // whose delay is still pending.
    CInstance* target = NewInstance();
    const double fired = Fired(target);
    Run(Script::TweenStop, {fired});
    EXPECT_FALSE(Exists(fired));
    const Value pair = Run(Script::TweenFireDelay, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 1, 5, 10});
    // The delayed form returns an array, whose first element is the tween's id.
    const double delayed = TweenLib::Real(pair, 0);
    Run(Script::TweenStop, {delayed});
    EXPECT_TRUE(Exists(delayed)) << "its delay list keeps it";
}

TEST_F(TweenControl, FinishJumpsOnceAndBounceTweensToTheirEndAndLeavesTheOthers)
{
    const struct
    {
        // After three steps x is 30. Mode 0 jumps to its destination and full time, mode 1 ends
        // back at its start with time 0, and modes 2 to 4 have no end to jump to, so they keep 30
        // and go on playing.
        double mode;
        double x, time;
        bool finished;
    } cases[] = {{0, 100, 10, true}, {1, 0, 0, true}, {2, 30, 3, false}, {3, 30, 3, false}, {4, 30, 3, false}};
    for (const auto& c : cases)
    {
        CInstance* target = NewInstance();
        const double id = Created(target);
        Run(Script::TweenPlayOnce, {id, c.mode});
        Step(3);
        // Watching starts after the play, so a finish that works leaves exactly one event and one
        // that does nothing leaves none.
        Watch(id);
        Run(Script::TweenFinish, {id, 1});
        EXPECT_EQ(X(target), c.x) << "mode " << c.mode;
        EXPECT_EQ(Cell(id, TweenCell::Time), c.time) << "mode " << c.mode;
        EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), c.finished ? 1 : 0) << "mode " << c.mode;
        EXPECT_EQ(Events().size(), c.finished ? 1u : 0u) << "mode " << c.mode;
        Run(Script::TweenDestroy, {id});
    }
    CInstance* target = NewInstance();
    const double quiet = Created(target);
    Run(Script::TweenPlayOnce, {quiet});
    Watch(quiet);
    Run(Script::TweenFinish, {quiet, 0});
    EXPECT_TRUE(Events().empty()) << "finish without its event";
    // A fired tween is gone after its finish, but the final value must have been written to the
    // target first.
    const double fired = Fired(target);
    Run(Script::TweenFinish, {fired, 0});
    EXPECT_FALSE(Exists(fired));
    EXPECT_EQ(X(target), 100);
}

TEST_F(TweenControl, ADestroyedTweenIsDeregisteredAtOnceAndFreedByTheAutoClean)
{
    CInstance* target = NewInstance();
    const double id = Created(target);
    const double callback = Run(Script::TweenOnFinishAdd, {id, Id(m_Watcher), kRecorder}).Real();
    // The record is fetched while the id is still registered; the array stays readable through
    // this value after the destroy, so its cells can be inspected.
    const Value record = Record(id);
    // The handle of the events map is needed after the destroy, to see when the map is freed.
    const double events = TweenLib::Real(record, TweenCell::Events);
    const double before = Run(Script::TweenSystemCount).Real();
    Run(Script::TweenDestroy, {id});
    // A second destroy must do nothing: the checks below expect the same cells and counts as after
    // a single one.
    Run(Script::TweenDestroy, {id});
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(TweenLib::Real(record, TweenCell::Id), 0);
    EXPECT_EQ(TweenLib::Real(record, TweenCell::State), -4);
    EXPECT_EQ(TweenLib::Real(record, TweenCell::Target), -4);
    EXPECT_EQ(Run(Script::TweenCallbackExists, {callback}).Real(), 0);
    EXPECT_TRUE(DsExists(events, 1)) << "its events map waits for the auto-clean";
    // Destroying and freeing are two stages. The record stays in the tweener's list, so the total
    // is unchanged, while the count of stopped tweens already falls by one.
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), before);
    EXPECT_EQ(Run(Script::TweenSystemCountStopped).Real(), before - 1) << "a destroyed record counts in no state";
    // Three steps are enough for the auto-clean to reach the record, drop it from the list and
    // free its events map.
    Step(3);
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), before - 1);
    EXPECT_FALSE(DsExists(events, 1));
}

TEST_F(TweenControl, TheAutoCleanDestroysTweensOfVanishedTargetsAndKeepsDeactivatedOnes)
{
    CInstance* gone = NewInstance();
    CInstance* asleep = NewInstance();
    const double lost = Created(gone);
    const double kept = Created(asleep);
    const double callback = Run(Script::TweenOnStopAdd, {lost, Id(m_Watcher), kRecorder}).Real();
    // The target is destroyed through the engine and not through the library, so the tweener has
    // to notice the loss by itself.
    Call(BUILTIN(instance_destroy), gone, gone);
    Deactivate(asleep);
    // Existence is judged by the target at the time of asking, so this is false before any step
    // has cleaned the tween up.
    EXPECT_FALSE(Exists(lost));
    EXPECT_TRUE(Exists(kept)) << "a deactivated target still counts";
    Step(3);
    // A deregistered id gives neither a number nor a record array.
    EXPECT_FALSE(Record(lost).IsNumber() || TweenLib::IsArray(Record(lost))) << "the id is deregistered";
    EXPECT_EQ(Run(Script::TweenCallbackExists, {callback}).Real(), 0);
    EXPECT_TRUE(Exists(kept));
    EXPECT_FALSE(asleep->IsActive()) << "the probe leaves the target deactivated";
}

TEST_F(TweenControl, DestroyWhenDoneTwoTakesTheTargetWithTheTween)
{
    CInstance* target = NewInstance();
    // The id is taken now, because the instance must not be used once the tween has taken it
    // along.
    const double target_id = Id(target);
    const double id = Created(target);
    // The third argument asks for the target to go as well and counts only when the second is on:
    // (1, 1) gives 2, (1, 0) gives 1 and (0, 1) gives 0.
    Run(Script::TweenDestroyWhenDone, {id, 1, 1});
    EXPECT_EQ(Cell(id, TweenCell::DestroyWhenDone), 2);
    Run(Script::TweenDestroyWhenDone, {id, 1, 0});
    EXPECT_EQ(Cell(id, TweenCell::DestroyWhenDone), 1);
    Run(Script::TweenDestroyWhenDone, {id, 0, 1});
    EXPECT_EQ(Cell(id, TweenCell::DestroyWhenDone), 0);
    // The value 2 can also be given directly, without the third argument.
    Run(Script::TweenDestroyWhenDone, {id, 2});
    Run(Script::TweenDestroy, {id});
    EXPECT_FALSE(Call(BUILTIN(instance_exists), m_pSelf, m_pSelf, {target_id}).Truth());

    CInstance* sleeper = NewInstance();
    const double sleeperId = Id(sleeper);
    const double second = Created(sleeper);
    Run(Script::TweenDestroyWhenDone, {second, 2});
    Deactivate(sleeper);
    Run(Script::TweenDestroy, {second});
    // instance_exists does not see deactivated instances, so the sleeper is activated first.
    // Without this the check would pass even if the target had survived.
    Call(BUILTIN(instance_activate_object), m_pSelf, m_pSelf, {sleeperId});
    EXPECT_FALSE(Call(BUILTIN(instance_exists), m_pSelf, m_pSelf, {sleeperId}).Truth())
        << "a deactivated target is destroyed too";
}

// The three tweens differ in how they can be reached: a has an active target, b a deactivated one,
// and c an object index instead of an instance.
TEST_F(TweenControl, BulkFormsSelectByGroupTargetAndActiveInstances)
{
    CInstance* awake = NewInstance();
    CInstance* asleep = NewInstance();
    const double a = Created(awake);
    const double b = Created(asleep);
    const double c = Run(Script::TweenCreate, {Object::obj_graphics_scale, Script::x__, 0}).Real();
    for (double id : {a, b, c})
        Run(Script::TweenPlayOnce, {id});
    Run(Script::TweenSetGroup, {b, 7});
    Deactivate(asleep);
    // The flag 0 goes through active instances only, so b is passed over. The group call below
    // passes 1 and reaches it although its target sleeps.
    Run(Script::TweenPauseAll, {0});
    EXPECT_EQ(Run(Script::TweenIsPaused, {a}).Real(), 1);
    EXPECT_EQ(Run(Script::TweenIsPlaying, {b}).Real(), 1) << "a deactivated target is left alone";
    Run(Script::TweenPauseGroup, {7, 1});
    EXPECT_EQ(Run(Script::TweenIsPaused, {b}).Real(), 1);
    // The target is compared as given: naming the object resumes the tween made on the object and
    // leaves the tween of one of its instances paused.
    Run(Script::TweenResumeTarget, {Object::obj_graphics_scale});
    EXPECT_EQ(Run(Script::TweenIsPlaying, {c}).Real(), 1);
    EXPECT_EQ(Run(Script::TweenIsPaused, {a}).Real(), 1) << "an instance target is not its object";
    // Reversed once per active instance of the object: the watcher and the awake instance.
    Run(Script::TweenReverseAll, {0});
    EXPECT_EQ(Cell(c, TweenCell::Direction), 1);
    EXPECT_EQ(Cell(a, TweenCell::Direction), -1);
    // With the flag at 1 the deactivated target's tween is stopped too, which the count of three
    // stopped tweens depends on.
    Run(Script::TweenStopAll, {1});
    EXPECT_EQ(Run(Script::TweenSystemCountPlaying).Real(), 0);
    EXPECT_EQ(Run(Script::TweenSystemCountStopped).Real(), 3);
    Run(Script::TweenDestroyGroup, {7, 1});
    EXPECT_FALSE(Exists(b));
    EXPECT_TRUE(Exists(a));
}

TEST_F(TweenControl, AccessorsReadAndChangeTheCells)
{
    CInstance* target = NewInstance();
    CInstance* second = NewInstance();
    const double id = Created(target);
    // Moving the start keeps the destination, so the change is worked out again: 100 - 10 is 90.
    // Moving the destination to 50 keeps the start and gives 40.
    Run(Script::TweenSetStart, {id, 10});
    EXPECT_EQ(Run(Script::TweenGetDestination, {id}).Real(), 100);
    EXPECT_EQ(Run(Script::TweenGetChange, {id}).Real(), 90);
    Run(Script::TweenSetDestination, {id, 50});
    EXPECT_EQ(Run(Script::TweenGetChange, {id}).Real(), 40);
    EXPECT_EQ(Run(Script::TweenGetStart, {id}).Real(), 10);
    Run(Script::TweenReverse, {id});
    // The new scale takes the current direction: after the reverse, 2 is stored as a rate of -2
    // and read back as 2.
    Run(Script::TweenSetTimeScale, {id, 2});
    EXPECT_EQ(Cell(id, TweenCell::Rate), -2);
    EXPECT_EQ(Run(Script::TweenGetTimeScale, {id}).Real(), 2);
    // Half the duration of 10 gives 10 + 40 * 0.5, so x is 30 without any step of the tweener.
    Run(Script::TweenSetTime, {id, 5});
    EXPECT_EQ(X(target), 30) << "setting the time applies the value at once, stopped or not";
    EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), 1);
    Run(Script::TweenSetTarget, {id, Id(second)});
    EXPECT_EQ(Run(Script::TweenGetTarget, {id}).Real(), Id(second));
    EXPECT_EQ(Run(Script::TweenGetState, {id}).Real(), -10) << "a stopped tween's state stays";
    Run(Script::TweenPlayOnce, {id});
    // A playing tween's state holds its target's id, so changing the target has to change both
    // cells.
    Run(Script::TweenSetTarget, {id, Id(target)});
    EXPECT_EQ(Run(Script::TweenGetState, {id}).Real(), Id(target)) << "a playing tween's state follows";
    Run(Script::TweenSetTimeScaleTarget, {Id(target), 3});
    EXPECT_EQ(Run(Script::TweenGetTimeScale, {id}).Real(), 3);
    const Value untouched = Run(Script::TweenGetTime, {0});
    EXPECT_EQ(untouched.Real(), 0) << "the null id reads nothing";
}

TEST_F(TweenControl, ManualStepsRunTheSameEndsAsTheTweener)
{
    CInstance* target = NewInstance();
    const double id = Created(target, 0, 100, 10);
    Watch(id);
    // Nine single steps of 1 from time 0 reach 9 of 10, and the tenth lands on the end and fires
    // the finish event.
    for (int32_t i = 0; i < 9; ++i)
        Run(Script::TweenStepNext, {id});
    EXPECT_EQ(X(target), 90) << "a stopped tween steps as well";
    Run(Script::TweenStepNext, {id});
    EXPECT_EQ(X(target), 100);
    EXPECT_EQ(Events(), std::vector<double>{double(Script::TweenOnFinishAdd)});
    Run(Script::TweenSetTime, {id, 0});
    // Stepping back from 0 runs into the other end: the time is held at 0 and the finish event
    // fires again.
    Run(Script::TweenStepPrevious, {id});
    EXPECT_EQ(X(target), 0);
    EXPECT_EQ(Cell(id, TweenCell::Time), 0);
    EXPECT_EQ(Events(), std::vector<double>{double(Script::TweenOnFinishAdd)});
    Run(Script::TweenSetTime, {id, 5});
    Run(Script::TweenStepNextTarget, {Object::obj_graphics_scale});
    EXPECT_EQ(Cell(id, TweenCell::Time), 5) << "an object index is not an instance target";
    // With the flag at 1 the step is taken once, so the time goes from 5 to 6.
    Run(Script::TweenStepNextAll, {1});
    EXPECT_EQ(Cell(id, TweenCell::Time), 6);
    // The three calculations differ in what they take: the tween's own time of 6 gives 60, a given
    // time of 2 gives 20, and a given fraction of 1 gives the full 100.
    EXPECT_EQ(Run(Script::TweenCalc, {id}).Real(), 60);
    EXPECT_EQ(Run(Script::TweenCalcTime, {id, 2}).Real(), 20);
    EXPECT_EQ(Run(Script::TweenCalcAmount, {id, 1}).Real(), 100);
}

TEST_F(TweenControl, CopiesDefinesIteratorsAndFlushes)
{
    CInstance* target = NewInstance();
    CInstance* second = NewInstance();
    const double id = Created(target);
    Run(Script::TweenOnFinishAdd, {id, Id(m_Watcher), kRecorder});
    Run(Script::TweenPlayOnce, {id});
    Step(2);
    // Copying after two steps lets the checks tell the kept cells (time 2, playing) from the
    // replaced target and the callbacks, which are not copied.
    const double copy = Run(Script::TweenCopy, {id, Id(second)}).Real();
    EXPECT_EQ(copy, id + 1);
    EXPECT_EQ(Cell(copy, TweenCell::State), Id(second)) << "a copy of a playing tween plays on its own target";
    EXPECT_EQ(Cell(copy, TweenCell::Time), 2);
    EXPECT_EQ(Cell(copy, TweenCell::Events), -1);
    // A define rewrites the copy in place: 5 to 15 becomes a change of 10, and the playing state
    // survives it.
    Run(Script::TweenDefine, {copy, Id(second), Script::y__, 0, Script::EaseLinear, 5, 15, 4});
    EXPECT_EQ(Cell(copy, TweenCell::Property), Script::y__);
    EXPECT_EQ(Cell(copy, TweenCell::Change), 10);
    EXPECT_EQ(Run(Script::TweenIsPlaying, {copy}).Real(), 1);

    // From here the copy has no target, so the iterator must skip it and the flush must remove it,
    // leaving one tween.
    Call(BUILTIN(instance_destroy), second, second);
    const Value iterator = Run(Script::TweenIterator);
    std::vector<double> visited;
    // The iterator is an array that each call changes in place; its first element is the id of the
    // tween just reached.
    while (Run(Script::TweenIteratorNext, {iterator}).Real() == 1)
        visited.push_back(TweenLib::Real(iterator, 0));
    EXPECT_EQ(visited, std::vector<double>{id}) << "a tween whose target is gone is passed over";
    Run(Script::TweenSystemFlushDestroyed);
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), 1);
    EXPECT_FALSE(TweenLib::IsArray(Record(copy)));
}

TEST_F(TweenControl, DefaultsApplyToTweensCreatedAfterwards)
{
    // The default scale is held between 0 and 100: -2 becomes 0 and 250 becomes 100, and the tween
    // made below starts with the rate 100.
    Run(Script::TweenDefaultSetTimeScale, {-2});
    EXPECT_EQ(Run(Script::TweenDefaultGetTimeScale).Real(), 0);
    Run(Script::TweenDefaultSetTimeScale, {250});
    EXPECT_EQ(Run(Script::TweenDefaultGetTimeScale).Real(), 100);
    Run(Script::TweenDefaultSetGroup, {4});
    Run(Script::TweenDefaultDestroyWhenDone, {1});
    CInstance* target = NewInstance();
    const double id = Created(target);
    EXPECT_EQ(Cell(id, TweenCell::Group), 4);
    EXPECT_EQ(Cell(id, TweenCell::Rate), 100);
    EXPECT_EQ(Cell(id, TweenCell::DestroyWhenDone), 1);
}

TEST_F(TweenControl, RoomEndDestroysTweensOfLeavingTargetsAndKeepsTheTweenerForPersistentOnes)
{
    // In this room tweens are destroyed with their targets when it ends; they are not kept for a
    // later visit.
    Run_SetCurrentRoom(Room_Data(Room::rm_init));
    CInstance* leaving = NewInstance();
    CInstance* staying = NewInstance();
    Set(staying, VAR(persistent), 1);
    const double a = Created(leaving);
    const double b = Created(staying);
    CInstance* tweener = Tweener();
    // The room scripts act on their self, so they are run with the tweener as both self and other.
    CInstance* self = tweener;
    CInstance* other = tweener;
    CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
    EXPECT_FALSE(Exists(a));
    EXPECT_TRUE(Exists(b));
    EXPECT_EQ(GetReal(tweener, VAR(persistent)), 1) << "carried into the next room by its persistent target";
    // Once its target is no longer persistent, the second room end destroys the last tween, and
    // the tweener has no reason to go on.
    Set(staying, VAR(persistent), 0);
    CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
    EXPECT_FALSE(Exists(b));
    EXPECT_EQ(Global(VAR(TVTS_SharedTweener)), -4) << "with nothing left to carry it destroys itself";
}

// An instance of the tweener's object made directly (as the test room's controller makes one) is not the shared
// tweener: its destruction frees its own lists and leaves the shared tweener, the tweens it steps, the tweens it
// keeps for a room and the registries as they were.
TEST_F(TweenControl, ASecondTweenerDestroyedLeavesTheSharedOneAndItsTweens)
{
    CInstance* target = NewInstance();
    CInstance* parkedTarget = NewInstance();
    // One tween is put away for the room and another is made live afterwards, so the test can see
    // that the second tweener's end harms neither group.
    const double parked = Created(parkedTarget);
    Run(Script::TweenPlayOnce, {parked});
    CInstance* tweener = Tweener();
    CInstance* self = tweener;
    CInstance* other = tweener;
    CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
    ASSERT_EQ(Run(Script::TweenSystemCount).Real(), 0) << "kept for the room";
    const double id = Created(target);
    Run(Script::TweenPlayOnce, {id});
    const double callback = Run(Script::TweenOnFinishAdd, {id, Id(target), kRecorder, 1}).Real();

    // Counts the occupied slots of the list and map tables. Freed slots hold null, so a structure
    // left behind shows up as a higher count.
    const auto live = []
    {
        int32_t n = 0;
        for (int32_t i = 0; i < g_DsLists.count; ++i)
            n += g_DsLists.slots[i] != nullptr ? 1 : 0;
        for (int32_t i = 0; i < g_DsMaps.count; ++i)
            n += g_DsMaps.slots[i] != nullptr ? 1 : 0;
        return n;
    };
    // Counted before the second tweener is made, so an equal count afterwards means that
    // everything it created has been freed again.
    const int32_t structures = live();
    // instance_create returns an id, which has to be looked up again to get the instance that is
    // destroyed next.
    CInstance* second = FindInstance(
        ToIndex(Call(BUILTIN(instance_create), m_pSelf, m_pSelf, {0, 0, Object::obj_SharedTweener}).Real()));
    ASSERT_NE(second, nullptr);
    Call(BUILTIN(instance_destroy), second, second);
    EXPECT_EQ(live(), structures) << "its own lists and maps are freed";
    EXPECT_EQ(Global(VAR(TVTS_SharedTweener)), Id(tweener));
    EXPECT_TRUE(Exists(id));
    EXPECT_TRUE(Exists(parked));
    EXPECT_EQ(Run(Script::TweenCallbackExists, {callback}).Real(), 1);
    Step();
    EXPECT_EQ(X(target), 10) << "the shared tweener steps on";
    // Room start brings the parked tween back into the list, which gives two together with the
    // live one.
    CallScript(Script::TVTS_Tweener_RoomStart, self, other);
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), 2) << "the kept tween comes back";
    EXPECT_EQ(Call(BUILTIN(instance_number), m_pSelf, m_pSelf, {Object::obj_SharedTweener}).Real(), 1);
}

// A tweener left from before the library was initialised again holds tweens whose ids the new tweens take
// again: its end of a room touches none of the new ones, and it goes, taking its own with it.
TEST_F(TweenControl, ATweenerLeftFromBeforeASecondInitialisationLeavesTheNewTweensAtARoomEnd)
{
    CInstance* gone = NewInstance();
    CInstance* target = NewInstance();
    const double old = Created(gone);
    Run(Script::TweenPlayOnce, {old});
    // The old tweener is remembered before the library starts again, because afterwards the shared
    // one is a different instance.
    CInstance* before = Tweener();
    // With its target destroyed, the old tween gives the old tweener nothing to carry into another
    // room.
    Call(BUILTIN(instance_destroy), gone, gone);
    Run(Script::TweenVTS_Init);
    const double id = Created(target);
    // The check matters only if both tweens have the same id: an old tweener that cleaned up by id
    // alone would then take the new tween.
    ASSERT_EQ(id, old) << "the ids start again";
    Run(Script::TweenPlayOnce, {id});
    CInstance* tweener = Tweener();
    ASSERT_NE(tweener, before);
    // The old tweener is self here, not the shared one, so the script has to tell the two apart.
    CInstance* self = before;
    CInstance* other = before;
    CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
    EXPECT_TRUE(Exists(id));
    EXPECT_EQ(Global(VAR(TVTS_SharedTweener)), Id(tweener));
    Step();
    EXPECT_EQ(X(target), 10);
    EXPECT_EQ(Call(BUILTIN(instance_number), m_pSelf, m_pSelf, {Object::obj_SharedTweener}).Real(), 1)
        << "the tweener left over is gone";
}

TEST_F(TweenControl, APersistentRoomParksItsTweensUntilItIsEnteredAgain)
{
    CInstance* target = NewInstance();
    const double id = Created(target);
    Run(Script::TweenPlayOnce, {id});
    // Two steps put x at 20, the value that must still stand after the steps taken while the tween
    // is parked.
    Step(2);
    CInstance* tweener = Tweener();
    CInstance* self = tweener;
    CInstance* other = tweener;
    CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
    // Parked tweens leave the list that is stepped and counted, but their ids stay registered, so
    // scripts can still find them.
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), 0) << "parked with the room";
    EXPECT_TRUE(Exists(id));
    EXPECT_EQ(GetReal(tweener, VAR(keepPersistent)), 1);
    Step(3);
    EXPECT_EQ(X(target), 20) << "not stepped while the game is elsewhere";
    CallScript(Script::TVTS_Tweener_RoomStart, self, other);
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), 1);
    Step();
    EXPECT_EQ(X(target), 30);
    // Parks the tween a second time so that the clearing finds something. Room start afterwards
    // must bring nothing back.
    CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
    Run(Script::TweenSystemClearRoom, {Get(m_pSelf, VAR(room))});
    EXPECT_FALSE(Exists(id)) << "clearing the room discards what it kept";
    CallScript(Script::TVTS_Tweener_RoomStart, self, other);
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), 0);
}

TEST_F(TweenControl, ACopyKeepsThePausedStateAndDestroyFlagAndADefineKeepsANooneTarget)
{
    CInstance* target = NewInstance();
    CInstance* second = NewInstance();
    const double id = Fired(target);
    // The key is written straight into the record, so the copy's -1 shows that the cell is reset
    // and not just empty in the original.
    TweenLib::SetCell(Record(id), TweenCell::SimpleKey, 77);
    Run(Script::TweenPause, {id});
    // Fired and then paused, the original gives the copy two things to inherit: the paused state
    // and the flag that destroys it when done.
    const double copy = Run(Script::TweenCopy, {id, Id(second)}).Real();
    EXPECT_EQ(Cell(copy, TweenCell::Target), Id(second));
    EXPECT_EQ(Run(Script::TweenIsPaused, {copy}).Real(), 1);
    EXPECT_EQ(Cell(copy, TweenCell::DestroyWhenDone), 1);
    EXPECT_EQ(Cell(copy, TweenCell::SimpleKey), -1) << "the copy is held under no simple-tween key";
    const double count = Run(Script::TweenSystemCount).Real();
    Run(Script::TweenCopy, {0, Id(second)});
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), count) << "no copy of id 0";

    // -4 is GameMaker's noone, so this tween starts without a target.
    const double orphan = Run(Script::TweenCreate, {-4, Script::x__, 0}).Real();
    // The target given here is ignored because the tween has none, while the other cells are taken
    // over: 4 to 10 gives a change of 6.
    Run(Script::TweenDefine, {orphan, Id(second), Script::y__, 1, Script::EaseInQuad, 4, 10, 30});
    const double want[][2] = {{TweenCell::Target, -4},   {TweenCell::Property, Script::y__},
                              {TweenCell::Delta, 1},     {TweenCell::Ease, Script::EaseInQuad},
                              {TweenCell::Start, 4},     {TweenCell::Change, 6},
                              {TweenCell::Duration, 30}, {TweenCell::State, -10}};
    for (const auto& w : want)
        EXPECT_EQ(Cell(orphan, int32_t(w[0])), w[1]) << "cell " << w[0];
}

TEST_F(TweenControl, EachOperationFromEachStateGivesItsStateDirectionAndEvent)
{
    // The three starting points are reached from a playing tween two steps in, by pausing it,
    // stopping it or leaving it alone.
    enum From
    {
        Playing,
        Paused,
        Stopped
    };
    constexpr double kTarget = 1; // stands for the target's id in the table
    const struct
    {
        From from;
        int32_t op;
        // A value of 1 cannot be mistaken for the states -10 and -11, so it can stand in the table
        // for an id that is known only once the target has been made.
        double state;
        double direction;
        std::vector<double> events;
    } cases[] = {
        {Playing, Script::TweenStop, -10, 1, {Script::TweenOnStopAdd}},
        {Playing, Script::TweenPause, -11, 1, {Script::TweenOnPauseAdd}},
        {Playing, Script::TweenResume, kTarget, 1, {}},
        {Playing, Script::TweenReverse, kTarget, -1, {Script::TweenOnReverseAdd}},
        {Paused, Script::TweenStop, -10, 1, {Script::TweenOnStopAdd}},
        {Paused, Script::TweenPause, -11, 1, {}},
        {Paused, Script::TweenResume, kTarget, 1, {Script::TweenOnResumeAdd}},
        {Paused, Script::TweenReverse, -11, -1, {Script::TweenOnReverseAdd}},
        {Stopped, Script::TweenStop, -10, 1, {Script::TweenOnStopAdd}},
        {Stopped, Script::TweenPause, -10, 1, {}},
        {Stopped, Script::TweenResume, -10, 1, {}},
        {Stopped, Script::TweenReverse, -10, -1, {Script::TweenOnReverseAdd}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by script " << c.op);
        CInstance* target = NewInstance();
        const double id = Created(target);
        Run(Script::TweenPlayOnce, {id});
        // Time 2 and x 20 are the values that no operation in the table may change.
        Step(2);
        if (c.from == Paused) Run(Script::TweenPause, {id});
        if (c.from == Stopped) Run(Script::TweenStop, {id});
        // Watching begins after the starting state is reached, so the events of the set-up do not
        // count.
        Watch(id);
        Run(c.op, {id});
        EXPECT_EQ(Cell(id, TweenCell::State), c.state == kTarget ? Id(target) : c.state);
        EXPECT_EQ(Cell(id, TweenCell::Direction), c.direction);
        // The time scale is 1, so the rate equals the direction; a reverse has to turn both cells
        // or they would disagree.
        EXPECT_EQ(Cell(id, TweenCell::Rate), c.direction);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(Cell(id, TweenCell::Time), 2) << "the time is left alone";
        EXPECT_EQ(X(target), 20) << "and so is the property";
        Run(Script::TweenDestroy, {id});
    }
}

TEST_F(TweenControl, AResumedTweenRunsOnTheTargetItWasGivenWhilePaused)
{
    CInstance* first = NewInstance();
    CInstance* second = NewInstance();
    const double id = Created(first);
    Run(Script::TweenPlayOnce, {id});
    // One step leaves the first target at 10, where it must stay after the tween has moved on.
    Step();
    Run(Script::TweenPause, {id});
    // The paused state does not follow the new target. The resume takes the id from the target
    // cell, so the next step writes 20 to the second instance.
    Run(Script::TweenSetTarget, {id, Id(second)});
    EXPECT_EQ(Cell(id, TweenCell::State), -11);
    Run(Script::TweenResume, {id});
    EXPECT_EQ(Cell(id, TweenCell::State), Id(second));
    Step();
    EXPECT_EQ(X(first), 10);
    EXPECT_EQ(X(second), 20);
}

// Groups and targets overlap on purpose: group 3 holds tweens of both instances, and the first
// instance has tweens in groups 3 and 4.
TEST_F(TweenControl, BulkStopsLeaveOtherGroupsAndTargetsAlone)
{
    CInstance* one = NewInstance();
    CInstance* two = NewInstance();
    const double inGroup = Created(one);
    const double otherGroup = Created(one);
    const double ofTwo = Created(two);
    for (double id : {inGroup, otherGroup, ofTwo})
        Run(Script::TweenPlayOnce, {id});
    Run(Script::TweenSetGroup, {inGroup, 3});
    Run(Script::TweenSetGroup, {otherGroup, 4});
    Run(Script::TweenSetGroup, {ofTwo, 3});
    Run(Script::TweenStopGroup, {3, 0});
    EXPECT_EQ(Run(Script::TweenIsStopped, {inGroup}).Real(), 1);
    EXPECT_EQ(Run(Script::TweenIsStopped, {ofTwo}).Real(), 1);
    EXPECT_EQ(Run(Script::TweenIsPlaying, {otherGroup}).Real(), 1);
    // Played again so that the two target stops below have a running tween that they must leave
    // alone.
    Run(Script::TweenPlayOnce, {ofTwo});
    Run(Script::TweenStopTarget, {Id(one)});
    EXPECT_EQ(Run(Script::TweenIsStopped, {otherGroup}).Real(), 1);
    EXPECT_EQ(Run(Script::TweenIsPlaying, {ofTwo}).Real(), 1);
    Run(Script::TweenStopTarget, {Object::obj_graphics_scale});
    EXPECT_EQ(Run(Script::TweenIsPlaying, {ofTwo}).Real(), 1) << "an object is not its instance";
}

TEST_F(TweenControl, FinishLeavesADeactivatedTargetsTweenAndBulkFinishesPassTheirEventFlag)
{
    CInstance* asleep = NewInstance();
    const double idle = Created(asleep);
    Run(Script::TweenPlayOnce, {idle});
    Step(2);
    Watch(idle);
    // While the target sleeps, a finish must not touch the state, the time or x, and must fire
    // nothing.
    Deactivate(asleep);
    Run(Script::TweenFinish, {idle, 1});
    EXPECT_EQ(Cell(idle, TweenCell::State), Id(asleep));
    EXPECT_EQ(Cell(idle, TweenCell::Time), 2);
    EXPECT_EQ(X(asleep), 20);
    EXPECT_TRUE(Events().empty());

    // Each bulk form with its event flag first off, then on: the finish event fires only with it on.
    const auto finish = [&](int32_t script, double target, double fire)
    {
        if (script == Script::TweenFinishAll) Run(script, {1, fire});
        if (script == Script::TweenFinishGroup) Run(script, {5, 1, fire});
        if (script == Script::TweenFinishTarget) Run(script, {target, fire});
    };
    for (int32_t script : {Script::TweenFinishAll, Script::TweenFinishGroup, Script::TweenFinishTarget})
    {
        SCOPED_TRACE(script);
        CInstance* target = NewInstance();
        const double id = Created(target, 0, 40, 4);
        Run(Script::TweenSetGroup, {id, 5});
        Watch(id);
        // The same tween is finished twice, which works because a created tween stays after its
        // finish and can be played again.
        for (double fire : {0, 1})
        {
            Run(Script::TweenPlayOnce, {id});
            Step();
            // Drops the play event, so that only what the finish fires is compared. The sleeping
            // target's tween is still being watched too, so an event from it would show up as an
            // extra one.
            s_Recorded.clear();
            finish(script, Id(target), fire);
            EXPECT_EQ(X(target), 40);
            EXPECT_EQ(Cell(id, TweenCell::Time), 4);
            EXPECT_EQ(Cell(id, TweenCell::State), -10);
            EXPECT_EQ(Events(), fire == 1 ? std::vector<double>{Script::TweenOnFinishAdd} : std::vector<double>{});
        }
        Run(Script::TweenDestroy, {id});
    }
}

TEST_F(TweenControl, ARawDestroyDeregistersOnceAndNeverTakesTheTarget)
{
    CInstance* target = NewInstance();
    const double id = Created(target);
    const double callback = Run(Script::TweenOnStopAdd, {id, Id(m_Watcher), kRecorder}).Real();
    // Sets the flag to 2, with which an ordinary destroy would take the target too.
    Run(Script::TweenDestroyWhenDone, {id, 1, 1});
    const Value record = Record(id);
    // The raw form takes the record itself instead of the id.
    Run(Script::TVTS_TweenDestroyRaw, {record});
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(Run(Script::TweenCallbackExists, {callback}).Real(), 0);
    EXPECT_EQ(TweenLib::Real(record, TweenCell::Id), 0);
    EXPECT_EQ(TweenLib::Real(record, TweenCell::Target), -4);
    EXPECT_EQ(TweenLib::Real(record, TweenCell::State), -4);
    EXPECT_TRUE(target->IsActive()) << "the target outlives a raw destroy whatever the tween's flag";
    // Once destroyed, a second raw destroy and the id-taking scripts change nothing.
    TweenLib::SetCell(record, TweenCell::Target, Id(target));
    Run(Script::TVTS_TweenDestroyRaw, {record});
    // The id no longer leads to the record, so the flag in the array stays 2.
    Run(Script::TweenDestroyWhenDone, {id, 0});
    EXPECT_EQ(TweenLib::Real(record, TweenCell::Target), Id(target));
    EXPECT_EQ(TweenLib::Real(record, TweenCell::DestroyWhenDone), 2);
}

TEST_F(TweenControl, ManualStepsTurnOrWrapAtTheEndsByPlayModeAndStandStillWithoutScale)
{
    CInstance* target = NewInstance();
    struct Case
    {
        // The first four columns choose the step, the last three give the result. Mode 1 at 3.5
        // would reach 4.5 and turns back by the excess to 3.5; mode 3 wraps the same time to 0.5;
        // mode 4 wraps too and moves its start by the change.
        double mode, time;
        bool forward;
        double newTime, newStart, rate;
    };
    // Duration 4, start 0, change 100.
    for (const Case& c :
         {Case{1, 3.5, true, 3.5, 0, -1}, Case{2, 0, false, 1, 0, -1}, Case{3, 3.5, true, 0.5, 0, 1},
          Case{3, 0.5, false, 3.5, 0, 1}, Case{4, 3.5, true, 0.5, 100, 1}, Case{4, 0.5, false, 3.5, -100, 1}})
    {
        SCOPED_TRACE(std::to_string(c.mode) + (c.forward ? " forward from " : " backward from ") +
                     std::to_string(c.time));
        const double id = Created(target, 0, 100, 4);
        Run(Script::TweenSetPlayMode, {id, c.mode});
        // Sets the time just short of an end, so that the single step of 1 crosses it.
        Run(Script::TweenSetTime, {id, c.time});
        Run(c.forward ? Script::TweenStepNext : Script::TweenStepPrevious, {id});
        EXPECT_DOUBLE_EQ(Cell(id, TweenCell::Time), c.newTime);
        EXPECT_EQ(Cell(id, TweenCell::Start), c.newStart);
        EXPECT_EQ(Cell(id, TweenCell::Rate), c.rate);
        EXPECT_EQ(Cell(id, TweenCell::Direction), c.rate) << "the direction turns with the rate";
        // For mode 4 forward that is 100 + 100 * 0.5 / 4, or 112.5: the value runs on past the old
        // destination.
        EXPECT_DOUBLE_EQ(X(target), c.newStart + 100 * c.newTime / 4) << "the eased value at the new time";
        EXPECT_EQ(Cell(id, TweenCell::State), -10) << "a manual step leaves the state as it was";
        Run(Script::TweenDestroy, {id});
    }

    // Nothing moves while the tweener's time scale is 0, nor a tween whose own rate is 0.
    const double id = Created(target, 0, 100, 10);
    Run(Script::TweenSetTime, {id, 5});
    Run(Script::TweenSystemSetTimeScale, {0});
    for (int32_t script : {Script::TweenStepNext, Script::TweenStepPrevious})
        Run(script, {id});
    Run(Script::TweenStepNextAll, {1});
    EXPECT_EQ(Cell(id, TweenCell::Time), 5);
    // The system scale goes back to 1, so from here only the tween's own rate of 0 can hold it.
    Run(Script::TweenSystemSetTimeScale, {1});
    Run(Script::TweenSetTime, {id, 0});
    Run(Script::TweenSetTimeScale, {id, 0});
    // At time 0 the tween already stands on an end. A step with no rate must not treat that as
    // arriving there.
    Run(Script::TweenStepNext, {id});
    EXPECT_EQ(Cell(id, TweenCell::Time), 0);
    EXPECT_EQ(Cell(id, TweenCell::State), -10) << "at its start with no rate, no end is handled";
}

TEST_F(TweenControl, StepAllVisitsEachInstanceOfAnObjectTargetUnlessTheTweenIsTakenOnce)
{
    for (int32_t i = 0; i < 3; ++i)
        NewInstance();
    // The number of instances is asked for and not assumed, because the watcher and others may
    // belong to the same object.
    const double n = Call(BUILTIN(instance_number), m_pSelf, m_pSelf, {Object::obj_graphics_scale}).Real();
    ASSERT_GE(n, 3);
    // The long duration keeps the tween from reaching its end during the repeated steps, so its
    // time simply counts them.
    const double id =
        Run(Script::TweenCreate, {Object::obj_graphics_scale, Script::x__, 0, Script::EaseLinear, 0, 1000, 1000})
            .Real();
    Run(Script::TweenStepNextAll, {1});
    EXPECT_EQ(Cell(id, TweenCell::Time), n) << "once per instance of the target";
    Run(Script::TweenSetTime, {id, 0});
    Run(Script::TweenStepNextAll, {0});
    // With four instances, for example, the call with flag 1 gives a time of 4 and the call with
    // flag 0 gives 16.
    EXPECT_EQ(Cell(id, TweenCell::Time), n * n) << "once per instance, each stepping every instance";
    Run(Script::TweenSetTime, {id, 0});
    Run(Script::TweenStepNextGroup, {Cell(id, TweenCell::Group) + 1, 1});
    EXPECT_EQ(Cell(id, TweenCell::Time), 0) << "another group";
    Run(Script::TweenStepNextTarget, {Object::obj_graphics_scale});
    EXPECT_EQ(Cell(id, TweenCell::Time), n) << "the same object target, stepped once without iterating";
}

// A tween that one instance's turn of a bulk step finishes and destroys is stepped no more by the turns of the
// other instances of its target: its id is 0 from then on.
TEST_F(TweenControl, BulkStepsOfATweenDestroyedByAnEarlierInstancesTurnDoNothing)
{
    for (int32_t i = 0; i < 2; ++i)
        NewInstance();
    // The backward forms end just as quickly as the forward ones: the tween starts at time 0, so
    // the first step back runs into its end.
    for (const int32_t bulk : {Script::TweenStepNextAll, Script::TweenStepPreviousAll, Script::TweenStepNextGroup,
                               Script::TweenStepPreviousGroup})
    {
        CaughtErrors errors;
        // A duration of 1 lets the very first turn finish the tween, and a fired tween is
        // destroyed then, while the other instances still have their turns to come.
        const double id =
            Run(Script::TweenFire, {Object::obj_graphics_scale, Script::x__, 0, Script::EaseLinear, 0, 100, 1}).Real();
        Run(Script::TweenOnFinishAdd, {id, Id(m_pSelf), kRecorder, 1});
        s_Recorded.clear();
        const bool group = bulk == Script::TweenStepNextGroup || bulk == Script::TweenStepPreviousGroup;
        // The group form needs the group number before its flag. Both calls pass 0, which gives
        // each active instance its own turn.
        if (group)
            Run(bulk, {Cell(id, TweenCell::Group), 0});
        else
            Run(bulk, {0});
        EXPECT_FALSE(Exists(id)) << bulk;
        EXPECT_TRUE(Fixture::Reported("")) << bulk << ": no error";
        // Clears the last error, so that each bulk script is judged by itself.
        Fixture::ForgetLastError();
    }
}

TEST_F(TweenControl, TimeScalesChangeByGroupTargetAndActiveInstancesWhateverTheState)
{
    CInstance* awake = NewInstance();
    CInstance* asleep = NewInstance();
    const double a = Created(awake);
    const double b = Created(asleep);
    const double c = Run(Script::TweenCreate, {Object::obj_graphics_scale, Script::x__, 0}).Real();
    Run(Script::TweenPlayOnce, {a});
    // The first tween is paused and the third stopped, so the table also shows that a change of
    // scale does not depend on playing.
    Run(Script::TweenPause, {a});
    Run(Script::TweenPlayOnce, {b});
    Run(Script::TweenSetGroup, {b, 7});
    Deactivate(asleep);
    const struct
    {
        int32_t script;
        std::vector<Value> arguments;
        // The scales expected after each row; rows build on one another. The first passes over b
        // because its target sleeps, the fourth reaches it with the flag on, and the last two pick
        // the object's tween and one instance's tween.
        double a, b, c;
    } steps[] = {
        {Script::TweenSetTimeScaleAll, {0, 2}, 2, 1, 2},
        {Script::TweenSetTimeScaleAll, {1, 3}, 3, 3, 3},
        {Script::TweenSetTimeScaleGroup, {7, 0, 4}, 3, 3, 3},
        {Script::TweenSetTimeScaleGroup, {7, 1, 4}, 3, 4, 3},
        {Script::TweenSetTimeScaleTarget, {Object::obj_graphics_scale, 5}, 3, 4, 5},
        {Script::TweenSetTimeScaleTarget, {Id(awake), 6}, 6, 4, 5},
    };
    for (const auto& s : steps)
    {
        CInstance* self = m_pSelf;
        CInstance* other = m_pSelf;
        // The arguments have to be written out as a list in the call, so forms with two and with
        // three arguments need separate calls.
        if (s.arguments.size() == 2)
            CallScript(s.script, self, other, {s.arguments[0], s.arguments[1]});
        else
            CallScript(s.script, self, other, {s.arguments[0], s.arguments[1], s.arguments[2]});
        EXPECT_EQ(Run(Script::TweenGetTimeScale, {a}).Real(), s.a) << s.script;
        EXPECT_EQ(Run(Script::TweenGetTimeScale, {b}).Real(), s.b) << s.script;
        EXPECT_EQ(Run(Script::TweenGetTimeScale, {c}).Real(), s.c) << s.script;
    }
    // The forms that reach deactivated targets must put them back to sleep.
    EXPECT_FALSE(asleep->IsActive());
    EXPECT_EQ(Run(Script::TweenIsPaused, {a}).Real(), 1);
}

TEST_F(TweenControl, SettingTimeTargetAndScaleAtTheirEdges)
{
    CInstance* target = NewInstance();
    CInstance* second = NewInstance();
    // A duration of 0: the time is stored and nothing is applied.
    const double still = Created(target, 0, 100, 0);
    // x is given a value the tween would not produce, so a write by mistake would show.
    Set(target, VAR(x), 7);
    Run(Script::TweenSetTime, {still, 4});
    EXPECT_EQ(Cell(still, TweenCell::Time), 4);
    EXPECT_EQ(X(target), 7);

    // A paused tween moves its property at once and stays paused; beyond the duration the ease runs on.
    const double paused = Created(target);
    Run(Script::TweenPlayOnce, {paused});
    Run(Script::TweenPause, {paused});
    Run(Script::TweenSetTime, {paused, 12});
    EXPECT_EQ(X(target), 120);
    EXPECT_EQ(Run(Script::TweenIsPaused, {paused}).Real(), 1);
    Run(Script::TweenSetTarget, {paused, Id(second)});
    EXPECT_EQ(Cell(paused, TweenCell::Target), Id(second));
    EXPECT_EQ(Cell(paused, TweenCell::State), -11) << "a paused tween keeps its state";

    // A value holder is filled only while the target has an active instance.
    const Value holder = TweenLib::NewArray({-1});
    const double held = Run(Script::TweenCreate, {Id(second), holder, 0, Script::EaseLinear, 0, 10, 10}).Real();
    Run(Script::TweenSetTime, {held, 5});
    EXPECT_EQ(TweenLib::Real(holder, 0), 5);
    Deactivate(second);
    // The time moves on to 8 while the holder keeps 5, so the time is stored even when the value
    // cannot be applied.
    Run(Script::TweenSetTime, {held, 8});
    EXPECT_EQ(TweenLib::Real(holder, 0), 5);
    EXPECT_EQ(Cell(held, TweenCell::Time), 8);

    // A tween without a target keeps it.
    const double orphan = Run(Script::TweenCreate, {-4, Script::x__, 0}).Real();
    // Setting a target does not revive a tween that was made with noone.
    Run(Script::TweenSetTarget, {orphan, Id(target)});
    EXPECT_EQ(Cell(orphan, TweenCell::Target), -4);

    // A time scale of 0 holds a playing tween where it is.
    const double frozen = Created(target);
    Run(Script::TweenPlayOnce, {frozen});
    Step(2);
    // The tween still counts as playing with a scale of 0, so its state keeps the target's id
    // although its time stays at 2.
    Run(Script::TweenSetTimeScale, {frozen, 0});
    Step(3);
    EXPECT_EQ(Cell(frozen, TweenCell::Time), 2);
    EXPECT_EQ(Run(Script::TweenGetState, {frozen}).Real(), Id(target));
}

TEST_F(TweenControl, AccessorsOfATweenThatIsNotRegistered)
{
    // A destroyed tween's id is not zero but no longer leads to a record, which differs from the
    // null id tried further down.
    const double gone = Created(m_Watcher);
    Run(Script::TweenDestroy, {gone});
    CaughtErrors errors;
    const struct
    {
        int32_t script;
        // Tells the scripts that read the missing record, and so raise the array error, from the
        // plain setters that leave an unknown id alone without a report.
        bool reported;
    } cases[] = {
        {Script::TweenGetTime, true},       {Script::TweenGetDestination, true}, {Script::TweenGetTimeScale, true},
        {Script::TweenSetTarget, true},     {Script::TweenSetStart, true},       {Script::TweenSetDestination, true},
        {Script::TweenSetTimeScale, true},  {Script::TweenSetTime, true},        {Script::TweenSetProperty, false},
        {Script::TweenSetDelta, false},     {Script::TweenSetDuration, false},   {Script::TweenSetEase, false},
        {Script::TweenSetPlayMode, false},  {Script::TweenSetGroup, false},
    };
    for (const auto& c : cases)
    {
        errors.Reset();
        // The getters are also given the 3, so that one call fits the whole table.
        Run(c.script, {gone, 3});
        EXPECT_TRUE(Fixture::Reported(c.reported ? "trying to index variable that is not an array" : "")) << c.script;
        errors.Reset();
        // GameMaker takes a number as true only above 0.5, so 0.5 still counts as the null id.
        Run(c.script, {0.5, 3});
        EXPECT_TRUE(Fixture::Reported("")) << "the null id: " << c.script;
    }
}

TEST_F(TweenControl, ADelayedStartAcrossARoomChange)
{
    // A tween from 0 to 100 over 10 steps, started by a delay of 3 steps made in the room being left.
    const struct
    {
        // The delay runs out on its third step and the tween moves on that same step, so four
        // steps give x 20. For the persistent target, five steps away give 30 and five more give
        // 80.
        const char* name;
        int32_t room;
        bool persistentTarget;
        int32_t stepsBefore;
        bool survives, delayRegistered;
        double xWhileAway, xAfterReturn;
    } cases[] = {
        {"plain room, waiting", Room::rm_init, false, 0, false, false, 0, 0},
        {"plain room, running", Room::rm_init, false, 4, false, false, 20, 20},
        {"plain room, persistent target", Room::rm_init, true, 0, true, true, 30, 80},
        {"persistent room, waiting", Room::rm_main_engine, false, 0, true, true, 0, 30},
        {"persistent room, running", Room::rm_main_engine, false, 4, true, false, 20, 70},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Run_SetCurrentRoom(Room_Data(c.room));
        CInstance* target = NewInstance();
        Set(target, VAR(persistent), c.persistentTarget ? 1 : 0);
        const double id = Created(target);
        // Returns the delay's own id, not the tween's, so the two can be followed separately
        // across the room change.
        const double delay = Run(Script::TweenPlayOnceDelay, {id, 3}).Real();
        Step(c.stepsBefore);
        CInstance* tweener = Tweener();
        CInstance* self = tweener;
        CInstance* other = tweener;
        CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
        EXPECT_EQ(Exists(id), c.survives);
        // A delay that has already run out is not registered any more, which is why the running
        // case in the persistent room survives without one.
        EXPECT_EQ(Run(Script::TweenDelayExists, {delay}).Real(), c.delayRegistered ? 1 : 0);
        Step(5);
        EXPECT_EQ(X(target), c.xWhileAway);
        // Picks the case where the delay was parked with its room. With a persistent target the
        // delay goes on counting while away.
        if (c.delayRegistered && !c.persistentTarget)
        {
            EXPECT_EQ(Run(Script::TweenDelayGetTime, {delay}).Real(), 3) << "a parked delay does not count";
        }
        // The tweener has to be fetched again: in a plain room with nothing left to carry, the old
        // one has destroyed itself.
        tweener = Tweener();
        self = tweener;
        other = tweener;
        CallScript(Script::TVTS_Tweener_RoomStart, self, other);
        Step(5);
        EXPECT_EQ(X(target), c.xAfterReturn);
        // Leaves nothing for the next case: the target loses its persistence, live tweens are
        // destroyed and whatever the room kept is cleared.
        Set(target, VAR(persistent), 0);
        Run(Script::TweenDestroyAll, {1});
        Run(Script::TweenSystemClearRoom, {c.room});
    }
}

TEST_F(TweenControl, CountsGoByStateAndTheIteratorAndFlushKeepDeactivatedTargets)
{
    CInstance* target = NewInstance();
    CInstance* asleep = NewInstance();
    CInstance* gone = NewInstance();
    // Six tweens for six situations, in the order the iterator must report them.
    const double stopped = Created(target);
    const double playing = Created(target);
    const double paused = Created(target);
    const double destroyed = Created(target);
    const double sleeping = Created(asleep);
    const double lost = Created(gone);
    const double lostCallback = Run(Script::TweenOnStopAdd, {lost, Id(m_Watcher), kRecorder}).Real();
    Run(Script::TweenPlayOnce, {playing});
    Run(Script::TweenPlayOnce, {paused});
    Run(Script::TweenPause, {paused});
    Run(Script::TweenDestroy, {destroyed});
    const struct
    {
        int32_t script;
        // The three stopped ones are the plain, the sleeping and the soon lost tween. The
        // destroyed one is in the total of 6 but in no state, so the states add up to 5.
        double count;
    } counts[] = {{Script::TweenSystemCount, 6},
                  {Script::TweenSystemCountPlaying, 1},
                  {Script::TweenSystemCountPaused, 1},
                  {Script::TweenSystemCountStopped, 3}};
    for (const auto& c : counts)
        EXPECT_EQ(Run(c.script).Real(), c.count) << Script_GetData(c.script)->m_pName;

    Deactivate(asleep);
    Call(BUILTIN(instance_destroy), gone, gone);
    const Value iterator = Run(Script::TweenIterator);
    // A new iterator has no id and no position yet, both -1, and its third element holds the
    // number of tweens at the time it was made.
    EXPECT_EQ(TweenLib::Real(iterator, 0), -1);
    EXPECT_EQ(TweenLib::Real(iterator, 1), -1);
    EXPECT_EQ(TweenLib::Real(iterator, 2), 6);
    std::vector<double> visited;
    while (Run(Script::TweenIteratorNext, {iterator}).Real() == 1)
        visited.push_back(TweenLib::Real(iterator, 0));
    EXPECT_EQ(visited, (std::vector<double>{stopped, playing, paused, sleeping}))
        << "the destroyed tween and the one whose target is gone are passed over";
    EXPECT_EQ(TweenLib::Real(iterator, 0), sleeping) << "the end keeps the last id";
    EXPECT_FALSE(asleep->IsActive()) << "the probe puts the target back to sleep";
    // After a reset the next call starts again from the first tween, with no need for a new
    // iterator.
    Run(Script::TweenIteratorReset, {iterator});
    EXPECT_EQ(TweenLib::Real(iterator, 0), -1);
    EXPECT_EQ(TweenLib::Real(iterator, 1), -1);
    ASSERT_EQ(Run(Script::TweenIteratorNext, {iterator}).Real(), 1);
    EXPECT_EQ(TweenLib::Real(iterator, 0), stopped);

    // The flush does the whole clean-up without waiting for steps: 6 less the destroyed and the
    // lost tween leaves 4.
    Run(Script::TweenSystemFlushDestroyed);
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), 4) << "the destroyed tween and the lost one go at once";
    EXPECT_TRUE(Exists(sleeping));
    EXPECT_FALSE(asleep->IsActive());
    EXPECT_EQ(Run(Script::TweenCallbackExists, {lostCallback}).Real(), 0);
    // The auto-clean's position goes back to the front, since the list it pointed into has become
    // shorter.
    EXPECT_EQ(GetReal(Tweener(), VAR(autoCleanIndex)), 0);
}

TEST_F(TweenControl, AnIteratorOverNoTweensEndsAtOnce)
{
    // With nothing to visit, the first call must end the walk and leave the id at -1.
    const Value iterator = Run(Script::TweenIterator);
    EXPECT_EQ(Run(Script::TweenIteratorNext, {iterator}).Real(), 0);
    EXPECT_EQ(TweenLib::Real(iterator, 0), -1);
}

TEST_F(TweenControl, SystemSettingsReachTheTweenerAndTheGlobalsThatOutliveIt)
{
    CInstance* tweener = Tweener();
    const struct
    {
        // A getter of -1 marks a setting that has no script to read it; only the variable and the
        // global are compared then.
        int32_t setter, getter;
        const VariableSlotRecord *variable, *global;
        double value;
    } settings[] = {
        {Script::TweenSystemSetEnabled, Script::TweenSystemGetEnabled, &VAR(isEnabled), &VAR(TVTS_IsEnabled), 0},
        {Script::TweenSystemSetTimeScale, Script::TweenSystemGetTimeScale, &VAR(timeScale), &VAR(TVTS_TimeScale), 2.5},
        {Script::TweenSystemSetUpdateInterval, Script::TweenSystemGetUpdateInterval, &VAR(updateInterval),
         &VAR(TVTS_UpdateInterval), 3},
        {Script::TweenSystemSetAutoCleanIterations, -1, &VAR(autoCleanIterations), &VAR(TVTS_AutoCleanIterations), 4},
        {Script::TweenSystemSetMinDeltaFPS, -1, &VAR(minDeltaFPS), &VAR(TVTS_MinDeltaFPS), 0},
    };
    for (const auto& s : settings)
    {
        const char* name = Script_GetData(s.setter)->m_pName;
        Run(s.setter, {s.value});
        // Each setting is stored twice: on the live tweener, which uses it, and in a global, from
        // which a later tweener starts.
        EXPECT_EQ(GetReal(tweener, *s.variable), s.value) << name;
        EXPECT_EQ(Global(*s.global), s.value) << name;
        if (s.getter >= 0)
        {
            EXPECT_EQ(Run(s.getter).Real(), s.value) << name;
        }
    }
    EXPECT_EQ(GetReal(tweener, VAR(maxDelta)), std::numeric_limits<double>::infinity())
        << "a rate of 0 never replaces a step's time";

    // The step time is written by hand, so the result does not depend on the clock: 0.25 * 2.5 is
    // 0.625.
    Set(tweener, VAR(deltaTime), 0.25);
    EXPECT_EQ(Run(Script::TweenSystemDeltaTime, {0}).Real(), 0.25);
    EXPECT_EQ(Run(Script::TweenSystemDeltaTime, {1}).Real(), 0.625) << "times the time scale of 2.5";

    EXPECT_EQ(Run(Script::TweenSystemOptimise, {1}).Real(), 1);
    EXPECT_EQ(Global(VAR(TVTS_OptimiseZVC)), 1);

    Run(Script::SharedTweenerDestroy);
    // Destroying the shared tweener does not end the library: this one is new and must take up the
    // values set before.
    CInstance* next = Tweener();
    for (const auto& s : settings)
        EXPECT_EQ(GetReal(next, *s.variable), s.value) << Script_GetData(s.setter)->m_pName << " in the next tweener";
}

TEST_F(TweenControl, ClearingAllRoomsDeregistersWhatTheyKeptAndEmptiesBothStores)
{
    CInstance* target = NewInstance();
    const double id = Created(target);
    const double callback = Run(Script::TweenOnFinishAdd, {id, Id(m_Watcher), kRecorder}).Real();
    // The long delay of 30 is still waiting when the room ends, so both stores have something to
    // keep.
    const double delay = Run(Script::TweenPlayOnceDelay, {id, 30}).Real();
    CInstance* tweener = Tweener();
    CInstance* self = tweener;
    CInstance* other = tweener;
    CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
    // The store handles are read from the tweener, so that their contents can be counted before
    // and after clearing.
    const double tweens = GetReal(tweener, VAR(pRoomTweens));
    const double delays = GetReal(tweener, VAR(pRoomDelays));
    ASSERT_EQ(TweenLib::MapSize(tweens), 1);
    ASSERT_EQ(TweenLib::MapSize(delays), 1);
    // One more than the current room's index is a room for which nothing was parked.
    Run(Script::TweenSystemClearRoom, {Get(m_pSelf, VAR(room)).Real() + 1});
    EXPECT_EQ(TweenLib::MapSize(tweens), 1) << "a room that kept nothing changes nothing";
    Run(Script::TweenSystemClearAllRooms);
    EXPECT_EQ(TweenLib::MapSize(tweens), 0);
    EXPECT_EQ(TweenLib::MapSize(delays), 0);
    // Clearing empties the maps but does not free them, as the tweener goes on using the same
    // handles.
    EXPECT_TRUE(DsExists(tweens, 1)) << "the stores stay in place";
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(Run(Script::TweenCallbackExists, {callback}).Real(), 0);
    EXPECT_EQ(Run(Script::TweenDelayExists, {delay}).Real(), 0);
    CallScript(Script::TVTS_Tweener_RoomStart, self, other);
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), 0) << "entering the room again restores nothing";
}

TEST_F(TweenControl, ClearingTheKeptRoomDropsItsKeysAndDeregistersItsCallbacksAndDelays)
{
    CInstance* target = NewInstance();
    const double id = Created(target);
    const double callback = Run(Script::TweenOnFinishAdd, {id, Id(m_Watcher), kRecorder}).Real();
    const double delay = Run(Script::TweenPlayOnceDelay, {id, 30}).Real();
    CInstance* tweener = Tweener();
    CInstance* self = tweener;
    CInstance* other = tweener;
    CallScript(Script::TVTS_Tweener_RoomEnd, self, other);
    // The stores are keyed by room index, so the current room's index finds what the room end has
    // just put away.
    const double room = Get(m_pSelf, VAR(room)).Real();
    const double tweens = GetReal(tweener, VAR(pRoomTweens));
    const double delays = GetReal(tweener, VAR(pRoomDelays));
    ASSERT_TRUE(TweenLib::MapHas(tweens, room));
    ASSERT_TRUE(TweenLib::MapHas(delays, room));
    // Clearing must undo everything the parked tween has registered: both store entries, the
    // tween's id, its callback and its delay.
    Run(Script::TweenSystemClearRoom, {room});
    EXPECT_FALSE(TweenLib::MapHas(tweens, room));
    EXPECT_FALSE(TweenLib::MapHas(delays, room));
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(Run(Script::TweenCallbackExists, {callback}).Real(), 0);
    EXPECT_EQ(Run(Script::TweenDelayExists, {delay}).Real(), 0) << "through the tween's own list of delays";
    CallScript(Script::TVTS_Tweener_RoomStart, self, other);
    EXPECT_EQ(Run(Script::TweenSystemCount).Real(), 0) << "entering the room again restores nothing";
}

TEST_F(TweenControl, AnIteratorEndsWhereTheListHasShrunkSinceItWasMade)
{
    CInstance* kept = NewInstance();
    CInstance* gone = NewInstance();
    const double first = Created(kept);
    // Two tweens share one target, so destroying that single instance shortens the list from 3 to
    // 1.
    Created(gone);
    Created(gone);
    const Value iterator = Run(Script::TweenIterator);
    ASSERT_EQ(Run(Script::TweenIteratorNext, {iterator}).Real(), 1);
    EXPECT_EQ(TweenLib::Real(iterator, 0), first);
    Call(BUILTIN(instance_destroy), gone, gone);
    Run(Script::TweenSystemFlushDestroyed);
    ASSERT_EQ(Run(Script::TweenSystemCount).Real(), 1);
    // The iterator was made for three tweens and has visited the first. Its next position is
    // beyond the shortened list, so it must end there and not read on up to the old count.
    EXPECT_EQ(Run(Script::TweenIteratorNext, {iterator}).Real(), 0);
    EXPECT_EQ(TweenLib::Real(iterator, 0), first) << "the end keeps the last id";
}
