// Stages played one after another in one process: each starts from what the first started from, with nothing
// of the stages before it left behind (instances, data structures, particle systems and types, surfaces).
#include "Files/Support/DS_IdTable.h"
#include "tests/Game/GameRun.h"
#include "tests/Game/Inventory.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace
{
double CallByName(const char* name, std::initializer_list<Game::Value> arguments, CInstance* self)
{
    int32_t index = -1;
    if (!Code_Function_Find(name, &index)) return -1;
    std::vector<Game::Value> copies(arguments);
    std::vector<RValue*> pointers;
    for (Game::Value& c : copies)
        pointers.push_back(c.Raw());
    Game::Value result;
    ZVCallBuiltin(self, self, result.Raw(), int32_t(pointers.size()), index, pointers.data());
    return result.Real();
}

template <typename T> int32_t Live(const DsIdTable<T>& table)
{
    int32_t n = 0;
    for (int32_t i = 0; i < table.count; ++i)
        n += table.slots[i] != nullptr ? 1 : 0;
    return n;
}
} // namespace

class GameStageRepeat : public GameRun
{
protected:
    // What a stage holds at its first gameplay step, object by object and resource by resource.
    std::vector<double> Census()
    {
        CInstance* c = Controller();
        std::vector<double> counts;
        for (int32_t object = 0; object < int32_t(std::size(Inventory::kObjects)); ++object)
            counts.push_back(CallByName("instance_number", {object}, c));
        for (const char* exists : {"part_system_exists", "part_type_exists", "surface_exists"})
        {
            double n = 0;
            for (int32_t i = 0; i < 4096; ++i)
                n += CallByName(exists, {i}, c) > 0.5 ? 1 : 0;
            counts.push_back(n);
        }
        for (int32_t n : {Live(g_DsMaps), Live(g_DsLists), Live(g_DsGrids), Live(g_DsStacks), Live(g_DsQueues),
                          Live(g_DsPriorities)})
            counts.push_back(n);
        return counts;
    }
};

TEST_F(GameStageRepeat, EachStageStartsAsTheFirstDid)
{
    ASSERT_TRUE(StartBuiltStage());
    // Every stage is laid from the same random sequence, so that the opening's draws (the first spawn
    // attempt may place no one) are the same each time.
    const auto restart = [&] {
        CallByName("random_set_seed", {12345}, Controller());
        Game::SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
        return RunUntilState("STAGE GAMEPLAY [EXE]", 20);
    };
    ASSERT_TRUE(restart());
    const std::vector<double> first = Census();
    for (int32_t stage = 1; stage <= 2; ++stage)
    {
        for (int32_t i = 0; i < 600; ++i)
            Frame();
        ASSERT_TRUE(restart()) << stage;
        const std::vector<double> again = Census();
        ASSERT_EQ(again.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(again[i], first[i]) << "stage " << stage << ", entry " << i
                                          << (i < std::size(Inventory::kObjects) ? Inventory::kObjects[i] : "");
    }
}

// The way a player starts over: the pause, its quit, the closing line, the game-over screen's retry. What the
// given-up stage left (its pause, its end, its music, its statistics) is gone from the stage that follows.
TEST_F(GameStageRepeat, EachStageGivenUpFromThePauseAndRetriedStartsAsTheSecondDid)
{
    ASSERT_TRUE(StartBuiltStage());
    const auto retry = [&] {
        CallByName("random_set_seed", {12345}, Controller());
        Game::SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
        return RunUntilState("STAGE GAMEPLAY [EXE]", 20);
    };
    // Plays a stage for a while, gives it up from the pause and retries from the game-over screen.
    const auto giveUp = [&](int32_t stage) {
        for (int32_t i = 0; i < 300; ++i)
            Frame();
        Game::SetGlobal(VAR(BUILDINGS_DESTROYED), 7);
        Game::SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 1000 * stage);
        Game::SetGlobal(VAR(FSM_GAME), "PAUSE [INI]");
        Frame();
        ASSERT_EQ(State(), "PAUSE [EXE]") << stage;
        // The pause pop-up's quit.
        Game::SetGlobal(VAR(PAUSE_QUIT), 1);
        Create(Object::obj_ENDGAME);
        int32_t frames = 0;
        while (frames < 2000 && Count(Object::obj_gui_menu_game_over) == 0)
        {
            Frame();
            ++frames;
        }
        ASSERT_EQ(Count(Object::obj_gui_menu_game_over), 1) << stage;
        ASSERT_EQ(Count(Object::obj_ENDGAME), 1) << stage;
        EXPECT_EQ(State(), "NONE ENDGAME") << stage;
        EXPECT_EQ(Game::GetGlobalReal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)), 1000 * stage) << stage;
        for (int32_t i = 0; i < 30; ++i)
            Frame();
        EXPECT_EQ(Count(Object::obj_gui_menu_game_over), 1) << stage;
        ASSERT_TRUE(retry()) << stage;
        EXPECT_EQ(Count(Object::obj_ENDGAME), 0) << stage;
        for (const VariableSlotRecord* fresh :
             {&VAR(PAUSE_GAMEPLAY), &VAR(PAUSE_GAMEPLAY_AND_ROVORO), &VAR(PAUSE_QUIT), &VAR(GAMEPLAY_GAMEOVER),
              &VAR(GAMEPLAY_GAMEOVER_IDLE), &VAR(GAMEPLAY_ENDING), &VAR(BUILDINGS_DESTROYED),
              &VAR(GAMEPLAY_HIGHSCORE_CURRENT), &VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)})
            EXPECT_EQ(Game::GetGlobalReal(*fresh), 0) << stage << " " << fresh->pName;
        EXPECT_EQ(Game::GetReal(Controller(), VAR(timer_gameplay)), 2) << stage;
    };
    ASSERT_TRUE(retry());
    // The first pause makes the shared tweener, which stays for the run with its tables.
    giveUp(1);
    const std::vector<double> second = Census();
    for (int32_t stage = 2; stage <= 4; ++stage)
    {
        giveUp(stage);
        const std::vector<double> again = Census();
        ASSERT_EQ(again.size(), second.size());
        for (size_t i = 0; i < second.size(); ++i)
            EXPECT_EQ(again[i], second[i]) << "stage " << stage << ", entry " << i
                                           << (i < std::size(Inventory::kObjects) ? Inventory::kObjects[i] : "");
    }
}

// A kingdom destroyed, its ending played out and the stage retried, again and again: the ending's banner and
// end sequence go with the stage, and each new stage starts as the one before.
TEST_F(GameStageRepeat, EachStageWonAndRetriedStartsAsTheOneBefore)
{
    ASSERT_TRUE(StartBuiltStage());
    const auto retry = [&] {
        CallByName("random_set_seed", {12345}, Controller());
        Game::SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
        return RunUntilState("STAGE GAMEPLAY [EXE]", 20);
    };
    const auto win = [&](int32_t stage) {
        for (int32_t i = 0; i < 100; ++i)
            Frame();
        CInstance* monster = FindInstance(static_cast<int32_t>(Game::GetGlobalReal(VAR(ID_PLAYER))));
        ASSERT_NE(monster, nullptr) << stage;
        Game::Set(monster, VAR(first_rampage_end), 1);
        Game::SetGlobal(VAR(BUILDINGS_DESTROYED), 100);
        Game::Set(Controller(), VAR(timer_gameplay), 32);
        int32_t frames = 0;
        bool banner = false;
        while (frames < 5000 && Count(Object::obj_gui_menu_game_over) == 0)
        {
            Frame();
            ++frames;
            // The player reads the ending banner and sends it away.
            if (CInstance* ending = First(Object::obj_gui_ending))
            {
                banner = true;
                CallByName("instance_destroy", {}, ending);
            }
        }
        EXPECT_TRUE(banner) << stage;
        ASSERT_EQ(Count(Object::obj_gui_menu_game_over), 1) << stage;
        EXPECT_EQ(Count(Object::obj_ENDGAME), 1) << stage;
        EXPECT_EQ(Game::GetGlobalReal(VAR(GAMEPLAY_ENDING)), 1) << stage;
        EXPECT_EQ(Game::GetReal(Controller(), VAR(timer_gameplay)), 35) << stage;
        ASSERT_TRUE(retry()) << stage;
        EXPECT_EQ(Count(Object::obj_ENDGAME), 0) << stage;
        EXPECT_EQ(Count(Object::obj_gui_ending), 0) << stage;
        EXPECT_EQ(Game::GetGlobalReal(VAR(GAMEPLAY_ENDING)), 0) << stage;
        EXPECT_EQ(Game::GetReal(Controller(), VAR(timer_gameplay)), 2) << stage;
    };
    ASSERT_TRUE(retry());
    win(1);
    const std::vector<double> second = Census();
    for (int32_t stage = 2; stage <= 3; ++stage)
    {
        win(stage);
        const std::vector<double> again = Census();
        ASSERT_EQ(again.size(), second.size());
        for (size_t i = 0; i < second.size(); ++i)
            EXPECT_EQ(again[i], second[i]) << "stage " << stage << ", entry " << i
                                           << (i < std::size(Inventory::kObjects) ? Inventory::kObjects[i] : "");
    }
}
