// The player's platform statistics, five rows of title, meter, numbers and scale (only with the platform
// client), and a back button.
#include "game/menus/MenuScreen.h"

#include <string>

using namespace Game;

// Prepares the screen object, creates the window and remembers it, then fills the window through
// With. When the platform client is active, each row of a table becomes a title, a meter, a line
// of numbers and the two ends of the scale; otherwise just the navigator and the back button are
// made. The row position lives in variables of the window and is moved on after each pass.
GAME_EVENT(vtl_Object_obj_gui_menu_stats_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    const double width = GetGlobalReal(VAR(GUI_WIDTH));
    trace.Line(1);
    Set(self, VAR(is_locked), 0);
    trace.Line(2);
    CallScript(Script::scr_achievements_init, self, other);
    trace.Line(3);
    const Value window = CallScript(
        Script::scr_gui_create_window, self, other,
        {-1, -1, large * 1.85, large * 1.25, LanguageText(TextId::statistics_title), "FONT_DEFAULT_LARGE", "DEFAULT"});
    // The menu controller finds the window to close through my_window of the screen, so it has to
    // be stored here.
    Set(self, VAR(my_window), window);
    trace.Line(4);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             // The statistics are read from the platform client, so the table and its readers stay
             // inside this test.
             if (CallScript(Script::scr_STEAM_ACTIVE, s, o).Truth())
             {
                 Set(s, VAR(stat_y), -4.1);
                 Set(s, VAR(stat_y_offset), 0.8);
                 Set(s, VAR(stat_height), 1.74);
                 const struct
                 {
                     int32_t title;
                     const char* first;
                     const char* second;
                     // The upper end of the meter; the same number is printed at the right of the
                     // scale.
                     double maximum;
                 } rows[] = {
                     {TextId::stats_total_destruction, "GLOBAL_STAT_DESTRUCTION", "STAT_DESTRUCTION", 2000000000},
                     {TextId::stats_games_played, "GLOBAL_STAT_GAMES_PLAYED", "STAT_GAMES_PLAYED", 2000000000},
                     {TextId::stats_buildings_destroyed, "GLOBAL_STAT_BUILDINGS_DESTROYED", "STAT_BUILDINGS_DESTROYED",
                      10000000},
                     {TextId::stats_eggs_hatched, "GLOBAL_STAT_BABIES_HATCHED", "STAT_BABIES_HATCHED", 1000000},
                     {TextId::stats_villages_destroyed, "GLOBAL_STAT_VILLAGES_DESTROYED", "STAT_VILLAGES_DESTROYED",
                      100000}};
                 auto stat = [&](const char* name) { return Call(BUILTIN(steam_get_stat_int), s, o, {name}); };
                 auto commas = [&](const Value& v)
                 {
                     const Value text = CallScript(Script::scr_num_add_commas, s, o, {v});
                     // Building a std::string from a null pointer is undefined, so a value without
                     // text becomes an empty string.
                     return std::string(text.Text() ? text.Text() : "");
                 };
                 auto text = [](const Value& v) { return std::string(v.Text() ? v.Text() : ""); };
                 auto label = [&](double column, double row, const Value& what, const char* font, const char* style,
                                  int32_t align)
                 {
                     CallScript(Script::scr_gui_create_label, s, o,
                                {column, row, what, font, width, -1, style, align, 1, 0});
                 };
                 for (int32_t i = 0; i < 5; ++i)
                 {
                     const auto& row = rows[i];
                     // Read again on each pass, since the end of the loop moves stat_y. The titles
                     // stand at -4.1, -2.36, -0.62, 1.12 and 2.86, each with its meter 0.8 below.
                     const double y = GetReal(s, VAR(stat_y)), offset = GetReal(s, VAR(stat_y_offset));
                     label(0, y, (text(LanguageText(row.title)) + ":").c_str(), "FONT_DEFAULT_MEDIUM",
                           "STAT METER LABEL", 1);
                     // The meter shows the first statistic of the pair, the total of all players;
                     // the player's own number appears only in the text.
                     CallScript(Script::scr_gui_create_stat_meter, s, o,
                                {0, y + offset, stat(row.first), row.maximum, large * 1.65, tiny * 0.42});
                     // Gives the first statistic followed by the second in brackets, in the form
                     // "all players: 5,000 (you: 20)", with the words taken from the current
                     // language.
                     const std::string value = text(LanguageText(TextId::stats_all_players)) + ": " +
                                               commas(stat(row.first)) + " (" + text(LanguageText(TextId::stats_you)) +
                                               ": " + commas(stat(row.second)) + ")";
                     label(0, y + offset, value.c_str(), "FONT_DEFAULT_MEDIUM", "STAT METER", 1);
                     // The ends of the scale sit at 0.35 of the offset, 0.28 below the title: zero
                     // at the left edge with align 0, the maximum at the right with align 2.
                     label(-8.44, y + offset * 0.35, 0, "FONT_DEFAULT_SMALL", "STAT METER LABEL", 0);
                     label(8.45, y + offset * 0.35, commas(row.maximum).c_str(), "FONT_DEFAULT_SMALL",
                           "STAT METER LABEL", 2);
                     // The last pass does not move on, so stat_y ends on the fifth title, 2.86,
                     // and not on a row that was never made.
                     if (i < 4) Set(s, VAR(stat_y), y + GetReal(s, VAR(stat_height)));
                 }
             }
             MenuAddNavigator(s, o);
             MenuAddButton(s, o,
                           {1, 0, 4.9, LanguageText(TextId::button_back), large * 1.75, tiny * 0.6, "button_back",
                            Script::scr_callback_menu_achievements});
             Set(s, VAR(active_button), 1);
         });
    trace.Line(5);
    MenuSlideIn(self, other);
}
