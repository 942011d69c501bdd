// The drag-and-drop action built-ins on the command world: the relative flag's lifetime, motion tables,
// alarms, comparisons, dice, instance counts and collisions, lives and health crossing 0, the shared
// particle system's slots, and the messages for missing resources.
#include "CommandTestSupport.h"

#include "Files/Background/Background_Main.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/Random.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

namespace CommandTest
{
namespace
{
class Actions : public CommandWorld
{
protected:
    void SetUp() override
    {
        CommandWorld::SetUp();
        Function_Action_Init();
        g_ArgumentRelative = false;
        Action_ResetParticles();
    }
    void TearDown() override
    {
        g_ArgumentRelative = false;
        Particle_FreeAll();
        Action_ResetParticles();
        CommandWorld::TearDown();
    }

    // Calls with any values; strings are released afterwards.
    RValue CallValues(const char* name, CInstance* self, std::vector<RValue> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        std::vector<RValue*> pointers;
        for (RValue& v : args)
            pointers.push_back(&v);
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        ZVCallBuiltin(self, self, &result, int32_t(pointers.size()), id, pointers.data());
        for (RValue& v : args)
            RValueRelease(&v);
        return result;
    }
};

TEST_F(Actions, TheRelativeFlagLastsUntilTheEndOfTheEventThatSetIt)
{
    CInstance* self = Spawn(OBJ_EVENTS, 100, 100);
    self->SetHSpeed(2);
    Call("action_set_relative", self, {1});
    Call("action_set_hspeed", self, {3});
    EXPECT_FLOAT_EQ(self->m_HSpeed, 5.0f) << "relative: added";
    Call("action_move_to", self, {10, -10});
    EXPECT_FLOAT_EQ(self->m_X, 110.0f);
    EXPECT_FLOAT_EQ(self->m_Y, 90.0f);
    // The user event 0 of obj_events sets hspeed to 3 with a fresh flag.
    PerformInstanceEvent(self, self, EVENT_OTHER, EVENT_OTHER_USER0);
    EXPECT_FLOAT_EQ(self->m_HSpeed, 3.0f) << "the next event starts without the flag";
    EXPECT_TRUE(g_ArgumentRelative) << "the flag of the event under way comes back";
}

TEST_F(Actions, MoveTakesNineKeypadPositions)
{
    CInstance* self = Spawn(OBJ_PLAIN, 100, 100);
    const float directions[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
    for (int32_t position = 0; position < 9; ++position)
    {
        std::string text(9, '0');
        text[size_t(position)] = '1';
        self->SetSpeed(0);
        self->SetDirection(33);
        CallValues("action_move", self, {Fixture::String(text.c_str()), Fixture::Real(4)});
        EXPECT_FLOAT_EQ(self->m_Direction, directions[position]) << text;
        EXPECT_FLOAT_EQ(self->m_Speed, position == 4 ? 0.0f : 4.0f) << text << ": the middle stops";
    }
    self->SetSpeed(7);
    CallValues("action_move", self, {Fixture::String("000000000"), Fixture::Real(4)});
    EXPECT_FLOAT_EQ(self->m_Speed, 7.0f) << "no position: nothing happens";
    EXPECT_EQ(LastError(), "");
    CallValues("action_move", self, {Fixture::String("00000000"), Fixture::Real(4)});
    EXPECT_NE(LastError().find("Wrong argument to action_move()."), std::string::npos);
}

TEST_F(Actions, AlarmsAddOnlyToARunningAlarmWhenRelative)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    struct Case
    {
        bool relative;
        int32_t current, expected;
    } cases[] = {{true, -1, 5}, {true, 3, 8}, {true, 0, 5}, {false, 3, 5}};
    for (const Case& c : cases)
    {
        self->SetAlarm(0, c.current);
        g_ArgumentRelative = c.relative;
        Call("action_set_alarm", self, {5, 0});
        EXPECT_EQ(self->GetAlarm(0), c.expected) << "from " << c.current << (c.relative ? " relative" : "");
    }
    g_ArgumentRelative = false;
    Call("action_set_alarm", self, {5, 12});
    EXPECT_EQ(self->GetAlarm(11), -1) << "alarm 12 is ignored";
}

TEST_F(Actions, VariableComparisons)
{
    struct Case
    {
        RValue a, b;
        double operation;
        double expected;
    };
    const auto boolean = [](bool value)
    {
        RValue v = Fixture::Real(value ? 1 : 0);
        v.kind = VALUE_BOOL;
        return v;
    };
    const Case cases[] = {
        {boolean(true), boolean(true), 0, 1},
        {boolean(false), boolean(true), 1, 1},
        {boolean(true), boolean(false), 3, 0},
        {Fixture::String("abc"), Fixture::String("abd"), 1, 1},
        {Fixture::String("abc"), Fixture::String("ab"), 2, 1},
        {Fixture::String("b"), Fixture::String("b"), 0, 1},
        {Fixture::Real(2), Fixture::Real(3), 3, 1},
        {Fixture::Real(3), Fixture::Real(3), 4, 1},
        {Fixture::Real(4), Fixture::Real(3), 1, 0},
        // Numbers of any width are of one kind: bytecode passes whole-number literals as integers and
        // comparisons as truth values.
        {Fixture::Real(3), Fixture::Kind(VALUE_INT32, 3), 0, 1},
        {Fixture::Kind(VALUE_INT64, 2), Fixture::Real(3), 1, 1},
        {Fixture::Kind(VALUE_INT32, 5), Fixture::Kind(VALUE_INT64, 4), 2, 1},
        {boolean(true), Fixture::Kind(VALUE_INT32, 1), 0, 1},
        {Fixture::Kind(VALUE_INT64, INT64_MAX), Fixture::Kind(VALUE_INT64, INT64_MAX - 1), 2, 1},
    };
    for (const Case& c : cases)
    {
        const RValue r = CallValues("action_if_variable", nullptr, {c.a, c.b, Fixture::Real(c.operation)});
        EXPECT_EQ(r.val, c.expected) << "operation " << c.operation;
    }
    EXPECT_EQ(LastError(), "");
    const RValue mixed = CallValues("action_if_variable", nullptr, {Fixture::Real(1), Fixture::String("1"), Fixture::Real(0)});
    EXPECT_EQ(mixed.val, 0.0);
    EXPECT_NE(LastError().find("Cannot compare arguments."), std::string::npos);
}

TEST_F(Actions, DiceNumbersAndPlacementTests)
{
    Random_Seed(7);
    for (double sides : {1.0, 0.5, -3.0})
        for (int32_t i = 0; i < 20; ++i)
            EXPECT_EQ(Real("action_if_dice", nullptr, {sides}), 1.0) << sides;
    int32_t hits = 0;
    for (int32_t i = 0; i < 400; ++i)
        hits += int32_t(Real("action_if_dice", nullptr, {4}));
    EXPECT_GT(hits, 60);
    EXPECT_LT(hits, 140) << "about one in four";

    Spawn(OBJ_PLAIN, 200, 200);
    Spawn(OBJ_PLAIN, 300, 300);
    EXPECT_EQ(Real("action_if_number", nullptr, {OBJ_PLAIN, 3, 1}), 1.0);
    EXPECT_EQ(Real("action_if_number", nullptr, {OBJ_PLAIN, 3, 2}), 0.0);
    EXPECT_EQ(Real("action_if_number", nullptr, {OBJ_PLAIN, 2, 0}), 1.0);

    // A wall at (0, 0) and a plain instance at (200, 200): solid and any instance told apart.
    CInstance* self = Spawn(OBJ_PLAIN, 100, 100);
    Spawn(OBJ_WALL, 0, 0);
    struct Case
    {
        const char* name;
        double x, y, objects, expected;
    } cases[] = {
        {"action_if_collision", 0, 0, 1, 1},   {"action_if_collision", 200, 200, 1, 0},
        {"action_if_collision", 200, 200, 0, 1}, {"action_if_empty", 200, 200, 0, 1},
        {"action_if_empty", 200, 200, 1, 0},   {"action_if_empty", 400, 400, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.name, self, {c.x, c.y, c.objects}), c.expected) << c.name << " at " << c.x << " objects "
                                                                           << c.objects;
    EXPECT_EQ(Real("action_if_object", self, {OBJ_WALL, 5, 5}), 1.0);
    g_ArgumentRelative = true;
    EXPECT_EQ(Real("action_if_object", self, {OBJ_WALL, -95, -95}), 1.0) << "relative: offset from self";
}

// In a collision event or a with, other and self name those instances, as place_meeting and instance_number
// take them, where they named no object and every test answered 0.
// Far out, the bounds of the draw lie past the integer range: they are held to it, as move_random holds them,
// and the instance stays out there instead of landing at a bound that wrapped round to the other side.
TEST_F(Actions, MoveRandomFarOutHoldsItsBoundsToTheIntegerRange)
{
    for (const float x : {4.5e9f, 5e9f, 1e30f})
    {
        CInstance* self = Spawn(OBJ_PLAIN, x, 100);
        Call("action_move_random", self, {0, 0});
        EXPECT_GE(self->m_X, 2147483392.0f) << "from " << x;
        EXPECT_LE(self->m_X, 2147483648.0f) << "from " << x;
        self->m_Marked = 1;
    }
    CInstance* self = Spawn(OBJ_PLAIN, -5e9f, 100);
    Call("action_move_random", self, {3, 0});
    EXPECT_EQ(self->m_X, -2147483648.0f) << "snapped down, held to the lowest integer";
}

TEST_F(Actions, ObjectAndCountTestsTakeSelfAndOther)
{
    CInstance* self = Spawn(OBJ_PLAIN, 100, 100);
    CInstance* other = Spawn(OBJ_EVENTS, 300, 300);
    EXPECT_EQ(Real("action_if_object", self, {-2, 300, 300}, other), 1.0) << "other is met there";
    EXPECT_EQ(Real("action_if_object", self, {-2, 100, 100}, other), 0.0) << "and not here";
    EXPECT_EQ(Real("action_if_number", self, {-2, 1, 0}, other), 1.0) << "other is one instance";
    EXPECT_EQ(Real("action_if_number", self, {-1, 1, 0}, other), 1.0) << "and so is self";
    EXPECT_EQ(Real("action_if_number", self, {-2, 1, 0}, nullptr), 0.0) << "no other: none";
}

// The path action's end action past the 32-bit range is none, which stops the walk; by its low bits 2^32 + 1
// would restart it.
TEST_F(Actions, PathActionWithAnEndActionPast32BitsStops)
{
    CInstance* self = Spawn(OBJ_PLAIN, 100, 100);
    const int32_t path = Path_Add();
    Path_Data(path)->AddPoint(0, 0, 100);
    Path_Data(path)->AddPoint(100, 0, 100);
    Path_Data(path)->SetClosed(false);
    CallValues("action_path", self,
               {Fixture::Real(path), Fixture::Real(400), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1),
                Fixture::Real(1)});
    ASSERT_EQ(self->m_PathIndex, path);
    EXPECT_TRUE(self->AdvancePath());
    EXPECT_EQ(self->m_PathIndex, -1) << "end action " << self->m_PathEndAction;
    EXPECT_EQ(self->m_X, 100.0f);
    Path_Reset();
}

// An object, alarm or room named by a number that is no whole number of 32 bits (NaN, a 64-bit integer past 32
// bits) names none, as instance_create, instance_change, place_meeting, instance_number, alarm_set and room_goto
// take it, where it was read as 0 or by its low bits.
TEST_F(Actions, AnObjectAlarmOrRoomThatIsNoWholeNumberNamesNone)
{
    CInstance* self = Spawn(OBJ_PLAIN, 100, 100);
    Spawn(OBJ_WALL, 100, 100);
    const int32_t path = Path_Add();
    ASSERT_EQ(path, 0);
    Path_Data(path)->AddPoint(0, 0, 100);
    Path_Data(path)->AddPoint(100, 0, 100);
    const RValue beyond = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + OBJ_WALL);
    for (const RValue& none : {Fixture::Real(NAN), beyond})
    {
        SCOPED_TRACE(none.kind);
        const int32_t count = m_Room.m_Active.m_Count;
        ForgetErrors();
        CallValues("action_create_object", self, {none, Fixture::Real(0), Fixture::Real(0)});
        EXPECT_NE(LastError().find("Creating instance for non-existing object: "), std::string::npos);
        ForgetErrors();
        CallValues("action_create_object_motion", self,
                   {none, Fixture::Real(0), Fixture::Real(0), Fixture::Real(1), Fixture::Real(0)});
        EXPECT_NE(LastError().find("Creating instance for non-existing object: "), std::string::npos);
        ForgetErrors();
        CallValues("action_create_object_random", self, {none, none, none, none, Fixture::Real(0), Fixture::Real(0)});
        EXPECT_EQ(LastError(), "") << "four missing objects: nothing, no report";
        EXPECT_EQ(m_Room.m_Active.m_Count, count) << "nothing is created";
        EXPECT_EQ(EventLog(), "");

        CallValues("action_change_object", self, {none, Fixture::Real(0)});
        EXPECT_NE(LastError().find("Asking to change into non-existing object: "), std::string::npos);
        ApplyQueues();
        EXPECT_EQ(self->m_ObjectIndex, OBJ_PLAIN);

        EXPECT_EQ(CallValues("action_if_object", self, {none, Fixture::Real(100), Fixture::Real(100)}).val, 0.0)
            << "the wall there is met by no object";
        EXPECT_EQ(CallValues("action_if_number", self, {none, Fixture::Real(0), Fixture::Real(0)}).val, 1.0)
            << "no instances of no object";

        CallValues("action_path", self, {none, Fixture::Real(2), Fixture::Real(0), Fixture::Real(1)});
        EXPECT_EQ(self->m_PathIndex, -1) << "path " << path << " is not started";

        self->SetAlarm(0, -1);
        CallValues("action_set_alarm", self, {Fixture::Real(5), none});
        EXPECT_EQ(self->GetAlarm(0), -1);

        ForgetErrors();
        CallValues("action_another_room", nullptr, {none});
        EXPECT_NE(LastError().find("Unexisting room number: "), std::string::npos) << LastError();
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
        ForgetErrors();
    }
    Path_Reset();
}

TEST_F(Actions, CreatedInstancesGetTheirMotionBeforeTheirCreateEvent)
{
    CInstance* self = Spawn(OBJ_PLAIN, 50, 60);
    g_ArgumentRelative = true;
    Call("action_create_object_motion", self, {OBJ_EVENTS, 10, 20, 4, 90});
    CInstance* made = m_Room.m_Active.m_pLast;
    ASSERT_NE(made, self);
    EXPECT_FLOAT_EQ(made->m_X, 60.0f);
    EXPECT_FLOAT_EQ(made->m_Y, 80.0f);
    EXPECT_FLOAT_EQ(made->m_Speed, 4.0f);
    EXPECT_FLOAT_EQ(made->m_Direction, 90.0f);
    EXPECT_EQ(EventLog(), "C" + std::to_string(made->m_ID) + " ");
    EXPECT_EQ(made->m_Created, 1);

    const int32_t before = m_Room.m_Active.m_Count;
    Call("action_create_object_random", self, {40, 41, 42, 43, 0, 0});
    EXPECT_EQ(m_Room.m_Active.m_Count, before);
    EXPECT_EQ(LastError(), "") << "four missing objects: nothing, no report";
    Call("action_create_object_random", self, {40, OBJ_PLAIN, 42, 43, 0, 0});
    EXPECT_EQ(m_Room.m_Active.m_Count, before + 1);
    Call("action_create_object", self, {44, 0, 0});
    EXPECT_NE(LastError().find("Creating instance for non-existing object: 44"), std::string::npos);
}

// The objects are looked at once every argument is converted: a script object's valueOf that deleted the one
// existing object left the draws waiting for ever for an object that was gone.
TEST_F(Actions, ARandomCreateWhoseArgumentDeletesTheObjectsCreatesNothing)
{
    Fixture::ValueOfObject doom([] { Run_DeleteObject(OBJ_EVENTS); }, -1);
    const RValue none = Fixture::Real(-1), at = Fixture::Real(0);
    CallWith("action_create_object_random", nullptr, {Fixture::Real(OBJ_EVENTS), doom, none, none, at, at});
    EXPECT_FALSE(Object_Exists(OBJ_EVENTS));
    EXPECT_EQ(m_Room.m_Active.m_Count, 0);
    EXPECT_EQ(LastError(), "");
}

TEST_F(Actions, SpriteActionsChangeNothingMoreAfterAMissingSprite)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    struct Case
    {
        const char* name;
        std::initializer_list<double> args; // the sprite first
        float xscale, index, speed;         // after the call, from 1, 0 and 1
        bool reported;
    };
    const double missing = m_Box + 50;
    const Case cases[] = {
        {"action_set_sprite", {double(m_Box), 2.5}, 2.5f, 0, 1, false},
        {"action_set_sprite", {double(m_Box), 0}, 1, 0, 1, false},
        {"action_set_sprite", {missing, 2.5}, 1, 0, 1, true},
        {"action_sprite_set", {double(m_Box), 3, 0.25}, 1, 3, 0.25f, false},
        {"action_sprite_set", {double(m_Box), -1, 0.25}, 1, 0, 0.25f, false},
        {"action_sprite_set", {missing, 3, 0.25}, 1, 0, 1, true},
    };
    for (const Case& c : cases)
    {
        self->SetImageXScale(1);
        self->m_ImageIndex = 0;
        self->m_ImageSpeed = 1;
        ForgetErrors();
        Call(c.name, self, c.args);
        const std::string label = std::string(c.name) + (c.reported ? " of a missing sprite" : "");
        EXPECT_FLOAT_EQ(self->m_ImageXScale, c.xscale) << label;
        EXPECT_FLOAT_EQ(self->m_ImageIndex, c.index) << label;
        EXPECT_FLOAT_EQ(self->m_ImageSpeed, c.speed) << label;
        EXPECT_EQ(self->m_SpriteIndex, m_Box) << label;
        EXPECT_EQ(LastError().find("Setting instance to non-existing sprite: " + std::to_string(int(missing))) !=
                      std::string::npos,
                  c.reported)
            << label;
    }

    // A sprite of NaN or a number past 32 bits is missing, not sprite 0 or the one of its low bits.
    const int32_t other = AddSprite(8, 8, 0, 0, false);
    for (const char* name : {"action_set_sprite", "action_sprite_set"})
        for (const RValue& none : {Fixture::Real(NAN), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + other)})
        {
            ForgetErrors();
            std::vector<RValue> args{none, Fixture::Real(2)};
            if (std::string(name) == "action_sprite_set") args.push_back(Fixture::Real(0.5));
            CallValues(name, self, args);
            EXPECT_EQ(self->m_SpriteIndex, m_Box) << name << " of kind " << none.Kind();
            EXPECT_NE(LastError().find("Setting instance to non-existing sprite: "), std::string::npos) << name;
        }

    const struct
    {
        double mirror;
        float xscale, yscale;
    } mirrors[] = {{0, 2, 3}, {1, -2, 3}, {2, 2, -3}, {3, -2, -3}, {4, 2, 3}};
    for (const auto& m : mirrors)
    {
        Call("action_sprite_transform", self, {2, 3, 45, m.mirror});
        EXPECT_FLOAT_EQ(self->m_ImageXScale, m.xscale) << "mirror " << m.mirror;
        EXPECT_FLOAT_EQ(self->m_ImageYScale, m.yscale) << "mirror " << m.mirror;
        EXPECT_FLOAT_EQ(self->m_ImageAngle, 45.0f);
    }
}

TEST_F(Actions, ReplaceActionsCheckTheResourceThenTheFile)
{
    const double missing = m_Box + 50;
    const int32_t frames = Sprite_Data(m_Box)->m_NumFrames;
    struct Case
    {
        const char* name;
        double index;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"action_replace_sprite", missing, "missing.png", "Trying to replace non-existing resource."},
        {"action_replace_sprite", double(m_Box), "missing.png", "File does not exist."},
        {"action_replace_sprite", double(m_Box), "http://127.0.0.1/a.png", "File does not exist."},
        {"action_replace_sound", 0, "missing.wav", "Trying to replace non-existing resource."},
        {"action_replace_background", 77, "missing.png", "Trying to replace non-existing resource."},
    };
    for (const Case& c : cases)
    {
        ForgetErrors();
        std::vector<RValue> args{Fixture::Real(c.index), Fixture::String(c.file)};
        if (std::string(c.name) == "action_replace_sprite") args.push_back(Fixture::Real(2));
        CallValues(c.name, nullptr, args);
        EXPECT_NE(LastError().find(c.message), std::string::npos) << c.name << " " << c.file << ": " << LastError();
    }
    EXPECT_EQ(Sprite_Data(m_Box)->m_NumFrames, frames) << "the sprite is kept";
}

// The sprite that the conversion of the image count deletes (a script object's valueOf) is reported missing,
// where its freed settings were read and it was made again from the file.
TEST_F(Actions, ASpriteThatTheImageCountDeletesIsReportedMissingByTheReplace)
{
    const char* file = "action-replace.png";
    char path[1024];
    LoadSave_SaveFileName(path, sizeof path, file);
    std::ofstream(path, std::ios::binary) << "not an image";
    const int32_t sprite = Sprite_AddEmpty();
    {
        Fixture::ValueOfObject doom([&] { Sprite_Delete(sprite); }, 1);
        RValue args[3] = {Fixture::Real(sprite), Fixture::String(file), doom};
        RValue* pointers[3] = {&args[0], &args[1], &args[2]};
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find("action_replace_sprite", &id));
        RValue result = Fixture::Undefined();
        ZVCallBuiltin(nullptr, nullptr, &result, 3, id, pointers);
        RValueRelease(&args[1]);
        EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1);
    }
    EXPECT_FALSE(Sprite_Exists(sprite)) << "the deleted sprite is not made again";
    EXPECT_NE(LastError().find("Trying to replace non-existing resource."), std::string::npos) << LastError();
    std::remove(path);
}

TEST_F(Actions, AlignmentPathPositionAndTimeLineSettings)
{
    CInstance* self = Spawn(OBJ_PLAIN, 32, 48);
    struct Aligned
    {
        float x;
        double hsnap, vsnap, expected;
    } aligned[] = {
        {32, 16, 16, 1}, {32, 0, 0, 1},      {32, 10, 0, 0},        {32, 0, 10, 0},
        {32, -10, 0, 1}, {32.0005f, 16, 0, 1}, {32.002f, 16, 0, 0}, {31.99f, 16, 16, 0},
    };
    for (const Aligned& a : aligned)
    {
        self->SetPosition(a.x, 48);
        EXPECT_EQ(Real("action_if_aligned", self, {a.hsnap, a.vsnap}), a.expected)
            << "x " << a.x << " snaps " << a.hsnap << ", " << a.vsnap;
    }
    // Snapping to a grid beyond the float range, or one too fine for a float to count its cells, keeps the axis.
    for (const double grid : {8.0, 1e300, double(INFINITY), 1e-40})
    {
        self->SetPosition(37, 50);
        Call("action_snap", self, {grid, 20});
        EXPECT_EQ(self->m_X, grid == 8.0 ? 40.0f : 37.0f) << grid;
        EXPECT_EQ(self->m_Y, 40.0f) << grid;
    }

    struct Position
    {
        bool relative;
        float before;
        double value;
        float expected;
    } positions[] = {{false, 0, 0.25, 0.25f}, {false, 0, 1.5, 1}, {false, 0.5f, -0.2, 0},
                     {true, 0.5f, 0.25, 0.75f}, {true, 0.5f, 0.75, 1}, {true, 0.5f, -0.75, 0}};
    for (const Position& p : positions)
    {
        self->m_PathPosition = p.before;
        g_ArgumentRelative = p.relative;
        Call("action_path_position", self, {p.value});
        EXPECT_FLOAT_EQ(self->m_PathPosition, p.expected) << p.before << (p.relative ? " + " : " to ") << p.value;
    }
    g_ArgumentRelative = false;

    struct TimeLine
    {
        double start, loop;
        uint8_t running, looping;
    } timeLines[] = {{0, 1, 1, 1}, {1, 0, 0, 0}, {2, 2, 0, 0}, {0.7, 0.7, 1, 0}};
    for (const TimeLine& t : timeLines)
    {
        Call("action_timeline_set", self, {3, 12.5, t.start, t.loop});
        EXPECT_EQ(self->m_TimelineIndex, 3);
        EXPECT_FLOAT_EQ(self->m_TimelinePosition, 12.5f);
        EXPECT_EQ(self->m_TimelineRunning, t.running) << "start " << t.start;
        EXPECT_EQ(self->m_TimelineLoop, t.looping) << "loop " << t.loop;
    }
    // A time line named by NaN or a number past 32 bits is none, as timeline_index takes it, not time line 0.
    for (const char* name : {"action_set_timeline", "action_timeline_set"})
        for (const RValue& none : {Fixture::Real(NAN), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 3)})
        {
            std::vector<RValue> args{none, Fixture::Real(12.5)};
            if (std::string(name) == "action_timeline_set")
                args.insert(args.end(), {Fixture::Real(0), Fixture::Real(0)});
            CallValues(name, self, args);
            EXPECT_EQ(self->m_TimelineIndex, -1) << name << " of kind " << none.Kind();
        }
    Call("action_timeline_set", self, {3, 12.5, 1, 0});
    Call("action_timeline_pause", self, {});
    EXPECT_EQ(self->m_TimelineRunning, 0);
    EXPECT_FLOAT_EQ(self->m_TimelinePosition, 12.5f) << "a pause keeps the position";
    g_ArgumentRelative = true;
    Call("action_set_timeline_position", self, {2});
    EXPECT_FLOAT_EQ(self->m_TimelinePosition, 14.5f);
    g_ArgumentRelative = false;
    Call("action_timeline_start", self, {});
    EXPECT_EQ(self->m_TimelineRunning, 1);
    Call("action_timeline_stop", self, {});
    EXPECT_EQ(self->m_TimelineRunning, 0);
    EXPECT_FLOAT_EQ(self->m_TimelinePosition, 0.0f);
}

TEST_F(Actions, NoMoreLivesAndHealthFireOnceWhenCrossingZero)
{
    Spawn(OBJ_EVENTS, 0, 0);
    struct Case
    {
        const char* name;
        bool relative;
        double before, value;
        bool fires;
    } cases[] = {
        {"action_set_life", false, 1, 0, true},       {"action_set_life", false, 0, -1, false},
        {"action_set_life", true, 3, -2, false},      {"action_set_life", true, 3, -5, true},
        {"action_set_health", true, 100, -150, true}, {"action_set_health", false, 0.5, 0, true},
        {"action_set_health", false, -1, 10, false},
    };
    for (const Case& c : cases)
    {
        const bool lives = std::string(c.name) == "action_set_life";
        if (lives)
            g_Lives = int32_t(c.before);
        else
            g_Health = c.before;
        EventLog().clear();
        g_ArgumentRelative = c.relative;
        Call(c.name, nullptr, {c.value});
        const std::string expected = lives ? "L" : "H";
        EXPECT_EQ(EventLog().find(expected) != std::string::npos, c.fires) << c.name << " from " << c.before << " by "
                                                                           << c.value << ": " << EventLog();
        EXPECT_EQ(EventLog().find(expected), EventLog().rfind(expected)) << "once";
    }
    g_ArgumentRelative = false;
    g_Lives = 3;
    EXPECT_EQ(Real("action_if_life", nullptr, {4, 1}), 1.0);
    EXPECT_EQ(Real("action_if_life", nullptr, {3, 0}), 1.0);
    g_Health = 40;
    EXPECT_EQ(Real("action_if_health", nullptr, {30, 2}), 1.0);
    g_Score = 10;
    Call("action_set_score", nullptr, {5});
    EXPECT_EQ(g_Score, 5);
    EXPECT_EQ(Real("action_if_score", nullptr, {5, 1.6}), 0.0) << "operation rounds to 2: greater";
    EXPECT_EQ(Real("action_if_score", nullptr, {6, 0.6}), 1.0) << "operation rounds to 1: less";
    // A truth value (as a comparison answers) or a 32- or 64-bit integer (as bytecode passes a literal) is the
    // operation its number names.
    RValue less = Fixture::Real(1);
    less.kind = VALUE_BOOL;
    for (const RValue& operation : {less, Fixture::Kind(VALUE_INT32, 1), Fixture::Kind(VALUE_INT64, 1)})
        EXPECT_EQ(CallValues("action_if_score", nullptr, {Fixture::Real(6), operation}).val, 1.0)
            << "kind " << operation.kind;
    EXPECT_EQ(CallValues("action_if_score", nullptr, {Fixture::Real(4), Fixture::Kind(VALUE_INT32, 2)}).val, 1.0);
}

// The count before is read once the argument is converted: a valueOf whose own action took the lives to 0 fired
// the no-more-lives event a second time, and one that changed the count was overwritten by a sum with the old.
TEST_F(Actions, CountsChangedByTheArgumentItselfAreReadAfterIt)
{
    Spawn(OBJ_EVENTS, 0, 0);
    g_Lives = 3;
    {
        Fixture::ValueOfObject zero([&] { Call("action_set_life", nullptr, {0}); }, 0);
        CallWith("action_set_life", nullptr, {zero});
    }
    EXPECT_EQ(g_Lives, 0);
    EXPECT_EQ(EventLog().find('L'), EventLog().rfind('L')) << "once: " << EventLog();
    EXPECT_NE(EventLog().find('L'), std::string::npos);

    g_ArgumentRelative = true;
    for (int32_t* count : {&g_Lives, &g_Score})
    {
        *count = 3;
        Fixture::ValueOfObject raise([count] { *count = 10; }, 1);
        CallWith(count == &g_Lives ? "action_set_life" : "action_set_score", nullptr, {raise});
        EXPECT_EQ(*count, 11) << (count == &g_Lives ? "lives" : "score");
    }
    g_ArgumentRelative = false;
}

// A score or lives count past the integer range, given or reached by adding, holds at the end of the range on its
// own side, where it wrapped or was read as the lowest integer: adding lives fired the no-more-lives event and a
// score past the top went negative.
// An alarm count past the 32-bit range, set or added, holds at the end of the range on its own side, as
// alarm_set's does, where it was read as the lowest integer (switching the alarm off) or by the low word of a
// 64-bit integer (2^32 + 5 rang in 5 steps).
TEST_F(Actions, AnAlarmCountPastTheIntegerRangeHoldsAtItsEnd)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    RValue wide = Fixture::Real(0);
    wide.kind = VALUE_INT64;
    wide.v64 = (int64_t(1) << 32) + 5;
    struct Case
    {
        bool relative;
        RValue steps;
        int32_t expected;
    } cases[] = {{false, Fixture::Real(3e9), INT32_MAX},
                 {false, wide, INT32_MAX},
                 {true, Fixture::Real(3e9), INT32_MAX},
                 {false, Fixture::Real(-3e9), INT32_MIN}};
    for (const Case& c : cases)
    {
        g_ArgumentRelative = c.relative;
        self->SetAlarm(0, 10);
        CallValues("action_set_alarm", self, {c.steps, Fixture::Real(0)});
        EXPECT_EQ(self->GetAlarm(0), c.expected) << c.relative << " " << c.steps.val;
    }
    g_ArgumentRelative = false;
}

TEST_F(Actions, ScoreAndLivesPastTheIntegerRangeHoldAtItsEnd)
{
    Spawn(OBJ_EVENTS, 0, 0);
    struct Case
    {
        const char* name;
        bool relative;
        int32_t before;
        double value;
        int32_t expected;
    } cases[] = {
        {"action_set_life", false, 3, 1e10, INT32_MAX},
        {"action_set_life", true, 3, 2147483647.0, INT32_MAX},
        {"action_set_life", true, -5, -2147483647.0, INT32_MIN},
        {"action_set_score", false, 3, 1e10, INT32_MAX},
        {"action_set_score", true, INT32_MAX, 1, INT32_MAX},
        {"action_set_score", false, 3, -1e10, INT32_MIN},
        {"action_set_score", true, -10, -2147483647.0, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        const bool lives = std::string(c.name) == "action_set_life";
        (lives ? g_Lives : g_Score) = c.before;
        EventLog().clear();
        g_ArgumentRelative = c.relative;
        Call(c.name, nullptr, {c.value});
        EXPECT_EQ(lives ? g_Lives : g_Score, c.expected) << c.name << " from " << c.before << " by " << c.value;
        EXPECT_EQ(EventLog(), "") << c.name << " from " << c.before << " by " << c.value;
    }
    g_ArgumentRelative = false;
    g_Lives = 3;
    EXPECT_EQ(Real("action_if_life", nullptr, {1e10, 1}), 1.0) << "3 lives are fewer than 1e10";
    EXPECT_EQ(Real("action_if_life", nullptr, {-1e10, 2}), 1.0) << "and more than -1e10";
}

TEST_F(Actions, TheActionParticleSystemFillsItsSlotsOnFirstUse)
{
    EXPECT_EQ(Action_ParticleSystem(), -1);
    Call("action_parttype_life", nullptr, {3, 10, 20});
    EXPECT_TRUE(ParticleSystem_Exists(Action_ParticleSystem())) << "the system is made first";
    EXPECT_TRUE(ParticleType_Exists(Action_ParticleType(3)));

    Call("action_partemit_burst", nullptr, {2, 3, 10});
    EXPECT_NE(LastError().find("The particle emitter must first be created."), std::string::npos);
    ForgetErrors();
    Call("action_partemit_create", nullptr, {2, 0, 0, 10, 0, 10});
    const int32_t emitter = Action_Emitter(2);
    EXPECT_TRUE(Emitter_Exists(Action_ParticleSystem(), emitter));
    Call("action_partemit_burst", nullptr, {2, 3, 10});
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Particles_Count(Action_ParticleSystem()), 10);
    Call("action_partemit_destroy", nullptr, {2});
    EXPECT_EQ(Action_Emitter(2), -1) << "destroying empties the slot";
    Call("action_partemit_create", nullptr, {2, 0, 0, 10, 0, 10});
    EXPECT_TRUE(Emitter_Exists(Action_ParticleSystem(), Action_Emitter(2))) << "so that a new one is made";

    // Slots outside 0 to 15 are ignored.
    for (double slot : {-1.0, 16.0})
    {
        Call("action_parttype_life", nullptr, {slot, 1, 2});
        Call("action_partemit_create", nullptr, {slot, 0, 0, 1, 0, 1});
        Call("action_partemit_destroy", nullptr, {slot});
        EXPECT_EQ(Action_ParticleType(int32_t(slot)), -1);
        EXPECT_EQ(Action_Emitter(int32_t(slot)), -1);
    }
    Call("action_partsyst_create", nullptr, {-5});
    EXPECT_EQ(Action_ParticleType(3), -1) << "a new system starts with empty slots";
    EXPECT_EQ(Particles_Count(Action_ParticleSystem()), 0);
    Call("action_partsyst_destroy", nullptr, {});
    EXPECT_EQ(Action_ParticleSystem(), -1);
}

TEST_F(Actions, TheActionParticleSystemAndTypesNeverTakeOverOnesTheGameMadeInTheirSlots)
{
    Call("action_parttype_life", nullptr, {0, 10, 20});
    Call("action_partemit_create", nullptr, {1, 0, 0, 10, 0, 10});
    const int32_t system = Action_ParticleSystem();
    const int32_t type = Action_ParticleType(0);
    ASSERT_GE(system, 0);

    // The game destroys both by their handles and makes its own, which take the freed slots.
    ParticleSystem_Destroy(system);
    ParticleType_Destroy(type);
    const int32_t gameSystem = ParticleSystem_Create();
    const int32_t gameType = ParticleType_Create();
    ASSERT_EQ(gameSystem, system);
    ASSERT_EQ(gameType, type);
    ParticleSystem_SetDepth(gameSystem, 7);
    Particles_Create(gameSystem, 0, 0, gameType, 5);
    ParticleType_SetLife(gameType, 3, 4);

    EXPECT_EQ(Action_ParticleSystem(), -1) << "the action system is gone";
    EXPECT_EQ(Action_ParticleType(0), -1) << "and so is its type";
    Call("action_partsyst_clear", nullptr, {});
    Call("action_partsyst_destroy", nullptr, {});
    ASSERT_TRUE(ParticleSystem_Exists(gameSystem)) << "the game's system is not destroyed";
    EXPECT_EQ(Particles_Count(gameSystem), 5) << "nor cleared";

    Call("action_parttype_life", nullptr, {0, 30, 40});
    EXPECT_NE(Action_ParticleSystem(), gameSystem) << "a system of the actions' own is made";
    EXPECT_NE(Action_ParticleType(0), gameType) << "and a type of their own";
    EXPECT_EQ(ParticleType_Data(gameType)->lifeMin, 3) << "the game's type keeps its settings";
    EXPECT_EQ(ParticleType_Data(Action_ParticleType(0))->lifeMin, 30);
    EXPECT_EQ(ParticleSystem_Data(gameSystem)->depth, 7.0f);

    // The new system's emitters are its own: an emitter slot of the old system names none of them.
    Call("action_partemit_burst", nullptr, {1, 0, 10});
    EXPECT_NE(LastError().find("The particle emitter must first be created."), std::string::npos);
    ForgetErrors();
    Call("action_partemit_create", nullptr, {2, 0, 0, 10, 0, 10});
    Call("action_partemit_burst", nullptr, {1, 0, 10});
    EXPECT_NE(LastError().find("The particle emitter must first be created."), std::string::npos)
        << "slot 1 is not slot 2's emitter";
    ForgetErrors();

    // A game change frees every system and type; the next game's first system and type stay its own.
    Particle_FreeAll();
    const int32_t nextSystem = ParticleSystem_Create();
    const int32_t nextType = ParticleType_Create();
    Particles_Create(nextSystem, 0, 0, nextType, 2);
    Call("action_partsyst_clear", nullptr, {});
    EXPECT_EQ(Particles_Count(nextSystem), 2);
    Call("action_parttype_life", nullptr, {0, 50, 60});
    EXPECT_EQ(ParticleType_Data(nextType)->lifeMin, 100) << "the next game's type keeps its default life";
    EXPECT_NE(Action_ParticleSystem(), nextSystem);
}

// A colour with alpha bits above its 24 colour bits (as the pixel reads answer) is taken for its colour, as the
// particle and effect built-ins take it, where one of 0x80000000 or more was held at the lowest integer: black.
TEST_F(Actions, ParticleAndEffectActionsTakeColoursAndKindsAsTheirBuiltinsDo)
{
    const double colour = double(0xFF00FF00u);
    Call("action_parttype_create_old", nullptr, {0, 0, 1, 1, colour, colour});
    const CParticleType* old = ParticleType_Data(Action_ParticleType(0));
    EXPECT_EQ(uint32_t(old->colour[0]) & 0xFFFFFFu, 0x00FF00u) << "action_parttype_create_old";
    EXPECT_EQ(uint32_t(old->colour[1]) & 0xFFFFFFu, 0x00FF00u) << "action_parttype_create_old";
    for (const double kind : {0.0, 1.0})
    {
        Call("action_parttype_colour", nullptr, {1, kind, colour, colour, 1, 1});
        const CParticleType* type = ParticleType_Data(Action_ParticleType(1));
        EXPECT_EQ(uint32_t(type->colour[0]) & 0xFFFFFFu, 0x00FF00u) << "action_parttype_colour kind " << kind;
        EXPECT_EQ(uint32_t(type->colour[1]) & 0xFFFFFFu, 0x00FF00u) << "action_parttype_colour kind " << kind;
    }
    Call("action_effect", nullptr, {6, 10, 10, 1, colour, 0});
    const CParticleSystem* above = ParticleSystem_Data(Effect_AboveSystem());
    ASSERT_NE(above, nullptr);
    ASSERT_GT(above->count, 0);
    EXPECT_EQ(uint32_t(above->particles[0].colour) & 0xFFFFFFu, 0x00FF00u) << "action_effect";

    // A particle sprite of NaN is none, as part_type_sprite takes it, not sprite 0.
    Call("action_parttype_create", nullptr, {2, 0, NAN, 1, 1, 0});
    EXPECT_EQ(ParticleType_Data(Action_ParticleType(2))->sprite, -1);
    Call("action_parttype_create", nullptr, {2, 0, double(m_Box), 1, 1, 0});
    EXPECT_EQ(ParticleType_Data(Action_ParticleType(2))->sprite, m_Box);

    // An effect kind of NaN is none, as effect_create_above takes it, not the explosion of kind 0.
    const int32_t count = above->count;
    Call("action_effect", nullptr, {NAN, 10, 10, 1, colour, 0});
    EXPECT_EQ(ParticleSystem_Data(Effect_AboveSystem())->count, count);
}

// Counts, lives, slots and shapes past the 32-bit range, as a real or as a 64-bit integer (as bytecode passes a
// large literal), hold at the end of the range on their own side, as the particle built-ins take them, where a
// real was read as the lowest integer and a 64-bit integer by its low word: a life of 1e10 ended at the first
// step, 2^32 + 5 particles burst 5, and slot 2^32 + 3 was slot 3.
TEST_F(Actions, ParticleCountsAndSlotsPastTheIntegerRangeHoldAtItsEnd)
{
    const auto real = [](double v) { return Fixture::Real(v); };
    const RValue wide = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 5);
    const RValue wideSlot = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 3);
    for (const RValue& life : {real(1e10), wide})
    {
        CallValues("action_parttype_life", nullptr, {real(0), life, life});
        const CParticleType* type = ParticleType_Data(Action_ParticleType(0));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->lifeMin, INT32_MAX) << life.kind;
        EXPECT_EQ(type->lifeMax, INT32_MAX) << life.kind;
    }
    CallValues("action_parttype_secondary", nullptr, {real(0), real(1), wide, real(1), real(-1e10)});
    EXPECT_EQ(ParticleType_Data(Action_ParticleType(0))->stepNumber, INT32_MAX);
    EXPECT_EQ(ParticleType_Data(Action_ParticleType(0))->deathNumber, INT32_MIN);

    Call("action_partemit_create", nullptr, {2, 0, 0, 10, 0, 10});
    const int32_t system = Action_ParticleSystem();
    CallValues("action_partemit_burst", nullptr, {real(2), real(0), wide});
    EXPECT_EQ(Particles_Count(system), 0) << "more than a system holds: none";
    CallValues("action_partemit_stream", nullptr, {real(2), real(0), wide});
    EXPECT_EQ(ParticleSystem_Data(system)->emitters[Action_Emitter(2)]->number, INT32_MAX);

    // A slot or a shape past the range is none.
    CallValues("action_parttype_life", nullptr, {wideSlot, real(7), real(8)});
    EXPECT_EQ(Action_ParticleType(3), -1) << "no type is made for slot 3";
    CallValues("action_partemit_create", nullptr, {wideSlot, real(0), real(0), real(1), real(0), real(1)});
    EXPECT_EQ(Action_Emitter(3), -1) << "no emitter is made for slot 3";
    CallValues("action_partemit_create", nullptr,
               {real(2), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + PS_SHAPE_ELLIPSE), real(0), real(1), real(0),
                real(1)});
    EXPECT_EQ(ParticleSystem_Data(system)->emitters[Action_Emitter(2)]->shape, -1);
    CallValues("action_parttype_create", nullptr,
               {real(4), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 2), real(-1), real(1), real(1), real(0)});
    EXPECT_EQ(ParticleType_Data(Action_ParticleType(4))->shape, -1);

    // The effect size, as effect_create_above takes it: medium, not large by its low word.
    CallValues("action_effect", nullptr,
               {real(1), real(0), real(0), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 2), real(0), real(0)});
    ASSERT_GE(Effect_AboveSystem(), 0);
    EXPECT_EQ(Particles_Count(Effect_AboveSystem()), 1);
    EXPECT_EQ(ParticleSystem_Data(Effect_AboveSystem())->particles[0].type, Effect_Type(7)) << "the medium ring";
}

TEST_F(Actions, MissingResourcesAndRefusedAddresses)
{
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
        bool fatal;
    };
    std::vector<Case> cases;
    cases.push_back({"action_replace_sprite", {Fixture::Real(77), Fixture::String("a.png"), Fixture::Real(1)},
                     "Trying to replace non-existing resource.", false});
    cases.push_back({"action_replace_sprite", {Fixture::Real(m_Box), Fixture::String("no-such.png"), Fixture::Real(1)},
                     "File does not exist.", false});
    cases.push_back({"action_replace_background", {Fixture::Real(5), Fixture::String("a.png")},
                     "Trying to replace non-existing resource.", false});
    cases.push_back({"action_draw_sprite", {Fixture::Real(77), Fixture::Real(0), Fixture::Real(0), Fixture::Real(0)},
                     "Trying to draw a non-existing sprite.", false});
    cases.push_back({"action_draw_background", {Fixture::Real(5), Fixture::Real(0), Fixture::Real(0), Fixture::Real(0)},
                     "Trying to draw a non-existing background.", false});
    cases.push_back({"action_webpage", {Fixture::String("file:///etc/passwd")}, "Failed to open the webpage.", false});
    cases.push_back({"action_webpage", {Fixture::String("")}, "Failed to open the webpage.", false});
    // A sprite or background named by a number that is no whole number of 32 bits names none, not the one its
    // low bits or 0 would name.
    const int32_t background = Background_AddEmpty();
    const RValue spriteBeyond = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + m_Box);
    const RValue backgroundBeyond = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + background);
    cases.push_back({"action_replace_sprite", {spriteBeyond, Fixture::String("a.png"), Fixture::Real(1)},
                     "Trying to replace non-existing resource.", false});
    cases.push_back({"action_replace_background", {backgroundBeyond, Fixture::String("a.png")},
                     "Trying to replace non-existing resource.", false});
    cases.push_back({"action_draw_sprite", {spriteBeyond, Fixture::Real(0), Fixture::Real(0), Fixture::Real(0)},
                     "Trying to draw a non-existing sprite.", false});
    cases.push_back({"action_draw_background", {backgroundBeyond, Fixture::Real(0), Fixture::Real(0), Fixture::Real(0)},
                     "Trying to draw a non-existing background.", false});
    if (m_Box == 0)
        cases.push_back({"action_replace_sprite", {Fixture::Real(NAN), Fixture::String("a.png"), Fixture::Real(1)},
                         "Trying to replace non-existing resource.", false});
    cases.push_back({"action_another_room", {Fixture::Real(9)}, "Unexisting room number: 9", true});
    for (Case& c : cases)
    {
        ForgetErrors();
        CallValues(c.name, nullptr, c.args);
        EXPECT_NE(LastError().find(c.message), std::string::npos) << c.name << ": " << LastError();
        EXPECT_EQ(RoomRequest == ROOM_REQUEST_ABORT, c.fatal) << c.name;
    }
    Background_Delete(background);
    ForgetErrors();
    g_RunRoomIndex = 0;
    EXPECT_EQ(Real("action_if_previous_room", nullptr, {}), 0.0);
    EXPECT_EQ(Real("action_if_next_room", nullptr, {}), 1.0);
    Call("action_next_room", nullptr, {});
    EXPECT_EQ(RoomRequest, 1);
    Call("action_end_game", nullptr, {});
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_END_GAME);
}

TEST_F(Actions, CaptionsAreStoredAndMarkedChanged)
{
    g_CaptionChanged = 0;
    CallValues("action_set_caption", nullptr,
               {Fixture::Real(1), Fixture::String("Score: "), Fixture::Real(0), Fixture::String("Lives: "),
                Fixture::Real(1), Fixture::String("Health: ")});
    EXPECT_EQ(g_ShowScore, 1);
    EXPECT_EQ(g_ShowLives, 0);
    ASSERT_NE(g_pCaptionHealth, nullptr);
    EXPECT_STREQ(g_pCaptionHealth->m_pText, "Health: ");
    EXPECT_EQ(g_CaptionChanged, 1);

    // A caption that is no text is the argument getter's type error, where it was dropped without a word.
    const bool exitChain = g_ExitChain;
    g_ExitChain = true; // the fatal error returns instead of ending the process
    CallValues("action_set_caption", nullptr,
               {Fixture::Real(1), Fixture::String("Score: "), Fixture::Real(1), Fixture::String("Lives: "),
                Fixture::Real(1), Fixture::Real(42)});
    g_ExitChain = exitChain;
    EXPECT_NE(LastError().find("action_set_caption argument 6 incorrect type"), std::string::npos) << LastError();
    EXPECT_STREQ(g_pCaptionHealth->m_pText, "Health: ");
}

TEST_F(Actions, IfHandsTheValueBackAndActionsWithoutEffectDoNothing)
{
    RValue r = CallValues("action_if", nullptr, {Fixture::String("yes")});
    ASSERT_EQ(r.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValueStringPtr(&r), "yes");
    RValueRelease(&r);
    for (const char* name : {"action_path_old", "action_fill_color", "action_highscore", "action_draw_font"})
        EXPECT_EQ(Call(name, nullptr, {1, 2, 3}).Kind(), VALUE_UNDEFINED) << name;
}

} // namespace
} // namespace CommandTest

namespace CommandTest
{
namespace
{
// A choice given as a 64-bit integer past 32 bits (as bytecode passes a wide literal) is the number it is, none
// of the kinds, operations, directions or flags its low word names: the tests tested solid instances for all,
// the comparisons took 2^32 + 1 for less, the wrap wrapped and the time line ran.
TEST_F(Actions, AChoicePast32BitsIsTakenByItsWholeValue)
{
    const RValue wide = Fixture::Kind(VALUE_INT64, int64_t(1) << 32);
    const RValue wideOne = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 1);
    const RValue wideTwo = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 2);
    auto r = [](double v) { return Fixture::Real(v); };
    CInstance* self = Spawn(OBJ_PLAIN, 100, 100);
    Spawn(OBJ_PLAIN, 200, 200);
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        double expected;
    } cases[] = {
        {"action_if_empty", {r(200), r(200), wide}, 0},            // not 0: every instance counts
        {"action_if_collision", {r(200), r(200), wide}, 0},        // not 0: only solid ones
        {"action_if_number", {r(OBJ_PLAIN), r(2), wideOne}, 1},    // no operation: equal
        {"action_if_number", {r(OBJ_PLAIN), r(1), wideTwo}, 0},
        {"action_if_variable", {r(1), r(2), wideOne}, 0},          // equal
        {"action_if_variable", {r(1), r(2), Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 3)}, 0},
    };
    for (Case& c : cases)
        EXPECT_EQ(CallValues(c.name, self, std::move(c.args)).val, c.expected) << c.name;

    self->SetHSpeed(-1);
    self->SetPosition(-5, 100);
    CallValues("action_wrap", self, {wide});
    EXPECT_EQ(self->m_X, -5.0f) << "no direction: no wrap";
    CallValues("action_sprite_transform", self, {r(2), r(3), r(0), wideOne});
    EXPECT_EQ(self->m_ImageXScale, 2.0f) << "no mirror";
    CallValues("action_timeline_set", self, {r(-1), r(0), wide, wideOne});
    EXPECT_EQ(self->m_TimelineRunning, 0) << "start not 0: stopped";
    EXPECT_EQ(self->m_TimelineLoop, 0) << "loop not 1";

    // The score, lives, health, particle and window actions: a real past 32 bits was the lowest integer, so a
    // flag of 1e10 was off.
    g_Lives = 3;
    g_Health = 40;
    EXPECT_EQ(CallValues("action_if_life", self, {r(3), wideOne}).val, 1) << "no operation: equal";
    EXPECT_EQ(CallValues("action_if_health", self, {r(40), wideTwo}).val, 1) << "no operation: equal";
    CallValues("action_parttype_colour", self, {r(0), wide, r(0xFF), r(0xFF00), r(1), r(1)});
    EXPECT_EQ(ParticleType_Data(Action_ParticleType(0))->colourMode, 1) << "colour kind not 0: changing";
    for (const RValue& show : {wide, r(1e10)})
    {
        g_ActionShowSystemCursor = false;
        CallValues("action_set_cursor", self, {r(-1), show});
        EXPECT_TRUE(g_ActionShowSystemCursor) << "above 0: shown";
    }
    g_ActionShowSystemCursor = true;
}
} // namespace
} // namespace CommandTest
