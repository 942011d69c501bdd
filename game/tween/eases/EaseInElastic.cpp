// Ease: winding up like a spring before it goes.
#include "game/tween/EaseMath.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(EaseInElastic)
{
    trace.Line(1);
    return Return(result, EaseMath::Elastic<EaseMath::ElasticForm::In>(arg(0).Real(), arg(1).Real(), arg(2).Real(),
                                                                       arg(3).Real()));
}
