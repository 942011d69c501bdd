/*
 * Holds two fixed tables of function pointers, one for services and one for gates, both empty
 * until modules register. FrameService_Run in the header walks the service table directly, while
 * gates are reached through GameGate_Get.
 */
#include "Files/Base/FrameServices.h"

FrameServiceRoutine g_FrameServices[FRAME_SERVICE_COUNT] = {};

void FrameService_Register(FrameService slot, FrameServiceRoutine routine)
{
    // The enum's underlying type is signed, so a negative slot has to be refused too.
    if (slot < 0 || slot >= FRAME_SERVICE_COUNT) return;
    g_FrameServices[slot] = routine;
}

FrameServiceRoutine FrameService_Get(FrameService slot)
{
    if (slot < 0 || slot >= FRAME_SERVICE_COUNT) return nullptr;
    return g_FrameServices[slot];
}

static GameGateRoutine s_GameGates[GAME_GATE_COUNT] = {};

void GameGate_Register(GameGate gate, GameGateRoutine routine)
{
    if (gate < 0 || gate >= GAME_GATE_COUNT) return;
    s_GameGates[gate] = routine;
}

GameGateRoutine GameGate_Get(GameGate gate)
{
    if (gate < 0 || gate >= GAME_GATE_COUNT) return nullptr;
    return s_GameGates[gate];
}

bool GameGate_Pass(GameGate gate)
{
    const GameGateRoutine routine = GameGate_Get(gate);
    return routine == nullptr || routine();
}
