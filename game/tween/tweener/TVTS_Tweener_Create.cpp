// A new shared tweener takes the settings in force (the defaults on the very first one) and makes its
// lists and maps.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Globals hold the settings that outlast any one tweener; a new instance copies them into its own
// variables, and the step works from those copies. They are copied first because the longest frame
// and the time scales are worked out from them.
GAME_SCRIPT(TVTS_Tweener_Create)
{
    trace.Line(1);
    if (Greater(GetGlobalReal(VAR(TVTS_FirstLoad)), 0.5))
    {
        SetGlobal(VAR(TVTS_FirstLoad), 0);
        SetGlobal(VAR(TVTS_IsEnabled), 1);
        SetGlobal(VAR(TVTS_TimeScale), 1);
        SetGlobal(VAR(TVTS_MinDeltaFPS), 10);
        SetGlobal(VAR(TVTS_UpdateInterval), 1);
        SetGlobal(VAR(TVTS_AutoCleanIterations), 10);
        SetGlobal(VAR(TVTS_SimpleTweensUseDelta), 0);
    }
    trace.Line(2);
    Set(self, VAR(isEnabled), GetGlobal(VAR(TVTS_IsEnabled)));
    Set(self, VAR(timeScale), GetGlobal(VAR(TVTS_TimeScale)));
    Set(self, VAR(minDeltaFPS), GetGlobal(VAR(TVTS_MinDeltaFPS)));
    Set(self, VAR(updateInterval), GetGlobal(VAR(TVTS_UpdateInterval)));
    Set(self, VAR(autoCleanIterations), GetGlobal(VAR(TVTS_AutoCleanIterations)));
    Set(self, VAR(simpleTweensUseDelta), GetGlobal(VAR(TVTS_SimpleTweensUseDelta)));
    Set(self, VAR(tick), 0);
    // At 0 the first step's cleanup visits no record, then moves the index to the end of the list.
    Set(self, VAR(autoCleanIndex), 0);
    Set(self, VAR(keepPersistent), 0);
    // A floor of 0 frames per second gives an infinite longest frame, which never clamps.
    Set(self, VAR(maxDelta), 1.0 / GetReal(self, VAR(minDeltaFPS)));
    // delta_time counts microseconds, so 20000 becomes 0.02 seconds.
    const double deltaTime = GetReal(self, VAR(delta_time)) / 1000000;
    Set(self, VAR(deltaTime), deltaTime);
    Set(self, VAR(prevDeltaTime), deltaTime);
    Set(self, VAR(deltaRestored), 0);
    const double timeScale = GetReal(self, VAR(timeScale));
    // A tween's delta cell picks one of these: cell 0 for time in steps, cell 1 for time in
    // seconds. A scale of 2 and 0.02 seconds give 2 and 0.04.
    SetAt(self, VAR(timeScales), 0, timeScale);
    SetAt(self, VAR(timeScales), 1, timeScale * deltaTime);
    trace.Line(3);
    // The tweener owns these six structures; its Destroy script frees them.
    Set(self, VAR(tweens), TL::NewList(self, other));
    Set(self, VAR(delayedTweens), TL::NewList(self, other));
    Set(self, VAR(simpleTweens), TL::NewMap(self, other));
    Set(self, VAR(pRoomTweens), TL::NewMap(self, other));
    Set(self, VAR(pRoomDelays), TL::NewMap(self, other));
    Set(self, VAR(eventCleaner), Call(BUILTIN(ds_priority_create), self, other));
    return result;
}
