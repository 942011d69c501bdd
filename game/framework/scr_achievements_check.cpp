// Shows the two-line pop-up of every achievement earned since the last check, lowest row first, and records
// it as unlocked. Later pop-ups stay longer and are drawn in front of earlier ones.
#include "game/Game.h"

using namespace Game;

namespace
{
// The floating texts are made by the gib-text script; only an instance it made is restacked.
bool IsInstance(const Value& id)
{
    return id.IsNumber() && !Less(id.Real(), 100000);
}
} // namespace

GAME_SCRIPT(scr_achievements_check)
{
    trace.Line(1);
    for (Set(self, VAR(which_achievement), 0);
         !Greater(GetReal(self, VAR(which_achievement)), GetGlobalReal(VAR(NUM_ACHIEVEMENTS)));
         Set(self, VAR(which_achievement), GetReal(self, VAR(which_achievement)) + 1))
    {
        const int32_t row = ToIndex(GetReal(self, VAR(which_achievement)));
        if (!GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 0)).Truth()) continue;
        if (GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 1)).Truth()) continue;
        trace.Line(2);
        CallScript(Script::scr_achievements_init, self, other);
        const double x = GetGlobalReal(VAR(GUI_CENTER_X));
        // Both lines sit the watcher's offset lower, as the band is drawn its own offset below its place.
        const double bottom = GetGlobalReal(VAR(GUI_BOTTOM)) + GetReal(self, VAR(y_mod));
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        const int32_t language = ToIndex(GetGlobalReal(VAR(LANG_DATA)));
        Value prefix = GetGlobalAt(VAR(LANG_CURRENT), At(language, TextId::achievements_title));
        const Value name = GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 2));
        const std::string title = std::string(prefix.Text() != nullptr ? prefix.Text() : "") + ": " +
                                  (name.Text() != nullptr ? name.Text() : "");
        trace.Line(3);
        Set(self, VAR(achievement_text1),
            CallScript(Script::scr_create_gib_text, self, other,
                       {x, bottom - small * 1.28, 1, 1, 0, Object::obj_gib_achievement, 1, title.c_str(),
                        "FONT_DEFAULT_MEDIUM", 1, 1, -1, -1, 65535, 0, 0}));
        trace.Line(4);
        Set(self, VAR(achievement_text2),
            CallScript(Script::scr_create_gib_text, self, other,
                       {x, bottom - small * 1.08, 0.7, 0.7, 0, Object::obj_gib_achievement, 1,
                        GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 4)), "FONT_DEFAULT_MEDIUM", 1, 1, -1, -1,
                        Call(BUILTIN(make_colour_rgb), self, other, {255, 50, 0}), 0, 0}));
        trace.Line(5);
        for (const VariableSlotRecord* text : {&VAR(achievement_text1), &VAR(achievement_text2)})
        {
            const Value id = Get(self, *text);
            if (!IsInstance(id)) continue;
            With(ToIndex(id.Real()), self, other, [&] {
                const double n =
                    Call(BUILTIN(instance_number), self, other, {Get(self, VAR(object_index))}).Real();
                if (Less(n, 3))
                {
                    Set(self, VAR(timer_display), GetReal(self, VAR(timer_display)) + 100);
                    return;
                }
                const Value background = Get(self, VAR(my_bg));
                if (IsInstance(background))
                    With(ToIndex(background.Real()), self, other, [&] {
                        const double m =
                            Call(BUILTIN(instance_number), self, other, {Get(self, VAR(object_index))}).Real();
                        Set(self, VAR(depth), (20 - m) * 5 - 10000);
                    });
                Set(self, VAR(depth), (20 - n) * 5 - 10001);
                Set(self, VAR(timer_display), GetReal(self, VAR(timer_display)) + n * 50);
            });
        }
        trace.Line(6);
        Set(self, VAR(achievement_text1), TARGET_NOONE);
        Set(self, VAR(achievement_text2), TARGET_NOONE);
        SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 0), 0);
        SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 1), 1);
    }
    return result;
}
