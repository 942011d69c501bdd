// The screen reddens as the monster's hit points fall; in debug mode its states and speeds are listed.
#include "game/monster/Monster.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_001_Draw_64)
{
    StackTraceScope trace("vtl_Object_obj_monster_001_Draw_64");
    trace.Line(1);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    if (IntegerPartOn(Get(self, VAR(has_spawned))) && IntegerPartOn(GetGlobal(VAR(DEBUG_MODE))))
    {
        const double x = GetGlobalReal(VAR(GUI_LEFT));
        const double centre = GetGlobalReal(VAR(GUI_CENTER_Y));
        struct Line
        {
            double offset;
            Value value;
            double colour;
        };
        const Line lines[] = {
            {0, Get(self, VAR(fsm_state)), 8388736},
            {0.5, Get(self, VAR(fsm_action)), 8388736},
            {1, Get(self, VAR(fsm_attack)), 8388736},
            {1.5, Get(self, VAR(fsm_anim)), 8388736},
            {2, Get(self, VAR(num_hspeed)), 16711935},
            {2.5, Get(self, VAR(num_hspeed_target)), 16711935},
            {3.5, GetGlobal(VAR(ACHIEVEMENT_CONTINUOUS_COMBO)), 65535},
        };
        for (const Line& line : lines)
            CallScript(Script::scr_draw_text_exe, self, other,
                       {x, centre + line.offset * tiny, 0, 1, line.value, line.colour, 1, 1, 0, "FONT_DEFAULT_SMALL", 1,
                        1, 0, -1});
    }
    trace.Line(2);
    const double hp = MonsterReal(self, VAR(num_hp));
    const double most = MonsterReal(self, VAR(num_hp_max));
    if (!MonsterOn(self, VAR(has_spawned)) || !Less(hp, most)) return;
    // A maximum of 0 leaves nothing to measure the loss against.
    Call(BUILTIN(draw_set_alpha), self, other, {Equal(most, 0) ? 1 : 1 - hp / most});
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_rectangle), self, other,
         {GetGlobalReal(VAR(GUI_LEFT)) - tiny, GetGlobalReal(VAR(GUI_TOP)) - tiny, GetGlobalReal(VAR(GUI_RIGHT)) + tiny,
          GetGlobalReal(VAR(GUI_BOTTOM)) + tiny, 0});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
}
