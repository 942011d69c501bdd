// Whether the tween is playing.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Reads the state cell: 0 or more means playing, since starting a tween stores its target there.
GAME_SCRIPT(TweenIsPlaying)
{
    trace.Line(1);
    const double id = arg(0).Real();
    if (!Greater(id, 0.5)) return Return(result, 0);
    const double state = TL::Real(TL::Need(id), TC::State);
    return Return(result, !Less(state, 0) ? 1 : 0);
}
