// The two earlier forms of the main menu: a narrower window, no statistics, and for the play-testers' form a
// feedback button far above the others.
#pragma once

#include "game/menus/MenuScreen.h"

inline void EarlierMainMenuBuild(CInstance* self, CInstance* other, bool playTest)
{
    using namespace Game;
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    const Value window = MenuCreateWindow(self, other, large, large * (playTest ? 1.1 : 1.15),
                                          LanguageText(TextId::main_menu_title), "DEFAULT");
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             MenuAddNavigator(s, o);
             const int32_t callback = Script::scr_callback_menu_main;
             double k = 1;
             if (playTest)
                 MenuAddButton(s, o,
                               {k++, 0, -6.4, "PLAY-TESTER FEEDBACK FORM", large * 1.15, tiny * 0.6,
                                "button_feedback_form", callback, "RETRY"});
             const struct
             {
                 double row;
                 int32_t text; // -1: the developer's handle
                 const char* id;
             } buttons[] = {{-2.8, TextId::menu_play, "button_start_game"},
                            {-1.6, TextId::menu_high_scores, "button_high_scores"},
                            {-0.4, TextId::menu_achievements, "button_achievements"},
                            {0.8, TextId::menu_options, "button_options"},
                            {2, TextId::menu_development_blog, "button_development_blog"},
                            {3.2, -1, "button_pellory"},
                            {4.4, TextId::menu_quit, "button_quit_game"}};
             for (const auto& b : buttons)
                 MenuAddButton(s, o,
                               {k++, 0, b.row, b.text >= 0 ? LanguageText(b.text) : Value(kSocialHandle), large * 0.88,
                                tiny * 0.6, b.id, callback});
             Set(s, VAR(active_button), playTest ? 2 : 1);
         });
    const double rest = GetOn(window, VAR(my_y)).Real() + (playTest ? GetGlobalReal(VAR(RULER_TINY)) * 0.5 : 0);
    Set(self, VAR(tween_move_y),
        CallScript(Script::TweenFire, self, other,
                   {window, Script::my_y__, 0, Script::EaseOutCirc, GetGlobal(VAR(GUI_BOTTOM)), rest, 15}));
}
