// The first form of the gravity step, kept beside scr_gravity_exe and called by nothing: it finds the ground
// by asking the collision helper about the pixel below instead of reading the ground line, holds a fall to
// num_vspeed_max, and lifts an object that sank into the ground back out a pixel at a time, giving up after
// a fixed number of tries. For the player it writes its state to the debug console.
#include "game/Game.h"

#include <cmath>
#include <string>

using namespace Game;

// How many pixels one step lifts an embedded object at most.
static constexpr int32_t kLiftTries = 10;

static bool GroundAt(CInstance* self, CInstance* other, double dy)
{
    return CallScript(Script::scr_is_colliding, self, other, {Get(self, VAR(id)), Object::obj_ground, 0, dy}).Truth();
}

GAME_SCRIPT(scr_gravity_exe_old)
{
    trace.Line(1);
    if (!Get(self, VAR(has_gravity)).Truth()) return result;
    Set(self, VAR(num_vspeed_mod), Argument(argumentCount, arguments, 0));
    trace.Line(2);
    if (!GroundAt(self, other, 1))
    {
        Set(self, VAR(is_touching_ground), 0);
        double speed = GetReal(self, VAR(num_vspeed)) + GetReal(self, VAR(num_gravity)) * GetReal(self, VAR(num_vspeed_mod));
        const double most = GetReal(self, VAR(num_vspeed_max));
        if (Greater(speed, most)) speed = most;
        Set(self, VAR(num_vspeed), speed);
    }
    trace.Line(3);
    Set(self, VAR(y), std::nearbyint(GetReal(self, VAR(y)) + GetReal(self, VAR(num_vspeed))));
    trace.Line(4);
    int32_t tries = 0;
    while (tries < kLiftTries && GroundAt(self, other, 0))
    {
        Set(self, VAR(y), GetReal(self, VAR(y)) - 1);
        ++tries;
    }
    trace.Line(5);
    if (GroundAt(self, other, 1))
    {
        Set(self, VAR(is_touching_ground), 1);
        if (Greater(GetReal(self, VAR(num_vspeed)), 0)) Set(self, VAR(num_vspeed), 0);
    }
    trace.Line(6);
    if (Equal(GetReal(self, VAR(object_index)), Object::obj_monster_001))
    {
        const auto number = [](double v) { return std::to_string(static_cast<long long>(std::llround(v))); };
        const std::string line = "gravity: y " + number(GetReal(self, VAR(y))) + ", vspeed " +
                                 number(GetReal(self, VAR(num_vspeed))) + ", on ground " +
                                 number(GetReal(self, VAR(is_touching_ground))) + ", lifted " + std::to_string(tries);
        Call(BUILTIN(show_debug_message), self, other, {line.c_str()});
    }
    return result;
}
