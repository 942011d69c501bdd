// Runs the callbacks of one event of a tween or a delay, each as every active instance of its target with
// its stored arguments, and drops the callbacks whose target is gone.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_ExecuteEvent)
{
    trace.Line(1);
    const double events = arg(0).Real();
    const double event = arg(1).Real();
    if (Equal(events, -1) || !TL::MapExists(events, event)) return result;
    const double list = TL::MapGet(events, event).Real();
    const int32_t count = ToIndex(TL::ListGet(list, 0).Real() * (TL::ListSize(list) - 1));
    const TL::ListWalk run(list);
    int32_t position = 0;
    for (int32_t pass = 0; pass < count && !run.Ended(); ++pass)
    {
        ++position;
        const Value record = TL::ListGet(list, position);
        if (!TL::IsArray(record)) continue;
        const double target = TL::Real(record, CallbackCell::Target);
        TL::ForTarget(target, self, other,
                      [&]
                      {
                          const int32_t n = TL::Length(record);
                          if (n < 3 || n > 16) return;
                          Value values[13];
                          RValue* pointers[13];
                          for (int32_t k = 3; k < n; ++k)
                          {
                              values[k - 3] = TL::Cell(record, k);
                              pointers[k - 3] = values[k - 3].Raw();
                          }
                          Value dropped;
                          ZVCallScript(self, other, dropped.Raw(), n - 3,
                                       TL::ScriptIndex(TL::Cell(record, CallbackCell::Script)), pointers);
                      });
        if (run.Ended()) break;
        if (TL::ExistsAnyway(self, other, target)) continue;
        TL::ListDelete(list, position);
        --position;
        TL::MapDelete(TL::CallbackRegistry(), TL::Real(record, CallbackCell::Id));
    }
    return result;
}
