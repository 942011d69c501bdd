// Picks the skeleton sprite drawn for the loaded art size, sets the drawing scale (keeping the side the entity
// shows), and marks the request to pick again as done. A size without a sprite gives undefined, as the lookup does.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_skeleton_init)
{
    trace.Line(1);
    Set(self, VAR(spr_name), Call(BUILTIN(ds_map_create), self, other));
    const Value map = Get(self, VAR(spr_name));
    Call(BUILTIN(ds_map_add), self, other, {map, 100, arg(0)});
    Call(BUILTIN(ds_map_add), self, other, {map, 50, arg(1)});
    Call(BUILTIN(ds_map_add), self, other, {map, 25, arg(2)});
    Call(BUILTIN(ds_map_add), self, other, {map, 15, arg(3)});
    trace.Line(2);
    Set(self, VAR(return_sprite), Call(BUILTIN(ds_map_find_value), self, other, {map, GetGlobal(VAR(ASSET_TYPE))}));
    Call(BUILTIN(ds_map_destroy), self, other, {map});
    trace.Line(3);
    // The art size is a size only: an entity that shows its left side (a negative horizontal scale) keeps it.
    const bool left = Less(GetReal(self, VAR(image_xscale)), 0);
    Set(self, VAR(image_xscale), left ? Value(-arg(4).Real()) : arg(4));
    Set(self, VAR(image_yscale), arg(4));
    Set(self, VAR(change_graphics_scale), 0);
    return Return(result, Get(self, VAR(return_sprite)));
}
