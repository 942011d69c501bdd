// The end of a stage takes the controller out of play, undoes a pause as a resume would and makes the
// monster untouchable.
#include "game/Game.h"

#include <string>

using namespace Game;

GAME_EVENT(vtl_Object_obj_ENDGAME_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_components_init, self, other);
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    trace.Line(2);
    With(Object::obj_gui_message_warning, self, other, [&] { Set(self, VAR(timer_display), 0); });
    trace.Line(3);
    // The monster's egg pause asked for in this frame has not been taken yet: it froze nothing, and the pause
    // copies are an earlier pause's, which would stop or turn back whatever moved since.
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth() && StateIs(GetGlobal(VAR(FSM_GAME)), "BLANK PAUSE [INI]"))
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    else if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 0);
        CallScript(Script::TweenResumeAll, self, other, {1});
        With(TARGET_ALL, self, other,
             [&]
             {
                 if (Equal(GetReal(self, VAR(object_index)), Object::obj_gui_menus)) return;
                 const Value parent = Call(BUILTIN(object_get_parent), self, other, {GetReal(self, VAR(object_index))});
                 const Value grandparent = Call(BUILTIN(object_get_parent), self, other, {parent.Real()});
                 if (Equal(grandparent.Real(), Object::obj_spine))
                 {
                     const Value animation =
                         Exists(self, VAR(pause_skeleton_animation)) ? Get(self, VAR(pause_skeleton_animation)) : Value();
                     if (animation.Text() != nullptr)
                         Call(BUILTIN(skeleton_animation_set), self, other, {animation.Text()});
                     const Value frame = Exists(self, VAR(pause_image_index)) ? Get(self, VAR(pause_image_index)) : Value();
                     if (frame.IsNumber()) Set(self, VAR(image_index), frame);
                 }
                 // An instance that no pause froze (one made during the pause while standing still) has no
                 // saved speed and keeps its own.
                 const Value speed = Exists(self, VAR(pause_image_speed)) ? Get(self, VAR(pause_image_speed)) : Value();
                 if (speed.IsNumber()) Set(self, VAR(image_speed), speed);
             });
    }
    trace.Line(4);
    Set(self, VAR(timer_endgame), 0);
    SetGlobal(VAR(PAUSE_CONTROLS), 1);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE), 1);
    SetGlobal(VAR(FSM_GAME), "NONE ENDGAME");
    trace.Line(5);
    With(WithTarget(GetGlobalReal(VAR(ID_PLAYER))), self, other,
         [&]
         {
             Set(self, VAR(is_invincible), 1);
             Set(self, VAR(visible), 1);
         });
    trace.Line(6);
    Set(self, VAR(timer_endgame_fml), 100);
}
