// The previews are freed by the last ad panel to go, so that a panel still on screen never draws a freed
// picture; a freed row no longer counts as ready.
#include "game/online/AdPanel.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_online_ads_dropDown_Destroy_0)
{
    trace.Line(1);
    int32_t others = 0;
    CInstance* s = self;
    CInstance* o = other;
    const int32_t own = Instance_GetID(self);
    With(Object::obj_online_ads_dropDown, s, o, [&] { others += Instance_GetID(s) != own ? 1 : 0; });
    if (others > 0) return;
    trace.Line(2);
    for (int32_t row = 0; row < AdRows(self, other); ++row)
    {
        Set(self, VAR(which_http_data), row);
        if (!AdIsComplete(self, other, row)) continue;
        Call(BUILTIN(sprite_delete), self, other, {AdCell(self, other, row, AD_SPRITE)});
        SetAdCell(row, AD_SPRITE, -4);
        SetAdCell(row, AD_READY, 0);
    }
}
