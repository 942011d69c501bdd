// Performing events: lookup through parents, overriding and event_inherited, the collision rule, the
// nesting limit, the restricted phase and the event built-ins.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/ZVError.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Object/Object_Function.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Stages.h"
#include "Files/timeline/TimeLine_Main.h"
#include "ObjectTestSupport.h"
#include "tests/fixtures/Values.h"

#include <cmath>
#include <functional>

namespace ObjectTest
{
namespace
{

class EventDispatch : public ObjectWorld
{
public:
    // Spawn for code run by the events, which is no member of the world.
    static CInstance* SpawnIn(EventDispatch* world, int32_t objectIndex) { return world->Spawn(objectIndex); }

protected:
    // One object whose Step event calls the entry's function, and three instances of it.
    void LoadThreeSteppers(CodeTableEntry* entry)
    {
        Load({MakeObject("obj_stepper", -1, {{EVENT_STEP, EVENT_STEP_NORMAL, 0}})});
        FindObject(0)->GetEvent(EVENT_STEP, EVENT_STEP_NORMAL)->m_pCode->m_pEntry = entry;
        ObjectLists_Build();
        for (int32_t i = 0; i < 3; ++i)
            Spawn(0);
    }
};

TEST_F(EventDispatch, InheritedEventRunsTheAncestorsCodeWithTheAncestorAsEventObject)
{
    Load({MakeObject("obj_grand", -1, {{EVENT_STEP, EVENT_STEP_NORMAL, CODE_A}, {EVENT_ALARM, 3, CODE_C}}),
          MakeObject("obj_parent", 0, {{EVENT_STEP, EVENT_STEP_NORMAL, CODE_B}}), MakeObject("obj_child", 1, {})});
    CInstance* child = Spawn(2);
    CInstance* other = Spawn(0);

    EXPECT_TRUE(PerformEvent(child, other, 2, EVENT_STEP, EVENT_STEP_NORMAL));
    EXPECT_TRUE(PerformEvent(child, other, 2, EVENT_ALARM, 3));
    EXPECT_TRUE(PerformEvent(child, other, 0, EVENT_STEP, EVENT_STEP_NORMAL));
    ASSERT_EQ(Tags(), "BCA") << "the nearest definition wins: the parent's Step overrides the grandparent's";
    EXPECT_EQ(Log()[0].object, 1) << "event_object is the object whose table held the event";
    EXPECT_EQ(Log()[1].object, 0);
    EXPECT_EQ(Log()[0].self, child);
    EXPECT_EQ(Log()[0].other, other);
    EXPECT_EQ(Log()[1].type, EVENT_ALARM);
    EXPECT_EQ(Log()[1].number, 3);
    EXPECT_EQ(g_EventObject, 0) << "the current event is restored afterwards";
    EXPECT_EQ(g_PerformEventDepth, 0);

    EXPECT_FALSE(PerformEvent(child, other, 2, EVENT_ALARM, 4)) << "no event anywhere in the chain";
    EXPECT_FALSE(PerformEvent(child, other, 7, EVENT_STEP, 0)) << "no such object";
    EXPECT_EQ(Tags(), "BCA");

    int32_t owner = -1;
    EXPECT_NE(Event_Find(2, EVENT_STEP, EVENT_STEP_NORMAL, &owner), nullptr);
    EXPECT_EQ(owner, 1);
    EXPECT_TRUE(FindObject(2)->HasEvent(EVENT_ALARM, 3));
    EXPECT_FALSE(FindObject(1)->HasEvent(EVENT_ALARM, 4));
    EXPECT_TRUE(FindObject(2)->IsChildOf(0));
    EXPECT_FALSE(FindObject(2)->IsChildOf(2)) << "an object is not its own ancestor";
}

TEST_F(EventDispatch, EventInheritedWalksUpFromTheObjectThatHeldTheRunningEvent)
{
    // Each level calls event_inherited; the middle level inherits its Step without defining it.
    Load({MakeObject("obj_grand", -1, {{EVENT_STEP, 0, CODE_A}}),
          MakeObject("obj_parent", 0, {{EVENT_STEP, 0, CODE_A_INHERITED}}), MakeObject("obj_middle", 1, {}),
          MakeObject("obj_child", 2, {{EVENT_STEP, 0, CODE_B_INHERITED}})});
    CInstance* child = Spawn(3);
    EXPECT_TRUE(PerformInstanceEvent(child, child, EVENT_STEP, 0));
    ASSERT_EQ(Tags(), "baA");
    EXPECT_EQ(Log()[0].object, 3);
    EXPECT_EQ(Log()[1].object, 1) << "the middle object has no Step: the parent's runs in its place";
    EXPECT_EQ(Log()[2].object, 0);
    for (const Ran& ran : Log())
        EXPECT_EQ(ran.self, child) << "every level runs on the same instance";

    Log().clear();
    RValue result{};
    g_EventObject = 0;
    F_EventInherited(&result, child, child, 0, nullptr);
    g_EventObject = 99;
    F_EventInherited(&result, child, child, 0, nullptr);
    EXPECT_EQ(Tags(), "") << "no parent, or no current object: nothing runs";
}

// Code that runs outside any event (room and instance creation code, run at a room's start) sees the event
// state that the last event, or the preparation of the objects at load, left behind: event_inherited there
// runs nothing, where it ran the parent's version of that stale event on self.
TEST_F(EventDispatch, EventInheritedOutsideAnyEventRunsNothing)
{
    Load({MakeObject("obj_parent", -1, {{EVENT_STEP, 0, CODE_A}}), MakeObject("obj_child", 0, {{EVENT_STEP, 0, CODE_C}})});
    CInstance* self = Spawn(1);
    ASSERT_TRUE(Object_Prepare());
    ASSERT_EQ(g_PerformEventDepth, 0);
    RValue result{};
    F_EventInherited(&result, self, self, 0, nullptr);
    g_EventState = {EVENT_STEP, 0, 1, false};
    F_EventInherited(&result, self, self, 0, nullptr);
    EXPECT_EQ(Tags(), "");
    EXPECT_EQ(LastError(), "");
}

TEST_F(EventDispatch, EventInheritedInATimeLineMomentRunsNothingAndReportsNothing)
{
    // Time line 1 shares its index with obj_child, whose parent has a Step event and a user event.
    Load({MakeObject("obj_parent", -1, {{EVENT_STEP, 0, CODE_A}, {EVENT_OTHER, EVENT_OTHER_USER0, CODE_B}}),
          MakeObject("obj_child", 0, {{EVENT_STEP, 0, CODE_C}})});
    CInstance* self = Spawn(1);
    // As a moment at step 0 or 10 of time line 1 runs: the event kind of time lines, the moment's time.
    for (int32_t time : {0, int32_t(EVENT_OTHER_USER0)})
    {
        SCOPED_TRACE(testing::Message() << "moment " << time);
        g_EventObject = 1;
        g_EventType = EVENT_TIMELINE;
        g_EventNumber = time;
        RValue result{};
        F_EventInherited(&result, self, self, 0, nullptr);
        EXPECT_EQ(Tags(), "") << "a moment has no parent event";
        EXPECT_EQ(LastError(), "");
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_NONE) << "the game goes on";
        ForgetErrors();
        Log().clear();
    }
}

TEST_F(EventDispatch, CollisionEventOfAParentFiresForChildrenOfTheOtherObject)
{
    // obj_wall (0) <- obj_brick (1); obj_ball (2) collides with walls; obj_ghost (3) with nothing.
    Load({MakeObject("obj_wall", -1, {}), MakeObject("obj_brick", 0, {}),
          MakeObject("obj_ball", -1, {{EVENT_COLLISION, 0, CODE_A}, {EVENT_COLLISION, 2, CODE_B}}),
          MakeObject("obj_small_ball", 2, {}), MakeObject("obj_ghost", -1, {})});
    int32_t owner = -1;
    EXPECT_NE(Event_Find(3, EVENT_COLLISION, 1, &owner), nullptr) << "a child of obj_ball hitting a brick";
    EXPECT_EQ(owner, 2);
    EXPECT_NE(Event_Find(2, EVENT_COLLISION, 3, &owner), nullptr) << "obj_ball hitting a child of obj_ball";
    EXPECT_EQ(Event_Find(4, EVENT_COLLISION, 1, nullptr), nullptr);
    EXPECT_EQ(Event_Find(2, EVENT_COLLISION, 4, nullptr), nullptr) << "obj_ghost descends from nothing listed";
    EXPECT_FALSE(FindObject(2)->HasEvent(EVENT_COLLISION, 1)) << "HasEvent follows parents only";

    CInstance* ball = Spawn(3);
    CInstance* brick = Spawn(1);
    EXPECT_TRUE(PerformEvent(ball, brick, 3, EVENT_COLLISION, 1));
    ASSERT_EQ(Tags(), "A");
    EXPECT_EQ(Log()[0].number, 1) << "event_number stays the other object's own index";
}

TEST_F(EventDispatch, ThirtyTwoNestedEventsRunAndTheThirtyThirdIsAFatalError)
{
    Load({MakeObject("obj_loop", -1, {{EVENT_OTHER, EVENT_OTHER_USER0, CODE_RECURSE}})});
    CInstance* self = Spawn(0);
    g_EventType = 8;
    g_EventNumber = 64;
    g_EventObject = 5;
    EXPECT_TRUE(PerformInstanceEvent(self, self, EVENT_OTHER, EVENT_OTHER_USER0));
    ASSERT_EQ(Log().size(), 32u);
    EXPECT_EQ(Log().back().depth, 32);
    EXPECT_NE(LastError().find(
                  "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"),
              std::string::npos)
        << LastError();
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT) << "a fatal error ends the game at the end of the frame";
    EXPECT_EQ(g_PerformEventDepth, 0) << "every level gave its count back";
    EXPECT_EQ(g_EventType, 8);
    EXPECT_EQ(g_EventNumber, 64);
    EXPECT_EQ(g_EventObject, 5);
}

// Once the nesting limit is met no event starts until the events then open have returned: the code after the
// refused one goes on, and a recursion that calls itself twice would meet the limit 2^32 times over. That holds
// on a persistent instance, whose Other events pass the stop that the error asks for, and in a debugger's watch,
// where the error asks for none.
TEST_F(EventDispatch, AfterTheNestingLimitNoEventStartsUntilTheOpenOnesReturn)
{
    Pack::Object branching = MakeObject("obj_branch", -1, {{EVENT_OTHER, EVENT_OTHER_USER0, CODE_BRANCH}});
    branching.persistent = true;
    Load({branching});
    CInstance* self = Spawn(0);
    for (const bool watch : {false, true})
    {
        SCOPED_TRACE(watch ? "in a watch" : "in the game");
        Log().clear();
        g_WatchEvaluation = watch;
        EXPECT_TRUE(PerformInstanceEvent(self, self, EVENT_OTHER, EVENT_OTHER_USER0));
        g_WatchEvaluation = false;
        g_WatchError = false;
        EXPECT_EQ(Log().size(), 32u) << "only the levels up to the limit ran";
        EXPECT_EQ(g_PerformEventDepth, 0);
        ForgetErrors();
    }
    Log().clear();
    PerformInstanceEvent(self, self, EVENT_OTHER, EVENT_OTHER_USER0);
    EXPECT_EQ(Log().size(), 32u) << "once they have returned, events run again";
}

TEST_F(EventDispatch, InvalidEventArgumentsAreAFatalErrorAndRunNothing)
{
    Load({MakeObject("obj_a", -1, {{EVENT_STEP, 0, CODE_A}})});
    CInstance* self = Spawn(0);
    struct Case
    {
        int32_t kind, number;
    };
    for (const Case& c : {Case{12, 0}, Case{-1, 0}, Case{EVENT_STEP, -1}, Case{100000, 0}})
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " number " << c.number);
        EXPECT_FALSE(PerformEvent(self, self, 0, c.kind, c.number));
        EXPECT_NE(LastError().find("Invalid event argument"), std::string::npos) << LastError();
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT) << "the error is fatal";
        ForgetErrors();
    }
    EXPECT_EQ(FindObject(0)->GetEvent(EVENT_STEP, 1000), nullptr) << "a number past the array is simply absent";
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Tags(), "");
}

TEST_F(EventDispatch, PendingRoomChangeRunsOnlyCreateDestroyAlarmAndOtherOnPersistentInstancesOrRooms)
{
    std::initializer_list<Ev> every = {
        {EVENT_CREATE, 0, CODE_A},    {EVENT_DESTROY, 0, CODE_A}, {EVENT_ALARM, 0, CODE_A}, {EVENT_STEP, 0, CODE_A},
        {EVENT_KEYBOARD, 65, CODE_A}, {EVENT_OTHER, 4, CODE_A},   {EVENT_DRAW, 0, CODE_A}};
    Pack::Object persistent = MakeObject("obj_persistent", -1, every);
    persistent.persistent = true;
    Load({MakeObject("obj_plain", -1, every), persistent});
    CInstance* plain = Spawn(0);
    CInstance* kept = Spawn(1);

    struct Case
    {
        int32_t kind, number;
        bool runsWhenPersistent;
    };
    const Case cases[] = {{EVENT_CREATE, 0, true}, {EVENT_DESTROY, 0, true},    {EVENT_ALARM, 0, true},
                          {EVENT_STEP, 0, false},  {EVENT_KEYBOARD, 65, false}, {EVENT_OTHER, 4, true},
                          {EVENT_DRAW, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        for (int32_t request : {0, ROOM_REQUEST_END_GAME, ROOM_REQUEST_RESTART})
        {
            RoomRequest = request;
            m_Room.m_Persistent = 0;
            Log().clear();
            EXPECT_FALSE(PerformInstanceEvent(plain, plain, c.kind, c.number));
            EXPECT_FALSE(PerformObjectEvent(plain, plain, 0, c.kind, c.number));
            EXPECT_EQ(Tags(), "") << "nothing runs on a plain instance in a plain room";

            PerformInstanceEvent(kept, kept, c.kind, c.number);
            PerformObjectEvent(kept, kept, 0, c.kind, c.number);
            m_Room.m_Persistent = 1;
            PerformInstanceEvent(plain, plain, c.kind, c.number);
            EXPECT_EQ(Tags(), c.runsWhenPersistent ? "AAA" : "");
        }
        RoomRequest = ROOM_REQUEST_NONE;
        m_Room.m_Persistent = 0;
        Log().clear();
        EXPECT_TRUE(PerformInstanceEvent(plain, plain, c.kind, c.number)) << "without a request every event runs";
    }
    EXPECT_FALSE(PerformInstanceEvent(nullptr, plain, EVENT_STEP, 0)) << "no self, no event";
}

TEST_F(EventDispatch, EventBuiltinsFireOnSelfWithTheCallersOther)
{
    Load({MakeObject("obj_base", -1, {{EVENT_DRAW, 0, CODE_C}}),
          MakeObject("obj_a", -1, {{EVENT_OTHER, 13, CODE_A}, {EVENT_KEYPRESS, 160, CODE_B}})});
    CInstance* self = Spawn(1);
    CInstance* other = Spawn(0);
    RValue result{};
    RValue three[3] = {};
    three[0].kind = three[1].kind = three[2].kind = VALUE_REAL;

    three[0].val = 3;
    F_EventUser(&result, self, other, 1, three);
    three[0].val = EVENT_KEYPRESS;
    three[1].val = 160;
    F_EventPerform(&result, self, other, 2, three);
    three[0].val = 0;
    three[1].val = EVENT_DRAW;
    three[2].val = 0;
    F_EventPerformObject(&result, self, other, 3, three);
    ASSERT_EQ(Tags(), "ABC") << "event_user(3) is Other 13; event_perform_object uses the given object's table";
    EXPECT_EQ(Log()[0].number, 13);
    for (const Ran& ran : Log())
    {
        EXPECT_EQ(ran.self, self);
        EXPECT_EQ(ran.other, other);
    }
}

// An object that is no whole number of 32 bits names none: event_perform_object runs no object's event, where
// the object was read as 0, or by its low bits, and its event ran on self.
TEST_F(EventDispatch, PerformObjectOfAnObjectThatIsNoWholeNumberRunsNothing)
{
    Load({MakeObject("obj_base", -1, {{EVENT_DRAW, 0, CODE_C}}), MakeObject("obj_a", -1, {})});
    CInstance* self = Spawn(1);
    RValue nan{}, inf{}, wide{};
    nan.kind = inf.kind = VALUE_REAL;
    nan.val = std::nan("");
    inf.val = -INFINITY;
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t(1) << 32;
    for (const RValue& object : {nan, inf, wide})
    {
        RValue three[3] = {object, {}, {}};
        three[1].kind = three[2].kind = VALUE_REAL;
        three[1].val = EVENT_DRAW;
        three[2].val = 0;
        RValue result{};
        F_EventPerformObject(&result, self, self, 3, three);
    }
    EXPECT_EQ(Tags(), "");
}

// A user number that is no number at all names no event either. Its type error returns where the game's code
// goes on after an error (a debugger's watch), and the number must not then be read as -1, the user number of
// Other event 9 (No More Health).
TEST_F(EventDispatch, EventUserGivenAValueThatIsNoNumberRunsNothing)
{
    Load({MakeObject("obj_a", -1, {{EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH, CODE_A}})});
    CInstance* self = Spawn(0);
    g_WatchEvaluation = true;
    for (const RValue& given : {Fixture::Undefined(), Fixture::Kind(VALUE_PTR, 0x1000), Fixture::Kind(VALUE_UNSET)})
    {
        SCOPED_TRACE(testing::Message() << "kind " << given.kind);
        RValue user[1] = {given};
        RValue result{};
        F_EventUser(&result, self, self, 1, user);
        EXPECT_TRUE(g_WatchError) << "the type error is reported";
        g_WatchError = false;
    }
    g_WatchEvaluation = false;
    EXPECT_EQ(Tags(), "");
    RValue user[1] = {Fixture::Real(-1)};
    RValue result{};
    F_EventUser(&result, self, self, 1, user);
    EXPECT_EQ(Tags(), "A") << "the number -1 is user event -1";
}

// An event kind or number that is no whole number of 32 bits names no event: event_perform, event_user and
// event_perform_object report it as the invalid event argument it is and run nothing, where NaN and the
// infinities were read as 0 (the Create event, user event 0), and a 64-bit integer by its low bits.
TEST_F(EventDispatch, EventBuiltinsGivenAKindOrNumberThatIsNoWholeNumberRunNothing)
{
    Load({MakeObject("obj_a", -1,
                     {{EVENT_CREATE, 0, CODE_A}, {EVENT_OTHER, EVENT_OTHER_USER0, CODE_B}, {EVENT_STEP, 0, CODE_C}})});
    CInstance* self = Spawn(0);
    RValue nan{}, inf{}, wide{}, zero{}, other{};
    nan.kind = inf.kind = zero.kind = other.kind = VALUE_REAL;
    nan.val = std::nan("");
    inf.val = INFINITY;
    zero.val = 0;
    other.val = EVENT_OTHER;
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t(1) << 32;
    for (const RValue& bad : {nan, inf, wide})
    {
        SCOPED_TRACE(testing::Message() << "kind " << bad.kind);
        RValue result{};
        RValue kindBad[2] = {bad, zero};
        RValue numberBad[2] = {other, bad};
        RValue user[1] = {bad};
        RValue objectKindBad[3] = {zero, bad, zero};
        RValue objectNumberBad[3] = {zero, other, bad};
        const std::function<void()> calls[] = {
            [&] { F_EventPerform(&result, self, self, 2, kindBad); },
            [&] { F_EventPerform(&result, self, self, 2, numberBad); },
            [&] { F_EventUser(&result, self, self, 1, user); },
            [&] { F_EventPerformObject(&result, self, self, 3, objectKindBad); },
            [&] { F_EventPerformObject(&result, self, self, 3, objectNumberBad); },
        };
        for (const std::function<void()>& call : calls)
        {
            call();
            EXPECT_EQ(Tags(), "");
            EXPECT_NE(LastError().find("Invalid event argument"), std::string::npos) << LastError();
            ForgetErrors();
            Log().clear();
        }
    }
    RValue result{};
    RValue user[1] = {zero};
    F_EventUser(&result, self, self, 1, user);
    EXPECT_EQ(Tags(), "B") << "user event 0 itself still runs";
    EXPECT_EQ(LastError(), "");
}

// Called with no instance for self (a with-statement over a script object hands built-ins none), the event
// built-ins that name an object run nothing: an event's code always runs on an instance.
TEST_F(EventDispatch, EventBuiltinsGivenNoInstanceRunNothing)
{
    Load({MakeObject("obj_parent", -1, {{EVENT_STEP, 0, CODE_A}}),
          MakeObject("obj_child", 0, {{EVENT_STEP, 0, CODE_B}})});
    CInstance* other = Spawn(1);
    RValue result{};
    RValue three[3] = {};
    three[0].kind = three[1].kind = three[2].kind = VALUE_REAL;
    three[0].val = 1;
    three[1].val = EVENT_STEP;
    three[2].val = 0;
    F_EventPerformObject(&result, nullptr, other, 3, three);
    const EventState saved = g_EventState;
    g_EventState = {EVENT_STEP, 0, 1, false};
    F_EventInherited(&result, nullptr, other, 0, nullptr);
    g_EventState = saved;
    EXPECT_FALSE(PerformObjectEvent(nullptr, other, 1, EVENT_STEP, 0));
    EXPECT_EQ(Tags(), "");
    EXPECT_EQ(LastError(), "");
}

TEST_F(EventDispatch, PerformEventAllSkipsDeadInstancesAndWaitsForNoRoomChange)
{
    Load({MakeObject("obj_a", -1, {{EVENT_OTHER, EVENT_OTHER_ROOM_START, CODE_A}}), MakeObject("obj_none", -1, {})});
    CInstance* first = Spawn(0);
    CInstance* marked = Spawn(0);
    CInstance* deactivated = Spawn(0);
    Spawn(1);
    CInstance* last = Spawn(0);
    marked->m_Marked = 1;
    deactivated->m_Deactivated = 1;

    PerformEventAll(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    ASSERT_EQ(Tags(), "AA");
    EXPECT_EQ(Log()[0].self, first);
    EXPECT_EQ(Log()[0].other, first) << "each instance is its own other";
    EXPECT_EQ(Log()[1].self, last);

    Log().clear();
    RoomRequest = 3;
    m_Room.m_Persistent = 1;
    PerformEventAll(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    EXPECT_EQ(Tags(), "") << "a pending room change at the start stops the whole walk";
}

// An instance that makes a copy of itself in its Room Start event gives the copy no Room Start of its own:
// the walk is of the instances there when the event was called, wherever the copies join the list.
TEST_F(EventDispatch, PerformEventAllPassesOverTheInstancesItsEventsMake)
{
    static EventDispatch* s_World;
    static int32_t s_Ran;
    s_World = this;
    s_Ran = 0;
    CodeTableEntry copier{"obj_copier", [](CInstance*, CInstance*)
                          {
                              // Bounded, so that a walk that meets its copies ends the test rather than hanging it.
                              if (++s_Ran < 100) SpawnIn(s_World, 0);
                          }};
    Load({MakeObject("obj_copier", -1, {{EVENT_OTHER, EVENT_OTHER_ROOM_START, 0}})});
    FindObject(0)->GetEvent(EVENT_OTHER, EVENT_OTHER_ROOM_START)->m_pCode->m_pEntry = &copier;
    for (int32_t i = 0; i < 3; ++i)
        Spawn(0);
    PerformEventAll(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    EXPECT_EQ(s_Ran, 3);
}

TEST_F(EventDispatch, ActionRelativeFlagIsClearWhileAnEventRunsAndRestoredAfter)
{
    static bool seen = true;
    CodeTableEntry table[] = {{"obj_relative", [](CInstance*, CInstance*) { seen = g_ArgumentRelative; }}};
    Load({MakeObject("obj_a", -1, {{EVENT_STEP, 0, 0}})});
    CInstance* self = Spawn(0);
    CEvent* event = FindObject(0)->GetEvent(EVENT_STEP, 0);
    ASSERT_NE(event, nullptr);
    event->m_pCode->m_pEntry = &table[0];
    g_ArgumentRelative = true;
    EXPECT_TRUE(PerformEvent(self, self, 0, EVENT_STEP, 0));
    EXPECT_FALSE(seen);
    EXPECT_TRUE(g_ArgumentRelative);
    g_ArgumentRelative = false;
}

// While code may not run, a stage calls no compiled code, also when it was stopped by an earlier call.
TEST_F(EventDispatch, AStepStageCallsNoCodeOnceCodeMayNotRun)
{
    static int32_t calls;
    calls = 0;
    CodeTableEntry table[] = {{"obj_stepper",
                               [](CInstance*, CInstance*)
                               {
                                   if (++calls == 1) Run_SetRunCode(false);
                               }}};
    LoadThreeSteppers(&table[0]);

    Event_DispatchStep(EVENT_STEP_NORMAL);
    EXPECT_EQ(calls, 1) << "stopped by the first call";
    Event_DispatchStep(EVENT_STEP_NORMAL);
    EXPECT_EQ(calls, 1) << "stopped before the stage";
    Run_SetRunCode(true);
    Event_DispatchStep(EVENT_STEP_NORMAL);
    EXPECT_EQ(calls, 4);
}

// An event that changes the tables in the middle of a stage is seen by the very next instance: clearing the
// Step event in the first call leaves the others without one.
TEST_F(EventDispatch, AStepStageSeesTheTablesChangedByAnEarlierCall)
{
    static int32_t calls;
    calls = 0;
    CodeTableEntry table[] = {{"obj_stepper",
                               [](CInstance*, CInstance*)
                               {
                                   if (++calls == 1) FindObject(0)->GetEvent(EVENT_STEP, EVENT_STEP_NORMAL)->Clear();
                               }}};
    LoadThreeSteppers(&table[0]);

    Event_DispatchStep(EVENT_STEP_NORMAL);

    EXPECT_EQ(calls, 1) << "the cleared event runs for no later instance";
}

TEST_F(EventDispatch, AStepStageGivesEveryCallItsOwnEventStateAndStopsCallingOnceARoomChangeIsPending)
{
    struct Seen
    {
        int32_t type, number, object, depth;
        bool relative;
    };
    static std::vector<Seen> seen;
    seen.clear();
    // The first call leaves the event state changed; the second asks for another room.
    CodeTableEntry table[] = {{"obj_stepper",
                               [](CInstance*, CInstance*)
                               {
                                   seen.push_back({g_EventType, g_EventNumber, g_EventObject, g_PerformEventDepth,
                                                   g_ArgumentRelative});
                                   if (seen.size() == 1)
                                   {
                                       g_EventType = EVENT_ALARM;
                                       g_EventNumber = 5;
                                       g_EventObject = 7;
                                       g_ArgumentRelative = true;
                                   }
                                   else
                                       RoomRequest = 3;
                               }}};
    Load({MakeObject("obj_parent", -1, {{EVENT_STEP, EVENT_STEP_NORMAL, 0}}), MakeObject("obj_child", 0, {})});
    FindObject(0)->GetEvent(EVENT_STEP, EVENT_STEP_NORMAL)->m_pCode->m_pEntry = &table[0];
    ObjectLists_Build();
    for (int32_t i = 0; i < 3; ++i)
        Spawn(1);
    g_EventType = EVENT_DRAW;
    g_EventNumber = 64;
    g_EventObject = -1;
    g_ArgumentRelative = true;

    Event_DispatchStep(EVENT_STEP_NORMAL);

    ASSERT_EQ(seen.size(), 2u) << "with a room change pending, the third instance's Step does not run";
    for (const Seen& s : seen)
    {
        EXPECT_EQ(s.type, EVENT_STEP);
        EXPECT_EQ(s.number, EVENT_STEP_NORMAL);
        EXPECT_EQ(s.object, 0) << "event_object is the parent that holds the event";
        EXPECT_EQ(s.depth, 1);
        EXPECT_FALSE(s.relative);
    }
    EXPECT_EQ(g_EventType, EVENT_DRAW) << "the event state outside the stage comes back";
    EXPECT_EQ(g_EventNumber, 64);
    EXPECT_EQ(g_EventObject, -1);
    EXPECT_EQ(g_PerformEventDepth, 0);
    EXPECT_TRUE(g_ArgumentRelative);
    g_ArgumentRelative = false;
}

// Calls a resource built-in by name with real arguments.
void CallResourceBuiltin(const char* name, std::initializer_list<double> values)
{
    int32_t id = -1;
    if (!Code_Function_Find(name, &id)) Function_Resource_Init();
    ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
    std::vector<RValue> args;
    for (double v : values)
        args.push_back(Fixture::Real(v));
    RValue result;
    RValue_SetUndefined(&result);
    g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
}

// A Step event that sets a parent or clears an event has the lists rebuilt under the stage: the stage goes on
// with the objects after the one that ran, each of which steps once.
TEST_F(EventDispatch, AStepThatRebuildsTheListsRunsEveryLaterObjectOnce)
{
    static bool s_SetParent;
    static std::string s_Ran;
    CodeTableEntry table[] = {{"obj_first", [](CInstance*, CInstance*) { s_Ran += 'A'; }},
                              {"obj_middle",
                               [](CInstance*, CInstance*)
                               {
                                   s_Ran += 'B';
                                   if (s_Ran != "AB") return;
                                   if (s_SetParent)
                                       CallResourceBuiltin("object_set_parent", {1, 0});
                                   else
                                       CallResourceBuiltin("object_event_clear", {0, EVENT_STEP, EVENT_STEP_NORMAL});
                               }},
                              {"obj_last", [](CInstance*, CInstance*) { s_Ran += 'C'; }}};
    struct Case
    {
        const char* name;
        bool setParent;
        const char* next; // the frame after
    } cases[] = {
        {"a parent set on an earlier object gives it its Step from the next frame", true, "AABC"},
        {"an earlier object's Step cleared", false, "BC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_SetParent = c.setParent;
        Load({MakeObject("obj_first", -1, {{EVENT_STEP, EVENT_STEP_NORMAL, 0}}), MakeObject("obj_plain", -1, {}),
              MakeObject("obj_middle", -1, {{EVENT_STEP, EVENT_STEP_NORMAL, 0}}),
              MakeObject("obj_last", -1, {{EVENT_STEP, EVENT_STEP_NORMAL, 0}})});
        FindObject(0)->GetEvent(EVENT_STEP, EVENT_STEP_NORMAL)->m_pCode->m_pEntry = &table[0];
        FindObject(2)->GetEvent(EVENT_STEP, EVENT_STEP_NORMAL)->m_pCode->m_pEntry = &table[1];
        FindObject(3)->GetEvent(EVENT_STEP, EVENT_STEP_NORMAL)->m_pCode->m_pEntry = &table[2];
        ObjectLists_Build();
        for (int32_t object = 0; object < 4; ++object)
            Spawn(object);
        s_Ran.clear();
        Event_DispatchStep(EVENT_STEP_NORMAL);
        EXPECT_EQ(s_Ran, "ABC") << "the frame in which the middle object changes the tables";
        s_Ran = "-";
        Event_DispatchStep(EVENT_STEP_NORMAL);
        EXPECT_EQ(s_Ran, std::string("-") + c.next);
        TearDown();
        SetUp();
    }
}

// A Step event that deletes its own object leaves the rest of the stage walking the instances it had, none of
// which runs the event; the object is freed once the stage is over.
TEST_F(EventDispatch, AStepThatDeletesItsOwnObjectEndsItsRunSafely)
{
    static int32_t calls;
    calls = 0;
    CodeTableEntry table[] = {{"obj_stepper",
                               [](CInstance*, CInstance*)
                               {
                                   if (++calls == 1) CallResourceBuiltin("object_delete", {0});
                               }}};
    LoadThreeSteppers(&table[0]);
    Event_DispatchStep(EVENT_STEP_NORMAL);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Object_Exists(0));
    Run_ProcessQueues();
    Event_DispatchStep(EVENT_STEP_NORMAL);
    EXPECT_EQ(calls, 1);
}

// A handler, run on an instance of a child, that deletes its own object's parent has no parent's version left to
// run: neither event_inherited nor event_perform_object of the deleted object runs anything or reports an error.
TEST_F(EventDispatch, AHandlerThatDeletesItsParentObjectFindsNoInheritedOrObjectEventAfterwards)
{
    static std::string s_Ran;
    s_Ran.clear();
    CodeTableEntry table[] = {{"obj_p",
                               [](CInstance* self, CInstance* other)
                               {
                                   s_Ran += 'P';
                                   CallResourceBuiltin("object_delete", {0});
                                   RValue r{};
                                   F_EventInherited(&r, self, other, 0, nullptr);
                                   RValue args[3] = {Fixture::Real(0), Fixture::Real(EVENT_STEP), Fixture::Real(0)};
                                   F_EventPerformObject(&r, self, other, 3, args);
                               }},
                              {"obj_g", [](CInstance*, CInstance*) { s_Ran += 'G'; }}};
    Load({MakeObject("obj_g", -1, {{EVENT_STEP, 0, 0}}), MakeObject("obj_p", 0, {{EVENT_STEP, 0, 1}}),
          MakeObject("obj_c", 1, {})});
    FindObject(1)->GetEvent(EVENT_STEP, 0)->m_pCode->m_pEntry = &table[0];
    FindObject(0)->GetEvent(EVENT_STEP, 0)->m_pCode->m_pEntry = &table[1];
    ObjectLists_Build();
    CInstance* c = Spawn(2);
    EXPECT_TRUE(PerformInstanceEvent(c, c, EVENT_STEP, 0));
    EXPECT_EQ(s_Ran, "P");
    EXPECT_EQ(g_PerformEventDepth, 0);
    EXPECT_EQ(LastError(), "");
}

// A Step that destroys its instance, or changes it into another object with the events, runs its Destroy (and the
// new object's Create) in between; event_inherited afterwards still runs the parent's Step, the current event.
TEST_F(EventDispatch, EventInheritedAfterDestroyingOrChangingSelfRunsTheParentsVersionOfTheCurrentEvent)
{
    static std::string s_Ran;
    s_Ran.clear();
    static int32_t s_Mode;
    CodeTableEntry table[] = {{"obj_c",
                               [](CInstance* self, CInstance* other)
                               {
                                   s_Ran += 'C';
                                   if (s_Mode == 0)
                                       Command_DestroyInstance(self);
                                   else
                                       Command_ChangeInstance(self, 3, true);
                                   RValue r{};
                                   F_EventInherited(&r, self, other, 0, nullptr);
                                   s_Ran += char('0' + g_EventType);
                               }},
                              {"obj_g", [](CInstance*, CInstance*) { s_Ran += char('a' + g_EventType); }}};
    Load({MakeObject("obj_g", -1, {{EVENT_STEP, 0, 0}, {EVENT_DESTROY, 0, 0}, {EVENT_CREATE, 0, 0}}),
          MakeObject("obj_c", 0, {{EVENT_STEP, 0, 1}}), MakeObject("obj_pad", -1, {}), MakeObject("obj_new", 0, {})});
    FindObject(1)->GetEvent(EVENT_STEP, 0)->m_pCode->m_pEntry = &table[0];
    for (int k : {EVENT_STEP, EVENT_DESTROY, EVENT_CREATE})
        FindObject(0)->GetEvent(k, 0)->m_pCode->m_pEntry = &table[1];
    ObjectLists_Build();
    s_Mode = 0;
    CInstance* c = Spawn(1);
    EXPECT_TRUE(PerformInstanceEvent(c, c, EVENT_STEP, 0));
    EXPECT_EQ(s_Ran, "Cbd3");
    s_Ran.clear();
    s_Mode = 1;
    CInstance* d = Spawn(1);
    EXPECT_TRUE(PerformInstanceEvent(d, d, EVENT_STEP, 0));
    EXPECT_EQ(s_Ran, "Cbad3");
    EXPECT_EQ(g_PerformEventDepth, 0);
    EXPECT_EQ(LastError(), "");
}

} // namespace
} // namespace ObjectTest
