// Whether the mouse lies over the calling widget: exactly its width across (shifted by the GUI's offset) and
// a fifth taller than it, edges included within the tolerance reals compare equal in.
#include "game/gui/GuiWidget.h"

using namespace Game;

GAME_SCRIPT(scr_mouse_hover)
{
    trace.Line(1);
    const double x = GetReal(self, VAR(x)), y = GetReal(self, VAR(y));
    const double halfWidth = GetReal(self, VAR(my_width)) * 0.5, height = GetReal(self, VAR(my_height));
    const double offset = GetGlobalReal(VAR(GUI_OFFSET_X));
    auto mouseX = [&] { return Call(BUILTIN(device_mouse_x_to_gui), self, other, {0}).Real(); };
    auto mouseY = [&] { return Call(BUILTIN(device_mouse_y_to_gui), self, other, {0}).Real(); };
    // Each bound reads the mouse anew and the first that fails ends the test.
    const bool over = GuiAtLeast(mouseX(), x - halfWidth + offset) && GuiAtMost(mouseX(), x + halfWidth + offset) &&
                      GuiAtLeast(mouseY(), y - height * 0.6) && GuiAtMost(mouseY(), y + height * 0.6);
    return Return(result, over ? 1 : 0);
}
