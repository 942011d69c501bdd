// A plain setter of the library done directly on self: its variables written, rounded where the setter
// rounds; nothing for any other index.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Looks up the script index from arg(0) in a fixed table and writes arg(1) straight into the
// matching variables of self, without calling the setter script. Each row pairs a setter with its
// variable slots and a rounding flag. The function does no target lookup, so self must already be
// the instance to change.
GAME_SCRIPT(TVTS_Optimised_PSet)
{
    trace.Line(1);
    struct Row
    {
        int32_t script;
        VariableSlotRecord* first;
        // Null except for image_scale__, which puts the same value into both image_xscale and
        // image_yscale.
        VariableSlotRecord* second;
        bool round;
    };
    static const Row rows[] = {
        {Script::x__, &VAR(x), nullptr, false},
        {Script::y__, &VAR(y), nullptr, false},
        {Script::roundx__, &VAR(x), nullptr, true},
        {Script::roundy__, &VAR(y), nullptr, true},
        {Script::speed__, &VAR(speed), nullptr, false},
        {Script::hspeed__, &VAR(hspeed), nullptr, false},
        {Script::vspeed__, &VAR(vspeed), nullptr, false},
        {Script::direction__, &VAR(direction), nullptr, false},
        {Script::depth__, &VAR(depth), nullptr, false},
        {Script::friction__, &VAR(friction), nullptr, false},
        {Script::gravity__, &VAR(gravity), nullptr, false},
        {Script::gravity_direction__, &VAR(gravity_direction), nullptr, false},
        {Script::image_speed__, &VAR(image_speed), nullptr, false},
        {Script::image_index__, &VAR(image_index), nullptr, false},
        {Script::image_alpha__, &VAR(image_alpha), nullptr, false},
        {Script::image_angle__, &VAR(image_angle), nullptr, false},
        {Script::image_scale__, &VAR(image_xscale), &VAR(image_yscale), false},
        {Script::image_xscale__, &VAR(image_xscale), nullptr, false},
        {Script::image_yscale__, &VAR(image_yscale), nullptr, false},
        {Script::health__, &VAR(health), nullptr, false},
        {Script::score__, &VAR(score), nullptr, false},
        {Script::x__int, &VAR(x), nullptr, true},
        {Script::y__int, &VAR(y), nullptr, true},
    };
    const int32_t index = ToIndex(arg(0).Real());
    for (const Row& row : rows)
    {
        if (row.script != index) continue;
        // Rounding uses the runtime's own round built-in, so halves follow its rule and not that
        // of C++; without the flag, arg(1) is stored with no conversion to a number.
        const Value value = row.round ? Call(BUILTIN(round), self, other, {arg(1)}) : arg(1);
        Set(self, *row.first, value);
        if (row.second != nullptr) Set(self, *row.second, value);
        break;
    }
    return result;
}
