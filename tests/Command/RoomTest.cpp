// Room requests and the game end and restart requests.
#include "CommandTestSupport.h"
#include "tests/fixtures/Values.h"

#include <cmath>

namespace CommandTest
{
namespace
{
using RoomRequests = CommandWorld;

// The transition kind starts at 3, so the 0 read back proves that room_goto wrote it.
TEST_F(RoomRequests, GotoSetsTheRequestAndClearsTheTransitionKind)
{
    g_TransitionKind = 3;
    Call("room_goto", nullptr, {2});
    EXPECT_EQ(RoomRequest, 2);
    EXPECT_EQ(g_TransitionKind, 0);
    EXPECT_EQ(LastError(), "");
}

// Room 7 does not exist in the test world. The error is fatal, so the request becomes
// ROOM_REQUEST_ABORT instead of 7, and the message names the number asked for.
TEST_F(RoomRequests, GotoOfAMissingRoomIsFatalAndStops)
{
    Call("room_goto", nullptr, {7});
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
    EXPECT_NE(LastError().find("Unexisting room number: 7"), std::string::npos) << LastError();
    EXPECT_TRUE(g_ErrorAborting);
}

TEST_F(RoomRequests, GotoOfARoomThatIsNoWholeNumberIsAMissingRoom)
{
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)})
    {
        // Both the error state and the request are reset on each pass. Otherwise the
        // ROOM_REQUEST_ABORT left by one bad value would satisfy the check for the next.
        ForgetErrors();
        RoomRequest = ROOM_REQUEST_NONE;
        Call("room_goto", nullptr, {bad});
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT) << bad << " named room 0";
        EXPECT_NE(LastError().find("Unexisting room number: "), std::string::npos) << LastError();
    }
    ForgetErrors();
    RoomRequest = ROOM_REQUEST_NONE;
    // The value is 4294967298. Its low 32 bits are 2, which is a room that exists, so a conversion
    // that merely cuts off the high bits would accept it and request room 2.
    CallWith("room_goto", nullptr, {Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 2)});
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT) << "named room 2 by its low bits";
}

// A fatal error stops the game after the stage it came in: a request the same code makes afterwards, to another
// room, to restart or to end, takes it nowhere else.
TEST_F(RoomRequests, ARequestAfterAFatalErrorLeavesTheGameStopping)
{
    // The later requests are wrapped in lambdas, so that they run inside the loop, after the fatal
    // error, and not while this table is being built.
    const std::pair<const char*, std::function<void()>> laters[] = {
        {"room_goto", [this] { Call("room_goto", nullptr, {2}); }},
        {"room_restart", [this] { Call("room_restart", nullptr, {}); }},
        {"game_restart", [this] { Call("game_restart", nullptr, {}); }},
        {"game_end", [this] { Call("game_end", nullptr, {}); }},
    };
    for (const auto& [name, later] : laters)
    {
        ForgetErrors();
        Call("room_goto", nullptr, {7});
        // Stops here if the fatal error did not set the request, since the check after the later
        // call would then say nothing about keeping it.
        ASSERT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
        later();
        EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT) << name;
    }
}

TEST_F(RoomRequests, PreviousAndNextFollowTheRoomOrderAndStopAtItsEnds)
{
    // The room order is 0, 1, 2 and the game is in the middle. The three calls request 2, 0 and 1:
    // a request leaves the current room index alone, so each is worked out from room 1, and the
    // newest replaces the one before.
    g_RunRoomIndex = 1;
    Call("room_goto_next", nullptr, {});
    EXPECT_EQ(RoomRequest, 2);
    Call("room_goto_previous", nullptr, {});
    EXPECT_EQ(RoomRequest, 0);
    Call("room_restart", nullptr, {});
    EXPECT_EQ(RoomRequest, 1);

    // At either end the move is a fatal error and does not wrap round to the other end of the
    // order.
    g_RunRoomIndex = 0;
    Call("room_goto_previous", nullptr, {});
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
    EXPECT_NE(LastError().find("Moving to previous room before the first room."), std::string::npos);
    ForgetErrors();
    g_RunRoomIndex = 2;
    Call("room_goto_next", nullptr, {});
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_ABORT);
    EXPECT_NE(LastError().find("Moving to next room after the last room."), std::string::npos);
}

// These two work from the room passed in, not from the current one, and answer -1 where
// room_goto_previous and room_goto_next would stop the game.
TEST_F(RoomRequests, RoomPreviousAndNextAnswerMinusOneAtTheEndsAndForMissingRooms)
{
    struct Case
    {
        const char* name;
        double room, expected;
    };
    const Case cases[] = {
        {"room_previous", 1, 0}, {"room_previous", 0, -1}, {"room_previous", 9, -1},
        {"room_next", 1, 2},     {"room_next", 2, -1},     {"room_next", -1, -1},
        // No whole number of 32 bits names no room, where NaN and the infinities were read as room 0.
        {"room_next", std::nan(""), -1}, {"room_next", -INFINITY, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.name, nullptr, {c.room}), c.expected) << c.name << "(" << c.room << ")";
}

// The end and restart requests alternate, so each call has to replace the value the last one left.
// The built-ins and the functions Game_End and Game_Restart must set the same requests. Both
// transition built-ins answer -1 for the arguments given here.
TEST_F(RoomRequests, GameEndRestartAndTransitions)
{
    Call("game_end", nullptr, {});
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_END_GAME);
    Call("game_restart", nullptr, {});
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_RESTART);
    Game_End();
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_END_GAME);
    Game_Restart();
    EXPECT_EQ(RoomRequest, ROOM_REQUEST_RESTART);
    EXPECT_EQ(Real("transition_exists", nullptr, {0}), -1);
    EXPECT_EQ(Real("transition_define", nullptr, {0, 0}), -1);
}
} // namespace
} // namespace CommandTest

namespace CommandTest
{
namespace
{
using Screen = CommandWorld;

TEST_F(Screen, SavingTheScreenWithoutANameReportsAndIsNotFatal)
{
    // A null name and an empty one take the same way out. The cast gives both elements the type
    // const char*, without which the braced list has no single type to deduce.
    for (const char* name : {static_cast<const char*>(nullptr), ""})
    {
        ForgetErrors();
        Command_SaveScreen(name);
        EXPECT_NE(LastError().find("Trying to save screen to empty image file name."), std::string::npos);
        EXPECT_FALSE(g_ErrorAborting);
    }
}
} // namespace
} // namespace CommandTest
