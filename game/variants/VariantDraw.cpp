// Drawing of the monster copies: the live monster's overlays and debug drawing, with a shaking hint over a
// frozen monster; on the GUI layer the debug states and a red screen whose cause differs between copies.
#include "game/variants/Variant.h"

using namespace Game;

void VariantDraw(CInstance*& self, CInstance*& other)
{
    Call(BUILTIN(event_inherited), self, other);
    MonsterDrawOverlays(self, other);
    if (Greater(MonsterReal(self, VAR(timer_is_frozen)), 0) && Less(MonsterReal(self, VAR(num_times_frozen)), 5))
    {
        Call(BUILTIN(draw_set_blend_mode), self, other, {0});
        // The hint is always in the table's fourth language.
        const Value hint = GetGlobal(VAR(LANG_CURRENT)).Raw()->Kind() == VALUE_ARRAY
                               ? GetGlobalAt(VAR(LANG_CURRENT), At(3, TextId::earlier_freeze_hint))
                               : Value("");
        CallScript(Script::scr_draw_text_exe, self, other,
                   {Get(self, VAR(x)), MonsterReal(self, VAR(y)) - 1.5 * GetGlobalReal(VAR(RULER_SMALL)), 1, 1, hint,
                    16776960, 1, GetGlobal(VAR(GUI_RULER_FONT_SHADOW)), 0, "FONT_DEFAULT_LARGE", 1, 1,
                    Call(BUILTIN(irandom_range), self, other, {-3, 3}), -1});
        Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    }
    MonsterDrawDebug(self, other);
}

void VariantDrawGui(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    MonsterDrawGuiDebug(self, other, false);
    if (!MonsterOn(self, VAR(has_spawned))) return;
    if (!variant.old)
    {
        const double hp = MonsterReal(self, VAR(num_hp));
        const double most = MonsterReal(self, VAR(num_hp_max));
        if (Less(hp, most)) MonsterDrawRedScreen(self, other, Equal(most, 0) ? 1 : 1 - hp / most);
        return;
    }
    const double pressure = MonsterReal(self, VAR(timer_is_being_hit));
    if (Greater(pressure, 0)) MonsterDrawRedScreen(self, other, pressure * 0.25 * 0.01);
}
