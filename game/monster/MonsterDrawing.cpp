// The monster's drawing: the red flash and the frozen glow over the skeleton, the debug marks and texts,
// and the red screen of a monster in trouble.
#include "game/monster/Monster.h"

using namespace Game;

// The skeleton again, in one colour, over what is drawn.
static void Overlay(CInstance* self, CInstance* other, double colour, const Value& alpha)
{
    // The animation, skin, frame, place, scale and angle are read from the instance at the moment
    // of the call, so the copy lands exactly on the pose already drawn. Only colour and alpha come
    // from the caller, which also has to choose the blend mode first.
    Call(BUILTIN(draw_skeleton), self, other,
         {Get(self, VAR(sprite_index)), Call(BUILTIN(skeleton_animation_get), self, other),
          Call(BUILTIN(skeleton_skin_get), self, other), Get(self, VAR(image_index)), Get(self, VAR(x)),
          Get(self, VAR(y)), Get(self, VAR(image_xscale)), Get(self, VAR(image_yscale)), Get(self, VAR(image_angle)),
          colour, alpha});
}

static void DebugText(CInstance* self, CInstance* other, double x, double y, const Value& value, double colour)
{
    CallScript(Script::scr_draw_text_exe, self, other,
               {x, y, 1, 1, value, colour, 1, 1, 0, "FONT_DEFAULT_MEDIUM", 1, 1, 0, -1});
}

// The flash and the frozen glow are tested separately, so a frozen monster that is also flashing
// gets both, the glow last. A rampaging monster gets neither.
void MonsterDrawOverlays(CInstance* self, CInstance* other)
{
    if (MonsterOn(self, VAR(is_rampaging))) return;
    if (MonsterOn(self, VAR(draw_flashing)))
    {
        // Blend mode 1 is additive: the red is added to the pixels below instead of replacing
        // them, so the skeleton's detail stays visible through the flash.
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        Overlay(self, other, 255, 1);
    }
    if (Greater(MonsterReal(self, VAR(timer_is_frozen)), 0))
    {
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
        // Colours hold blue in the high byte, so 16776960 is cyan and 16711680 pure blue. Added
        // one after the other they raise blue twice, green once and red not at all. The freeze
        // step sets frozen_alpha to 1 as long as it counts down.
        Overlay(self, other, 16776960, Get(self, VAR(frozen_alpha)));
        Overlay(self, other, 16711680, Get(self, VAR(frozen_alpha)));
    }
}

void MonsterDrawDebug(CInstance* self, CInstance* other)
{
    if (!MonsterGlobalOn(VAR(DEBUG_MODE))) return;
    const double x = MonsterReal(self, VAR(x));
    const double y = MonsterReal(self, VAR(y));
    const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    // These three timers wait for the spawn, while the marks below are drawn in debug mode either
    // way. Since y grows downwards, the factors 1.5, 1.4 and 1.3 stack the lines from top to
    // bottom above the level, which stands at 1.0.
    if (MonsterOn(self, VAR(has_spawned)))
    {
        DebugText(self, other, x, y - 1.5 * medium, Get(self, VAR(timer_is_being_hit)), 65280);
        DebugText(self, other, x, y - 1.4 * medium, Get(self, VAR(timer_is_critical)), 65535);
        DebugText(self, other, x, y - 1.3 * medium, Get(self, VAR(timer_num_critical)), 16777215);
    }
    Call(BUILTIN(draw_set_colour), self, other, {16777215});
    // The ring sits one move_speed_x ahead on the facing side: with x 500, speed 8 and facing -1
    // it is centred on 492. The last argument asks for an outline only.
    Call(BUILTIN(draw_circle), self, other,
         {x + MonsterReal(self, VAR(is_facing)) * MonsterReal(self, VAR(move_speed_x)),
          y - GetGlobalReal(VAR(RULER_COLLISION)), tiny * 0.1, 1});
    DebugText(self, other, x, y - medium, Get(self, VAR(num_level)), 255);
    Call(BUILTIN(draw_set_colour), self, other, {16711935});
    Call(BUILTIN(draw_circle), self, other, {x, y, tiny * 0.1, 1});
    // This drawing routine also writes to the instance: the flag is set again on every debug draw.
    Set(self, VAR(draw_attack_box), 1);
    const Value x1 = Get(self, VAR(num_attack_x1)), y1 = Get(self, VAR(num_attack_y1));
    const Value x2 = Get(self, VAR(num_attack_x2)), y2 = Get(self, VAR(num_attack_y2));
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    // The attack box is drawn twice from the same corners, first filled at quarter strength, then
    // as an outline at full alpha. Alpha and blend mode are global drawing state, so both are put
    // back for whatever is drawn next.
    Call(BUILTIN(draw_set_alpha), self, other, {0.25});
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Call(BUILTIN(draw_rectangle), self, other, {x1, y1, x2, y2, 0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Call(BUILTIN(draw_rectangle), self, other, {x1, y1, x2, y2, 1});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

void MonsterDrawGuiDebug(CInstance* self, CInstance* other, bool withCombo)
{
    if (!IntegerPartOn(Get(self, VAR(has_spawned))) || !IntegerPartOn(GetGlobal(VAR(DEBUG_MODE)))) return;
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double x = GetGlobalReal(VAR(GUI_LEFT));
    const double centre = GetGlobalReal(VAR(GUI_CENTER_Y));
    struct Line
    {
        // Measured in RULER_TINY units down from the middle of the GUI: with a centre of 300 and a
        // ruler of 40, an offset of 2.5 puts the line at 400.
        double offset;
        Value value;
        double colour;
    };
    // The combo line has to stay last, because the loop leaves it out simply by stopping one entry
    // earlier. A new line needs both counts in the loop raised.
    const Line lines[] = {
        {0, Get(self, VAR(fsm_state)), 8388736},
        {0.5, Get(self, VAR(fsm_action)), 8388736},
        {1, Get(self, VAR(fsm_attack)), 8388736},
        {1.5, Get(self, VAR(fsm_anim)), 8388736},
        {2, Get(self, VAR(num_hspeed)), 16711935},
        {2.5, Get(self, VAR(num_hspeed_target)), 16711935},
        {3.5, GetGlobal(VAR(ACHIEVEMENT_CONTINUOUS_COMBO)), 65535},
    };
    for (size_t i = 0; i < (withCombo ? 7u : 6u); ++i)
        CallScript(Script::scr_draw_text_exe, self, other,
                   {x, centre + lines[i].offset * tiny, 0, 1, lines[i].value, lines[i].colour, 1, 1, 0,
                    "FONT_DEFAULT_SMALL", 1, 1, 0, -1});
}

void MonsterDrawRedScreen(CInstance* self, CInstance* other, double alpha)
{
    // The rectangle reaches one RULER_TINY past each GUI edge, so the tint leaves no bare strip
    // along the border.
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    Call(BUILTIN(draw_set_alpha), self, other, {alpha});
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_rectangle), self, other,
         {GetGlobalReal(VAR(GUI_LEFT)) - tiny, GetGlobalReal(VAR(GUI_TOP)) - tiny, GetGlobalReal(VAR(GUI_RIGHT)) + tiny,
          GetGlobalReal(VAR(GUI_BOTTOM)) + tiny, 0});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
}
