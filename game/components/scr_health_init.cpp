// The entity's health. The sturdier villagers and buildings always get their own fixed health, whatever the
// caller passed.
#include "game/Game.h"

using namespace Game;

namespace
{
// Stores the caller's health settings on the entity, then searches a table by object_index for
// values that replace them. An object without a row keeps what was passed.
struct FixedHealth
{
    int32_t object;
    double health;
};

const FixedHealth kFixed[] = {
    {Object::obj_peasant_001, 1},   {Object::obj_knight_001, 10}, {Object::obj_archer_001, 5},
    {Object::obj_catapult_001, 10}, {Object::obj_house_001, 100}, {Object::obj_barracks_001, 200},
    {Object::obj_tower_001, 300},   {Object::obj_turret_001, 20},
};
} // namespace

GAME_SCRIPT(scr_health_init)
{
    trace.Line(1);
    Set(self, VAR(has_health), Argument(argumentCount, arguments, 0));
    Set(self, VAR(num_health), Argument(argumentCount, arguments, 1));
    Set(self, VAR(num_health_max), Argument(argumentCount, arguments, 2));
    Set(self, VAR(is_invincible), 0);
    trace.Line(2);
    const double object = GetReal(self, VAR(object_index));
    for (const FixedHealth& fixed : kFixed)
        if (Equal(object, fixed.object))
        {
            // Current and maximum health change together, after the arguments are stored: a
            // peasant given 50 and 80 ends with 1 and 1. has_health stays as passed.
            Set(self, VAR(num_health), fixed.health);
            Set(self, VAR(num_health_max), fixed.health);
        }
    return result;
}
