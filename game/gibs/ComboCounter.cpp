// The combo counter is the big number of the current combo. The last one of a combo waits for the combo to
// end, shows the points it is worth, flies to the bottom of the screen, fades and pays its value into the
// score, with a reward for a combo of a hundred kills. The earlier form counts its value in at spawn and
// animates the master controller's score instead.
#include "game/gibs/ComboCounter.h"

#include "game/drawing/LanguageText.h"
#include "game/gibs/Gib.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace Game;

// Drives a counter through four values of fsm_state: "SPAWN [INI]" sets it up, "SPAWN [EXE]"
// waits, "DIE [INI]" starts the exit tweens and "DIE [EXE]" follows the fade until the value is
// paid and the instance destroyed. ComboCounterStep moves it along, while the two draw functions
// only show what the steps and tweens have left in the instance. Both forms share this path, and
// the `earlier` flag picks the branch wherever they differ. Inside a With block self is the
// instance visited and other the counter, so what the counter must supply is read before the block
// or through other.
static constexpr const char* kCalculating = "GAME OVER CALCULATE HIGHSCORE [EXE]";

static double Tiny()
{
    return GetGlobalReal(VAR(RULER_TINY));
}

static double ComboValue(CInstance* self)
{
    return GetReal(self, VAR(my_gib_combo_value));
}

// Places the counter and fires its entry. Position, target_y, scales and alpha must be set before
// GibComboEntry, which reads them as the ends of its tweens. With a ruler of 100 and GUI_TOP at 0,
// target is 50, so y starts at 100 and springs up to a target_y of 30.
static void Spawn(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 0});
    Set(self, VAR(image_angle), 0);
    Set(self, VAR(x), GetGlobalReal(VAR(GUI_LEFT)) + 0.05 * Tiny());
    const double target = 0.5 * Tiny() + GetGlobalReal(VAR(GUI_TOP));
    Set(self, VAR(y), 0.5 * Tiny() + target);
    Set(self, VAR(target_y), target - 0.2 * Tiny());
    Set(self, VAR(image_alpha), 1);
    Set(self, VAR(num_my_combo), GetGlobal(VAR(GAMEPLAY_NUM_COMBO)));
    Set(self, VAR(my_font), "FONT_DEFAULT_LARGE");
    Set(self, VAR(my_halign), 0);
    Set(self, VAR(image_xscale), 1);
    Set(self, VAR(image_yscale), 1);
    const double x = GetReal(self, VAR(x));
    Set(self, VAR(tween_move_x), GibFire(self, other, Script::x__, Script::EaseOutElastic, x - 0.1 * Tiny(), x, 35));
    GibComboEntry(self, other);
    Set(self, VAR(has_played_sfx), 0);
    // Only a provisional total: the current high score plus this one combo.
    // GAMEPLAY_HIGHSCORE_CURRENT itself stays untouched until Dying pays the value in.
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), GetGlobalReal(VAR(GAMEPLAY_HIGHSCORE_CURRENT)) + ComboValue(self));
    const std::string line =
        std::string("WOT: ") + Call(BUILTIN(string), self, other, {GetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE))}).Text();
    Call(BUILTIN(show_debug_message), self, other, {line.c_str()});
    Set(self, VAR(has_spawned), 1);
    // Bigger combos blip louder and higher.
    Set(self, VAR(id_sfx_combo), CallScript(Script::scr_audio_play, self, other, {Sound::sfx_combo_blip}));
    // A value of 8 gives a gain of 0.5, and the cap of 5 is reached at 98.
    Call(BUILTIN(audio_sound_gain), self, other,
         {Get(self, VAR(id_sfx_combo)), std::min(ComboValue(self) * 0.05 + 0.1, 5.0), 0});
    // Pitch climbs far more slowly: a value of 100 gives 1.1, and the cap is reached only at 4000.
    Call(BUILTIN(audio_sound_pitch), self, other,
         {Get(self, VAR(id_sfx_combo)), std::min(ComboValue(self) * 0.001 + 1, 5.0)});
    Set(self, VAR(fsm_state), "SPAWN [EXE]");
}

// Sizes the counter by its combo and counts the value in at once. As in Spawn, target_y, the
// scales and alpha have to stand before GibComboEntry reads them.
static void SpawnEarlier(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 0});
    const double combo = GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO));
    // The longer the combo, the wider the counter jitters sideways.
    const double n = std::trunc(Tiny() * 0.01 * combo);
    // irandom_range draws whole numbers with both ends included, hence the truncated n: a ruler of
    // 120 and a combo of 7 give 8.4, so the offset lies between -8 and 8.
    Set(self, VAR(x), GetGlobalReal(VAR(GUI_CENTER_X)) + Call(BUILTIN(irandom_range), self, other, {-n, n}).Real());
    const double target = GetGlobalReal(VAR(GUI_TOP)) + 0.25 * GetGlobalReal(VAR(GUI_HEIGHT));
    Set(self, VAR(target_y), target);
    Set(self, VAR(y), target + 0.1 * Tiny());
    // Combos up to 25 share the smallest scale, 100 gives 1, and from 150 on the scale stays at
    // 1.5.
    const double scale = std::clamp(combo * 0.01, 0.25, 1.5);
    Set(self, VAR(image_xscale), scale);
    Set(self, VAR(image_yscale), scale);
    Set(self, VAR(image_alpha), 1);
    Set(self, VAR(num_my_combo), combo);
    GibComboEntry(self, other);
    Set(self, VAR(has_played_sfx), 0);
    // The total already contains this combo from here on; AnimateScore relies on that when it
    // subtracts the value again to find where its animation starts.
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), GetGlobalReal(VAR(GAMEPLAY_SCORE)) + ComboValue(self));
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_state), "SPAWN [EXE]");
}

static bool Calculating()
{
    return StateIs(GetGlobal(VAR(FSM_GAME)), kCalculating);
}

// True when the HUD shows another, living counter in place of this one.
static bool Replaced(CInstance*& self, CInstance*& other)
{
    // Read before the With, inside which self is the HUD and no longer the counter.
    const double me = GetReal(self, VAR(id));
    bool replaced = false;
    With(Object::obj_gui_hud, self, other,
         [&]
         {
             const Value shown = Get(self, VAR(my_gib_combo));
             // The HUD's entry counts only if it is a number, differs from this counter's id and
             // names an instance that still exists; a stale id therefore does not hold back the
             // pay-out.
             if (shown.IsNumber() && !Equal(shown.Real(), me) &&
                 Call(BUILTIN(instance_exists), self, other, {shown}).Truth())
                 replaced = true;
         });
    return replaced;
}

// The counter waits at its place until the combo is over: its timer has run out while the monster stands
// calm on the ground, or the game-over score calculation ends it at once.
static void Wait(CInstance*& self, CInstance*& other, bool earlier)
{
    if (earlier)
    {
        // The entry tween must have finished before the end of the combo is looked for.
        if (CallScript(Script::TweenExists, self, other, {Get(self, VAR(tween_move_y))}).Truth()) return;
    }
    else
    {
        // Whole pixels are compared because the eased y need not equal target_y exactly: 30.7 and
        // 30.2 both floor to 30 and count as arrived.
        const double y = Call(BUILTIN(floor), self, other, {Get(self, VAR(y))}).Real();
        if (!Equal(y, Call(BUILTIN(floor), self, other, {Get(self, VAR(target_y))}).Real())) return;
        // A counter that the HUD has just replaced still sits at its place in the step of the kill; it is
        // on its way out and leaves the pay-out to the counter that replaced it.
        if (Replaced(self, other)) return;
    }
    // Here self is the monster and other the counter, so the new state is written through other.
    // Without a monster the block does not run and the counter goes on waiting.
    With(GibPlayer(), self, other,
         [&]
         {
             const bool calm =
                 !Get(self, VAR(is_rampaging)).Truth() && ToIndex(GetReal(self, VAR(is_touching_ground))) > 0;
             const bool expired = !Greater(GetGlobalReal(VAR(TIMER_GAMEPLAY_NUM_COMBO)), 0);
             const bool forced = !earlier && Calculating();
             // Amounts to forced, or calm and expired together. The earlier counter is never
             // forced.
             if ((calm || forced) && (expired || forced)) Set(other, VAR(fsm_state), "DIE [INI]");
         });
}

// Has to run before Leave clears ACHIEVEMENT_CONTINUOUS_COMBO, since a value above 0 there is one
// of the conditions. The others are a timer_gameplay of at least 32, at least 100 buildings
// destroyed and no obj_king_001 present. The block runs on the main engine object because
// timer_gameplay is read from it.
static void ContinuousComboAchievement(CInstance*& self, CInstance*& other)
{
    if (CallScript(Script::scr_achievement_get, self, other, {10}).Truth()) return;
    With(Object::obj_main_engine, self, other,
         [&]
         {
             if (!Less(GetReal(self, VAR(timer_gameplay)), 32) && !Less(GetGlobalReal(VAR(BUILDINGS_DESTROYED)), 100) &&
                 !Call(BUILTIN(instance_exists), self, other, {Object::obj_king_001}).Truth() &&
                 ToIndex(GetGlobalReal(VAR(ACHIEVEMENT_CONTINUOUS_COMBO))) > 0)
                 CallScript(Script::scr_achievement_set, self, other, {10});
         });
}

// Runs once, in the step after Wait has set "DIE [INI]", and hands over to Dying by setting "DIE
// [EXE]".
static void Leave(CInstance*& self, CInstance*& other, bool earlier)
{
    if (!earlier)
    {
        ContinuousComboAchievement(self, other);
        // Strictly above 100, and judged by the combo's value; the reward in Dying goes by
        // num_my_combo instead and includes 100 itself.
        if (Greater(ComboValue(self), 100))
            for (int i = 0; i < 2; ++i)
                CallScript(Script::scr_audio_play, self, other, {Sound::sfx_combo_001});
        SetGlobal(VAR(ACHIEVEMENT_CONTINUOUS_COMBO), 0);
    }
    const double toX = GetGlobalReal(VAR(GUI_CENTER_X)) - (earlier ? 0 : 0.25 * Tiny());
    const double toY = GetGlobalReal(VAR(GUI_BOTTOM)) - (earlier ? 0.9 : 0.75) * GetGlobalReal(VAR(RULER_SMALL));
    // The delays make the stages overlap: the fade runs from step 20 to 100, the flight from 30 to
    // 90 and the shrinking from 80 to 90. Dying pays out at an alpha of 0.1, which a sine ease-in
    // from 1 reaches near step 95, so the flight is over by then. Changing one of these times can
    // make the counter vanish in mid-flight.
    GibFireDelay(self, other, Script::x__, Script::EaseInOutCirc, Get(self, VAR(x)), toX, 60, 30);
    GibFireDelay(self, other, Script::y__, Script::EaseInOutCirc, Get(self, VAR(y)), toY, 60, 30);
    GibFireDelay(self, other, Script::image_xscale__, Script::EaseOutSine, Get(self, VAR(image_xscale)), 0.2, 10, 80);
    GibFireDelay(self, other, Script::image_yscale__, Script::EaseOutSine, Get(self, VAR(image_yscale)), 0.2, 10, 80);
    Set(self, VAR(tween_alpha),
        GibFireDelay(self, other, Script::image_alpha__, Script::EaseInSine, Get(self, VAR(image_alpha)), 0, 80, 20));
    // From now on the counter shows the points the combo is worth.
    Set(self, VAR(my_text), Call(BUILTIN(string), self, other, {Get(self, VAR(my_gib_combo_value))}));
    Set(self, VAR(my_gib_combo_text_mod), "");
    Set(self, VAR(fsm_state), "DIE [EXE]");
}

// One row of the reward table: the object to create, the monster's variable that tells whether it
// is still of use, and the colour of the message. A null cost means the reward is never withheld.
struct Reward
{
    int32_t object;
    const VariableSlotRecord* cost; // the power-up is already in force at or below the threshold
    double threshold;
    int32_t red, green, blue;
};

// The row order is the meaning of `kind`: the random draws run from 0 to 3, and RewardWithMessage
// asks for fire as 3, so rows cannot be moved or added without changing those numbers. The clamp
// keeps other values inside the table, so 7 gives the last row.
static const Reward& RewardOf(int32_t kind)
{
    static const Reward rewards[] = {
        {Object::obj_meat_001, nullptr, 0, 255, 255, 255},
        {Object::obj_powerup_dash_001, &VAR(num_health_cost_dash), 1, 255, 255, 0},
        {Object::obj_powerup_jump_001, &VAR(num_health_cost_jump), 0.1, 0, 160, 255},
        {Object::obj_powerup_attack_fire_001, &VAR(num_health_cost_attack_fire), 10, 255, 0, 0}};
    return rewards[std::clamp(kind, 0, 3)];
}

// Runs on the player's monster (self), the counter being other.
static Game::Value ThrowReward(CInstance*& self, CInstance*& other, int32_t kind)
{
    const Reward& reward = RewardOf(kind);
    // Returns -4, GameMaker's noone, and creates nothing when the power-up is already in force: a
    // num_health_cost_dash of 1 is turned down, 2 goes through.
    if (reward.cost != nullptr && !Greater(GetReal(self, *reward.cost), reward.threshold)) return -4;
    return Call(BUILTIN(instance_create), self, other,
                {GetGlobal(VAR(STAGE_CENTER_X)), GetGlobalReal(VAR(ROOM_GROUND)) - GetGlobalReal(VAR(RULER_MEDIUM)),
                 reward.object});
}

// Runs on the player's monster (self), the counter being other.
static void RewardWithMessage(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(gib_combo_reward_target), -4);
    Set(self, VAR(gib_combo_reward_message), -4);
    Set(other, VAR(which_reward), Call(BUILTIN(irandom), self, other, {3}));
    // A monster's first reward is always the fire power-up.
    if (!Get(self, VAR(first_combo_reward)).Truth())
    {
        // The flag is kept on the monster, so it outlives the counter, which is destroyed right
        // after this.
        Set(self, VAR(first_combo_reward), 1);
        Set(other, VAR(which_reward), 3);
    }
    const int32_t kind = ToIndex(GetReal(other, VAR(which_reward)));
    const Reward& reward = RewardOf(kind);
    // May be -4 when the power-up is withheld; the message is created all the same and then gets
    // -4 as its target.
    Set(self, VAR(gib_combo_reward_target), ThrowReward(self, other, kind));
    const double centerY = GetGlobalReal(VAR(GUI_CENTER_Y));
    const Game::Value colour = Call(BUILTIN(make_colour_rgb), self, other, {reward.red, reward.green, reward.blue});
    Set(self, VAR(gib_combo_reward_message),
        CallScript(Script::scr_create_gib_text, self, other,
                   {GetGlobal(VAR(GUI_CENTER_X)), GetGlobalReal(VAR(GUI_BOTTOM)) - 0.01 * centerY, 1, 1,
                    Call(BUILTIN(irandom_range), self, other, {-5, 5}), Object::obj_gib_text, 1,
                    LanguageText(TextId::combo_reward), "FONT_DEFAULT_MEDIUM", 1, 1, -1, -1, colour, 0, 0}));
    // Taken from the monster now, because self is the message inside the block below.
    const Game::Value target = Get(self, VAR(gib_combo_reward_target));
    With(ToIndex(GetReal(self, VAR(gib_combo_reward_message))), self, other,
         [&]
         {
             Set(self, VAR(my_target), target);
             // The text's Create event sets its own starting state and clears turns_black, so both
             // are written after it has been created.
             Set(self, VAR(fsm_state), "SPAWN COMBO REWARD MESSAGE [INI]");
             Set(self, VAR(turns_black), 1);
         });
}

// Judges the value of this single combo, not the total score. Each level is tested by itself, so a
// value of 6000 grants both 2 and 3 if they are still open.
static void ScoreAchievements(CInstance*& self, CInstance*& other)
{
    const std::pair<double, int32_t> levels[] = {{1000, 2}, {5000, 3}, {10000, 4}};
    for (const auto& [value, achievement] : levels)
        if (!CallScript(Script::scr_achievement_get, self, other, {achievement}).Truth() &&
            !Less(ComboValue(self), value))
            CallScript(Script::scr_achievement_set, self, other, {achievement});
}

// The earlier counter restarts the master controller's score animation from its own value. The controller
// starts without a score tween: until the first pay-out its tween_score is not set at all.
static void AnimateScore(CInstance*& self, CInstance*& other)
{
    const double value = ComboValue(self);
    With(Object::obj_main_engine, self, other,
         [&]
         {
             const double current = GetGlobalReal(VAR(GAMEPLAY_HIGHSCORE_CURRENT));
             // Exists comes first so that tween_score is not read before it has been set.
             if (Exists(self, VAR(tween_score)) &&
                 CallScript(Script::TweenExists, self, other, {Get(self, VAR(tween_score))}).Truth())
             {
                 CallScript(Script::TweenDestroy, self, other, {Get(self, VAR(tween_score))});
                 // A running animation is cut short and the score put where the new one begins.
                 // With a total of 500 and a value of 120, it jumps to 380 and then counts up to
                 // 500.
                 SetGlobal(VAR(GAMEPLAY_SCORE), current - value);
             }
             Set(self, VAR(tween_score),
                 CallScript(
                     Script::TweenFire, self, other,
                     {Object::obj_main_engine, Script::barf__, 0, Script::EaseOutSine, current - value, current, 500}));
         });
}

// True when the counter is gone.
static bool Dying(CInstance*& self, CInstance*& other, bool earlier)
{
    // y grows downwards, so this holds once the counter has dropped below its resting height;
    // has_played_sfx limits the sound to one time.
    if (Greater(GetReal(self, VAR(y)), GetReal(self, VAR(target_y))) && !Get(self, VAR(has_played_sfx)).Truth() &&
        Get(self, VAR(visible)).Truth())
    {
        Set(self, VAR(has_played_sfx), 1);
        if (earlier)
        {
            // On the sound itself: every voice of it, playing and later.
            Call(BUILTIN(audio_play_sound), self, other, {Sound::sfx_combo_001, 75, 0});
            Call(BUILTIN(audio_sound_gain), self, other, {Sound::sfx_combo_001, 0.4, 0});
        }
        else
        {
            Set(self, VAR(id_played_sfx), CallScript(Script::scr_audio_play, self, other, {Sound::sfx_combo_001}));
            Call(BUILTIN(audio_sound_gain), self, other, {Get(self, VAR(id_played_sfx)), 0.4, 0});
        }
    }
    const double alpha = GetReal(self, VAR(image_alpha));
    // Blend mode 1 is additive, so the second half of the fade glows out.
    if (!Greater(alpha, 0.5)) Set(self, VAR(my_blend_mode), 1);
    // Paying out at 0.1 instead of 0 means the end does not depend on the tween landing exactly on
    // zero.
    if (Greater(alpha, 0.1)) return false;
    const bool hundred = !Less(GetReal(self, VAR(num_my_combo)), 100);
    if (earlier)
    {
        AnimateScore(self, other);
        if (hundred)
            With(GibPlayer(), self, other,
                 [&]
                 {
                     if (!Get(self, VAR(is_rampaging)).Truth())
                         ThrowReward(self, other, ToIndex(Call(BUILTIN(irandom), self, other, {3}).Real()));
                 });
    }
    else
    {
        ScoreAchievements(self, other);
        SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), GetGlobalReal(VAR(GAMEPLAY_HIGHSCORE_CURRENT)) + ComboValue(self));
        if (hundred)
            With(GibPlayer(), self, other,
                 [&]
                 {
                     if (!Get(self, VAR(is_rampaging)).Truth()) RewardWithMessage(self, other);
                 });
    }
    // Destroying the counter in the same step as the pay-out keeps the value from being paid
    // twice.
    Call(BUILTIN(instance_destroy), self, other);
    return true;
}

// Only marks the counter as new. Its number and value arrive from the creator after this event, so
// everything that depends on them is left to the first step.
void ComboCounterCreate(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_components_init, self, other);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    Set(self, VAR(my_gib_combo_text), "");
    Set(self, VAR(my_gib_combo_text_mod), "");
}

// While gameplay is paused no state advances.
void ComboCounterStep(CInstance*& self, CInstance*& other, bool earlier)
{
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return;
    const Game::Value entry = Get(self, VAR(fsm_state));
    if (StateIs(entry, "SPAWN [INI]"))
        earlier ? SpawnEarlier(self, other) : Spawn(self, other);
    else if (StateIs(entry, "DIE [INI]"))
        Leave(self, other, earlier);
    // Read again because the branches above may have changed it: a counter that has just spawned
    // or begun to leave goes on to its "[EXE]" state in the same step. A "DIE [INI]" set by Wait
    // is picked up one step later.
    const Game::Value state = Get(self, VAR(fsm_state));
    if (StateIs(state, "SPAWN [EXE]"))
        Wait(self, other, earlier);
    else if (StateIs(state, "DIE [EXE]") && Dying(self, other, earlier))
        return;
    CallScript(Script::scr_speed_mod_exe, self, other);
}

// Draws the number first and the multiplier after it. The order matters, as string_width and
// string_height measure in the font that is current at that moment.
void ComboCounterDrawGui(CInstance*& self, CInstance*& other, bool earlier)
{
    if (!Get(self, VAR(is_gui)).Truth()) return;
    bool warning = false;
    if (!earlier)
        With(Object::obj_gui_hud, self, other,
             [&]
             {
                 if (Call(BUILTIN(instance_exists), self, other, {Get(self, VAR(gib_text_warning1))}).Truth())
                     warning = true;
             });
    // A warning text on the HUD forces additive drawing, whatever blend mode the counter has.
    Call(BUILTIN(draw_set_blend_mode), self, other, {warning ? Game::Value(1) : Get(self, VAR(my_blend_mode))});
    const Game::Value shadow = GetGlobal(VAR(GUI_RULER_FONT_SHADOW));
    GibDrawText(self, other, Get(self, VAR(my_text)), Get(self, VAR(my_color_font)), shadow, -1);
    if (Greater(GetReal(self, VAR(my_gib_combo_mod_value)), 0))
    {
        // Measured in the number's font, without its own scales.
        double x, y;
        const Game::Value text = Get(self, VAR(my_text));
        const double xs = GetReal(self, VAR(image_xscale));
        const double ys = GetReal(self, VAR(image_yscale));
        if (earlier)
        {
            const double h = Call(BUILTIN(string_height), self, other, {text}).Real() * ys * 0.4;
            // Turns with the number so that the multiplier stays beneath it. At an angle of 0 this
            // is -90, where GibCos gives 0 and GibSin 1, so the text moves straight down by h.
            const double down = GetReal(self, VAR(image_angle)) - 90;
            Set(self, VAR(dir_x), GetReal(self, VAR(x)) + h * GibCos(down));
            Set(self, VAR(dir_y), GetReal(self, VAR(y)) + h * GibSin(down));
            x = Call(BUILTIN(round), self, other, {Get(self, VAR(dir_x))}).Real();
            y = Call(BUILTIN(round), self, other, {Get(self, VAR(dir_y))}).Real();
        }
        else
        {
            // The number was drawn at the GUI scale of the asset class: the multiplier keeps to its width as
            // drawn, whatever size the class's font has.
            const double width =
                Call(BUILTIN(string_width), self, other, {text}).Real() * GetGlobalReal(VAR(GUI_SCALE));
            // With x at 20, a measured width of 80, a GUI scale of 0.5 and a ruler of 100, the
            // multiplier starts at 20 + 40 + 10 = 70.
            x = Call(BUILTIN(round), self, other, {GetReal(self, VAR(x)) + width + 0.1 * Tiny()}).Real();
            y = Call(BUILTIN(round), self, other, {Get(self, VAR(y))}).Real() + 0.1 * Tiny();
        }
        // The multiplier has twice the number's scale but at most 1: 0.25 becomes 0.5, and
        // anything from 0.5 up gives 1.
        CallScript(Script::scr_draw_text_exe, self, other,
                   {x, y, Get(self, VAR(my_halign)), Get(self, VAR(my_valign)), Get(self, VAR(my_gib_combo_text_mod)),
                    4235519, Get(self, VAR(image_alpha)), shadow, Get(self, VAR(my_color_font_outline)),
                    earlier ? "FONT_DEFAULT_LARGE" : "FONT_DEFAULT_MEDIUM", std::min(1.0, xs * 2),
                    std::min(1.0, ys * 2), Get(self, VAR(image_angle)), -1});
    }
    // The blend mode is global drawing state, so it is put back to normal for whatever is drawn
    // next.
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

// The counterpart of the test in ComboCounterDrawGui: is_gui decides which of the two draws, so a
// counter never appears on both layers.
void ComboCounterDrawRoom(CInstance*& self, CInstance*& other)
{
    if (!Get(self, VAR(is_gui)).Truth()) GibDrawBlended(self, other, Get(self, VAR(my_width)));
}
