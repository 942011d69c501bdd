// One spawn attempt for one kind of the spawn table: its count-down runs, and once it is out a kind that is
// switched on and below its limit gets one new entity on the ground line, just outside a stage edge or just
// outside the view. Every attempt restarts the count-down, whether or not something was made.
#include "game/Game.h"
#include "game/stage/Stage.h"

#include <cmath>

using namespace Game;
using namespace Stage;

GAME_SCRIPT(scr_entity_spawn)
{
    trace.Line(1);
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER)).Truth()) return result;
    trace.Line(2);
    Set(self, VAR(which_entity), Argument(argumentCount, arguments, 0));
    const int32_t kind = ToIndex(GetReal(self, VAR(which_entity)));
    trace.Line(3);
    const double countdown = KindCell(kind, KIND_COUNTDOWN).Real();
    if (Greater(countdown, 0))
    {
        SetKindCell(kind, KIND_COUNTDOWN, countdown - 1);
        return result;
    }
    trace.Line(4);
    if (!KindCell(kind, KIND_ON).Truth()) return result;
    trace.Line(5);
    SetKindCell(kind, KIND_COUNTDOWN,
                Call(BUILTIN(irandom_range), self, other,
                     {std::trunc(KindCell(kind, KIND_LOW).Real()), std::trunc(KindCell(kind, KIND_HIGH).Real())})
                        .Real() *
                    KindCell(kind, KIND_FACTOR).Real());
    trace.Line(6);
    if (!Less(KindCell(kind, KIND_COUNT).Real(), KindCell(kind, KIND_LIMIT).Real())) return result;
    trace.Line(7);
    Set(self, VAR(spawn_object), Call(BUILTIN(irandom), self, other, {100}));
    trace.Line(8);
    // A weak monster before the end of its first rampage now and then finds a peasant right at the view's edge.
    CInstance* controller = self;
    With(TargetOf(GetGlobal(VAR(ID_PLAYER))), self, other, [&] {
        if (Get(self, VAR(has_spawned)).Truth() && Equal(Call(BUILTIN(irandom), self, other, {100}).Real(), 0) &&
            !Get(self, VAR(first_rampage_end)).Truth() && Equal(GetReal(controller, VAR(which_entity)), 1) &&
            Less(GetReal(self, VAR(num_health)), 0.5 * GetReal(self, VAR(num_health_max))))
            Set(controller, VAR(spawn_object), Call(BUILTIN(choose), self, other, {49, 51}));
    });
    trace.Line(9);
    const double roll = GetReal(self, VAR(spawn_object));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    double x = 0;
    if (Less(roll, 10))
        x = GetGlobalReal(VAR(ROOM_LEFT)) - tiny;
    else if (Greater(roll, 90))
        x = GetGlobalReal(VAR(ROOM_RIGHT)) + tiny;
    else if (Greater(roll, 10) && Less(roll, 50))
        x = GetAt(self, VAR(view_xview), 0).Real() - tiny;
    else if (Greater(roll, 50) && Less(roll, 90))
        x = GetAt(self, VAR(view_xview), 0).Real() + GetAt(self, VAR(view_wview), 0).Real() + tiny;
    else
        return result; // 10, 50 and 90 fall between the zones
    const double ground = GetGlobalReal(VAR(ROOM_GROUND));
    if (kind == 15)
    {
        // A prop is never dropped where a building stands on the ground line.
        trace.Line(10);
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        const Value building = Call(BUILTIN(collision_rectangle), self, other,
                                    {x - small, ground, x + small, ground, Object::obj_building, 0, 0});
        if (TargetOf(building) != TARGET_NOONE) return result;
    }
    Call(BUILTIN(instance_create), self, other, {x, ground, KindCell(kind, KIND_OBJECT)});
    return result;
}
