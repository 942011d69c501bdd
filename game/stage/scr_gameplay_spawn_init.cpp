// The spawn table every stage starts from: which object each kind is, whether it may appear, how many may
// be out at once and when its first spawn attempt comes. Only the props start switched on; the opening and
// the wave director switch the rest on as the stage goes.
#include "game/Game.h"
#include "game/stage/Stage.h"

#include <cmath>

using namespace Game;
using namespace Stage;

namespace
{
struct Kind
{
    const char* name;
    int32_t object;
    double on, limit, low, high, factor;
    bool drawsCountdown; // the first attempt waits irandom_range(low, high) x factor steps; else it comes at once
};

// Row by row; the random first count-downs are drawn in this order, one per row that has one.
const Kind kKinds[] = {
    {"Houses", Object::obj_house_001, 0, 80, 5, 10, 100, true},
    {"Peasants", Object::obj_peasant_001, 0, 80, 5, 10, 100, false},
    {"Knights", Object::obj_knight_001, 0, 40, 5, 10, 1000, true},
    {"Archers", Object::obj_archer_001, 0, 40, 5, 10, 1000, true},
    {"Turrets", Object::obj_turret_001, 0, 20, 0, 0, 0, false},
    {"Catapults", Object::obj_catapult_001, 0, 10, 5, 10, 1000, true},
    {"Barracks", Object::obj_barracks_001, 0, 20, 0, 0, 0, false},
    {"Walls", Object::obj_wall_001, 0, 4, 0, 0, 0, false},
    {"Floor Spikes", Object::obj_floorspike_001, 0, 4, 0, 10, 1000, true},
    {"Lancers", Object::obj_lancer_001, 0, 10, 0, 10, 1000, true},
    {"Ballistas", Object::obj_ballista_001, 0, 5, 0, 10, 1000, true},
    {"Riders", Object::obj_rider_001, 0, 4, 0, 10, 1000, true},
    {"Wizards", Object::obj_wizard_001, 0, 10, 0, 10, 1000, true},
    {"Priestesses", Object::obj_priestess_001, 0, 2, 0, 10, 1000, true},
    {"Towers", Object::obj_tower_001, 0, 20, 0, 0, 0, false},
    {"Misc", Object::obj_misc_001, 1, 100, 5, 10, 1, true},
};
} // namespace

GAME_SCRIPT(scr_gameplay_spawn_init)
{
    int32_t row = 0;
    for (const Kind& kind : kKinds)
    {
        trace.Line(row + 1);
        SetKindCell(row, KIND_OBJECT, kind.object);
        SetKindCell(row, KIND_NAME, kind.name);
        SetKindCell(row, KIND_ON, kind.on);
        SetKindCell(row, KIND_COUNT, 0);
        SetKindCell(row, KIND_LIMIT, kind.limit);
        SetKindCell(row, KIND_LOW, kind.low);
        SetKindCell(row, KIND_HIGH, kind.high);
        SetKindCell(row, KIND_FACTOR, kind.factor);
        double countdown = 0;
        if (kind.drawsCountdown)
            countdown = Call(BUILTIN(irandom_range), self, other,
                             {std::trunc(KindCell(row, KIND_LOW).Real()), std::trunc(KindCell(row, KIND_HIGH).Real())})
                            .Real() *
                        KindCell(row, KIND_FACTOR).Real();
        SetKindCell(row, KIND_COUNTDOWN, countdown);
        SetKindCell(row, KIND_FIRST_SEEN, 0);
        ++row;
    }
    trace.Line(17);
    SetGlobal(VAR(NUM_ENTITIES),
              Call(BUILTIN(array_height_2d), self, other, {GetGlobal(VAR(ENTITIES_ARRAY))}).Real() - 1);
    return result;
}
