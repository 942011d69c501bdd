// An extended setter of the library called directly with (value, data); nothing for any other index.
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

// Calls an extended setter through a table of function pointers, picked by how far the script
// index in arg(0) lies past ext_xy__. The setter receives the value and its data as two arguments,
// along with the self and other of this call, and its return value is dropped.
GAME_SCRIPT_DECLARATION(ext_xy__);
GAME_SCRIPT_DECLARATION(ext_roundxy__);
GAME_SCRIPT_DECLARATION(ext_hvspeed__);
GAME_SCRIPT_DECLARATION(ext_image_blend__);
GAME_SCRIPT_DECLARATION(ext_image_xyscale__);
GAME_SCRIPT_DECLARATION(ext_background_xy__);
GAME_SCRIPT_DECLARATION(ext_background_scale__);
GAME_SCRIPT_DECLARATION(ext_background_xscale__);
GAME_SCRIPT_DECLARATION(ext_background_yscale__);
GAME_SCRIPT_DECLARATION(ext_background_xyscale__);
GAME_SCRIPT_DECLARATION(ext_background_hvspeed__);
GAME_SCRIPT_DECLARATION(ext_background_hspeed__);
GAME_SCRIPT_DECLARATION(ext_background_vspeed__);
GAME_SCRIPT_DECLARATION(ext_background_blend__);
GAME_SCRIPT_DECLARATION(ext_background_alpha__);
GAME_SCRIPT_DECLARATION(ext_background_colour__);
GAME_SCRIPT_DECLARATION(ext_path__);

GAME_SCRIPT(TVTS_Optimised_PSetExt)
{
    trace.Line(1);
    using Setter = RValue* (*)(CInstance*, CInstance*, RValue*, int32_t, RValue**);
    // The order is part of the lookup: entry n must be the setter whose script index is ext_xy__ +
    // n. Moving or inserting an entry here alone would send calls to the wrong function.
    static const Setter setters[] = {
        vtl_Script_ext_xy__,
        vtl_Script_ext_roundxy__,
        vtl_Script_ext_hvspeed__,
        vtl_Script_ext_image_blend__,
        vtl_Script_ext_image_xyscale__,
        vtl_Script_ext_background_xy__,
        vtl_Script_ext_background_scale__,
        vtl_Script_ext_background_xscale__,
        vtl_Script_ext_background_yscale__,
        vtl_Script_ext_background_xyscale__,
        vtl_Script_ext_background_hvspeed__,
        vtl_Script_ext_background_hspeed__,
        vtl_Script_ext_background_vspeed__,
        vtl_Script_ext_background_blend__,
        vtl_Script_ext_background_alpha__,
        vtl_Script_ext_background_colour__,
        vtl_Script_ext_path__,
    };
    const int32_t script = ToIndex(arg(0).Real());
    // The table size sets the upper bound: with 17 entries, offsets 0 to 16 pass and 17 is
    // refused.
    if (script < Script::ext_xy__ || script - Script::ext_xy__ >= int32_t(sizeof setters / sizeof setters[0]))
        return result;
    const int32_t index = script - Script::ext_xy__;
    // These locals must outlive the call, since pair holds only pointers to them.
    Value value = arg(1), data = arg(2), dropped;
    RValue* pair[] = {value.Raw(), data.Raw()};
    setters[index](self, other, dropped.Raw(), 2, pair);
    return result;
}
