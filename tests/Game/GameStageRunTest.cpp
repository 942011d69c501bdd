// A stage entered from the main menu as the player would, then run frame by frame: the controller builds it,
// the opening lays the village and the first wave, and the stage keeps running.
#include "tests/Game/GameRun.h"

#include <gtest/gtest.h>

class GameStageRun : public GameRun
{
};

TEST_F(GameStageRun, TheStageIsBuiltAndKeepsRunningFrameAfterFrame)
{
    ASSERT_TRUE(StartBuiltStage());
    for (int32_t i = 0; i < 300; ++i)
        Frame();
    EXPECT_EQ(State(), "STAGE GAMEPLAY [EXE]");
    CInstance* controller = Controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_GE(Game::GetReal(controller, VAR(timer_gameplay)), 2) << "the opening has run";
    EXPECT_EQ(Count(Object::obj_player), 1);
    EXPECT_GE(Count(Object::obj_fg_001), 41);
    EXPECT_EQ(Game::GetGlobalReal(VAR(NUM_ENTITIES)), 15);
}
