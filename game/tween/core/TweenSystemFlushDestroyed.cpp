// Removes at once every tween whose target is gone, destroyed tweens included, instead of waiting for
// the auto-clean.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TweenSystemFlushDestroyed)
{
    trace.Line(1);
    With(ToIndex(CallScript(Script::SharedTweener, self, other).Real()), self, other,
         [&]
         {
             Set(self, VAR(autoCleanIndex), 0);
             const double tweens = GetReal(self, VAR(tweens));
             for (int32_t position = TL::ListSize(tweens) - 1; position >= 0; --position)
             {
                 const Value t = TL::ListGet(tweens, position);
                 if (!TL::IsArray(t) || TL::ExistsAnyway(self, other, TL::Real(t, TC::Target))) continue;
                 TL::ListDelete(tweens, position);
                 TL::Unregister(self, other, t, true);
             }
         });
    return result;
}
