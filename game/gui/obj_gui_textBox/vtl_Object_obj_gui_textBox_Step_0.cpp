// Pages through a text set in panels along the bottom of the GUI while it holds the controls: each page waits
// for action 1 or a click once its panel has slid in; markers in the set open a new panel, close the current
// one, or close it and end the text box. Nothing moves while the game is paused.
#include "game/Game.h"

using namespace Game;

static Value PageLabel(CInstance* panel, CInstance* other, double column)
{
    return CallScript(Script::scr_gui_create_label, panel, other,
                      {column, -2.34, GetOn(Get(panel, VAR(my_parent)), VAR(textBox_text_string)),
                       "FONT_DEFAULT_MEDIUM", GetReal(panel, VAR(my_width)) * 0.95, Get(panel, VAR(my_height)),
                       "DEFAULT", 0, 0, 0});
}

static void NextEntry(CInstance* self)
{
    Set(self, VAR(num_text), GetReal(self, VAR(num_text)) + 1);
    Set(self, VAR(textBox_text_string), GetAt(self, VAR(my_array), ToIndex(GetReal(self, VAR(num_text)))));
}

static void EntryPart(CInstance* self, CInstance* other)
{
    const Value state = Get(self, VAR(fsm_state));
    CInstance* s = self;
    CInstance* o = other;
    if (StateIs(state, "SPAWN [INI]"))
    {
        SetGlobal(VAR(PAUSE_CONTROLS), 1);
        Set(self, VAR(is_locked), 0);
        Set(self, VAR(textBox_text_string), CallScript(Script::scr_textBox_text_init, self, other, {"TEST", 0}));
        Set(self, VAR(fsm_state), "OPEN [INI]");
    }
    else if (StateIs(state, "OPEN [INI]"))
    {
        NextEntry(self);
        const double small = GetGlobalReal(VAR(GUI_RULER_SMALL)), medium = GetGlobalReal(VAR(GUI_RULER_MEDIUM));
        const double bottom = GetGlobalReal(VAR(GUI_BOTTOM)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
        const Value panel = CallScript(Script::scr_gui_create_window, self, other,
                                       {small, bottom - medium, GetGlobalReal(VAR(GUI_RIGHT)) - small,
                                        bottom - tiny * 0.1, "", "FONT_DEFAULT_LARGE", "DEFAULT"});
        Set(self, VAR(textBox), panel);
        With(ToIndex(panel.Real()), s, o, [&] { Set(s, VAR(textBox_text), PageLabel(s, o, -6.6)); });
        Set(self, VAR(tween_move_y),
            CallScript(Script::TweenFire, self, other,
                       {panel, Script::my_y__, 0, Script::EaseOutCirc, GetGlobal(VAR(STAGE_BOTTOM)), bottom - medium,
                        15}));
        Set(self, VAR(fsm_state), "WAIT [EXE]");
    }
    else if (StateIs(state, "NEXT [INI]"))
    {
        NextEntry(self);
        const Value entry = Get(self, VAR(textBox_text_string));
        if (StateIs(entry, "[OPEN TEXTBOX]"))
            Set(self, VAR(fsm_state), "OPEN [INI]");
        else if (StateIs(entry, "[CLOSE TEXTBOX]") || StateIs(entry, "[END TEXT]"))
            Set(self, VAR(fsm_state), "CLOSE [INI]");
        else
        {
            With(ToIndex(GetReal(self, VAR(textBox))), s, o,
                 [&]
                 {
                     CInstance* ls = s;
                     CInstance* lo = o;
                     With(ToIndex(GetReal(s, VAR(textBox_text))), ls, lo,
                          [&] { Call(BUILTIN(instance_destroy), ls, lo); });
                     Set(s, VAR(textBox_text), PageLabel(s, o, -6.65));
                 });
            Set(self, VAR(fsm_state), "WAIT [EXE]");
        }
    }
    else if (StateIs(state, "CLOSE [INI]"))
    {
        const Value panel = Get(self, VAR(textBox));
        CallScript(Script::scr_gui_lock_window, self, other, {panel});
        CallScript(Script::scr_gui_close_window, self, other, {panel});
        CallScript(Script::TweenOnFinishAdd, self, other,
                   {GetOn(panel, VAR(tween_move_y)), panel, Script::scr_instance_destroy, panel});
        Set(self, VAR(fsm_state), "CLOSE [EXE]");
    }
}

GAME_EVENT(vtl_Object_obj_gui_textBox_Step_0)
{
    trace.Line(1);
    Set(self, VAR(is_alive), 1);
    trace.Line(2);
    if (GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5) return;
    trace.Line(3);
    EntryPart(self, other);
    trace.Line(4);
    const Value state = Get(self, VAR(fsm_state));
    // The slide is asked about only in the two running states: the box has no slide before it first opens.
    auto slidingNow = [&] { return CallScript(Script::TweenExists, self, other, {Get(self, VAR(tween_move_y))}).Truth(); };
    if (StateIs(state, "WAIT [EXE]"))
    {
        const bool sliding = slidingNow();
        // The box holds the controls, and while they are held the action flags stand at what they were as it
        // opened (never pressed, or pressed in every Step): it reads action 1 from its key and pad button itself,
        // as the controls update does.
        const bool action =
            Call(BUILTIN(keyboard_check_pressed), self, other, {GetGlobal(VAR(INPUT_ACTION1_BIND))}).Truth() ||
            Call(BUILTIN(gamepad_button_check_pressed), self, other, {0, GetGlobal(VAR(INPUT_ACTION1_BIND_GP))})
                .Truth();
        const bool advance = action || Call(BUILTIN(mouse_check_button_pressed), self, other, {1}).Truth();
        if (!sliding && !(GetReal(self, VAR(is_locked)) > 0.5) && advance) Set(self, VAR(fsm_state), "NEXT [INI]");
    }
    else if (StateIs(state, "CLOSE [EXE]") && !slidingNow())
    {
        if (!StateIs(self, VAR(textBox_text_string), "[END TEXT]"))
            Set(self, VAR(fsm_state), "NEXT [INI]");
        else
        {
            const Value own = Get(self, VAR(id));
            CallScript(Script::TweenOnFinishAdd, self, other,
                       {GetOn(Get(self, VAR(textBox)), VAR(tween_move_y)), own, Script::scr_instance_destroy, own});
            SetGlobal(VAR(PAUSE_CONTROLS), 0);
            Set(self, VAR(fsm_state), "NONE");
        }
    }
}
