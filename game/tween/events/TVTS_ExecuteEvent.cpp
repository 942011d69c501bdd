// Runs the callbacks of one event of a tween or a delay, each as every active instance of its target with
// its stored arguments, and drops the callbacks whose target is gone.
#include "game/tween/TweenLib.h"

#include <algorithm>
#include <vector>

using namespace Game;
using TL = TweenLib;

namespace
{
// Where a callback record stands in its list now, or -1.
int32_t IndexOf(double list, const Value& record)
{
    const int32_t n = TL::ListSize(list);
    for (int32_t k = 1; k < n; ++k)
        if (TL::Same(TL::ListGet(list, k), record)) return k;
    return -1;
}
} // namespace

GAME_SCRIPT(TVTS_ExecuteEvent)
{
    trace.Line(1);
    const double events = arg(0).Real();
    const double event = arg(1).Real();
    if (Equal(events, -1) || !TL::MapExists(events, event)) return result;
    const double list = TL::MapGet(events, event).Real();
    // A flag above 1 would visit positions past the callbacks, where there is nothing to run: however large it is,
    // the run ends with the last callback, instead of walking (and holding) billions of empty places.
    const int32_t callbacks = TL::ListSize(list) - 1;
    const double wanted = TL::ListGet(list, 0).Real() * callbacks;
    const int32_t count = wanted >= callbacks ? callbacks : ToIndex(wanted);
    const TL::ListWalk run(list);
    // The callbacks as the run finds them: a callback that fires this event again runs it inside this one, and
    // the callbacks that inner run drops move the later ones down under this run's position.
    std::vector<Value> records;
    records.reserve(size_t(std::max(count, 0)));
    for (int32_t k = 1; k <= count; ++k)
        records.push_back(TL::ListGet(list, k));
    int32_t position = 0;
    for (int32_t pass = 0; pass < count && !run.Ended(); ++pass)
    {
        ++position;
        const Value& record = records[size_t(pass)];
        if (!TL::IsArray(record)) continue;
        if (!TL::Same(TL::ListGet(list, position), record))
        {
            // Moved by an inner run, or dropped by it already: it is found where it stands now, or passed over.
            const int32_t found = IndexOf(list, record);
            if (found < 0)
            {
                --position;
                continue;
            }
            position = found;
        }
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
        // The callback may have fired this event again: its record is dropped where it stands now, and not at
        // all when that inner run dropped it first.
        const int32_t at = TL::Same(TL::ListGet(list, position), record) ? position : IndexOf(list, record);
        if (at >= 0)
        {
            TL::ListDelete(list, at);
            position = at - 1;
        }
        TL::MapDelete(TL::CallbackRegistry(), TL::Real(record, CallbackCell::Id));
    }
    return result;
}
