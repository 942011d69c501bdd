// The lines breathe; after their time (counted only while the stage runs) they and their band fade out over
// 100 Steps and are removed.
#include "game/gui/GuiMessage.h"

#include <cmath>

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_message_warning_Step_0)
{
    trace.Line(1);
    if (GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5) return;
    trace.Line(2);
    Set(self, VAR(pulse), std::fmod(GetReal(self, VAR(pulse)) + 50, 360));
    trace.Line(3);
    const Value phase = Get(self, VAR(pulse));
    Set(self, VAR(image_xscale),
        GetReal(self, VAR(scale_init_x)) + Call(BUILTIN(lengthdir_x), self, other, {0.004, phase}).Real());
    Set(self, VAR(image_yscale),
        GetReal(self, VAR(scale_init_y)) + Call(BUILTIN(lengthdir_y), self, other, {0.03, phase}).Real());
    trace.Line(4);
    const double timer = GetReal(self, VAR(timer_display));
    if (timer > 0.5)
        Set(self, VAR(timer_display), timer - 1);
    else if (Equal(timer, 0))
    {
        Set(self, VAR(timer_display), timer - 1);
        // A fade once begun runs its course: the end of the stage asks for it in every Step, and a fade begun
        // anew each time from where the last had come would hold the text nearly opaque until the first ended.
        if (Exists(self, VAR(tween_alpha))) return;
        const Value band = Get(self, VAR(my_bg));
        // A band already gone has nothing left to fade.
        if (Call(BUILTIN(instance_exists), self, other, {band}).Truth())
            MessageFadeOut(self, other, band, Script::EaseOutSine, VAR(tween_alpha));
        MessageFadeOut(self, other, Get(self, VAR(id)), Script::EaseInSine, VAR(tween_image_alpha));
        Set(self, VAR(tween_alpha), Get(self, VAR(tween_image_alpha)));
    }
}
