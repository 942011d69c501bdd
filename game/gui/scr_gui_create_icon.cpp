// Builds a clickable picture inside the caller (normally a window): grid column and row, focus number and its
// four neighbours, width and height (-1 takes the sprite's), id string, callback and the sprite of each asset
// size, of which the icon shows the one that matches the current graphics scale.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_SCRIPT(scr_gui_create_icon)
{
    trace.Line(1);
    const Value child = GuiCreateChild(self, other, Object::obj_gui_icon);
    // These values are taken while the caller is still the subject; inside With, s is the new icon
    // and its own size and depth would be read instead.
    const GuiCaller caller = GuiCallerOf(self);
    const double ruler = GetGlobalReal(VAR(GUI_RULER_TINY));
    Value debugTarget;
    CInstance* s = self;
    CInstance* o = other;
    With(ToIndex(child.Real()), s, o,
         [&]
         {
             trace.Line(2);
             Set(s, VAR(my_parent), caller.id);
             Set(s, VAR(depth), caller.depth - 1);
             trace.Line(3);
             Set(s, VAR(my_width), arg(7));
             Set(s, VAR(my_height), arg(8));
             trace.Line(4);
             Set(s, VAR(my_x), GuiGridOffset(arg(0).Real(), caller.width));
             Set(s, VAR(my_y), GuiGridOffset(arg(1).Real(), caller.height));
             trace.Line(5);
             // The four sprites must be stored before GuiIconPickSprite runs, since it is handed
             // just the instance and has to find them there.
             Set(s, VAR(SPR_sprite_100), arg(11));
             Set(s, VAR(SPR_sprite_50), arg(12));
             Set(s, VAR(SPR_sprite_25), arg(13));
             Set(s, VAR(SPR_sprite_15), arg(14));
             GuiIconPickSprite(s, o);
             Set(s, VAR(change_graphics_scale), 1);
             trace.Line(6);
             // SPR_sprite is read after the pick because the fitted size below depends on which
             // asset size was chosen.
             const Value sprite = Get(s, VAR(SPR_sprite));
             // A -1 takes the sprite's pixel width as it is, without the GUI_SCALE factor that
             // fitted captions get. Width and height are tested separately, so -1 and 64 give the
             // sprite's own width and a height of 64.
             if (Equal(arg(7).Real(), -1)) Set(s, VAR(my_width), Call(BUILTIN(sprite_get_width), s, o, {sprite}));
             if (Equal(arg(8).Real(), -1)) Set(s, VAR(my_height), Call(BUILTIN(sprite_get_height), s, o, {sprite}));
             trace.Line(7);
             Set(s, VAR(my_button_id), arg(2));
             Set(s, VAR(my_button_id_up), arg(3));
             Set(s, VAR(my_button_id_down), arg(4));
             Set(s, VAR(my_button_id_left), arg(5));
             Set(s, VAR(my_button_id_right), arg(6));
             Set(s, VAR(my_id), arg(9));
             Set(s, VAR(my_callback), arg(10));
             trace.Line(8);
             // The debug position subtracts half the icon's size, so it has to follow the fitting
             // above; before that, my_width could still hold -1.
             if (GetGlobalReal(VAR(DEBUG_MODE)) > 0.5)
             {
                 Set(s, VAR(my_positioning_x), ruler * 0.65 * arg(0).Real() + (caller.width * 0.5 + caller.x) -
                                                   GetReal(s, VAR(my_width)) * 0.5);
                 // With ruler 100, row 1, caller y 20 and height 300, and icon height 64, this
                 // gives 65 + 170 - 32 = 203, the icon's top edge in GUI pixels.
                 Set(s, VAR(my_positioning_y), ruler * 0.65 * arg(1).Real() + (caller.height * 0.5 + caller.y) -
                                                   GetReal(s, VAR(my_height)) * 0.5);
                 debugTarget = Get(s, VAR(id));
             }
         });
    // Outside debug mode no id was stored in debugTarget, so nothing is attached.
    if (debugTarget.IsNumber()) GuiAttachPositioner(self, other, debugTarget);
    trace.Line(9);
    return Return(result, child);
}
