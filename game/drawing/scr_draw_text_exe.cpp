// Draws one text in one call: placed on whole pixels, scaled for the asset size, in a font chosen by its use
// name, with an outline made of copies around it, and with the placeholder texts of the language table.
#include "game/drawing/LanguageText.h"

#include <cmath>
#include <cstring>

using namespace Game;

namespace
{
struct Token
{
    const char* text;
    int32_t column;
};
constexpr Token kTokens[] = {
    {"REPLACE:TEXT_FOUL_DEFAULT1", TextId::curse_token_1}, {"REPLACE:TEXT_FOUL_DEFAULT2", TextId::curse_token_2},
    {"REPLACE:TEXT_FOUL_DEFAULT3", TextId::curse_token_3}, {"REPLACE:TEXT_FOUL_CREATE1", TextId::curse_token_4},
    {"REPLACE:TEXT_FOUL_CREATE2", TextId::curse_token_5},  {"REPLACE:TEXT_FOUL_CREATE3", TextId::curse_token_6}};
constexpr double kDegrees = 3.14159265358979323846 / 180;
} // namespace

GAME_SCRIPT(scr_draw_text_exe)
{
    trace.Line(1);
    Value text = Call(BUILTIN(string), self, other, {arg(4)});
    if (const char* raw = text.Text())
        for (const Token& token : kTokens)
            if (std::strcmp(raw, token.text) == 0)
            {
                text = LanguageText(token.column);
                break;
            }
    trace.Line(2);
    const double guiScale = GetGlobalReal(VAR(GUI_SCALE));
    const double outline = arg(7).Real() * GetGlobalReal(VAR(RULER_PIXEL));
    const double xscale = arg(10).Real() * guiScale, yscale = arg(11).Real() * guiScale;
    trace.Line(3);
    const Value font = arg(9);
    if (font.Text() == nullptr || font.Text()[0] != '\0')
        Call(BUILTIN(draw_set_font), self, other,
             {CallScript(Script::scr_font_scale, self, other, {Call(BUILTIN(string), self, other, {font})})});
    trace.Line(4);
    double width = arg(13).Real();
    if (!Equal(width, -1)) width /= guiScale;
    Call(BUILTIN(draw_set_halign), self, other, {arg(2)});
    Call(BUILTIN(draw_set_valign), self, other, {arg(3)});
    const double x = arg(0).Real(), y = arg(1).Real();
    const Value angle = arg(12), alpha = arg(6);
    const auto draw = [&](double at_x, double at_y, const Value& colour) {
        Call(BUILTIN(draw_text_ext_transformed_colour), self, other,
             {std::nearbyint(at_x), std::nearbyint(at_y), text, -1, width, xscale, yscale, angle, colour, colour,
              colour, colour, alpha});
    };
    trace.Line(5);
    const double step = 360 / GetGlobalReal(VAR(FONT_OUTLINE_QUALITY));
    // A quality that is not a positive count would never bring the angle round: no copies then.
    if (Greater(outline, 0.5) && step > 0)
    {
        const Value colour = arg(8);
        for (double a = 45; Less(a, 405); a += step)
            draw(x + outline * std::cos(a * kDegrees), y - outline * std::sin(a * kDegrees), colour);
    }
    trace.Line(6);
    draw(x, y, arg(5));
    return result;
}
