// The shared tweener's step in detail: the frame time with its spike filter, delta-timed tweens, the update
// passes, the wrap and reflection of a time that overshoots an end, the countdown of delayed starts, the
// walk of the auto-clean and the tweens a persistent room keeps.
#include "tests/GameTween/TweenWorld.h"

#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"

#include <string>

using namespace Game;

// Fixture for stepping the shared tweener by hand under a fixed frame time. A test sets
// g_DeltaTime, calls Step, then reads the tweener's variables, a tween's cells or the target's x.
// Callbacks are added for m_Watcher and land in s_Recorded.
class TweenerStep : public TweenWorld
{
protected:
    void SetUp() override
    {
        TweenWorld::SetUp();
        m_SavedDelta = g_DeltaTime;
        // In microseconds, so the tweener reads 0.016667 s. It has to be set before the first call
        // of Tweener(), because a new tweener takes its first deltaTime from this global.
        g_DeltaTime = 16667;
        m_Watcher = NewInstance();
    }
    void TearDown() override
    {
        // g_DeltaTime is a global of the runner, so a value left here would carry over into the
        // next test.
        g_DeltaTime = m_SavedDelta;
        TweenWorld::TearDown();
    }
    // A stopped linear tween of the target's x from 0 to 100 over 10 steps.
    double Created(CInstance* target)
    {
        // The third argument picks the clock: 0 counts the duration in steps, 1 in seconds. Here
        // each pass at rate 1 moves x by 10.
        return Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 100, 10}).Real();
    }
    // Returns the first argument of each recorded callback in the order they ran, and empties the
    // record so that the next call sees new ones alone. Callbacks must be added with at least one
    // argument, or at(0) throws.
    std::vector<double> Events()
    {
        std::vector<double> kinds;
        for (const Recorded& r : s_Recorded)
            kinds.push_back(r.arguments.at(0));
        s_Recorded.clear();
        return kinds;
    }
    void RoomEvent(int32_t script)
    {
        CInstance* self = Tweener();
        CInstance* other = self;
        CallScript(script, self, other);
    }
    // Made with NewInstance, so it is one more instance of the common object: a test that targets
    // the object itself must count it in.
    CInstance* m_Watcher = nullptr;

private:
    int64_t m_SavedDelta = 0;
};

TEST_F(TweenerStep, ALongFrameTakesThePreviousFrameTimeOnceThenTheFloor)
{
    CInstance* tweener = Tweener();
    EXPECT_NEAR(GetReal(tweener, VAR(deltaTime)), 0.016667, 1e-12) << "taken when the tweener is made";
    Run(Script::TweenSystemSetTimeScale, {2});
    // The rows depend on their order, since each frame is judged by the deltaTime and
    // deltaRestored that the row before left. The default floor is 10 frames a second, so a frame
    // above 0.1 s is long: 0.5 s after 0.02 s gives 0.02 and sets the mark, and another 0.5 s with
    // the mark set gives 0.1.
    const struct
    {
        int64_t frame;
        double deltaTime;
        double restored;
    } frames[] = {
        {20000, 0.02, 0},  {500000, 0.02, 1}, // the first spike repeats the previous frame
        {500000, 0.1, 1},                     // a second one in a row is held to 1 / floor
        {300000, 0.1, 1},  {30000, 0.03, 0},  // a normal frame clears the mark
        {500000, 0.03, 1},
    };
    for (const auto& f : frames)
    {
        g_DeltaTime = f.frame;
        Step();
        EXPECT_NEAR(GetReal(tweener, VAR(deltaTime)), f.deltaTime, 1e-12) << f.frame;
        EXPECT_EQ(GetReal(tweener, VAR(deltaRestored)), f.restored) << f.frame;
        const Value scales = Get(tweener, VAR(timeScales));
        EXPECT_EQ(TweenLib::Real(scales, 0), 2);
        // Cell 0 scales tweens timed in steps and cell 1 those timed in seconds: with a time scale
        // of 2 and a frame of 0.02 s, cell 1 is 0.04.
        EXPECT_NEAR(TweenLib::Real(scales, 1), 2 * f.deltaTime, 1e-12) << f.frame;
    }
    Run(Script::TweenSystemSetMinDeltaFPS, {4});
    g_DeltaTime = 500000;
    // The last row left the mark set, so this long frame is held to the new limit of 1 / 4 = 0.25
    // s instead of repeating the 0.03 s before it.
    Step();
    EXPECT_NEAR(GetReal(tweener, VAR(deltaTime)), 0.25, 1e-12) << "a lower floor lets longer frames through";
}

// The frame time that stands in for a long frame is held to the floor too: the one a tweener took when it was
// made in a long frame (a load), and one taken before the floor was raised.
TEST_F(TweenerStep, AStandInFrameTimeIsHeldToTheFloor)
{
    CInstance* target = NewInstance();
    // Must come before Tweener(), which makes the tweener and lets it take these 5 s as its
    // previous frame time.
    g_DeltaTime = 5000000;
    CInstance* tweener = Tweener();
    const double id = Run(Script::TweenFire, {Id(target), Script::x__, 1, Script::EaseLinear, 0, 100, 10}).Real();
    Step();
    EXPECT_NEAR(GetReal(tweener, VAR(deltaTime)), 0.1, 1e-12);
    EXPECT_NEAR(Cell(id, TweenCell::Time), 0.1, 1e-12) << "not the 5 s of the frame the tweener was made in";
    // The tween runs 10 seconds, so 0.1 s of it is 100 * 0.1 / 10 = 1.
    EXPECT_NEAR(X(target), 1, 1e-9);

    g_DeltaTime = 50000;
    Step();
    Run(Script::TweenSystemSetMinDeltaFPS, {50});
    g_DeltaTime = 400000;
    Step();
    EXPECT_NEAR(GetReal(tweener, VAR(deltaTime)), 0.02, 1e-12) << "the 0.05 s before is past the raised floor";
    EXPECT_EQ(GetReal(tweener, VAR(deltaRestored)), 1);
}

TEST_F(TweenerStep, ADeltaTimedTweenAdvancesBySecondsWhateverTheFrameRate)
{
    CInstance* target = NewInstance();
    g_DeltaTime = 50000;
    Tweener();
    const double id = Run(Script::TweenFire, {Id(target), Script::x__, 1, Script::EaseLinear, 0, 100, 1}).Real();
    for (int32_t frame = 1; frame <= 19; ++frame)
        Step();
    // Nineteen frames of 0.05 s make 0.95 s. The sum gathers rounding errors, hence the tolerance;
    // the finished tween below is compared exactly because its time is set to the end.
    EXPECT_NEAR(Cell(id, TweenCell::Time), 0.95, 1e-9);
    EXPECT_NEAR(X(target), 95, 1e-9);
    Step();
    EXPECT_EQ(X(target), 100) << "one second at 20 frames a second";
    EXPECT_FALSE(Exists(id));
}

TEST_F(TweenerStep, TheTickCountsPassesAndCarriesFractionsOfTheInterval)
{
    CInstance* target = NewInstance();
    const double id = Created(target);
    Run(Script::TweenPlayOnce, {id});
    CInstance* tweener = Tweener();
    Run(Script::TweenSystemSetUpdateInterval, {0.5});
    // A step adds 1 to the tick, and each pass takes one interval off it: 1 / 0.5 gives two
    // passes, each moving x by 10.
    Step();
    EXPECT_EQ(X(target), 20) << "two passes a step";
    Run(Script::TweenSystemSetUpdateInterval, {1.5});
    // The tick goes 1, then 2 with a pass leaving 0.5, then 1.5 with a pass leaving 0.
    Step(3);
    EXPECT_EQ(X(target), 40) << "two passes in three steps";
    EXPECT_EQ(GetReal(tweener, VAR(tick)), 0);
    Run(Script::TweenSystemSetUpdateInterval, {2});
    Run(Script::TweenSystemSetTimeScale, {0});
    Step();
    EXPECT_EQ(GetReal(tweener, VAR(tick)), 1) << "a held system still counts its steps";
    Step();
    EXPECT_EQ(GetReal(tweener, VAR(tick)), 0) << "and uses them up";
    Run(Script::TweenSystemSetEnabled, {0});
    // Three counted steps at interval 2 would leave the tick at 1, so a tick of 0 shows that none
    // was counted.
    Step(3);
    EXPECT_EQ(GetReal(tweener, VAR(tick)), 0) << "a disabled system does not";
    EXPECT_EQ(X(target), 40);
}

TEST_F(TweenerStep, ATimeThatOvershootsAnEndIsReflectedOrWrappedByThePlayMode)
{
    // The index of the script that adds a callback doubles as the tag of its event: the loop below
    // passes each adder as the callback's argument, and Events() returns it.
    const double bounce = Script::TweenOnBounceAdd, loop = Script::TweenOnLoopAdd, repeat = Script::TweenOnRepeatAdd,
                 finish = Script::TweenOnFinishAdd;
    // Each row starts one pass short of an end and lands 2 beyond it: 9 + 3 = 12, or 1 - 3 = -2,
    // on a duration of 10. Mode 0 stops at the end reached. Mode 1 reflects at the far end (20 -
    // 12 = 8) and finishes at the near one; mode 2 reflects at both. Mode 3 wraps (12 - 10 = 2).
    // Mode 4 wraps too and shifts the start by the whole change, so time 2 from start 100 gives x
    // = 120.
    const struct
    {
        double mode, time, rate;
        double wantTime, wantRate, wantStart, wantX, wantState; // wantState 1: still playing
        double event;
    } cases[] = {
        {0, 9, 3, 10, 3, 0, 100, -10, finish}, {0, 1, -3, 0, -3, 0, 0, -10, finish},
        {1, 9, 3, 8, -3, 0, 80, 1, bounce},    {1, 1, -3, 0, -3, 0, 0, -10, finish},
        {2, 9, 3, 8, -3, 0, 80, 1, bounce},    {2, 1, -3, 2, 3, 0, 20, 1, bounce},
        {3, 9, 3, 2, 3, 0, 20, 1, loop},       {3, 1, -3, 8, -3, 0, 80, 1, loop},
        {4, 9, 3, 2, 3, 100, 120, 1, repeat},  {4, 1, -3, 8, -3, -100, -20, 1, repeat},
    };
    for (const auto& c : cases)
    {
        CInstance* target = NewInstance();
        const double id = Created(target);
        for (int32_t adder :
             {Script::TweenOnFinishAdd, Script::TweenOnBounceAdd, Script::TweenOnLoopAdd, Script::TweenOnRepeatAdd})
            Run(adder, {id, Id(m_Watcher), kRecorder, adder});
        Run(Script::TweenPlayOnce, {id, Script::EaseLinear, 0, 100, 10, c.mode});
        const Value t = Record(id);
        // Written after the play call, which starts the tween afresh. Rate and Direction are
        // separate cells, so both are given the same sign.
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
        // While a tween plays, its State cell holds the target's id; a stopped one holds -10. The
        // 1 in the table merely stands for the former.
        EXPECT_EQ(TweenLib::Real(t, TweenCell::State), c.wantState == 1 ? Id(target) : c.wantState) << label;
        EXPECT_EQ(Events(), std::vector<double>{c.event}) << label;
        // A tween still playing would go on through the steps of later rows and add its own events
        // to theirs.
        Run(Script::TweenDestroy, {id});
    }
}

TEST_F(TweenerStep, DelaysCountInTheTweensOwnTimeAndStartInListOrder)
{
    CInstance* target = NewInstance();
    const double id = Created(target);
    Run(Script::TweenOnPlayAdd, {id, Id(m_Watcher), kRecorder, 1});
    // A delay already run out starts its tween in the next pass even while gameplay is paused.
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    // Both delays belong to the same tween, so one list holds a delay that has run out and one
    // that has not.
    const double now = Run(Script::TweenPlayOnceDelay, {id, 0, Script::EaseLinear, 0, 100, 10}).Real();
    const double later = Run(Script::TweenPlayOnceDelay, {id, 2, Script::EaseLinear, 0, 100, 10}).Real();
    Step();
    EXPECT_EQ(Run(Script::TweenDelayExists, {now}).Real(), 0);
    EXPECT_EQ(Run(Script::TweenDelayGetTime, {later}).Real(), 2) << "a delay with time left waits";
    EXPECT_EQ(X(target), 10) << "the tween phase still runs";
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);

    // Two delays that run out in one pass start the tween twice; the second start holds. The tween's own
    // scale speeds the countdown whatever its direction.
    Run(Script::TweenDelayCancel, {id, later});
    Run(Script::TweenStop, {id});
    const double first = Run(Script::TweenPlayOnceDelay, {id, 4, Script::EaseLinear, 0, 50, 10}).Real();
    const double second = Run(Script::TweenPlayOnceDelay, {id, 3, Script::EaseLinear, 200, 300, 10}).Real();
    // The countdown uses the size of the rate: 4 goes to 2 and 0, 3 goes to 1 and -1, so both end
    // in the second step. The start then makes the rate positive, which is why x ends at 200 + 2 *
    // 10 and not below 200.
    TweenLib::SetCell(Record(id), TweenCell::Rate, -2);
    s_Recorded.clear();
    Step();
    EXPECT_EQ(Run(Script::TweenDelayGetTime, {first}).Real(), 2);
    Step();
    EXPECT_EQ(s_Recorded.size(), 2u) << "played twice in one pass";
    EXPECT_EQ(Cell(id, TweenCell::Start), 200);
    EXPECT_EQ(X(target), 220) << "restarted at the second delay's start, then one pass at scale 2";
    EXPECT_EQ(Run(Script::TweenDelayExists, {second}).Real(), 0);
    EXPECT_EQ(Cell(id, TweenCell::Delays), -1);
}

TEST_F(TweenerStep, AnObjectTargetCountsADelayDownOncePerInstanceAndStartsItOnce)
{
    NewInstance();
    NewInstance(); // with the watcher, three instances of the object
    const double id =
        Run(Script::TweenCreate, {Object::obj_graphics_scale, Script::x__, 0, Script::EaseLinear, 0, 100, 10}).Real();
    Run(Script::TweenOnPlayAdd, {id, Id(m_Watcher), kRecorder, 1});
    // Each of the three instances takes 1 off in a pass: 5 falls to 2 in the first step. In the
    // second, the second instance brings it to 0 and starts the tween, and the third must not
    // start it again.
    const double delay = Run(Script::TweenPlayOnceDelay, {id, 5}).Real();
    Step();
    EXPECT_EQ(Run(Script::TweenDelayGetTime, {delay}).Real(), 2);
    Step();
    EXPECT_EQ(s_Recorded.size(), 1u) << "the other instances find the delay ended";
    EXPECT_EQ(Run(Script::TweenDelayExists, {delay}).Real(), 0);
}

TEST_F(TweenerStep, TheAutoCleanWalksTenTweensAStepFromTheEnd)
{
    CInstance* tweener = Tweener();
    Step();
    EXPECT_EQ(GetReal(tweener, VAR(autoCleanIndex)), 0) << "nothing to walk";
    CInstance* target = NewInstance();
    std::vector<double> ids;
    for (int32_t i = 0; i < 25; ++i)
        ids.push_back(Created(target));
    // Destroyed tweens at positions 20, 10 and 2 leave the list only when the walk reaches them.
    for (int32_t position : {20, 10, 2})
        Run(Script::TweenDestroy, {ids[position]});
    const double tweens = GetReal(tweener, VAR(tweens));
    // A step visits up to ten positions below the index and, on reaching the front, reloads the
    // index with the list's size. The first step merely loads 25; the next visits 24 to 15 and
    // drops position 20, then 14 to 5 drops 10, and 4 to 0 drops 2 and reloads 22. Going from the
    // end, a removal shifts no position still to be visited.
    const struct
    {
        double index;
        int32_t size;
    } walk[] = {{25, 25}, {15, 24}, {5, 23}, {22, 22}, {12, 22}};
    for (const auto& w : walk)
    {
        Step();
        EXPECT_EQ(GetReal(tweener, VAR(autoCleanIndex)), w.index);
        EXPECT_EQ(TweenLib::ListSize(tweens), w.size) << "at index " << w.index;
    }
}

TEST_F(TweenerStep, TheEventCleanerTakesOneListAStepSmallestIdFirst)
{
    CInstance* target = NewInstance();
    const double a = Created(target);
    const double b = Created(target);
    std::vector<CInstance*> doomed;
    // Tween b gets its stop list before a does, so the order of the list ids need not follow that
    // of the tweens. The expected order is therefore taken from the ids themselves below.
    for (double id : {b, a})
        for (int32_t i = 0; i < 9; ++i)
        {
            doomed.push_back(NewInstance());
            Run(Script::TweenOnStopAdd, {id, Id(doomed.back()), kRecorder});
        }
    const auto listOf = [&](double id)
    { return TweenLib::MapGet(Cell(id, TweenCell::Events), TweenEvent::Stop).Real(); };
    const double first = std::min(listOf(a), listOf(b));
    const double second = std::max(listOf(a), listOf(b));
    for (CInstance* instance : doomed)
        Call(BUILTIN(instance_destroy), instance, instance);
    Step();
    // A list has one leading cell besides its callbacks: nine callbacks make a size of 10, and 1
    // is left when they are gone.
    EXPECT_EQ(TweenLib::ListSize(first), 1);
    EXPECT_EQ(TweenLib::ListSize(second), 10);
    Step();
    EXPECT_EQ(TweenLib::ListSize(second), 1);
}

TEST_F(TweenerStep, APersistentRoomGivesBackItsTweensReversedAndDestroysThoseOfVanishedTargets)
{
    CInstance* asleep = NewInstance();
    CInstance* awake = NewInstance();
    CInstance* gone = NewInstance();
    const double a = Created(asleep);
    const double b = Created(awake);
    const double c = Created(gone);
    Deactivate(asleep);
    Call(BUILTIN(instance_destroy), gone, gone);
    // The room's end sets aside the tweens whose targets exist. To tell a sleeping target from a
    // vanished one it has to wake it, and must put it back to sleep afterwards.
    RoomEvent(Script::TVTS_Tweener_RoomEnd);
    EXPECT_FALSE(asleep->IsActive()) << "woken only for the test";
    EXPECT_FALSE(Exists(c)) << "destroyed, not parked";
    CInstance* tweener = Tweener();
    const double tweens = GetReal(tweener, VAR(tweens));
    EXPECT_EQ(TweenLib::ListSize(tweens), 1) << "only the destroyed record waits for the auto-clean";
    const double meanwhile = Created(m_Watcher);
    // An index beyond the list's end, which the room's start must reset because the list it walks
    // has just changed.
    Set(tweener, VAR(autoCleanIndex), 7);
    RoomEvent(Script::TVTS_Tweener_RoomStart);
    EXPECT_EQ(GetReal(tweener, VAR(autoCleanIndex)), 0);
    // Expected order: the destroyed record of c, the tween made meanwhile, then the parked ones as
    // b, a. The size is asserted so that the test ends here before reading positions that may not
    // exist.
    ASSERT_EQ(TweenLib::ListSize(tweens), 4);
    EXPECT_EQ(TweenLib::Real(TweenLib::ListGet(tweens, 1), TweenCell::Id), meanwhile);
    EXPECT_EQ(TweenLib::Real(TweenLib::ListGet(tweens, 2), TweenCell::Id), b);
    EXPECT_EQ(TweenLib::Real(TweenLib::ListGet(tweens, 3), TweenCell::Id), a);
}
