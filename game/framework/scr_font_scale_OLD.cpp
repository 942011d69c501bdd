// The earlier font choice that nothing calls: two language groups, and the combo banner always in font 0.
#include "game/Game.h"
#include "game/framework/FontChoice.h"

using namespace Game;

GAME_SCRIPT(scr_font_scale_OLD)
{
    trace.Line(1);
    const Value kind = Argument(argumentCount, arguments, 0);
    // A kind read from a variable that was never set names no font: the runner's default font (-1) is
    // drawn instead of stopping the game at the font-setting call.
    Set(self, VAR(which_font), kind.Text() != nullptr || kind.IsNumber() ? kind : Value(-1));
    trace.Line(2);
    const int32_t row = FontChoice::KindRow(kind.Text());
    const int32_t column = FontChoice::ClassColumn(GetGlobalReal(VAR(ASSET_TYPE)));
    if (row < 0 || column < 0) return Return(result, Get(self, VAR(which_font)));
    if (row == 0)
        Set(self, VAR(which_font), 0);
    else
    {
        int32_t group = 0;
        if (row != 4)
        {
            switch (FontChoice::LanguageRow(GetGlobalReal(VAR(LANG_DATA))))
            {
            case 2: case 5: case 6: case 9: case 14: group = 1; break;
            case 0: case 1: case 4: case 7: case 8: case 10: case 11: case 12: case 13: case 15: case 16: group = 2; break;
            default: group = 0; break;
            }
        }
        Set(self, VAR(which_font), FontChoice::kFonts[row][group][column]);
    }
    return Return(result, Get(self, VAR(which_font)));
}
