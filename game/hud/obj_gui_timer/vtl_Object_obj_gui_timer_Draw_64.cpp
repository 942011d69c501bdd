// The clock in the bottom-left corner: yellow above 10, red and shaking from 10 down (hardest at 1).
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_timer_Draw_64)
{
    CInstance* s = self;
    CInstance* o = other;
    // Once for each master controller, with the clock itself drawing.
    With(Object::obj_main_engine, s, o,
         [&]
         {
             CInstance* ts = s;
             CInstance* to = o;
             With(Instance_GetID(to), ts, to,
                  [&]
                  {
                      const double current = GetReal(ts, VAR(timer_current));
                      const double tiny = GetGlobalReal(VAR(RULER_TINY));
                      const double x = GetGlobalReal(VAR(GUI_LEFT)) + tiny * 1.3;
                      const double y = GetGlobalReal(VAR(GUI_BOTTOM)) - tiny * 0.7;
                      auto round = [&](double v) { return Call(BUILTIN(round), ts, to, {v}); };
                      const Value text = Get(ts, VAR(timer_current));
                      if (Greater(current, 10))
                      {
                          trace.Line(1);
                          CallScript(Script::scr_draw_text_exe, ts, to,
                                     {round(x), round(y), 1, 1, text, 65535, Get(ts, VAR(image_alpha)), 1, 0,
                                      "FONT_COMBO_HUGE", 0.5, 0.5, 0, -1});
                          return;
                      }
                      trace.Line(2);
                      Set(ts, VAR(timer_current_reverse), current * 0.1 * (10 - current) * 2);
                      if (Equal(current, 1)) Set(ts, VAR(timer_current_reverse), 12);
                      const double a = GetReal(ts, VAR(timer_current_reverse));
                      auto shake = [&]
                      {
                          return Call(BUILTIN(irandom_range), ts, to, {double(ToIndex(-a)), double(ToIndex(a))}).Real();
                      };
                      const Value dx = round(x + shake());
                      const Value dy = round(y + shake());
                      CallScript(Script::scr_draw_text_exe, ts, to,
                                 {dx, dy, 1, 1, text, 255, Get(ts, VAR(image_alpha)), 1, 0, "FONT_COMBO_HUGE", 0.5, 0.5,
                                  shake(), -1});
                  });
         });
}
