// Ease: springing at both ends.
#include "game/tween/EaseMath.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Passes its four arguments in order to the shared elastic formula, whose InOut form is fixed at
// compile time.
GAME_SCRIPT(EaseInOutElastic)
{
    trace.Line(1);
    return Return(result, EaseMath::Elastic<EaseMath::ElasticForm::InOut>(arg(0).Real(), arg(1).Real(), arg(2).Real(),
                                                                          arg(3).Real()));
}
