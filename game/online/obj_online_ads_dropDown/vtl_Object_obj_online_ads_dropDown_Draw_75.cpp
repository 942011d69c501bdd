// The dimmed screen and the orange band down to below the preview; the ad's text and its preview, glowing
// and outlined yellow while the pointer is on it; or, while the preview is not ready, the loading text.
#include "game/online/AdPanel.h"

using namespace Game;

// The panel is painted back to front: dimmed screen, band, then either the loading message or the
// ad's text and preview, depending on whether the current row is ready. FSM_State, driven by the
// Step event, decides if the preview is shown and if it glows. Each text drawn leaves its height
// in text_y_offset, from which the next draw places its own text.
GAME_EVENT(vtl_Object_obj_online_ads_dropDown_Draw_75)
{
    const double left = GetGlobalReal(VAR(GUI_LEFT)), top = GetGlobalReal(VAR(GUI_TOP));
    const double right = GetGlobalReal(VAR(GUI_RIGHT)), bottom = GetGlobalReal(VAR(GUI_BOTTOM));
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    const double height = GetReal(self, VAR(my_height)), textHeight = GetReal(self, VAR(text_y_offset));
    const Value backing = Get(self, VAR(color_backing)), band = Get(self, VAR(color_bg));
    const Value outline = Get(self, VAR(color_outline)), alpha = Get(self, VAR(image_alpha));
    const Value angle = Get(self, VAR(image_angle)), width = Get(self, VAR(ad_text_width));
    auto rectangle = [&](double x1, double y1, double x2, double y2, const Value& colour, int32_t outlineOnly)
    { Call(BUILTIN(draw_rectangle_colour), self, other, {x1, y1, x2, y2, colour, colour, colour, colour, outlineOnly}); };
    auto text = [&](double ty, const Value& words)
    {
        CallScript(Script::scr_draw_text_exe, self, other,
                   {Call(BUILTIN(round), self, other, {x}), Call(BUILTIN(round), self, other, {ty}), 1, 0, words,
                    outline, alpha, 0, outline, "", 1, 1, angle, width});
        // The height is measured in the current font, so the font has to be set before this lambda
        // is called. textHeight was read earlier, so a new height takes effect one draw later.
        Set(self, VAR(text_y_offset), Call(BUILTIN(string_height_ext), self, other, {words, -1, width}));
    };
    trace.Line(1);
    Call(BUILTIN(draw_set_alpha), self, other, {0.6});
    rectangle(left, top, right, bottom, backing, 0);
    // With y at 300 and my_height at 200 the band ends at 410; the ad's text uses the same 0.55
    // margin above y.
    rectangle(left, top, right, y + height * 0.55, band, 0);
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    rectangle(left, top, right, y + height * 0.55, outline, 1);
    const int32_t row = ToIndex(GetReal(self, VAR(ad_current)));
    if (!AdIsReady(self, other, row))
    {
        trace.Line(2);
        Call(BUILTIN(draw_set_font), self, other, {Font::fnt_default_large_25});
        text(y + top - textHeight * 1.5, Get(self, VAR(my_loading_message)));
        return;
    }
    trace.Line(3);
    Call(BUILTIN(draw_set_font), self, other, {Font::fnt_default_small_25});
    text(y - height * 0.55 - textHeight + top, AdCell(self, other, row, AD_TEXT));
    const Value state = Get(self, VAR(FSM_State));
    // In this state the ad's text is already drawn, but the preview waits until the state machine
    // has moved on.
    if (StateIs(state, "CREATE [INIT]")) return;
    trace.Line(4);
    const bool hover = StateIs(state, "HOVER [STEP]");
    // Hovering takes two passes: the plain preview here, then the same sprite added over it at
    // half alpha. Otherwise the draw_sprite_ext call is the only pass, in white at the full
    // image_alpha.
    if (hover) Call(BUILTIN(draw_self), self, other);
    if (hover) Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_sprite_ext), self, other,
         {Get(self, VAR(sprite_index)), Get(self, VAR(image_index)), x, y, Get(self, VAR(image_xscale)),
          Get(self, VAR(image_yscale)), angle, hover ? outline : Value(0xFFFFFF),
          hover ? Value(alpha.Real() * 0.5) : alpha});
    if (hover) Call(BUILTIN(draw_set_blend_mode), self, other, {0});
    rectangle(GetReal(self, VAR(bbox_left)), GetReal(self, VAR(bbox_top)), GetReal(self, VAR(bbox_right)),
              GetReal(self, VAR(bbox_bottom)), hover ? outline : band, 1);
}
