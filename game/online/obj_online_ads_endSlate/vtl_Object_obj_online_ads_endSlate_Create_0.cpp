// The quit screen's slate takes only the end-slate ads and starts their preview downloads; without one it
// goes at once.
#include "game/online/AdPanel.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_online_ads_endSlate_Create_0)
{
    trace.Line(1);
    AdPanelInit(self, other, "Loading game previews...");
    trace.Line(2);
    AdPanelCollect(self, other, true);
}
