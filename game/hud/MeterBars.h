// The entity health bars: one call of the meter script on the visited instance, always in the same five
// colours.
#pragma once

#include "game/Game.h"

#include <cmath>

inline void MeterBar(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    using namespace Game;
    const Value background = Call(BUILTIN(make_colour_rgb), self, other, {29, 49, 79});
    CallScript(Script::scr_draw_meter_exe, self, other,
               {x1, y1, x2, y2, Get(self, VAR(num_health)), Get(self, VAR(num_health_max)), background, 16777215, 65535,
                4235519, 255});
}

// Hurt and alive: a whole has_health, health below its maximum, not dying. The whole part of has_health is
// above 0 from 1 up, however large.
inline bool MeterHurt(CInstance* self)
{
    using namespace Game;
    return GetReal(self, VAR(has_health)) >= 1 &&
           Less(GetReal(self, VAR(num_health)), GetReal(self, VAR(num_health_max))) &&
           !StateIs(self, VAR(fsm_state), "DIE [EXE]");
}

// The bar over an instance, from its sprite's size.
inline void MeterAbove(CInstance* self, CInstance* other)
{
    using namespace Game;
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    const double half = std::fabs(GetReal(self, VAR(sprite_width))) * 0.2;
    const double top = y - GetReal(self, VAR(sprite_height)) * 1.1;
    MeterBar(self, other, x - half, top, x + half, top + GetGlobalReal(VAR(RULER_TINY)) * 0.075);
}

// The older bars: half-width w and height h in tiny rulers, from the given top.
inline void MeterFixed(CInstance* self, CInstance* other, double w, double top, double h)
{
    using namespace Game;
    const double tiny = GetGlobalReal(VAR(RULER_TINY)), x = GetReal(self, VAR(x));
    MeterBar(self, other, x - w * tiny, top, x + w * tiny, top + h * tiny);
}

// Where an older bar's top lies: the instance's y or the ground line, plus k tiny or small rulers.
struct MeterTop
{
    bool ground, small;
    double k;
};

// One row of the older meter objects: the object, whether it has the hurt test (else only has_health), the
// half-width, the top and height of the ground-line form and of the above form.
struct MeterRow
{
    int32_t object;
    bool hurtTest;
    double w;
    MeterTop topOld, topAbove;
    double heightOld, heightAbove;
};

inline void MeterRowDraw(CInstance* self, CInstance* other, const MeterRow& row, bool above)
{
    using namespace Game;
    CInstance* s = self;
    CInstance* o = other;
    With(row.object, s, o,
         [&]
         {
             const bool show = row.hurtTest ? MeterHurt(s) : GetReal(s, VAR(has_health)) > 0.5;
             if (!show) return;
             const MeterTop& t = above ? row.topAbove : row.topOld;
             const double top = (t.ground ? GetGlobalReal(VAR(ROOM_GROUND)) : GetReal(s, VAR(y))) +
                                t.k * GetGlobalReal(t.small ? VAR(RULER_SMALL) : VAR(RULER_TINY));
             MeterFixed(s, o, row.w, top, above ? row.heightAbove : row.heightOld);
         });
}

// The rows of both older forms, in the ground-line form's order.
inline const MeterRow* MeterOldRows()
{
    const MeterTop tiny1{false, false, -1}, small175{false, true, -1.75};
    static const MeterRow rows[18] = {
        {Object::obj_knight_001, true, 0.1, tiny1, tiny1, 0.05, 0.05},
        {Object::obj_rider_001, true, 0.25, tiny1, tiny1, 0.05, 0.05},
        {Object::obj_lancer_001, true, 0.1, tiny1, tiny1, 0.05, 0.05},
        {Object::obj_archer_001, true, 0.1, tiny1, tiny1, 0.05, 0.05},
        {Object::obj_catapult_001, true, 0.5, {false, false, -0.75}, {false, false, -0.75}, 0.05, 0.05},
        {Object::obj_ballista_001, true, 0.5, {false, false, -1.25}, {false, false, -1.25}, 0.05, 0.05},
        {Object::obj_floorspike_001, true, 0.5, {false, false, -1.75}, {false, false, -1.75}, 0.05, 0.05},
        {Object::obj_construction_001, false, 0.5, {true, false, 0.25}, small175, 0.1, 0.05},
        {Object::obj_house_001, true, 0.5, {true, false, 0.25}, small175, 0.1, 0.05},
        {Object::obj_turret_001, true, 0.5, {true, false, 0.2}, small175, 0.1, 0.05},
        {Object::obj_barracks_001, true, 0.5, {true, false, 0.3}, small175, 0.1, 0.05},
        {Object::obj_tower_001, true, 0.5, {true, false, 0.25}, small175, 0.05, 0.05},
        {Object::obj_egg_001, false, 0.3, {false, false, -1.25}, {false, false, -1.25}, 0.05, 0.05},
        {Object::obj_baby_001, false, 0.5, {false, false, -1.25}, {false, false, -1.25}, 0.05, 0.05},
        {Object::obj_wall_001, true, 0.25, {false, true, -2}, {false, true, -2}, 0.05, 0.05},
        {Object::obj_princess_001, true, 0.25, tiny1, tiny1, 0.05, 0.05},
        {Object::obj_king_001, true, 0.25, tiny1, tiny1, 0.05, 0.05},
        {Object::obj_queen_001, true, 0.25, tiny1, tiny1, 0.05, 0.05}};
    return rows;
}
