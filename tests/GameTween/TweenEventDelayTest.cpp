// Callbacks on tween and delay events as the game hangs them on its tweens, and delayed starts counted
// down by the shared tweener.
#include "tests/GameTween/TweenWorld.h"
#include "tests/fixtures/ErrorReport.h"

using namespace Game;

class TweenEvents : public TweenWorld
{
protected:
    double Created(CInstance* target, double duration = 4)
    {
        return Run(Script::TweenCreate, {Id(target), Script::x__, 0, Script::EaseLinear, 0, 100, duration}).Real();
    }
    double ListOf(double id, double event) { return TweenLib::MapGet(Cell(id, TweenCell::Events), event).Real(); }
    void SetUp() override
    {
        TweenWorld::SetUp();
        m_Target = NewInstance();
        m_Watcher = NewInstance();
    }
    CInstance* m_Target = nullptr;
    CInstance* m_Watcher = nullptr;
};

TEST_F(TweenEvents, CallbacksRunAsTheirTargetWithTheirStoredArgumentsInOrder)
{
    const double id = Created(m_Target);
    const double first = Run(Script::TweenOnPlayAdd, {id, Id(m_Watcher), kRecorder}).Real();
    const double second = Run(Script::TweenOnPlayAdd, {id, Id(m_Target), kRecorder, 5, 7}).Real();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    const double list = ListOf(id, TweenEvent::Play);
    EXPECT_EQ(TweenLib::ListSize(list), 3);
    EXPECT_EQ(TweenLib::ListGet(list, 0).Real(), 1) << "element 0 is the enabled flag";
    m_pSelf->m_ID = 123456;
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
    const double destroyed = Call(BUILTIN(ds_map_create), m_pSelf, m_pSelf).Real();
    Call(BUILTIN(ds_map_destroy), m_pSelf, m_pSelf, {destroyed});
    struct Case
    {
        double map, event;
        const char* report;
        size_t runs;
    };
    CaughtErrors errors;
    for (const Case c : {Case{-1, TweenEvent::Stop, "", 0}, Case{events, TweenEvent::Play, "", 0},
                         Case{events, TweenEvent::Stop, "", 1},
                         Case{destroyed, TweenEvent::Stop, "Data structure with index does not exist.", 0},
                         Case{events + 5000, TweenEvent::Stop, "Data structure with index does not exist.", 0}})
    {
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
    Run(Script::TweenOnStopRemove, {id, removed});
    EXPECT_EQ(Run(Script::TweenCallbackExists, {removed}).Real(), 0);
    Run(Script::TweenStop, {id});
    ASSERT_EQ(s_Recorded.size(), 1u);
    EXPECT_EQ(s_Recorded[0].arguments, std::vector<double>{2});
    EXPECT_EQ(TweenLib::ListSize(ListOf(id, TweenEvent::Stop)), 2) << "the dead callback is dropped when it is met";

    s_Recorded.clear();
    Run(Script::TweenOnPauseEnable, {id, 0});
    EXPECT_EQ(TweenLib::ListSize(ListOf(id, TweenEvent::Pause)), 1) << "the list holds only its flag";
    Run(Script::TweenOnPauseAdd, {id, Id(m_Watcher), kRecorder});
    Run(Script::TweenPlayOnce, {id});
    Run(Script::TweenPause, {id});
    EXPECT_TRUE(s_Recorded.empty());
    Run(Script::TweenOnPauseEnable, {id, 1});
    Run(Script::TweenResume, {id});
    Run(Script::TweenPause, {id});
    EXPECT_EQ(s_Recorded.size(), 1u);

    s_Recorded.clear();
    const double cleared = Run(Script::TweenOnResumeAdd, {id, Id(m_Watcher), kRecorder}).Real();
    Run(Script::TweenOnResumeClear, {id});
    EXPECT_EQ(Run(Script::TweenCallbackExists, {cleared}).Real(), 0);
    Run(Script::TweenResume, {id});
    EXPECT_TRUE(s_Recorded.empty());
    Run(Script::TweenOnResumeAdd, {id, Id(m_Watcher), kRecorder});
    Run(Script::TweenPause, {id});
    s_Recorded.clear();
    Run(Script::TweenResume, {id});
    EXPECT_EQ(s_Recorded.size(), 1u) << "a new callback after a clear runs";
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
    Call(BUILTIN(instance_destroy), gone, gone);
    Deactivate(asleep);
    EXPECT_EQ(Run(Script::TweenCallbackExists, {sleeping}).Real(), 1);
    Run(Script::TweenStop, {id});
    ASSERT_EQ(s_Recorded.size(), 2u);
    EXPECT_EQ(s_Recorded[0].arguments, std::vector<double>{1});
    EXPECT_EQ(s_Recorded[1].arguments, std::vector<double>{4});
    EXPECT_EQ(TweenLib::ListSize(ListOf(id, TweenEvent::Stop)), 4);
    EXPECT_FALSE(TweenLib::IsArray(TweenLib::FindCallback(dropped)));
    EXPECT_FALSE(asleep->IsActive());
}

TEST_F(TweenEvents, TheEventCleanerSweepsAListThatReachedTenElements)
{
    const double id = Created(m_Target);
    std::vector<CInstance*> doomed;
    for (int32_t i = 0; i < 9; ++i)
    {
        doomed.push_back(NewInstance());
        Run(Script::TweenOnLoopAdd, {id, Id(doomed.back()), kRecorder});
    }
    const double list = ListOf(id, TweenEvent::Loop);
    EXPECT_EQ(TweenLib::ListSize(list), 10);
    for (CInstance* instance : doomed)
        Call(BUILTIN(instance_destroy), instance, instance);
    Step();
    EXPECT_EQ(TweenLib::ListSize(list), 1) << "only the flag is left";
    EXPECT_EQ(TweenLib::MapSize(Global(VAR(TVTS_MAP_CALLBACK))), 0);
}

TEST_F(TweenEvents, ADelayStartsItsTweenWhenItRunsOut)
{
    const double id = Created(m_Target, 10);
    const double delay = Run(Script::TweenPlayOnceDelay, {id, 3, Script::EaseLinear, 50, 60, 10, 3}).Real();
    EXPECT_EQ(delay, 1);
    Run(Script::TweenDelayOnFinishAdd, {delay, Id(m_Watcher), kRecorder, 9});
    Run(Script::TweenOnPlayAdd, {id, Id(m_Watcher), kRecorder, 8});
    Step(2);
    EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), 1);
    EXPECT_EQ(Run(Script::TweenDelayGetTime, {delay}).Real(), 1);
    Step();
    // Started in the third update, played once in the same update's tween phase.
    EXPECT_EQ(X(m_Target), 51);
    EXPECT_EQ(Cell(id, TweenCell::PlayMode), 3);
    ASSERT_EQ(s_Recorded.size(), 2u);
    EXPECT_EQ(s_Recorded[0].arguments, std::vector<double>{8}) << "the play event first";
    EXPECT_EQ(s_Recorded[1].arguments, std::vector<double>{9}) << "then the delay's finish";
    EXPECT_EQ(Run(Script::TweenDelayExists, {delay}).Real(), 0);
    EXPECT_EQ(Cell(id, TweenCell::Delays), -1);
    EXPECT_EQ(TweenLib::ListSize(GetReal(Tweener(), VAR(delayedTweens))), 0);
}

TEST_F(TweenEvents, DelaysPauseCancelFinishAndWaitWhileGameplayIsPaused)
{
    const double id = Created(m_Target, 10);
    const double a = Run(Script::TweenPlayOnceDelay, {id, 2}).Real();
    Run(Script::TweenDelayPause, {id});
    Step(4);
    EXPECT_EQ(Run(Script::TweenDelayGetTime, {a}).Real(), 2) << "a paused delay keeps its time";
    Run(Script::TweenDelayResume, {id, a});
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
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
    Run(Script::TweenDelayFinish, {id});
    EXPECT_EQ(X(m_Target), 20) << "finishing a delay starts its tween at once";
    EXPECT_EQ(s_Recorded.size(), 1u);
    EXPECT_EQ(Run(Script::TweenDelayExists, {b}).Real(), 0);
}

TEST_F(TweenEvents, ADelayedFireWaitsStoppedAndInstallsItsPropertyWhenItStarts)
{
    const Value pair = Run(Script::TweenFireDelay, {Id(m_Target), Script::x__, 0, Script::EaseLinear, 0, 10, 2, 1});
    const double id = TweenLib::Real(pair, 0);
    const double delay = TweenLib::Real(pair, 1);
    EXPECT_TRUE(Exists(id));
    EXPECT_EQ(Run(Script::TweenIsStopped, {id}).Real(), 1);
    Run(Script::TweenDelayPropertySetter, {delay, Script::y__});
    Step();
    EXPECT_EQ(Cell(id, TweenCell::Property), Script::y__);
    EXPECT_EQ(Y(m_Target), 5) << "the new property takes the values";
    Step();
    EXPECT_EQ(Y(m_Target), 10);
    EXPECT_FALSE(Exists(id)) << "destroyed when done once its delay has gone";
}
