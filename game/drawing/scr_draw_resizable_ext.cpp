// Draws a box of any size from a sprite of nine slices: the corners as they are, the edges and the centre
// stretched between them. The box is never smaller than its four corners.
#include "game/Game.h"

#include <cmath>

using namespace Game;

GAME_SCRIPT(scr_draw_resizable_ext)
{
    trace.Line(1);
    Set(self, VAR(which_sprite), arg(0));
    const Value sprite = Get(self, VAR(which_sprite));
    double width = std::floor(arg(3).Real() * GetReal(self, VAR(image_xscale)));
    double height = std::floor(arg(4).Real() * GetReal(self, VAR(image_yscale)));
    const double offsetX = std::fabs(arg(5).Real()), offsetY = std::fabs(arg(6).Real());
    const double sw = Call(BUILTIN(sprite_get_width), self, other, {sprite}).Real();
    const double sh = Call(BUILTIN(sprite_get_height), self, other, {sprite}).Real();
    trace.Line(2);
    if (Less(width, 2 * sw)) width = 2 * sw;
    if (Less(height, 2 * sh)) height = 2 * sh;
    // A sprite without width gives no slices to stretch.
    const double stretchX = sw != 0 ? (width - 2 * sw) / sw : 0;
    const double stretchY = sh != 0 ? (height - 2 * sh) / sh : 0;
    const double right = width - sw, bottom = height - sh;
    Set(self, VAR(box_left), std::floor(arg(1).Real() - offsetX * sw));
    Set(self, VAR(box_top), std::floor(arg(2).Real() - offsetY * sh));
    const double left = GetReal(self, VAR(box_left)), top = GetReal(self, VAR(box_top));
    trace.Line(3);
    // Columns and rows of the nine slices: offset, and whether the slice stretches along that axis.
    const double columns[3] = {0, sw, right}, rows[3] = {0, sh, bottom};
    for (int32_t slice = 0; slice < 9; ++slice)
    {
        const int32_t column = slice % 3, row = slice / 3;
        const double ixs = GetReal(self, VAR(image_xscale)), iys = GetReal(self, VAR(image_yscale));
        Call(BUILTIN(draw_sprite_ext), self, other,
             {sprite, slice, left + columns[column], top + rows[row], column == 1 ? ixs * stretchX : ixs,
              row == 1 ? iys * stretchY : iys, 0, Get(self, VAR(image_blend)), Get(self, VAR(image_alpha))});
    }
    return result;
}
