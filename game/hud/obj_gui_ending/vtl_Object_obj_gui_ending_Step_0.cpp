// After the box has opened, the story pages come one per press, each appended to the last; a press after the
// fifth closes the box and removes the banner when it has faded.
#include "game/drawing/LanguageText.h"
#include "game/entities/ComponentFlags.h"

#include <string>

using namespace Game;

// A flag is pressed when its whole part is above 0, at any size.
static bool AdvancePressed(CInstance* self, CInstance* other)
{
    if (Call(BUILTIN(keyboard_check_pressed), self, other, {13}).Truth()) return true;
    if (Call(BUILTIN(keyboard_check_pressed), self, other, {32}).Truth()) return true;
    for (const VariableSlotRecord* input : {&VAR(INPUT_ACTION1_PRESSED), &VAR(INPUT_ACTION2_PRESSED),
                                            &VAR(INPUT_ACTION3_PRESSED), &VAR(INPUT_ACTION4_PRESSED),
                                            &VAR(INPUT_PAUSE_PRESSED)})
        if (IntegerPartOn(GetGlobal(*input))) return true;
    return false;
}

GAME_EVENT(vtl_Object_obj_gui_ending_Step_0)
{
    trace.Line(1);
    Set(self, VAR(visible), 1);
    trace.Line(2);
    const double timer = GetReal(self, VAR(timer_gameOver));
    if (timer > 0)
    {
        Set(self, VAR(timer_gameOver), timer - 1);
        Call(BUILTIN(io_clear), self, other);
        return;
    }
    auto text = [](const Value& v) { return std::string(v.Text() ? v.Text() : ""); };
    const int32_t page = ToIndex(timer);
    if (page == 0)
    {
        Set(self, VAR(timer_gameOver), -1);
        Set(self, VAR(my_text), LanguageText(TextId::ending_page_1));
        Call(BUILTIN(io_clear), self, other);
    }
    else if (page <= -1 && page >= -4)
    {
        if (!AdvancePressed(self, other)) return;
        Set(self, VAR(timer_gameOver), timer - 1);
        // Pages 2 to 5 each add their line to the text shown.
        static constexpr int32_t pages[] = {TextId::ending_page_2, TextId::ending_page_3, TextId::ending_page_4,
                                            TextId::ending_page_5};
        const std::string joined = text(Get(self, VAR(my_text))) + text(LanguageText(pages[-page - 1]));
        Set(self, VAR(my_text), joined.c_str());
        Call(BUILTIN(io_clear), self, other);
    }
    else if (page == -5)
    {
        if (!AdvancePressed(self, other)) return;
        Set(self, VAR(timer_gameOver), -6);
        Call(BUILTIN(io_clear), self, other);
        Set(self, VAR(my_text), "");
        const Value own = Get(self, VAR(id));
        Set(self, VAR(tween_image_yscale),
            CallScript(Script::TweenFire, self, other,
                       {own, Script::image_yscale__, 0, Script::EaseInBack, Get(self, VAR(image_yscale)), 0, 15}));
        Set(self, VAR(tween_image_alpha),
            CallScript(Script::TweenFire, self, other,
                       {own, Script::image_alpha__, 0, Script::EaseInSine, Get(self, VAR(image_alpha)), 0, 15}));
        CallScript(Script::TweenOnFinishAdd, self, other,
                   {Get(self, VAR(tween_image_alpha)), own, Script::scr_instance_destroy, own});
    }
}
