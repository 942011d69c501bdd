// After the opening pause and once the end-of-stage count has caught up, the score goes into the local
// table and the table is shown. A score that made the table asks for a name (a blinking placeholder until
// something is typed); confirming it rewrites the table, uploads and counts the score, clears the stage's
// counters and saves. Retry and Back appear when no name is pending.
#include "game/menus/MenuScreen.h"

#include <string>

using namespace Game;

static std::string TextOf(const Value& v)
{
    return v.Text() ? v.Text() : "";
}

static bool Logged(CInstance* self, CInstance* other)
{
    return CallScript(Script::scr_STEAM_ACTIVE, self, other).Truth();
}

// What the name column can hold: text that fits 0.67 of the large ruler as the row draws it, in the medium
// font scaled for the asset class, whichever font the last drawing left current.
static double NameRoom()
{
    return GetGlobalReal(VAR(GUI_RULER_LARGE)) * 0.67 / GetGlobalReal(VAR(GUI_SCALE));
}

static double NameWidth(CInstance* self, CInstance* other, const Value& text)
{
    Call(BUILTIN(draw_set_font), self, other,
         {CallScript(Script::scr_font_scale, self, other, {"FONT_DEFAULT_MEDIUM"})});
    return Call(BUILTIN(string_width), self, other, {text}).Real();
}

static Value CutToRoom(CInstance* self, CInstance* other, Value text)
{
    while (NameWidth(self, other, text) > NameRoom())
    {
        const double length = Call(BUILTIN(string_length), self, other, {text}).Real();
        if (!(length > 0)) break;
        text = Call(BUILTIN(string_copy), self, other, {text, 1, length - 1});
    }
    return text;
}

// The platform user's display name as the table takes it: like a typed name it holds no "#" (which would
// start a new line over the rows below) and is cut to the column.
static Value Persona(CInstance* self, CInstance* other)
{
    const Value name = Call(BUILTIN(steam_get_persona_name), self, other);
    if (name.Text() == nullptr) return name;
    return CutToRoom(self, other, Call(BUILTIN(string_replace_all), self, other, {name, "#", ""}));
}

// Retry and Back, with the window as self.
static void BuildButtons(CInstance* window, CInstance* other)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    MenuAddNavigator(window, other);
    MenuAddButton(window, other,
                  {1, 0, 4.1, LanguageText(TextId::game_over_retry), large * 1.36, tiny * 0.6, "button_retry",
                   Script::scr_callback_menu_game_over, "RETRY"});
    MenuAddButton(window, other,
                  {2, 0, 5.3, LanguageText(TextId::game_over_back_to_title), large * 1.35, tiny * 0.6, "button_back",
                   Script::scr_callback_menu_game_over});
    Set(window, VAR(active_button), 1);
}

static void CopyTable(CInstance* self, CInstance* other)
{
    for (int32_t row = 1; row <= 10; ++row)
    {
        SetAt(self, VAR(array_highscore_name), row, Call(BUILTIN(highscore_name), self, other, {row}));
        SetAt(self, VAR(array_highscore_value), row, Call(BUILTIN(highscore_value), self, other, {row}));
    }
}

static void BuildTable(CInstance* self, CInstance* other)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    Set(self, VAR(timer_gameOver), -1);
    Set(self, VAR(is_locked), 0);
    Set(self, VAR(highscore_current_has_updated), 0);
    Set(self, VAR(highscore_current_slot), 11);
    Set(self, VAR(highscore_current_name),
        Logged(self, other) ? Persona(self, other) : LanguageText(TextId::high_score_name_placeholder));
    Set(self, VAR(highscore_current_value), GetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)));
    const Value name = Get(self, VAR(highscore_current_name)), value = Get(self, VAR(highscore_current_value));
    Call(BUILTIN(highscore_add), self, other, {name, value});
    for (Set(self, VAR(which_highscore), 10); GetReal(self, VAR(which_highscore)) >= 1;
         Set(self, VAR(which_highscore), GetReal(self, VAR(which_highscore)) - 1))
    {
        const Value row = Get(self, VAR(which_highscore));
        if (TextOf(Call(BUILTIN(highscore_name), self, other, {row})) == TextOf(name) &&
            Equal(Call(BUILTIN(highscore_value), self, other, {row}).Real(), value.Real()))
            Set(self, VAR(highscore_current_slot), row);
    }
    const double slot = GetReal(self, VAR(highscore_current_slot));
    if (Equal(slot, 11)) Set(self, VAR(highscore_current_has_updated), 1);
    CopyTable(self, other);
    const Value window = CallScript(Script::scr_gui_create_window, self, other,
                                    {-1, -1, large * 1.5, GetGlobalReal(VAR(GUI_HEIGHT)) * 1.05, "GAME OVER",
                                     "FONT_DEFAULT_LARGE", "DEFAULT"});
    Set(self, VAR(my_window), window);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             auto label = [&](double column, double y, const Value& text, double width, const char* style,
                              int32_t align)
             {
                 return CallScript(Script::scr_gui_create_label, s, o,
                                   {column, y, text, "FONT_DEFAULT_MEDIUM", width, tiny * 0.5, style, align, 0, 0});
             };
             for (Set(s, VAR(which_highscore), 1); GetReal(s, VAR(which_highscore)) <= 10;
                  Set(s, VAR(which_highscore), GetReal(s, VAR(which_highscore)) + 1))
             {
                 const int32_t row = ToIndex(GetReal(s, VAR(which_highscore)));
                 const double y = 0.7 * row - 5.4;
                 label(-5.7, y, (std::to_string(row) + ") ").c_str(), large * 0.95, "DEFAULT", 2);
                 // A stored name is shown on one line of its row; the new row shows what the name entry
                 // below gives it.
                 const Value stored = Call(BUILTIN(highscore_name), s, o, {row});
                 SetAt(s, VAR(array_highscore), row,
                       label(-5.1, y, Equal(row, slot) ? stored : MenuTableName(s, o, stored, large * 0.68),
                             large * 0.68, Equal(row, slot) ? "SELECTED" : "DEFAULT", 0));
                 label(6.75, y,
                       CallScript(Script::scr_num_add_commas, s, o, {Call(BUILTIN(highscore_value), s, o, {row})}),
                       large * 0.95, "DEFAULT", 2);
             }
             if (slot > 10) BuildButtons(s, o);
         });
    MenuSlideIn(self, other);
    Call(BUILTIN(io_clear), self, other);
}

static void Confirm(CInstance* self, CInstance* other)
{
    Set(self, VAR(highscore_current_has_updated), 1);
    CopyTable(self, other);
    const int32_t slot = ToIndex(GetReal(self, VAR(highscore_current_slot)));
    SetAt(self, VAR(array_highscore_name), slot, Get(self, VAR(highscore_current_name)));
    SetAt(self, VAR(array_highscore_value), slot, Get(self, VAR(highscore_current_value)));
    Call(BUILTIN(highscore_clear), self, other);
    for (int32_t row = 1; row <= 10; ++row)
        Call(BUILTIN(highscore_add), self, other,
             {GetAt(self, VAR(array_highscore_name), row), GetAt(self, VAR(array_highscore_value), row)});
    Set(self, VAR(steam_score_to_send), GetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)));
    if (Logged(self, other))
    {
        const double score = GetReal(self, VAR(steam_score_to_send));
        Set(self, VAR(upload_ID), Call(BUILTIN(steam_upload_score), self, other, {"Skarnhold Leaderboard", score}));
        if (!(GetReal(self, VAR(upload_ID)) > 0.5)) SetAt(self, VAR(alarm), 0, Get(self, VAR(room_speed)));
        Set(self, VAR(upload_ID),
            Call(BUILTIN(steam_upload_score), self, other,
                 {"Skarnhold Leaderboard", Call(BUILTIN(highscore_value), self, other, {1})}));
        if (!(GetReal(self, VAR(upload_ID)) > 0.5)) SetAt(self, VAR(alarm), 2, Get(self, VAR(room_speed)));
        for (const char* stat : {"STAT_DESTRUCTION", "GLOBAL_STAT_DESTRUCTION"})
            Call(BUILTIN(steam_set_stat_int), self, other,
                 {stat, Call(BUILTIN(steam_get_stat_int), self, other, {stat}).Real() + score});
        if (Call(BUILTIN(steam_get_achievement), self, other, {"ACHIEVEMENT_GLOBAL_DESTRUCTION"}).Truth())
            CallScript(Script::scr_achievement_set, self, other, {11});
    }
    for (const VariableSlotRecord* counter : {&VAR(GAMEPLAY_SCORE), &VAR(GAMEPLAY_HIGHSCORE_TO_SAVE),
                                              &VAR(GAMEPLAY_HIGHSCORE_NEW), &VAR(GAMEPLAY_HIGHEST_COMBO),
                                              &VAR(GAMEPLAY_NUM_EGGS)})
        SetGlobal(*counter, 0);
    CallScript(Script::scr_config_save, self, other);
    CallScript(Script::scr_data_save, self, other);
}

static void NameEntry(CInstance* self, CInstance* other)
{
    const Value window = Get(self, VAR(my_window));
    Value label;
    {
        const int32_t slot = ToIndex(GetReal(self, VAR(highscore_current_slot)));
        CInstance* s = self;
        CInstance* o = other;
        With(ToIndex(window.Real()), s, o, [&] { label = GetAt(s, VAR(array_highscore), slot); });
    }
    const std::string placeholder = TextOf(LanguageText(TextId::high_score_name_placeholder));
    auto labelText = [&] { return TextOf(GetOn(label, VAR(my_text))); };
    auto steady = [&] { return Logged(self, other) && labelText() == TextOf(Persona(self, other)); };
    // The placeholder blinks; a persona name or a typed name stays.
    if (GetReal(self, VAR(timer_flash)) > 0.5)
    {
        if (labelText() == placeholder || steady()) Set(self, VAR(timer_flash), GetReal(self, VAR(timer_flash)) - 1);
    }
    else
    {
        Set(self, VAR(timer_flash), Get(self, VAR(timer_flash_init)));
        Set(self, VAR(show_enter_name), GetReal(self, VAR(show_enter_name)) > 0.5 ? 0 : 1);
        if (labelText() == placeholder)
            SetOn(label, VAR(show_text), Get(self, VAR(show_enter_name)));
        else if (steady())
            Set(self, VAR(timer_flash), GetReal(self, VAR(timer_flash)) - 1);
    }
    const bool pending = !(GetReal(self, VAR(highscore_current_has_updated)) > 0.5);
    if (pending)
    {
        if (Call(BUILTIN(keyboard_check_pressed), self, other, {1}).Truth())
        {
            Set(self, VAR(timer_flash), Get(self, VAR(timer_flash_init)));
            SetOn(label, VAR(show_text), 1);
        }
        // "#" would start a new line: it is dropped however it came, also as the repeat of a held key, which
        // types without a new press.
        if (TextOf(Get(self, VAR(keyboard_string))).find('#') != std::string::npos)
            Set(self, VAR(keyboard_string),
                Call(BUILTIN(string_replace_all), self, other, {Get(self, VAR(keyboard_string)), "#", ""}));
        // Text that arrives several characters in one Step (an input method, a paste) is cut to the column
        // at once, so that a name confirmed in the same Step never spills over the rows below.
        const Value typed = Get(self, VAR(keyboard_string));
        if (NameWidth(self, other, typed) > NameRoom()) Set(self, VAR(keyboard_string), CutToRoom(self, other, typed));
        Value name = Get(self, VAR(keyboard_string));
        if (TextOf(name).empty())
            name = Logged(self, other) ? Persona(self, other) : LanguageText(TextId::high_score_name_placeholder);
        Set(self, VAR(highscore_current_name), name);
        SetOn(label, VAR(my_text), name);
        // Only the placeholder blinks: a name that came with no key press of its own (an input method's word,
        // a held key's repeats) while the placeholder was hidden shows as well.
        if (TextOf(name) != placeholder) SetOn(label, VAR(show_text), 1);
    }
    // The name is committed once: later presses of the same keys (which also work the buttons) change nothing.
    auto pressed = [&](int32_t button) { return Call(BUILTIN(gamepad_button_check_pressed), self, other, {0, button}).Truth(); };
    const bool confirm = Call(BUILTIN(keyboard_check_pressed), self, other, {13}).Truth() || pressed(32769) ||
                         pressed(32770) || pressed(32771) || pressed(32772) || pressed(32778);
    if (pending && confirm && TextOf(Get(self, VAR(highscore_current_name))) != placeholder) Confirm(self, other);
    if (GetReal(self, VAR(highscore_current_has_updated)) > 0.5 &&
        !Call(BUILTIN(keyboard_check), self, other, {13}).Truth() && !(GetReal(self, VAR(now_showing_buttons)) > 0.5))
    {
        Set(self, VAR(now_showing_buttons), 1);
        CInstance* s = self;
        CInstance* o = other;
        With(ToIndex(window.Real()), s, o, [&] { BuildButtons(s, o); });
    }
}

GAME_EVENT(vtl_Object_obj_gui_menu_game_over_Step_0)
{
    trace.Line(1);
    const double timer = GetReal(self, VAR(timer_gameOver));
    if (timer > 0)
    {
        Set(self, VAR(timer_gameOver), timer - 1);
        Call(BUILTIN(io_clear), self, other);
        return;
    }
    trace.Line(2);
    SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE),
              Call(BUILTIN(max), self, other,
                   {GetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE)), GetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT))}));
    if (Equal(GetReal(self, VAR(timer_gameOver)), 0) &&
        Equal(GetGlobalReal(VAR(GAMEPLAY_SCORE)), GetGlobalReal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE))))
        BuildTable(self, other);
    trace.Line(3);
    if (Equal(GetReal(self, VAR(timer_gameOver)), -1) && GetReal(self, VAR(highscore_current_slot)) <= 10)
        NameEntry(self, other);
}
