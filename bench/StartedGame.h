// The real game started as a player starts it, for the benchmarks that time the game's own code: the container
// loaded and prepared, automatic drawing off (the game's code is timed, not the device), and its first frames
// run, changing room as the game asks.
#pragma once

#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Runner/LoadGame.h"
#include "Win32/StartUp.h"
#include "game/Game.h"
#include "game/GameLink.h"

#include <cstdint>

// False when the game could not start.
inline bool StartedGame_Start(int32_t frames)
{
    // The base tier and the run loop reach the modules above them (the extensions' start among them) as the
    // runner's do.
    Run_InstallBaseHooks();
    Run_InitSubsystems();
    RunnerLoadGame();
    if (!LoadGameHeaders(LoadGame_Container(), LoadGame_ContainerSize()) || !LoadGameData()) return false;
    if (!PrepareGameSteps()) return false;
    StartGame();
    g_AutomaticDraw = 0;
    for (int32_t i = 0; i < frames; ++i)
    {
        Run_DoFrame();
        if (RoomRequest >= 0) Run_GotoRoom(RoomRequest);
    }
    return true;
}

// The master controller, which the game makes in its first rooms (40 frames); null when there is none.
inline CInstance* StartedGame_Controller()
{
    CInstance* controller = nullptr;
    CInstance holder(0, 0, 0, 0, false);
    CInstance* self = &holder;
    CInstance* other = &holder;
    Game::With(Object::obj_main_engine, self, other, [&] { controller = self; });
    return controller;
}
