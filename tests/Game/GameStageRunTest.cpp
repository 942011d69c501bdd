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
    // The first wave stands inside the stage, well clear of the clean-up of what leaves it, so each of its
    // peasants is counted in and later out by the spawn table; the head count follows the living peasants.
    CInstance* self = Controller();
    CInstance* other = self;
    int32_t firstWave = 0;
    Game::With(Object::obj_peasant_001, self, other, [&] {
        if (Game::GetReal(self, VAR(timer_cant_flee)) < 2000) return;
        ++firstWave;
        EXPECT_GT(Game::GetReal(self, VAR(x)), Game::GetGlobalReal(VAR(ROOM_LEFT)));
        EXPECT_LT(Game::GetReal(self, VAR(x)), Game::GetGlobalReal(VAR(ROOM_RIGHT)));
    });
    EXPECT_EQ(firstWave, 20);
    for (int32_t i = 0; i < 300; ++i)
        Frame();
    int32_t counted = 0;
    Game::With(Object::obj_peasant_001, self, other,
               [&] { counted += Game::Get(self, VAR(has_spawned)).Truth() ? 1 : 0; });
    EXPECT_GE(counted, 20);
    EXPECT_EQ(Game::GetGlobalAt(VAR(ENTITIES_ARRAY), 1, 3).Real(), counted);
    EXPECT_EQ(State(), "STAGE GAMEPLAY [EXE]");
    CInstance* controller = Controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_GE(Game::GetReal(controller, VAR(timer_gameplay)), 2) << "the opening has run";
    EXPECT_EQ(Count(Object::obj_player), 1);
    EXPECT_GE(Count(Object::obj_fg_001), 41);
    EXPECT_EQ(Game::GetGlobalReal(VAR(NUM_ENTITIES)), 15);
}
