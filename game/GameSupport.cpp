// The out-of-line parts of the game's helper header.
#include "game/Game.h"

#include "Platform/Console.h"

#include <set>
#include <string>

namespace Game
{

void ReportMissingBuiltin(const BuiltinSlotRecord& builtin)
{
    static std::set<std::string> reported;
    if (reported.insert(builtin.pName).second)
        DebugConsole.Output("The game calls %s, which this runner does not have: the call does nothing\n", builtin.pName);
}

} // namespace Game
