// The developer overlay over the finished frame, in GUI coordinates: border and corner labels, the held
// flags, the spawn table and the player's costs in debug mode, and the frame-rate read-out on its own switch.
#include "game/Game.h"

#include <string>

using namespace Game;

namespace
{
// Both colours use only the middle byte: 65280 is 255 * 256 and 32768 is 128 * 256.
constexpr double kLime = 65280, kGreen = 32768, kBlack = 0;
constexpr int32_t kBlendNormal = 0, kBlendAdd = 1;
} // namespace

// Two switches work independently: DEBUG_MODE opens the panels, each with its own condition, and
// DEBUG_SHOW_FPS opens the read-out. Text rows are spaced in multiples of RULER_TINY. Additive
// blending is set per section, and each path that changes the blend mode ends by setting it back
// to normal.
GAME_SCRIPT(scr_debug_draw)
{
    const auto text = [&](const Value& value) {
        // Text passes through unchanged and other values go through the string builtin; a null
        // result becomes empty text, since std::string must not be built from a null pointer.
        const Value t = value.Text() != nullptr ? value : Call(BUILTIN(string), self, other, {value});
        return std::string(t.Text() != nullptr ? t.Text() : "");
    };
    // Position, alignments, text, colour, alpha, outline width and colour, font kind, scales, angle, no wrap.
    const auto draw = [&](double x, double y, int32_t halign, int32_t valign, const std::string& line, double colour,
                          double outline, const char* font) {
        // Alignment 0 anchors the text at its left or top edge and 2 at its right or bottom edge,
        // so labels at the right and bottom borders stay inside the frame.
        CallScript(Script::scr_draw_text_exe, self, other,
                   {x, y, halign, valign, line.c_str(), colour, 1, outline, kBlack, font, 1, 1, 0, -1});
    };
    const auto blend = [&](int32_t mode) { Call(BUILTIN(draw_set_blend_mode), self, other, {mode}); };
    const double left = GetGlobalReal(VAR(GUI_LEFT)), top = GetGlobalReal(VAR(GUI_TOP));
    const double right = GetGlobalReal(VAR(GUI_RIGHT)), bottom = GetGlobalReal(VAR(GUI_BOTTOM));
    const double tiny = GetGlobalReal(VAR(RULER_TINY));

    trace.Line(1);
    if (GetGlobal(VAR(DEBUG_MODE)).Truth())
    {
        if (GetGlobal(VAR(DEBUG_SHOW_BORDERS)).Truth())
        {
            trace.Line(2);
            blend(kBlendAdd);
            // One colour per corner, all equal for a flat line; the final 1 draws the outline
            // only.
            Call(BUILTIN(draw_rectangle_colour), self, other,
                 {left, top, right, bottom, kLime, kLime, kLime, kLime, 1});
            draw(left, bottom, 0, 2, "BOTTOM LEFT", kGreen, 0, "FONT_DEFAULT_MEDIUM");
            draw(right, bottom, 2, 2, "BOTTOM RIGHT", kGreen, 0, "FONT_DEFAULT_MEDIUM");
            draw(right - tiny * 0.25, top + tiny * 0.5, 2, 0,
                 "Tweens: " + text(CallScript(Script::TweenSystemCount, self, other)), kGreen, 4,
                 "FONT_DEFAULT_SMALL");
        }
        if (GetGlobal(VAR(DEBUG_SHOW_CONTROLS)).Truth())
        {
            trace.Line(3);
            blend(kBlendAdd);
            const struct
            {
                const char* label;
                // Holds the global's address, so the value is read when the row is drawn.
                const VariableSlotRecord* flag;
            } rows[] = {{"INPUT_UP_HELD      : ", &VAR(INPUT_UP_HELD)},
                        {"INPUT_DOWN_HELD    : ", &VAR(INPUT_DOWN_HELD)},
                        {"INPUT_LEFT_HELD    : ", &VAR(INPUT_LEFT_HELD)},
                        {"INPUT_RIGHT_HELD   : ", &VAR(INPUT_RIGHT_HELD)},
                        {"INPUT_PAUSE_HELD   : ", &VAR(INPUT_PAUSE_HELD)},
                        {"INPUT_ACTION1_HELD : ", &VAR(INPUT_ACTION1_HELD)},
                        {"INPUT_ACTION2_HELD : ", &VAR(INPUT_ACTION2_HELD)}};
            // The 7 must match the number of rows above: a row added without raising it is not
            // drawn.
            for (int32_t k = 0; k < 7; ++k)
                draw(left, top + k * tiny, 0, 0, rows[k].label + text(GetGlobal(*rows[k].flag)), kGreen, 0,
                     "FONT_DEFAULT_SMALL");
        }
        trace.Line(4);
        // Ends the additive blending of the panels above, also when there is no player and the
        // next block is skipped.
        blend(kBlendNormal);
        const Value player = GetGlobal(VAR(ID_PLAYER));
        if (Call(BUILTIN(instance_exists), self, other, {player}).Truth())
        {
            trace.Line(5);
            blend(kBlendAdd);
            // NUM_ENTITIES is used as the last row index, not as a count: a value of 5 draws six
            // rows, 0 to 5.
            const int32_t last = ToIndex(GetGlobalReal(VAR(NUM_ENTITIES)));
            // Rows sit a quarter of a ruler unit apart, so row 4 is one unit below the top. Each
            // shows column 1, then columns 3 and 4 as a pair.
            for (int32_t i = 0; i <= last; ++i)
                draw(left, top + i * tiny * 0.25, 0, 0,
                     text(GetGlobalAt(VAR(ENTITIES_ARRAY), At(i, 1))) + ": " +
                         text(GetGlobalAt(VAR(ENTITIES_ARRAY), At(i, 3))) + " / " +
                         text(GetGlobalAt(VAR(ENTITIES_ARRAY), At(i, 4))),
                     kGreen, 0, "FONT_DEFAULT_SMALL");
            blend(kBlendNormal);
            trace.Line(6);
            // Inside the block self stands for the player, so the cost values are read from the
            // player and not from the caller.
            With(ToIndex(player.Real()), self, other, [&] {
                // Leaves only this block; the frame-rate read-out below still runs.
                if (!Get(self, VAR(has_spawned)).Truth()) return;
                Value timer;
                // The timer is a variable of obj_main_engine, so it is fetched by object instead
                // of through self.
                Variable_GetValueOnTarget(Object::obj_main_engine, VAR(timer_gameplay).id, ARRAY_INDEX_NONE,
                                          timer.Raw());
                draw(right, top + tiny, 2, 0, "timer_gameplay: " + text(timer), kLime, 0, "FONT_DEFAULT_SMALL");
                // The three costs follow at half-unit steps, 2.5, 3 and 3.5 units down, clear of
                // the timer at 1.
                draw(right, top + tiny * 2.5, 2, 0, "FIRE: " + text(Get(self, VAR(num_health_cost_attack_fire))),
                     kGreen, 0, "FONT_DEFAULT_SMALL");
                draw(right, top + tiny * 3, 2, 0, "JUMP: " + text(Get(self, VAR(num_health_cost_jump))), kGreen, 0,
                     "FONT_DEFAULT_SMALL");
                draw(right, top + tiny * 3.5, 2, 0, "DASH: " + text(Get(self, VAR(num_health_cost_dash))), kGreen, 0,
                     "FONT_DEFAULT_SMALL");
            });
        }
    }
    trace.Line(7);
    if (GetGlobal(VAR(DEBUG_SHOW_FPS)).Truth())
    {
        blend(kBlendAdd);
        // Must run before the text is built, so that what it updates shows in this frame.
        CallScript(Script::scr_fps_update, self, other);
        // With realFPS 240, roomSpeed 30 and fps 30 the text reads "240/30(30)".
        Set(self, VAR(infoFPS),
            (text(Get(self, VAR(realFPS))) + "/" + text(Get(self, VAR(roomSpeed))) + "(" + text(Get(self, VAR(fps))) +
             ")")
                .c_str());
        draw(left, bottom, 0, 2, text(Get(self, VAR(infoFPS))), GetReal(self, VAR(infoFPS_color)), 4,
             "FONT_DEFAULT_MEDIUM");
        // Later drawing would otherwise inherit the additive mode.
        blend(kBlendNormal);
    }
    return result;
}
