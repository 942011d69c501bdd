// The global built-in variables: arguments, constant values, the room and its records, score, lives and
// health with their events, captions, input and the working directory.
#include "BuiltinWorld.h"

#include "Files/Base/RunConfig.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Graphics_API/Display.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runtime/Paths.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/TestLink.h"

#include <functional>
#include <limits>
#include <memory>

namespace
{
// --- Score, lives and health: the events they fire

std::string s_Fired;

// Each call adds one letter, so the length of s_Fired counts the calls and the letters tell which
// event ran.
void OnNoMoreLives(CInstance*, CInstance*)
{
    s_Fired += 'L';
}

void OnNoMoreHealth(CInstance*, CInstance*)
{
    s_Fired += 'H';
}

// The order matters: the events set up in LoadWatchers refer to these entries by index, 0 for
// lives and 1 for health.
CodeTableEntry s_CodeTable[] = {{"obj_lives", OnNoMoreLives}, {"obj_health", OnNoMoreHealth}};

// Adds the clean-up of the globals these tests write and, for tests that call LoadWatchers, a
// loaded object whose events record that they fired.
class GlobalVariables : public BuiltinWorld
{
protected:
    void TearDown() override
    {
        // The base goes first because it deletes the instances, which were created from the loaded
        // object, before the container and the objects are freed.
        BuiltinWorld::TearDown();
        m_Loaded.reset();
        Object_ClearAll();
        ObjectLists_Free();
        TestLink_Uninstall();
        Room_Shutdown();
        // Some tests rely on these values without setting them. The health test, for one, expects
        // its first write of 0 to be a fall from above 0.
        g_Lives = -1;
        g_Health = 100.0;
        g_Score = 0;
        g_RunRoomIndex = 0;
        g_CaptionChanged = 0;
        g_ShowScore = 1;
        g_ShowLives = 0;
        // Setting each pointer to null as well as releasing it gives the next test the state
        // without a record, which the caption test reads first.
        for (RefString** held : {&g_pCaptionScore, &g_pCaptionLives, &g_pCaptionHealth})
        {
            if (*held != nullptr) RefStringRelease(*held);
            *held = nullptr;
        }
    }

    // Two instances of an object with No More Lives and No More Health events.
    void LoadWatchers()
    {
        Object_Init();
        ObjectLists_Free();
        // Installed before the container is loaded, so that the code indexes 0 and 1 in its events
        // have functions to refer to.
        CompiledGameLink* link = TestLink_Install();
        link->pCodeTable = s_CodeTable;
        link->codeCount = 2;
        Pack::Object object;
        object.name = "obj_watcher";
        object.events[EVENT_OTHER].push_back({EVENT_OTHER_NO_MORE_LIVES, 0});
        object.events[EVENT_OTHER].push_back({EVENT_OTHER_NO_MORE_HEALTH, 1});
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.Add(Pack::Options{});
        // This is the only object in the container, so its index is 0, the one the instances below
        // are created with.
        w.AddObjects({object});
        w.AddStrings({});
        m_Loaded = std::make_unique<Fixture::CLoadedContainer>(w.Finish());
        ASSERT_TRUE(m_Loaded->fullPass) << m_Loaded->log;
        // Set again after the load, so that the room which receives the instances is the current
        // one when a test writes a variable.
        Run_SetCurrentRoom(&m_Room);
        for (int32_t i = 0; i < 2; ++i)
        {
            auto* instance = new CInstance(0, 0, m_NextId++, 0, true);
            m_Room.m_Active.Append(instance);
            m_Instances.push_back(instance);
        }
        // Cleared last, so anything recorded while setting up does not count in the test.
        s_Fired.clear();
    }

    std::unique_ptr<Fixture::CLoadedContainer> m_Loaded;
};

TEST_F(GlobalVariables, LivesFireNoMoreLivesOnlyWhenTheyRunOut)
{
    LoadWatchers();
    g_Lives = 3;
    Write("lives", 0);
    EXPECT_EQ(s_Fired, "LL") << "once on every instance";
    Write("lives", 0);
    EXPECT_EQ(s_Fired, "LL") << "already out";
    // A start value of -1 is already at or below 0, so going from it to 0 is not a fall from above
    // and adds nothing.
    g_Lives = -1;
    Write("lives", 0);
    EXPECT_EQ(s_Fired, "LL") << "from the start value -1";
    // The tie 2.5 goes to the even 2. That puts lives above 0 again, so the event can fire a
    // second time.
    Write("lives", 2.5);
    EXPECT_EQ(Real("lives"), 2);
    // Rounds to 0, so lives fall from 2 to 0 and both instances add another letter.
    Write("lives", -0.4);
    EXPECT_EQ(s_Fired, "LLLL");
}

// A count written past the integer range holds at the end of the range on its own side, as the score and
// life actions hold it: a score added to past the top stays at the top, and lives set high never run out.
TEST_F(GlobalVariables, ScoreAndLivesWrittenPastTheIntegerRangeHoldAtItsEnd)
{
    LoadWatchers();
    g_Lives = 3;
    // Held at the top of the range, the value stays positive; had it wrapped to a negative number,
    // it would have looked like lives running out.
    Write("lives", 1e10);
    EXPECT_EQ(Real("lives"), 2147483647.0);
    EXPECT_EQ(s_Fired, "") << "lives set high have not run out";
    // One fall from the top of the range to its bottom, so each of the two instances fires once.
    Write("lives", -1e10);
    EXPECT_EQ(Real("lives"), -2147483648.0);
    EXPECT_EQ(s_Fired, "LL");
    // The sum is made in double, where 2147483747 is exact, so the setter receives a number that
    // is really past the range.
    Write("score", 2147483647.0 + 100.0);
    EXPECT_EQ(Real("score"), 2147483647.0);
    Write("score", -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Real("score"), -2147483648.0);
    // Lies within the range and rounds up to exactly its last value, 2147483647, so rounding here
    // must not push it over the end.
    Write("score", 2147483646.6);
    EXPECT_EQ(Real("score"), 2147483647.0) << "rounded as before within the range";
}

TEST_F(GlobalVariables, HealthFiresNoMoreHealthOnlyWhenItRunsOut)
{
    LoadWatchers();
    Write("health", 0);
    EXPECT_EQ(s_Fired, "HH");
    // Health was already 0, so going lower is not a new fall and the text stays at two letters.
    Write("health", -5);
    EXPECT_EQ(s_Fired, "HH");
    Write("health", 0.25);
    EXPECT_EQ(Real("health"), 0.25) << "not rounded";
    // A comparison of NaN with 0 by order is false, so this write from 0.25 does not count as
    // reaching 0.
    Write("health", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s_Fired, "HH") << "NaN is not 0 or less";
    // Replaces the NaN with a positive number, so that the next write is a plain fall from above
    // 0.
    Write("health", 0.25);
    // Health is not rounded, so even this tiny negative number counts as 0 or less, and the two
    // instances bring the text to four letters.
    Write("health", -1e-9);
    EXPECT_EQ(s_Fired, "HHHH");
}

TEST_F(GlobalVariables, ScoreAndFlagsRoundTiesToEven)
{
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. A flag reads back
    // as 0 or 1, so show_lives gives 1 for 1.5. The name error_occurred follows another rule, in
    // which 0.5 itself already gives 1 and 0.49 gives 0, and transition_steps reads 0 although 9
    // was written.
    const struct
    {
        const char* name;
        double written;
        double expected;
    } cases[] = {
        {"score", 2.5, 2},         {"score", -2.5, -2},        {"score", 3.5, 4},           {"cursor_sprite", 0.5, 0},
        {"show_lives", 0.6, 1},    {"show_lives", 1.5, 1},     {"show_health", 0.5, 0},     {"room_persistent", 1, 1},
        {"room_width", 99.5, 100}, {"error_occurred", 0.5, 1}, {"error_occurred", 0.49, 0}, {"transition_steps", 9, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(Write(c.name, c.written)) << c.name;
        EXPECT_EQ(Real(c.name), c.expected) << c.name << " written " << c.written;
    }
}

TEST_F(GlobalVariables, ShowScoreAloneMarksTheCaptionsChanged)
{
    // Starts from 0 so that the first check sees only what the two writes of show_lives and
    // show_health do.
    g_CaptionChanged = 0;
    Write("show_lives", 1);
    Write("show_health", 1);
    EXPECT_EQ(g_CaptionChanged, 0);
    Write("show_score", 0);
    EXPECT_EQ(g_CaptionChanged, 1);
    EXPECT_EQ(Real("show_score"), 0);
}

TEST_F(GlobalVariables, CaptionsHoldTheWrittenStringAndIgnoreOtherKinds)
{
    EXPECT_EQ(Text("caption_lives"), "") << "no record yet";
    EXPECT_TRUE(Write("caption_lives", 7));
    EXPECT_EQ(Text("caption_lives"), "");
    // WriteText releases its own string before it returns, so the text read next comes from a
    // reference the variable took for itself.
    EXPECT_TRUE(WriteText("caption_lives", "Lives: "));
    EXPECT_EQ(Text("caption_lives"), "Lives: ") << "the record outlives the written value";
    EXPECT_TRUE(Write("caption_lives", 7));
    EXPECT_EQ(Text("caption_lives"), "Lives: ");
    WriteText("caption_score", "Points");
    WriteText("caption_score", "More");
    EXPECT_EQ(Text("caption_score"), "More");
    // A count of 1 means the global is the only holder left: WriteText has released the value it
    // wrote and Text the value it read.
    EXPECT_EQ(g_pCaptionScore->m_refCount, 1) << "the old record was given up";

    EXPECT_EQ(Text("error_last"), "");
    WriteText("error_last", "custom");
    EXPECT_EQ(Text("error_last"), "custom");
}

TEST_F(GlobalVariables, RoomSpeedBelowOneIsAnErrorAndChangesNothing)
{
    m_Room.m_Speed = 30;
    // The limit applies to the rounded speed: 0.4 becomes 0 and is refused, while 0.6 below
    // becomes 1 and is accepted.
    EXPECT_FALSE(Write("room_speed", 0.4));
    EXPECT_NE(LastError().find("Trying to set the room speed to a value <= 0."), std::string::npos) << LastError();
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_NONE) << "not fatal";
    EXPECT_EQ(m_Room.m_Speed, 30);
    // Drops the first message, so that the empty text at the end shows that the accepted write
    // reported nothing.
    ForgetErrors();
    EXPECT_TRUE(Write("room_speed", 0.6));
    EXPECT_EQ(Real("room_speed"), 1);
    EXPECT_EQ(LastError(), "");
}

TEST_F(GlobalVariables, WritingRoomAsksForTheChangeAndReadsTheOldRoomUntilItHappens)
{
    // Four rooms make index 3 valid for the first write and leave 9 outside for the second.
    for (int32_t i = 0; i < 4; ++i)
        Room_Add();
    Run_SetCurrentRoom(&m_Room);
    g_RunRoomIndex = 1;
    // Given a value other than 0 so that the check below shows the write of room resetting it.
    g_TransitionKind = 4;
    EXPECT_TRUE(Write("room", 3));
    EXPECT_EQ(RoomRequest, 3);
    EXPECT_EQ(g_TransitionKind, 0);
    // The write only leaves a request in RoomRequest; g_RunRoomIndex is still 1, and that is what
    // a read gives.
    EXPECT_EQ(Real("room"), 1);
    EXPECT_EQ(LastError(), "");

    // Cleared so that the abort request checked at the end can come only from the second write.
    RoomRequest = ROOM_REQUEST_NONE;
    g_ExitChain = true; // a fatal error reports and returns
    Write("room", 9);
    // Put back at once, because the fixture's TearDown does not reset this global.
    g_ExitChain = false;
    EXPECT_NE(LastError().find("Unexisting room number: 9"), std::string::npos) << LastError();
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
}

TEST_F(GlobalVariables, TransitionKindIsReportedAndReadsBackZero)
{
    // SetUp made the console quiet, so the message would not reach the captured output without
    // this.
    Console_SetQuiet(false);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Write("transition_kind", 5));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
                           "SV_TransitionKind() .\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(Real("transition_kind"), 0);
}

TEST_F(GlobalVariables, BackgroundAndViewIndexesOutsideTheRecordsAddressTheFirst)
{
    // The view records run from 0 to 7, so 8 is the first index outside and the write lands in
    // record 0.
    EXPECT_TRUE(Write("view_xview", 100, nullptr, 8));
    EXPECT_EQ(m_Room.m_pViews[0]->viewX, 100.0f);
    // Two different alphas tell the records apart: a read that gives 0.5 came from record 0, one
    // that gives 0.25 from record 3.
    m_Room.m_pBackgrounds[0]->alpha = 0.5f;
    m_Room.m_pBackgrounds[3]->alpha = 0.25f;
    EXPECT_EQ(Real("background_alpha", nullptr, -1), 0.5);
    EXPECT_EQ(Real("background_alpha", nullptr, ARRAY_INDEX_NONE), 0.5);
    EXPECT_EQ(Real("background_alpha", nullptr, 3), 0.25);
    // The port is kept as an integer, and the tie 320.5 goes to the even 320.
    Write("view_wport", 320.5, nullptr, 7);
    EXPECT_EQ(m_Room.m_pViews[7]->portW, 320);
    Write("view_angle", 0.1, nullptr, 2);
    // The angle is kept in single precision, so it is compared with 0.1 taken through a float and
    // not with the double 0.1.
    EXPECT_EQ(Real("view_angle", nullptr, 2), Single(0.1));
    Write("background_htiled", 0.6, nullptr, 5);
    EXPECT_EQ(m_Room.m_pBackgrounds[5]->tileH, 1);
    Write("view_enabled", 1);
    EXPECT_EQ(m_Room.m_EnableViews, 1) << "the room's byte, not a view record's";
    EXPECT_EQ(m_Room.m_pViews[0]->enabled, 0);
    EXPECT_EQ(Real("background_width", nullptr, 0), 0) << "no background behind the record";
}

TEST_F(GlobalVariables, BothSpellingsOfTheBackgroundColourShareTheRoomField)
{
    // The colour reads back as an unsigned 32-bit number, so -1 becomes 4294967295, which is 2 to
    // the power of 32 less 1.
    Write("background_colour", -1);
    EXPECT_EQ(Real("background_color"), 4294967295.0);
    EXPECT_EQ(Real("background_colour"), 4294967295.0);
    // Written in one spelling and read in the other, so the test passes only if both reach the
    // same field.
    Write("background_showcolor", 0);
    EXPECT_EQ(Real("background_showcolour"), 0);
    m_Room.m_pBackgrounds[1]->blend = -1;
    EXPECT_EQ(Real("background_blend", nullptr, 1), 4294967295.0);
}

// Whatever the room variables let game code write, a game saved with it loads again: a side or view field
// beyond what a saved room may hold is saved as the nearest value it may hold.
TEST_F(GlobalVariables, ARoomSavedAfterAnyWriteOfItsSizeOrViewsLoadsAgain)
{
    // 16777216. View fields are held between minus this and plus this, whereas a side of the room
    // goes no lower than 0.
    constexpr double kLimit = 1 << 24;
    struct Case
    {
        const char* name;
        int32_t index;
        double written;
        double loaded;
    };
    constexpr int32_t NONE = ARRAY_INDEX_NONE;
    // Each row gives the value written and the value expected after saving and loading. A width of
    // -1 comes back as 0 and 2e9 as 16777216, while values inside the limits, such as 480 and
    // -250, come back unchanged.
    const Case cases[] = {
        {"room_width", NONE, -1, 0},
        {"room_width", NONE, 2e9, kLimit},
        {"room_height", NONE, 2e7, kLimit},
        {"room_height", NONE, 480, 480},
        {"view_xview", 2, -3e7, -kLimit},
        {"view_yview", 0, 1e30, kLimit},
        {"view_wview", 7, std::numeric_limits<double>::infinity(), kLimit},
        {"view_hview", 1, -250, -250},
        {"view_xport", 3, 2147483647, kLimit},
        {"view_hport", 5, -2e7, -kLimit},
    };
    // The room is not reset between rows, so every save also carries the values written by the
    // rows before it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Write(c.name, c.written, nullptr, c.index));
        IBuffer buffer(64, BUFFER_GROW, 1);
        m_Room.Serialise(&buffer);
        // The position stands after the saved data at this point; loading has to begin at the
        // start of the buffer.
        buffer.Seek(0, 0);
        CRoom loaded;
        ASSERT_TRUE(loaded.Deserialise(&buffer, false)) << "written " << c.written;
        // Real reads from the current room, so the loaded one is made current for the check. It
        // has to be replaced again before the end of the round, when loaded is destroyed and the
        // global would be left pointing at it.
        Run_SetCurrentRoom(&loaded);
        EXPECT_EQ(Real(c.name, nullptr, c.index), c.loaded);
        Run_SetCurrentRoom(&m_Room);
    }
}

TEST_F(GlobalVariables, RoomCaptionCopiesAStringAndDropsForAnythingElse)
{
    EXPECT_EQ(Text("room_caption"), "");
    WriteText("room_caption", "Village");
    EXPECT_EQ(Text("room_caption"), "Village");
    ASSERT_NE(m_Room.m_pCaption, nullptr);
    // WriteText has already released its string, so these characters belong to the room itself.
    EXPECT_STREQ(m_Room.m_pCaption, "Village");
    // Unlike caption_lives, which keeps its text when a number is written, the room's caption is
    // given up.
    Write("room_caption", 3);
    EXPECT_EQ(m_Room.m_pCaption, nullptr);
    EXPECT_EQ(Text("room_caption"), "");
}

TEST_F(GlobalVariables, InstanceIdOutsideTheActiveListIsNoone)
{
    CInstance* a = Spawn();
    CInstance* b = Spawn();
    EXPECT_EQ(Real("instance_count"), 2);
    EXPECT_EQ(Real("instance_id", nullptr, 0), a->m_ID);
    EXPECT_EQ(Real("instance_id", nullptr, 1), b->m_ID);
    // With two instances, 2 is the first index past the end; the other two are negative.
    for (int32_t index : {2, -1, ARRAY_INDEX_NONE})
        EXPECT_EQ(Real("instance_id", nullptr, index), -4) << index;
}

// Each index gives the instance at that place of the active list now, whatever was read before it and however
// the list changed in between (an instance added, taken out, put back at its depth).
TEST_F(GlobalVariables, InstanceIdGivesTheListsInstanceAtEachIndexAfterAnyChange)
{
    std::vector<CInstance*> spawned;
    for (int32_t i = 0; i < 8; ++i)
        spawned.push_back(Spawn());
    // Reads index "from" before the change, then from there forwards, backwards and by leaps, each read after the
    // one before it.
    auto expectAfter = [&](int32_t from, const std::function<void()>& change, const char* moment)
    {
        // The value is not needed. The read is made so that any position remembered from it is out
        // of date once the change has run.
        Real("instance_id", nullptr, from);
        change();
        // The expected ids are taken from the list itself after the change, so no order has to be
        // written down for each case.
        std::vector<double> ids;
        for (CInstance* i = m_Room.m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
            ids.push_back(i->m_ID);
        // The last valid index depends on the list's length at the moment: with seven instances
        // left, index 7 is past the end and must give -4.
        for (int32_t index : {from, from + 1, from - 1, 0, 1, 2, 7, 6, 5, 3, 4, 0, 7, 1})
            EXPECT_EQ(Real("instance_id", nullptr, index),
                      index >= 0 && index < int32_t(ids.size()) ? ids[size_t(index)] : -4)
                << moment << ", index " << index;
    };
    expectAfter(
        4, [] {}, "as made");
    expectAfter(
        5,
        [&]
        {
            // Index 5 gave spawned[5] just before. With spawned[3] gone the later ones move down a
            // place, so the same index now gives spawned[6].
            m_Room.m_Active.Remove(spawned[3]);
            m_Room.m_Deactive.Append(spawned[3]);
        },
        "one taken out");
    expectAfter(
        5,
        [&]
        {
            // The depth is set before the insertion because InsertByDepth chooses the place from
            // it; -10 brings the instance to the front. Being back on the active list is also what
            // TearDown expects.
            spawned[3]->m_Depth = -10;
            m_Room.m_Deactive.Remove(spawned[3]);
            m_Room.m_Active.InsertByDepth(spawned[3]);
        },
        "put back first");
    expectAfter(
        2,
        [&]
        {
            // The list has the same eight instances before and after, so its length alone would
            // not reveal that the places changed.
            m_Room.m_Active.Remove(spawned[0]);
            m_Room.m_Active.Append(spawned[0]);
        },
        "moved to the end");
    expectAfter(
        6, [&] { Spawn(); }, "one more");
}

TEST_F(GlobalVariables, ConstantValuesHaveTheirKinds)
{
    // One value is used for several reads in a row, so each getter has to replace both the kind
    // and the content left by the one before.
    RValue result{};
    ZVCreateString(&result, "held before"); // released by the getters of constant values
    ASSERT_TRUE(Read("pointer_invalid", &result));
    EXPECT_EQ(result.Kind(), VALUE_PTR);
    EXPECT_EQ(result.ptr, reinterpret_cast<void*>(intptr_t(-1)));
    ASSERT_TRUE(Read("pointer_null", &result));
    EXPECT_EQ(result.Kind(), VALUE_PTR);
    EXPECT_EQ(result.ptr, nullptr);
    ASSERT_TRUE(Read("undefined", &result));
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    ASSERT_TRUE(Read("null", &result));
    EXPECT_EQ(result.Kind(), VALUE_NULL);
    EXPECT_EQ(result.v64, 0);
    EXPECT_EQ(Real("secure_mode"), 0);
    EXPECT_EQ(Real("event_action"), 0);
    EXPECT_EQ(Text("game_guid"), "");
}

// --- Arguments

class ArgumentVariables : public BuiltinWorld
{
protected:
    // Sets up what a script call would: the VM's argument globals point at m_Block, with the real
    // 10 and the string "two" as the passed arguments and a count of 2.
    void SetUp() override
    {
        BuiltinWorld::SetUp();
        // All four slots get a valid kind first, so TearDown can release every one, and the guard
        // slots hold undefined, which the write test checks for.
        for (RValue& v : m_Block)
            RValue_SetUndefined(&v);
        m_Block[0].val = 10.0;
        m_Block[0].kind = VALUE_REAL;
        ZVCreateString(&m_Block[1], "two");
        m_SavedArguments = VM_Arguments;
        m_SavedCount = VM_ArgumentCount;
        VM_Arguments = m_Block;
        VM_ArgumentCount = 2;
    }
    void TearDown() override
    {
        // Writes may have put other values in the block, such as an array, so the slots are
        // released as they stand now and not as SetUp filled them.
        for (RValue& v : m_Block)
            RValueRelease(&v);
        VM_Arguments = m_SavedArguments;
        VM_ArgumentCount = m_SavedCount;
        BuiltinWorld::TearDown();
    }

    // Two passed arguments and, beyond them, a guard that no write may reach.
    RValue m_Block[4];
    RValue* m_SavedArguments = nullptr;
    int32_t m_SavedCount = 0;
};

TEST_F(ArgumentVariables, PassedArgumentsAreReadAndMissingOnesAreUndefined)
{
    EXPECT_EQ(Real("argument_count"), 2);
    EXPECT_EQ(Real("argument0"), 10);
    EXPECT_EQ(Text("argument1"), "two");
    EXPECT_EQ(Real("argument", nullptr, 0), 10);
    RValue result{};
    // A numbered name answers undefined for an argument that was not passed, whereas the same
    // place read as argument with index 2 is a fatal error, as the next test shows.
    ASSERT_TRUE(Read("argument2", &result));
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

TEST_F(ArgumentVariables, ReadingAnArgumentThatWasNotPassedIsFatal)
{
    g_ExitChain = true;
    RValue result{};
    // The return value is left unchecked; the message and the abort request are what show the
    // failure.
    Read("argument", &result, nullptr, 2);
    g_ExitChain = false;
    EXPECT_NE(LastError().find("illegal access of argument, argument is not provided to script"), std::string::npos)
        << LastError();
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
}

TEST_F(ArgumentVariables, WritesReplaceAPassedArgumentAndIgnoreTheRest)
{
    EXPECT_TRUE(Write("argument1", 5));
    EXPECT_EQ(m_Block[1].Kind(), VALUE_REAL);
    EXPECT_EQ(m_Block[1].val, 5);
    // The slot number does not come from the count of passed arguments: 20 reaches slot 0 although
    // only two were passed.
    EXPECT_TRUE(Write("argument", 6, nullptr, 20)) << "index 20 means argument 0";
    EXPECT_EQ(m_Block[0].val, 6);
    EXPECT_TRUE(Write("argument", 7, nullptr, 1));
    EXPECT_EQ(m_Block[1].val, 7);

    // These writes answer true although nothing is stored. The one to argument3 with index 4 would
    // turn a guard slot into an array if it were carried out, as argument0 with an index does in
    // the next test.
    EXPECT_TRUE(Write("argument2", 8));
    EXPECT_TRUE(Write("argument3", 8, nullptr, 4));
    EXPECT_TRUE(Write("argument", 8, nullptr, 2));
    EXPECT_TRUE(Write("argument", 8, nullptr, 15));
    for (int32_t i = 2; i < 4; ++i)
        EXPECT_EQ(m_Block[i].Kind(), VALUE_UNDEFINED) << "slot " << i << " lies beyond the passed arguments";
    EXPECT_EQ(VM_ArgumentCount, 2);
}

TEST_F(ArgumentVariables, AnIndexedAccessReachesOneElementOfAnArrayArgument)
{
    // Slot 0 holds the real 10; writing with index 2 replaces it with an array whose element 2 is
    // 4.
    EXPECT_TRUE(Write("argument0", 4, nullptr, 2));
    ASSERT_EQ(m_Block[0].Kind(), VALUE_ARRAY);
    EXPECT_EQ(Real("argument0", nullptr, 2), 4);
    RValue whole{};
    // For argument the index chooses the argument and not an element, so 0 gives the whole array.
    ASSERT_TRUE(Read("argument", &whole, nullptr, 0));
    EXPECT_EQ(whole.Kind(), VALUE_ARRAY);
    EXPECT_EQ(whole.pRefArray, m_Block[0].pRefArray) << "a reference, not a copy";
    RValueRelease(&whole);
}

// --- Input

TEST_F(GlobalVariables, InputSettersKeepOnlyWhatTheInputLayerAccepts)
{
    Write("mouse_button", 2);
    Write("mouse_button", 0);
    EXPECT_EQ(Real("mouse_button"), 2) << "0 is outside 1 to 3";
    // Refused as well, being above 3, so the variable still reads 0.
    Write("mouse_lastbutton", 4);
    EXPECT_EQ(Real("mouse_lastbutton"), 0);
    // 65 is accepted, and the two writes after it, above and below the accepted range, leave it in
    // place.
    Write("keyboard_key", 65);
    Write("keyboard_key", 300);
    Write("keyboard_key", -1);
    EXPECT_EQ(Real("keyboard_key"), 65);
    // The tie 13.5 goes to the even 14.
    Write("keyboard_lastkey", 13.5);
    EXPECT_EQ(Real("keyboard_lastkey"), 14);

    WriteText("keyboard_lastchar", "A");
    EXPECT_EQ(Text("keyboard_lastchar"), "A");
    Write("keyboard_lastchar", 66);
    EXPECT_EQ(Text("keyboard_lastchar"), "A") << "a number changes nothing";
    // An empty text is still a string, so unlike the number before it, it does change the
    // character, to 0.
    WriteText("keyboard_lastchar", "");
    EXPECT_EQ(IO_GetLastChar(), 0);
    // The text's first character, not its first byte: one of two or three bytes reads back as itself.
    for (const char* given : {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC"})
    {
        WriteText("keyboard_lastchar", given);
        // The first byte tells how many bytes to expect back: 0xE2 opens a character of three
        // bytes and 0xC3 one of two.
        EXPECT_EQ(Text("keyboard_lastchar"), std::string(given).substr(0, given[0] == '\xE2' ? 3 : 2));
    }
    // These four bytes are U+1F600, which UTF-16 writes as 0xD83D followed by 0xDE00.
    WriteText("keyboard_lastchar", "\xF0\x9F\x98\x80");
    EXPECT_EQ(IO_GetLastChar(), 0xDE00) << "a character beyond 16 bits leaves its second half, as typing it does";
    // A character beyond 16 bits comes as a surrogate pair and leaves its second half as the last character: a
    // half alone has no UTF-8 form and reads as U+FFFD.
    IO_Update();
    // The first round sends a whole pair and the second sends the first half twice. Both end on a
    // lone half, which reads as the three bytes EF BF BD of U+FFFD.
    for (uint16_t half : {0xDE00, 0xD83D})
    {
        IO_OnChar(0xD83D);
        IO_OnChar(half);
        IO_Update();
        EXPECT_EQ(Text("keyboard_lastchar"), "\xEF\xBF\xBD") << std::hex << half;
    }
    IO_Clear();

    WriteText("keyboard_string", "héllo");
    EXPECT_EQ(Text("keyboard_string"), "héllo");
    // A number empties this string, whereas keyboard_lastchar ignores one.
    Write("keyboard_string", 5);
    EXPECT_EQ(Text("keyboard_string"), "");
    // Only the first 1024 of the 2000 characters are kept.
    WriteText("keyboard_string", std::string(2000, 'k').c_str());
    EXPECT_EQ(Text("keyboard_string"), std::string(1024, 'k'));
    // The input state is global and the fixture's TearDown does not touch it, so the test puts it
    // back itself.
    IO_SetKeyboardString(nullptr);
    IO_SetCurrentKey(0);
    IO_SetLastKey(0);
}

// The browser size is the window's client size, which need not be the back buffer's.
TEST_F(GlobalVariables, BrowserSizeIsTheWindowsClientSize)
{
    const int32_t client[] = {g_ClientWidth, g_ClientHeight};
    const int32_t backBuffer[] = {g_BackBufferWidth, g_BackBufferHeight};
    g_ClientWidth = 800;
    g_ClientHeight = 600;
    // Differs from the client size in both directions, so a getter that read the back buffer would
    // fail.
    g_BackBufferWidth = 1024;
    g_BackBufferHeight = 768;
    EXPECT_EQ(Real("browser_width"), 800);
    EXPECT_EQ(Real("browser_height"), 600);
    // Put back here because TearDown leaves the display sizes alone.
    g_ClientWidth = client[0];
    g_ClientHeight = client[1];
    g_BackBufferWidth = backBuffer[0];
    g_BackBufferHeight = backBuffer[1];
}

// --- Working directory

struct DirectoryCase
{
    const char* gameFile;
    const char* expected;
    int32_t bytes; // the text's block: the path up to its separator, plus two
};

TEST_F(GlobalVariables, WorkingDirectoryIsTheGameFilesFolderUpToItsLastSeparator)
{
    // The size in the third row, as an example: "/home/player/game" is 17 characters, and the
    // separator and the closing zero make 19. Without a folder only those two bytes remain.
    const DirectoryCase cases[] = {
        {"data.win", "", 2},
        {"/data.win", "", 2}, // the separator is the first character
        {"/home/player/game/data.win", "/home/player/game/", 19},
        {"C:/games\\sub\\data.win", "C:/", 4}, // a "/" is preferred to any "\"
        {"/home/player/odd\\name.win", "/home/player/", 14},
        {"C:\\games\\sub\\data.win", "C:\\games\\sub\\", 14},
        {"C:\\games\\sub/data.win", "C:\\games\\sub/", 14},
    };
    char* saved = g_pGameFile;
    for (const DirectoryCase& c : cases)
    {
        // The folder is computed only when none is held, so the previous row's text has to go
        // before Init will look at the new path.
        WorkingDirectory_Free();
        // Points at a string literal, which must not be written to or freed; the saved pointer
        // goes back at the end.
        g_pGameFile = const_cast<char*>(c.gameFile);
        Console_SetQuiet(false);
        testing::internal::CaptureStdout();
        // Measured directly around Init, so the strings made by the capture and by Text do not
        // count.
        const int32_t before = MemoryManager::BytesInUse();
        WorkingDirectory_Init();
        const int32_t allocated = MemoryManager::BytesInUse() - before;
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Text("working_directory"), c.expected) << c.gameFile;
        EXPECT_EQ(allocated, c.bytes) << c.gameFile;
        // An empty folder is not announced, so for these rows nothing at all may be printed.
        if (c.expected[0] == 0)
            EXPECT_EQ(printed, "") << c.gameFile;
        else
            EXPECT_NE(printed.find(std::string("####!!!!$$$$$$ pwd - ") + c.expected + "\n"), std::string::npos)
                << printed;
    }
    // The last row's folder is still held because the loop frees it only at the start of a round,
    // so this call has to leave it as it is.
    g_pGameFile = const_cast<char*>("/elsewhere/other.win");
    WorkingDirectory_Init();
    EXPECT_EQ(Text("working_directory"), "C:\\games\\sub/") << "computed once per run";
    g_pGameFile = saved;
    // Leaves no folder behind, so a later Init computes one from its own path.
    WorkingDirectory_Free();
}
} // namespace
