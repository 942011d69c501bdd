// The camera's first unpaused step: its components, the opening flash and the point it follows from then on.
#include "game/Game.h"

using namespace Game;

// Sets up the camera once, then leaves "SPAWN [INI]" so that later steps return early. The camera
// follows a separate point, which in turn follows the player; the End Step starts moving the view
// only once the state is "IDLE [EXE]".
GAME_EVENT(vtl_Object_obj_camera_Step_0)
{
    trace.Line(1);
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return;
    if (!StateIs(self, VAR(fsm_state), "SPAWN [INI]")) return;
    trace.Line(2);
    Set(self, VAR(zoom_target), 1);
    // The End Step multiplies this base size by zoom_target, so a zoom of 1 shows 960 by 640.
    Set(self, VAR(zoom_default_wview), 960);
    Set(self, VAR(zoom_default_hview), 640);
    trace.Line(3);
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_scale_init, self, other, {1, 1, 1, 1, 1, 1});
    CallScript(Script::scr_alpha_init, self, other, {1, 0});
    CallScript(Script::scr_flash_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 0});
    CallScript(Script::scr_visible_init, self, other, {1});
    trace.Line(4);
    CallScript(Script::scr_flash_exe, self, other, {"START GAME", -4, -4, -4, -4});
    trace.Line(5);
    // Must come before the creation below, or the new point would be removed too.
    CallScript(Script::scr_instance_destroy, self, other, {Object::obj_camera_target_001});
    trace.Line(6);
    const Value point = Call(BUILTIN(instance_create), self, other,
                             {GetGlobalReal(VAR(ROOM_CENTER_X)), GetGlobalReal(VAR(ROOM_CENTER_Y)),
                              Object::obj_camera_target_001});
    SetGlobal(VAR(ID_CAMERA_TARGET), point);
    // Negative y is up: a RULER_TINY of 64 puts the point 112 above the player's position.
    const double offsetY = -1.75 * GetGlobalReal(VAR(RULER_TINY));
    With(WithTarget(point.Real()), self, other,
         [&]
         {
             Set(self, VAR(my_target), GetGlobal(VAR(ID_PLAYER)));
             Set(self, VAR(x_offset), 0);
             Set(self, VAR(y_offset), offsetY);
         });
    trace.Line(7);
    Set(self, VAR(my_target), GetGlobal(VAR(ID_CAMERA_TARGET)));
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_state), "IDLE [EXE]");
}
