// The stage HUD: the player's meter (health, or the reserve once the health is gone) with the egg and health
// indicators, the score above it and the best local score below, the warnings or captions over it, and the
// count of destroyed buildings at the top right. The meter shakes after hits and flashes while rampaging; the
// reserve refills slowly while the health is empty, and a used-up reserve ends the stage.
#include "game/hud/obj_gui_hud/HudWarnings.h"
#include "game/menus/MenuScreen.h"

#include <string>

using namespace Game;

// Draws the stage HUD and also advances part of the game state, so how often it runs matters
// beyond the picture. The event eases the HUD's shift, enters the player's instance to run
// PlayerBlock, then draws the building count as itself. Inside PlayerBlock the player is self and
// the HUD is other; FlashAndShake comes first because the meter and captions read the offsets it
// leaves on the player. After the meter, the reserve is refilled, and its new value decides
// between warnings and captions.
static std::string TextOf(const Value& v)
{
    // Building a std::string from a null pointer is undefined, so a value without text becomes an
    // empty string.
    return v.Text() != nullptr ? v.Text() : "";
}

// Decides whether the meter flashes in this draw and rolls the matching shake. A rampage toggles
// the flash on a timer, a hit keeps it on until its own timer runs out, and otherwise it is off.
// The hit timer stands still during a rampage.
static void FlashAndShake(CInstance* player, CInstance* hud)
{
    if (GetReal(player, VAR(is_rampaging)) > 0.5)
    {
        if (GetReal(player, VAR(timer_is_flashing)) > 0)
            Set(player, VAR(timer_is_flashing), GetReal(player, VAR(timer_is_flashing)) - 1);
        else
        {
            // The four draws after a toggle count 4 down to 0 and the next one toggles again, so
            // each state lasts five draws.
            Set(player, VAR(timer_is_flashing), 4);
            Set(player, VAR(meter_is_flashing), HudFlashing(player) ? 0 : 1);
        }
    }
    else if (GetReal(player, VAR(timer_is_hit_meter)) > 0)
    {
        Set(player, VAR(timer_is_hit_meter), GetReal(player, VAR(timer_is_hit_meter)) - 1);
        Set(player, VAR(meter_is_flashing), 1);
    }
    else
        Set(player, VAR(meter_is_flashing), 0);
    const VariableSlotRecord* corners[4] = {&VAR(meter_x_mod), &VAR(meter_y_mod), &VAR(meter_x2_mod),
                                            &VAR(meter_y2_mod)};
    const VariableSlotRecord* caption[2] = {&VAR(meter_text_x_mod), &VAR(meter_text_y_mod)};
    // Cleared first, so that code adding these offsets without testing for the flash draws
    // steadily when there is none.
    for (const VariableSlotRecord* v : corners) Set(player, *v, 0);
    for (const VariableSlotRecord* v : caption) Set(player, *v, 0);
    if (!HudFlashing(player)) return;
    // With RULER_TINY at 100 the unit is 3, so a corner offset reaches 6 either way and a caption
    // offset 3.
    const double unit = GetGlobalReal(VAR(RULER_TINY)) * 0.03;
    for (const VariableSlotRecord* v : corners)
        Set(player, *v, Call(BUILTIN(random_range), player, hud, {-2, 2}).Real() * unit);
    for (const VariableSlotRecord* v : caption)
        Set(player, *v, Call(BUILTIN(random_range), player, hud, {-1, 1}).Real() * unit);
}

// Draws one bar with one of two fillings: health during a rampage or while the reserve is full,
// otherwise the reserve itself.
static void Meter(CInstance* player, CInstance* hud)
{
    const double cx = GetGlobalReal(VAR(GUI_CENTER_X)), cy = GetGlobalReal(VAR(GUI_CENTER_Y));
    const double small = GetGlobalReal(VAR(RULER_SMALL)), bottom = GetGlobalReal(VAR(GUI_BOTTOM));
    const double lift = GetReal(player, VAR(y_pos_mod));
    // The bar is two RULER_SMALL wide; with a bottom of 1080 and a centre of 540 it spans 999 to
    // 1026 before the lift.
    double x1 = cx - small, x2 = cx + small, y1 = bottom - cy * 0.15 + lift, y2 = bottom - cy * 0.1 + lift;
    const bool flashing = HudFlashing(player), rampaging = GetReal(player, VAR(is_rampaging)) > 0.5;
    const bool full = GetReal(player, VAR(num_health)) >= 0 &&
                      HudAtLeast(GetReal(player, VAR(num_hp)), GetReal(player, VAR(num_hp_max)));
    const Value health = Get(player, VAR(num_health)), healthMax = Get(player, VAR(num_health_max));
    const Value reserve = Get(player, VAR(num_hp)), reserveMax = Get(player, VAR(num_hp_max));
    // The corners are captured by reference and read when draw is called, so the shifts below have
    // to come before the call.
    auto draw = [&](bool useHealth, double background, double c100, double c50, double c20, double low, int32_t times)
    {
        for (int32_t i = 0; i < times; ++i)
            CallScript(Script::scr_draw_meter_exe, player, hud,
                       {x1, y1, x2, y2, useHealth ? health : reserve, useHealth ? healthMax : reserveMax, background,
                        c100, c50, c20, low});
    };
    if (rampaging)
    {
        const double k = flashing ? 2 : 1;
        // Both ends move by the same amount, so the bar shakes as a whole and keeps its size.
        // Without a flash the offsets are 0 and it stands still.
        const double dx = k * GetReal(player, VAR(meter_text_x_mod)), dy = k * GetReal(player, VAR(meter_text_y_mod));
        x1 += dx;
        x2 += dx;
        y1 += dy;
        y2 += dy;
        const double colour = flashing ? 16777215 : 65535;
        draw(true, 255, colour, colour, colour, colour, 1);
        return;
    }
    if (flashing)
    {
        // Here each edge has its own offset, so the bar also changes size as it shakes.
        x1 += GetReal(player, VAR(meter_x_mod));
        y1 += GetReal(player, VAR(meter_y_mod));
        x2 += GetReal(player, VAR(meter_x2_mod));
        y2 += GetReal(player, VAR(meter_y2_mod));
        draw(full, full ? 255 : 0, 255, 255, 255, 255, 2);
    }
    else if (full)
        draw(true, 128, 16777215, 65535, 4235519, 255, 2);
    else
        draw(false, 0, 128, 128, 128, 128, 2);
}

// Runs once per draw for a spawned player. Its order matters: offsets first, then the score and
// meter, then the reserve's changes, and last the text that depends on them.
static void PlayerBlock(CInstance* player, CInstance* hud)
{
    // The drawing helpers read the lift from the player, so the HUD's value is copied there before
    // any of them runs.
    Set(player, VAR(y_pos_mod), Get(hud, VAR(y_pos_mod)));
    FlashAndShake(player, hud);
    CallScript(Script::scr_draw_hud_egg, player, hud);
    const double cx = GetGlobalReal(VAR(GUI_CENTER_X)), cy = GetGlobalReal(VAR(GUI_CENTER_Y));
    const double bottom = GetGlobalReal(VAR(GUI_BOTTOM));
    const double score = GetGlobalReal(VAR(GAMEPLAY_SCORE));
    HudText(player, hud, cx, bottom - cy * 0.25 + GetReal(player, VAR(y_pos_mod)), 1, 2,
            CallScript(Script::scr_num_add_commas, player, hud, {Call(BUILTIN(ceil), player, hud, {score})}), 65535, 0,
            "FONT_DEFAULT_MEDIUM");
    const double best = Call(BUILTIN(highscore_value), player, hud, {1}).Real();
    // The best name as the high-score screen's name column shows it: on one line, cut to that column.
    const Value name = MenuTableName(player, hud, Call(BUILTIN(highscore_name), player, hud, {1}),
                                     GetGlobalReal(VAR(GUI_RULER_LARGE)) * 0.71);
    const std::string line = TextOf(LanguageText(TextId::hud_best)) + TextOf(name) + " // " +
                             TextOf(Call(BUILTIN(string), player, hud, {best}));
    Set(player, VAR(highscore_display), line.c_str());
    Call(BUILTIN(draw_set_blend_mode), player, hud, {1});
    HudText(player, hud, cx, bottom - cy * 0.01, 1, 2, Get(player, VAR(highscore_display)), 65535, 0,
            "FONT_DEFAULT_SMALL", 1, 0, 0.5);
    Call(BUILTIN(draw_set_blend_mode), player, hud, {0});
    // The flag limits the announcement to one until it is cleared, and best > 0 keeps it away when
    // there is no earlier score to beat.
    if (!(GetGlobalReal(VAR(GAMEPLAY_HIGHSCORE_NEW)) > 0.5) && score > 0 && Greater(score, best) && best > 0)
    {
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_NEW), 1);
        CallScript(Script::scr_create_gib_text, player, hud,
                   {cx, cy, 1, 1, 0, Object::obj_gib_text, 1, LanguageText(TextId::new_best_score),
                    "FONT_DEFAULT_LARGE", 1, 1, -1, -1, 65535, 0, 0});
    }
    Meter(player, hud);
    Set(hud, VAR(last_current_warning), Get(hud, VAR(current_warning)));
    const double max = GetReal(player, VAR(num_hp_max));
    // This is reached on every draw with an empty reserve, so the existence test keeps a second
    // obj_ENDGAME from being created.
    if (GetReal(player, VAR(num_hp)) <= 0 &&
        !Call(BUILTIN(instance_exists), player, hud, {Object::obj_ENDGAME}).Truth())
        Call(BUILTIN(instance_create), player, hud, {0, 0, Object::obj_ENDGAME});
    // A full reserve clears the level, so an old headline does not come back with the next drain.
    if (GetReal(player, VAR(num_health)) >= 0 && HudAtLeast(GetReal(player, VAR(num_hp)), max))
        Set(hud, VAR(current_warning), 0);
    const bool over = GetGlobalReal(VAR(GAMEPLAY_GAMEOVER)) > 0.5;
    if (!over && GetReal(player, VAR(num_health)) <= 0 && !(GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5))
    {
        const double hp = GetReal(player, VAR(num_hp));
        // The inner term reduces to hp, so the gain is (max - hp) * hp * 0.00001. With a maximum
        // of 1000, a reserve of 500 gains 2.5; growth is slow near both ends, and a reserve of 0
        // gains nothing.
        Set(player, VAR(num_hp), hp + (max - hp) * ((max - (max - hp)) * 0.00001));
        // The gain shrinks with the gap, so the last step is a jump: at 999.2 of 1000 the reserve
        // is set to 1000.
        if (Less(max - GetReal(player, VAR(num_hp)), 1)) Set(player, VAR(num_hp), max);
    }
    // Read again after the refill: a reserve that has just become full gets captions in this same
    // draw, and the two tests cannot both pass.
    const double hp = GetReal(player, VAR(num_hp));
    if (!over && GetReal(player, VAR(num_health)) <= 0 && Less(hp, max)) HudWarnings(player, hud);
    if (HudAtLeast(GetReal(player, VAR(num_hp)), max)) HudCaptions(player, hud);
}

GAME_EVENT(vtl_Object_obj_gui_hud_Draw_64)
{
    trace.Line(1);
    // Leaving here also skips PlayerBlock, so the reserve does not refill while the HUD is
    // switched off.
    if (!(GetGlobalReal(VAR(SHOW_HUD)) > 0.5)) return;
    trace.Line(2);
    Set(self, VAR(y_pos_mod), 0);
    trace.Line(3);
    const double shift = GetReal(self, VAR(y_pos_mod3));
    const bool warned = Call(BUILTIN(instance_exists), self, other, {Object::obj_gui_message_warning_bg}).Truth();
    // Moves a tenth of the remaining way per draw: from -100 towards 0 it goes to -90, then -81.
    Set(self, VAR(y_pos_mod3), shift + ((warned ? 0 : -GetGlobalReal(VAR(RULER_SMALL))) - shift) * 0.1);
    trace.Line(4);
    // Only an instance id names the player; nothing else is visited in its place, the HUD itself included
    // when the id lies past the 32-bit range.
    const double player = GetGlobalReal(VAR(ID_PLAYER));
    CInstance* s = self;
    CInstance* o = other;
    if (player >= TARGET_INSTANCE_ID_BASE)
        With(WithTarget(player), s, o,
         [&]
         {
             if (GetReal(s, VAR(has_spawned)) > 0.5) PlayerBlock(s, o);
         });
    trace.Line(20);
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    trace.Line(21);
    const std::string count = TextOf(Call(BUILTIN(string), self, other, {GetGlobal(VAR(BUILDINGS_DESTROYED))})) + "/" +
                              TextOf(Call(BUILTIN(string), self, other, {GetGlobal(VAR(BUILDINGS_DESTROYED_GOAL))}));
    const double right = GetGlobalReal(VAR(GUI_RIGHT)), top = GetGlobalReal(VAR(GUI_TOP));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    HudText(self, other, right - tiny * 0.01, top + tiny * 0.18, 2, 1, count.c_str(), 65535, 0, "FONT_DEFAULT_MEDIUM");
    // The count was drawn at the GUI scale of the asset class; the label keeps to its width as drawn.
    const double width =
        Call(BUILTIN(string_width), self, other, {count.c_str()}).Real() * GetGlobalReal(VAR(GUI_SCALE));
    // The label ends 1.1 count widths left of the GUI's edge: a count drawn 200 wide puts it at
    // 220, leaving a gap of 20.
    HudText(self, other, right - width * 1.1, top + tiny * 0.25, 2, 1, LanguageText(TextId::hud_buildings), 65535, 0,
            "FONT_DEFAULT_SMALL");
}
