// The three achievement pages are one build with different rows, heights, titles and page buttons.
#pragma once

#include "game/menus/MenuScreen.h"

#include <string>

struct AchievementPage
{
    int32_t first, last;
    double heightFactor; // of GUI_HEIGHT
    const char* titleSuffix; // after language text 63; nullptr: the community title
    double rowOrigin, buttonRow;
    const char* previous;
    const char* next;
    bool hideUnachieved; // the community page shows "???" for what the player lacks
};

inline void AchievementPageBuild(CInstance* self, CInstance* other, const AchievementPage& page)
{
    using namespace Game;
    static const int32_t kIcons[17] = {
        Sprite::spr_ach_destruction,         Sprite::spr_ach_obliteration,
        Sprite::spr_ach_chain_combo,         Sprite::spr_ach_rampaging,
        Sprite::spr_ach_unstoppable,         Sprite::spr_ach_new_parent,
        Sprite::spr_ach_family_matters,      Sprite::spr_ach_massive_impact,
        Sprite::spr_ach_rain_of_fire,        Sprite::spr_ach_kingdom_destroyed,
        Sprite::spr_ach_impossible,          Sprite::spr_ach_global_totalDestruction,
        Sprite::spr_ach_global_gamesPlayed,  Sprite::spr_ach_global_buildingsDestroyed,
        Sprite::spr_ach_global_babiesHatched, Sprite::spr_ach_global_villagesDestroyed,
        Sprite::spr_ach_global_completion};
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    Set(self, VAR(is_locked), 0);
    CallScript(Script::scr_achievements_init, self, other);
    std::string title = "STEAM COMMUNITY";
    if (page.titleSuffix != nullptr)
    {
        const Value text = LanguageText(TextId::achievements_title);
        title = std::string(text.Text() ? text.Text() : "") + page.titleSuffix;
    }
    const Value window = CallScript(Script::scr_gui_create_window, self, other,
                                    {-1, -1, GetGlobalReal(VAR(GUI_WIDTH)) * 1.05,
                                     GetGlobalReal(VAR(GUI_HEIGHT)) * page.heightFactor, title.c_str(),
                                     "FONT_DEFAULT_LARGE", "DEFAULT"});
    Set(self, VAR(my_window), window);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             const int32_t icons = page.last <= 10 ? 11 : 17;
             for (int32_t i = 0; i < icons; ++i) SetAt(s, VAR(array_icons), i, kIcons[i]);
             for (Set(s, VAR(which_achievement), page.first); GetReal(s, VAR(which_achievement)) <= page.last;
                  Set(s, VAR(which_achievement), GetReal(s, VAR(which_achievement)) + 1))
             {
                 const int32_t row = ToIndex(GetReal(s, VAR(which_achievement)));
                 const double y = (row - page.first) * 1.5 + page.rowOrigin;
                 // A text in the flag's place is no achievement, whatever number it spells.
                 const Value flag = GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 1);
                 const bool achieved = flag.IsNumber() && flag.Real() > 0.5;
                 const char* style = achieved ? "ACHIEVED" : "UNACHIEVED";
                 const bool hidden = page.hideUnachieved && !achieved;
                 const Value name = hidden ? Value("???") : GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 2);
                 const Value description = hidden ? Value("???") : GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 3);
                 const Value nameLabel = CallScript(Script::scr_gui_create_label, s, o,
                                                    {-7.6, y, name, "FONT_DEFAULT_MEDIUM", large * 0.6, tiny * 0.82,
                                                     style, 0, 0, 1});
                 CInstance* ls = s;
                 CInstance* lo = o;
                 With(ToIndex(nameLabel.Real()), ls, lo,
                      [&]
                      {
                          const Value font = Call(BUILTIN(string), ls, lo, {Get(ls, VAR(my_font))});
                          Call(BUILTIN(draw_set_font), ls, lo, {CallScript(Script::scr_font_scale, ls, lo, {font})});
                          const double wide = Call(BUILTIN(string_width), ls, lo, {Get(ls, VAR(my_text))}).Real();
                          const double width = GetReal(ls, VAR(my_width));
                          Set(ls, VAR(text_y_offset), wide > large * 0.6 ? -0.02 * width : 0.02 * width);
                      });
                 CallScript(Script::scr_gui_create_label, s, o,
                            {-1.1, y, description, "FONT_DEFAULT_SMALL", large * 0.985, tiny * 0.82, style, 0, 0, 1});
                 const Value sprite = GetAt(s, VAR(array_icons), row);
                 const Value icon = CallScript(Script::scr_gui_create_icon, s, o,
                                               {-9.1, y + 0.01, 0, 0, 0, 0, 0, -1, -1, "NONE",
                                                Script::scr_callback_menu_achievements, sprite, sprite, sprite, sprite});
                 SetOn(icon, VAR(visible), 1);
                 SetOn(icon, VAR(is_locked), 1);
                 SetOn(icon, VAR(is_locked_last), 1);
                 SetOn(icon, VAR(depth), GetOn(icon, VAR(depth)).Real() - 1);
                 SetOn(icon, VAR(image_speed), 0);
                 SetOn(icon, VAR(image_index), achieved ? 0 : 1);
             }
             MenuAddNavigator(s, o);
             const int32_t callback = Script::scr_callback_menu_achievements;
             MenuAddButton(s, o, {1, -4, page.buttonRow, "<", tiny, tiny * 0.6, page.previous, callback});
             MenuAddButton(s, o,
                           {2, 0, page.buttonRow, LanguageText(TextId::button_back),
                            GetGlobalReal(VAR(GUI_RULER_MEDIUM)), tiny * 0.6, "button_back", callback});
             MenuAddButton(s, o, {3, 4, page.buttonRow, ">", tiny, tiny * 0.6, page.next, callback});
             Set(s, VAR(active_button), 2);
         });
    MenuSlideIn(self, other);
}
