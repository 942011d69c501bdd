// The last screen as it was: one animated picture loaded from beside the game instead of the end slate.
#include "game/menus/MenuScreen.h"

using namespace Game;

// Builds the window in two nested scopes: the outer one runs as the window and adds the icon, the
// navigator and the quit button, the inner one runs as the icon and swaps its picture for a strip
// loaded at run time. Icon and button share one callback.
GAME_EVENT(vtl_Object_obj_gui_menu_ad_OLD_Create_0)
{
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    trace.Line(1);
    Set(self, VAR(is_alive), 1);
    const Value window = MenuCreateWindow(self, other, large * 1.9, large * 1.25, "CREDITS", "DEFAULT");
    trace.Line(2);
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(window.Real()), s, o,
         [&]
         {
             const Value icon = CallScript(Script::scr_gui_create_icon, s, o,
                                           {0, 0, 0, 0, 0, 0, 0, -1, -1, "spr_ad_qlm_orlav",
                                            Script::scr_callback_menu_ad, 1, 1, 1, 1});
             // Separate variables for the inner scope keep s and o on the window, which the
             // navigator and the button below still need.
             CInstance* is = s;
             CInstance* io = o;
             With(ToIndex(icon.Real()), is, io,
                  [&]
                  {
                      const Value strip = Call(BUILTIN(sprite_add), is, io, {"sprite134_strip142.png", 142, 0, 0, 0, 0});
                      Set(is, VAR(sprite_ad), strip);
                      // Half a frame's size, rounded down so that the origin is a whole pixel: a
                      // width of 301 gives 150.
                      auto half = [&](const BuiltinSlotRecord& size)
                      { return Call(BUILTIN(floor), is, io, {Call(size, is, io, {strip}).Real() / 2}); };
                      Call(BUILTIN(sprite_set_offset), is, io,
                           {strip, half(BUILTIN(sprite_get_width)), half(BUILTIN(sprite_get_height))});
                      // All four size slots get the same strip, so a choice among them does not
                      // change the picture.
                      Set(is, VAR(SPR_sprite_100), strip);
                      Set(is, VAR(SPR_sprite_50), strip);
                      Set(is, VAR(SPR_sprite_25), strip);
                      Set(is, VAR(SPR_sprite_15), strip);
                      Set(is, VAR(image_speed), 0.4);
                      Set(is, VAR(visible), 1);
                      Set(is, VAR(is_locked), 1);
                      Set(is, VAR(is_locked_last), 1);
                      // A lower depth is drawn later, so the icon comes in front of whatever
                      // shares its former depth.
                      Set(is, VAR(depth), GetReal(is, VAR(depth)) - 1);
                  });
             MenuAddNavigator(s, o);
             MenuAddButton(s, o,
                           {1, 0, 5.1, LanguageText(TextId::quit_answer), large * 1.36, tiny * 0.6, "button_quit_game",
                            Script::scr_callback_menu_ad});
             Set(s, VAR(active_button), 1);
         });
    trace.Line(3);
    MenuSlideIn(self, other);
}
