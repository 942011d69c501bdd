// The combo's per-step driver, run by the HUD: the timer that only runs while the monster stands calm on the
// ground, the end of a combo, and the big floating number that is replaced whenever the count changes. The
// earlier form of the driver differs in a few rules, chosen by the flag.
#pragma once

#include "game/Game.h"
#include "game/drawing/LanguageText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// At global scope: the slot records the helper macros name are global.
inline void ComboUpdate(CInstance*& self, CInstance*& other, StackTraceScope& trace, bool earlier)
{
    using namespace Game;
    // A stored id that is not a number or is negative becomes TARGET_NOONE, so With runs for
    // nothing; a raw negative could otherwise select a special target such as every instance.
    const auto targetOf = [](const Value& id) {
        const int32_t target = id.IsNumber() ? ToIndex(id.Real()) : TARGET_NOONE;
        return target >= 0 ? target : TARGET_NOONE;
    };
    const auto endgame = [&] { return Call(BUILTIN(instance_exists), self, other, {Object::obj_ENDGAME}).Truth(); };
    trace.Line(1);
    // This refill must come before the countdown below: a step in the air with an initial value of
    // 60 leaves the timer at 59 or 59.9, so it never runs out there.
    With(targetOf(GetGlobal(VAR(ID_PLAYER))), self, other, [&] {
        if (Get(self, VAR(is_rampaging)).Truth() || !Get(self, VAR(has_touched_ground_since_rampage)).Truth() ||
            !Get(self, VAR(is_touching_ground)).Truth())
            SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), GetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT)));
    });
    trace.Line(2);
    // Clearing the timer after the refill above lets the end of the game win over an airborne or
    // rampaging player, and the reset branch below runs in this same step.
    if (!earlier && endgame() && !Equal(GetGlobalReal(VAR(TIMER_GAMEPLAY_NUM_COMBO)), 0))
        SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), 0);
    trace.Line(3);
    if (Greater(GetGlobalReal(VAR(TIMER_GAMEPLAY_NUM_COMBO)), 0))
    {
        if (earlier)
            SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), GetGlobalReal(VAR(TIMER_GAMEPLAY_NUM_COMBO)) - 1);
        else
            With(Object::obj_player, self, other, [&] {
                // At 60, a fall of 1 lasts 60 steps and a fall of 0.1 about 600. The subtraction
                // runs once per obj_player instance, so the timer stands still while there is
                // none.
                const double fall = GetGlobal(VAR(GAMEPLAY_FIRST_EAT)).Truth() ? 0.1 : 1;
                SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), GetGlobalReal(VAR(TIMER_GAMEPLAY_NUM_COMBO)) - fall);
            });
    }
    else
    {
        // Count and multiplier go back together, on each step that finds the timer at zero. The
        // count of 0 also keeps the block below from showing a number.
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 0);
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), 1);
    }
    trace.Line(4);
    const double count = GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO));
    // The comparison is with the count stored at the end of the previous run, so a mere timer
    // refill does not rebuild the number.
    if (Greater(count, 0) && !Equal(count, GetReal(self, VAR(last_gameplay_num_combo))))
    {
        // The previous number floats up and fades out, then goes.
        if (Call(BUILTIN(instance_exists), self, other, {Object::obj_gib_combo}).Truth())
            With(targetOf(Get(self, VAR(my_gib_combo))), self, other, [&] {
                const char* state = Get(self, VAR(fsm_state)).Text();
                // A number already in a DIE state is left alone, so its rise and fade are not
                // started a second time.
                if (!earlier && state != nullptr && std::strstr(state, "DIE") != nullptr) return;
                Set(self, VAR(my_blend_mode), 1);
                const Value id = Get(self, VAR(id));
                const double y = GetReal(self, VAR(y));
                const double alpha = GetReal(self, VAR(image_alpha));
                CallScript(Script::TweenFire, self, other,
                           {id, Script::y__, 0, Script::EaseInOutCirc, y,
                            y - GetGlobalReal(VAR(RULER_SMALL)) * 0.25, 20});
                // The fade starts at a quarter of the current alpha, so a solid number drops from
                // 1 to 0.25 at once and then eases to 0. The tween's handle is kept for the finish
                // callback below.
                Set(self, VAR(tween_alpha),
                    CallScript(Script::TweenFire, self, other,
                               {id, Script::image_alpha__, 0, Script::EaseInSine, alpha * 0.25, 0, 20}));
                // The instance is destroyed when the alpha tween finishes; without this an
                // invisible number would stay behind for every change of the count.
                CallScript(Script::TweenOnFinishAdd, self, other,
                           {Get(self, VAR(tween_alpha)), id, Script::scr_instance_destroy, id});
            });
        trace.Line(5);
        const double multiplier = GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO_MOD));
        // A count of 200 with a multiplier of 3 gives 600. These fields sit on the HUD first and
        // are copied to the new number once it exists.
        Set(self, VAR(my_gib_combo_value), count * multiplier);
        Set(self, VAR(my_gib_combo_mod_value), multiplier);
        Set(self, VAR(my_gib_combo_text_mod), "");
        trace.Line(6);
        Set(self, VAR(my_gib_combo_text), Call(BUILTIN(string), self, other, {count}));
        std::string label;
        if (Greater(multiplier, 1))
        {
            const Value m = Call(BUILTIN(string), self, other, {multiplier});
            std::string word;
            if (earlier)
                word = " BONUS";
            else
            {
                const Value text = LanguageText(TextId::combo_bonus);
                // A null text becomes an empty word, because building a std::string from a null
                // pointer is undefined.
                word = text.Text() != nullptr ? text.Text() : "";
            }
            label = "x" + std::string(m.Text() != nullptr ? m.Text() : "") + word;
            // The higher bound is tested first, since 10 also passes the test for 4: x5 gets one
            // mark, x10 gets two.
            if (Greater(multiplier, 9))
                label += "!!";
            else if (Greater(multiplier, 4))
                label += "!";
            Set(self, VAR(my_gib_combo_text_mod), label.c_str());
        }
        trace.Line(7);
        if (earlier || !endgame())
        {
            // The sideways scatter widens with the count: a RULER_TINY of 20 and a count of 30
            // give 6, so x lands within 6 of the centre.
            const double spread = std::trunc(GetGlobalReal(VAR(RULER_TINY)) * 0.01 * count);
            const double x = GetGlobalReal(VAR(GUI_CENTER_X)) +
                             Call(BUILTIN(irandom_range), self, other, {-spread, spread}).Real();
            const double y = GetGlobalReal(VAR(GUI_TOP)) + GetGlobalReal(VAR(GUI_HEIGHT)) * 0.25;
            const double tilt = earlier ? 90 : 40;
            // The count bounds the tilt until the cap takes over: 10 allows -10 to 10, while 60
            // allows -40 to 40, or -60 to 60 in the earlier form.
            const double angle =
                Call(BUILTIN(irandom_range), self, other, {std::max(-tilt, -count), std::min(tilt, count)}).Real();
            // This overwrites the only handle to the previous number, so its fade has to be
            // started before this point.
            Set(self, VAR(my_gib_combo),
                CallScript(Script::scr_create_gib_text, self, other,
                           {x, y, 5, 5, angle, Object::obj_gib_combo, 1, Get(self, VAR(my_gib_combo_text)),
                            "FONT_COMBO_HUGE", 1, 1, -1, -1, 65535, 0, 0}));
            // Read these before the With: inside it self is the new number, not the HUD.
            const Value mod = Get(self, VAR(my_gib_combo_text_mod));
            const Value value = Get(self, VAR(my_gib_combo_value));
            const Value modValue = Get(self, VAR(my_gib_combo_mod_value));
            With(targetOf(Get(self, VAR(my_gib_combo))), self, other, [&] {
                Set(self, VAR(my_gib_combo_text_mod), mod);
                Set(self, VAR(my_gib_combo_value), value);
                Set(self, VAR(my_gib_combo_mod_value), modValue);
            });
            if (!earlier && Greater(value.Real(), GetGlobalReal(VAR(GAMEPLAY_HIGHEST_COMBO))))
                SetGlobal(VAR(GAMEPLAY_HIGHEST_COMBO), value);
        }
    }
    trace.Line(8);
    // Stored on every step, not only on a change: the 0 of an ended combo is recorded too, so a
    // new combo that reaches the same count still shows.
    Set(self, VAR(last_gameplay_num_combo), GetGlobal(VAR(GAMEPLAY_NUM_COMBO)));
}
