// The library's globals, registries and default records, once at game start. The shared tweener is made
// later, by the first script that needs it.
#include "game/tween/TweenLib.h"

#include <utility>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenVTS_Init)
{
    trace.Line(1);
    SetGlobal(VAR(TVTS_OptimiseZVC), 0);
    SetGlobal(VAR(TVTS_SharedTweener), -4);
    SetGlobal(VAR(TVTS_FirstLoad), 1);
    SetGlobal(VAR(TVTS_INDEX_TWEEN), 0);
    SetGlobal(VAR(TVTS_INDEX_DELAY), 0);
    SetGlobal(VAR(TVTS_INDEX_CALLBACK), 0);
    SetGlobal(VAR(TVTS_MAP_TWEEN), -1);
    SetGlobal(VAR(TVTS_MAP_DELAY), -1);
    SetGlobal(VAR(TVTS_MAP_CALLBACK), -1);
    trace.Line(2);
    // The highest cell first, so that the first write gives the record its whole length.
    const std::pair<int32_t, Value> tween[] = {
        {TC::Id, 0},
        {TC::Target, -4},
        {TC::Ease, Script::EaseLinear},
        {TC::Time, 0},
        {TC::Start, 0},
        {TC::Change, 1},
        {TC::Duration, 1},
        {TC::Property, 0},
        {TC::State, -10},
        {TC::Rate, 1},
        {TC::Delta, 0},
        {TC::Group, 0},
        {TC::Events, -1},
        {TC::SimpleKey, -1},
        {TC::Delays, -1},
        {TC::DestroyWhenDone, 0},
        {TC::Direction, 1},
        {TC::PlayMode, 0},
    };
    for (const auto& [cell, value] : tween)
        SetGlobalAt(VAR(TVTS_TweenDefault), cell, value);
    const Value delay[] = {0, 0, Script::EaseLinear, 0, 0, 0, 0, 1, 0, -1, Value()};
    for (int32_t cell = 0; cell < DC::Count; ++cell)
        SetGlobalAt(VAR(TVTS_DelayDefault), cell, delay[cell]);
    trace.Line(3);
    SetGlobal(VAR(TVTS_MAP_TWEEN), Call(BUILTIN(ds_map_create), self, other));
    SetGlobal(VAR(TVTS_MAP_DELAY), Call(BUILTIN(ds_map_create), self, other));
    SetGlobal(VAR(TVTS_MAP_CALLBACK), Call(BUILTIN(ds_map_create), self, other));
    return result;
}
