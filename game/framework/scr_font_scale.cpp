// The font asset for a kind of text: the language's group decides which characters the font must hold, the
// asset class its drawn size. Only class 25 has fonts per language group.
#include "game/Game.h"
#include "game/framework/FontChoice.h"

using namespace Game;

GAME_SCRIPT(scr_font_scale)
{
    trace.Line(1);
    const Value kind = Argument(argumentCount, arguments, 0);
    // A kind read from a variable that was never set names no font: the runner's default font (-1) is
    // drawn instead of stopping the game at the font-setting call.
    Set(self, VAR(which_font), kind.Text() != nullptr || kind.IsNumber() ? kind : Value(-1));
    trace.Line(2);
    const int32_t row = FontChoice::KindRow(kind.Text());
    const int32_t column = FontChoice::ClassColumn(GetGlobalReal(VAR(ASSET_TYPE)));
    if (row >= 0 && column >= 0)
    {
        int32_t group = 0;
        switch (FontChoice::LanguageRow(GetGlobalReal(VAR(LANG_DATA))))
        {
        case 2: case 5: case 6: case 14: group = 1; break;
        case 0: case 1: case 4: case 7: case 8: case 10: case 13: group = 2; break;
        case 9: case 11: case 12: case 15: case 16: group = 3; break;
        default: group = 0; break;
        }
        Set(self, VAR(which_font), FontChoice::kFonts[row][group][column]);
    }
    return Return(result, Get(self, VAR(which_font)));
}
